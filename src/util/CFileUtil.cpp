#include "util/CFileUtil.h"

#include <QFile>
#include <QStringConverter>
#include <QTextStream>

bool CFileUtil::fileExists(const QString &path) const
{
    return !path.isEmpty() && QFile::exists(path);
}

bool CFileUtil::writeTextFile(const QString &path, const QString &text) const
{
    if (path.isEmpty() || text.isEmpty())
        return false;

    // Never creates a folder: a missing one makes the open fail.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::System);
    stream << text;
    stream.flush();
    file.close();
    return true;
}

QString CFileUtil::readTextFile(const QString &path) const
{
    if (path.isEmpty())
        return QStringLiteral("");

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::System);
    const QString content = stream.readAll();
    // An empty file is there: keep it apart from a file that could not be opened.
    return content.isNull() ? QStringLiteral("") : content;
}
