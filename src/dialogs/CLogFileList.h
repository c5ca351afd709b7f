#pragma once

#include "dialogs/CLogFileEntry.h"

#include <QString>
#include <QVector>

// The capture logs of one scan of the log folder, in the order they were appended.
class CLogFileList
{
public:
    int count() const;
    void append(const CLogFileEntry &entry);
    void clear();

    // Distinct tracks in the order of their first appearance (case-sensitive).
    QVector<QString> tracks() const;
    // Entries whose track contains text (case-sensitive), in list order.
    QVector<CLogFileEntry> filter(const QString &text) const;
    // Removes the first entry with exactly this path; true when one went.
    bool removeByPath(const QString &path);

    // True for a file name the recorder gives a capture log:
    // optional "#", letters or digits, "-", ten digits, ".", three of "x", "m", "l".
    static bool isLogFileName(const QString &fileName);
    // The entry for a file whose name passed isLogFileName; reads only the file system.
    static CLogFileEntry entryForFile(const QString &path);
    // A byte count in the browser's units: "0 bytes", "1.50kB", "4.77MB".
    static QString sizeText(qint64 bytes);
    // Seconds from creation to last update as a duration text; empty when the
    // file was changed before the time in its name (copied file, clock set back).
    static QString durationText(const CLogFileEntry &entry);
    // Unix seconds as local time, "hh:mm:ss dd/MM/yyyy".
    static QString timeText(quint32 seconds);

private:
    QVector<CLogFileEntry> entries;
};
