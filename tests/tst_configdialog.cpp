/*
 * Drives ConfigDialog through the widgets it finds by object name and checks the form's start
 * state, how typed tracks are checked, lowered and sorted, how rows are removed, the order of the
 * account checks and what a save writes to config.xml under the home folder. A ModalAnswerer made
 * before each action collects and answers the message boxes the dialog shows, and describe turns
 * each box into one comparable line. init empties the data folder and lets CDataFolders remake it
 * before every test. Save and setConfig tests read the file back through CConfig at a path built
 * by hand.
 */
#include "ModalAnswerer.h"
#include "FileSizeLimit.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "config/CConfig.h"
#include "config/CDataFolders.h"
#include "dialogs/ConfigDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <initializer_list>

namespace {
// Expected warning texts, each starting with a line feed as the dialog shows it; a changed word in
// the dialog fails every test that expects it.
const QString trackWarningText = QStringLiteral(
    "\nPlease use alphanumeric tracks only\nwith exception to the #hashtag.\n\nNote: sixty character limit per track.");
const QString emailText = QStringLiteral("\nYou need to provide your Twitter user\nid and not your email address.");
const QString formatText = QStringLiteral("\nYou must provide a valid Twitter used id.\n\nIt must be alphanumeric, "
                                          "underscores are\npermitted and no more than 15 characters.");
const QString passwordText = QStringLiteral("\nAll passwords must be at least six characters.");
const QString writeText = QStringLiteral("There was a problem writing your configuration to disk.");

// Built from the home folder by hand, not through the code under test.
QString configPath()
{
    // If the code under test wrote elsewhere, the loads from this path would miss its file.
    return QDir::homePath() + QStringLiteral("/.tressoly/config.xml");
}

// One line per box, so a comparison shows every difference at once.
QString describe(const ModalAnswerer::Seen &box)
{
    QString icon;
    switch (box.icon) {
    case QMessageBox::Warning: icon = QStringLiteral("Warning"); break;
    case QMessageBox::Question: icon = QStringLiteral("Question"); break;
    default: icon = QString::number(int(box.icon)); break;
    }
    return QStringList{icon, box.title, box.text,
                       box.hasWindowIcon ? QStringLiteral("window icon") : QStringLiteral("no window icon"),
                       QString::number(box.buttons.toInt(), 16), QString::number(int(box.defaultButton), 16)}
        .join(QLatin1Char('|'));
}

QStringList describe(const QList<ModalAnswerer::Seen> &boxes)
{
    QStringList lines;
    for (const ModalAnswerer::Seen &box : boxes)
        lines << describe(box);
    return lines;
}

// The line a warning box must give: Warning icon, a window icon, OK as its only button and no
// default button.
QString warning(const QString &title, const QString &text)
{
    ModalAnswerer::Seen box;
    box.icon = QMessageBox::Warning;
    box.title = title;
    box.text = text;
    box.hasWindowIcon = true;
    box.buttons = QMessageBox::Ok;
    box.defaultButton = QMessageBox::NoButton;
    return describe(box);
}

// A removal question has no title and no window icon, offers Yes and No, and defaults to Yes.
QString removalQuestion(const QString &track)
{
    ModalAnswerer::Seen box;
    box.icon = QMessageBox::Question;
    box.text = QStringLiteral("Remove ") + track + QStringLiteral("?");
    box.buttons = QMessageBox::Yes | QMessageBox::No;
    box.defaultButton = QMessageBox::Yes;
    return describe(box);
}

// Lets data rows write their lists as plain UTF-8 literals.
QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

QStringList rowsOf(const QListWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

// The form's widgets, found by their object names.
struct Form
{
    explicit Form(ConfigDialog &dialog)
        : userId(dialog.findChild<QLineEdit *>(QStringLiteral("txtUserId"))),
          password(dialog.findChild<QLineEdit *>(QStringLiteral("txtPassword"))),
          newTrack(dialog.findChild<QLineEdit *>(QStringLiteral("txtNewTrack"))),
          tracks(dialog.findChild<QListWidget *>(QStringLiteral("lstTrackItems"))),
          add(dialog.findChild<QPushButton *>(QStringLiteral("cmdAddTracks"))),
          remove(dialog.findChild<QPushButton *>(QStringLiteral("cmdRemoveTrack"))),
          save(dialog.findChild<QPushButton *>(QStringLiteral("cmdSave"))),
          updates(dialog.findChild<QCheckBox *>(QStringLiteral("chkCheckForUpdates"))),
          diskLogging(dialog.findChild<QCheckBox *>(QStringLiteral("chkDiskLogging"))),
          timeStamps(dialog.findChild<QCheckBox *>(QStringLiteral("chkResolveTimestamps")))
    {
    }

    // findChild leaves a member null when the dialog has no widget of that name and type; tests
    // check complete first, so a renamed widget fails a check instead of crashing on a null
    // pointer.
    bool complete() const
    {
        return userId && password && newTrack && tracks && add && remove && save && updates && diskLogging
            && timeStamps;
    }

    QLineEdit *userId;
    QLineEdit *password;
    QLineEdit *newTrack;
    QListWidget *tracks;
    QPushButton *add;
    QPushButton *remove;
    QPushButton *save;
    QCheckBox *updates;
    QCheckBox *diskLogging;
    QCheckBox *timeStamps;
};

// The row's centre in viewport coordinates, where list clicks must go; the dialog must be shown
// and laid out, so the tests that click wait for it to be exposed.
QPoint rowCentre(const QListWidget *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestConfigDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::useSmallFont(); }
    void init();

    void initialForm();
    void addTracks_data();
    void addTracks();
    void removeButton();
    void removeByDoubleClick_data();
    void removeByDoubleClick();

    void accountChecks_data();
    void accountChecks();
    void saveWritesConfigAndHides();
    void failedWrite_data();
    void failedWrite();
    void fullDiskKeepsOldConfig();

    void setConfigLoadsRows_data();
    void setConfigLoadsRows();
    void setConfigWithoutConfiguration_data();
    void setConfigWithoutConfiguration();
};

// Constructing CDataFolders remakes the folder; the check makes each test start with it present
// and empty.
void TestConfigDialog::init()
{
    // Every test starts from an empty data folder in the test's own HOME.
    QDir(CDataFolders::dataFolderPath()).removeRecursively();
    CDataFolders folders;
    QVERIFY(QFileInfo(CDataFolders::dataFolderPath()).isDir());
}

void TestConfigDialog::initialForm()
{
    ConfigDialog dialog;
    Form form(dialog);
    QVERIFY(form.complete());

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tressoly Options"));
    // Minimum and maximum are equal, so the dialog has one fixed size.
    QCOMPARE(dialog.minimumSize(), QSize(281, 340));
    QCOMPARE(dialog.maximumSize(), QSize(281, 340));
    QVERIFY(form.updates->isChecked());
    QVERIFY(form.diskLogging->isChecked());
    QVERIFY(!form.timeStamps->isChecked());
    QCOMPARE(form.password->echoMode(), QLineEdit::Password);

    // Remove starts disabled as nothing is selected; add follows the new-track text, enabled only
    // while that text is non-empty.
    QVERIFY(!form.remove->isEnabled());
    QVERIFY(!form.add->isEnabled());
    form.newTrack->setText(QStringLiteral("a"));
    QVERIFY(form.add->isEnabled());
    form.newTrack->clear();
    QVERIFY(!form.add->isEnabled());
}

// The input splits at commas, blanks at each part's ends go and each part is lowered; a part with
// a point, an inner blank or tab, a lone or doubled hash, or over 60 characters is rejected.
// Accepted parts are added even when another is rejected, and all rows are then sorted. An empty
// last part is dropped silently while an empty part elsewhere warns, and however many parts fail
// there is one warning.
void TestConfigDialog::addTracks_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("byReturn");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("warns");

