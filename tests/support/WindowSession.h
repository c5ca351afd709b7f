#pragma once

#include "app/CTrackView.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class MainWindow;
class QAction;
class QListWidget;
class QTextEdit;
class StandInStreamServer;

// What the tests that run the main window against a stand-in peer share: the
// account they configure, the statuses they send, what they read back, and
// the shown window with the parts they drive.
namespace WindowTest {

// The time of every status the tests send.
extern const QString createdAt;

QString configPath();
// A config.xml with the tracks and the test account.
void writeConfig(const QString &track, bool record = true);

QString logFolder();
// The capture logs' file names, in name order.
QStringList captureLogs();
// Empty when the file cannot be read.
QByteArray readAll(const QString &path);

// An empty document still holds one empty block; it counts as no paragraph.
// A missing pane has none either, so a view that is not there fails a
// comparison instead of crashing the test.
QStringList paragraphs(const QTextEdit *pane);
// Every link of a paragraph of a track view, in order, as a click or a hover
// resolves it, with the document position of its first character.
struct ShownLink
{
    int position;
    CTrackView::Link link;
};
QList<ShownLink> links(const QTextEdit *view, int paragraph);

// The time-stamped status lines as "kind: message".
QStringList statusLines(const QTextEdit *pane);

// A status from "An Author" in the service's wire form.
QByteArray status(const QString &text, const QString &screenName = QStringLiteral("author"));
// The same with the text as it stands in the line, escapes and all.
QByteArray rawStatus(const QByteArray &rawText);

// Listens on a free loopback port and points the stream endpoint at it; a
// test that cannot have its stand-in cannot run at all.
void serveStream(StandInStreamServer &server);

// One main window, made and shown, and its parts. Its stream goes wherever
// the endpoint points when Listen is triggered.
class WindowSession
{
public:
    WindowSession();
    ~WindowSession();

    QTextEdit *view(int i) const;
    QStringList lines() const;
    bool hasLine(const QString &line) const;
    // The status lines as one text, for a failure message.
    QString dump() const;

    std::unique_ptr<MainWindow> window;
    QAction *listen = nullptr;
    QAction *statusAction = nullptr;
    QAction *exitAction = nullptr;
    QTextEdit *pane = nullptr;
    QListWidget *tracks = nullptr;
};

} // namespace WindowTest
