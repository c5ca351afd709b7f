// A home folder with characters beyond ASCII (one of them beyond 16 bits) and
// a track beyond ASCII: the capture logs, their pruning, the log browser and
// its reports work there as under a plain home.
#include "ModalAnswerer.h"
#include "StandInStreamServer.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "WindowSession.h"

#include "app/MainWindow.h"
#include "config/CDataFolders.h"
#include "dialogs/DataFileViewDialog.h"
#include "util/CStatusLog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {
using namespace WindowTest;

// Both homes are recorded the same way, so their normalised logs can be compared byte for byte.
const QString plainHome = QStringLiteral("plain-home");
// The last character lies beyond 16 bits, so QString stores it as a surrogate pair.
const QString oddHome = QStringLiteral("h\u00e9-\U0001F600");
// None of the scripted statuses contain this track, so its log captures no entry.
const QString cafe = QStringLiteral("caf\u00e9");

// The capture logs by name and content, with the clock's numbers taken out.
QMap<QString, QByteArray> normalisedLogs()
{
    // Capture log names end in a dash, ten digits and ".xml"; the digits become T, e.g. "news-"
    // plus ten digits plus ".xml" turns into "news-T.xml".
    static const QRegularExpression nameTime(QStringLiteral("-\\d{10}\\.xml$"));
    // The clock attributes get the value N, and the back-reference keeps each attribute's name.
    static const QRegularExpression clock(QStringLiteral(" (localTime|init|cease|compileTime)=\"\\d+\""));
    QMap<QString, QByteArray> logs;
    // Taken by value, because replace changes the string in place.
    for (QString name : captureLogs()) {
        const QString content = QString::fromUtf8(readAll(QDir(logFolder()).filePath(name)));
        logs.insert(name.replace(nameTime, QStringLiteral("-T.xml")),
                    QString(content).replace(clock, QStringLiteral(" \\1=\"N\"")).toUtf8());
    }
    return logs;
}

// The window against a stand-in of its own, under the home folder of that
// name: one connection that brings the statuses and closes.
struct Recording
{
    // The status pane's paragraphs at the end of the recording.
    QStringList lines;
    // The log folder path while this home was set.
    QString logs;
    // The paragraphs of each track's view.
    QList<qsizetype> shown;
};

// HOME is set first, so the config written next and the capture logs land under this home.
Recording record(const QTemporaryDir &parent, const QString &homeName)
{
    const QString home = parent.filePath(homeName);
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    writeConfig(QStringLiteral("news,#tea,") + cafe);

    StandInStreamServer server;
    serveStream(server);
    // Three statuses, then the server closes the connection.
    server.setScript(StandInStreamServer::okHead(),
                     {status(QStringLiteral("news one")), status(QStringLiteral("news and #tea")),
                      status(QStringLiteral("#tea two"))},
                     StandInStreamServer::End::Close);
    WindowSession s;
    s.listen->trigger();
    // QTRY_ macros return from the enclosing function on failure, which a function returning
    // Recording cannot do. The immediately called lambda returns alone, and callers check
    // QTest::currentTestFailed afterwards. The wait is up to 30 s for Listen to come back after
    // the close.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(s.listen->text(), QStringLiteral("&Listen"), 30000); }();
    Recording r{s.lines(), logFolder(), {}};
    // Views follow the track order news, #tea, café. News gets "news one" and "news and #tea",
    // #tea gets "news and #tea" and "#tea two", and café gets nothing, giving {2, 2, 0}.
    for (int i = 0; i < 3; ++i)
        r.shown << paragraphs(s.view(i)).size();
    // The window is destroyed before returning, so nothing of it stays alive while the caller
    // reads the logs or records the next home.
    s.window.reset();
    return r;
}
} // namespace

