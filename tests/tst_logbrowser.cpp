/*
 * Tests the log browser dialog and its file-list helpers against real files in the application's
 * log folder. Each test writes the files it needs with makeFile, builds the dialog with
 * openDialog, then drives it through selection, key presses and slot calls. Message boxes are
 * answered by a ModalAnswerer, and the save prompt is replaced by a lambda. Status messages are
 * collected in the shared statusPane, which init clears before each test. cleanup destroys the
 * dialog and deletes the whole log folder, so every test sees only the files it wrote.
 */
#include "TestMain.h"
#include "TestSupport.h"
#include "ModalAnswerer.h"

#include "config/CDataFolders.h"
#include "dialogs/CLogFileList.h"
#include "dialogs/DataFileViewDialog.h"
#include "stream/CStatus.h"
#include "stream/CStreamLogSet.h"
#include "util/CStatusLog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <ctime>
#include <memory>

class tst_LogBrowser : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs initTestCase once, and runs init and cleanup around every test function below.
    void initTestCase();
    void init();
    void cleanup();

    void sizeText_data();
    void sizeText();
    void durationText_data();
    void durationText();
    void entryList();

    void scanListsCaptureLogsOnly();
    void tableOfTrack();
    void deleteConfirmed();
    void deleteRefused();
    void deleteIgnored_data();
    void deleteIgnored();
    void deleteLastRowOfLastTrack();
    void deleteAfterRescanUnderTheBox();
    void saveReport();
    void saveReportRereadsSelection();
    void resizeLaysOut();

private:
    static QString logFolder();
    static QString makeFile(const QString &name, qint64 size = 0, qint64 modified = 0);
    void openDialog();
    int trackRow(const QString &track) const;
    int tableRowOf(const QString &source) const;
    QStringList columnTexts(int column) const;
    void selectForDelete(const QString &track, const QString &source);
    void focusTable();
    int statusLines(const QString &needle) const;

    // Receives every message of statusLog, so statusLines can count notes; one pane is shared by
    // all tests and emptied in init.
    QTextEdit statusPane;
    CStatusLog statusLog;
    // Rebuilt by openDialog in each test and reset in cleanup; tracks and table point into it and
    // are only valid while it lives.
    std::unique_ptr<DataFileViewDialog> dialog;
    QListWidget *tracks = nullptr;
    QTableWidget *table = nullptr;
};

QString tst_LogBrowser::logFolder()
{
    return CDataFolders::logFolderPath();
}