    const QStringList none;
    QTest::newRow("blanks go, a point is rejected, the rest sorted")
        << none << "London, #Love2012 , web 2.0" << false << strings({"#love2012", "london"}) << true;
    QTest::newRow("empty middle part") << none << "a,,b" << true << strings({"a", "b"}) << true;
    QTest::newRow("trailing comma") << none << "a," << false << strings({"a"}) << false;
    QTest::newRow("leading comma") << none << ",a" << true << strings({"a"}) << true;
    QTest::newRow("lone comma") << none << "," << false << none << true;
    // Blanks alone add nothing and warn of nothing, yet the rows already there get sorted.
    QTest::newRow("blanks only") << strings({"b", "a"}) << "   " << true << strings({"a", "b"}) << false;
    QTest::newRow("hashtag") << none << "#tag" << false << strings({"#tag"}) << false;
    QTest::newRow("lone hash") << none << "#" << true << none << true;
    QTest::newRow("double hash") << none << "##tag" << false << none << true;
    QTest::newRow("tab is no blank") << none << "a\tb" << true << none << true;
    // 60 characters are accepted and 61 rejected.
    QTest::newRow("60 characters") << none << QString(60, u'x') << false << QStringList{QString(60, u'x')} << false;
    QTest::newRow("61 characters") << none << QString(61, u'x') << true << none << true;
    QTest::newRow("upper case lowered") << none << "Tag" << false << strings({"tag"}) << false;
    // A track already listed is added again.
    QTest::newRow("same track twice") << strings({"tag"}) << "tag" << true << strings({"tag", "tag"}) << false;
    QTest::newRow("sorted with the rows there")
        << strings({"zebra", "#hash"}) << "Mango" << false << strings({"#hash", "mango", "zebra"}) << false;
}

