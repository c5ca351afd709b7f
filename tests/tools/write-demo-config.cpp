// Writes the demo's config.xml into the data folder under the home folder it
// is given, through the program's own configuration record, so the demo
// never needs the user's real home folder.

#include "config/CConfig.h"
#include "config/CDataFolders.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("write-demo-config"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a demo config.xml under the given home folder."));
    parser.addHelpOption();
    const QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("Home folder of the demo (required)."),
                                        QStringLiteral("dir"));
    const QCommandLineOption tracksOption(QStringLiteral("tracks"), QStringLiteral("Tracks, joined by ','."),
                                          QStringLiteral("list"), QStringLiteral("#qt,linux,opensource"));
    const QCommandLineOption identOption(QStringLiteral("ident"), QStringLiteral("User id of the demo account."),
                                         QStringLiteral("id"), QStringLiteral("tressoly_demo"));
    const QCommandLineOption passwdOption(QStringLiteral("passwd"), QStringLiteral("Password of the demo account."),
                                          QStringLiteral("text"), QStringLiteral("demo-password"));
    parser.addOptions({homeOption, tracksOption, identOption, passwdOption});
    parser.process(app);

    QTextStream err(stderr);
    const QString home = parser.value(homeOption);
    if (home.isEmpty() || !QDir(home).exists()) {
        err << "write-demo-config: --home must name an existing folder\n";
        return 2;
    }
    // The data folder is found through HOME: point it at the demo's.
    qputenv("HOME", QDir(home).absolutePath().toLocal8Bit());

    CDataFolders folders;
    CConfig config;
    config.setTrack(parser.value(tracksOption));
    config.setIdent(parser.value(identOption));
    config.setPasswd(parser.value(passwdOption));
    config.setResolveTimeStamps(true);
    // There is no update service to ask in the demo.
    config.setAutoUpdateCheck(false);
    const QString path = CDataFolders::dataFolderPath() + QDir::separator() + QStringLiteral("config.xml");
    if (!config.save(path)) {
        err << "write-demo-config: cannot write " << path << "\n";
        return 1;
    }
    QTextStream(stdout) << path << "\n";
    return 0;
}
