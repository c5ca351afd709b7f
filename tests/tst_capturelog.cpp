/*
 * Tests the capture logs: CStreamLog writes one XML file named by its base path plus the second it
 * was opened, and CStreamLogSet splits a comma-separated track list into such logs and writes each
 * status to every log whose track it contains. The checks read the files back: values taken from
 * the clock are parsed out and bounded by clock readings taken around the work, and the rest of
 * the file is compared byte for byte with expectedLog. Further tests cover quote escaping, parsing
 * created-at strings into times, also across zone changes, logs whose folder is missing, the order
 * of closes, and track names that would reach outside the log folder.
 */
#include "TestMain.h"
#include "TestSupport.h"

#include "stream/CStatus.h"
#include "stream/CStreamLog.h"
#include "stream/CStreamLogSet.h"
#include "util/CTimeUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// Parses to 1219842525, the broadcastServerTime expected in every entry made from it.
const QByteArray createdAt = QByteArrayLiteral("Wed Aug 27 13:08:45 +0000 2008");

CStatus makeStatus(const QByteArray &text, const QByteArray &name = QByteArrayLiteral("Ann Lee"))
{
    CStatus status;
    status.setCreatedAt(createdAt.toStdString());
    status.setText(text.toStdString());
    status.setName(name.toStdString());
    status.setScreenName("ann");
    status.setProfileImageUrl("http://a0.example/ann.png");
    return status;
}

// File names of a set's logs are checked as this string followed by the track, so the slash must
// be part of it.
std::string directoryOf(const QTemporaryDir &dir)
{
    return (dir.path() + QLatin1Char('/')).toStdString();
}

// A missing file reads as "<missing>", which matches no expected content, so a comparison fails
// with something to show.
QByteArray readAll(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The values of one numeric attribute, in file order.
QList<quint32> numbers(const QByteArray &file, const char *attribute)
{
    QList<quint32> values;
    // The leading space makes the pattern match whole attribute names only.
    const QRegularExpression re(QLatin1Char(' ') + QLatin1String(attribute) + QStringLiteral("=\"(\\d+)\""));
    for (const auto &match : re.globalMatch(QString::fromLatin1(file)))
        values << match.captured(1).toUInt();
    return values;
}

QStringList contents(const QByteArray &file)
{
    QStringList values;
    // content is the last attribute of an entry, so it is matched up to the closing " />".
    static const QRegularExpression re(QStringLiteral(" content=\"([^\"]*)\" />"));
    for (const auto &match : re.globalMatch(QString::fromLatin1(file)))
        values << match.captured(1);
    return values;
}

// The ten-digit time in a capture-log name, or 0 when the name is not of that form.
quint32 nameTime(const std::string &path, const std::string &base)
{
    // Exactly ten digits after "-": base "/d/qt" with path "/d/qt-1219842525.xml" gives
    // 1219842525, while another base or a nine-digit time gives 0.
    static const QRegularExpression re(QStringLiteral("^-(\\d{10})\\.xml$"));
    if (path.compare(0, base.size(), base) != 0)
        return 0;
    const auto match = re.match(QString::fromStdString(path.substr(base.size())));
    return match.hasMatch() ? match.captured(1).toUInt() : 0;
}

QByteArray expectedLog(const QByteArrayList &entries, quint32 init, quint32 cease)
{
    QByteArray log = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tStream>\n";
    // A log with no entries has a bare blank line where the feed element would be.
    log += entries.isEmpty() ? QByteArray("\n") : "\t<feed>\n" + entries.join() + "\t</feed>\n";
    // compileTime is expected to be cease minus init, e.g. init 100 and cease 103 give 3.
    log += "\t<meta init=\"" + QByteArray::number(init) + "\" cease=\"" + QByteArray::number(cease)
        + "\" compileTime=\"" + QByteArray::number(cease - init) + "\" entriesCaptured=\""
        + QByteArray::number(entries.size()) + "\" />\n</tStream>\n";
    return log;
}

} // namespace

class TestCaptureLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeFile_data();
    void wholeFile();
    void quoteEscaping_data();
    void quoteEscaping();
    void timeFromCreatedAt_data();
    void timeFromCreatedAt();
    void timeFromCreatedAtAcrossZoneChanges_data();
    void timeFromCreatedAtAcrossZoneChanges();
    void trackMatching_data();
    void trackMatching();
    void equalTracksShareOneFile();
    void missingFolder();
    void closeAllClosesLastFirst();
    void trackCannotLeaveTheFolder_data();
    void trackCannotLeaveTheFolder();
};

