#include "stream/CDataLog.h"

#include "app/CStreamState.h"
#include "buildsettings.h"
#include "config/CConfig.h"
#include "config/CDataFolders.h"
#include "util/CHtml.h"
#include "util/CStatusLog.h"

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {
const QString noticeLine = QStringLiteral(
    "<br /><b><span style=\"color:#000000;\">Notice:</span> <span style=\"color:#0093c0;\">"
    "Twitter Content from the Twitter API</span><br />");

bool isEscapeDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// The next backslash-u and four digits or lower-case letters at or after from,
// or -1. Found by hand, not by a regular expression: once the high half of a
// surrogate pair is in, the text is no valid UTF-16 until the low half follows,
// and a regular expression matches nothing in it.
qsizetype nextUnicodeEscape(const QString &text, qsizetype from)
{
    const QLatin1String start("\\u");
    for (qsizetype p = text.indexOf(start, from); p >= 0 && p + 6 <= text.size(); p = text.indexOf(start, p + 1)) {
        bool digits = true;
        for (qsizetype k = p + 2; k < p + 6 && digits; ++k)
            digits = isEscapeDigit(text.at(k));
        if (digits)
            return p;
    }
    return -1;
}

// A character that can make a new escape with its neighbours once it stands
// in the text: a backslash, a "u", a digit or a lower-case letter.
bool buildsEscapes(int code)
{
    return code == '\\' || code == 'u' || (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z');
}

// The escapes resolved in one pass from the left. That is what replacing every
// copy of each escape, search after search, gives, as long as no escape stands
// for a character that builds escapes; strict: then false and text unchanged.
bool resolveInOnePass(QString &text, bool strict)
{
    QString out;
    out.reserve(text.size());
    qsizetype p = 0;
    for (qsizetype d = nextUnicodeEscape(text, p); d >= 0; d = nextUnicodeEscape(text, p)) {
        out += QStringView(text).mid(p, d - p);
        bool ok = false;
        const int value = text.mid(d + 2, 4).toInt(&ok, 16);
        if (!ok) {
            out += text.at(d);
            p = d + 1;
            continue;
        }
        if (strict && buildsEscapes(value))
            return false;
        out += QChar(static_cast<char16_t>(value));
        p = d + 6;
    }
    out += QStringView(text).mid(p);
    text = out;
    return true;
}

const QString trimmedNote = QStringLiteral(
    "<span style=\"color:#404040;\">Older statuses of this connection are no longer shown here; "
    "this track's capture log holds them all.</span>");
const QString trimmedNoteUnrecorded = QStringLiteral(
    "<span style=\"color:#404040;\">Older statuses of this connection are no longer shown here "
    "(recording is off).</span>");

const QRegularExpression &shortLink()
{
    static const QRegularExpression pattern(QStringLiteral("(http://") + QString::fromLatin1(BuildSettings::linkShortenerHost)
                                                + QStringLiteral("/[a-z0-9]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Up to the first zero byte, one byte per character.
QString latin1Text(const std::string &bytes)
{
    return QString::fromLatin1(bytes.c_str());
}
} // namespace

CDataLog::CDataLog(QObject *parent) : QThread(parent), viewLimit(std::max(1, BuildSettings::viewStatusLimit))
{
    logSet.setDirectory(QFile::encodeName(CDataFolders::logFolderPath() + QDir::separator()).toStdString());
}

CDataLog::~CDataLog()
{
    closeStreams(nullptr);
}

void CDataLog::run()
{
    exec();
}

void CDataLog::setConfig(CConfig *newConfig)
{
    config = newConfig;
    if (config)
        recordToDisk = config->recordStreamsToDisk();
}

void CDataLog::setStatusLog(CStatusLog *statusLog)
{
    recordingStatusLog = statusLog;
}

void CDataLog::openStreams(const QString &tracks, int trackCount)
{
    if (recordToDisk)
        logSet.open(tracks.toLatin1().toStdString());
    noticeCounters.reset(trackCount);
    viewFills.assign(std::size_t(std::max(trackCount, 0)), ViewFill());
    reportRecordingFailures(recordingStatusLog);
}

QString &CDataLog::linkify(QString &text)
{
    text.replace(shortLink(), QStringLiteral("<a href=\"\\1\" style=\"color:#000000;text-decoration:none;\">\\1</a>"));
    return text;
}

QString CDataLog::body(const CStatus &status)
{
    QString text = QString::fromLatin1(statusUtil.unescapeSlashes(status.text()));

    // Each accepted escape replaces all its copies at once; a rejected one
    // (a letter beyond f) moves the search past it. Every search and
    // replacement runs over the whole text, so a line of thousands of
    // different escapes would hold the window for minutes: one pass gives the
    // same text in nearly every case, and beyond the length of any real status
    // it is taken in every case.
    constexpr qsizetype searchedLength = 64 * 1024;
    if (!resolveInOnePass(text, text.size() <= searchedLength)) {
        qsizetype from = 0;
        for (qsizetype p = nextUnicodeEscape(text, from); p >= 0; p = nextUnicodeEscape(text, from)) {
            bool ok = false;
            const int value = text.mid(p + 2, 4).toInt(&ok, 16);
            if (ok)
                text.replace(text.mid(p, 6), QString(QChar(static_cast<char16_t>(value))));
            else
                from = p + 1;
        }
    }
    text.replace(QLatin1String("\\\""), QLatin1String("\""));

    text = CHtml::escape(text);
    return linkify(text);
}

QString CDataLog::statusLine(const CStatus &status)
{
    line.clear();
    if (config && config->resolveTimeStamps()) {
        stamp = QDateTime::fromSecsSinceEpoch(statusTime(status));
        line += QStringLiteral("<span style=\"color:#404040;\">") + stamp.toString(QStringLiteral("hh:mm:ss"))
            + QStringLiteral("</span> ");
    }
    const QString screenName = latin1Text(status.screenName());
    shownName = screenName;
    if (shownName.endsWith(QLatin1Char('"')))
        shownName.chop(1);
    line += QStringLiteral("<a href=\"") + QString::fromLatin1(BuildSettings::profilePageBase) + CHtml::escape(screenName)
        + QStringLiteral("\" style=\"color:#0093c0;text-decoration:none;\" title=\"")
        + CHtml::escape(latin1Text(status.name())) + QStringLiteral("\"><b>") + CHtml::escape(shownName)
        + QStringLiteral("</b></a>: ");
    line += body(status);
    return line;
}

void CDataLog::dispatch(const std::vector<CStatus> &statuses, QListWidget *trackList, QVector<QTextEdit *> *views,
                        CStreamState *state)
{
    const int rows = trackList->count();
    QVector<std::string> tracks;
    tracks.reserve(rows);
    for (int j = 0; j < rows; ++j)
        tracks.append(trackList->item(j)->text().toLatin1().toStdString());

    for (const CStatus &status : statuses) {
        if (recordToDisk)
            logSet.write(status);

        bool rendered = false;
        for (int j = 0; j < rows && j < views->size(); ++j) {
            if (status.text().find(tracks.at(j)) == std::string::npos)
                continue;
            // The paragraph is the same for every matching row; build it once.
            if (!rendered) {
                statusLine(status);
                rendered = true;
            }
            QTextEdit *view = views->at(j);
            view->append(line);
            const bool notice = noticeCounters.bump(j);
            if (notice)
                view->append(noticeLine);
            if (j < int(viewFills.size())) {
                ViewFill &fill = viewFills[std::size_t(j)];
                fill.paragraphs.push_back(notice ? 2 : 1);
                if (fill.paragraphs.size() > std::size_t(viewLimit))
                    trimView(view, fill);
            }
            if (j != trackList->currentRow())
                trackList->item(j)->setForeground(QBrush(QColor(0, 0, 255)));
        }
    }
    state->statusesShown += static_cast<quint32>(statuses.size());
    reportRecordingFailures(recordingStatusLog);
}

void CDataLog::setViewLimit(int limit)
{
    viewLimit = std::max(1, limit);
}

void CDataLog::trimView(QTextEdit *view, ViewFill &fill)
{
    // A tenth of the bound at a time: the cost of dropping stays a small share
    // of each append, however large the bound.
    const std::size_t batch = std::max<std::size_t>(1, std::size_t(viewLimit) / 10);
    int dropped = 0;
    for (std::size_t i = 0; i < batch && !fill.paragraphs.empty(); ++i) {
        dropped += fill.paragraphs.front();
        fill.paragraphs.pop_front();
    }
    QTextDocument *document = view->document();
    const int first = fill.trimmed ? 1 : 0;
    QTextCursor cursor(document);
    cursor.setPosition(document->findBlockByNumber(first).position());
    const QTextBlock kept = document->findBlockByNumber(first + dropped);
    if (kept.isValid())
        cursor.setPosition(kept.position(), QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (fill.trimmed)
        return;
    // The first paragraph says where the dropped statuses are.
    cursor.insertBlock();
    cursor.movePosition(QTextCursor::Start);
    cursor.insertHtml(recordToDisk ? trimmedNote : trimmedNoteUnrecorded);
    fill.trimmed = true;
}

void CDataLog::closeStreams(CStatusLog *statusLog)
{
    const std::vector<std::string> empty = logSet.emptyLogFiles();
    logSet.closeAll();
    // Closing writes the trailers, which can fail too.
    reportRecordingFailures(statusLog);
    // A path is no text of the stream: its "&" is a character, not an entity.
    for (const std::string &file : empty) {
        const QString path = QFile::decodeName(QByteArray(file.data(), static_cast<qsizetype>(file.size())));
        const bool removed = QFile::remove(path);
        if (!statusLog)
            continue;
        if (removed)
            statusLog->append(QStringLiteral("empty disk stream \"") + path.toHtmlEscaped() + QStringLiteral("\" pruned"),
                              QStringLiteral("log"), true);
        else
            statusLog->append(QStringLiteral("pruning \"") + path.toHtmlEscaped() + QStringLiteral("\""),
                              QStringLiteral("error"), true);
    }
}

void CDataLog::reportRecordingFailures(CStatusLog *statusLog)
{
    for (const CStreamLogSet::Failure &failure : logSet.takeFailures()) {
        if (!statusLog)
            continue;
        const QString path =
            QFile::decodeName(QByteArray(failure.path.data(), static_cast<qsizetype>(failure.path.size())));
        statusLog->append(QStringLiteral("recording to \"") + path.toHtmlEscaped() + QStringLiteral("\" failed: ")
                              + QString::fromLocal8Bit(failure.reason).toHtmlEscaped(),
                          QStringLiteral("error"), true);
    }
}
