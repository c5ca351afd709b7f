// Every text of every form whole, in the fonts of the machine and in larger ones.
#include "TestMain.h"
#include "TestSupport.h"

#include "app/MainWindow.h"
#include "config/CDataFolders.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/DataFileViewDialog.h"
#include "util/CFormFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <cstdlib>
#include <functional>

namespace {
QString nameOf(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// What the window's geometry cuts of its texts as shown now: a label, check
// box or button narrower or lower than its text needs, or standing partly
// outside a parent; a tab that its bar does not hold whole.
QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window))
            continue;
        if (auto *bar = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->rect().contains(bar->tabRect(i)))
                    cut << QStringLiteral("the tab \"%1\" is not whole in its bar").arg(bar->tabText(i));
            }
            continue;
        }
        // A tab bar's own scroll arrows have no text.
        if (!(qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget))
            || qobject_cast<QTabBar *>(widget->parentWidget()))
            continue;
        QSize need = widget->sizeHint();
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            // A push button's hint holds a minimum width of the style's besides its text.
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            need.setWidth(button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() + 2 * margin
                          + (button->icon().isNull() ? 0 : button->iconSize().width()));
        }
        if (widget->width() < need.width() || widget->height() < need.height())
            cut << QStringLiteral("%1 is %2 x %3, its text needs %4 x %5")
                       .arg(nameOf(widget))
                       .arg(widget->width())
                       .arg(widget->height())
                       .arg(need.width())
                       .arg(need.height());
        for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            if (!parent->rect().contains(QRect(widget->mapTo(parent, QPoint(0, 0)), widget->size()))) {
                cut << QStringLiteral("%1 stands partly outside %2").arg(nameOf(widget), nameOf(parent));
                break;
            }
            if (parent == window)
                break;
        }
    }
    return cut;
}

// The widgets that hold the forms' own placed children: the window, its
// group boxes and the pages of its tab widgets.
QList<QWidget *> formContainers(QWidget *window)
{
    QList<QWidget *> containers{window};
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        auto *tabs = widget->parentWidget() ? qobject_cast<QTabWidget *>(widget->parentWidget()->parentWidget())
                                            : nullptr;
        if (qobject_cast<QGroupBox *>(widget) || (tabs && tabs->indexOf(widget) >= 0))
            containers << widget;
    }
    return containers;
}

// The children of a container that the form places; those shown now only,
// given the window.
QList<QWidget *> placedChildren(QWidget *container, QWidget *shownIn = nullptr)
{
    QList<QWidget *> children;
    for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const bool byLayout = container->layout() && container->layout()->indexOf(child) >= 0;
        if (!child->isWindow() && !byLayout && (!shownIn || child->isVisibleTo(shownIn)))
            children << child;
    }
    return children;
}

// Where every placed child of a dialog stands, by container and name.
using Placed = QHash<QString, QHash<QString, QRect>>;
Placed placedGeometry(QWidget *dialog)
{
    Placed placed;
    for (QWidget *container : formContainers(dialog)) {
        for (QWidget *child : placedChildren(container))
            placed[nameOf(dialog) + QLatin1Char('/') + nameOf(container)][nameOf(child)] = child->geometry();
    }
    return placed;
}

// The same for the main window's dialogs.
Placed dialogGeometry(MainWindow &window)
{
    Placed placed = placedGeometry(window.findChild<ConfigDialog *>());
    placed.insert(placedGeometry(window.findChild<AboutDialog *>()));
    placed.insert(placedGeometry(window.findChild<DataFileViewDialog *>()));
    return placed;
}

// What covers what as shown now: two siblings that overlap by more than the
// pixel or two that the forms' own geometry has, and a child of a group box
// that stands on the group's title.
QStringList coveredTexts(QWidget *window)
{
    QStringList covered;
    for (QWidget *container : formContainers(window)) {
        if (!container->isVisibleTo(window) && container != window)
            continue;
        const QList<QWidget *> children = placedChildren(container, window);
        for (int i = 0; i < children.size(); ++i) {
            for (int j = i + 1; j < children.size(); ++j) {
                const QRect both = children[i]->geometry().intersected(children[j]->geometry());
                if (both.width() > 2 && both.height() > 2)
                    covered << QStringLiteral("%1 and %2 overlap by %3 x %4")
                                   .arg(nameOf(children[i]), nameOf(children[j]))
                                   .arg(both.width())
                                   .arg(both.height());
            }
        }
        auto *group = qobject_cast<QGroupBox *>(container);
        if (!group)
            continue;
        const QRect title = CFormFit::groupTitle(group);
        for (QWidget *child : children) {
            if (child->geometry().intersects(title))
                covered << QStringLiteral("%1 stands on the title of %2").arg(nameOf(child), nameOf(group));
        }
    }
    return covered;
}

