/*
 * Each accepted TLS socket gets a Session in the sessions map, holding its received bytes, a
 * timer, and a copy of the script taken when its request completes. onReadyRead collects bytes
 * until requestLength reports a whole request; startScript then writes the head and starts the
 * timer. Each timeout calls playNext, which writes one chunk or a batch of generated statuses.
 * onDisconnected removes the session. Every step looks its socket up again, because emitted
 * signals and writes can end the connection in between.
 */
#include "StandInStreamServer.h"

#include "StatusFactory.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>

// The session is held by shared_ptr so onDisconnected can keep it alive past its erase while its
// own timer slot may still be running.
struct StandInStreamServer::Session
{
    QByteArray received;
    bool requestDone = false;
    Script script;
    int nextChunk = 0;
    QTimer timer;
    std::unique_ptr<StatusFactory> generator;
    QElapsedTimer clock;
    // Statuses written on this connection so far, compared with the number due by the clock.
    qint64 sent = 0;
};

namespace {
// A client that reads slower than the stream is written is not buried in data.
constexpr qint64 maxUnsentBytes = 4 * 1024 * 1024;
// Limits one write to 1000 statuses, so a long stall of the event loop does not become one huge
// catch-up batch.
constexpr qint64 maxBatch = 1000;

// The length of the whole request once its header is in, else -1.
qsizetype requestLength(const QByteArray &bytes)
{
    const qsizetype headerEnd = bytes.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return -1;
    // Searches the whole header case-insensitively. Spaces or tabs may surround the value, and the
    // trailing \r is allowed because lines end with \r\n and $ matches before \n.
    static const QRegularExpression contentLength(
        QStringLiteral("^content-length:[ \\t]*(\\d+)[ \\t]*\\r?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    const auto match = contentLength.match(QString::fromLatin1(bytes.left(headerEnd)));
    const qsizetype body = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    // Without the header the body counts as 0. For example, 40 bytes before the empty line and a
    // Content-Length of 12 give 40 + 4 + 12 = 56.
    return headerEnd + 4 + body;
}
} // namespace

QByteArray StandInStreamServer::okHead()
{
    return QByteArrayLiteral("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n");
}

QByteArray StandInStreamServer::refusalHead(const QByteArray &statusText)
{
    return "HTTP/1.0 " + statusText
        + "\r\nContent-Type: text/html\r\nWWW-Authenticate: Basic realm=\"Firehose\"\r\nCache-Control: "
          "must-revalidate,no-cache,no-store\r\n\r\n";
}

StandInStreamServer::StandInStreamServer(QObject *parent) : QObject(parent)
{
    useTestCertificate(QStringLiteral("server"));
    connect(&server, &QSslServer::pendingConnectionAvailable, this, &StandInStreamServer::onNewConnection);
}

StandInStreamServer::~StandInStreamServer()
{
    // The sockets are the server's children and may still signal while they go.
    for (auto &entry : sessions)
        disconnect(entry.first, nullptr, this, nullptr);
    sessions.clear();
    server.close();
}

bool StandInStreamServer::setCertificate(const QString &certificateFile, const QString &keyFile)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificateFile);
    QFile file(keyFile);
    if (certificates.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    // Only an elliptic-curve PEM key is read; any other key leaves key null and the call returns
    // false.
    const QSslKey key(&file, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Only the first certificate in the file is served.
    configuration.setLocalCertificate(certificates.first());
    configuration.setPrivateKey(key);
    // The service asks for no client certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server.setSslConfiguration(configuration);
    return true;
}

bool StandInStreamServer::useTestCertificate(const QString &baseName)
{
    return setCertificate(TestSupport::certPath(baseName + QStringLiteral(".pem")),
                          TestSupport::certPath(baseName + QStringLiteral(".key")));
}

bool StandInStreamServer::listen(quint16 port)
{
    return server.listen(QHostAddress::LocalHost, port);
}

quint16 StandInStreamServer::port() const
{
    return server.serverPort();
}

QString StandInStreamServer::errorString() const
{
    return server.errorString();
}

void StandInStreamServer::setScript(const QByteArray &head, const QList<QByteArray> &chunks, End end)
{
    script = Script();
    script.head = head;
    script.chunks = chunks;
    script.end = end;
}

void StandInStreamServer::setRefusal(const QByteArray &statusText)
{
    setScript(refusalHead(statusText), {}, End::Close);
}

void StandInStreamServer::setGeneratedStream(const QStringList &tracks, double ratePerSecond, quint32 seed,
                                             const QByteArray &head)
{
    script = Script();
    script.head = head;
    script.generated = true;
    script.tracks = tracks;
    // The rate stays at least 0.001 per second, so the pace 1000 / rate in startScript stays
    // finite.
    script.rate = std::max(ratePerSecond, 0.001);
    script.seed = seed;
}

void StandInStreamServer::setChunkInterval(int milliseconds)
{
    interval = std::max(milliseconds, 0);
}

QByteArray StandInStreamServer::request() const
{
    return lastRequest;
}

QByteArray StandInStreamServer::received() const
{
    const auto it = sessions.find(lastSocket);
    // While the newest connection is open, its live buffer is returned; after it closes, the copy
    // that onDisconnected saved is returned.
    return it == sessions.end() ? lastReceived : it->second->received;
}

int StandInStreamServer::connectionCount() const
{
    return connections;
}

int StandInStreamServer::openConnections() const
{
    return static_cast<int>(sessions.size());
}

qint64 StandInStreamServer::statusesSent() const
{
    return generatedCount;
}

void StandInStreamServer::closeConnection()
{
    // Copied: a close can report the disconnect at once.
    QList<QSslSocket *> sockets;
    for (const auto &entry : sessions)
        sockets << entry.first;
    for (QSslSocket *socket : sockets) {
        const auto it = sessions.find(socket);
        // Stopping the timer first means no further chunk is written after the close is requested.
        if (it != sessions.end())
            it->second->timer.stop();
        socket->disconnectFromHost();
    }
}

void StandInStreamServer::onNewConnection()
{
    while (server.hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(server.nextPendingConnection());
        if (!socket)
            continue;
        auto session = std::make_shared<Session>();
        // Each new connection replaces lastSocket and clears the saved bytes, so received() always
        // reports the newest connection.
        sessions[socket] = session;
        lastSocket = socket;
        lastReceived.clear();
        ++connections;
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        // The session's own timer drives its playback and is destroyed with the session.
        connect(&session->timer, &QTimer::timeout, this, [this, socket] { playNext(socket); });
        emit clientConnected();
        // The request may have come in with the handshake.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
        // A socket that is no longer connected is removed at once; onDisconnected ignores one that
        // is already gone.
        if (socket->state() != QAbstractSocket::ConnectedState)
            onDisconnected(socket);
    }
}

void StandInStreamServer::onReadyRead(QSslSocket *socket)
{
    const auto it = sessions.find(socket);
    if (it == sessions.end())
        return;
    Session &session = *it->second;
    // Bytes keep accumulating after the request, so received() also shows anything sent past the
    // body.
    session.received += socket->readAll();
    if (session.requestDone)
        return;
    const qsizetype length = requestLength(session.received);
    // A request split across several reads completes on a later call, once both the empty line and
    // the declared body are in.
    if (length < 0 || session.received.size() < length)
        return;
    // The flag is set before the signal, so a read that re-enters from a handler does not start
    // the script twice.
    session.requestDone = true;
    lastRequest = session.received.left(length);
    emit requestReceived();
    // A handler may have closed the connection.
    if (sessions.count(socket))
        startScript(socket, session);
}

void StandInStreamServer::onDisconnected(QSslSocket *socket)
{
    const auto it = sessions.find(socket);
    if (it == sessions.end())
        return;
    // Copying the pointer keeps the session alive after the erase below.
    std::shared_ptr<Session> session = it->second;
    session->timer.stop();
    if (socket == lastSocket) {
        lastReceived = session->received;
        lastSocket = nullptr;
    }
    sessions.erase(it);
    // This may run inside a write of the session's own timer slot: let the
    // session outlive the current call.
    QTimer::singleShot(0, this, [session] {});
    // deleteLater is used because this runs from the socket's own signal.
    socket->deleteLater();
    emit clientDisconnected();
}

void StandInStreamServer::startScript(QSslSocket *socket, Session &session)
{
    // The session copies the script as it stands now, so a later setScript affects only requests
    // that complete afterwards.
    session.script = script;
    if (!session.script.head.isEmpty()) {
        write(socket, session.script.head);
        // The write can end the connection and erase the session, so the map is checked before the
        // reference is used again.
        if (!sessions.count(socket))
            return;
    }
    if (session.script.generated) {
        session.generator = std::make_unique<StatusFactory>(session.script.tracks, session.script.seed);
        session.clock.start();
        // At 20 statuses per second the pace is 50 ms. At 0.5 it would be 2000 ms, clamped to 1000
        // so the clock is checked at least once a second. A set chunk interval overrides the pace.
        const int pace = static_cast<int>(1000.0 / session.script.rate);
        session.timer.setTimerType(Qt::PreciseTimer);
        session.timer.start(interval > 0 ? interval : std::clamp(pace, 1, 1000));
        writeGenerated(socket);
        return;
    }
    // An interval of 0 fires on each turn of the event loop, giving one chunk per turn.
    session.timer.start(interval);
}

void StandInStreamServer::playNext(QSslSocket *socket)
{
    const auto it = sessions.find(socket);
    if (it == sessions.end())
        return;
    Session &session = *it->second;
    if (session.script.generated) {
        writeGenerated(socket);
        return;
    }
    if (session.nextChunk < session.script.chunks.size()) {
        const QByteArray chunk = session.script.chunks.at(session.nextChunk++);
        // An empty chunk still uses up a tick, so it acts as a pause.
        if (!chunk.isEmpty())
            write(socket, chunk);
        return;
    }
    session.timer.stop();
    // The end is read before the signal, since a handler may close the connection; the count check
    // then skips a socket that is already gone.
    const End end = session.script.end;
    emit scriptFinished();
    if (end == End::Close && sessions.count(socket))
        socket->disconnectFromHost();
}

void StandInStreamServer::writeGenerated(QSslSocket *socket)
{
    const auto it = sessions.find(socket);
    if (it == sessions.end())
        return;
    Session &session = *it->second;
    // Plain and encrypted bytes still queued are counted together. Above 4 MiB this tick writes
    // nothing, and the statuses remain due for a later tick.
    if (socket->bytesToWrite() + socket->encryptedBytesToWrite() > maxUnsentBytes)
        return;
    // The first status goes at once, then one every 1/rate seconds.
    const auto due = static_cast<qint64>(static_cast<double>(session.clock.elapsed()) * session.script.rate / 1000.0) + 1;
    const qint64 count = std::min(due - session.sent, maxBatch);
    if (count <= 0)
        return;
    QByteArray batch;
    for (qint64 i = 0; i < count; ++i)
        batch += session.generator->next();
    // Both the per-connection count and the count across all connections grow by the batch.
    session.sent += count;
    generatedCount += count;
    write(socket, batch);
}

void StandInStreamServer::write(QSslSocket *socket, const QByteArray &bytes)
{
    // flush() pushes the bytes out now instead of waiting for the event loop.
    socket->write(bytes);
    socket->flush();
}
