/*
 * Checks CConfig's file form: the exact bytes a save writes, saving and loading back, the word a
 * double quote or line feed in a stored form becomes, how loosely hand-made files are read, the
 * owner-only file mode, and that a failed or limited save leaves the old file with nothing beside
 * it. Expected stored forms come from scramble and unscramble, which run CScrambler under the
 * build's key phrase. Loads go into presetRecord, so describe's line-by-line comparison shows both
 * a field a load resets and a field a failed load leaves alone. Every case but the disk-limit ones
 * uses the one path() inside the test object's temporary folder.
 */
#include "FileSizeLimit.h"
#include "TestMain.h"

#include "buildsettings.h"
#include "config/CConfig.h"
#include "util/CScrambler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Lets QTest data columns carry whole CConfig records, which savedText and roundTrip fetch from
// their rows.
Q_DECLARE_METATYPE(CConfig)

namespace {
// Every field, one line each, so a comparison shows the field that differs.
QStringList describe(const CConfig &config)
{
    // Flags print as 1 and 0, the same digits the saved file uses, so a flag reads alike in both.
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return {
        QStringLiteral("track=") + config.track(),
        QStringLiteral("ident=") + config.ident(),
        QStringLiteral("passwd=") + config.passwd(),
        QStringLiteral("alerts=") + flag(config.alerts()),
        QStringLiteral("alertAddr=") + config.alertAddr(),
        QStringLiteral("alertIntensityIndex=") + QString::number(config.alertIntensityIndex()),
        QStringLiteral("autoUpdateCheck=") + flag(config.autoUpdateCheck()),
        QStringLiteral("resolveTimeStamps=") + flag(config.resolveTimeStamps()),
        QStringLiteral("recordStreamsToDisk=") + flag(config.recordStreamsToDisk()),
    };
}

// Builds a record only through the public setters; the flag arguments come in the order alerts,
// autoUpdateCheck, resolveTimeStamps, recordStreamsToDisk, then the intensity.
CConfig record(const QString &track, const QString &ident, const QString &passwd, const QString &alertAddr,
               bool alerts, bool autoUpdateCheck, bool resolveTimeStamps, bool recordStreamsToDisk,
               quint32 alertIntensityIndex)
{
    CConfig config;
    config.setTrack(track);
    config.setIdent(ident);
    config.setPasswd(passwd);
    config.setAlertAddr(alertAddr);
    config.setAlerts(alerts);
    config.setAutoUpdateCheck(autoUpdateCheck);
    config.setResolveTimeStamps(resolveTimeStamps);
    config.setRecordStreamsToDisk(recordStreamsToDisk);
    config.setAlertIntensityIndex(alertIntensityIndex);
    return config;
}

// A record unlike anything the files below hold, to see what a load changes.
CConfig presetRecord()
{
    return record(QStringLiteral("keep"), QStringLiteral("keeper"), QStringLiteral("kept-secret"),
                  QStringLiteral("k@example.org"), true, false, true, false, 9);
}

// The form the saved file is expected to hold for an account field: the value encoded by a fresh
// CScrambler under this build's key phrase, so no call depends on the state another left.
QString scramble(const QString &value)
{
    CScrambler scrambler;
    scrambler.setKeyPhrase(QString::fromUtf8(BuildSettings::configKeyPhrase));
    scrambler.setText(value);
    scrambler.encode();
    return scrambler.text();
}

// The inverse of scramble under the same key phrase; storedFormSubstitution uses it to learn what
// a hand-made stored form reads as.
QString unscramble(const QString &stored)
{
    CScrambler scrambler;
    scrambler.setKeyPhrase(QString::fromUtf8(BuildSettings::configKeyPhrase));
    scrambler.setText(stored);
    scrambler.decode();
    return scrambler.text();
}

// A value whose stored form holds c, or a null text when the alphabet and key
// phrase of this build can give none.
QString valueStoredWith(QChar c)
{
    // Tries every code unit from 1 to just below the surrogate range, so each candidate is one
    // whole BMP character repeated six times; the first value whose encoded form contains c wins,
    // at worst after 55 295 encodings.
    for (char16_t code = 1; code < 0xD800; ++code) {
        const QString value(6, QChar(code));
        if (scramble(value).contains(c))
            return value;
    }
    // Null rather than empty, so the caller's isNull test tells "none found" from a found value,
    // which is never empty.
    return QString();
}

// Wraps the attributes in the declaration, a root with v="1" and one config element, on four
// lines; callers end a non-empty list with a blank so the element closes as " />" like a saved
// file, and an empty list gives "<config />".
QString configLine(const QString &attributes)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<tressolyConfig v=\"1\">\n<config ") + attributes
        + QStringLiteral("/>\n</tressolyConfig>\n");
}

