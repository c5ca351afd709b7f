#pragma once

#include <QString>
#include <QtGlobal>

// One capture-log file as the log folder lists it; the file itself is never opened.
struct CLogFileEntry
{
    qint64 size = 0;
    // The file name without its dot and three-letter extension.
    QString source;
    // The full path as listed; the key by which an entry is removed.
    QString path;
    // The part of the name before the "-".
    QString track;
    // Unix seconds: the ten digits of the name.
    quint32 created = 0;
    // Unix seconds: the file's last modification.
    quint32 lastUpdate = 0;
};
