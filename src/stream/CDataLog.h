#pragma once

#include "app/CNoticeCounters.h"
#include "stream/CStatus.h"
#include "stream/CStatusUtil.h"
#include "stream/CStreamLogSet.h"

#include <QDateTime>
#include <QString>
#include <QThread>
#include <QVector>
#include <deque>
#include <vector>

class CConfig;
class CStatusLog;
class CStreamState;
class QListWidget;
class QTextEdit;

// Records each chunk's statuses to the capture logs and renders them into the
// track views. Its thread only runs an event loop; every call runs on the
// GUI thread.
class CDataLog : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY(CDataLog)

public:
    explicit CDataLog(QObject *parent = nullptr);
    ~CDataLog() override;

    void setConfig(CConfig *config);
    // Where a capture log that cannot be created or written is reported; none drops the lines.
    void setStatusLog(CStatusLog *statusLog);
    void openStreams(const QString &tracks, int trackCount);
    void dispatch(const std::vector<CStatus> &statuses, QListWidget *trackList, QVector<QTextEdit *> *views,
                  CStreamState *state);
    QString &linkify(QString &text);
    // Closes the capture logs; the empty ones are deleted and, with a status log, reported.
    void closeStreams(CStatusLog *statusLog);

    // The HTML of a status's text: escapes resolved, markup neutralised, short links anchored.
    QString body(const CStatus &status);
    // The whole paragraph of a status as a track view shows it.
    QString statusLine(const CStatus &status);
    // How many statuses of its connection each view keeps, the newest; a build
    // setting, changed by tests only.
    void setViewLimit(int limit);

protected:
    void run() override;

private:
    // One error line per capture log that failed since the last call.
    void reportRecordingFailures(CStatusLog *statusLog);

    CStatusUtil statusUtil;
    CStreamLogSet logSet;
    CConfig *config = nullptr;
    CStatusLog *recordingStatusLog = nullptr;
    CNoticeCounters noticeCounters;
    // Per view, the paragraphs that each status it still shows takes (two with
    // its notice), oldest first, and whether the older ones were dropped.
    struct ViewFill
    {
        std::deque<unsigned char> paragraphs;
        bool trimmed = false;
    };
    void trimView(QTextEdit *view, ViewFill &fill);
    std::vector<ViewFill> viewFills;
    int viewLimit;
    QString line;
    // Scratch: the text of the status being dispatched, A to Z lowered.
    std::string loweredText;
    QString shownName;
    // Scratch: the author's profile page and name of the status line being built.
    QString profile;
    QString authorName;
    QDateTime stamp;
    bool recordToDisk = true;
};
