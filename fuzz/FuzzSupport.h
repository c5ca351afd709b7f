#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <ctime>

// What every target needs before its first input: a Qt application object
// (the program's folder comes from it), a home folder of its own so no data
// folder lands in the real one, and a fixed time zone.
namespace FuzzSupport {

inline void start(int *argc, char ***argv)
{
    // Under TMPDIR, which scripts/fuzz points into the build folder.
    static QByteArray home = qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp")).toLocal8Bit()
        + "/tressoly-fuzz-home-XXXXXX";
    if (!mkdtemp(home.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    setenv("HOME", home.constData(), 1);
    setenv("TZ", "UTC", 1);
    tzset();
    static QCoreApplication app(*argc, *argv);
}

inline QString homeFile(const char *name)
{
    return QString::fromLocal8Bit(qgetenv("HOME")) + QLatin1Char('/') + QString::fromLatin1(name);
}

// A property of the code under test does not hold: stop with the input kept.
[[noreturn]] inline void fail(const char *what, const QByteArray &detail = QByteArray())
{
    std::fprintf(stderr, "property broken: %s\n%s\n", what, detail.constData());
    std::abort();
}

} // namespace FuzzSupport

#define FUZZ_CHECK(condition, detail)                                                                                  \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            FuzzSupport::fail(#condition, detail);                                                                     \
    } while (0)
