/*
 * Checks the small text helpers beside the stream code. CStringTokenizer is tested on splitting,
 * on the order of setText and setDelimiter, and on empty input. CTimeUtil is tested on duration
 * formatting, month lookup and makeTime from numbers or texts. CConvert is tested on digit checks,
 * saturating unsigned parsing, atoi-style reading and toString. Expected times come from QDateTime
 * through utcSeconds rather than hard-coded seconds. Each makeTime test sets the process zone
 * first: UTC for the plain rows, and Europe/London to show how makeTime treats daylight saving.
 */
#include "TestMain.h"
#include "TestSupport.h"

#include "util/CConvert.h"
#include "util/CStringTokenizer.h"
#include "util/CTimeUtil.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

#include <ctime>
#include <limits>

namespace {
// Reads tokens by index from 0 to count()-1, so an empty result means count() was 0.
QStringList tokensOf(const CStringTokenizer &tokenizer)
{
    QStringList tokens;
    for (int i = 0; i < tokenizer.count(); ++i)
        tokens << QString::fromStdString(tokenizer.token(i));
    return tokens;
}

// Reference seconds computed by QDateTime in UTC, independent of CTimeUtil and of the process
// zone.
qint64 utcSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc())
        .toSecsSinceEpoch();
}
} // namespace

class TestTextUtils : public QObject
{
    Q_OBJECT

private slots:
    void tokenizerSplits_data();
    void tokenizerSplits();
    void tokenizerKeepsTokensWithoutTextOrDelimiter();
    void tokenizerDefaultsToBlankAndGuardsIndex();

    void formatDuration_data();
    void formatDuration();
    void monthFromName_data();
    void monthFromName();

    void isNumeric_data();
    void isNumeric();
    void parseInt_data();
    void parseInt();
    void toIntReadsLikeAtoi();
    void toString_data();
    void toString();

    void makeTimeFromNumbers_data();
    void makeTimeFromNumbers();
    void makeTimeFromTexts_data();
    void makeTimeFromTexts();
    void makeTimeReadsStandardTimeInSummer_data();
    void makeTimeReadsStandardTimeInSummer();
};

void TestTextUtils::tokenizerSplits_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tokens");

    // Written with ","; every row is run for each delimiter the system uses.
    struct Row
    {
        const char *name;
        const char *text;
        QStringList tokens;
    };
    // A trailing delimiter adds no final empty token, but a leading or doubled one does: "a,b,"
    // gives two tokens, "a,," gives a and one empty token, and "," gives a single empty token.
    const Row rows[] = {
        {"three pieces", "a,b,c", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"empty middle", "a,,b", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"trailing delimiter", "a,b,", {QStringLiteral("a"), QStringLiteral("b")}},
        {"two trailing delimiters", "a,,", {QStringLiteral("a"), QString()}},
        {"leading delimiter", ",a", {QString(), QStringLiteral("a")}},
        {"lone delimiter", ",", {QString()}},
        {"no delimiter", "abc", {QStringLiteral("abc")}},
        {"longer pieces", "#news,weather", {QStringLiteral("#news"), QStringLiteral("weather")}},
    };
    // The chosen delimiter replaces every comma in the row text, so with a blank "a,b,c" becomes
    // "a b c".
    for (const char *delimiter : {",", " ", ":", "-"}) {
        for (const Row &row : rows) {
            QString text = QString::fromLatin1(row.text);
            text.replace(QLatin1Char(','), QLatin1String(delimiter));
            QTest::addRow("'%s' %s", delimiter, row.name) << QString::fromLatin1(delimiter) << text << row.tokens;
        }
    }
}

void TestTextUtils::tokenizerSplits()
{
    QFETCH(QString, delimiter);
    QFETCH(QString, text);
    QFETCH(QStringList, tokens);

    // With the delimiter set first, the text is cut as soon as it is set.
    CStringTokenizer delimiterFirst;
    delimiterFirst.setDelimiter(delimiter.toStdString());
    delimiterFirst.setText(text.toStdString());
    QCOMPARE(tokensOf(delimiterFirst), tokens);

    // The text first is split at the blank, then again at the delimiter.
    CStringTokenizer textFirst;
    textFirst.setText(text.toStdString());
    textFirst.setDelimiter(delimiter.toStdString());
    QCOMPARE(tokensOf(textFirst), tokens);
}

