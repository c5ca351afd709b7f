/*
 * Builds the data sets and helpers that the benchmarks share. Two sets of status lines are made
 * lazily: one read from the shared data file, one produced by the status factory. The other
 * helpers wrap lines in an HTTP answer, cut that stream into fixed-size chunks, read the process's
 * resident memory, and prepare the environment before the application object exists. Each set is
 * built on the first call to its accessor and kept in a function-local static, so later calls
 * return the same object. Every set keeps its lines without line ends and counts their bytes for
 * throughput figures.
 */
#include "BenchSupport.h"

#include "StatusFactory.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace BenchSupport {

namespace {
// Reads the whole file at once and splits it on LF. A CR left at a line's end is dropped, so CRLF
// and LF files give the same lines. Empty lines, such as the one after a trailing newline, are
// skipped. A file that cannot be opened ends the process through qFatal.
Lines makeReal()
{
    Lines set;
    set.name = QStringLiteral("real");
    QFile file(TestSupport::sharedDataPath(QStringLiteral("tweetstream-statuses.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
        if (trimmed.isEmpty())
            continue;
        set.lines.push_back(trimmed.toStdString());
        set.bytes += trimmed.size();
    }
    return set;
}

// A fixed track list, seed and start time make every run produce the same 200 lines.
Lines makeWire()
{
    Lines set;
    set.name = QStringLiteral("wire");
    StatusFactory factory({QStringLiteral("qt"), QStringLiteral("#cpp"), QStringLiteral("linux"),
                           QStringLiteral("news"), QStringLiteral("coffee")},
                          7);
    factory.setStartTime(QDateTime(QDate(2012, 9, 7), QTime(16, 35, 24), Qt::UTC));
    for (int i = 0; i < 200; ++i) {
        QByteArray line = factory.next();
        // Dropping the two-byte line end stores the bare line, the same form makeReal keeps.
        line.chop(2); // CR LF
        set.lines.push_back(line.toStdString());
        set.bytes += line.size();
    }
    return set;
}
} // namespace

const Lines &realStatuses()
{
    // Initialised once, on the first call, by the language's rules for function-local statics, so
    // the file is read at most once per process.
    static const Lines set = makeReal();
    return set;
}

bool haveRealStatuses()
{
    // An empty absence text means the data folder is present; otherwise the text names what is
    // missing and is printed on every call.
    const QString absent = TestSupport::sharedDataAbsence();
    if (!absent.isEmpty())
        std::fprintf(stderr, "skipping the rows on real statuses: %s\n", qPrintable(absent));
    return absent.isEmpty();
}

const Lines &wireStatuses()
{
    static const Lines set = makeWire();
    return set;
}

std::string stream(const Lines &lines, int copies)
{
    // Every copy repeats all lines in order. For example, 200 lines of 300 bytes with copies 2
    // give the head plus 400 × 302 bytes.
    std::string out = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n";
    for (int c = 0; c < copies; ++c) {
        for (const std::string &line : lines.lines) {
            out += line;
            out += "\r\n";
        }
    }
    return out;
}

std::vector<std::string> chunks(const std::string &stream, std::size_t size)
{
    std::vector<std::string> out;
    // The last chunk holds the remainder: a 10-byte stream cut at 4 gives chunks of 4, 4 and 2.
    for (std::size_t p = 0; p < stream.size(); p += size)
        out.push_back(stream.substr(p, size));
    return out;
}

std::size_t residentBytes()
{
    // The second field of statm is the resident page count, and multiplying it by the page size
    // gives bytes. Failing to open the file or to read both fields yields 0.
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    unsigned long size = 0;
    unsigned long resident = 0;
    const int read = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

void prepareEnvironment()
{
    // Static so the folder lives until exit. Each call replaces it, and the old QTemporaryDir
    // removes its folder when the unique_ptr destroys it.
    static std::unique_ptr<QTemporaryDir> home;
    home = std::make_unique<QTemporaryDir>();
    if (!home->isValid())
        qFatal("no temporary folder");
    qputenv("HOME", home->path().toLocal8Bit());
    // A platform already chosen is kept; only an unset or empty one becomes offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
}

} // namespace BenchSupport