void TestConfigDialog::addTracks()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, input);
    QFETCH(bool, byReturn);
    QFETCH(QStringList, expected);
    QFETCH(bool, warns);

    ConfigDialog dialog;
    Form form(dialog);
    QVERIFY(form.complete());
    form.tracks->addItems(existing);

    ModalAnswerer answerer;
    form.newTrack->setText(input);
    // Return in the new-track field and the add button lead to the same result; the rows alternate
    // between them.
    if (byReturn)
        QTest::keyClick(form.newTrack, Qt::Key_Return);
    else
        form.add->click();

    QCOMPARE(rowsOf(form.tracks), expected);
    QCOMPARE(describe(answerer.seen),
             warns ? QStringList{warning(QStringLiteral("Track Input Validation"), trackWarningText)} : QStringList());
    // After any add, accepted or not, the field is cleared and add disabled again.
    QVERIFY(form.newTrack->text().isEmpty());
    QVERIFY(!form.add->isEnabled());
}

// The remove button takes the selected row away without asking; clicks go to the list's viewport
// at a row's centre, which needs the shown dialog.
void TestConfigDialog::removeButton()
{
    ConfigDialog dialog;
    Form form(dialog);
    QVERIFY(form.complete());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    form.tracks->addItems({QStringLiteral("a"), QStringLiteral("b")});

    ModalAnswerer answerer;
    QTest::mouseClick(form.tracks->viewport(), Qt::LeftButton, {}, rowCentre(form.tracks, 1));
    QVERIFY(form.remove->isEnabled());
    QTest::mouseClick(form.remove, Qt::LeftButton);
    QCOMPARE(rowsOf(form.tracks), QStringList{QStringLiteral("a")});
    // After the first removal remove stays enabled; it turns off only once the list is empty.
    QVERIFY(form.remove->isEnabled());

    QTest::mouseClick(form.tracks->viewport(), Qt::LeftButton, {}, rowCentre(form.tracks, 0));
    QTest::mouseClick(form.remove, Qt::LeftButton);
    QVERIFY(rowsOf(form.tracks).isEmpty());
    QVERIFY(!form.remove->isEnabled());
    QVERIFY(answerer.seen.isEmpty());
}

// The answerer replies with the row's button; only Yes removes the row, and remove stays enabled
// unless the list empties.
void TestConfigDialog::removeByDoubleClick_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("removeEnabled");

    QTest::newRow("answered No") << strings({"a", "b"}) << 1 << int(QMessageBox::No) << strings({"a", "b"})
                                 << true;
    QTest::newRow("answered Yes") << strings({"a", "b"}) << 0 << int(QMessageBox::Yes) << strings({"b"}) << true;
    QTest::newRow("answered Yes on the last row")
        << strings({"a"}) << 0 << int(QMessageBox::Yes) << QStringList() << false;
}

