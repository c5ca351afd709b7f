/*
 * Feeds byte chunks to a CStreamParser and checks which statuses come out of each parse call, what
 * raw field text they carry, and how CStatusUtil unescapes slashes and reads creation times. The
 * cutting rows build streams from statusLine and userless lines joined by CRLF and split at chosen
 * offsets. The test records the index of the chunk whose call returned each status, so a status
 * counts only once its line's CRLF has arrived. realStatuses rebuilds the expected fields from
 * shared data files with QJsonDocument and rawMember, then compares them with what the parser
 * returned when fed the stream whole or in small chunks.
 */
#include "TestMain.h"
#include "TestSupport.h"

#include "stream/CStatus.h"
#include "stream/CStatusUtil.h"
#include "stream/CStreamParser.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ctime>

namespace {

const QByteArray crlf = QByteArrayLiteral("\r\n");
// Response head placed before the first status in several rows; those rows still expect exactly
// one status per line after it, so the head itself must yield nothing.
const QByteArray headers = QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                             "Transfer-Encoding: chunked\r\n\r\n");

// The text is spliced in between quotes without escaping, so it must not hold a quote. The profile
// address carries escaped slashes, which only profileImageUrl loses.
QByteArray statusLine(const QByteArray &text)
{
    return QByteArrayLiteral("{\"created_at\":\"Wed Aug 27 13:08:45 +0000 2008\",\"id\":1,\"text\":\"") + text
        + QByteArrayLiteral("\",\"user\":{\"name\":\"Ann Lee\",\"screen_name\":\"ann\","
                            "\"profile_image_url\":\"http:\\/\\/a0.example\\/ann.png\"},\"source\":\"web\"}");
}

// Builds a status with no top-level user object. The rest argument is pasted before the closing
// brace, so when it is non-empty it must start with a comma.
QByteArray userless(const QByteArray &rest)
{
    return QByteArrayLiteral("{\"created_at\":\"Wed Aug 27 13:08:45 +0000 2008\",\"text\":\"lost\"") + rest + '}';
}

QString latin1(const std::string &text)
{
    // Widens each byte to one code point, so long ASCII runs compare byte for byte with the
    // expected QStrings.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The JSON string that a raw value (escapes as the stream sent them) stands for.
QString decoded(const std::string &raw, bool *ok)
{
    // Wrapping raw in a one-element JSON array makes QJsonDocument apply the JSON escape rules.
    // When raw holds a bare quote or a bad escape, the array is empty, ok is false and the
    // returned string is empty.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArrayLiteral("[\"")
                                                      + QByteArray::fromStdString(raw) + QByteArrayLiteral("\"]"));
    *ok = doc.isArray() && doc.array().size() == 1 && doc.array().at(0).isString();
    return doc.array().at(0).toString();
}

// Locates in the line, independently of the parser, the raw text of a string
// member with that key whose value decodes to the given one.
QByteArray rawMember(const QByteArray &line, const QByteArray &key, const QString &value)
{
    // Matches only members written with no blank around the colon, which is how the streamed lines
    // are laid out.
    const QByteArray opening = '"' + key + QByteArrayLiteral("\":\"");
    // A key can occur more than once, for example a name inside a nested user. Each occurrence is
    // tried, and the first one whose value decodes to the reference value is taken.
    for (qsizetype at = line.indexOf(opening); at >= 0; at = line.indexOf(opening, at + 1)) {
        const qsizetype start = at + opening.size();
        qsizetype end = start;
        // A backslash skips two bytes, so an escaped quote does not end the value.
        while (end < line.size() && line.at(end) != '"')
            end += line.at(end) == '\\' ? 2 : 1;
        const QByteArray raw = line.mid(start, end - start);
        bool ok = false;
        if (decoded(raw.toStdString(), &ok) == value && ok)
            return raw;
    }
    // A marker instead of an empty result, so a member the line lacks fails the comparison visibly
    // rather than matching an empty field.
    return QByteArrayLiteral("<no such member>");
}

