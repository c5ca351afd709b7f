#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// Stands in for the maker's update service: a plain TCP server on 127.0.0.1
// that records the request of each connection and, once the request's empty
// line is in, answers with the chosen writes and closes; or never answers and
// holds the connection open.
//
// The close is a half close (no more writes) and the stand-in keeps reading
// until the client has gone: the client closes its socket just before it
// judges the answer, so clientsGone() tells a test that an exchange is over.
class StandInUpdateServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(StandInUpdateServer)
public:
    enum class Mode { AnswerAndClose, NeverAnswer };

    // "HTTP/1.0 200 OK", a text content type and the empty line, then the body.
    static QByteArray httpAnswer(const QByteArray &body);

    explicit StandInUpdateServer(QObject *parent = nullptr);

    // On 127.0.0.1 at a free port.
    bool listen();
    quint16 port() const;

    void setMode(Mode newMode);
    // Each element goes out as a write of its own, a moment after the one
    // before; an empty list closes without sending anything.
    void setAnswer(const QList<QByteArray> &writes);

    // Every byte received on the latest connection.
    QByteArray request() const;
    int connections() const;
    int clientsGone() const;

private:
    void onNewConnection();
    void answer(QTcpSocket *socket, int index);
    void closeWriting(QTcpSocket *socket);

    QTcpServer server;
    Mode mode = Mode::AnswerAndClose;
    QList<QByteArray> answerWrites;
    QByteArray received;
    int accepted = 0;
    int gone = 0;
};
