// The stream connection against peers that misbehave: each case ends with the
// window usable for the next connection, the right status lines, and the
// capture logs on disk complete up to the last status received.
#include "StandInStreamServer.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "WindowSession.h"

#include "app/MainWindow.h"
#include "config/CEndpoints.h"
#include "stream/CDataLog.h"
#include "stream/CStatus.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <cstdio>

namespace {
using namespace WindowTest;

QByteArray captureLog(const QString &name)
{
    // Reads a capture log, by file name, from the log folder.
    return readAll(logFolder() + QDir::separator() + name);
}

// A closed capture log: its entries, then the trailer that counts them.
bool isComplete(const QByteArray &log, int entries)
{
    // The log must start with the XML declaration and end with a trailer holding the entry count.
    // Every entry line and the trailer end in "\" />\n", so 2 entries give 3 such endings.
    const QByteArray trailer = "entriesCaptured=\"" + QByteArray::number(entries) + "\" />\n</tStream>\n";
    return log.startsWith("<?xml") && log.endsWith(trailer) && log.count("\t\t<entry ") == entries
        && log.count("\" />\n") == entries + 1;
}

qint64 residentKiB()
{
    // Reads the resident set size in KiB; it returns -1 when the file cannot be opened, and 0 when
    // no VmRSS line matches, since an empty capture converts to 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// A TLS peer that the test drives by hand: it takes one client at a time,
// waits for its request, and writes and closes exactly when the test says.
class HandPeer : public QObject
{
public:
    // Loads <certificate>.pem and .key from the test certificates, reading the key as an EC key in
    // PEM, and stops the run if either is missing. VerifyNone means the client presents no
    // certificate.
    explicit HandPeer(const QString &certificate = QStringLiteral("server"))
    {
        const QList<QSslCertificate> chain =
            QSslCertificate::fromPath(TestSupport::certPath(certificate + QStringLiteral(".pem")));
        QFile keyFile(TestSupport::certPath(certificate + QStringLiteral(".key")));
        if (chain.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
            qFatal("test certificate %s missing", qPrintable(certificate));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(chain.first());
        configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Ec, QSsl::Pem));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(configuration);
        // Each new connection replaces client and clears received, so only the latest client is
        // driven.
        connect(&server, &QSslServer::pendingConnectionAvailable, this, [this] {
            client = qobject_cast<QSslSocket *>(server.nextPendingConnection());
            received.clear();
            connect(client, &QSslSocket::readyRead, this, [this] { received += client->readAll(); });
        });
        if (!server.listen(QHostAddress::LocalHost))
            qFatal("hand peer: %s", qPrintable(server.errorString()));
    }

    quint16 port() const { return server.serverPort(); }
    // The whole filter request is in: its body ends with the CRLF after the tracks.
    bool waitForRequest()
    {
        // QTRY macros return from the function that runs them when they fail, so they run in a
        // lambda and the outcome is read with currentTestFailed.
        [this] {
            // The request is in when the body after the header's blank line starts with track= and
            // the data ends in CRLF; this waits up to 10 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(client && received.contains("\r\n\r\ntrack=") && received.endsWith("\r\n"),
                                     10000);
        }();
        return !QTest::currentTestFailed();
    }
    void send(const QByteArray &bytes)
    {
        client->write(bytes);
        client->flush();
    }
    // Writes and waits until the bytes have left, so that a large stream is
    // never buffered here, in the same process as the client.
    bool sendDrained(const QByteArray &bytes)
    {
        send(bytes);
        // Both the plain and the encrypted write queues must be empty, within 10 seconds.
        [this] { QTRY_VERIFY_WITH_TIMEOUT(client->bytesToWrite() == 0 && client->encryptedBytesToWrite() == 0, 10000); }();
        return !QTest::currentTestFailed();
    }
    void close() { client->disconnectFromHost(); }

    QSslServer server;
    QPointer<QSslSocket> client;
    QByteArray received;
};