// One shared-data line expected to yield a status. The raw line serves rawMember, and the decoded
// strings only select which raw member to compare.
struct Reference
{
    QByteArray line;
    QString createdAt, text, name, screenName, profileImageUrl;
};

} // namespace

// Each *_data slot fills a QtTest table, and its partner slot runs once per row of that table.
class TestStreamParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cutting_data();
    void cutting();
    void fields();
    void unescapeSlashes_data();
    void unescapeSlashes();
    void timeFromCreatedAt_data();
    void timeFromCreatedAt();
    void realStatuses_data();
    void realStatuses();
};

void TestStreamParser::initTestCase()
{
    // Set before any row, so the creation-time conversions, which read the process zone, give
    // plain UTC seconds.
    TestSupport::setZone("UTC");
}

void TestStreamParser::cutting_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    // "chunk index:text" of every status in the order parse yields them.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("headers then one status") << QByteArrayList{headers + statusLine("hello") + crlf}
                                             << QStringList{QStringLiteral("0:hello")};
    QTest::newRow("two statuses in one chunk")
        << QByteArrayList{statusLine("first") + crlf + statusLine("second") + crlf}
        << QStringList{QStringLiteral("0:first"), QStringLiteral("0:second")};

    const QByteArray split = statusLine("split") + crlf;
    // The cut at byte 40 falls inside the status. Nothing can come out until the second chunk
    // brings the rest and the CRLF, hence index 1.
    QTest::newRow("split across two chunks") << QByteArrayList{split.left(40), split.mid(40)}
                                             << QStringList{QStringLiteral("1:split")};
    const QByteArray three = statusLine("three") + '\r';
    // The first line ends in a bare CR at the end of the second chunk, and its LF arrives only
    // with the third. Both statuses therefore come from chunk 2, so a CR alone does not end a
    // line.
    QTest::newRow("split across three chunks, CR apart from LF")
        << QByteArrayList{three.left(30), three.mid(30), '\n' + statusLine("next") + crlf}
        << QStringList{QStringLiteral("2:three"), QStringLiteral("2:next")};
    // Runs of empty lines yield nothing and must not disturb the line that follows.
    QTest::newRow("empty lines only") << QByteArrayList{"\r\n\r\n\r\n", statusLine("after") + crlf}
                                      << QStringList{QStringLiteral("1:after")};
    // A complete object without its CRLF is held back; the lone CRLF in the next chunk releases
    // it.
    QTest::newRow("no CRLF waits") << QByteArrayList{statusLine("waits"), crlf}
                                   << QStringList{QStringLiteral("1:waits")};
    // A blank between the closing brace and the CRLF makes that line be dropped, while the next
    // line still comes out.
    QTest::newRow("blank after the closing brace")
        << QByteArrayList{statusLine("blank") + ' ' + crlf + statusLine("kept") + crlf}
        << QStringList{QStringLiteral("0:kept")};
    QTest::newRow("no user object") << QByteArrayList{userless("") + crlf + statusLine("kept") + crlf}
                                    << QStringList{QStringLiteral("0:kept")};
    // A user object found only inside another member does not count; the line is dropped like one
    // with no user at all.
    QTest::newRow("user object only nested deeper")
        << QByteArrayList{userless(",\"retweeted_status\":{\"user\":{\"name\":\"B\",\"screen_name\":\"b\","
                                   "\"profile_image_url\":\"http://b\"}}")
                          + crlf + statusLine("kept") + crlf}
        << QStringList{QStringLiteral("0:kept")};
    // A status whose text is empty is not emitted.
    QTest::newRow("empty text") << QByteArrayList{statusLine("") + crlf + statusLine("kept") + crlf}
                                << QStringList{QStringLiteral("0:kept")};
    // A brace or a trailing comma inside the text must not cut the text short.
    QTest::newRow("text holding a brace") << QByteArrayList{statusLine("I {love} it") + crlf}
                                          << QStringList{QStringLiteral("0:I {love} it")};
    QTest::newRow("text ending in a comma") << QByteArrayList{statusLine("wait,") + crlf}
                                            << QStringList{QStringLiteral("0:wait,")};

    // No CRLF for 2.5 MiB: the line is dropped, and its end, which here looks
    // like a status of its own, must not be read as one.
    QByteArrayList overLong{"{\"text\":\""};
    // Forty 64 KiB runs of x follow an opened text value, so the last chunk, index 41, is where
    // the ghost and good lines arrive.
    for (int i = 0; i < 40; ++i)
        overLong << QByteArray(64 * 1024, 'x');
    overLong << statusLine("ghost") + crlf + statusLine("good") + crlf;
    QTest::newRow("over-long line then a good one")
        << overLong << QStringList{QString::number(overLong.size() - 1) + QStringLiteral(":good")};

    // A status line longer than the bound would read as a status if it were kept.
    const QByteArray tooLong = statusLine(QByteArray(int(CStreamParser::maxCarriedTail) + 100000, 'x')) + crlf;
    QByteArrayList tooLongChunks;
    for (qsizetype at = 0; at < tooLong.size(); at += 64 * 1024)
        tooLongChunks << tooLong.mid(at, 64 * 1024);
    tooLongChunks.last() += statusLine("good") + crlf;
    QTest::newRow("over-long status line dropped")
        << tooLongChunks << QStringList{QString::number(tooLongChunks.size() - 1) + QStringLiteral(":good")};

    const QByteArray overBound(int(CStreamParser::maxCarriedTail) + 1, 'x');
    // The line passes the bound by one byte exactly where its CR arrives. The LF that opens the
    // next chunk only ends that dropped line, so good comes from chunk 1.
    QTest::newRow("over-long line dropped at its CR")
        << QByteArrayList{overBound + '\r', '\n' + statusLine("good") + crlf}
        << QStringList{QStringLiteral("1:good")};

    // A 900 KiB text sent in 1 KiB pieces must be carried across every call and come out whole,
    // unaltered, from the last piece.
    const QByteArray longText(900 * 1024, 'y');
    QByteArrayList longLine;
    const QByteArray whole = statusLine(longText) + crlf;
    for (qsizetype at = 0; at < whole.size(); at += 1024)
        longLine << whole.mid(at, 1024);
    QTest::newRow("long line under the bound in 1 KiB chunks")
        << longLine << QStringList{QString::number(longLine.size() - 1) + QLatin1Char(':') + QString::fromLatin1(longText)};

    // The bound is on the carried tail only, not on a chunk.
    QByteArray many;
    QStringList manyExpected;
    // 1200 lines of just over 1 KiB each arrive in one chunk. Every line is complete, so all of
    // them come from chunk 0 and in order.
    for (int i = 0; i < 1200; ++i) {
        const QByteArray text = QByteArray::number(i) + QByteArray(1024, 'z');
        many += statusLine(text) + crlf;
        manyExpected << QStringLiteral("0:") + QString::fromLatin1(text);
    }
    QTest::newRow("chunk of many lines beyond the bound") << QByteArrayList{many} << manyExpected;
}