// Gives an empty array when the file cannot be opened, so a comparison with expected bytes simply
// fails.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates any earlier content; true only when the open succeeds and every byte is
// written, so a short write counts as failure.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The mode bits as the file system holds them.
int modeOf(const QString &path)
{
    struct stat info {};
    // Gives -1 when stat fails, for example on a missing path; no real mode equals it.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The 07777 mask keeps the permission, set-id and sticky bits and drops the file-type bits, so
    // a regular owner-only file compares as 0600.
    return static_cast<int>(info.st_mode & 07777);
}

// The old file of fullDiskKeepsOldFile: one short track and no mail address, so its saved text
// stays short.
CConfig shortRecord()
{
    return record(QStringLiteral("a"), QStringLiteral("someone"), QStringLiteral("secret"), {}, false, true, false,
                  true, 2);
}

// Ten tracks of 24 characters, two of 25 and 11 commas make a 301-character track attribute,
// keeping this saved text more than 100 bytes longer than shortRecord's, as
// fullDiskKeepsOldFile_data requires.
CConfig longRecord()
{
    QStringList tracks;
    for (int i = 0; i < 12; ++i)
        tracks << QStringLiteral("track%1with_a_longer_name").arg(i);
    return record(tracks.join(QLatin1Char(',')), QStringLiteral("someone_else"), QStringLiteral("another-secret"),
                  QStringLiteral("me@example.org"), true, false, true, false, 4);
}

// The bytes that a save of the record writes.
QByteArray savedBytes(const CConfig &config)
{
    // Saves into a scratch folder deleted when the function returns, so measuring leaves nothing
    // in the test's folder; an empty array means the save or the read failed.
    QTemporaryDir scratch;
    const QString where = scratch.filePath(QStringLiteral("config.xml"));
    return config.save(where) ? readBytes(where) : QByteArray();
}
} // namespace

// One object runs every slot, so dir and its config.xml last across all tests; each test that uses
// path() first writes or removes the file itself.
class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void isComplete_data();
    void isComplete();

    void savedText_data();
    void savedText();
    void roundTrip_data();
    void roundTrip();
    void storedFormSubstitution_data();
    void storedFormSubstitution();

    void handMadeFiles_data();
    void handMadeFiles();

    void fileIsOwnerOnly_data();
    void fileIsOwnerOnly();
    void failedSaveLeavesNoFile_data();
    void failedSaveLeavesNoFile();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();

private:
    // Made with the test object and removed with it; failedSaveLeavesNoFile builds its missing and
    // taken subfolders inside it.
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("config.xml")); }
};

// A record is complete only when track, ident and passwd are all non-empty; each incomplete row
// empties exactly one of them.
void TestConfig::isComplete_data()
{
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("passwd");
    QTest::addColumn<bool>("complete");

    QTest::newRow("all three") << "news" << "someone" << "secret" << true;
    QTest::newRow("no track") << "" << "someone" << "secret" << false;
    QTest::newRow("no user id") << "news" << "" << "secret" << false;
    QTest::newRow("no password") << "news" << "someone" << "" << false;
}

void TestConfig::isComplete()
{
    QFETCH(QString, track);
    QFETCH(QString, ident);
    QFETCH(QString, passwd);
    QFETCH(bool, complete);

    // A default record has all three empty, so it must be incomplete whatever the row.
    QVERIFY(!CConfig().isComplete());
    CConfig config;
    config.setTrack(track);
    config.setIdent(ident);
    config.setPasswd(passwd);
    QCOMPARE(config.isComplete(), complete);
}