// Every test runs in UTC except the zone-change one, which sets its own zone and puts UTC back.
void TestCaptureLog::initTestCase()
{
    TestSupport::setZone("UTC");
}

void TestCaptureLog::wholeFile_data()
{
    QTest::addColumn<QByteArrayList>("texts");
    QTest::newRow("no entry") << QByteArrayList{};
    // The second text holds JSON-style escapes and the first holds & and <; both are expected in
    // the file exactly as given.
    QTest::newRow("two entries") << QByteArrayList{"Qt & <b>KDE</b>", "caf\\u00e9 http:\\/\\/t.co\\/x"};
}

void TestCaptureLog::wholeFile()
{
    QFETCH(QByteArrayList, texts);
    QTemporaryDir dir;
    const std::string base = directoryOf(dir) + "qt";

    // Read before the log exists and again after close, so the name time, init, cease and every
    // localTime must fall between the two readings.
    const auto before = quint32(std::time(nullptr));
    CStreamLog log(base);
    for (const QByteArray &text : texts)
        log.writeEntry(makeStatus(text));
    // entryCount counts every write, checked before close.
    QCOMPARE(log.entryCount(), int(texts.size()));
    log.close();
    const auto after = quint32(std::time(nullptr));

    // The clock's numbers are read back and checked against the clock; the rest is exact.
    const QByteArray file = readAll(log.fileName());
    const quint32 named = nameTime(log.fileName(), base);
    QVERIFY2(named >= before && named <= after, log.fileName().c_str());
    const QList<quint32> init = numbers(file, "init");
    const QList<quint32> cease = numbers(file, "cease");
    const QList<quint32> local = numbers(file, "localTime");
    QCOMPARE(init.size(), 1);
    QCOMPARE(cease.size(), 1);
    QCOMPARE(local.size(), texts.size());
    QVERIFY(init.front() >= named && init.front() <= cease.front() && cease.front() <= after);

    QByteArrayList entries;
    for (int i = 0; i < texts.size(); ++i) {
        QVERIFY(local.at(i) >= init.front() && local.at(i) <= cease.front());
        entries << "\t\t<entry broadcastServerTime=\"1219842525\" localTime=\"" + QByteArray::number(local.at(i))
                + "\" length=\"" + QByteArray::number(texts.at(i).size())
                + "\" author=\"Ann Lee\" userid=\"ann\" avatarUrl=\"http://a0.example/ann.png\" content=\""
                + texts.at(i) + "\" />\n";
    }
    QCOMPARE(file, expectedLog(entries, init.front(), cease.front()));

    // The destructor's close finds the file closed and writes nothing more.
    log.close();
    QCOMPARE(readAll(log.fileName()), file);
}

void TestCaptureLog::quoteEscaping_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    // A bare quote gets a backslash, a quote after one backslash is kept, and three backslashes
    // before a quote collapse to one; backslashes with no quote after them stay as they are.
    QTest::newRow("bare quote") << QByteArray("say \"hi\"") << QByteArray("say \\\"hi\\\"");
    QTest::newRow("escaped quote kept") << QByteArray("say \\\"hi\\\"") << QByteArray("say \\\"hi\\\"");
    QTest::newRow("three backslashes before a quote") << QByteArray("a\\\\\\\"b") << QByteArray("a\\\"b");
    QTest::newRow("ending in a backslash") << QByteArray("end \\") << QByteArray("end \\");
    QTest::newRow("backslashes without a quote kept") << QByteArray("a\\\\b\\n") << QByteArray("a\\\\b\\n");
}

void TestCaptureLog::quoteEscaping()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    CStreamLog log(directoryOf(dir) + "q");

    std::string argument = text.toStdString();
    // escapeQuotes both returns the result and rewrites its argument in place, so both are
    // compared.
    QCOMPARE(QByteArray::fromStdString(log.escapeQuotes(argument)), expected);
    QCOMPARE(QByteArray::fromStdString(argument), expected);

    // Name and text are escaped in the entry; the length is that of the text as held.
    log.writeEntry(makeStatus(text, text));
    const QByteArray file = readAll(log.fileName());
    QVERIFY2(file.contains(" length=\"" + QByteArray::number(text.size()) + "\" author=\"" + expected
                           + "\" userid=\"ann\""),
             file.constData());
    QVERIFY2(file.contains(" content=\"" + expected + "\" />\n"), file.constData());
}

