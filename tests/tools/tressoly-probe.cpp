// The real start-up of the program, with its message boxes answered and
// reported on stdout, so a test can run whole instances as processes.
// Prints "BOX <text>" per box and "RUNNING" once the main window shows; a line
// "quit" on stdin ends the event loop.
#include "ModalAnswerer.h"

#include "app/Startup.h"

#include <QApplication>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    ModalAnswerer answerer;
    QTimer reporter;
    qsizetype reported = 0;
    QObject::connect(&reporter, &QTimer::timeout, [&] {
        while (reported < answerer.seen.size()) {
            std::printf("BOX %s\n", qPrintable(answerer.seen.at(reported++).text));
            std::fflush(stdout);
        }
    });
    reporter.start(0);

    // The main window is shown only once the instance holds the lock.
    QTimer shownWatch;
    QObject::connect(&shownWatch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
                std::printf("RUNNING\n");
                std::fflush(stdout);
                shownWatch.stop();
            }
        }
    });
    shownWatch.start(0);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0 || QByteArray(buffer, int(n)).contains("quit"))
            QApplication::quit();
    });

    const int result = runTressoly(app);
    // Boxes answered after the event loop (the second-instance warning) are reported here.
    while (reported < answerer.seen.size()) {
        std::printf("BOX %s\n", qPrintable(answerer.seen.at(reported++).text));
        std::fflush(stdout);
    }
    return result;
}