// Pins the exact bytes: nine attributes in a fixed order, track before the flags and the account
// fields, intensity last, and a line feed after each of the four lines.
void TestConfig::savedText_data()
{
    QTest::addColumn<CConfig>("config");
    QTest::addColumn<QByteArray>("expected");

    // The defaults write autoUpdateCheck and recordStreamsToDisk as 1 and alertIntensityIndex as
    // 2.
    QTest::newRow("defaults") << CConfig()
                              << QByteArray("<?xml version=\"1.0\"?>\n"
                                            "<tressolyConfig v=\"1\">\n"
                                            "<config track=\"\" alerts=\"0\" autoUpdateCheck=\"1\" "
                                            "resolveTimeStamps=\"0\" recordStreamsToDisk=\"1\" ident=\"\" "
                                            "passwd=\"\" alertAddr=\"\" alertIntensityIndex=\"2\" />\n"
                                            "</tressolyConfig>\n");

    // The tracks go in as they are; an empty account is written empty.
    QTest::newRow("tracks unscrambled, every flag turned")
        << record(QStringLiteral("#news,weather"), QString(), QString(), QString(), true, false, true, false, 7)
        << QByteArray("<?xml version=\"1.0\"?>\n"
                      "<tressolyConfig v=\"1\">\n"
                      "<config track=\"#news,weather\" alerts=\"1\" autoUpdateCheck=\"0\" "
                      "resolveTimeStamps=\"1\" recordStreamsToDisk=\"0\" ident=\"\" "
                      "passwd=\"\" alertAddr=\"\" alertIntensityIndex=\"7\" />\n"
                      "</tressolyConfig>\n");

    // The account goes in scrambled under the build's key phrase, so any build
    // with the same key phrase reads it.
    const QString ident = scramble(QStringLiteral("abc"));
    const QString passwd = scramble(QStringLiteral("secret"));
    const QString addr = scramble(QStringLiteral("me@example.org"));
    // A double quote in a stored form is written as a replacement word, which this expected text
    // does not build in, so the row stops if any of the three encoded values holds one.
    QVERIFY2(!(ident + passwd + addr).contains(QLatin1Char('"')), "pick values whose stored forms hold no quote");
    QTest::newRow("account scrambled")
        << record(QString(), QStringLiteral("abc"), QStringLiteral("secret"), QStringLiteral("me@example.org"),
                  false, true, false, true, 2)
        << QByteArray("<?xml version=\"1.0\"?>\n"
                      "<tressolyConfig v=\"1\">\n"
                      "<config track=\"\" alerts=\"0\" autoUpdateCheck=\"1\" "
                      "resolveTimeStamps=\"0\" recordStreamsToDisk=\"1\" ident=\"")
            + ident.toLatin1() + "\" passwd=\"" + passwd.toLatin1() + "\" alertAddr=\"" + addr.toLatin1()
            + "\" alertIntensityIndex=\"2\" />\n</tressolyConfig>\n";
}

void TestConfig::savedText()
{
    QFETCH(CConfig, config);
    QFETCH(QByteArray, expected);

    QVERIFY(config.save(path()));
    QCOMPARE(readBytes(path()), expected);
}

// Rows put into the account fields what an attribute cannot hold raw, double quotes and line
// feeds, plus text outside ASCII and outside the BMP, which QString holds as surrogate pairs.
void TestConfig::roundTrip_data()
{
    QTest::addColumn<CConfig>("config");

    QTest::newRow("plain account")
        << record(QStringLiteral("#love2012,london"), QStringLiteral("tressoly_fan"), QStringLiteral("secret99"),
                  QStringLiteral("fan@example.org"), true, false, true, false, 5);
    QTest::newRow("double quotes")
        << record(QStringLiteral("news"), QStringLiteral("\"quoted\""), QStringLiteral("pa\"ss\"word"),
                  QStringLiteral("\"Fan\" <fan@example.org>"), false, true, false, true, 2);
    QTest::newRow("line feeds")
        << record(QStringLiteral("news"), QStringLiteral("two\nlines"), QStringLiteral("\npass\n"),
                  QStringLiteral("a\nb"), false, true, false, true, 0);
    QTest::newRow("outside ASCII")
        << record(QStringLiteral("news"), QStringLiteral("J\u00fcrgen"),
                  QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c"), QStringLiteral("\u00e9t\u00e9@example.org"),
                  false, true, true, true, 3);
    // The intensity 4294967 fits quint32 and must read back digit for digit.
    QTest::newRow("beyond the BMP")
        << record(QStringLiteral("news"), QStringLiteral("smile\U0001F600"), QStringLiteral("\U0001D11Eclef"),
                  QStringLiteral("\U00010348@example.org"), false, false, false, false, 4294967);
    QTest::newRow("empty account") << record(QStringLiteral("a,b"), QString(), QString(), QString(), false, true,
                                             false, true, 2);
}