// Returns the full path, or an empty string when the file can't be opened, which callers check.
// The file holds size bytes of 'x'. A modified of 0 keeps the write time; any other value sets the
// modification time to that many seconds since the epoch.
QString tst_LogBrowser::makeFile(const QString &name, qint64 size, qint64 modified)
{
    const QString path = QDir(logFolder()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(QByteArray(size, 'x'));
    // Written out first, or the close would stamp the file anew.
    file.flush();
    if (modified != 0)
        file.setFileTime(QDateTime::fromSecsSinceEpoch(modified), QFileDevice::FileModificationTime);
    file.close();
    return path;
}

void tst_LogBrowser::openDialog()
{
    // The children are found by object name, so renaming them in the dialog's form breaks every
    // test here.
    dialog = std::make_unique<DataFileViewDialog>();
    tracks = dialog->findChild<QListWidget *>(QStringLiteral("lstTracks"));
    table = dialog->findChild<QTableWidget *>(QStringLiteral("tblFiles"));
    QVERIFY(tracks && table);
    dialog->setStatusLog(&statusLog);
}

// Returns -1 when no row has that exact, case-sensitive text, which makes setCurrentRow clear the
// current track.
int tst_LogBrowser::trackRow(const QString &track) const
{
    for (int row = 0; row < tracks->count(); ++row) {
        if (tracks->item(row)->text() == track)
            return row;
    }
    return -1;
}

// Searches the source column (column 0) of the table as it stands now, giving -1 when absent.
int tst_LogBrowser::tableRowOf(const QString &source) const
{
    return int(columnTexts(0).indexOf(source));
}

QStringList tst_LogBrowser::columnTexts(int column) const
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

// The dialog must be shown and exposed before key clicks reach it. The track is chosen first
// because that rebuilds the table, and only then is the source's row looked up and selected.
void tst_LogBrowser::selectForDelete(const QString &track, const QString &source)
{
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    tracks->setCurrentRow(trackRow(track));
    const int row = tableRowOf(source);
    QVERIFY2(row >= 0, qPrintable(source));
    table->selectRow(row);
    focusTable();
}

void tst_LogBrowser::focusTable()
{
    // The box of an earlier Delete may have taken the activation with it.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    table->setFocus();
    // Focus changes are delivered through the event loop, so this polls rather than checking once.
    QTRY_VERIFY(table->hasFocus());
}

int tst_LogBrowser::statusLines(const QString &needle) const
{
    // Counts occurrences of needle in the pane's plain text rather than lines, so a needle found
    // twice on one line counts twice.
    return int(statusPane.toPlainText().count(needle));
}

void tst_LogBrowser::initTestCase()
{
    // The expected date texts below, such as "00:00:00 12/10/2012", depend on formatting times in
    // UTC.
    TestSupport::setZone("UTC");
    statusLog.setView(&statusPane);
}

void tst_LogBrowser::init()
{
    // The check below expects the log folder to exist once CDataFolders is constructed, since
    // cleanup removes it after every test.
    CDataFolders folders;
    QVERIFY(QDir(logFolder()).exists());
    statusPane.clear();
}

void tst_LogBrowser::cleanup()
{
    // The dialog goes first, then the folder, so the next test starts with no dialog and an empty
    // folder.
    dialog.reset();
    QDir(logFolder()).removeRecursively();
}

void tst_LogBrowser::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");

    // Sizes below 1024 stay in bytes; each unit step divides by 1024 and prints two decimals. For
    // example 5000000 / 1048576 = 4.768 gives "4.77MB", and 1048575 / 1024 = 1023.999 rounds to
    // "1024.00kB" without moving up a unit.
    QTest::newRow("nothing") << qint64(0) << QStringLiteral("0 bytes");
    QTest::newRow("one byte") << qint64(1) << QStringLiteral("1 bytes");
    QTest::newRow("just below a kB") << qint64(1023) << QStringLiteral("1023 bytes");
    QTest::newRow("exactly a kB") << qint64(1024) << QStringLiteral("1.00kB");
    QTest::newRow("a kB and a half") << qint64(1536) << QStringLiteral("1.50kB");
    QTest::newRow("just below a MB") << qint64(1048575) << QStringLiteral("1024.00kB");
    QTest::newRow("exactly a MB") << qint64(1048576) << QStringLiteral("1.00MB");
    QTest::newRow("five million") << qint64(5000000) << QStringLiteral("4.77MB");
    QTest::newRow("exactly a TB") << (qint64(1) << 40) << QStringLiteral("1.00TB");
    // The qint64 maximum is 2^63 - 1 bytes, which is 8 units of 2^60, printed as "8.00EB".
    QTest::newRow("largest size") << std::numeric_limits<qint64>::max() << QStringLiteral("8.00EB");
}

void tst_LogBrowser::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(CLogFileList::sizeText(bytes), expected);
}

void tst_LogBrowser::durationText_data()
{
    QTest::addColumn<quint32>("created");
    QTest::addColumn<quint32>("lastUpdate");
    QTest::addColumn<QString>("expected");

    QTest::newRow("changed in the second of its name") << 1350000000u << 1350000000u << QString();
    // 1350003723 - 1350000000 = 3723 seconds = 3600 + 120 + 3, shown as "1h 2m 3s"; a zero
    // difference gives an empty text.
    QTest::newRow("an hour, two minutes, three seconds") << 1350000000u << 1350003723u
                                                         << QStringLiteral("1h 2m 3s");
    // A copied file or a clock set back: no wrapped-around duration of 136 years.
    QTest::newRow("changed before its name's time") << 1350000000u << 1349999999u << QString();
}

void tst_LogBrowser::durationText()
{
    QFETCH(quint32, created);
    QFETCH(quint32, lastUpdate);
    QFETCH(QString, expected);

    CLogFileEntry entry;
    entry.created = created;
    entry.lastUpdate = lastUpdate;
    QCOMPARE(CLogFileList::durationText(entry), expected);
}

