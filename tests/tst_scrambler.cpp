/*
 * Tests CScrambler and CShiftCipher, which share the 97-character SCRAMBLER_ALPHABET. Encoding
 * writes each UTF-16 unit as a decimal number, separates the numbers with commas, and then shifts
 * every character found in the alphabet. The shift is the key character's position plus one, and
 * the key is the key phrase in that same decimal form, cycled from its start for each text.
 * Decoding subtracts the same shift and then reads the numbers back into units. The encoded and
 * decoded helpers make a new scrambler for each call, while keyRestartsWithEveryField reuses one
 * scrambler across several texts.
 */
#include "TestMain.h"

#include "util/CScrambler.h"
#include "util/CShiftCipher.h"

#include <QSet>
#include <QtTest>

namespace {
// The phrase that encoded and decoded use unless a test passes another.
const QString keyPhrase = QStringLiteral("Gavroqen");

// Returns the stored form: the text's decimal codes, shifted.
QString encoded(const QString &value, const QString &phrase = keyPhrase)
{
    CScrambler scrambler;
    scrambler.setKeyPhrase(phrase);
    scrambler.setText(value);
    scrambler.encode();
    return scrambler.text();
}

// Reverses encoded; it needs the same phrase to give back the value.
QString decoded(const QString &stored, const QString &phrase = keyPhrase)
{
    CScrambler scrambler;
    scrambler.setKeyPhrase(phrase);
    scrambler.setText(stored);
    scrambler.decode();
    return scrambler.text();
}
} // namespace

class TestScrambler : public QObject
{
    Q_OBJECT

private slots:
    void alphabetIsFixedAscii();
    void roundTrip_data();
    void roundTrip();
    void storedFormFollowsTheTable();
    void decimalCodeForm();
    void decodeSkipsEmptyAndDropsNonNumbers();
    void keyRestartsWithEveryField();
    void lengthDoesNotDependOnKeyPhrase_data();
    void lengthDoesNotDependOnKeyPhrase();
    void charactersOutsideTheAlphabetStay();
    void emptyKeyLeavesTextUnshifted();
};

void TestScrambler::alphabetIsFixedAscii()
{
    // There are 97 characters in all, and the QSet check below proves none repeats.
    QCOMPARE(SCRAMBLER_ALPHABET.size(), 97);
    QSet<QChar> distinct;
    for (const QChar c : SCRAMBLER_ALPHABET) {
        // ASCII only, and nothing that text-mode file access would eat.
        QVERIFY(c.unicode() < 128);
        QVERIFY(c != QLatin1Char('\r') && c != QLatin1Char('\n'));
        distinct.insert(c);
    }
    QCOMPARE(distinct.size(), 97);
    // The digits and the comma must be in the alphabet, because the code form made of them is what
    // gets shifted.
    for (const QChar c : QStringLiteral("0123456789,"))
        QVERIFY(SCRAMBLER_ALPHABET.contains(c));
    // Both classes must report the same table, or shifting with one and undoing with the other
    // would not match.
    QCOMPARE(CShiftCipher().alphabet(), SCRAMBLER_ALPHABET);
    QCOMPARE(CScrambler().alphabet(), SCRAMBLER_ALPHABET);
}

void TestScrambler::roundTrip_data()
{
    QTest::addColumn<QString>("value");

    QTest::newRow("empty") << QString();
    QTest::newRow("user id") << QStringLiteral("tressoly_user");
    QTest::newRow("double quotes") << QStringLiteral("pa\"ss\"word");
    QTest::newRow("line feeds") << QStringLiteral("line one\nline two\n");
    QTest::newRow("carriage return and tab") << QStringLiteral("a\r\tb");
    QTest::newRow("commas and digits") << QStringLiteral("97,98,,99");
    QTest::newRow("outside ASCII") << QStringLiteral("Gr\u00fc\u00dfe \u5bc6\u7801");
    // A code point beyond the BMP is stored as its two surrogate units, each as its own number.
    QTest::newRow("beyond the BMP") << QString::fromUtf8("x\xf0\x9f\x98\x80y");
    // The NUL unit gives the single digit "0" and 0xFFFF gives "65535", the shortest and longest
    // numbers.
    QTest::newRow("NUL and top code unit") << (QString(QChar(0)) + QChar(0xFFFF));
}