void TestConfig::roundTrip()
{
    QFETCH(CConfig, config);

    QVERIFY(config.save(path()));
    // No raw line feed and no raw double quote reached an attribute.
    const QByteArray bytes = readBytes(path());
    // Four line feeds: after the declaration, the root open, the config element and the root
    // close. Twenty-two quotes: two around version, two around v and two for each of the nine
    // attributes, so one more anywhere means a raw quote got through.
    QCOMPARE(bytes.count('\n'), qsizetype(4));
    QCOMPARE(bytes.count('"'), qsizetype(22));

    // Loading into presetRecord, whose text fields differ from every row's, keeps a field the load
    // did not set from matching the row by chance.
    CConfig loaded = presetRecord();
    QVERIFY(loaded.load(path()));
    QCOMPARE(describe(loaded), describe(config));
}

// For each character an attribute cannot hold raw, the word save writes in its place inside a
// stored form.
void TestConfig::storedFormSubstitution_data()
{
    QTest::addColumn<QChar>("character");
    QTest::addColumn<QString>("standIn");

    QTest::newRow("double quote") << QChar(u'"') << QStringLiteral("no-quote");
    QTest::newRow("line feed") << QChar(u'\n') << QStringLiteral("new-line");
}

void TestConfig::storedFormSubstitution()
{
    QFETCH(QChar, character);
    QFETCH(QString, standIn);

    // A value whose stored form holds the character, where this build's table
    // and key phrase can give one, travels through the file and back.
    const QString value = valueStoredWith(character);
    // Null when no six-fold character of this build encodes to a form holding the character; then
    // only the hand-made part below runs.
    if (!value.isNull()) {
        CConfig config;
        config.setIdent(value);
        config.setPasswd(value);
        config.setAlertAddr(value);
        QVERIFY(config.save(path()));
        const QByteArray bytes = readBytes(path());
        // All three account fields hold the value, so the word appears three times per occurrence
        // in the encoded form, for example six times for two quotes; the line-feed and quote
        // counts then match an ordinary file.
        QCOMPARE(bytes.count(standIn.toLatin1()), 3 * scramble(value).count(character));
        QCOMPARE(bytes.count('\n'), qsizetype(4));
        QCOMPARE(bytes.count('"'), qsizetype(22));

        CConfig loaded = presetRecord();
        QVERIFY(loaded.load(path()));
        // Each field reads back as the original value, so load turns the word back into the
        // character before decoding.
        QCOMPARE(loaded.ident(), value);
        QCOMPARE(loaded.passwd(), value);
        QCOMPARE(loaded.alertAddr(), value);
    } else {
        qInfo("no stored form of this build holds the character; reading a hand-made one only");
    }

    // A hand-made stored form that holds the character, chosen so that reading
    // it with and without turning the stand-in back gives different values.
    const QString plain = scramble(QStringLiteral("abcd"));
    QString stored;
    // Puts the character at each position of encoded "abcd" in turn and keeps the first candidate
    // that decodes differently once the character is replaced by the word; a reader decoding the
    // word as written would then give a different ident.
    for (qsizetype i = 0; stored.isNull() && i < plain.size(); ++i) {
        QString candidate = plain;
        candidate[i] = character;
        if (unscramble(candidate) != unscramble(QString(candidate).replace(character, standIn)))
            stored = candidate;
    }
    // Stops the test when no position gives such a difference, since the comparison below would
    // then prove nothing.
    QVERIFY2(!stored.isNull(), "no hand-made stored form tells the stand-in from the character");
    const QString attribute = QString(stored).replace(character, standIn);
    const QString expected = unscramble(stored);

    QVERIFY(writeBytes(path(), configLine(QStringLiteral("ident=\"") + attribute + QStringLiteral("\" ")).toLatin1()));
    CConfig loaded = presetRecord();
    QVERIFY(loaded.load(path()));
    // The expected ident is the decoding of the form that holds the character, which load must
    // rebuild from the word.
    QCOMPARE(loaded.ident(), expected);
}

