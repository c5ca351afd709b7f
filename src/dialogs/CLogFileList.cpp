/*
 * Holds the entries of one log-folder scan in a vector and answers the browser's questions:
 * distinct tracks, entries matching a track text, and removal by path. Its static helpers check a
 * file name, build an entry from the file's name and metadata, and format sizes, durations and
 * times for display.
 */
#include "dialogs/CLogFileList.h"

#include "util/CConvert.h"
#include "util/CStringTokenizer.h"
#include "util/CTimeUtil.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

int CLogFileList::count() const
{
    return int(entries.size());
}

void CLogFileList::append(const CLogFileEntry &entry)
{
    entries.append(entry);
}

void CLogFileList::clear()
{
    entries.clear();
}

QVector<QString> CLogFileList::tracks() const
{
    QVector<QString> result;
    for (const CLogFileEntry &entry : entries) {
        if (!result.contains(entry.track))
            result.append(entry.track);
    }
    return result;
}

QVector<CLogFileEntry> CLogFileList::filter(const QString &text) const
{
    QVector<CLogFileEntry> result;
    for (const CLogFileEntry &entry : entries) {
        // An empty text is contained in every track, so it returns every entry.
        if (entry.track.contains(text, Qt::CaseSensitive))
            result.append(entry);
    }
    return result;
}

bool CLogFileList::removeByPath(const QString &path)
{
    for (int i = 0; i < entries.size(); ++i) {
        // Stops at the first match, so a second entry with the same path stays in the list.
        if (entries.at(i).path == path) {
            entries.remove(i);
            return true;
        }
    }
    return false;
}

bool CLogFileList::isLogFileName(const QString &fileName)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("#?[a-zA-Z0-9]+-[0-9]{10}\\.[xml]{3}")));
    return pattern.match(fileName).hasMatch();
}

CLogFileEntry CLogFileList::entryForFile(const QString &path)
{
    const QFileInfo info(path);
    CLogFileEntry entry;
    // Drops the last four characters, the dot and the extension: "#news-1234567890.xml" gives
    // source "#news-1234567890", then track "#news" and created 1234567890.
    entry.source = info.fileName().chopped(4);
    entry.path = path;

    CStringTokenizer tokenizer;
    tokenizer.setDelimiter("-");
    tokenizer.setText(entry.source.toLatin1().toStdString());
    entry.track = QString::fromLatin1(tokenizer.token(0));
    entry.created = CConvert().parseInt(tokenizer.token(1));
    // Modification time in seconds, cut to 32 bits.
    entry.lastUpdate = quint32(info.lastModified().toSecsSinceEpoch());
    entry.size = info.size();
    return entry;
}

QString CLogFileList::sizeText(qint64 bytes)
{
    static const char *const units[] = {" bytes", "kB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    int power = 0;
    // Zero and negative counts keep power 0 and print as whole bytes, e.g. "0 bytes".
    if (bytes > 0) {
        power = int(std::floor(std::log(double(bytes)) / 6.931471805599453));
        // The logarithm can land a hair off at exact powers of 1024: settle on integers.
        power = qBound(0, power, 6);
        // Trace 1536: the estimate gives 1; 1536 is below 1<<20 and not below 1<<10, so the power
        // stays 1 and 1536/1024 prints as "1.50kB".
        while (power < 6 && bytes >= (qint64(1) << (10 * (power + 1))))
            ++power;
        while (power > 0 && bytes < (qint64(1) << (10 * power)))
            --power;
    }
    const double value = double(bytes) / std::pow(1024.0, power);
    // Two decimals from kB up, none for plain bytes.
    return QString::number(value, 'f', power == 0 ? 0 : 2) + QLatin1String(units[power]);
}

QString CLogFileList::durationText(const CLogFileEntry &entry)
{
    // Both times are unsigned, so without this check the subtraction would wrap to a huge
    // duration.
    if (entry.lastUpdate < entry.created)
        return QString();
    return CTimeUtil().formatDuration(entry.lastUpdate - entry.created);
}

QString CLogFileList::timeText(quint32 seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds)).toString(QStringLiteral("hh:mm:ss dd/MM/yyyy"));
}
