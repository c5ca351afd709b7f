/*
 * Qt Test cases for MainWindow. Each case builds a fresh window and finds its child widgets and
 * actions by object name, then checks the menus, the start-up status text, the layout, the
 * configuration dialog and the update query. init deletes the saved config before every case, so a
 * window starts unconfigured unless the case first calls writeConfig. A ModalAnswerer records the
 * message boxes that appear. The update case points CEndpoints at a local QTcpServer, so a query
 * shows up there as a pending connection.
 */
#include "ModalAnswerer.h"
#include "TestMain.h"

#include "app/MainWindow.h"
#include "config/CConfig.h"
#include "config/CDataFolders.h"
#include "config/CEndpoints.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <memory>

namespace {
// init removes this same path and writeConfig saves to it, so each case decides what the window
// finds at start-up.
QString configPath()
{
    return CDataFolders::dataFolderPath() + QDir::separator() + QStringLiteral("config.xml");
}

void writeConfig(const QString &track, const QString &ident, const QString &passwd, bool autoUpdate = true)
{
    CDataFolders folders;
    CConfig config;
    config.setTrack(track);
    config.setIdent(ident);
    config.setPasswd(passwd);
    config.setAutoUpdateCheck(autoUpdate);
    // On failure, QVERIFY in a void helper returns only from this helper; the calling case keeps
    // running unless it checks QTest::currentTestFailed afterwards.
    QVERIFY(config.save(configPath()));
}

// Yields one entry per QTextBlock, so empty paragraphs count too, such as the blank second line of
// the start-up text.
QStringList paragraphs(QTextEdit *pane)
{
    QStringList out;
    for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

// Separators become "-", so the expected lists show where they fall, e.g. {"&Config", "-",
// "E&xit"}.
QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so no case sees a config left behind by an earlier one.
    void init()
    {
        QFile::remove(configPath());
    }

    void formAndStartWithoutConfiguration()
    {
        MainWindow window;
        QCOMPARE(window.size(), QSize(667, 471));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tressoly"));
        QVERIFY(!window.windowIcon().isNull());

        QMenuBar *bar = window.menuBar();
        QCOMPARE(actionTexts(bar->actions()), QStringList({QStringLiteral("&File"), QStringLiteral("&Help")}));
        QCOMPARE(actionTexts(bar->actions().at(0)->menu()->actions()),
                 QStringList({QStringLiteral("&Config"), QStringLiteral("-"), QStringLiteral("E&xit")}));
        QCOMPARE(actionTexts(bar->actions().at(1)->menu()->actions()),
                 QStringList({QStringLiteral("&Update..."), QStringLiteral("-"), QStringLiteral("&About")}));
        auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("tbMainToolBar"));
        QVERIFY(toolBar);
        QCOMPARE(actionTexts(toolBar->actions()), QStringList({QStringLiteral("&Status"), QStringLiteral("&Listen"),
                                                               QStringLiteral("Config"), QStringLiteral("&Reports")}));

        auto *status = window.findChild<QTextEdit *>(QStringLiteral("txtStatus"));
        QVERIFY(status);
        const QStringList lines = paragraphs(status);
        // Only the first three paragraphs are checked; more may follow.
        QVERIFY(lines.size() >= 3);
        QCOMPARE(lines.at(0), QStringLiteral("Tressoly v1.05"));
        QCOMPARE(lines.at(1), QString());
        QCOMPARE(lines.at(2), QStringLiteral("note: begin by configuring: (File -> Config)."));
        // The hint carries its own black colour, not the line colour of received messages.
        QVERIFY(status->toHtml().contains(QLatin1String("color:#000000;\">begin by configuring")));

        auto *statusAction = window.findChild<QAction *>(QStringLiteral("action_Status"));
        QVERIFY(statusAction->isChecked());
        // Right after construction, no QTextEdit whose name begins with textStream exists yet.
        QVERIFY(window.findChildren<QTextEdit *>(QRegularExpression(QStringLiteral("^textStream"))).isEmpty());
    }