// A plain TCP peer on the TLS port: it takes the client's first handshake
// bytes and then answers with what the row gives (maybe nothing) and closes.
class HandshakeBreaker : public QObject
{
public:
    explicit HandshakeBreaker(const QByteArray &answer) : answer(answer)
    {
        // Answers only at the first readyRead, that is after the client's first handshake bytes,
        // which are discarded. An empty answer just closes.
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                if (!this->answer.isEmpty())
                    socket->write(this->answer);
                socket->disconnectFromHost();
            });
        });
        if (!server.listen(QHostAddress::LocalHost))
            qFatal("breaker: %s", qPrintable(server.errorString()));
    }
    QTcpServer server;
    QByteArray answer;
};

// One main window, pointed at whatever peer the test starts.
class Window : public WindowSession
{
public:
    // The window takes a new connection and shows its status: still usable.
    bool connectsAgain(const QString &track = QStringLiteral("a"))
    {
        // The text starts with the track, so it matches the config that init writes for that
        // track.
        const QString text = track + QStringLiteral(" second connection");
        StandInStreamServer good;
        if (!good.listen())
            return false;
        CEndpoints::setStreamForTesting({QStringLiteral("localhost"), good.port()});
        good.setScript(StandInStreamServer::okHead(), {status(text)});
        QSignalSpy finished(&good, &StandInStreamServer::scriptFinished);
        // Listen must read &Listen before the trigger, showing that the earlier connection ended.
        [&] { QCOMPARE(listen->text(), QStringLiteral("&Listen")); }();
        listen->trigger();
        if (!finished.wait(10000)) {
            qWarning("no second connection: %s", qPrintable(dump()));
            return false;
        }
        [&] {
            // The scripted status must appear as the first paragraph of view 0.
            QTRY_COMPARE(paragraphs(view(0)).value(0), QStringLiteral("author: ") + text);
        }();
        if (QTest::currentTestFailed())
            return false;
        const QString closed = QStringLiteral("log: connection was closed locally");
        // Counts the existing "closed locally" lines so that the one from this cease can be told
        // apart from earlier ones.
        const qsizetype closedBefore = lines().count(closed);
        listen->trigger();
        [&] { QTRY_VERIFY(lines().count(closed) > closedBefore); }();
        // True only when a new close line appeared and the button is back at &Listen.
        return !QTest::currentTestFailed() && listen->text() == QStringLiteral("&Listen");
    }
};
} // namespace

class TestFaultsConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::setZone("UTC");
        TestSupport::trustTestAuthority();
    }

    void init()
    {
        // Each test starts with no capture logs and a config tracking "a".
        QDir(logFolder()).removeRecursively();
        writeConfig(QStringLiteral("a"));
    }

    void endlessLineIsDroppedAndTheStreamGoesOn()
    {
        HandPeer peer;
        CEndpoints::setStreamForTesting({QStringLiteral("localhost"), peer.port()});
        Window w;
        w.listen->trigger();
        QVERIFY(peer.waitForRequest());
        peer.send(StandInStreamServer::okHead() + status(QStringLiteral("a before")));
        // The first status must be shown before the long line starts.
        QTRY_COMPARE(paragraphs(w.view(0)).size(), 1);

        // 128 MiB without a line end, then the end of that line and one more
        // status. Once the allocator has settled (the first 64 MiB), the memory
        // must not grow with the line. The sanitizer keeps freed memory in
        // quarantine, so only a plain build measures, and it sends less.
#if defined(__SANITIZE_ADDRESS__)
        const int pieces = 32;
#else
        // 256 pieces of 512 KiB are 128 MiB; under the sanitizer, 32 pieces are 16 MiB.
        const int pieces = 256;
#endif
        const QByteArray piece(512 * 1024, 'x');
        qint64 settled = 0;
        for (int i = 0; i < pieces; ++i) {
            QVERIFY(peer.sendDrained(piece));
            // i == pieces/2 - 1 falls after half the pieces, which is 64 MiB in the plain build.
            if (i == pieces / 2 - 1)
                settled = residentKiB();
        }
        // "\r\n" ends the long line, and only the status after it may be shown, not the line
        // itself.
        peer.send("\r\n" + status(QStringLiteral("a after")));
        QTRY_COMPARE(paragraphs(w.view(0)),
                     QStringList({QStringLiteral("author: a before"), QStringLiteral("author: a after")}));
#if !defined(__SANITIZE_ADDRESS__)
        const qint64 grown = residentKiB() - settled;
        // Growth over the second half must stay under 4 MiB.
        QVERIFY2(grown < 4 * 1024, qPrintable(QStringLiteral("grew by %1 KiB over the last 64 MiB").arg(grown)));
#else
        Q_UNUSED(settled);
#endif

        w.listen->trigger();
        QTRY_VERIFY(w.lines().contains(QStringLiteral("log: connection was closed locally")));
        QCOMPARE(captureLogs().size(), 1);
        // One log with two entries: the long line is not captured.
        QVERIFY2(isComplete(captureLog(captureLogs().first()), 2), captureLog(captureLogs().first()).constData());
        QVERIFY(w.connectsAgain());
    }

    void peerStopsMidStatusAndCloses()
    {
        HandPeer peer;
        CEndpoints::setStreamForTesting({QStringLiteral("localhost"), peer.port()});
        Window w;
        w.listen->trigger();
        QVERIFY(peer.waitForRequest());
        const QByteArray cut = status(QStringLiteral("a never complete"));
        // Two whole statuses, then the first half of a third, which must neither show nor be
        // captured.
        peer.send(StandInStreamServer::okHead() + status(QStringLiteral("a one")) + status(QStringLiteral("a two"))
                  + cut.left(cut.size() / 2));
        QTRY_COMPARE(paragraphs(w.view(0)).size(), 2);
        peer.close();

        // The remote close returns the button to &Listen within 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(w.listen->text(), QStringLiteral("&Listen"), 10000);
        QVERIFY2(w.lines().contains(QStringLiteral("log: connection was closed remotely")), qPrintable(w.dump()));
        QCOMPARE(paragraphs(w.view(0)).size(), 2);
        QCOMPARE(captureLogs().size(), 1);
        QVERIFY(isComplete(captureLog(captureLogs().first()), 2));
        QVERIFY(w.connectsAgain());
    }

    void zeroByteEndsItsChunk()
    {
        HandPeer peer;
        CEndpoints::setStreamForTesting({QStringLiteral("localhost"), peer.port()});
        Window w;
        w.listen->trigger();
        QVERIFY(peer.waitForRequest());
        // The zero byte ends the chunk, so the status after it in the same write is dropped; the
        // next write starts a new chunk.
        peer.send(StandInStreamServer::okHead() + status(QStringLiteral("a first")) + QByteArray(1, '\0')
                  + status(QStringLiteral("a behind the zero")));
        QTRY_COMPARE(paragraphs(w.view(0)).size(), 1);
        peer.send(status(QStringLiteral("a next chunk")));
        QTRY_COMPARE(paragraphs(w.view(0)),
                     QStringList({QStringLiteral("author: a first"), QStringLiteral("author: a next chunk")}));

        w.listen->trigger();
        QTRY_VERIFY(w.lines().contains(QStringLiteral("log: connection was closed locally")));
        QVERIFY(isComplete(captureLog(captureLogs().value(0)), 2));
        QVERIFY(w.connectsAgain());
    }

    void statusLineOfOneMegabyte()
    {
        // Words and the escapes the service writes, a million bytes of them.
        QByteArray text = "a ";
        for (int i = 0; text.size() < 1000000; ++i)
            text += "word" + QByteArray::number(i) + " caf\\u00e9 \\u" + QByteArray::number(0x4e00 + i % 0x5000, 16)
                + " \\/ ";
        StandInStreamServer server;
        QVERIFY(server.listen());
        CEndpoints::setStreamForTesting({QStringLiteral("localhost"), server.port()});
        // rawStatus takes the text as already escaped.
        server.setScript(StandInStreamServer::okHead(), {rawStatus(text), status(QStringLiteral("a small one"))});
        QSignalSpy finished(&server, &StandInStreamServer::scriptFinished);
        Window w;
        w.listen->trigger();
        QVERIFY(finished.wait(20000));
        QTRY_COMPARE_WITH_TIMEOUT(paragraphs(w.view(0)).size(), 2, 20000);
        // The resolved body is still over 500,000 characters.
        QVERIFY(paragraphs(w.view(0)).first().size() > 500000);
        QCOMPARE(paragraphs(w.view(0)).last(), QStringLiteral("author: a small one"));

        w.listen->trigger();
        QTRY_VERIFY(w.lines().contains(QStringLiteral("log: connection was closed locally")));
        const QByteArray log = captureLog(captureLogs().value(0));
        QVERIFY(isComplete(log, 2));
        // The log records the length of the raw text, escapes and all.
        QVERIFY(log.contains("length=\"" + QByteArray::number(text.size()) + "\""));
        QVERIFY(w.connectsAgain());
    }

    void manyDifferentEscapesInOneStatus()
    {
        // Some 30,000 different escapes in a line of a megabyte: each one was
        // replaced with a search over the whole text, and the window froze for
        // a minute and more on this one status.
        std::string text = "a";
        for (int i = 0; text.size() < 1000000; ++i) {
            char escape[16];
            std::snprintf(escape, sizeof escape, " w\\u%04x", 0x1000 + i % 0xc000);
            text += escape;
        }
        CStatus s;
        s.setText(text);
        s.setName("An Author");
        s.setScreenName("author");
        s.setCreatedAt(createdAt.toStdString());
        s.setProfileImageUrl("http://img.example/a.png");
        CDataLog display;
        const QString body = display.body(s);
        QVERIFY(!body.contains(QLatin1String("\\u")));
        // The body is the "a" plus three characters per 8-byte piece. The loop stops at 1,000,001
        // bytes, which is 125,000 pieces, so the body has 1 + 375,000 = 375,001 characters.
        QCOMPARE(body.size(), qsizetype(1 + (text.size() - 1) / 8 * 3));
        QVERIFY(body.startsWith(QStringLiteral("a w\u1000 w\u1001 w")));
        // The escape with value 0x1000 + 30000 is present and resolved.
        QVERIFY(body.contains(QStringLiteral(" w") + QChar(0x1000 + 30000)));
    }

    void tenThousandStatusesInOneChunk()
    {
        writeConfig(QStringLiteral("alpha,beta"));
        QByteArray chunk;
        for (int i = 0; i < 10000; ++i)
            chunk += status(QStringLiteral("%1 status %2").arg(i % 2 ? QStringLiteral("beta") : QStringLiteral("alpha")).arg(i));
        StandInStreamServer server;
        QVERIFY(server.listen());
        CEndpoints::setStreamForTesting({QStringLiteral("localhost"), server.port()});
        // End::Close makes the server close after sending, which returns the window to &Listen.
        server.setScript(StandInStreamServer::okHead() + chunk, {}, StandInStreamServer::End::Close);
        Window w;
        w.listen->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(w.listen->text(), QStringLiteral("&Listen"), 60000);

        // 5,000 statuses in each view, and the notice after every 150th.
        const QStringList a = paragraphs(w.view(0));
        QCOMPARE(a.filter(QRegularExpression(QStringLiteral("^author: alpha status \\d+$"))).size(), 5000);
        // The last alpha status is 9998, since 9999 is odd.
        QCOMPARE(a.last(), QStringLiteral("author: alpha status 9998"));
        QCOMPARE(paragraphs(w.view(1)).filter(QStringLiteral("author: beta status")).size(), 5000);
        // 5000 / 150 is 33 in integer division.
        QCOMPARE(a.filter(QStringLiteral("Notice:")).size(), 5000 / 150);
        const QStringList logs = captureLogs();
        // One capture log per track, each closed with all 5,000 entries.
        QCOMPARE(logs.size(), 2);
        for (const QString &name : logs)
            QVERIFY2(isComplete(captureLog(name), 5000), qPrintable(name));
        QVERIFY(w.connectsAgain(QStringLiteral("alpha")));
    }

    void emojiEscapesShowAsOneCharacter()
    {
        // The service writes a character beyond 16 bits as two escapes; both
        // must resolve, the second one after the first left half a pair.
        StandInStreamServer server;
        QVERIFY(server.listen());
        CEndpoints::setStreamForTesting({QStringLiteral("localhost"), server.port()});
        server.setScript(StandInStreamServer::okHead(),
                         {rawStatus("a \\ud83d\\ude00 smile http:\\/\\/t.co\\/ab12 \\ud83d\\ude00")});
        QSignalSpy finished(&server, &StandInStreamServer::scriptFinished);
        Window w;
        w.listen->trigger();
        QVERIFY(finished.wait(10000));
        QTRY_COMPARE(paragraphs(w.view(0)),
                     QStringList({QStringLiteral("author: a \U0001F600 smile http://t.co/ab12 \U0001F600")}));
        // The short link after it is still made an anchor.
        const QList<ShownLink> shown = links(w.view(0), 0);
        // The author link comes first, then the short link.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().link.target, QUrl(QStringLiteral("http://t.co/ab12")));
    }

    void refusedHandshake_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("error");
        // Each row names a test certificate and a piece of the error text expected for it.
        QTest::newRow("certificate for another host") << QStringLiteral("otherhost") << QStringLiteral("host name");
        QTest::newRow("expired certificate") << QStringLiteral("expired") << QStringLiteral("expired");
        QTest::newRow("untrusted authority") << QStringLiteral("rogue") << QStringLiteral("issuer certificate");
    }

    void refusedHandshake()
    {
        QFETCH(QString, certificate);
        QFETCH(QString, error);
        StandInStreamServer server;
        QVERIFY(server.useTestCertificate(certificate));
        QVERIFY(server.listen());
        CEndpoints::setStreamForTesting({QStringLiteral("localhost"), server.port()});
        server.setScript(StandInStreamServer::okHead(), {status(QStringLiteral("a never shown"))});
        Window w;
        w.listen->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(w.listen->text(), QStringLiteral("&Listen"), 10000);

        const QStringList lines = w.lines();
        const QStringList errors = lines.filter(QRegularExpression(QStringLiteral("^error: ")));
        // The expected piece must appear, ignoring case, somewhere among the error lines.
        QVERIFY2(!errors.isEmpty() && errors.join(QLatin1Char(' ')).contains(error, Qt::CaseInsensitive), qPrintable(w.dump()));
        QVERIFY(!lines.contains(QStringLiteral("log: connection is established")));
        QVERIFY(lines.contains(QStringLiteral("log: connection was closed remotely")));
        // The handshake failed, so no request reached the server.
        QVERIFY(server.request().isEmpty());
        QVERIFY(paragraphs(w.view(0)).isEmpty());
        QVERIFY(captureLogs().isEmpty());
        QVERIFY(w.connectsAgain());
    }

    void peerBreaksTheHandshake_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("closes at once") << QByteArray();
        // A plain HTTP answer sent in reply to a TLS handshake.
        QTest::newRow("answers in plain text") << QByteArray("HTTP/1.0 200 OK\r\n\r\n<b>plain</b>\r\n");
    }

    void peerBreaksTheHandshake()
    {
        QFETCH(QByteArray, answer);
        HandshakeBreaker peer(answer);
        CEndpoints::setStreamForTesting({QStringLiteral("localhost"), peer.server.serverPort()});
        Window w;
        w.listen->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(w.listen->text(), QStringLiteral("&Listen"), 10000);

        const QStringList lines = w.lines();
        QVERIFY2(lines.contains(QStringLiteral("log: attempting to authenticate...")), qPrintable(w.dump()));
        QVERIFY(!lines.contains(QStringLiteral("log: connection is established")));
        QVERIFY(lines.contains(QStringLiteral("log: connection was closed remotely")));
        QVERIFY(lines.contains(QStringLiteral("log: unexpected error...")));
        // The HTML in the plain answer must not reach the pane as markup.
        QVERIFY(!w.pane->toHtml().contains(QLatin1String("<b>plain")));
        QVERIFY(captureLogs().isEmpty());
        QVERIFY(w.connectsAgain());
    }

    // Cease or Exit at each step of one connection.
    void endByTheUser_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("exit");
        // Five steps, each with a cease row and an exit row, ten rows in all.
        const char *steps[] = {"while connecting", "before the handshake", "before the answer", "mid-status",
                               "after two statuses"};
        for (int step = 0; step < 5; ++step) {
            QTest::addRow("cease %s", steps[step]) << step << false;
            QTest::addRow("exit %s", steps[step]) << step << true;
        }
    }

    void endByTheUser()
    {
        QFETCH(int, step);
        QFETCH(bool, exit);
        // The enum values 0 to 4 match the step indexes in the data rows.
        enum { Connecting, BeforeHandshake, BeforeAnswer, MidStatus, AfterStatuses };

        // A plain TCP peer that never answers holds the handshake open.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        HandPeer peer;
        CEndpoints::setStreamForTesting(
            {QStringLiteral("localhost"), step == BeforeHandshake ? silent.serverPort() : peer.port()});
        Window w;
        w.listen->trigger();
        // The number of paragraphs the view must end with.
        int shown = 0;
        if (step == BeforeHandshake) {
            QTRY_VERIFY(w.lines().contains(QStringLiteral("log: attempting to authenticate...")));
        } else if (step >= BeforeAnswer) {
            QVERIFY(peer.waitForRequest());
            QTRY_VERIFY(w.lines().contains(QStringLiteral("log: connection is established")));
            if (step == MidStatus)
                peer.send(StandInStreamServer::okHead() + status(QStringLiteral("a whole")) + "{\"created_at\":\"We");
            if (step == AfterStatuses)
                peer.send(StandInStreamServer::okHead() + status(QStringLiteral("a one")) + status(QStringLiteral("a two")));
            shown = step == MidStatus ? 1 : step == AfterStatuses ? 2 : 0;
            QTRY_COMPARE(paragraphs(w.view(0)).size(), shown);
        }

        (exit ? w.exitAction : w.listen)->trigger();
        // Exit while still connecting leaves &Cease, and every other case leaves &Listen.
        QCOMPARE(w.listen->text(), exit && step == Connecting ? QStringLiteral("&Cease") : QStringLiteral("&Listen"));
        if (step == Connecting) {
            // No connection was up: nothing to close or report.
            QVERIFY(!w.lines().contains(QStringLiteral("log: connection was closed locally")));
        } else {
            QTRY_VERIFY(w.lines().contains(QStringLiteral("log: connection was closed locally")));
            QVERIFY2(!w.lines().contains(QStringLiteral("log: connection was closed remotely")), qPrintable(w.dump()));
        }
        QCOMPARE(paragraphs(w.view(0)).size(), shown);

        if (exit) {
            QVERIFY(!w.window->isVisible());
            // The window is destroyed before its logs are read.
            w.window.reset();
        }
        // Only a log with entries stays, closed with all of them.
        const QStringList logs = captureLogs();
        // A log stays only when statuses were shown.
        QCOMPARE(logs.size(), shown > 0 ? 1 : 0);
        if (shown > 0)
            QVERIFY2(isComplete(captureLog(logs.first()), shown), captureLog(logs.first()).constData());
        // After exit there is no window left to connect again.
        if (!exit)
            QVERIFY(w.connectsAgain());
    }
};

TRESSOLY_TEST_MAIN(TestFaultsConnection)
#include "tst_faults_connection.moc"
