#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <QStringList>

#include <map>
#include <memory>

class QSslSocket;

// Stands in for the streaming service: a TLS server on 127.0.0.1 that reads
// one filter request per connection (the header up to the empty line, then
// Content-length bytes of body) and then plays what the test chose: a
// response head, then chunks, each its own write, then a close or an open
// connection; or an endless stream of generated statuses. Its certificate
// comes from the test authority; no SSL error is ignored on either side.
class StandInStreamServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(StandInStreamServer)
public:
    enum class End { KeepOpen, Close };

    // "HTTP/1.0 200 OK" with a JSON content type and the empty line.
    static QByteArray okHead();
    // A refusal head for a response status text such as "401 Unauthorized".
    static QByteArray refusalHead(const QByteArray &statusText);

    // Serves server.pem / server.key of the test certificates until told otherwise.
    explicit StandInStreamServer(QObject *parent = nullptr);
    ~StandInStreamServer() override;

    // Certificate and key (PEM files) for the connections that follow.
    bool setCertificate(const QString &certificateFile, const QString &keyFile);
    // One of the test certificates by its base name: "server", "otherhost", "rogue".
    bool useTestCertificate(const QString &baseName);

    // On 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString errorString() const;

    // What each following connection gets once its request is in. An empty
    // head or chunk is not written, so an empty script is a silent peer.
    void setScript(const QByteArray &head, const QList<QByteArray> &chunks, End end = End::KeepOpen);
    // The refusal head for the status text, then a close.
    void setRefusal(const QByteArray &statusText);
    // The head, then generated statuses that mention the tracks, at the rate
    // (statuses per second), until the client goes.
    void setGeneratedStream(const QStringList &tracks, double ratePerSecond, quint32 seed = 1,
                            const QByteArray &head = okHead());
    // Time between two writes; 0 leaves one turn of the event loop between them.
    void setChunkInterval(int milliseconds);

    // The last complete request (header and declared body), and everything the
    // client of that connection has sent so far, bytes after the body included.
    QByteArray request() const;
    QByteArray received() const;
    int connectionCount() const;
    int openConnections() const;
    // Statuses written by the generated streams, all connections together.
    qint64 statusesSent() const;

public slots:
    // Closes every open connection from the server's side.
    void closeConnection();

signals:
    // The TLS handshake of a new connection is complete.
    void clientConnected();
    void requestReceived();
    // The last chunk of a script has been written (before the close, if any).
    void scriptFinished();
    void clientDisconnected();

private:
    struct Session;
    struct Script
    {
        QByteArray head = okHead();
        QList<QByteArray> chunks;
        End end = End::KeepOpen;
        bool generated = false;
        QStringList tracks;
        double rate = 1;
        quint32 seed = 1;
    };

    void onNewConnection();
    void onReadyRead(QSslSocket *socket);
    void onDisconnected(QSslSocket *socket);
    void startScript(QSslSocket *socket, Session &session);
    void playNext(QSslSocket *socket);
    void writeGenerated(QSslSocket *socket);
    void write(QSslSocket *socket, const QByteArray &bytes);

    QSslServer server;
    Script script;
    int interval = 0;
    QByteArray lastRequest;
    QSslSocket *lastSocket = nullptr;
    int connections = 0;
    qint64 generatedCount = 0;
    QByteArray lastReceived;
    std::map<QSslSocket *, std::shared_ptr<Session>> sessions;
};