    void startWithCompleteConfiguration()
    {
        writeConfig(QStringLiteral("a,#b"), QStringLiteral("someone"), QStringLiteral("secret1"));
        MainWindow window;
        const QStringList lines = paragraphs(window.findChild<QTextEdit *>(QStringLiteral("txtStatus")));
        QVERIFY(lines.size() >= 3);
        // With a complete config, the third paragraph is a stamped log line instead of the hint,
        // e.g. "[12345] log: configuration loaded"; the anchors make the whole line match.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\[\\d+\\] log: configuration loaded$")).match(lines.at(2)).hasMatch(),
                 qPrintable(lines.at(2)));
    }

    void statusBeforeFirstConnectStays()
    {
        MainWindow window;
        window.show();
        auto *statusAction = window.findChild<QAction *>(QStringLiteral("action_Status"));
        // Triggering a checkable action normally toggles it, but here Status must still be checked
        // afterwards and its pane still visible.
        statusAction->trigger();
        QVERIFY(statusAction->isChecked());
        QVERIFY(window.findChild<QTextEdit *>(QStringLiteral("txtStatus"))->isVisible());
    }

    void layoutFollowsTheWindowSize()
    {
        MainWindow window;
        window.show();
        window.resize(800, 600);
        auto *tracks = window.findChild<QListWidget *>(QStringLiteral("lstTracks"));
        auto *status = window.findChild<QTextEdit *>(QStringLiteral("txtStatus"));
        // QTRY_ waits until the resize has been handled. The track list keeps x 0 and width 125,
        // and both heights follow the window: 600 - 74 = 526. The status pane starts at x 125 and
        // is 800 - 124 = 676 wide.
        QTRY_COMPARE(tracks->geometry(), QRect(0, 0, 125, 600 - 74));
        QTRY_COMPARE(status->geometry(), QRect(125, 0, 800 - 124, 600 - 74));
    }

    void listenWithIncompleteConfigurationRefuses()
    {
        writeConfig(QStringLiteral("a"), QStringLiteral("someone"), QString());
        MainWindow window;
        window.show();
        // Created before the trigger, so that it records the box that Listen raises.
        ModalAnswerer answerer;
        auto *listen = window.findChild<QAction *>(QStringLiteral("action_Listen"));
        listen->trigger();

        // Exactly one box appears, since the empty password from writeConfig leaves the
        // configuration incomplete.
        QCOMPARE(answerer.seen.size(), 1);
        const ModalAnswerer::Seen &box = answerer.seen.first();
        QCOMPARE(box.title, QStringLiteral("Tressoly Notification"));
        QCOMPARE(box.text, QStringLiteral("You must provide a valid Twitter account and\n"
                                          "at least one track (topic|hashtag) to proceed."));
        QCOMPARE(box.icon, QMessageBox::Information);
        QVERIFY(!box.hasWindowIcon);
        // The text stays "&Listen", so listening did not start, and the refusal leaves the
        // configuration dialog shown.
        QCOMPARE(listen->text(), QStringLiteral("&Listen"));
        auto *dialog = window.findChild<QDialog *>(QStringLiteral("ConfigDialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
    }

    void bothConfigActionsShowTheOneDialog()
    {
        MainWindow window;
        auto *dialog = window.findChild<QDialog *>(QStringLiteral("ConfigDialog"));
        QVERIFY(dialog && !dialog->isVisible());
        window.findChild<QAction *>(QStringLiteral("action_Config"))->trigger();
        QVERIFY(dialog->isVisible());
        dialog->hide();
        window.findChild<QAction *>(QStringLiteral("actionConfig"))->trigger();
        QVERIFY(dialog->isVisible());
        // The menu entry (action_Config) and the toolbar entry (actionConfig) both show the same
        // dialog instance, and no second ConfigDialog is created.
        QCOMPARE(window.findChildren<QDialog *>(QStringLiteral("ConfigDialog")).size(), 1);
    }

    void updateTickReadsTheOption_data()
    {
        QTest::addColumn<bool>("autoUpdate");
        QTest::newRow("on: a query starts") << true;
        QTest::newRow("off: nothing at all") << false;
    }

    void updateTickReadsTheOption()
    {
        QFETCH(bool, autoUpdate);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // Set before the window is built, so the update query goes to this server's port.
        CEndpoints::setUpdateForTesting({QStringLiteral("127.0.0.1"), server.serverPort()});
        writeConfig(QStringLiteral("a"), QStringLiteral("someone"), QStringLiteral("secret1"), autoUpdate);

        MainWindow window;
        // Calls the slot by name through the meta-object system; invokeMethod returns false if no
        // invokable onUpdateQuery exists.
        QVERIFY(QMetaObject::invokeMethod(&window, "onUpdateQuery"));
        // A connection to a loopback address is queued at the server within the
        // connect call itself, so the non-blocking check sees it at once.
        bool timedOut = false;
        // A zero timeout makes this a non-blocking check: true only when the option is on and the
        // query connected.
        QCOMPARE(server.waitForNewConnection(0, &timedOut), autoUpdate);
    }
};

TRESSOLY_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
