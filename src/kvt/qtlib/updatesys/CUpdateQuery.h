#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

namespace KVT::QtLib::UpdateSys {

// Asks the maker's update service whether a newer version exists and, when it
// names one, offers to open the product's web site. One exchange at a time;
// the object is reused for every check.
class CUpdateQuery : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CUpdateQuery)

public:
    // An exchange that has not ended by then is given up.
    static constexpr int defaultTimeoutMs = 30000;
    // Gathering stops here; the version stands near the start of an answer.
    static constexpr qsizetype maxReplySize = 64 * 1024;

    CUpdateQuery();
    ~CUpdateQuery() override;

    void setInteractive(bool on);
    void setVersion(const QString &newVersion);
    void setProductId(const QString &newProductId);
    void query(const QString &id, const QString &vn);

    // The Host header's value for an update host: every "www." removed.
    static QString hostHeader(const QString &host);

    void setTimeoutForTesting(int ms);

private slots:
    void onConnect();
    void onDisconnect();
    void onDataArrival();
    void onError(QAbstractSocket::SocketError error);
    void onTimeout();

private:
    bool endExchange();

    QTcpSocket socket;
    QString reply;
    QString productId;
    QString version;
    bool interactive = false;

    QTimer timeoutTimer;
    int timeoutMs = defaultTimeoutMs;
    // True from a start until the exchange is judged, fails or times out, so
    // that each exchange ends, and shows a box, at most once.
    bool exchangeOpen = false;
    bool gathering = true;
    quint64 exchangeNumber = 0;
};

} // namespace KVT::QtLib::UpdateSys
