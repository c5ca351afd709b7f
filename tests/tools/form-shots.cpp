// Pictures of every form, each tab of each dialog in turn, as the user's
// desktop shows them: form-shots <folder> [points] writes one PNG each, in
// the desktop's font, or in it at that many points. The capture-log browser
// shows one capture log, recorded into the tool's own home folder.
#include "TestSupport.h"

#include "app/MainWindow.h"
#include "config/CDataFolders.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/DataFileViewDialog.h"
#include "stream/CStatus.h"
#include "stream/CStreamLogSet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
void shoot(QWidget *window, const QString &path)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("%s is never shown", qPrintable(path));
    QTest::qWait(200);
    if (!window->grab().save(path))
        qFatal("cannot write %s", qPrintable(path));
}

void shootEveryTab(QWidget *dialog, const QString &folder)
{
    const QString name = dialog->objectName();
    const QList<QTabWidget *> tabWidgets = dialog->findChildren<QTabWidget *>();
    if (tabWidgets.isEmpty())
        shoot(dialog, folder + QStringLiteral("/%1.png").arg(name));
    for (QTabWidget *tabs : tabWidgets) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            shoot(dialog, folder + QStringLiteral("/%1-%2.png").arg(name).arg(i));
        }
        tabs->setCurrentIndex(0);
    }
    dialog->hide();
}

// One status recorded as a connection records it, for the browser to list.
void recordCaptureLog()
{
    const CDataFolders folders; // makes the data and log folders
    CStreamLogSet recorder;
    recorder.setDirectory(QFile::encodeName(CDataFolders::logFolderPath() + QDir::separator()).toStdString());
    recorder.open("london");
    CStatus status;
    status.setName("Ann");
    status.setScreenName("ann");
    status.setText("Rain again in london");
    status.setCreatedAt("Fri Oct 12 00:00:00 +0000 2012");
    recorder.write(status);
    recorder.closeAll();
}
} // namespace

int main(int argc, char *argv[])
{
    // A home of its own, so the user's own ~/.tressoly is never touched.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    if (argc > 2) {
        bool ok = false;
        const int points = QByteArray(argv[2]).toInt(&ok);
        if (!ok || points <= 0)
            qFatal("not a point size: %s", argv[2]);
        TestSupport::useFontSize(points);
    }
    recordCaptureLog();
    MainWindow window;
    shoot(&window, folder + QStringLiteral("/MainWindow.png"));
    shootEveryTab(window.findChild<ConfigDialog *>(), folder);
    shootEveryTab(window.findChild<AboutDialog *>(), folder);
    shootEveryTab(window.findChild<DataFileViewDialog *>(), folder);
    return 0;
}
