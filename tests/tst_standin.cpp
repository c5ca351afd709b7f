/*
 * Tests StandInStreamServer, a local TLS server that records a client's HTTP request and then
 * plays back a set script or a generated stream, and StatusFactory, which writes status lines as
 * JSON. Each slot makes its own server, calls listen() and then connects a Client to port().
 * Client is a QSslSocket whose signals gather every byte received and every TLS error reported.
 * The tests watch the server through QSignalSpy on requestReceived, scriptFinished and
 * clientDisconnected, and through received(), request() and openConnections(). The generator slot
 * checks that a fixed seed and start time give the same lines every time.
 */
#include "StandInStreamServer.h"
#include "StatusFactory.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

// A plain TLS client that trusts the test authority and nothing else.
class Client
{
public:
    Client()
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // ca.pem is added to the default authorities, so the test server certificates can be
        // verified.
        configuration.addCaCertificates(TestSupport::certPath(QStringLiteral("ca.pem")));
        socket.setSslConfiguration(configuration);
        // Every readyRead appends all available bytes, so data holds the whole stream in arrival
        // order; using the socket as context ties each connection's life to the socket.
        QObject::connect(&socket, &QSslSocket::readyRead, &socket, [this] { data += socket.readAll(); });
        // The errors are only collected, never ignored, so any TLS error ends the handshake.
        QObject::connect(&socket, &QSslSocket::sslErrors, &socket,
                         [this](const QList<QSslError> &list) { errors += list; });
    }

    void connectTo(quint16 port, const QString &host = QStringLiteral("localhost"))
    {
        // This opens TCP and then starts the TLS handshake.
        socket.connectToHostEncrypted(host, port);
    }

    void send(const QByteArray &bytes)
    {
        // Bytes written before the handshake is done are held by the socket and sent once it is
        // encrypted.
        socket.write(bytes);
        socket.flush();
    }

    QSslSocket socket;
    QByteArray data;
    QList<QSslError> errors;
};

// This builds an HTTP/1.0 POST whose Content-length is the body's byte count; for "track=qt" the
// length is 8.
QByteArray filterRequest(const QByteArray &body)
{
    return "POST /1/statuses/filter.json HTTP/1.0\r\nHost: localhost\r\n"
           "Content-type: application/x-www-form-urlencoded\r\nContent-length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

class tst_StandIn : public QObject
{
    Q_OBJECT

private slots:
    void recordsTheRequestExactly_data();
    void recordsTheRequestExactly();
    void playsTheScript_data();
    void playsTheScript();
    void servesTheChosenCertificate_data();
    void servesTheChosenCertificate();
    void streamsGeneratedStatuses();
    void statusLineInWireForm_data();
    void statusLineInWireForm();
    void generatorIsReproducibleAndVaried();
};

void tst_StandIn::recordsTheRequestExactly_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QByteArray>("request");

    const QByteArray request = filterRequest("track=a,#b");
    // This is the index of the blank-line separator, used to cut the request at awkward points.
    const qsizetype headerEnd = request.indexOf("\r\n\r\n");
    QTest::newRow("one write") << QList<QByteArray>{request} << request;
    // The first part ends after the last header's CRLF, the second holds the blank line's CRLF
    // plus "tra", and the third holds the rest of the body.
    QTest::newRow("split inside the empty line and the body")
        << QList<QByteArray>{request.left(headerEnd + 2), request.mid(headerEnd + 2, 5), request.mid(headerEnd + 7)}
        << request;
    // The client sends a CRLF after the body that the length does not count.
    QTest::newRow("CRLF after the body") << QList<QByteArray>{request + "\r\n"} << request;
    QTest::newRow("lower-case header name, no body")
        << QList<QByteArray>{QByteArrayLiteral("GET / HTTP/1.0\r\ncontent-length: 0\r\n\r\n")}
        << QByteArrayLiteral("GET / HTTP/1.0\r\ncontent-length: 0\r\n\r\n");
}