void tst_LogBrowser::entryList()
{
    CLogFileList list;
    const QStringList tracksInOrder{QStringLiteral("foo"), QStringLiteral("Foo"), QStringLiteral("foo"),
                                    QStringLiteral("#foo"), QStringLiteral("foobar")};
    for (int i = 0; i < tracksInOrder.size(); ++i) {
        CLogFileEntry entry;
        entry.track = tracksInOrder.at(i);
        entry.path = QStringLiteral("/logs/") + QString::number(i % 3);
        list.append(entry);
    }

    // tracks() drops repeats case-sensitively and keeps first-seen order, so "Foo" stays apart
    // from "foo".
    QCOMPARE(list.tracks(), (QVector<QString>{QStringLiteral("foo"), QStringLiteral("Foo"), QStringLiteral("#foo"),
                                               QStringLiteral("foobar")}));
    QVector<QString> filtered;
    for (const CLogFileEntry &entry : list.filter(QStringLiteral("foo")))
        filtered << entry.track;
    // filter keeps entries whose track contains the text case-sensitively, so "#foo" and "foobar"
    // match "foo" and "Foo" doesn't.
    QCOMPARE(filtered, (QVector<QString>{QStringLiteral("foo"), QStringLiteral("foo"), QStringLiteral("#foo"),
                                          QStringLiteral("foobar")}));

    // Paths 0, 1, 2, 0, 1: only the first entry with the path goes.
    QVERIFY(list.removeByPath(QStringLiteral("/logs/0")));
    QCOMPARE(list.count(), 4);
    // With the first "foo" entry gone, the first track left is "Foo".
    QCOMPARE(list.tracks().first(), QStringLiteral("Foo"));
    QVERIFY(list.filter(QStringLiteral("#")).size() == 1);
    // A path not in the list returns false and leaves the count unchanged.
    QVERIFY(!list.removeByPath(QStringLiteral("/logs/9")));
    QCOMPARE(list.count(), 4);
}

void tst_LogBrowser::scanListsCaptureLogsOnly()
{
    // Names accepted as capture logs: a track, a hyphen, ten digits, and ".xml" or ".lmx".
    const QStringList listed{QStringLiteral("web20-1350000000.xml"), QStringLiteral("#news-1350000000.xml"),
                             QStringLiteral("Foo-1350000000.xml"), QStringLiteral("foo-1350000000.xml"),
                             QStringLiteral("foobar-1350000000.lmx")};
    // Each name here breaks that pattern once: nine digits, an upper-case extension, a hyphen
    // inside the track, no number at all, or markup characters in the track.
    const QStringList irrelevant{QStringLiteral("foo-135000000.xml"), QStringLiteral("foo-1350000000.XML"),
                                 QStringLiteral("foo-bar-1350000000.xml"), QStringLiteral("notes.txt"),
                                 QStringLiteral("a&b<i>-1350000000.xml")};
    for (const QString &name : listed + irrelevant)
        QVERIFY(!makeFile(name).isEmpty());
    // A hidden file and a folder with a log-like name are neither listed as tracks nor noted,
    // which the total count of notes below confirms.
    QVERIFY(!makeFile(QStringLiteral(".hidden.txt")).isEmpty());
    QVERIFY(QDir(logFolder()).mkdir(QStringLiteral("folder-1350000000.xml")));

    openDialog();

    QStringList trackTexts;
    for (int row = 0; row < tracks->count(); ++row)
        trackTexts << tracks->item(row)->text();
    trackTexts.sort();
    QCOMPARE(trackTexts, (QStringList{QStringLiteral("#news"), QStringLiteral("Foo"), QStringLiteral("foo"),
                                      QStringLiteral("foobar"), QStringLiteral("web20")}));

    // Each file that is no capture log is noted, its path shown as text, not markup.
    for (const QString &name : irrelevant) {
        const QString line = QStringLiteral("note: object \"") + QDir(logFolder()).filePath(name)
            + QStringLiteral("\" of no relevance");
        // Were the path read as markup, "<i>" would vanish from the plain text and this exact line
        // wouldn't be found.
        QCOMPARE(statusLines(line), 1);
    }
    QCOMPARE(statusLines(QStringLiteral("of no relevance")), irrelevant.size());

    // The row foo lists foo and foobar, not Foo: two of five.
    tracks->setCurrentRow(trackRow(QStringLiteral("foo")));
    // The title shows rows on display over all logs found.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Reader Logs: [2/5]"));
    QStringList sources = columnTexts(0);
    sources.sort();
    QCOMPARE(sources, (QStringList{QStringLiteral("foo-1350000000"), QStringLiteral("foobar-1350000000")}));

    tracks->setCurrentRow(trackRow(QStringLiteral("#news")));
    QCOMPARE(columnTexts(0), QStringList{QStringLiteral("#news-1350000000")});
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Reader Logs: [1/5]"));

    // Every scan notes them again.
    dialog->refreshLogs();
    // The pane isn't cleared between scans, so a second scan doubles the count.
    QCOMPARE(statusLines(QStringLiteral("of no relevance")), 2 * irrelevant.size());
}