// What `check` finds in a dialog, shown on each of its tabs in turn.
QStringList onEveryTab(QWidget *dialog, const std::function<QStringList(QWidget *)> &check)
{
    QStringList found;
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        return {nameOf(dialog) + QStringLiteral(" is never shown")};
    const QList<QTabWidget *> tabWidgets = dialog->findChildren<QTabWidget *>();
    const auto collect = [&](const QString &where) {
        QCoreApplication::processEvents();
        for (const QString &c : check(dialog))
            found << nameOf(dialog) + where + QStringLiteral(": ") + c;
    };
    if (tabWidgets.isEmpty())
        collect(QString());
    for (QTabWidget *tabs : tabWidgets) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // A page takes its place when its stack next lays it out.
            QWidget *page = tabs->currentWidget();
            if (!QTest::qWaitFor([page] { return page->geometry() == page->parentWidget()->rect(); }))
                found << nameOf(dialog) + QStringLiteral(": page %1 never laid out").arg(i);
            collect(QStringLiteral(", tab \"%1\"").arg(tabs->tabText(i)));
        }
        tabs->setCurrentIndex(0);
    }
    dialog->hide();
    return found;
}

QStringList cutTextsOnEveryTab(QWidget *dialog)
{
    return onEveryTab(dialog, cutTexts);
}

// What `check` finds in the main window and in each of its dialogs, on every tab.
QStringList inEveryForm(MainWindow &window, const std::function<QStringList(QWidget *)> &check)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {QStringLiteral("the main window is never shown")};
    QStringList found = check(&window);
    found += onEveryTab(window.findChild<ConfigDialog *>(), check);
    found += onEveryTab(window.findChild<AboutDialog *>(), check);
    found += onEveryTab(window.findChild<DataFileViewDialog *>(), check);
    return found;
}

// The columns of a table narrower than their header, or than a cell's text
// with the margins an item view gives it.
QStringList cutColumns(QTableWidget *table, const QString &where)
{
    QStringList cut;
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    for (int column = 0; column < table->columnCount(); ++column) {
        const int width = table->columnWidth(column);
        const QString header = table->horizontalHeaderItem(column)->text();
        const int headerNeed = table->horizontalHeader()->sectionSizeHint(column);
        if (width < headerNeed)
            cut << where
                    + QStringLiteral(": the column \"%1\" is %2 px, its header needs %3")
                          .arg(header)
                          .arg(width)
                          .arg(headerNeed);
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString text = table->item(row, column)->text();
            const int need = table->fontMetrics().horizontalAdvance(text) + 2 * margin;
            if (width < need)
                cut << where
                        + QStringLiteral(": the column \"%1\" is %2 px, \"%3\" needs %4")
                              .arg(header)
                              .arg(width)
                              .arg(text)
                              .arg(need);
        }
    }
    return cut;
}
// Where a dialog's button stands, shown, when it is not `right` and `bottom`
// pixels (one more or less) from the dialog's far edges.
QStringList offCorner(QWidget *dialog, const QString &button, int right, int bottom, const QString &where)
{
    const bool wasHidden = !dialog->isVisible();
    if (wasHidden) {
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            return {nameOf(dialog) + QStringLiteral(" is never shown")};
    }
    QCoreApplication::processEvents();
    auto *widget = dialog->findChild<QPushButton *>(button);
    if (!widget)
        return {nameOf(dialog) + QStringLiteral(" has no ") + button};
    const QRect g = widget->geometry();
    const int actualRight = dialog->width() - g.x() - g.width();
    const int actualBottom = dialog->height() - g.y() - g.height();
    if (wasHidden)
        dialog->hide();
    if (std::abs(actualRight - right) <= 1 && std::abs(actualBottom - bottom) <= 1)
        return {};
    return {QStringLiteral("%1%2: %3 is %4 px from the right edge and %5 from the bottom, not %6 and %7")
                .arg(nameOf(dialog), where, button)
                .arg(actualRight)
                .arg(actualBottom)
                .arg(right)
                .arg(bottom)};
}
} // namespace