void TestConfigDialog::removeByDoubleClick()
{
    QFETCH(QStringList, existing);
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    QFETCH(bool, removeEnabled);

    ConfigDialog dialog;
    Form form(dialog);
    QVERIFY(form.complete());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    form.tracks->addItems(existing);
    const QString track = existing.at(row);

    ModalAnswerer answerer(static_cast<QMessageBox::StandardButton>(answer));
    const QPoint where = rowCentre(form.tracks, row);
    // The single click selects the row and enables remove before the double-click.
    QTest::mouseClick(form.tracks->viewport(), Qt::LeftButton, {}, where);
    QVERIFY(form.remove->isEnabled());
    QTest::mouseDClick(form.tracks->viewport(), Qt::LeftButton, {}, where);

    // QTRY_COMPARE keeps polling, since the question may be shown from the event loop after
    // mouseDClick returns.
    QTRY_COMPARE(describe(answerer.seen), QStringList{removalQuestion(track)});
    QCOMPARE(rowsOf(form.tracks), expected);
    QCOMPARE(form.remove->isEnabled(), removeEnabled);
}

// Checks run in a fixed order and the first failing one gives the only warning: an id looking like
// a mail address with a last label of two to four letters, then the id format of letters, digits
// and underscores up to 15 characters, then a password of at least six characters. An empty id and
// an empty password pass every check.
void TestConfigDialog::accountChecks_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("title"); // empty: every check passes
    QTest::addColumn<QString>("text");

    const QString required = QStringLiteral("User ID Required");
    const QString format = QStringLiteral("User Id Format");
    const QString shortPassword = QStringLiteral("Password Too Short");

    QTest::newRow("e-mail, two-letter last label") << "joe@example.uk" << "secret" << required << emailText;
    QTest::newRow("e-mail, four-letter last label") << "joe.b@mail.example.info" << "" << required << emailText;
    QTest::newRow("e-mail in capitals") << "JOE@EXAMPLE.COM" << "secret" << required << emailText;
    // A five-letter last label no longer counts as a mail address, so the format check catches the
    // @ and the points instead.
    QTest::newRow("e-mail, five-letter last label") << "joe@example.store" << "secret" << format << formatText;
    QTest::newRow("a point") << "joe.bloggs" << "secret" << format << formatText;
    QTest::newRow("16 characters") << "abcdefghij_12345" << "secret" << format << formatText;
    // The id is not trimmed, so a leading blank breaks the format.
    QTest::newRow("a blank, not trimmed") << " joe" << "secret" << format << formatText;
    QTest::newRow("15 characters") << "abcdefghij_1234" << "secret" << "" << "";
    QTest::newRow("5-character password") << "" << "abcde" << shortPassword << passwordText;
    QTest::newRow("6-character password") << "" << "abcdef" << "" << "";
    QTest::newRow("e-mail checked before the password") << "joe@example.com" << "abc" << required << emailText;
    QTest::newRow("format checked before the password") << "joe.b" << "abc" << format << formatText;
    QTest::newRow("empty id and password") << "" << "" << "" << "";
}