void TestTextUtils::tokenizerKeepsTokensWithoutTextOrDelimiter()
{
    CStringTokenizer fresh;
    fresh.setText("");
    // A fresh tokenizer given empty text has no tokens.
    QCOMPARE(fresh.count(), 0);

    const QStringList held{QStringLiteral("a"), QStringLiteral("b")};
    CStringTokenizer tokenizer;
    tokenizer.setDelimiter(",");
    tokenizer.setText("a,b");
    // Empty text leaves the earlier tokens in place rather than clearing them.
    tokenizer.setText("");
    QCOMPARE(tokensOf(tokenizer), held);
    // An empty delimiter keeps them as well.
    tokenizer.setDelimiter("");
    QCOMPARE(tokensOf(tokenizer), held);
    // Without a delimiter a new text is stored but not cut; the next delimiter cuts it.
    tokenizer.setText("x,y,z");
    QCOMPARE(tokensOf(tokenizer), held);
    tokenizer.setDelimiter(",");
    QCOMPARE(tokensOf(tokenizer), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
}

void TestTextUtils::tokenizerDefaultsToBlankAndGuardsIndex()
{
    CStringTokenizer tokenizer;
    // No delimiter is set, so the text is split at the blank.
    tokenizer.setText("2011 Sep");
    QCOMPARE(tokensOf(tokenizer), (QStringList{QStringLiteral("2011"), QStringLiteral("Sep")}));

    // An index below zero, or at or past count(), gives an empty string.
    QCOMPARE(tokenizer.token(-1), std::string());
    QCOMPARE(tokenizer.token(2), std::string());
    QCOMPARE(tokenizer.token(1000), std::string());
}

void TestTextUtils::formatDuration_data()
{
    QTest::addColumn<uint>("seconds");
    QTest::addColumn<QString>("text");

    const uint minute = 60, hour = 3600, day = 86400, week = 604800;
    // Zero gives an empty string, not 0s.
    QTest::newRow("zero") << 0u << QString();
    QTest::newRow("59 seconds") << 59u << QStringLiteral("59s");
    QTest::newRow("one minute") << minute << QStringLiteral("1m");
    QTest::newRow("one hour") << hour << QStringLiteral("1h");
    // Units that are zero are left out, so a day plus a minute reads 1d 1m, with no 0h.
    QTest::newRow("day and minute") << day + minute << QStringLiteral("1d 1m");
    QTest::newRow("day hour minute second") << day + hour + minute + 1 << QStringLiteral("1d 1h 1m 1s");
    QTest::newRow("one week") << week << QStringLiteral("1w");
    QTest::newRow("every unit") << week + day + hour + minute + 1 << QStringLiteral("1w 1d 1h 1m 1s");
    QTest::newRow("many weeks") << 3 * week + 6 * day + 23 * hour + 59 * minute + 59
                                << QStringLiteral("3w 6d 23h 59m 59s");
    // Weeks are the largest unit. 4294967295 s splits into 7101w (4294684800 s), leaving 282495 s,
    // which is 3d (259200), 6h (21600), 28m (1680) and 15s.
    QTest::newRow("largest count") << std::numeric_limits<uint>::max() << QStringLiteral("7101w 3d 6h 28m 15s");
}

void TestTextUtils::formatDuration()
{
    QFETCH(uint, seconds);
    QFETCH(QString, text);
    QCOMPARE(CTimeUtil().formatDuration(seconds), text);
}

void TestTextUtils::monthFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("month");

    const char *names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        QTest::newRow(names[i]) << QString::fromLatin1(names[i]) << i + 1;
    // Any name other than the twelve exact three-letter forms gives 12, including lower case,
    // empty and full names.
    QTest::newRow("lower case") << QStringLiteral("jan") << 12;
    QTest::newRow("empty") << QString() << 12;
    QTest::newRow("long name") << QStringLiteral("January") << 12;
    QTest::newRow("not a month") << QStringLiteral("xyz") << 12;
}

void TestTextUtils::monthFromName()
{
    QFETCH(QString, name);
    QFETCH(int, month);
    QCOMPARE(CTimeUtil().monthFromName(name.toStdString()), month);
}

void TestTextUtils::isNumeric_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("numeric");

    // Empty text counts as numeric.
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("leading zero") << QByteArray("0123") << true;
    QTest::newRow("digits then letter") << QByteArray("12a") << false;
    QTest::newRow("month name") << QByteArray("Aug") << false;
    QTest::newRow("sign") << QByteArray("-5") << false;
    QTest::newRow("blank") << QByteArray("1 2") << false;
    // The check ends at the first NUL, so the letters after it are never examined.
    QTest::newRow("stops at NUL") << QByteArray("12\0ab", 5) << true;
    // Bytes outside ASCII are not digits.
    QTest::newRow("non-ASCII") << QByteArray("\xd9\xa1") << false;
}

void TestTextUtils::isNumeric()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, numeric);
    QCOMPARE(CConvert().isNumeric(text.toStdString()), numeric);
}

