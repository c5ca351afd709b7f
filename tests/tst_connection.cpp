#include "StandInStreamServer.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "UrlRecorder.h"
#include "WindowSession.h"

#include "app/MainWindow.h"
#include "config/CEndpoints.h"

#include <QAction>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTextEdit>
#include <QToolTip>

namespace {
using namespace WindowTest;

// The window against a stand-in service of its own.
class Session : public WindowSession
{
public:
    // Connects the session to this server at construction; tests script the server afterwards but
    // before triggering listen.
    Session() { serveStream(server); }
    // The window closes its connection while the service is still there.
    ~Session() { window.reset(); }

    // Declared in the derived class, so it would be destroyed before the base's window; that order
    // is why the destructor resets the window explicitly.
    StandInStreamServer server;
};
} // namespace

class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests, so the zone and the trusted test authority hold for the whole
    // run.
    void initTestCase()
    {
        TestSupport::setZone("UTC");
        TestSupport::trustTestAuthority();
    }

    // Runs before every test so that capture logs and config from an earlier test cannot change
    // counts like captureLogs().size().
    void init()
    {
        QDir(logFolder()).removeRecursively();
        QFile::remove(configPath());
    }

    void requestBytes()
    {
        // Two terms give the body track=a,#b: five letters, the equals sign and four characters
        // make ten bytes, matching the Content-length expected below; the '#' goes out unencoded.
        writeConfig(QStringLiteral("a,#b"));
        Session s;
        // An empty chunk list with the default ending: only the reply head is sent.
        s.server.setScript(StandInStreamServer::okHead(), {});
        QSignalSpy requested(&s.server, &StandInStreamServer::requestReceived);
        s.listen->trigger();
        // The action switches to Cease as soon as it is triggered, before any reply arrives.
        QCOMPARE(s.listen->text(), QStringLiteral("&Cease"));
        QVERIFY(requested.wait(10000));

        const QByteArray expected = "POST /1/statuses/filter.json HTTP/1.0\r\n"
                                    "Host: localhost\r\n"
                                    "Content-type: application/x-www-form-urlencoded\r\n"
                                    "Content-length: 10\r\n"
                                    "Accept: */*\r\n"
                                    "Accept-Charset: utf-8\r\n"
                                    "Authorization: Basic "
            + QByteArray("someone:secret1").toBase64()
            + "\r\n"
              "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/535.1 (KHTML, like Gecko) "
              "Chrome/13.0.782.112 Safari/535.1\r\n"
              "\r\n"
              "track=a,#b";
        QCOMPARE(s.server.request(), expected);
        // received() holds everything the client wrote, which is the request plus a trailing CRLF
        // after the body; request() excludes that CRLF.
        QTRY_COMPARE(s.server.received(), expected + "\r\n");
        QVERIFY(s.hasLine(QStringLiteral("log: attempting to authenticate...")));
        QVERIFY(s.hasLine(QStringLiteral("log: connection is established")));
        // One row per comma-separated term.
        QCOMPARE(s.tracks->count(), 2);
    }

    void statusesReachTheViewsAndTheCaptureLogs()
    {
        writeConfig(QStringLiteral("caf,tea"));
        Session s;
        // Chunks are written 30 ms apart so each status arrives on its own.
        s.server.setChunkInterval(30);
        // The raw JSON carries escaped unicode, slashes and quotes, which the views must decode;
        // End::Close makes the server hang up after the last chunk.
        s.server.setScript(StandInStreamServer::okHead(),
                           {rawStatus("caf\\u00e9 and tea"), rawStatus("tea \\/ \\\"cups\\\""),
                            rawStatus("no match here"), rawStatus("CAF in capitals")},
                           StandInStreamServer::End::Close);
        QSignalSpy finished(&s.server, &StandInStreamServer::clientDisconnected);
        s.listen->trigger();
        QVERIFY(finished.wait(10000));
        // A remote close puts the action back to Listen.
        QTRY_COMPARE(s.listen->text(), QStringLiteral("&Listen"));

        // View 0 belongs to caf: the capitalised status matches and "no match here" reaches no
        // view.
        QCOMPARE(paragraphs(s.view(0)),
                 QStringList({QStringLiteral("author: caf\u00e9 and tea"), QStringLiteral("author: CAF in capitals")}));
        // One status can land in several views; the tea view also gets the decoded slash and
        // quotes.
        QCOMPARE(paragraphs(s.view(1)),
                 QStringList({QStringLiteral("author: caf\u00e9 and tea"), QStringLiteral("author: tea / \"cups\"")}));
        // The row that is not current was marked unread.
        QCOMPARE(s.tracks->item(1)->foreground().color(), QColor(0, 0, 255));

        // One capture log per track term, so two files.
        const QStringList files = captureLogs();
        QCOMPARE(files.size(), 2);
        // The caf log is picked by name; value(0) gives an empty name if no file matches, and the
        // open below then fails.
        QFile caf(logFolder() + QDir::separator() + files.filter(QStringLiteral("caf-")).value(0));
        QVERIFY(caf.open(QIODevice::ReadOnly));
        const QByteArray content = caf.readAll();
        // The log and the view both compare A to Z without case.
        const QRegularExpression shape(QStringLiteral(
            "^<\\?xml version=\"1.0\" encoding=\"UTF-8\"\\?>\n<tStream>\n\t<feed>\n"
            "\t\t<entry broadcastServerTime=\"1219842525\" localTime=\"\\d+\" length=\"17\" author=\"An Author\" "
            "userid=\"author\" avatarUrl=\"[^\"]+\" content=\"caf\\\\u00e9 and tea\" />\n"
            "\t\t<entry broadcastServerTime=\"1219842525\" localTime=\"\\d+\" length=\"15\" author=\"An Author\" "
            "userid=\"author\" avatarUrl=\"[^\"]+\" content=\"CAF in capitals\" />\n"
            "\t</feed>\n\t<meta init=\"\\d+\" cease=\"\\d+\" compileTime=\"\\d+\" entriesCaptured=\"2\" />\n"
            "</tStream>\n$"));
        QVERIFY2(shape.match(QString::fromLatin1(content)).hasMatch(), content.constData());
    }

    void linksOpenTheirTargetsAndTheNameShowsOnHover()
    {
        writeConfig(QStringLiteral("tea"));
        Session s;
        // The URL arrives with escaped slashes and is shown unescaped below.
        s.server.setScript(StandInStreamServer::okHead(), {rawStatus("tea at http:\\/\\/t.co\\/Ab12 now")});
        QSignalSpy finished(&s.server, &StandInStreamServer::scriptFinished);
        s.listen->trigger();
        QVERIFY(finished.wait(10000));
        QTRY_COMPARE(paragraphs(s.view(0)), QStringList({QStringLiteral("author: tea at http://t.co/Ab12 now")}));

        // The recorder takes over http and https so clicks are captured instead of opening a
        // browser.
        UrlRecorder recorder;
        for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https")})
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        // The guard unregisters both handlers even when a failing check returns from the test
        // early.
        const auto restore = qScopeGuard([] {
            QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
            QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        });
        QTextEdit *view = s.view(0);
        // Maps a document position to a viewport point 2 px right of the cursor's left edge at
        // mid-height, so the click falls on the character at that position.
        const auto pointOf = [view](int position) {
            QTextCursor cursor(view->document());
            cursor.setPosition(position);
            const QRect r = view->cursorRect(cursor);
            return QPoint(r.x() + 2, r.center().y());
        };
        // Paragraph 0 has two links: the author name first, then the t.co address.
        const QList<ShownLink> shown = links(view, 0);
        QCOMPARE(shown.size(), 2);
        for (const ShownLink &l : shown)
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOf(l.position));
        // Clicking the name opens the author's profile address built from the userid, and the URL
        // opens itself.
        QCOMPARE(recorder.urls, QList<QUrl>({QUrl(QStringLiteral("https://twitter.com/author")),
                                             QUrl(QStringLiteral("http://t.co/Ab12"))}));

        const QPoint onName = pointOf(shown.first().position);
        // A synthetic ToolTip help event at the name's point, with its global position mapped from
        // the viewport.
        QHelpEvent hover(QEvent::ToolTip, onName, view->viewport()->mapToGlobal(onName));
        QCoreApplication::sendEvent(view->viewport(), &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        // The tooltip shows the author's display name, not the userid.
        QCOMPARE(QToolTip::text(), Qt::convertFromPlainText(QStringLiteral("An Author")));
    }

    void refusalIsExplained_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("explanations");
        // A lone 401 produces one explanation line.
        QTest::newRow("401") << QByteArray("HTTP/1.0 401 Unauthorized\r\n\r\n")
                             << QStringList({QStringLiteral("log: your account credentials are incorrect")});
        // The reply's status line is 503 while 401 appears only in a header. Both are explained,
        // and the expected order puts the 401 line first, although 503 comes first in the reply.
        QTest::newRow("401 and 503 in table order")
            << QByteArray("HTTP/1.0 503 Service Overloaded\r\nX-Note: 401 Unauthorized\r\n\r\n")
            << QStringList({QStringLiteral("log: your account credentials are incorrect"),
                            QStringLiteral("log: service overloaded; server daemon is too busy")});
    }

    void refusalIsExplained()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, explanations);
        writeConfig(QStringLiteral("a"));
        Session s;
        // Only the refusal head is sent, then the server closes.
        s.server.setScript(answer, {}, StandInStreamServer::End::Close);
        s.listen->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(s.listen->text(), QStringLiteral("&Listen"), 10000);

        const QStringList lines = s.lines();
        const qsizetype closed = lines.indexOf(QStringLiteral("log: connection was closed remotely"));
        QVERIFY2(closed >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
        // The explanations must follow the remote-close line directly and in this order.
        QCOMPARE(lines.mid(closed + 1, explanations.size()), explanations);
        // An explained refusal does not also produce the generic error line.
        QVERIFY(!lines.contains(QStringLiteral("log: unexpected error...")));
        // The empty capture log went, with its line.
        QVERIFY(captureLogs().isEmpty());
        // Exactly one prune line, naming a file that ends in the term, a hyphen, ten digits and
        // .xml.
        QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^log: empty disk stream \".*a-\\d{10}\\.xml\" pruned$")))
                    .size()
                == 1);
    }

    void unexplainedCloseDumpsTheLastChunkEscaped()
    {
        writeConfig(QStringLiteral("a"));
        Session s;
        // An unknown status with a markup-like body leaves nothing to explain it.
        s.server.setScript("HTTP/1.0 599 Odd\r\n\r\n<b>not markup</b>", {}, StandInStreamServer::End::Close);
        s.listen->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(s.listen->text(), QStringLiteral("&Listen"), 10000);

        QVERIFY(s.hasLine(QStringLiteral("log: unexpected error...")));
        const QStringList dumps = s.lines().filter(QRegularExpression(QStringLiteral("^dump: ")));
        QCOMPARE(dumps.size(), 1);
        // The dump line keeps the tags as literal text.
        QVERIFY2(dumps.first().contains(QLatin1String("<b>not markup</b>")), qPrintable(dumps.first()));
        // The pane's HTML lacks the tag, so the text was escaped rather than rendered.
        QVERIFY(!s.pane->toHtml().contains(QLatin1String("<b>not markup")));
    }

    void productiveCloseIsNotDiagnosed()
    {
        writeConfig(QStringLiteral("a"));
        Session s;
        // Separate writes with time between them arrive as separate chunks.
        s.server.setChunkInterval(60);
        QList<QByteArray> chunks;
        // Seven statuses at 60 ms apart give roughly 420 ms of stream before the close, well
        // within the 20 s wait below.
        for (int i = 0; i < 7; ++i)
            chunks << status(QStringLiteral("a status %1").arg(i));
        s.server.setScript(StandInStreamServer::okHead(), chunks, StandInStreamServer::End::Close);
        s.listen->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(s.listen->text(), QStringLiteral("&Listen"), 20000);

        const QStringList lines = s.lines();
        QVERIFY2(lines.contains(QStringLiteral("log: connection was closed remotely")), qPrintable(lines.join(QLatin1Char('\n'))));
        // Seven chunks still log authentication and the awaiting line only once each.
        QCOMPARE(lines.count(QStringLiteral("log: authentication successful")), 1);
        QCOMPARE(lines.count(QStringLiteral("log: awaiting \"Twitter Content from the Twitter API\"")), 1);
        QVERIFY(!lines.contains(QStringLiteral("log: unexpected error...")));
        QVERIFY(lines.filter(QStringLiteral("dump:")).isEmpty());
        // After a productive connection the track list's style sheet refers to the blue bird
        // image.
        QVERIFY(s.tracks->styleSheet().contains(QLatin1String("twitter_newbird_blue.png")));
        // The log with entries survives the close.
        QCOMPARE(captureLogs().size(), 1);
    }

    void ceaseClosesLocallyAndPrunes()
    {
        writeConfig(QStringLiteral("a"));
        Session s;
        // KeepOpen leaves the connection up after the head, so only the window can end it.
        s.server.setScript(StandInStreamServer::okHead(), {}, StandInStreamServer::End::KeepOpen);
        QSignalSpy finished(&s.server, &StandInStreamServer::scriptFinished);
        s.listen->trigger();
        QVERIFY(finished.wait(10000));
        // The capture log exists as soon as the connection is up, even with no entries.
        QCOMPARE(captureLogs().size(), 1);

        // A second trigger ceases, and the label returns to Listen at once.
        s.listen->trigger();
        QCOMPARE(s.listen->text(), QStringLiteral("&Listen"));
        QTRY_VERIFY(s.hasLine(QStringLiteral("log: connection was closed locally")));
        const QStringList lines = s.lines();
        QVERIFY(!lines.contains(QStringLiteral("log: connection was closed remotely")));
        QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^log: empty disk stream \".*\" pruned$"))).size() == 1);
        // The empty log was pruned on the local close.
        QVERIFY(captureLogs().isEmpty());
    }

    void untrustedCertificateIsReportedAndDiagnosed()
    {
        writeConfig(QStringLiteral("a"));
        Session s;
        // The server presents a certificate signed by an authority the test never trusted.
        QVERIFY(s.server.useTestCertificate(QStringLiteral("rogue")));
        s.server.setScript(StandInStreamServer::okHead(), {status(QStringLiteral("a never shown"))});
        s.listen->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(s.listen->text(), QStringLiteral("&Listen"), 10000);

        const QStringList lines = s.lines();
        const qsizetype firstError = lines.indexOf(QRegularExpression(QStringLiteral("error: .*")));
        const qsizetype closed = lines.indexOf(QStringLiteral("log: connection was closed remotely"));
        // An error line must come before the remote-close line.
        QVERIFY2(firstError >= 0 && closed > firstError, qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(!lines.contains(QStringLiteral("log: connection is established")));
        QCOMPARE(lines.value(closed + 1), QStringLiteral("log: unexpected error..."));
        // No data arrived, so the dump is empty after trimming.
        QCOMPARE(lines.value(closed + 2).trimmed(), QStringLiteral("dump:"));
        QVERIFY(paragraphs(s.view(0)).isEmpty());
    }

    void refusedPortRestoresListen()
    {
        writeConfig(QStringLiteral("a"));
        Session s;
        // A port that nobody listens on.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        CEndpoints::setStreamForTesting({QStringLiteral("localhost"), closedPort});

        s.listen->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(s.listen->text(), QStringLiteral("&Listen"), 10000);
        const QStringList errors = s.lines().filter(QRegularExpression(QStringLiteral("^error: ")));
        // A refused connect yields exactly one error line and, never having connected, no
        // remote-close line.
        QCOMPARE(errors.size(), 1);
        QVERIFY(!s.hasLine(QStringLiteral("log: connection was closed remotely")));
        // The tooltip is restored along with the label.
        QCOMPARE(s.listen->toolTip(), QStringLiteral("Listen"));
    }

    void exitDuringAConnectionClosesLocally()
    {
        writeConfig(QStringLiteral("a"));
        Session s;
        s.server.setScript(StandInStreamServer::okHead(), {status(QStringLiteral("a kept"))});
        QSignalSpy finished(&s.server, &StandInStreamServer::scriptFinished);
        s.listen->trigger();
        QVERIFY(finished.wait(10000));
        QTRY_COMPARE(paragraphs(s.view(0)).size(), 1);

        // Exiting hides the window and closes the connection locally.
        s.exitAction->trigger();
        QVERIFY(!s.window->isVisible());
        QTRY_VERIFY(s.hasLine(QStringLiteral("log: connection was closed locally")));
        // The log with one entry is kept, and the window's lines are printed if it is not.
        QVERIFY2(captureLogs().size() == 1, qPrintable(s.lines().join(QLatin1Char('\n'))));
    }

    void destroyingTheWindowClosesALiveConnection()
    {
        writeConfig(QStringLiteral("a,b"));
        Session s;
        s.server.setScript(StandInStreamServer::okHead(), {status(QStringLiteral("a only"))});
        QSignalSpy finished(&s.server, &StandInStreamServer::scriptFinished);
        s.listen->trigger();
        QVERIFY(finished.wait(10000));
        QTRY_COMPARE(paragraphs(s.view(0)).size(), 1);
        // Two terms give two logs; only the a log has an entry.
        QCOMPARE(captureLogs().size(), 2);

        s.window.reset();
        // The log with an entry is complete on disk; the empty one went.
        const QStringList files = captureLogs();
        QCOMPARE(files.size(), 1);
        QFile log(logFolder() + QDir::separator() + files.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The file ends with the meta element and the closing tag, so it was finished when the
        // window went.
        QVERIFY(log.readAll().endsWith("entriesCaptured=\"1\" />\n</tStream>\n"));
    }

    void statusPaneAndViewsShareOneArea()
    {
        writeConfig(QStringLiteral("a,b"));
        Session s;
        s.server.setScript(StandInStreamServer::okHead(), {status(QStringLiteral("a b"))});
        QSignalSpy finished(&s.server, &StandInStreamServer::scriptFinished);
        s.listen->trigger();
        QVERIFY(finished.wait(10000));
        QTRY_COMPARE(paragraphs(s.view(1)).size(), 1);

        // Initially the status action is unchecked, and the current view shows while the pane is
        // hidden.
        QVERIFY(!s.statusAction->isChecked());
        QVERIFY(s.view(0)->isVisible());
        QVERIFY(!s.pane->isVisible());

        // The pane takes the views' place instead of appearing beside them.
        s.statusAction->trigger();
        QVERIFY(s.pane->isVisible());
        QVERIFY(!s.view(0)->isVisible());

        // Clicking the current row brings its view back.
        emit s.tracks->itemClicked(s.tracks->item(0));
        QVERIFY(s.view(0)->isVisible());
        QVERIFY(!s.statusAction->isChecked());

        // Changing the current row swaps views and paints the row black, undoing the blue unread
        // mark.
        s.tracks->setCurrentRow(1);
        QVERIFY(s.view(1)->isVisible());
        QVERIFY(!s.view(0)->isVisible());
        QCOMPARE(s.tracks->item(1)->foreground().color(), QColor(0, 0, 0));

        s.window->resize(900, 700);
        // For a 900x700 window the view sits at (125, 55) and is 776 wide and 626 high, following
        // the window's size.
        QTRY_COMPARE(s.view(1)->geometry(), QRect(125, 55, 900 - 124, 700 - 74));
    }
};

// The moc include below is needed because TestConnection declares Q_OBJECT inside this .cpp file.
TRESSOLY_TEST_MAIN(TestConnection)
#include "tst_connection.moc"