void TestConfigDialog::accountChecks()
{
    QFETCH(QString, userId);
    QFETCH(QString, password);
    QFETCH(QString, title);
    QFETCH(QString, text);

    CConfig config;
    ConfigDialog dialog;
    Form form(dialog);
    QVERIFY(form.complete());
    dialog.setConfig(&config);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    form.userId->setText(userId);
    form.password->setText(password);
    // Time stamps are checked so a failed save can show that not even this flag was copied into
    // config.
    form.timeStamps->setChecked(true);

    ModalAnswerer answerer;
    form.save->click();

    // On success the dialog hides, config holds the typed values and the file at configPath holds
    // them too.
    if (title.isEmpty()) {
        QVERIFY(answerer.seen.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(config.ident(), userId);
        QCOMPARE(config.passwd(), password);
        CConfig stored;
        QVERIFY(stored.load(configPath()));
        QCOMPARE(stored.ident(), userId);
        QCOMPARE(stored.passwd(), password);
    } else {
        // Nothing copied, nothing written; the input stays as typed.
        QCOMPARE(describe(answerer.seen), QStringList{warning(title, text)});
        QVERIFY(dialog.isVisible());
        QVERIFY(config.ident().isEmpty());
        QVERIFY(!config.resolveTimeStamps());
        QVERIFY(!QFile::exists(configPath()));
        QCOMPARE(form.userId->text(), userId);
        QCOMPARE(form.password->text(), password);
    }
}

void TestConfigDialog::saveWritesConfigAndHides()
{
    CConfig config;
    ConfigDialog dialog;
    Form form(dialog);
    QVERIFY(form.complete());
    dialog.setConfig(&config);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    form.userId->setText(QStringLiteral("tressoly_fan"));
    form.password->setText(QStringLiteral("secret99"));
    form.updates->setChecked(false);
    form.diskLogging->setChecked(false);
    form.timeStamps->setChecked(true);
    form.newTrack->setText(QStringLiteral("Zebra,#Alpha"));
    // Adding lowers and sorts, so Zebra,#Alpha becomes the rows #alpha and zebra, saved joined by
    // a comma as #alpha,zebra.
    form.add->click();

    ModalAnswerer answerer;
    QTest::mouseClick(form.save, Qt::LeftButton);
    QVERIFY(answerer.seen.isEmpty());
    QVERIFY(!dialog.isVisible());

    QCOMPARE(config.track(), QStringLiteral("#alpha,zebra"));
    QCOMPARE(config.ident(), QStringLiteral("tressoly_fan"));
    QCOMPARE(config.passwd(), QStringLiteral("secret99"));
    QVERIFY(!config.autoUpdateCheck());
    QVERIFY(!config.recordStreamsToDisk());
    QVERIFY(config.resolveTimeStamps());

    CConfig stored;
    QVERIFY(stored.load(configPath()));
    QCOMPARE(stored.track(), config.track());
    QCOMPARE(stored.ident(), config.ident());
    QCOMPARE(stored.passwd(), config.passwd());
    // Each flag was turned from its default, so the stored values show the form's state was
    // written, not a default.
    QCOMPARE(stored.autoUpdateCheck(), false);
    QCOMPARE(stored.recordStreamsToDisk(), false);
    QCOMPARE(stored.resolveTimeStamps(), true);
}

void TestConfigDialog::failedWrite_data()
{
    QTest::addColumn<bool>("folderInPlace");

    // The tests run as root, whom permissions do not stop: take the place away instead.
    QTest::newRow("data folder removed") << false;
    QTest::newRow("a folder where config.xml goes") << true;
}

void TestConfigDialog::failedWrite()
{
    QFETCH(bool, folderInPlace);

    CConfig config;
    ConfigDialog dialog;
    Form form(dialog);
    QVERIFY(form.complete());
    dialog.setConfig(&config);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The dialog is shown before the file's place is taken away, so only the write can fail.
    if (folderInPlace)
        QVERIFY(QDir().mkpath(configPath()));
    else
        QVERIFY(QDir(CDataFolders::dataFolderPath()).removeRecursively());

    form.userId->setText(QStringLiteral("tressoly_fan"));
    form.password->setText(QStringLiteral("secret99"));
    ModalAnswerer answerer;
    form.save->click();

    // A write failure warns under its own title and still hides the dialog.
    QCOMPARE(describe(answerer.seen), QStringList{warning(QStringLiteral("Tressoly Notification"), writeText)});
    QVERIFY(!dialog.isVisible());
    // The running program goes on with the new values.
    QCOMPARE(config.ident(), QStringLiteral("tressoly_fan"));
    // A removed data folder is not remade by the save, and a folder put in the file's place is
    // left as it was.
    QCOMPARE(QFileInfo(configPath()).isDir(), folderInPlace);
    QCOMPARE(QFileInfo::exists(configPath()), folderInPlace);
}

void TestConfigDialog::fullDiskKeepsOldConfig()
{
    CConfig old;
    old.setTrack(QStringLiteral("a"));
    old.setIdent(QStringLiteral("old_user"));
    old.setPasswd(QStringLiteral("old-secret"));
    QVERIFY(old.save(configPath()));
    const QByteArray before = readBytes(configPath());

    CConfig config;
    ConfigDialog dialog;
    Form form(dialog);
    QVERIFY(form.complete());
    dialog.setConfig(&config);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList tracks;
    for (int i = 0; i < 12; ++i)
        tracks << QStringLiteral("track%1withalongername").arg(i);
    form.newTrack->setText(tracks.join(QLatin1Char(',')));
    form.add->click();
    QCOMPARE(form.tracks->count(), 13);

    // Room for the old file, not for the new text.
    ModalAnswerer answerer;
    {
        // 100 bytes above the old file's size leaves room to rewrite it but not to write the
        // twelve new tracks.
        FileSizeLimit full(before.size() + 100);
        QVERIFY(full.active);
        form.save->click();
    }

    QCOMPARE(describe(answerer.seen), QStringList{warning(QStringLiteral("Tressoly Notification"), writeText)});
    QVERIFY(!dialog.isVisible());
    // The running program goes on with the new values.
    QVERIFY(config.track().contains(tracks.last()));
    // The old bytes survive and the data folder holds no other file, so the failed save left no
    // partial or temporary file.
    QCOMPARE(readBytes(configPath()), before);
    QCOMPARE(QDir(CDataFolders::dataFolderPath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("config.xml")});
}

// setConfig splits the stored track at commas and shows each part as a row untouched: order, empty
// parts and capitals stay as stored.
void TestConfigDialog::setConfigLoadsRows_data()
{
    QTest::addColumn<QString>("track");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("stored order kept") << "b,a,c" << strings({"b", "a", "c"});
    QTest::newRow("empty part kept") << "a,,b" << strings({"a", "", "b"});
    QTest::newRow("spelling kept") << "Zeta,alpha" << strings({"Zeta", "alpha"});
    QTest::newRow("no tracks") << "" << QStringList();
}

void TestConfigDialog::setConfigLoadsRows()
{
    QFETCH(QString, track);
    QFETCH(QStringList, rows);

    CConfig written;
    written.setTrack(track);
    written.setIdent(QStringLiteral("loaded_user"));
    written.setPasswd(QStringLiteral("loaded-secret"));
    written.setAutoUpdateCheck(false);
    written.setRecordStreamsToDisk(false);
    written.setResolveTimeStamps(true);
    QVERIFY(written.save(configPath()));

    CConfig config;
    ConfigDialog dialog;
    Form form(dialog);
    QVERIFY(form.complete());
    // Made before setConfig so any box setConfig showed would be caught and counted.
    ModalAnswerer answerer;
    dialog.setConfig(&config);

    // setConfig loads config.xml into the given record as well as into the form.
    QCOMPARE(config.track(), track);
    QCOMPARE(rowsOf(form.tracks), rows);
    QCOMPARE(form.userId->text(), QStringLiteral("loaded_user"));
    QCOMPARE(form.password->text(), QStringLiteral("loaded-secret"));
    QVERIFY(!form.updates->isChecked());
    QVERIFY(!form.diskLogging->isChecked());
    QVERIFY(form.timeStamps->isChecked());
    QVERIFY(!form.remove->isEnabled());

    // Saved back in list order: only adding sorts.
    config.setTrack(QStringLiteral("overwritten"));
    // config's track was overwritten first, so the stored track can only come from the rows,
    // joined with commas in list order.
    form.save->click();
    QVERIFY(answerer.seen.isEmpty());
    CConfig stored;
    QVERIFY(stored.load(configPath()));
    QCOMPARE(stored.track(), track);
}

// A missing file and a file without a root element both leave setConfig nothing to load.
void TestConfigDialog::setConfigWithoutConfiguration_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file

    QTest::newRow("no config.xml") << QByteArray();
    QTest::newRow("not a configuration") << QByteArray("<config track=\"news\" ident=\"\" />\n");
}

void TestConfigDialog::setConfigWithoutConfiguration()
{
    QFETCH(QByteArray, content);

    if (!content.isNull()) {
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Comparing the write count with the size stops the test on a short write.
        QCOMPARE(file.write(content), content.size());
    }

    CConfig config;
    ConfigDialog dialog;
    Form form(dialog);
    QVERIFY(form.complete());
    ModalAnswerer answerer;
    dialog.setConfig(&config);
    // Runs queued events so a box shown later would still be seen before the checks.
    QCoreApplication::processEvents();

    // No box is shown, config keeps its defaults and the form shows the same defaults as a new
    // dialog.
    QVERIFY(answerer.seen.isEmpty());
    QVERIFY(config.track().isEmpty());
    QVERIFY(config.autoUpdateCheck());
    QVERIFY(form.userId->text().isEmpty());
    QVERIFY(form.password->text().isEmpty());
    QVERIFY(form.tracks->count() == 0);
    QVERIFY(form.updates->isChecked());
    QVERIFY(form.diskLogging->isChecked());
    QVERIFY(!form.timeStamps->isChecked());
}

TRESSOLY_TEST_MAIN(TestConfigDialog)
#include "tst_configdialog.moc"
