/*
 * Tests the about dialog: its title, icon and tab titles, the version label, the text panes filled
 * from files beside the test program, the fixed sizes it takes as tabs change and after closing,
 * the link label and the notice text. init and cleanup delete the changelog and privacy-policy
 * files around each test, so a row that needs a file writes it itself and every other test finds
 * it missing. The http scheme is routed to a UrlRecorder for the whole run, so activating the link
 * records the address instead of opening it. describeLayout turns both the live dialog and an
 * expected Layout into the same string list, so a mismatch shows which size differs.
 */
#include "TestMain.h"
#include "TestSupport.h"
#include "UrlRecorder.h"

#include "buildsettings.h"
#include "dialogs/AboutDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QtTest>

namespace {
const QString changelog = QStringLiteral("changelog.txt");
const QString privacyPolicy = QStringLiteral("privacy-policy.txt");

// The test runs from a folder of its own, so these are its files alone.
QString besideProgram(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// True only if the file opened and every byte was written; empty content writes zero bytes and
// still succeeds, which the "empty" rows rely on to leave a present but empty file.
bool writeBesideProgram(const QString &name, const QByteArray &content)
{
    QFile file(besideProgram(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Returns null when no child of type T has that object name.
template<typename T>
T *child(const AboutDialog &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

// Expected geometry of the dialog in one of its two states; its minimum and maximum are expected
// to equal its size.
struct Layout
{
    QSize dialog;
    QSize tabs;
    QPoint close;
};
// compact is expected whenever About is the current tab, and full whenever any other tab is; see
// the rows of tabChange.
const Layout compact{{286, 200}, {267, 141}, {200, 160}};
const Layout full{{424, 294}, {407, 231}, {340, 250}};

QString text(QSize size)
{
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}

QString text(QPoint point)
{
    return QString::number(point.x()) + QLatin1Char(',') + QString::number(point.y());
}

// The sizes, and that the user cannot change them.
QStringList describeLayout(const AboutDialog &dialog)
{
    return {
        QStringLiteral("dialog=") + text(dialog.size()),
        QStringLiteral("minimum=") + text(dialog.minimumSize()),
        QStringLiteral("maximum=") + text(dialog.maximumSize()),
        QStringLiteral("tabs=") + text(child<QTabWidget>(dialog, "tabSections")->size()),
        QStringLiteral("close=") + text(child<QPushButton>(dialog, "cmdClose")->pos()),
    };
}

// Minimum and maximum both repeat the dialog size here, so a dialog that could be resized fails
// the comparison.
QStringList describeLayout(const Layout &layout)
{
    return {
        QStringLiteral("dialog=") + text(layout.dialog),
        QStringLiteral("minimum=") + text(layout.dialog),
        QStringLiteral("maximum=") + text(layout.dialog),
        QStringLiteral("tabs=") + text(layout.tabs),
        QStringLiteral("close=") + text(layout.close),
    };
}
} // namespace

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void form();
    void version();
    void panes_data();
    void panes();
    void tabChange_data();
    void tabChange();
    void closing_data();
    void closing();
    void link();
    void notice();

private:
    UrlRecorder recorder;
};

// The compared pixel sizes hold for the font set here.
void TestAboutDialog::initTestCase()
{
    TestSupport::useSmallFont();
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
}

// The handler is removed while the recorder it points at still exists.
void TestAboutDialog::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestAboutDialog::init()
{
    recorder.urls.clear();
    QFile::remove(besideProgram(changelog));
    QFile::remove(besideProgram(privacyPolicy));
}

void TestAboutDialog::cleanup()
{
    QFile::remove(besideProgram(changelog));
    QFile::remove(besideProgram(privacyPolicy));
}

void TestAboutDialog::form()
{
    AboutDialog dialog;

    QCOMPARE(dialog.windowTitle(), QStringLiteral("About Tressoly"));
    QVERIFY(!dialog.windowIcon().isNull());
    QVERIFY(!dialog.isModal());
    QCOMPARE(child<QLabel>(dialog, "lblIcon")->pixmap().size(), QSize(96, 96));

    auto *tabs = child<QTabWidget>(dialog, "tabSections");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QCOMPARE(titles, (QStringList{QStringLiteral("About"), QStringLiteral("Notice"), QStringLiteral("Changes"),
                                  QStringLiteral("Privacy Policy")}));
    QCOMPARE(tabs->currentIndex(), 0);
    // A fresh dialog is compact before it is ever shown.
    QCOMPARE(describeLayout(dialog), describeLayout(compact));
}

void TestAboutDialog::version()
{
    AboutDialog dialog;
    auto *label = child<QLabel>(dialog, "lblVersion");

    // The label starts at 1.00, and setVersion replaces only the number after "Version ".
    QCOMPARE(label->text(), QStringLiteral("Version 1.00"));
    dialog.setVersion(QStringLiteral("1.05"));
    QCOMPARE(label->text(), QStringLiteral("Version 1.05"));
}

void TestAboutDialog::panes_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown");

    // The markup must come back unchanged, so the panes show the file as plain text.
    const QByteArray text = "Version 1.05\n- <b>kept</b> as plain text\n";

    // A missing file and a zero-byte file give different messages: "is missing" and "could not be
    // loaded".
    QTest::newRow("changelog missing") << changelog << QStringLiteral("txtChangelog") << false << QByteArray()
                                       << QStringLiteral("Error: changelog is missing.");
    QTest::newRow("changelog empty") << changelog << QStringLiteral("txtChangelog") << true << QByteArray()
                                     << QStringLiteral("Error: changelog could not be loaded.");
    QTest::newRow("changelog present") << changelog << QStringLiteral("txtChangelog") << true << text
                                       << QString::fromLatin1(text);
    QTest::newRow("privacy policy missing") << privacyPolicy << QStringLiteral("txtPrivacyPolicy") << false
                                            << QByteArray() << QStringLiteral("Error: privacy policy is missing.");
    QTest::newRow("privacy policy empty") << privacyPolicy << QStringLiteral("txtPrivacyPolicy") << true
                                          << QByteArray()
                                          << QStringLiteral("Error: privacy policy could not be loaded.");
    QTest::newRow("privacy policy present") << privacyPolicy << QStringLiteral("txtPrivacyPolicy") << true << text
                                            << QString::fromLatin1(text);
}

void TestAboutDialog::panes()
{
    QFETCH(QString, fileName);
    QFETCH(QString, pane);
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);

    // Rows without a file rely on init having removed it.
    if (present)
        QVERIFY(writeBesideProgram(fileName, content));

    AboutDialog dialog;
    auto *edit = dialog.findChild<QPlainTextEdit *>(pane);
    QVERIFY(edit);
    QCOMPARE(edit->toPlainText(), shown);
    QVERIFY(edit->isReadOnly());
}

void TestAboutDialog::tabChange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("grown");

    // Leaving About grows the dialog to full and coming back shrinks it, whichever tab was left;
    // the jump from 0 to 3 shows no step through the middle tabs is needed.
    QTest::newRow("About to Notice") << 0 << 1 << true;
    QTest::newRow("Notice to Changes") << 1 << 2 << true;
    QTest::newRow("Changes to Privacy Policy") << 2 << 3 << true;
    QTest::newRow("Privacy Policy to About") << 3 << 0 << false;
    QTest::newRow("About to Privacy Policy") << 0 << 3 << true;
    QTest::newRow("Notice to About") << 1 << 0 << false;
}

void TestAboutDialog::tabChange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, grown);

    AboutDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *tabs = child<QTabWidget>(dialog, "tabSections");
    tabs->setCurrentIndex(from);
    // Taken after the first switch, so only the change to the target tab is checked: the dialog
    // must resize without moving, and the tab widget stays at 10,10.
    const QPoint position = dialog.pos();

    tabs->setCurrentIndex(to);

    QCOMPARE(describeLayout(dialog), describeLayout(grown ? full : compact));
    QCOMPARE(dialog.pos(), position);
    QCOMPARE(tabs->pos(), QPoint(10, 10));
}