// Rows that load compare to a record built from the file alone; rows that fail expect presetRecord
// untouched.
void TestConfig::handMadeFiles_data()
{
    QTest::addColumn<QString>("content"); // null: no file at all
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QStringList>("expected");

    const QStringList unchanged = describe(presetRecord());
    // A successful load sets each field the file leaves out to empty, false or 0, not to the
    // defaults of 1 for autoUpdateCheck and recordStreamsToDisk and 2 for intensity.
    const QStringList empty = describe(record({}, {}, {}, {}, false, false, false, false, 0));

    QTest::newRow("empty config element") << configLine(QString()) << true << empty;
    QTest::newRow("flags of 1")
        << configLine(QStringLiteral("alerts=\"1\" autoUpdateCheck=\"1\" resolveTimeStamps=\"1\" "
                                     "recordStreamsToDisk=\"1\" "))
        << true << describe(record({}, {}, {}, {}, true, true, true, true, 0));
    // Only the exact text 1 turns a flag on: true, a leading zero and a leading blank all read as
    // off.
    for (const char *text : {"true", "01", " 1"}) {
        const QString value = QString::fromLatin1(text);
        QTest::addRow("flags of \"%s\"", text)
            << configLine(QStringLiteral("alerts=\"%1\" autoUpdateCheck=\"%1\" resolveTimeStamps=\"%1\" "
                                         "recordStreamsToDisk=\"%1\" ")
                              .arg(value))
            << true << empty;
    }
    // Text that is no number gives intensity 0 without failing the load.
    QTest::newRow("intensity abc") << configLine(QStringLiteral("alertIntensityIndex=\"abc\" ")) << true << empty;
    QTest::newRow("intensity 7") << configLine(QStringLiteral("alertIntensityIndex=\"7\" ")) << true
                                 << describe(record({}, {}, {}, {}, false, false, false, false, 7));
    // A root with another version number still loads the attributes present.
    QTest::newRow("version 2")
        << configLine(QStringLiteral("track=\"#news,weather\" autoUpdateCheck=\"1\" ")).replace(
               QStringLiteral("v=\"1\""), QStringLiteral("v=\"2\""))
        << true << describe(record(QStringLiteral("#news,weather"), {}, {}, {}, false, true, false, false, 0));
    // Loads although the closing root mark comes first and the opening one has no v, so load
    // accepts the root marks in either order and without a version.
    QTest::newRow("root marks in reverse order")
        << QStringLiteral("</tressolyConfig>\n<tressolyConfig>\n<config track=\"x\" />\n") << true
        << describe(record(QStringLiteral("x"), {}, {}, {}, false, false, false, false, 0));
    // The value runs to the next double quote: none follows this one.
    QTest::newRow("unclosed attribute")
        << QStringLiteral("<tressolyConfig v=\"1\">\n<config alerts=\"1\" track=\"news />\n</tressolyConfig>\n")
        << true << describe(record({}, {}, {}, {}, true, false, false, false, 0));

    // Without the end of the config element the whole load fails: not even the complete track
    // attribute is taken.
    QTest::newRow("truncated") << QStringLiteral("<?xml version=\"1.0\"?>\n<tressolyConfig v=\"1\">\n<config "
                                                 "track=\"x\" alerts=\"1\" ")
                               << false << unchanged;
    // A config element with no root element around it fails to load.
    QTest::newRow("no root element") << QStringLiteral("<config track=\"x\" />\n") << false << unchanged;
    QTest::newRow("empty file") << QStringLiteral("") << false << unchanged;
    // Null content makes handMadeFiles write no file, so load meets a missing path.
    QTest::newRow("missing file") << QString() << false << unchanged;
}

void TestConfig::handMadeFiles()
{
    QFETCH(QString, content);
    QFETCH(bool, loads);
    QFETCH(QStringList, expected);

    // Removes the previous row's file so the missing-file row finds none.
    QFile::remove(path());
    if (!content.isNull())
        QVERIFY(writeBytes(path(), content.toLatin1()));

    CConfig config = presetRecord();
    QCOMPARE(config.load(path()), loads);
    QCOMPARE(describe(config), expected);
}

// The second row makes the old file readable by group and others, to see that save tightens an
// existing mode as well as setting one on a new file.
void TestConfig::fileIsOwnerOnly_data()
{
    QTest::addColumn<bool>("existsBefore");

    QTest::newRow("new file under a permissive umask") << false;
    QTest::newRow("older world-readable file") << true;
}