void TestTextUtils::parseInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint32>("value");

    QTest::newRow("ten zeros") << QByteArray("0000000000") << 0u;
    // Reading stops at the first non-digit, so trailing letters are ignored.
    QTest::newRow("digits then letters") << QByteArray("12ab") << 12u;
    QTest::newRow("file name time") << QByteArray("1325376000.xml") << 1325376000u;
    // Leading blanks are skipped.
    QTest::newRow("leading blanks") << QByteArray("  42") << 42u;
    QTest::newRow("letters") << QByteArray("abc") << 0u;
    QTest::newRow("largest") << QByteArray("4294967295") << 4294967295u;
    // Values past 4294967295 saturate at it rather than wrapping; 4294967296 would otherwise wrap
    // to 0.
    QTest::newRow("one above largest") << QByteArray("4294967296") << 4294967295u;
    QTest::newRow("far above largest") << QByteArray("123456789012345678901234567890") << 4294967295u;
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("blanks only") << QByteArray(" \t ") << 0u;
    // A minus sign gives 0 rather than a wrapped large value.
    QTest::newRow("negative") << QByteArray("-1") << 0u;
}

void TestTextUtils::parseInt()
{
    QFETCH(QByteArray, text);
    QFETCH(quint32, value);
    QCOMPARE(CConvert().parseInt(text.toStdString()), value);
}

void TestTextUtils::toIntReadsLikeAtoi()
{
    const CConvert convert;
    // "08" gives 8, so a leading zero is not read as octal. Leading blanks, a sign and trailing
    // letters are handled as atoi handles them.
    QCOMPARE(convert.toInt("08"), 8);
    QCOMPARE(convert.toInt(" -17x"), -17);
    QCOMPARE(convert.toInt("Aug"), 0);
}

void TestTextUtils::toString_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    const CConvert c;
    auto row = [](const char *name, const std::string &text, const char *expected) {
        QTest::newRow(name) << QByteArray::fromStdString(text) << QByteArray(expected);
    };
    row("unsigned 32-bit largest", c.toString(4294967295ul), "4294967295");
    row("unsigned int", c.toString(7u), "7");
    row("negative int", c.toString(-5), "-5");
    row("int zero", c.toString(0), "0");
    row("negative long", c.toString(-1234567L), "-1234567");
    // A char prints as its character, not as its numeric code.
    row("char", c.toString('A'), "A");
    row("unsigned char", c.toString(static_cast<unsigned char>('z')), "z");
    row("double half", c.toString(2.5), "2.5");
    // Doubles print with six significant digits and no trailing zeros, as 0.333333 and 100 show.
    row("double third", c.toString(1.0 / 3.0), "0.333333");
    row("double hundred", c.toString(100.0), "100");
    row("float", c.toString(0.25f), "0.25");
}

void TestTextUtils::toString()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(text, expected);
}

void TestTextUtils::makeTimeFromNumbers_data()
{
    QTest::addColumn<QList<int>>("fields"); // day, month, year, hour, minute, second
    QTest::addColumn<qint64>("expected");

    QTest::newRow("summer day") << QList<int>{27, 8, 2008, 13, 8, 45} << utcSeconds(2008, 8, 27, 13, 8, 45);
    QTest::newRow("epoch") << QList<int>{1, 1, 1970, 0, 0, 0} << qint64(0);
    // Out-of-range fields are normalized. Month 0 rolls back to December of the year before, and
    // day 0 becomes the last day of the previous month, 29 February in 2008.
    QTest::newRow("month 0 is December before") << QList<int>{27, 0, 2008, 0, 0, 0}
                                                << utcSeconds(2007, 12, 27, 0, 0, 0);
    QTest::newRow("day 0 is last of month before") << QList<int>{0, 3, 2008, 0, 0, 0}
                                                   << utcSeconds(2008, 2, 29, 0, 0, 0);
    QTest::newRow("minute 60 is next hour") << QList<int>{1, 1, 2012, 10, 60, 0} << utcSeconds(2012, 1, 1, 11, 0, 0);
    // The result must fit a signed 32-bit count. 2147483647 is the largest value, and one second
    // later gives -1.
    QTest::newRow("last 32-bit second") << QList<int>{19, 1, 2038, 3, 14, 7} << qint64(2147483647);
    // Past 32 bits a cast would wrap to a plausible time (2^32 to the epoch itself).
    QTest::newRow("first second past 32 bits") << QList<int>{19, 1, 2038, 3, 14, 8} << qint64(-1);
    QTest::newRow("2^32 seconds, not the epoch") << QList<int>{7, 2, 2106, 6, 28, 16} << qint64(-1);
    // -2147483648 is the lowest value accepted; one second earlier gives -1.
    QTest::newRow("first 32-bit second") << QList<int>{13, 12, 1901, 20, 45, 52} << qint64(-2147483648LL);
    QTest::newRow("second before 32 bits") << QList<int>{13, 12, 1901, 20, 45, 51} << qint64(-1);
    // A year too low to represent also gives -1.
    QTest::newRow("lowest year") << QList<int>{1, 1, std::numeric_limits<int>::min(), 0, 0, 0} << qint64(-1);
}