void TestCaptureLog::timeFromCreatedAt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("expected");
    // The offset field is not applied, so +0930 gives the same 1219842525 as +0000; a missing
    // year, a clock of only the hour or an empty string gives 0.
    QTest::newRow("stream form") << createdAt << 1219842525u;
    QTest::newRow("another offset field") << QByteArray("Wed Aug 27 13:08:45 +0930 2008") << 1219842525u;
    QTest::newRow("five fields") << QByteArray("Wed Aug 27 13:08:45 +0000") << 0u;
    QTest::newRow("clock of one field") << QByteArray("Wed Aug 27 13 +0000 2008") << 0u;
    QTest::newRow("empty") << QByteArray() << 0u;
}

void TestCaptureLog::timeFromCreatedAt()
{
    QFETCH(QByteArray, text);
    QFETCH(uint, expected);
    QTemporaryDir dir;
    CStreamLog log(directoryOf(dir) + "t");
    // A good string is parsed first, so each row expecting 0 also shows a bad string after a good
    // one does not return the earlier value.
    log.timeFromCreatedAt(createdAt.toStdString());
    QCOMPARE(log.timeFromCreatedAt(text.toStdString()), expected);
}

void TestCaptureLog::timeFromCreatedAtAcrossZoneChanges_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QByteArray>("date");
    QTest::newRow("summer time begins") << QByteArray("Europe/London") << QByteArray("Mar 30 %1 +0000 2008");
    QTest::newRow("summer time ends") << QByteArray("Europe/London") << QByteArray("Oct 26 %1 +0000 2008");
    QTest::newRow("standard offset changes") << QByteArray("Europe/Moscow") << QByteArray("Mar 27 %1 +0000 2011");
}

void TestCaptureLog::timeFromCreatedAtAcrossZoneChanges()
{
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, date);
    TestSupport::setZone(zone.constData());

    // One log reads a day's statuses in order; each must get the calendar conversion's value.
    QTemporaryDir dir;
    CStreamLog log(directoryOf(dir) + "t");
    // The fields are month, day, clock, offset and year, so indexes 1, 0 and 4 hand makeTime the
    // day, month and year.
    const QStringList fields = QString::fromLatin1(date).split(QLatin1Char(' '));
    QStringList wrong;
    for (int hour = 0; hour < 24; ++hour) {
        // Minutes on both sides of the hour and half-hour; seconds repeat the minutes, so hour 1
        // and minute 29 give 01:29:29.
        for (int minute : {0, 1, 29, 30, 59}) {
            const QString clock = QStringLiteral("%1:%2:%3").arg(hour, 2, 10, QLatin1Char('0'))
                                      .arg(minute, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
            // The weekday is always Sun whatever the date, so the parse is expected to ignore it.
            const QByteArray text = "Sun " + QString::fromLatin1(date).arg(clock).toLatin1();
            const auto expected = quint32(CTimeUtil().makeTime(fields.at(1).toStdString(), fields.at(0).toStdString(),
                                                               fields.at(4).toStdString(), clock.toStdString()));
            // Mismatches are collected instead of compared at once, so the zone is set back to UTC
            // before any failure and the message lists every wrong string.
            if (log.timeFromCreatedAt(text.toStdString()) != expected)
                wrong << QString::fromLatin1(text);
        }
    }
    TestSupport::setZone("UTC");
    QCOMPARE(wrong, QStringList());
}