void TestConfig::fileIsOwnerOnly()
{
    QFETCH(bool, existsBefore);

    QFile::remove(path());
    if (existsBefore) {
        QVERIFY(writeBytes(path(), "old content\n"));
        QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }

    // With umask 0 a created file keeps every bit it asks for, so a 0600 result shows save sets
    // the mode itself. The result is checked only after the umask is restored, because a failing
    // QVERIFY returns at once and would leave umask 0 for every later test.
    const mode_t previous = ::umask(0);
    const bool saved = record(QStringLiteral("news"), QStringLiteral("someone"), QStringLiteral("secret"), {},
                              false, true, false, true, 2)
                           .save(path());
    ::umask(previous);

    QVERIFY(saved);
    // The load afterwards shows the owner can still read what the tightened mode allows.
    QCOMPARE(modeOf(path()), 0600);
    CConfig loaded;
    QVERIFY(loaded.load(path()));
    QCOMPARE(loaded.ident(), QStringLiteral("someone"));
}

// In the first row the parent folder does not exist; in the second a folder occupies the file's
// path.
void TestConfig::failedSaveLeavesNoFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("isFolder");

    QTest::newRow("missing folder") << QStringLiteral("missing/config.xml") << false;
    QTest::newRow("a folder in the file's place") << QStringLiteral("taken/config.xml") << true;
}

void TestConfig::failedSaveLeavesNoFile()
{
    QFETCH(QString, target);
    QFETCH(bool, isFolder);

    const QString where = dir.filePath(target);
    int folderMode = -1;
    if (isFolder) {
        // The folder's mode is noted so the test can see that the failed save left it unchanged.
        QVERIFY(QDir().mkpath(where));
        folderMode = modeOf(where);
    }

    // presetRecord is just a complete record to write; save must report failure.
    QVERIFY(!presetRecord().save(where));
    QCOMPARE(QFileInfo(where).isDir(), isFolder);
    QCOMPARE(QFileInfo::exists(where), isFolder);
    if (isFolder)
        QCOMPARE(modeOf(where), folderMode);
    // Nothing of the attempt is left beside it.
    const QStringList beside =
        QDir(QFileInfo(where).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Lists every entry, hidden ones too: for the missing folder none, as the folder itself was
    // never made, and for the taken path only the folder named config.xml, so no temporary or
    // partial file remains.
    QCOMPARE(beside, isFolder ? QStringList{QStringLiteral("config.xml")} : QStringList());
}

void TestConfig::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<qint64>("limit");

    // Sizes come from real saves, so the limits follow the format; with an old file of 300 bytes
    // and a new one of 650, say, the rows would allow 475, 150 and 649 bytes.
    const qint64 oldSize = savedBytes(shortRecord()).size();
    const qint64 newSize = savedBytes(longRecord()).size();
    QVERIFY2(oldSize > 0 && newSize > oldSize + 100, "the new text must be longer than the old file");

    // Every limit is below the new text's size; the third row is one byte short, so even a nearly
    // complete write must fail.
    QTest::newRow("room for the old size, not the new") << true << (oldSize + newSize) / 2;
    QTest::newRow("room below the old size") << true << oldSize / 2;
    QTest::newRow("one byte short of the new") << true << newSize - 1;
    // With no old file the failed save must leave the folder empty.
    QTest::newRow("no old file") << false << (oldSize + newSize) / 2;
}

void TestConfig::fullDiskKeepsOldFile()
{
    QFETCH(bool, oldFile);
    QFETCH(qint64, limit);

    // A fresh folder per row, apart from dir, so the listing below sees only this row's files.
    QTemporaryDir folder;
    const QString where = folder.filePath(QStringLiteral("config.xml"));
    QByteArray before;
    if (oldFile) {
        QVERIFY(shortRecord().save(where));
        before = readBytes(where);
    }

    const CConfig config = longRecord();
    bool saved = true;
    {
        // The block confines the FileSizeLimit to the one save; the row stops unless it reports
        // active.
        FileSizeLimit full(limit);
        QVERIFY(full.active);
        saved = config.save(where);
    }

    QVERIFY(!saved);
    // The old file, or its absence, and its bytes are exactly as before the attempt.
    QCOMPARE(QFileInfo::exists(where), oldFile);
    QCOMPARE(readBytes(where), before);
    // Nothing of the attempt is left beside it.
    const QStringList expected = oldFile ? QStringList{QStringLiteral("config.xml")} : QStringList();
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected);

    // With room again the same record is saved whole.
    QVERIFY(config.save(where));
    CConfig loaded;
    QVERIFY(loaded.load(where));
    QCOMPARE(describe(loaded), describe(config));
}

TRESSOLY_TEST_MAIN(TestConfig)
#include "tst_config.moc"
