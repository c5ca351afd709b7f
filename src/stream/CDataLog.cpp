#include "stream/CDataLog.h"

#include "app/CStreamState.h"
#include "app/CTrackView.h"
#include "buildsettings.h"
#include "config/CConfig.h"
#include "config/CDataFolders.h"
#include "util/CHtml.h"
#include "util/CJsonEscapes.h"
#include "util/CStatusLog.h"

#include <QAbstractTextDocumentLayout>
#include <QBrush>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {
const QString noticeLine = QStringLiteral(
    "<br /><b><span style=\"color:#000000;\">Notice:</span> <span style=\"color:#0093c0;\">"
    "Twitter Content from the Twitter API</span><br />");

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

// A path that the capture logs hold in the file-name encoding.
QString pathText(const std::string &path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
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
    // The link's own text is its target (see CTrackView).
    text.replace(shortLink(), QStringLiteral("<a href=\"") + CTrackView::linkAnchor
                                  + QStringLiteral("\" style=\"color:#000000;text-decoration:none;\">\\1</a>"));
    return text;
}

QString CDataLog::body(const CStatus &status)
{
    // The author's text: escapes read as JSON defines them, markup made
    // harmless, the author's line breaks kept inside the one paragraph.
    QString text = CHtml::breakLines(CHtml::escape(CJsonEscapes::resolve(QString::fromLatin1(status.text()))));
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
    const QString screenName = CJsonEscapes::resolve(latin1Text(status.screenName()));
    shownName = screenName;
    if (shownName.endsWith(QLatin1Char('"')))
        shownName.chop(1);
    // The profile page and the name go with the paragraph, not into its
    // anchor (see CTrackView).
    profile = QString::fromLatin1(BuildSettings::profilePageBase) + screenName;
    authorName = CJsonEscapes::resolve(latin1Text(status.name()));
    line += QStringLiteral("<a href=\"") + CTrackView::authorAnchor
        + QStringLiteral("\" style=\"color:#0093c0;text-decoration:none;\"><b>") + CHtml::escape(shownName)
        + QStringLiteral("</b></a>: ");
    line += body(status);
    return line;
}

void CDataLog::dispatch(const std::vector<CStatus> &statuses, QListWidget *trackList, QVector<QTextEdit *> *views,
                        CStreamState *state)
{
    const int rows = trackList->count();
    // A row shows the statuses whose raw text holds its track, A to Z compared
    // without case, as the capture logs compare.
    QVector<std::string> tracks;
    tracks.reserve(rows);
    for (int j = 0; j < rows; ++j) {
        tracks.append(trackList->item(j)->text().toLatin1().toStdString());
        lowerAscii(tracks.last());
    }

    for (const CStatus &status : statuses) {
        // Lowered once for the capture logs and the views.
        loweredText = status.text();
        lowerAscii(loweredText);
        if (recordToDisk)
            logSet.write(status, loweredText);

        bool rendered = false;
        for (int j = 0; j < rows && j < views->size(); ++j) {
            if (loweredText.find(tracks.at(j)) == std::string::npos)
                continue;
            // The paragraph is the same for every matching row; build it once.
            if (!rendered) {
                statusLine(status);
                rendered = true;
            }
            QTextEdit *view = views->at(j);
            view->append(line);
            view->document()->lastBlock().setUserData(new CStatusBlockData(profile, authorName));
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

    // A reader scrolled back keeps the paragraph at the top of the view where
    // it is; one at the bottom stays there as the range shrinks.
    QScrollBar *bar = view->verticalScrollBar();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    int topBlock = -1;
    qreal topOffset = 0;
    if (bar->value() < bar->maximum()) {
        const QTextBlock top = document->findBlock(layout->hitTest(QPointF(0, bar->value()), Qt::FuzzyHit));
        topBlock = top.blockNumber();
        topOffset = bar->value() - layout->blockBoundingRect(top).top();
    }

    QTextCursor cursor(document);
    cursor.setPosition(document->findBlockByNumber(first).position());
    const QTextBlock kept = document->findBlockByNumber(first + dropped);
    if (kept.isValid())
        cursor.setPosition(kept.position(), QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const int noteAdded = fill.trimmed ? 0 : 1;
    if (!fill.trimmed) {
        // The first paragraph says where the dropped statuses are.
        cursor.insertBlock();
        cursor.movePosition(QTextCursor::Start);
        cursor.insertHtml(recordToDisk ? trimmedNote : trimmedNoteUnrecorded);
        fill.trimmed = true;
    }

    if (topBlock < 0)
        return;
    if (topBlock >= first && topBlock < first + dropped) {
        // Its paragraph is gone: the view shows its new top.
        bar->setValue(0);
        return;
    }
    const QTextBlock top = document->findBlockByNumber(topBlock < first ? topBlock : topBlock - dropped + noteAdded);
    if (top.isValid())
        bar->setValue(qRound(layout->blockBoundingRect(top).top() + topOffset));
}

void CDataLog::closeStreams(CStatusLog *statusLog)
{
    const std::vector<std::string> empty = logSet.emptyLogFiles();
    logSet.closeAll();
    // Closing writes the trailers, which can fail too.
    reportRecordingFailures(statusLog);
    // A path is no text of the stream: its "&" is a character, not an entity.
    for (const std::string &file : empty) {
        const QString path = pathText(file);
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
        statusLog->append(QStringLiteral("recording to \"") + pathText(failure.path).toHtmlEscaped()
                              + QStringLiteral("\" failed: ") + QString::fromLocal8Bit(failure.reason).toHtmlEscaped(),
                          QStringLiteral("error"), true);
    }
}