void TestStreamParser::cutting()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, expected);

    // One parser serves all chunks of a row, since the bytes of an unfinished line are carried
    // from one parse call to the next.
    CStreamParser parser;
    QStringList got;
    for (int i = 0; i < chunks.size(); ++i) {
        for (const CStatus &status : parser.parse(chunks.at(i).toStdString()))
            got << QString::number(i) + QLatin1Char(':') + latin1(status.text());
    }
    QCOMPARE(got, expected);
}

void TestStreamParser::fields()
{
    // Covers escaped slashes, escaped quotes and a unicode escape in the text, escaped quotes in
    // the name, and extra user members plus a member after the user object, which the parser must
    // skip.
    const QByteArray line =
        "{\"created_at\":\"Fri Sep 07 16:35:24 +0000 2012\",\"text\":\"see http:\\/\\/t.co\\/x \\\"caf\\u00e9\\\"\","
        "\"user\":{\"id\":5,\"name\":\"Maggie \\\"M\\\" U\",\"screen_name\":\"mutgoff\","
        "\"profile_image_url\":\"http:\\/\\/a0.twimg.com\\/p\\/m_normal.jpg\",\"lang\":\"en\"},\"id\":7}";
    CStreamParser parser;
    const std::vector<CStatus> statuses = parser.parse((headers + line + crlf).toStdString());
    // The single call carries the head and the full line with its CRLF, so exactly one status is
    // due.
    QCOMPARE(statuses.size(), std::size_t(1));
    const CStatus &s = statuses.front();
    QCOMPARE(s.createdAt(), std::string("Fri Sep 07 16:35:24 +0000 2012"));
    // The text keeps every escape; only the image address loses its "\/".
    QCOMPARE(s.text(), std::string("see http:\\/\\/t.co\\/x \\\"caf\\u00e9\\\""));
    QCOMPARE(s.name(), std::string("Maggie \\\"M\\\" U"));
    QCOMPARE(s.screenName(), std::string("mutgoff"));
    QCOMPARE(s.profileImageUrl(), std::string("http://a0.twimg.com/p/m_normal.jpg"));
    QVERIFY(s.isComplete());
}