void TestScrambler::roundTrip()
{
    QFETCH(QString, value);

    const QString stored = encoded(value);
    int digits = 0;
    for (const QChar unit : value)
        digits += int(QString::number(unit.unicode()).size());
    // Each unit's decimal digits plus one comma between neighbours, since the shift changes no
    // length: "abc" gives 2+2+2 digits and 2 commas, which is 8, the length of "97,98,99".
    const int expectedLength = value.isEmpty() ? 0 : digits + int(value.size()) - 1;
    QCOMPARE(stored.size(), expectedLength);
    // The stored form contains nothing but alphabet characters, whatever the value held.
    for (const QChar c : stored)
        QVERIFY(SCRAMBLER_ALPHABET.contains(c));

    const QString back = decoded(stored);
    QCOMPARE(back, value);
    QCOMPARE(back.size(), value.size()); // a surrogate pair comes back as both units
}

void TestScrambler::storedFormFollowsTheTable()
{
    // The stored form spelled out character by character for "abc" under the key phrase.
    const QString codes = QStringLiteral("97,98,99");
    // The key is the phrase's own decimal codes, so "Gavroqen" becomes this string.
    const QString key = QStringLiteral("71,97,118,114,111,113,101,110"); // "Gavroqen"
    const qsizetype n = SCRAMBLER_ALPHABET.size();
    QString expected;
    for (qsizetype k = 0; k < codes.size(); ++k) {
        // For character k, its table position t is shifted by the position m of key character k
        // mod the key length, plus one, wrapping at the table size.
        const qsizetype t = SCRAMBLER_ALPHABET.indexOf(codes.at(k));
        const qsizetype m = SCRAMBLER_ALPHABET.indexOf(key.at(k % key.size()));
        expected += SCRAMBLER_ALPHABET.at((t + m + 1) % n);
    }
    QCOMPARE(encoded(QStringLiteral("abc")), expected);
    // The shift must change the stored form, or the table check above would pass on the bare
    // codes.
    QVERIFY(expected != codes);
}

void TestScrambler::decimalCodeForm()
{
    CScrambler scrambler;
    scrambler.setKeyPhrase(QStringLiteral("abc"));
    // key() returns the phrase in decimal form, and an empty phrase gives an empty key.
    QCOMPARE(scrambler.key(), QStringLiteral("97,98,99"));
    scrambler.setKeyPhrase(QString());
    QCOMPARE(scrambler.key(), QString());

    // A key at the last place of the alphabet moves by the whole table: the shift
    // is then the identity and the code form itself shows.
    scrambler.setKey(SCRAMBLER_ALPHABET.right(1));
    scrambler.setText(QStringLiteral("abc"));
    scrambler.encode();
    QCOMPARE(scrambler.text(), QStringLiteral("97,98,99"));
}

void TestScrambler::decodeSkipsEmptyAndDropsNonNumbers()
{
    CScrambler scrambler;
    scrambler.setKeyPhrase(keyPhrase);
    scrambler.setText(QStringLiteral("97,,98,x,99"));
    // shiftAdd shifts a hand-made code form so that decode has something to undo.
    scrambler.shiftAdd();
    QVERIFY(scrambler.text() != QStringLiteral("97,,98,x,99"));
    scrambler.decode();
    // The empty field between ",," is skipped and "x" is dropped, so 97, 98 and 99 remain and
    // decode to "abc".
    QCOMPARE(scrambler.text(), QStringLiteral("abc"));

    // Codes above 16 bits keep their low 16 bits.
    scrambler.setText(QStringLiteral("65601"));
    scrambler.shiftAdd();
    scrambler.decode();
    QCOMPARE(scrambler.text(), QStringLiteral("A"));
}