void tst_StandIn::recordsTheRequestExactly()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QByteArray, request);

    StandInStreamServer server;
    // An empty head and no chunks, so the server only records the request.
    server.setScript({}, {});
    QVERIFY2(server.listen(), qPrintable(server.errorString()));
    // The spy is made before connecting so that no signal is missed.
    QSignalSpy received(&server, &StandInStreamServer::requestReceived);
    Client client;
    QSignalSpy encrypted(&client.socket, &QSslSocket::encrypted);
    client.connectTo(server.port());
    // Waiting for encryption first means each part is sent on its own after the handshake.
    QVERIFY(encrypted.wait());

    QByteArray sent;
    for (const QByteArray &part : writes) {
        // A request is not complete before its last part is in.
        QCOMPARE(received.count(), 0);
        client.send(part);
        sent += part;
        // QTRY retries until the server holds every byte sent so far, so the next part goes out
        // only after this one.
        QTRY_COMPARE(server.received(), sent);
    }
    // Exactly one signal fires, once the whole request is in.
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(server.request(), request);
}

void tst_StandIn::playsTheScript_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("interval");

    const QByteArray first = StatusFactory::statusLine(QStringLiteral("one #qt"), QStringLiteral("Ann"),
                                                       QStringLiteral("ann"), QStringLiteral("Wed Aug 27 13:08:45 +0000 2008"));
    const QByteArray second = StatusFactory::statusLine(QStringLiteral("two #qt"), QStringLiteral("Bo"),
                                                        QStringLiteral("bo"), QStringLiteral("Wed Aug 27 13:08:45 +0000 2008"));
    // The parts end mid-line and include a single byte, so the client must reassemble them; the
    // final CRLF is sent as a chunk of its own.
    const QList<QByteArray> split{first + second.left(20), second.mid(20, 1), second.mid(21), "\r\n"};
    QTest::newRow("chunks, then close") << StandInStreamServer::okHead() << split << true << 0;
    QTest::newRow("chunks on a timer, kept open") << StandInStreamServer::okHead() << split << false << 15;
    QTest::newRow("refusal and close") << StandInStreamServer::refusalHead("401 Unauthorized")
                                       << QList<QByteArray>{} << true << 0;
}

void tst_StandIn::playsTheScript()
{
    QFETCH(QByteArray, head);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(bool, closes);
    QFETCH(int, interval);

    StandInStreamServer server;
    // The flag decides whether the server closes the connection after the last chunk or keeps it
    // open.
    server.setScript(head, chunks, closes ? StandInStreamServer::End::Close : StandInStreamServer::End::KeepOpen);
    server.setChunkInterval(interval);
    QVERIFY(server.listen());
    QSignalSpy finished(&server, &StandInStreamServer::scriptFinished);
    QSignalSpy serverSaw(&server, &StandInStreamServer::clientDisconnected);
    Client client;
    QSignalSpy disconnected(&client.socket, &QSslSocket::disconnected);
    client.connectTo(server.port());
    // A request is sent so the server has something to answer with its script.
    client.send(filterRequest("track=qt"));

    // The client must receive the head followed by every chunk joined, with nothing added or lost.
    const QByteArray expected = head + chunks.join();
    QVERIFY(finished.wait());
    if (closes) {
        // The disconnect may already have happened while waiting for scriptFinished, so the count
        // is checked before waiting again.
        QVERIFY(disconnected.count() == 1 || disconnected.wait());
        QCOMPARE(client.data, expected);
    } else {
        QTRY_COMPARE(client.data, expected);
        // When the script keeps the connection open, the client stays connected and the server
        // counts one connection until closeConnection.
        QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(server.openConnections(), 1);
        server.closeConnection();
        QVERIFY(disconnected.wait());
    }
    // The server also sees the disconnect once and then counts no open connections.
    QTRY_COMPARE(serverSaw.count(), 1);
    QCOMPARE(server.openConnections(), 0);
    // The TLS handshake reported no error.
    QVERIFY(client.errors.isEmpty());
}

void tst_StandIn::servesTheChosenCertificate_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QList<QSslError::SslError>>("acceptedErrors");

    QTest::newRow("issued for localhost") << QStringLiteral("server") << QList<QSslError::SslError>{};
    QTest::newRow("issued for another host")
        << QStringLiteral("otherhost") << QList<QSslError::SslError>{QSslError::HostNameMismatch};
    // These are the errors Qt may report for a certificate from an authority the client does not
    // trust.
    QTest::newRow("issued by an unknown authority")
        << QStringLiteral("rogue")
        << QList<QSslError::SslError>{QSslError::UnableToGetLocalIssuerCertificate,
                                      QSslError::CertificateUntrusted, QSslError::UnableToVerifyFirstCertificate};
}