void TestTextUtils::makeTimeFromNumbers()
{
    QFETCH(QList<int>, fields);
    QFETCH(qint64, expected);
    // makeTime reads the process zone, so it is set again in each test that depends on it.
    TestSupport::setZone("UTC");
    QCOMPARE(CTimeUtil().makeTime(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]), expected);
}

void TestTextUtils::makeTimeFromTexts_data()
{
    QTest::addColumn<QByteArray>("day");
    QTest::addColumn<QByteArray>("month");
    QTest::addColumn<QByteArray>("year");
    QTest::addColumn<QByteArray>("clock");
    QTest::addColumn<qint64>("expected");

    const qint64 stamp = utcSeconds(2008, 8, 27, 13, 8, 45);
    QTest::newRow("month name") << QByteArray("27") << QByteArray("Aug") << QByteArray("2008")
                                << QByteArray("13:08:45") << stamp;
    QTest::newRow("month number") << QByteArray("27") << QByteArray("8") << QByteArray("2008")
                                  << QByteArray("13:08:45") << stamp;
    QTest::newRow("leading zero day") << QByteArray("07") << QByteArray("Sep") << QByteArray("2012")
                                      << QByteArray("16:35:24") << utcSeconds(2012, 9, 7, 16, 35, 24);
    // Empty text passes isNumeric and reads as 0, so the month becomes 0 and rolls back to
    // December 2007. "Foo" fails isNumeric and goes through monthFromName, which gives 12, so it
    // stays in 2008.
    QTest::newRow("empty month is December before")
        << QByteArray("27") << QByteArray() << QByteArray("2008") << QByteArray("13:08:45")
        << utcSeconds(2007, 12, 27, 13, 8, 45);
    QTest::newRow("unknown month is December") << QByteArray("27") << QByteArray("Foo") << QByteArray("2008")
                                               << QByteArray("13:08:45") << utcSeconds(2008, 12, 27, 13, 8, 45);
    // Missing clock fields count as zero: 13:08 gives 0 seconds, 13 gives 13:00:00, and an empty
    // clock gives midnight.
    QTest::newRow("clock without seconds") << QByteArray("27") << QByteArray("Aug") << QByteArray("2008")
                                           << QByteArray("13:08") << utcSeconds(2008, 8, 27, 13, 8, 0);
    QTest::newRow("clock of hours only") << QByteArray("27") << QByteArray("Aug") << QByteArray("2008")
                                         << QByteArray("13") << utcSeconds(2008, 8, 27, 13, 0, 0);
    QTest::newRow("empty clock") << QByteArray("27") << QByteArray("Aug") << QByteArray("2008") << QByteArray()
                                 << utcSeconds(2008, 8, 27, 0, 0, 0);
}

void TestTextUtils::makeTimeFromTexts()
{
    QFETCH(QByteArray, day);
    QFETCH(QByteArray, month);
    QFETCH(QByteArray, year);
    QFETCH(QByteArray, clock);
    QFETCH(qint64, expected);
    TestSupport::setZone("UTC");
    QCOMPARE(CTimeUtil().makeTime(day.toStdString(), month.toStdString(), year.toStdString(), clock.toStdString()),
             expected);
}

void TestTextUtils::makeTimeReadsStandardTimeInSummer_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("laterThanWallClock");

    QTest::newRow("summer") << QDate(2008, 8, 27) << qint64(3600);
    QTest::newRow("winter") << QDate(2008, 1, 15) << qint64(0);
}

void TestTextUtils::makeTimeReadsStandardTimeInSummer()
{
    QFETCH(QDate, date);
    QFETCH(qint64, laterThanWallClock);
    // Europe/London observes daylight saving, so its summer and winter rows differ.
    TestSupport::setZone("Europe/London");

    const QTime clock(13, 8, 45);
    // What the local wall clock shows as 13:08:45 on that day, daylight saving included.
    const qint64 wallClock = QDateTime(date, clock, QTimeZone(QByteArrayLiteral("Europe/London"))).toSecsSinceEpoch();
    // The same fields given to makeTime. In summer it returns an instant an hour later than the
    // wall clock, so it reads the fields as standard time; in winter the two agree.
    const int made = CTimeUtil().makeTime(date.day(), date.month(), date.year(), clock.hour(), clock.minute(),
                                          clock.second());
    QCOMPARE(made - wallClock, laterThanWallClock);
}

TRESSOLY_TEST_MAIN(TestTextUtils)
#include "tst_textutils.moc"