void TestCaptureLog::trackMatching_data()
{
    QTest::addColumn<QByteArray>("tracks");
    QTest::addColumn<QByteArrayList>("texts");
    QTest::addColumn<QStringList>("names");
    // Per log, the contents of its entries joined by "|".
    QTest::addColumn<QStringList>("entries");

    // Matching is by substring regardless of case, and an empty track, in the last row, matches
    // every status.
    const QByteArrayList texts{"Qt meets KDE", "kde only", "nothing here"};
    QTest::newRow("two tracks in one status")
        << QByteArray("qt,kde") << texts << QStringList{QStringLiteral("qt"), QStringLiteral("kde")}
        << QStringList{QStringLiteral("Qt meets KDE"), QStringLiteral("Qt meets KDE|kde only")};
    QTest::newRow("capital letters in the text")
        << QByteArray("qt") << QByteArrayList{"I LOVE QT", "no"} << QStringList{QStringLiteral("qt")}
        << QStringList{QStringLiteral("I LOVE QT")};
    QTest::newRow("capital letters in the track")
        << QByteArray("#QtDev") << QByteArrayList{"#qtdev rocks", "#qt"} << QStringList{QStringLiteral("#qtdev")}
        << QStringList{QStringLiteral("#qtdev rocks")};
    // The empty track still gets a log of its own, whose name starts with "-".
    QTest::newRow("empty track between two commas")
        << QByteArray("qt,,kde") << texts
        << QStringList{QStringLiteral("qt"), QString(), QStringLiteral("kde")}
        << QStringList{QStringLiteral("Qt meets KDE"), QStringLiteral("Qt meets KDE|kde only|nothing here"),
                       QStringLiteral("Qt meets KDE|kde only")};
}

void TestCaptureLog::trackMatching()
{
    QFETCH(QByteArray, tracks);
    QFETCH(QByteArrayList, texts);
    QFETCH(QStringList, names);
    QFETCH(QStringList, entries);

    QTemporaryDir dir;
    CStreamLogSet set;
    set.setDirectory(directoryOf(dir));
    set.open(tracks.toStdString());
    for (const QByteArray &text : texts)
        set.write(makeStatus(text));
    // Each log got at least one status in every row, so none is empty.
    const std::vector<std::string> empty = set.emptyLogFiles();
    QVERIFY(empty.empty());

    QDir folder(dir.path());
    // Listed before closeAll, so each file must exist from open onward, not only after close.
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), names.size());
    // Files are read only after closeAll, once they are complete.
    set.closeAll();
    for (int i = 0; i < names.size(); ++i) {
        const QStringList matching = files.filter(QRegularExpression(
            QStringLiteral("^") + QRegularExpression::escape(names.at(i)) + QStringLiteral("-\\d{10}\\.xml$")));
        QCOMPARE(matching.size(), 1);
        const QByteArray file = readAll(folder.filePath(matching.front()).toStdString());
        QCOMPARE(contents(file).join(QLatin1Char('|')), entries.at(i));
    }
}

void TestCaptureLog::equalTracksShareOneFile()
{
    QTemporaryDir dir;
    CStreamLogSet set;
    set.setDirectory(directoryOf(dir));
    std::vector<std::string> empty;
    // Both logs take the clock's second for their names: open again until they fall in one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        set.open("qt,qt");
        empty = set.emptyLogFiles();
        // Success needs both paths equal; a clock tick between the two opens gives two names and
        // another attempt.
        if (empty.size() == 2 && empty.front() == empty.back())
            break;
    }
    QCOMPARE(empty.size(), std::size_t(2));
    QCOMPARE(empty.front(), empty.back());
    QVERIFY(nameTime(empty.front(), directoryOf(dir) + "qt") != 0);
    set.closeAll();
    // After closeAll the shared file exists and the set lists no logs at all.
    QVERIFY(QFile::exists(QString::fromStdString(empty.front())));
    QVERIFY(set.emptyLogFiles().empty());
}

void TestCaptureLog::missingFolder()
{
    QTemporaryDir dir;
    const std::string missing = directoryOf(dir) + "missing/";
    CStreamLogSet set;
    // The folder does not exist, and the set does not create it.
    set.setDirectory(missing);
    set.open("qt,kde");
    set.write(makeStatus("qt once"));
    set.write(makeStatus("qt twice"));

    // The log that got entries counts them although nothing reached a file.
    const std::vector<std::string> empty = set.emptyLogFiles();
    // Both statuses contain qt and none contains kde, so only kde's log is empty.
    QCOMPARE(empty.size(), std::size_t(1));
    QVERIFY(nameTime(empty.front(), missing + "kde") != 0);

    // Each log that could not be created is given once, with the system's reason.
    const std::vector<CStreamLogSet::Failure> failures = set.takeFailures();
    // Two logs, two failures, in track order; each is handed out once, so later calls to
    // takeFailures, also after closeAll, find none.
    QCOMPARE(failures.size(), std::size_t(2));
    QVERIFY(nameTime(failures.at(0).path, missing + "qt") != 0);
    QCOMPARE(failures.at(1).path, empty.front());
    for (const CStreamLogSet::Failure &failure : failures)
        QCOMPARE(QByteArray::fromStdString(failure.reason), QByteArray(std::strerror(ENOENT)));
    QVERIFY(set.takeFailures().empty());
    set.closeAll();
    QVERIFY(set.takeFailures().empty());
    QVERIFY(QDir(dir.path()).isEmpty());

    // A lone CStreamLog behaves the same way: it counts the entry, and close leaves no file.
    CStreamLog log(missing + "qt");
    log.writeEntry(makeStatus("qt"));
    QCOMPARE(log.entryCount(), 1);
    log.close();
    QVERIFY(!QFile::exists(QString::fromStdString(log.fileName())));
}