void tst_LogBrowser::tableOfTrack()
{
    const QString path = makeFile(QStringLiteral("web20-1350000000.xml"), 5000000, 1350003723);
    QVERIFY(!path.isEmpty());

    openDialog();
    // The columns are source, duration, size, created time (taken from the name), last change (the
    // file's modification time) and full path.
    QCOMPARE(table->rowCount(), 1);
    const QStringList expected{QStringLiteral("web20-1350000000"), QStringLiteral("1h 2m 3s"),
                               QStringLiteral("4.77MB"), QStringLiteral("00:00:00 12/10/2012"),
                               QStringLiteral("01:02:03 12/10/2012"), path};
    for (int column = 0; column < 6; ++column) {
        QCOMPARE(table->item(0, column)->text(), expected.at(column));
        // Only the source column keeps the default alignment, read back as 0; every other column
        // is centred.
        const int alignment = column == 0 ? 0 : int(Qt::AlignCenter);
        QCOMPARE(table->item(0, column)->data(Qt::TextAlignmentRole).toInt(), alignment);
    }
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Reader Logs: [1/1]"));
}

void tst_LogBrowser::deleteConfirmed()
{
    const QString first = makeFile(QStringLiteral("foo-1350000000.xml"));
    const QString second = makeFile(QStringLiteral("foo-1350000001.xml"));
    makeFile(QStringLiteral("web20-1350000000.xml"));
    openDialog();
    selectForDelete(QStringLiteral("foo"), QStringLiteral("foo-1350000000"));

    // The answerer is created before the key press so that it catches the modal box opened from
    // inside keyClick, and it records each box in seen.
    ModalAnswerer answerer(QMessageBox::Yes);
    QTest::keyClick(table, Qt::Key_Delete);

    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(!QFile::exists(first));
    QCOMPARE(statusLines(QStringLiteral("log: data source \"") + first + QStringLiteral("\" deleted")), 1);
    QCOMPARE(columnTexts(0), QStringList{QStringLiteral("foo-1350000001")});
    QCOMPARE(tracks->currentItem()->text(), QStringLiteral("foo"));
    // Both tracks remain, since "foo" still has one log.
    QCOMPARE(tracks->count(), 2);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Reader Logs: [1/2]"));

    // The last row of a track takes the track row with it; the remaining row 0 is shown.
    table->selectRow(0);
    focusTable();
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(answerer.seen.size(), 2);
    QVERIFY(!QFile::exists(second));
    QCOMPARE(tracks->count(), 1);
    QCOMPARE(tracks->currentItem()->text(), QStringLiteral("web20"));
    QCOMPARE(columnTexts(0), QStringList{QStringLiteral("web20-1350000000")});
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Reader Logs: [1/1]"));
}

