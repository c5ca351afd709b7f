/*
 * Starts the program. It adds any build-named certificate authority to the default TLS
 * configuration and creates the main window. The event loop runs only when the single-instance
 * lock is taken; otherwise a warning is shown and 0 is returned.
 */
#include "app/Startup.h"

#include "app/CInstanceLock.h"
#include "app/MainWindow.h"
#include "buildsettings.h"
#include "config/AppConstants.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSslConfiguration>
#include <memory>

namespace {
// A build may name an extra certificate authority (the demo's stand-in service).
void trustExtraAuthority()
{
    const QString file = QString::fromLatin1(BuildSettings::extraCaFile);
    // An empty setting adds nothing.
    if (file.isEmpty())
        return;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(file);
    QSslConfiguration::setDefaultConfiguration(configuration);
}
} // namespace

int runTressoly(QApplication &app)
{
    // Runs before the window creates its socket, which takes the default TLS configuration when it
    // is constructed.
    trustExtraAuthority();
    auto window = std::make_unique<MainWindow>();
    auto lock = std::make_unique<CInstanceLock>();
    if (!lock->acquire()) {
        QMessageBox box;
        box.setWindowIcon(QIcon(AppConstants::programIcon));
        box.setIcon(QMessageBox::Warning);
        box.setText(QStringLiteral("Only one instance of Tressoly may be run."));
        box.exec();
        return 0;
    }
    window->show();
    const int result = app.exec();
    // The lock is released before the window is destroyed.
    lock.reset();
    window.reset();
    return result;
}