void TestScrambler::keyRestartsWithEveryField()
{
    CScrambler scrambler;
    scrambler.setKeyPhrase(keyPhrase);
    QStringList stored;
    // One scrambler encodes three texts in turn, and the third must match the first, so the key
    // starts again at its first character for each text.
    for (const QString &field : {QStringLiteral("secret"), QStringLiteral("x"), QStringLiteral("secret")}) {
        scrambler.setText(field);
        scrambler.encode();
        stored << scrambler.text();
    }
    QCOMPARE(stored.at(2), stored.at(0));
    QCOMPARE(stored.at(0), encoded(QStringLiteral("secret")));

    // One scrambler reads several fields in turn, as a load does.
    scrambler.setText(stored.at(1));
    scrambler.decode();
    QCOMPARE(scrambler.text(), QStringLiteral("x"));
    scrambler.setText(stored.at(0));
    scrambler.decode();
    QCOMPARE(scrambler.text(), QStringLiteral("secret"));
}

void TestScrambler::lengthDoesNotDependOnKeyPhrase_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::newRow("default") << keyPhrase;
    QTest::newRow("one character") << QStringLiteral("k");
    QTest::newRow("long") << QStringLiteral("a much longer key phrase than the value");
    // Even a phrase outside ASCII gives a key of digits and commas, for example "233,8364", so
    // every key character has a table position.
    QTest::newRow("outside ASCII") << QStringLiteral("\u00e9\u20ac");
}

void TestScrambler::lengthDoesNotDependOnKeyPhrase()
{
    QFETCH(QString, phrase);
    const QString value = QStringLiteral("user@example.org");
    const QString stored = encoded(value, phrase);
    // Stored length depends only on the value's code units, never on the phrase.
    QCOMPARE(stored.size(), encoded(value).size());
    QCOMPARE(decoded(stored, phrase), value);
}

void TestScrambler::charactersOutsideTheAlphabetStay()
{
    CShiftCipher cipher;
    // The cipher is given a key already in decimal form, without a phrase.
    cipher.setKey(QStringLiteral("3,1"));
    // The text mixes alphabet characters with é, €, carriage return and line feed, none of which
    // are in the alphabet.
    const QString text = QStringLiteral("1\u00e92\r3\n\u20ac");
    cipher.setText(text);
    cipher.shiftAdd();
    const QString shifted = cipher.text();
    QCOMPARE(shifted.size(), text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        // Characters in the alphabet must move, and all others must come back unchanged at the
        // same index.
        if (SCRAMBLER_ALPHABET.contains(text.at(k)))
            QVERIFY(shifted.at(k) != text.at(k));
        else
            QCOMPARE(shifted.at(k), text.at(k));
    }
    // shiftSubtract restores the exact text that shiftAdd changed.
    cipher.shiftSubtract();
    QCOMPARE(cipher.text(), text);

    // A key character without a position moves nothing either.
    cipher.setKey(QStringLiteral("\u00e9"));
    cipher.shiftAdd();
    QCOMPARE(cipher.text(), text);

    // A hand-changed stored form decodes to something, without reading past the table.
    CScrambler scrambler;
    scrambler.setKeyPhrase(keyPhrase);
    scrambler.setText(encoded(QStringLiteral("ab")) + QStringLiteral("\u00e9\r"));
    scrambler.decode();
    // Only the result's length is bounded; the stray characters that were appended may decode to
    // at most one more unit.
    QVERIFY(scrambler.text().size() <= 3);
}

void TestScrambler::emptyKeyLeavesTextUnshifted()
{
    CScrambler scrambler;
    // No key phrase is set, so the key is empty.
    scrambler.setText(QStringLiteral("abc"));
    scrambler.encode();
    // With an empty key, encoding shows the bare decimal form, and decoding reads it back.
    QCOMPARE(scrambler.text(), QStringLiteral("97,98,99"));
    scrambler.decode();
    QCOMPARE(scrambler.text(), QStringLiteral("abc"));

    CShiftCipher cipher;
    // With no key at all, shiftSubtract leaves even a code form unchanged.
    cipher.setText(QStringLiteral("12,3"));
    cipher.shiftSubtract();
    QCOMPARE(cipher.text(), QStringLiteral("12,3"));
}

TRESSOLY_TEST_MAIN(TestScrambler)
#include "tst_scrambler.moc"
