// Every text of every form whole, in the fonts of the machine and in larger ones.
#include "TestMain.h"
#include "TestSupport.h"

#include "app/MainWindow.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/DataFileViewDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <cstdlib>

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

// The cut texts of a dialog, shown on each of its tabs in turn.
QStringList cutTextsOnEveryTab(QWidget *dialog)
{
    QStringList cut;
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        return {nameOf(dialog) + QStringLiteral(" is never shown")};
    const QList<QTabWidget *> tabWidgets = dialog->findChildren<QTabWidget *>();
    const auto collect = [&](const QString &where) {
        QCoreApplication::processEvents();
        for (const QString &c : cutTexts(dialog))
            cut << nameOf(dialog) + where + QStringLiteral(": ") + c;
    };
    if (tabWidgets.isEmpty())
        collect(QString());
    for (QTabWidget *tabs : tabWidgets) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // A page takes its place when its stack next lays it out.
            QWidget *page = tabs->currentWidget();
            if (!QTest::qWaitFor([page] { return page->geometry() == page->parentWidget()->rect(); }))
                cut << nameOf(dialog) + QStringLiteral(": page %1 never laid out").arg(i);
            collect(QStringLiteral(", tab \"%1\"").arg(tabs->tabText(i)));
        }
        tabs->setCurrentIndex(0);
    }
    dialog->hide();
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
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList cut = cutTexts(&window);
        cut += cutTextsOnEveryTab(window.findChild<ConfigDialog *>());
        cut += cutTextsOnEveryTab(window.findChild<AboutDialog *>());
        cut += cutTextsOnEveryTab(window.findChild<DataFileViewDialog *>());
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