class TestForms : public QObject
{
    Q_OBJECT

    static void fonts()
    {
        // Points of the desktop's font; 0 keeps the machine's own.
        QTest::addColumn<int>("points");
        QTest::newRow("the machine's font") << 0;
        QTest::newRow("a larger font, 12 pt") << 12;
        QTest::newRow("a large font, 16 pt") << 16;
    }

    // The application's font at `points` until the guard goes.
    static auto useFont(int points)
    {
        const QFont machineFont = QApplication::font();
        if (points)
            TestSupport::useFontSize(points);
        return qScopeGuard([machineFont] { QApplication::setFont(machineFont); });
    }

private slots:
    void everyTextIsWhole_data() { fonts(); }

    void everyTextIsWhole()
    {
        QFETCH(int, points);
        const auto restore = useFont(points);

        MainWindow window;
        const QStringList cut = inEveryForm(window, cutTexts);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // A grown dialog keeps its okay or close button at the form's distances
    // from its right and bottom edges, on every tab and back again.
    void okayAndCloseStayInTheirCorner_data() { fonts(); }

    void okayAndCloseStayInTheirCorner()
    {
        QFETCH(int, points);
        const auto restore = useFont(points);

        MainWindow window;
        QStringList astray;
        auto *config = window.findChild<ConfigDialog *>();
        astray += offCorner(config, QStringLiteral("cmdSave"), 10, 9, QString());

        auto *about = window.findChild<AboutDialog *>();
        auto *tabs = about->findChild<QTabWidget *>();
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        // Out to every tab from the first and back, then from the last tab to each.
        QList<int> order;
        for (int i = 1; i < tabs->count(); ++i)
            order << i << 0;
        for (int i = tabs->count() - 2; i >= 0; --i)
            order << tabs->count() - 1 << i;
        for (int index : std::as_const(order)) {
            tabs->setCurrentIndex(index);
            const bool compact = index == 0;
            astray += offCorner(about, QStringLiteral("cmdClose"), compact ? 11 : 9, compact ? 9 : 13,
                                QStringLiteral(", tab \"%1\"").arg(tabs->tabText(index)));
        }
        about->hide();

        auto *browser = window.findChild<DataFileViewDialog *>();
        astray += offCorner(browser, QStringLiteral("cmdClose"), 10, 8, QString());
        QVERIFY2(astray.isEmpty(), qPrintable(astray.join(QLatin1Char('\n'))));
    }

    // A widget that grew moved what stood beyond it, and nothing stands on
    // a group's title.
    void noTextIsCovered_data() { fonts(); }

    void noTextIsCovered()
    {
        QFETCH(int, points);
        const auto restore = useFont(points);

        MainWindow window;
        const QStringList covered = inEveryForm(window, coveredTexts);
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QLatin1Char('\n'))));
    }

    // Widgets that shared an edge in the form, such as a column of labels
    // and the line edits beside it, still share it when some of them grew.
    void sharedEdgesStayShared_data() { fonts(); }

    void sharedEdgesStayShared()
    {
        QFETCH(int, points);
        Placed form;
        {
            // A font in which nothing grows shows the form's own geometry.
            const auto small = useFont(6);
            MainWindow window;
            form = dialogGeometry(window);
        }
        const auto restore = useFont(points);
        MainWindow window;
        const Placed fitted = dialogGeometry(window);
        static const char *const edgeNames[] = {"left", "right", "top", "bottom"};
        const auto edgeOf = [](const QRect &g, int edge) {
            const int edges[] = {g.left(), g.right(), g.top(), g.bottom()};
            return edges[edge];
        };
        QStringList parted;
        for (auto container = form.cbegin(); container != form.cend(); ++container) {
            const QHash<QString, QRect> &now = fitted.value(container.key());
            const QStringList names = container.value().keys();
            for (int i = 0; i < names.size(); ++i) {
                for (int j = i + 1; j < names.size(); ++j) {
                    for (int edge = 0; edge < 4; ++edge) {
                        if (edgeOf(container.value()[names[i]], edge) == edgeOf(container.value()[names[j]], edge)
                            && edgeOf(now[names[i]], edge) != edgeOf(now[names[j]], edge))
                            parted << QStringLiteral("%1: %2 and %3 no longer share their %4 edge")
                                          .arg(container.key(), names[i], names[j],
                                               QLatin1String(edgeNames[edge]));
                    }
                }
            }
        }
        QVERIFY2(parted.isEmpty(), qPrintable(parted.join(QLatin1Char('\n'))));
    }

    // The capture-log table's headers whole with no log, and every date and
    // path whole with one.
    void logTableShowsItsTextsWhole_data() { fonts(); }

    void logTableShowsItsTextsWhole()
    {
        QFETCH(int, points);
        const auto restore = useFont(points);

        MainWindow window;
        auto *browser = window.findChild<DataFileViewDialog *>();
        auto *table = browser->findChild<QTableWidget *>();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 0);
        QStringList cut = cutColumns(table, QStringLiteral("with no log"));

        QVERIFY(QDir().mkpath(CDataFolders::logFolderPath()));
        QFile log(CDataFolders::logFolderPath() + QStringLiteral("/london-1350000000.xml"));
        const auto remove = qScopeGuard([&log] { log.remove(); });
        QVERIFY(log.open(QIODevice::WriteOnly));
        QVERIFY(log.write("<?xml version=\"1.0\"?>\n<data-log/>\n") > 0);
        log.close();
        browser->refreshLogs();
        QCOMPARE(table->rowCount(), 1);
        cut += cutColumns(table, QStringLiteral("with one log"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // Fitting again, for a new version text or back on the first tab,
    // starts from the form: nothing grows or moves a second time.
    void fittingAgainMovesNothing_data() { fonts(); }

    void fittingAgainMovesNothing()
    {
        QFETCH(int, points);
        const auto restore = useFont(points);

        MainWindow window;
        auto *about = window.findChild<AboutDialog *>();
        const auto geometry = [about] {
            QStringList placed{QStringLiteral("dialog %1 x %2").arg(about->width()).arg(about->height())};
            const Placed children = placedGeometry(about);
            for (auto container = children.cbegin(); container != children.cend(); ++container) {
                for (auto child = container.value().cbegin(); child != container.value().cend(); ++child)
                    placed << QStringLiteral("%1 at %2, %3, %4 x %5")
                                  .arg(child.key())
                                  .arg(child.value().x())
                                  .arg(child.value().y())
                                  .arg(child.value().width())
                                  .arg(child.value().height());
            }
            // In the order of names, whatever order the hash keeps.
            placed.sort();
            return placed;
        };
        const QStringList first = geometry();
        about->setVersion(QStringLiteral("1.05"));
        about->setVersion(QStringLiteral("1.05"));
        QCOMPARE(geometry(), first);
        auto *tabs = about->findChild<QTabWidget *>();
        tabs->setCurrentIndex(tabs->count() - 1);
        tabs->setCurrentIndex(0);
        QCOMPARE(geometry(), first);
    }

    void aCutTextIsFound()
    {
        MainWindow window;
        auto *dialog = window.findChild<ConfigDialog *>();
        auto *password = dialog->findChild<QLabel *>(QStringLiteral("lblPassword"));
        QVERIFY(password);
        // The form's own geometry for this label, made for a narrower font.
        const QRect narrow(20, 54, 51, 21);
        if (password->sizeHint().width() <= narrow.width())
            QSKIP("this machine's font fits the form's own geometry");
        password->setGeometry(narrow);
        const QStringList cut = cutTextsOnEveryTab(dialog);
        QVERIFY2(cut.size() == 1 && cut.first().startsWith(QStringLiteral("ConfigDialog, tab \"Configure\": lblPassword is 51 x 21")),
                 qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

TRESSOLY_TEST_MAIN(TestForms)
#include "tst_forms.moc"
