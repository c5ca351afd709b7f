// The stand-in streaming service as a program of its own, for the demo and
// for trying the client by hand: answers every connection with the 200 head
// and then generated statuses at the given rate, until the client goes.

#include "StandInStreamServer.h"
#include "TestSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

// Parses the options, reads the certificate, sets the generated stream and listens, then prints
// the bound port and runs the event loop; it exits with 2 on bad options and with 1 when the
// certificate or the port fails.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("standin-stream"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in streaming service on 127.0.0.1 (TLS)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on, 0 for a free one."),
                                        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption certOption(QStringLiteral("cert"), QStringLiteral("Server certificate (PEM)."),
                                        QStringLiteral("file"), TestSupport::certPath(QStringLiteral("server.pem")));
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("Server key (PEM)."),
                                       QStringLiteral("file"), TestSupport::certPath(QStringLiteral("server.key")));
    const QCommandLineOption tracksOption(QStringLiteral("tracks"),
                                          QStringLiteral("Tracks the statuses mention, joined by ','."),
                                          QStringLiteral("list"), QStringLiteral("#qt,linux,opensource"));
    const QCommandLineOption rateOption(QStringLiteral("rate"), QStringLiteral("Statuses per second."),
                                        QStringLiteral("n"), QStringLiteral("8"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the generated statuses."),
                                        QStringLiteral("n"), QStringLiteral("1"));
    parser.addOptions({portOption, certOption, keyOption, tracksOption, rateOption, seedOption});
    parser.process(app);

    // Errors and progress go to stderr, leaving stdout to the PORT line alone.
    QTextStream err(stderr);
    bool portOk = false;
    bool rateOk = false;
    bool seedOk = false;
    // Port 0 passes these checks and lets the system choose, which is why the bound port is
    // printed at the end instead of the option's value.
    const uint port = parser.value(portOption).toUInt(&portOk);
    const double rate = parser.value(rateOption).toDouble(&rateOk);
    const quint32 seed = parser.value(seedOption).toUInt(&seedOk);
    // SkipEmptyParts drops empty pieces, so a list of only commas ends up empty and is refused
    // below.
    const QStringList tracks = parser.value(tracksOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // toUInt accepts values far above 65535, so this bound keeps the cast to quint16 from
    // wrapping; a rate of zero or less is refused too.
    if (!portOk || port > 65535 || !rateOk || rate <= 0 || !seedOk || tracks.isEmpty()) {
        err << "standin-stream: bad --port, --rate, --seed or --tracks\n";
        return 2;
    }

    StandInStreamServer server;
    if (!server.setCertificate(parser.value(certOption), parser.value(keyOption))) {
        err << "standin-stream: cannot read " << parser.value(certOption) << " or " << parser.value(keyOption)
            << "\n";
        return 1;
    }
    server.setGeneratedStream(tracks, rate, seed);
    if (!server.listen(static_cast<quint16>(port))) {
        err << "standin-stream: cannot listen on port " << port << ": " << server.errorString() << "\n";
        return 1;
    }

    // Progress goes to stderr, one line per event, for the demo's log.
    QObject::connect(&server, &StandInStreamServer::clientConnected, [&err] { err << "client connected" << Qt::endl; });
    // Only the request's first line is logged, with the full byte count; without a CRLF, indexOf
    // gives -1 and left(-1) yields the whole request.
    QObject::connect(&server, &StandInStreamServer::requestReceived, [&server, &err] {
        const QByteArray request = server.request();
        err << "request received: " << QString::fromLatin1(request.left(request.indexOf("\r\n"))) << " ("
            << request.size() << " bytes)" << Qt::endl;
    });
    QObject::connect(&server, &StandInStreamServer::clientDisconnected, [&server, &err] {
        err << "client disconnected after " << server.statusesSent() << " statuses in all" << Qt::endl;
    });

    // Flushed at once because stdout is block-buffered when it is a pipe, so a parent process
    // reading it sees the PORT line before the event loop starts.
    std::printf("PORT %u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    return app.exec();
}