void TestStreamParser::unescapeSlashes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("no escape") << QByteArray("http://a.b/c \\n") << QByteArray("http://a.b/c \\n");
    QTest::newRow("escaped slashes") << QByteArray("http:\\/\\/a.b\\/c") << QByteArray("http://a.b/c");
    // Three backslashes before a slash give a/b, so the whole run before the slash is removed, not
    // only one backslash.
    QTest::newRow("run of backslashes before a slash") << QByteArray("a\\\\\\/b") << QByteArray("a/b");
    // Backslashes not followed by a slash are kept as they are.
    QTest::newRow("backslash before another byte") << QByteArray("a\\\\b\\\"") << QByteArray("a\\\\b\\\"");
    // A backslash at the very end is kept, and nothing is read past the end.
    QTest::newRow("trailing backslash") << QByteArray("a\\/b\\") << QByteArray("a/b\\");
}

void TestStreamParser::unescapeSlashes()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(CStatusUtil().unescapeSlashes(text.toStdString())), expected);
}

void TestStreamParser::timeFromCreatedAt_data()
{
    QTest::addColumn<QByteArray>("createdAt");
    QTest::addColumn<int>("expected");
    QTest::newRow("stream form") << QByteArray("Wed Aug 27 13:08:45 +0000 2008") << 1219842525;
    // The same value as with +0000, so the offset field is not applied.
    QTest::newRow("another offset field") << QByteArray("Wed Aug 27 13:08:45 -0700 2008") << 1219842525;
    // Fewer than six blank-separated fields give 0.
    QTest::newRow("five fields") << QByteArray("Wed Aug 27 13:08:45 +0000") << 0;
    QTest::newRow("one field") << QByteArray("Wed") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    // A doubled blank adds an empty field and shifts every later field by one, and the row expects
    // 0.
    QTest::newRow("doubled blank moves the clock") << QByteArray("Wed Aug  27 13:08:45 +0000 2008") << 0;
    // A clock of only hours and minutes gives 0 here, even though makeTime from texts accepts it.
    QTest::newRow("clock of two fields") << QByteArray("Wed Aug 27 13:08 +0000 2008") << 0;
}

void TestStreamParser::timeFromCreatedAt()
{
    QFETCH(QByteArray, createdAt);
    QFETCH(int, expected);

    CStatusUtil util;
    // A full text first, so tokens left from it cannot stand in for missing ones.
    util.timeFromCreatedAt("Mon Jan 02 03:04:05 +0000 2006");
    QCOMPARE(util.timeFromCreatedAt(createdAt.toStdString()), expected);

    CStatus status;
    // statusTime works from the status's createdAt and must agree with CStatusUtil on every row.
    status.setCreatedAt(createdAt.toStdString());
    QCOMPARE(statusTime(status), expected);
}