void tst_StandIn::servesTheChosenCertificate()
{
    QFETCH(QString, certificate);
    QFETCH(QList<QSslError::SslError>, acceptedErrors);

    StandInStreamServer server;
    // The certificate is chosen by its base name among the test certificates.
    QVERIFY(server.useTestCertificate(certificate));
    QVERIFY(server.listen());
    Client client;
    QSignalSpy encrypted(&client.socket, &QSslSocket::encrypted);
    QSignalSpy disconnected(&client.socket, &QSslSocket::disconnected);
    // By address: every test certificate names localhost as its common name,
    // which Qt accepts as a host name too, so only the address tells them apart.
    client.connectTo(server.port(), QStringLiteral("127.0.0.1"));

    // A trusted certificate issued for this host completes the handshake without errors.
    if (acceptedErrors.isEmpty()) {
        QVERIFY(encrypted.wait());
        QVERIFY(client.errors.isEmpty());
        return;
    }
    // Not ignored, the error ends the handshake.
    QVERIFY(disconnected.wait());
    QCOMPARE(encrypted.count(), 0);
    QVERIFY(!client.errors.isEmpty());
    // Every error reported must be one that the row expects, though not every expected error has
    // to appear.
    for (const QSslError &error : std::as_const(client.errors))
        QVERIFY2(acceptedErrors.contains(error.error()), qPrintable(error.errorString()));
}

void tst_StandIn::streamsGeneratedStatuses()
{
    const QStringList tracks{QStringLiteral("#qt"), QStringLiteral("linux")};
    StandInStreamServer server;
    server.setGeneratedStream(tracks, 500);
    QVERIFY(server.listen());
    QSignalSpy serverSaw(&server, &StandInStreamServer::clientDisconnected);
    Client client;
    client.connectTo(server.port());
    // The request names the same tracks the generator was given.
    client.send(filterRequest("track=#qt,linux"));

    // This waits for at least 40 line ends, the head's included.
    QTRY_VERIFY(client.data.count("\r\n") >= 40);
    QVERIFY(client.data.startsWith(StandInStreamServer::okHead()));
    QList<QByteArray> lines = client.data.mid(StandInStreamServer::okHead().size()).split('\n');
    lines.removeLast(); // the partial line still arriving
    for (const QByteArray &line : std::as_const(lines)) {
        // Each status line ends in "\r\n", so after splitting on "\n" the "\r" remains.
        QVERIFY(line.endsWith('\r'));
        // The trailing carriage return counts as JSON whitespace, so the line parses as it is.
        const QJsonObject status = QJsonDocument::fromJson(line).object();
        const QString text = status.value(QStringLiteral("text")).toString();
        // Each generated text must contain at least one of the tracks.
        QVERIFY2(text.contains(tracks.at(0)) || text.contains(tracks.at(1)), line.constData());
        const QJsonObject user = status.value(QStringLiteral("user")).toObject();
        QVERIFY(!user.value(QStringLiteral("screen_name")).toString().isEmpty());
    }

    client.socket.disconnectFromHost();
    // The disconnect may already have been seen, so the count is checked before waiting.
    QVERIFY(serverSaw.count() == 1 || serverSaw.wait());
    QCOMPARE(server.openConnections(), 0);
}

void tst_StandIn::statusLineInWireForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("wireText");
    QTest::addColumn<QString>("readText");

    QTest::newRow("accent") << QStringLiteral("caf\u00e9 #qt") << QByteArray("caf\\u00e9 #qt")
                            << QStringLiteral("caf\u00e9 #qt");
    QTest::newRow("short link") << QStringLiteral("see http://t.co/AbC123.")
                                << QByteArray("see http:\\/\\/t.co\\/AbC123.") << QStringLiteral("see http://t.co/AbC123.");
    QTest::newRow("quote and backslash") << QStringLiteral("say \"hi\" \\o/")
                                         << QByteArray("say \\\"hi\\\" \\\\o\\/") << QStringLiteral("say \"hi\" \\o/");
    // The service keeps these three as entities in a text.
    QTest::newRow("markup") << QStringLiteral("<b>Q&A</b>") << QByteArray("&lt;b&gt;Q&amp;A&lt;\\/b&gt;")
                            << QStringLiteral("&lt;b&gt;Q&amp;A&lt;/b&gt;");
    QTest::newRow("beyond the basic plane") << QStringLiteral("ok \U0001F600") << QByteArray("ok \\ud83d\\ude00")
                                            << QStringLiteral("ok \U0001F600");
}

