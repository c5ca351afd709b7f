#include "TestSupport.h"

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

void trustTestAuthority()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certPath(QStringLiteral("ca.pem")));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void setZone(const char *zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace TestSupport