void TestStreamParser::realStatuses_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("chunkSize");
    // A skip here, not an empty table: QtTest aborts a test whose table has no rows.
    if (const QString absent = TestSupport::sharedDataAbsence(); !absent.isEmpty())
        QSKIP(qPrintable(absent));
    // Each file is run whole (size 0) and in chunks of 1, 7 and 4096 bytes, so lines are cut at
    // many different points.
    for (const char *file : {"tweetstream-statuses.jsonl", "twitter4j-streamingapi-testcase.txt"}) {
        for (int size : {0, 1, 7, 4096}) {
            const QByteArray row = QByteArray(file) + (size ? ", chunks of " + QByteArray::number(size) : ", whole");
            QTest::newRow(row.constData()) << QString::fromLatin1(file) << size;
        }
    }
}

void TestStreamParser::realStatuses()
{
    QFETCH(QString, file);
    QFETCH(int, chunkSize);

    QFile data(TestSupport::sharedDataPath(file));
    QVERIFY2(data.open(QIODevice::ReadOnly), qPrintable(data.fileName()));
    QByteArray stream = headers;
    QList<Reference> expected;
    for (const QByteArray &line : data.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // Every non-empty line is streamed, including those that are not expected to yield a
        // status.
        stream += line + crlf;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        // Lines without a user object, or with any of the five strings empty or not a string, are
        // left out of expected, matching the cutting rows where such lines are dropped.
        if (!object.value(QStringLiteral("user")).isObject())
            continue;
        const QJsonObject user = object.value(QStringLiteral("user")).toObject();
        Reference r{line,
                    object.value(QStringLiteral("created_at")).toString(),
                    object.value(QStringLiteral("text")).toString(),
                    user.value(QStringLiteral("name")).toString(),
                    user.value(QStringLiteral("screen_name")).toString(),
                    user.value(QStringLiteral("profile_image_url")).toString()};
        if (!r.createdAt.isEmpty() && !r.text.isEmpty() && !r.name.isEmpty() && !r.screenName.isEmpty()
            && !r.profileImageUrl.isEmpty())
            expected << r;
    }
    // Guards against a file that yields no expected statuses, which would let the loop below pass
    // vacuously.
    QVERIFY(!expected.isEmpty());

    CStreamParser parser;
    std::vector<CStatus> got;
    // A size of 0 sends the whole stream in one call.
    const qsizetype step = chunkSize ? chunkSize : stream.size();
    for (qsizetype at = 0; at < stream.size(); at += step) {
        for (const CStatus &status : parser.parse(stream.mid(at, step).toStdString()))
            got.push_back(status);
    }

    // The i-th expected line must correspond to the i-th returned status, so both the count and
    // the order must match.
    QCOMPARE(got.size(), std::size_t(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        const Reference &r = expected.at(i);
        const CStatus &s = got.at(std::size_t(i));
        // The parser hands back raw text with its escapes kept, so each field is compared with the
        // raw member found in the line, not with the decoded value.
        QCOMPARE(QByteArray::fromStdString(s.createdAt()), rawMember(r.line, "created_at", r.createdAt));
        QCOMPARE(QByteArray::fromStdString(s.text()), rawMember(r.line, "text", r.text));
        QCOMPARE(QByteArray::fromStdString(s.name()), rawMember(r.line, "name", r.name));
        QCOMPARE(QByteArray::fromStdString(s.screenName()), rawMember(r.line, "screen_name", r.screenName));
        // For the image address, the raw member has its \/ pairs turned into / before the
        // comparison, as the parser does for that field alone.
        QCOMPARE(QByteArray::fromStdString(s.profileImageUrl()),
                 rawMember(r.line, "profile_image_url", r.profileImageUrl).replace("\\/", "/"));
    }
}

TRESSOLY_TEST_MAIN(TestStreamParser)
#include "tst_streamparser.moc"