void tst_StandIn::statusLineInWireForm()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, wireText);
    QFETCH(QString, readText);

    const QString created = QStringLiteral("Wed Aug 27 13:08:45 +0000 2008");
    // The name holds a non-ASCII letter and angle brackets, to check how they are escaped on the
    // wire.
    const QByteArray line = StatusFactory::statusLine(text, QStringLiteral("L\u00e9a <Dev>"), QStringLiteral("lea"), created);

    QVERIFY(line.startsWith("{\"created_at\":\"Wed Aug 27 13:08:45 +0000 2008\","));
    QVERIFY(line.endsWith("}\r\n"));
    // The line ends in exactly one CRLF, with none inside it.
    QCOMPARE(line.count("\r\n"), 1);
    QVERIFY2(line.contains("\"text\":\"" + wireText + "\","), line.constData());
    QVERIFY(line.contains("\"name\":\"L\\u00e9a \\u003cDev\\u003e\""));
    QVERIFY(line.contains("\"profile_image_url\":\"http:\\/\\/a0.twimg.com\\/profile_images\\/"));
    // Every byte of the line is ASCII.
    for (const char byte : line)
        QVERIFY(static_cast<unsigned char>(byte) < 0x80);

    QJsonParseError error;
    const QJsonObject status = QJsonDocument::fromJson(line, &error).object();
    // The wire form must parse back as valid JSON and keep every field.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(status.value(QStringLiteral("text")).toString(), readText);
    QCOMPARE(status.value(QStringLiteral("created_at")).toString(), created);
    const QJsonObject user = status.value(QStringLiteral("user")).toObject();
    QCOMPARE(user.value(QStringLiteral("name")).toString(), QStringLiteral("L\u00e9a <Dev>"));
    QCOMPARE(user.value(QStringLiteral("screen_name")).toString(), QStringLiteral("lea"));
    QVERIFY(user.value(QStringLiteral("profile_image_url")).toString().endsWith(QStringLiteral("_normal.jpg")));
}

void tst_StandIn::generatorIsReproducibleAndVaried()
{
    const QStringList tracks{QStringLiteral("#qt"), QStringLiteral("linux"), QStringLiteral("opensource")};
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1219842525, Qt::UTC);
    // The same seed and start time give the same 200 lines.
    auto generate = [&](quint32 seed) {
        StatusFactory factory(tracks, seed);
        factory.setStartTime(start);
        return factory.next(200);
    };
    const QList<QByteArray> lines = generate(7);
    QCOMPARE(generate(7), lines);
    // A different seed must give different lines.
    QVERIFY(generate(8) != lines);

    int links = 0;
    int accents = 0;
    QSet<QString> texts;
    QDateTime previous = start;
    for (const QByteArray &line : lines) {
        const QJsonObject status = QJsonDocument::fromJson(line).object();
        const QString text = status.value(QStringLiteral("text")).toString();
        QVERIFY2(std::any_of(tracks.cbegin(), tracks.cend(), [&](const QString &t) { return text.contains(t); }),
                 line.constData());
        // No generated text is longer than 140 characters.
        QVERIFY(text.size() <= 140);
        texts << text;
        // These count raw forms on the wire: an escaped short link and an escaped é.
        links += line.contains("http:\\/\\/t.co\\/") ? 1 : 0;
        accents += line.contains("\\u00e9") ? 1 : 0;
        // The C locale is used so the English day and month names parse in any locale; the fixed
        // "+0000" is matched as literal text, and the result is then marked as UTC.
        QDateTime created = QLocale::c().toDateTime(status.value(QStringLiteral("created_at")).toString(),
                                                    QStringLiteral("ddd MMM dd HH:mm:ss +0000 yyyy"));
        created.setTimeSpec(Qt::UTC);
        // Times rise strictly from line to line, and the first comes after the start time.
        QVERIFY(created > previous);
        previous = created;
    }
    // Both bounds show that links appear in some texts but not in all.
    QVERIFY(links > 10 && links < 150);
    QVERIFY(accents > 5);
    QVERIFY(texts.size() > 50);
}

TRESSOLY_TEST_MAIN(tst_StandIn)
#include "tst_standin.moc"