class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once: it fixes the time zone, trusts the test authority and saves the original HOME
        // for cleanup.
        TestSupport::setZone("UTC");
        TestSupport::trustTestAuthority();
        home = qgetenv("HOME");
    }

    // record changes HOME, so it is restored after every case.
    void cleanup() { qputenv("HOME", home); }

    void recordingUnderAHomeBeyondAscii()
    {
        QTemporaryDir parent;
        const Recording plain = record(parent, plainHome);
        // record cannot end this case early, so any failure inside it is caught here before its
        // results are used.
        QVERIFY(!QTest::currentTestFailed());
        const QMap<QString, QByteArray> plainLogs = normalisedLogs();
        const Recording odd = record(parent, oddHome);
        QVERIFY(!QTest::currentTestFailed());
        const QMap<QString, QByteArray> oddLogs = normalisedLogs();
        QVERIFY(odd.logs.contains(oddHome));

        // The same logs, byte for byte; the one of the track beyond ASCII got none.
        QCOMPARE(plainLogs.keys(), (QStringList{QStringLiteral("#tea-T.xml"), QStringLiteral("news-T.xml")}));
        // Each remaining log must hold exactly two entries and end with an entriesCaptured count
        // of 2.
        for (const QByteArray &log : plainLogs)
            QVERIFY2(log.count("\t\t<entry ") == 2 && log.endsWith("entriesCaptured=\"2\" />\n</tStream>\n"),
                     log.constData());
        QCOMPARE(oddLogs, plainLogs);

        // ... and was pruned, its path shown as it is.
        for (const Recording *r : {&plain, &odd}) {
            QCOMPARE(r->shown, (QList<qsizetype>{2, 2, 0}));
            QCOMPARE(r->lines.filter(QStringLiteral("error:")), QStringList());
            // The pruned log's path is the café log under this recording's log folder, with any
            // ten digits for its time. escape stops the path's characters from acting as pattern
            // syntax.
            const QRegularExpression pruned(QStringLiteral("^log: empty disk stream \"")
                                            + QRegularExpression::escape(r->logs + QLatin1Char('/') + cafe)
                                            + QStringLiteral("-\\d{10}\\.xml\" pruned$"));
            QCOMPARE(r->lines.filter(pruned).size(), 1);
        }
    }

    void logBrowserUnderAHomeBeyondAscii()
    {
        QTemporaryDir parent;
        record(parent, oddHome);
        QVERIFY(!QTest::currentTestFailed());
        // Only the news and #tea logs remain after the café log was pruned.
        const QStringList files = captureLogs();
        QCOMPARE(files.size(), 2);

        QTextEdit pane;
        // Bound to a pane, so the dialog's messages can be read back as lines.
        CStatusLog statusLog;
        statusLog.setView(&pane);
        DataFileViewDialog dialog;
        dialog.setStatusLog(&statusLog);
        auto *tracks = dialog.findChild<QListWidget *>(QStringLiteral("lstTracks"));
        auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tblFiles"));
        QVERIFY(tracks && table);
        // One track per remaining log.
        QCOMPARE(tracks->count(), 2);
        QCOMPARE(statusLines(&pane).filter(QStringLiteral("error:")), QStringList());

        // The report of the #tea log, saved under the home folder.
        const QString teaPath = QDir(logFolder()).filePath(files.filter(QStringLiteral("#tea-")).value(0));
        const QString newsPath = QDir(logFolder()).filePath(files.filter(QStringLiteral("news-")).value(0));
        // Selects the track by its exact text and expects one row whose column 5 holds the full
        // log path. Selecting that row lets the dialog's actions work on it. A failed QCOMPARE
        // returns only from this lambda, hence the checks after each call.
        auto showTrack = [&](const QString &track, const QString &path) {
            const QList<QListWidgetItem *> items = tracks->findItems(track, Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            tracks->setCurrentItem(items.first());
            QCOMPARE(table->rowCount(), 1);
            QCOMPARE(table->item(0, 5)->text(), path);
            table->selectRow(0);
        };
        showTrack(QStringLiteral("#tea"), teaPath);
        QVERIFY(!QTest::currentTestFailed());
        const QString reportPath = QDir(parent.filePath(oddHome)).filePath(QStringLiteral("report ") + cafe
                                                                            + QStringLiteral(".html"));
        // The prompt is replaced by a function returning reportPath, so saving needs no user
        // input.
        dialog.setSaveFileNamePrompt(
            [&](QWidget *, const QString &, const QString &, const QString &) { return reportPath; });
        QVERIFY(QMetaObject::invokeMethod(&dialog, "onViewLogClick"));
        const QString report = QString::fromUtf8(readAll(reportPath));
        // The #tea report holds the two statuses with #tea and not "news one".
        QVERIFY2(report.contains(QLatin1String("news and #tea")) && report.contains(QLatin1String("#tea two"))
                     && !report.contains(QLatin1String("news one")),
                 qPrintable(report));

        // Deleting the news log removes its file and says so with its path.
        dialog.show();
        // The Delete key only reaches the table once the dialog is exposed and active and the
        // table has focus.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        showTrack(QStringLiteral("news"), newsPath);
        QVERIFY(!QTest::currentTestFailed());
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        table->setFocus();
        QTRY_VERIFY(table->hasFocus());
        // Confirms the deletion with Yes.
        ModalAnswerer answerer(QMessageBox::Yes);
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(!QFile::exists(newsPath));
        const QString deleted = QStringLiteral("log: data source \"") + newsPath + QStringLiteral("\" deleted");
        QCOMPARE(statusLines(&pane).filter(deleted).size(), 1);
        // Only the #tea log is left on disk, and its track is the only one listed.
        QCOMPARE(captureLogs(), QStringList{files.filter(QStringLiteral("#tea-")).value(0)});
        QCOMPARE(tracks->count(), 1);
    }

private:
    QByteArray home;
};

TRESSOLY_TEST_MAIN(TestPaths)
#include "tst_paths.moc"