void TestCaptureLog::closeAllClosesLastFirst()
{
    QTemporaryDir dir;
    CStreamLogSet set;
    set.setDirectory(directoryOf(dir));
    set.open("a,b,c");

    // The kernel queues one close event per written file, in the order of the closes.
    const int watch = inotify_init1(IN_NONBLOCK);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CLOSE_WRITE) >= 0);
    set.closeAll();

    QStringList order;
    // alignas lets the buffer be read as inotify_event records; each record is the fixed header
    // plus len bytes of name, which is how at steps to the next one.
    alignas(inotify_event) char buffer[4096];
    const ssize_t length = read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < length;) {
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
        // The track is the part of the file name before the first '-', e.g. "c-1219842525.xml"
        // gives "c".
        order << QString::fromLatin1(event->name).section(QLatin1Char('-'), 0, 0);
        at += ssize_t(sizeof(inotify_event) + event->len);
    }
    close(watch);
    // The logs close in the reverse of the order their tracks were given in.
    QCOMPARE(order, (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
}

void TestCaptureLog::trackCannotLeaveTheFolder_data()
{
    QTest::addColumn<QByteArray>("track");
    QTest::addColumn<QByteArray>("namePart");
    // Slashes, backslashes and NUL each become '_', capitals are lowered (Evil gives evil), and
    // Latin-1 bytes are re-encoded as UTF-8; a bare ".." holds no slash and is kept.
    QTest::newRow("ordinary track kept byte for byte") << QByteArray("#c++ news") << QByteArray("#c++ news");
    QTest::newRow("Latin-1 track in the file-name encoding")
        << QByteArray("#c++ caf\xe9") << QByteArray("#c++ caf\xc3\xa9");
    QTest::newRow("parent folders") << QByteArray("../../evil") << QByteArray(".._.._evil");
    QTest::newRow("backslashes") << QByteArray("..\\..\\Evil") << QByteArray(".._.._evil");
    QTest::newRow("absolute path") << QByteArray("/tmp/evil") << QByteArray("_tmp_evil");
    QTest::newRow("NUL byte") << QByteArray("evil\0/..", 8) << QByteArray("evil__..");
    QTest::newRow("dot dot alone") << QByteArray("..") << QByteArray("..");
}

void TestCaptureLog::trackCannotLeaveTheFolder()
{
    QFETCH(QByteArray, track);
    QFETCH(QByteArray, namePart);

    QTemporaryDir root;
    // Two levels below the root, so a name that climbed with "../.." would land in the root and
    // fail the checks at the end.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("data/logs")));
    const QString logs = root.path() + QStringLiteral("/data/logs");
    CStreamLogSet set;
    set.setDirectory(logs.toStdString() + '/');
    set.open(track.toStdString());
    // Matching still uses the track itself.
    set.write(makeStatus("look: " + track));
    set.closeAll();

    // Hidden is needed because a name beginning with a dot, as the ".." row makes, is a hidden
    // file on this platform.
    const QStringList files = QDir(logs).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), 1);
    // encodeName turns the listed name back into bytes, so it compares with namePart byte for
    // byte.
    QVERIFY2(nameTime(QFile::encodeName(files.front()).toStdString(), namePart.toStdString()) != 0,
             qPrintable(files.front()));
    // The one status reached this file, so the file's name and the track used for matching agree.
    QCOMPARE(contents(readAll((logs + QLatin1Char('/') + files.front()).toStdString())).size(), 1);
    // Nothing was made beside or above the log folder.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("data")});
    QCOMPARE(QDir(root.path() + QStringLiteral("/data")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("logs")});
}

TRESSOLY_TEST_MAIN(TestCaptureLog)
#include "tst_capturelog.moc"