void TestAboutDialog::closing_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<int>("tabShownAgain");
    QTest::addColumn<bool>("grown");

    // The close button resets the dialog to About and the compact size, while Escape hides it with
    // the Changes tab (index 2) and the full size kept.
    QTest::newRow("close button returns to About") << false << 0 << false;
    QTest::newRow("Escape keeps the tab") << true << 2 << true;
}

void TestAboutDialog::closing()
{
    QFETCH(bool, byEscape);
    QFETCH(int, tabShownAgain);
    QFETCH(bool, grown);

    AboutDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *tabs = child<QTabWidget>(dialog, "tabSections");
    tabs->setCurrentIndex(2);

    if (byEscape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(child<QPushButton>(dialog, "cmdClose"), Qt::LeftButton);
    // Both ways only hide the dialog, so show() below brings back the same object with whatever
    // state it kept.
    QVERIFY(dialog.isHidden());

    dialog.show();
    QCOMPARE(tabs->currentIndex(), tabShownAgain);
    QCOMPARE(describeLayout(dialog), describeLayout(grown ? full : compact));
}

void TestAboutDialog::link()
{
    const QString site = QString::fromLatin1(BuildSettings::makerWebSite);
    AboutDialog dialog;
    auto *label = child<QLabel>(dialog, "lblLink");

    QCOMPARE(label->text(), QLatin1String("<a href=\"") + site + QLatin1String("\" target=\"_blank\">")
                                + site.section(QStringLiteral("://"), 1) + QLatin1String("</a>"));

    // Whatever the anchor's address, the product page opens.
    emit label->linkActivated(QStringLiteral("http://elsewhere.example/"));
    // Exactly one address is recorded, so one activation opens the page once.
    QCOMPARE(recorder.urls, QList{QUrl(site + QStringLiteral("/software/tressoly/?ref_id=2"))});
}

void TestAboutDialog::notice()
{
    AboutDialog dialog;
    const QString text = child<QPlainTextEdit>(dialog, "txtNotices")->toPlainText();

    // The exact length pins the notice text; any change to its wording must update 1421.
    QCOMPARE(text.size(), 1421);

    // One line per paragraph, one blank line between paragraphs.
    const QStringList paragraphs = text.split(QStringLiteral("\n\n"));
    QStringList headings;
    for (const QString &paragraph : paragraphs) {
        // A paragraph that is empty or still holds a newline means three newlines in a row or a
        // line break inside a paragraph.
        QVERIFY2(!paragraph.isEmpty() && !paragraph.contains(QLatin1Char('\n')), qPrintable(paragraph));
        if (paragraph.startsWith(QLatin1Char('[')))
            headings << paragraph;
    }
    QCOMPARE(headings, (QStringList{QStringLiteral("[NOTICE]"), QStringLiteral("[ACKNOWLEDGEMENTS]"),
                                    QStringLiteral("[REFERENCES]")}));
    // The notice must begin with its first heading, with no text before it.
    QCOMPARE(paragraphs.first(), QStringLiteral("[NOTICE]"));
}

TRESSOLY_TEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
