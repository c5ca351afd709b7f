/*
 * Plays a minimal HTTP peer on the loopback interface for tests of an update check. Each accepted
 * socket is counted, the shared request buffer is reset, and the socket's readyRead and
 * disconnected signals are wired to lambdas. In AnswerAndClose mode, the first read that completes
 * the header block starts answer, which sends answerWrites one element per timer tick and then
 * hands over to closeWriting. The "answered" and "closed" dynamic properties on each socket limit
 * the answer and the half close to once per connection. gone only grows when the client itself
 * disconnects.
 */
#include "StandInUpdateServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {
// Lets each write of an answer usually reach the client as a read of its own.
constexpr int writePauseMs = 10;
} // namespace

QByteArray StandInUpdateServer::httpAnswer(const QByteArray &body)
{
    // No Content-Length is sent, so under HTTP/1.0 the body runs until the server's half close.
    return QByteArrayLiteral("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n") + body;
}

StandInUpdateServer::StandInUpdateServer(QObject *parent) : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &StandInUpdateServer::onNewConnection);
}

bool StandInUpdateServer::listen()
{
    // Port 0 lets the system choose a port; port() reports it only after this has returned true.
    return server.listen(QHostAddress::LocalHost, 0);
}

quint16 StandInUpdateServer::port() const
{
    return server.serverPort();
}

void StandInUpdateServer::setMode(Mode newMode)
{
    mode = newMode;
}

void StandInUpdateServer::setAnswer(const QList<QByteArray> &writes)
{
    answerWrites = writes;
}

QByteArray StandInUpdateServer::request() const
{
    return received;
}

int StandInUpdateServer::connections() const
{
    return accepted;
}

int StandInUpdateServer::clientsGone() const
{
    return gone;
}

void StandInUpdateServer::onNewConnection()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        ++accepted;
        // Only the latest connection's bytes are kept, as request() promises.
        received.clear();
        // The server owns every socket until the disconnected handler schedules its deletion.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            received += socket->readAll();
            // The search runs over everything read so far, so a header end split between two reads
            // still starts the answer, and later reads never start it again.
            if (mode == Mode::AnswerAndClose && !socket->property("answered").toBool()
                && received.contains("\r\n\r\n")) {
                socket->setProperty("answered", true);
                answer(socket, 0);
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            ++gone;
            socket->deleteLater();
        });
    }
}

void StandInUpdateServer::answer(QTcpSocket *socket, int index)
{
    // A client that left between two ticks ends the sequence quietly, with no shutdown.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (index >= answerWrites.size()) {
        closeWriting(socket);
        return;
    }
    socket->write(answerWrites.at(index));
    socket->flush();
    // With the socket as context, a socket deleted in the meantime drops the pending call.
    // Example: three writes go out at about 0, 10 and 20 ms, and the call with index 3 closes.
    QTimer::singleShot(writePauseMs, socket, [this, socket, index] { answer(socket, index + 1); });
}

void StandInUpdateServer::closeWriting(QTcpSocket *socket)
{
    // Everything must have left before the write side is shut.
    if (socket->bytesToWrite() > 0) {
        // This is rechecked on each bytesWritten until the buffer is empty; the "closed" property
        // stops a late signal from shutting down twice.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            if (socket->bytesToWrite() == 0 && !socket->property("closed").toBool())
                closeWriting(socket);
        });
        return;
    }
    // SHUT_WR sends end of stream but keeps the read side open, so the client's own close still
    // arrives as disconnected and raises clientsGone.
    socket->setProperty("closed", true);
    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
}
