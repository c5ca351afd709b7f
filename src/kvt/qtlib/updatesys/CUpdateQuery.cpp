#include "kvt/qtlib/updatesys/CUpdateQuery.h"

#include "buildsettings.h"
#include "config/AppConstants.h"
#include "config/CEndpoints.h"

#include <QDesktopServices>
#include <QIcon>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace KVT::QtLib::UpdateSys {

namespace {

// The version an answer offers: the last line of its first piece before a
// "|". Null when the answer means that the version is current.
QString offeredVersion(const QString &reply)
{
    if (!reply.contains(QLatin1Char('|')))
        return {};
    const QStringList pieces = reply.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    const QStringList lines = pieces.first().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    return lines.last();
}

// An answer whose HTTP status line says other than 2xx is an error page, not
// an answer of the service; one without a status line is judged as it stands.
bool isErrorPage(const QString &reply)
{
    static const QRegularExpression statusLine(QStringLiteral("^HTTP/\\d+(?:\\.\\d+)? +(\\d{3})(?: |\r|\n|$)"));
    const QRegularExpressionMatch match = statusLine.match(reply);
    return match.hasMatch() && !match.capturedView(1).startsWith(QLatin1Char('2'));
}

void prepareBox(QMessageBox &box, QMessageBox::Icon icon, const QString &text)
{
    box.setWindowIcon(QIcon(AppConstants::programIcon));
    box.setIcon(icon);
    // The offered version comes from the network: never let it become markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
}

void showUpToDate()
{
    QMessageBox box;
    prepareBox(box, QMessageBox::Question, QStringLiteral("You're using the latest version at this time."));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void showUnreachable()
{
    QMessageBox box;
    prepareBox(box, QMessageBox::Warning, QStringLiteral("The update service could not be reached."));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void offer(const QString &offered)
{
    QMessageBox box;
    prepareBox(box, QMessageBox::Question, QLatin1String("Version ") + offered + QLatin1String(" is available"));
    box.setInformativeText(QStringLiteral("Download now?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() == QMessageBox::Yes)
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(BuildSettings::productWebSite)));
}

} // namespace

CUpdateQuery::CUpdateQuery()
    : reply(QLatin1String("")), productId(QLatin1String("")), version(QLatin1String(""))
{
    connect(&socket, &QTcpSocket::connected, this, &CUpdateQuery::onConnect);
    connect(&socket, &QTcpSocket::disconnected, this, &CUpdateQuery::onDisconnect);
    connect(&socket, &QTcpSocket::readyRead, this, &CUpdateQuery::onDataArrival);
    connect(&socket, &QTcpSocket::errorOccurred, this, &CUpdateQuery::onError);

    timeoutTimer.setSingleShot(true);
    connect(&timeoutTimer, &QTimer::timeout, this, &CUpdateQuery::onTimeout);
}

CUpdateQuery::~CUpdateQuery()
{
    // Dropping an open connection at shutdown judges nothing and shows nothing.
    socket.disconnect(this);
    socket.abort();
}

void CUpdateQuery::setInteractive(bool on)
{
    interactive = on;
}

void CUpdateQuery::setVersion(const QString &newVersion)
{
    version = newVersion;
}

void CUpdateQuery::setProductId(const QString &newProductId)
{
    productId = newProductId;
}

void CUpdateQuery::setTimeoutForTesting(int ms)
{
    timeoutMs = ms;
}

QString CUpdateQuery::hostHeader(const QString &host)
{
    return QString(host).remove(QStringLiteral("www."));
}

void CUpdateQuery::query(const QString &id, const QString &vn)
{
    if (!id.isEmpty())
        productId = id;
    if (!vn.isEmpty())
        version = vn;
    reply = QString();

    // An exchange under way keeps its connection; asking the socket to connect
    // again would only report an error.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        return;

    exchangeOpen = true;
    gathering = true;
    ++exchangeNumber;
    timeoutTimer.start(timeoutMs);
    const CEndpoint endpoint = CEndpoints::update();
    socket.connectToHost(endpoint.host, endpoint.port, QIODevice::ReadWrite);
}

void CUpdateQuery::onConnect()
{
    version.remove(QLatin1Char('.'));
    const QString request = QLatin1String("GET ") + QLatin1String("/versionCheck.php") + QLatin1String("?id=")
        + productId + QLatin1String("&vn=") + version + QLatin1String(" HTTP/1.0\r\nHost: ")
        + hostHeader(socket.peerName()) + QLatin1String("\r\nConnection: close\r\n\r\n");
    socket.write(request.toLatin1());
}

void CUpdateQuery::onDataArrival()
{
    QByteArray bytes = socket.readAll();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (!gathering)
        return;

    const qsizetype room = maxReplySize - reply.size();
    if (bytes.size() > room) {
        bytes.truncate(room);
        gathering = false;
    }
    reply += QString::fromLatin1(bytes);

    if (!gathering) {
        // Judge what came. The abort waits for the next turn of the event loop,
        // out of the socket's own signal, and spares a later exchange.
        const quint64 current = exchangeNumber;
        QTimer::singleShot(0, this, [this, current] {
            if (current == exchangeNumber)
                socket.abort();
        });
    }
}

void CUpdateQuery::onDisconnect()
{
    // Already ended by a socket error or the time-out.
    if (!endExchange())
        return;

    if (isErrorPage(reply)) {
        if (interactive)
            showUnreachable();
        return;
    }
    const QString offered = offeredVersion(reply);
    if (!offered.isNull())
        offer(offered);
    else if (interactive)
        showUpToDate();
}

void CUpdateQuery::onError(QAbstractSocket::SocketError error)
{
    // The server's close of the connection reports itself as an error too;
    // it is the normal end of an exchange, judged at the disconnect.
    if (error == QAbstractSocket::RemoteHostClosedError || !endExchange())
        return;

    // The box runs an event loop: show it after the socket's own signal.
    if (interactive)
        QTimer::singleShot(0, this, [] { showUnreachable(); });
}

void CUpdateQuery::onTimeout()
{
    if (!endExchange())
        return;
    socket.abort();
    if (interactive)
        showUnreachable();
}

bool CUpdateQuery::endExchange()
{
    if (!exchangeOpen)
        return false;
    exchangeOpen = false;
    timeoutTimer.stop();
    return true;
}

} // namespace KVT::QtLib::UpdateSys
