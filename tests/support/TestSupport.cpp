/*
 * Resolves test files against folders fixed at build time through TRESSOLY_TEST_CERT_DIR and
 * TRESSOLY_SHARED_DATA_DIR. It also changes process-wide settings a test relies on: the default
 * TLS configuration, the time zone and the application font. Each setter changes global state, so
 * it affects everything the test does afterwards.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <ctime>

namespace TestSupport {

QString certPath(const QString &name)
{
    return QStringLiteral(TRESSOLY_TEST_CERT_DIR "/") + name;
}

QString sharedDataPath(const QString &name)
{
    return QStringLiteral(TRESSOLY_SHARED_DATA_DIR "/") + name;
}

QString sharedDataAbsence()
{
    // cleanPath removes redundant separators and dot segments, so the message names the folder
    // plainly.
    const QString folder = QDir::cleanPath(QStringLiteral(TRESSOLY_SHARED_DATA_DIR));
    if (QFileInfo(folder).isDir())
        return QString();
    return QStringLiteral("the real statuses are kept outside the repository, in %1, which is absent").arg(folder);
}

void trustTestAuthority()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Sockets made after this call start from the changed default; sockets made earlier keep their
    // own copy.
    configuration.addCaCertificates(certPath(QStringLiteral("ca.pem")));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void setZone(const char *zone)
{
    qputenv("TZ", zone);
    // Without tzset, the C library may keep the zone it read earlier.
    tzset();
}

void useFontSize(int points)
{
    QFont font = QApplication::font();
    font.setPointSize(points);
    QApplication::setFont(font);
}

void useSmallFont()
{
    useFontSize(6);
}

} // namespace TestSupport