void tst_LogBrowser::deleteRefused()
{
    // The box names the source followed by ".xml", whatever the file's own extension.
    const QString lmx = makeFile(QStringLiteral("foobar-1350000000.lmx"));
    makeFile(QStringLiteral("foobar-1350000001.xml"));
    openDialog();
    selectForDelete(QStringLiteral("foobar"), QStringLiteral("foobar-1350000000"));
    // Kept to check that a refused delete doesn't touch the title.
    const QString titleBefore = dialog->windowTitle();

    ModalAnswerer answerer(QMessageBox::No);
    QTest::keyClick(table, Qt::Key_Delete);

    QCOMPARE(answerer.seen.size(), 1);
    const ModalAnswerer::Seen &box = answerer.seen.first();
    QCOMPARE(box.title, QStringLiteral("Confirm"));
    QCOMPARE(box.text, QStringLiteral("Delete: \"foobar-1350000000.xml\" ..."));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default button, so Enter on the box keeps the file.
    QCOMPARE(box.defaultButton, QMessageBox::No);
    QVERIFY(!box.hasWindowIcon);

    QVERIFY(QFile::exists(lmx));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(dialog->windowTitle(), titleBefore);
    QCOMPARE(statusLines(QStringLiteral("data source")), 0);
}

void tst_LogBrowser::deleteIgnored_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("focusOnTracks");
    QTest::addColumn<bool>("deselect");

    // Each row leaves exactly one condition unmet: the Delete key, focus on the table, or a
    // selected row.
    QTest::newRow("another key") << int(Qt::Key_Backspace) << false << false;
    QTest::newRow("focus on the track list") << int(Qt::Key_Delete) << true << false;
    QTest::newRow("no row selected") << int(Qt::Key_Delete) << false << true;
}

void tst_LogBrowser::deleteIgnored()
{
    QFETCH(int, key);
    QFETCH(bool, focusOnTracks);
    QFETCH(bool, deselect);

    const QString path = makeFile(QStringLiteral("foo-1350000000.xml"));
    openDialog();
    selectForDelete(QStringLiteral("foo"), QStringLiteral("foo-1350000000"));
    if (deselect)
        table->clearSelection();
    QWidget *target = table;
    if (focusOnTracks) {
        tracks->setFocus();
        QTRY_VERIFY(tracks->hasFocus());
        target = tracks;
    }

    ModalAnswerer answerer(QMessageBox::Yes);
    QTest::keyClick(target, Qt::Key(key));

    QVERIFY(answerer.seen.isEmpty());
    QVERIFY(QFile::exists(path));
    QCOMPARE(table->rowCount(), 1);
}

void tst_LogBrowser::deleteLastRowOfLastTrack()
{
    const QString path = makeFile(QStringLiteral("web20-1350000000.xml"));
    openDialog();
    selectForDelete(QStringLiteral("web20"), QStringLiteral("web20-1350000000"));

    // Deleting the only log empties both lists and drops the count from the title.
    ModalAnswerer answerer(QMessageBox::Yes);
    QTest::keyClick(table, Qt::Key_Delete);

    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(tracks->count(), 0);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Reader Logs"));
}

void tst_LogBrowser::deleteAfterRescanUnderTheBox()
{
    makeFile(QStringLiteral("foo-1350000000.xml"));
    const QString doomed = makeFile(QStringLiteral("foo-1350000001.xml"));
    openDialog();
    selectForDelete(QStringLiteral("foo"), QStringLiteral("foo-1350000001"));

    // A connection ends while the box is open: a new log appears and the folder is rescanned.
    bool rescanned = false;
    // An interval of 0 makes the timer fire inside the modal loop of the box that keyClick opens;
    // keyClick returns only after the box closes.
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The flag limits the rescan and click to the first time the box is seen.
        if (!box || rescanned)
            return;
        rescanned = true;
        makeFile(QStringLiteral("foo-1350000002.xml"));
        dialog->refreshLogs();
        box->button(QMessageBox::Yes)->click();
    });
    poll.start();
    QTest::keyClick(table, Qt::Key_Delete);
    poll.stop();

    QVERIFY(rescanned);
    QVERIFY(!QFile::exists(doomed));
    // The rebuilt table loses exactly the deleted log, whatever row it had then.
    QStringList sources = columnTexts(0);
    sources.sort();
    QCOMPARE(sources, (QStringList{QStringLiteral("foo-1350000000"), QStringLiteral("foo-1350000002")}));
    // Both remaining logs belong to track "foo", so all 2 logs found are shown.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Reader Logs: [2/2]"));
}

