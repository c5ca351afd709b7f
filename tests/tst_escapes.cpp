// The one reading of the stream's escapes, and the line breaks of a received
// text in HTML. Every row that is a valid JSON string is also read by
// QJsonDocument, and the two readings must agree.
#include "TestMain.h"

#include "util/CHtml.h"
#include "util/CJsonEscapes.h"

#include "JsonStringReading.h"

#include <QtTest>

class TestEscapes : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data();
    void resolve();
    void breakLines_data();
    void breakLines();
};

void TestEscapes::resolve_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("characters");
    QTest::addColumn<QString>("references");

    const QString nothing = QStringLiteral("no escapes at all");
    QTest::newRow("plain") << nothing << nothing << nothing;
    QTest::newRow("line break") << QStringLiteral("one\\ntwo") << QStringLiteral("one\ntwo") << QStringLiteral("one\ntwo");
    QTest::newRow("CR LF, tab") << QStringLiteral("a\\r\\nb\\tc") << QStringLiteral("a\r\nb\tc") << QStringLiteral("a\r\nb\tc");
    QTest::newRow("backspace, form feed") << QStringLiteral("\\b\\f") << QStringLiteral("\b\f") << QStringLiteral("\b\f");
    QTest::newRow("quote, slash") << QStringLiteral("say \\\"hi\\\" a\\/b") << QStringLiteral("say \"hi\" a/b")
                                  << QStringLiteral("say \"hi\" a/b");
    // The doubled backslash is read first, so the n after it is plain text.
    QTest::newRow("escaped backslash before n") << QStringLiteral("\\\\n") << QStringLiteral("\\n")
                                                << QStringLiteral("\\n");
    QTest::newRow("escaped backslash before u") << QStringLiteral("\\\\u00e9") << QStringLiteral("\\u00e9")
                                                << QStringLiteral("\\u00e9");
    // The first two backslashes make one backslash and the third starts \n, giving a backslash and
    // then a line break.
    QTest::newRow("three backslashes and n") << QStringLiteral("\\\\\\n") << QStringLiteral("\\\n")
                                             << QStringLiteral("\\\n");
    QTest::newRow("lower-case hex") << QStringLiteral("caf\\u00e9") << QStringLiteral("caf\u00e9")
                                    << QStringLiteral("caf&#233;");
    QTest::newRow("upper-case hex") << QStringLiteral("caf\\u00E9 \\u00C9") << QStringLiteral("caf\u00e9 \u00c9")
                                    << QStringLiteral("caf&#233; &#201;");
    QTest::newRow("escaped markup") << QStringLiteral("\\u003cb\\u003e") << QStringLiteral("<b>")
                                    << QStringLiteral("&#60;b&#62;");
    // A high half followed by a low half is one character, and in References it is one reference
    // for the pair, not two.
    QTest::newRow("surrogate pair") << QStringLiteral("\\ud83d\\ude33!") << QString::fromUtf8("\xF0\x9F\x98\xB3!")
                                    << QStringLiteral("&#128563;!");
    QTest::newRow("surrogate pair, upper case") << QStringLiteral("\\uD83D\\uDE00") << QString::fromUtf8("\xF0\x9F\x98\x80")
                                                << QStringLiteral("&#128512;");
    // A lone half, high or low, becomes U+FFFD, which is &#65533;.
    QTest::newRow("lone high half") << QStringLiteral("a\\ud83db") << QStringLiteral("a\uFFFDb")
                                    << QStringLiteral("a&#65533;b");
    QTest::newRow("lone low half") << QStringLiteral("\\ude00") << QStringLiteral("\uFFFD") << QStringLiteral("&#65533;");
    // The high half becomes U+FFFD, and the following escape is read on its own.
    QTest::newRow("high half before an escape that is no low half")
        << QStringLiteral("\\ud83d\\u0041") << QStringLiteral("\uFFFDA") << QStringLiteral("&#65533;&#65;");
    // The first high half is replaced, and the second pairs with the low half.
    QTest::newRow("two high halves, then a low one")
        << QStringLiteral("\\ud83d\\ud83d\\ude00") << QString::fromUtf8("\xEF\xBF\xBD\xF0\x9F\x98\x80")
        << QStringLiteral("&#65533;&#128512;");
    QTest::newRow("zero") << QStringLiteral("a\\u0000b") << QStringLiteral("a") + QChar(0) + QStringLiteral("b")
                          << QStringLiteral("a&#0;b");
    // Not valid JSON: read on as written, so QJsonDocument has no say.
    QTest::newRow("cut escape at the end") << QStringLiteral("abc\\u00e") << QStringLiteral("abc\\u00e")
                                           << QStringLiteral("abc\\u00e");
    QTest::newRow("backslash at the end") << QStringLiteral("abc\\") << QStringLiteral("abc\\")
                                          << QStringLiteral("abc\\");
    // Non-hex digits leave the escape as written, and the escapes after it are still read.
    QTest::newRow("not hex, later escape read") << QStringLiteral("\\u00zz \\u00e9\\n")
                                                << QStringLiteral("\\u00zz \u00e9\n") << QStringLiteral("\\u00zz &#233;\n");
    // An unknown letter keeps its backslash, while the \n after it is still read.
    QTest::newRow("unknown escape") << QStringLiteral("\\x\\q\\n") << QStringLiteral("\\x\\q\n")
                                    << QStringLiteral("\\x\\q\n");
    // The high half is replaced, and the cut low escape stays as text.
    QTest::newRow("half of a pair cut") << QStringLiteral("\\ud83d\\ude0") << QStringLiteral("\uFFFD\\ude0")
                                        << QStringLiteral("&#65533;\\ude0");
}

void TestEscapes::resolve()
{
    QFETCH(QString, text);
    QFETCH(QString, characters);
    QFETCH(QString, references);

    // The one-argument call gives the default form, the characters themselves.
    QCOMPARE(CJsonEscapes::resolve(text), characters);
    QCOMPARE(CJsonEscapes::resolve(text, CJsonEscapes::Form::References), references);

    // Where the text is a JSON string, JSON's own reader gives the same text.
    if (const std::optional<QString> json = jsonStringReading(text.toUtf8()))
        QCOMPARE(*json, characters);
}

void TestEscapes::breakLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    QTest::newRow("none") << QStringLiteral("one line") << QStringLiteral("one line");
    QTest::newRow("LF") << QStringLiteral("a\nb") << QStringLiteral("a<br />b");
    // Only CR followed by LF is joined into one break, so CR alone is one break and LF CR is two.
    QTest::newRow("CR LF is one break") << QStringLiteral("a\r\nb") << QStringLiteral("a<br />b");
    QTest::newRow("CR alone") << QStringLiteral("a\rb") << QStringLiteral("a<br />b");
    QTest::newRow("LF CR is two") << QStringLiteral("a\n\rb") << QStringLiteral("a<br /><br />b");
    QTest::newRow("blank lines kept") << QStringLiteral("\n\na\n") << QStringLiteral("<br /><br />a<br />");
    // Each tab becomes one blank, a trailing one included.
    QTest::newRow("tab is a blank") << QStringLiteral("a\tb\t") << QStringLiteral("a b ");
}

void TestEscapes::breakLines()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(CHtml::breakLines(text), html);
}

TRESSOLY_TEST_MAIN(TestEscapes)
#include "tst_escapes.moc"