void tst_LogBrowser::saveReport()
{
    // A real capture log of the recorder, reported through the installed templates.
    CStreamLogSet recorder;
    // The folder path is given with a trailing separator.
    recorder.setDirectory((logFolder() + QDir::separator()).toStdString());
    recorder.open("news");
    CStatus status;
    status.setName("<b>Ann</b>");
    status.setScreenName("ann");
    status.setText("breaking news \\u00e9");
    status.setProfileImageUrl("http://a.example/ann.png");
    status.setCreatedAt("Fri Oct 12 00:00:00 +0000 2012");
    recorder.write(status);
    recorder.closeAll();

    openDialog();
    QCOMPARE(table->rowCount(), 1);
    table->selectRow(0);

    const QTemporaryDir out;
    const QString reportPath = out.filePath(QStringLiteral("report.html"));
    QStringList asked;
    QWidget *askedParent = nullptr;
    // Replaces the file dialog, recording its arguments and returning a fixed path inside the
    // temporary folder.
    dialog->setSaveFileNamePrompt(
        [&](QWidget *parent, const QString &caption, const QString &dir, const QString &filter) {
            askedParent = parent;
            asked << caption << dir << filter;
            return reportPath;
        });
    // invokeMethod calls the slot by name, as a button connection would.
    QVERIFY(QMetaObject::invokeMethod(dialog.get(), "onViewLogClick"));

    QCOMPARE(askedParent, dialog.get());
    QCOMPARE(asked, (QStringList{QStringLiteral("Save Report..."), QString(), QStringLiteral("Report File (*.html)")}));
    QFile report(reportPath);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(report.readAll());
    QVERIFY(html.contains(QStringLiteral("<meta charset=\"UTF-8\">")));
    // The name's tags come out escaped, so the report shows them as text.
    QVERIFY(html.contains(QStringLiteral("&lt;b&gt;Ann&lt;/b&gt;")));
    QVERIFY(!html.contains(QStringLiteral("<b>Ann")));
    QVERIFY(html.contains(QStringLiteral("breaking news &#233;")));
    QVERIFY(html.contains(QStringLiteral("src=\"http://a.example/ann.png\"")));
    QVERIFY(html.contains(QStringLiteral("Fri 12/10/2012 00:00:00")));
    QVERIFY(html.contains(QStringLiteral("news")));
    QVERIFY2(!html.contains(QLatin1Char('%')), "every placeholder of the installed templates is filled");
}

void tst_LogBrowser::saveReportRereadsSelection()
{
    makeFile(QStringLiteral("foo-1350000000.xml"));
    openDialog();
    table->selectRow(0);

    const QTemporaryDir out;
    const QString reportPath = out.filePath(QStringLiteral("report.html"));
    int asked = 0;
    dialog->setSaveFileNamePrompt([&](QWidget *, const QString &, const QString &, const QString &) {
        ++asked;
        // A connection ends under the dialog: the rescan leaves no row selected.
        dialog->refreshLogs();
        return reportPath;
    });
    QVERIFY(QMetaObject::invokeMethod(dialog.get(), "onViewLogClick"));

    QCOMPARE(asked, 1);
    QVERIFY(!QFile::exists(reportPath));
}

void tst_LogBrowser::resizeLaysOut()
{
    openDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->resize(1000, 600);
    QTRY_COMPARE(dialog->size(), QSize(1000, 600));

    // A 10-pixel margin on the top and left; the table starts 9 pixels after the 121-pixel track
    // list and ends at 990, 10 from the right edge. Both lists end at 552, and the Close button
    // sits below at 561 to 592, its right edge 919 + 71 = 990 lined up with the table.
    QCOMPARE(tracks->geometry(), QRect(10, 10, 121, 542));
    QCOMPARE(table->geometry(), QRect(140, 10, 850, 542));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("cmdClose"))->geometry(), QRect(919, 561, 71, 31));
}

// The Q_OBJECT class is declared in this .cpp file, so its moc output is included at the end for
// the build to find its meta-object code.
TRESSOLY_TEST_MAIN(tst_LogBrowser)
#include "tst_logbrowser.moc"
