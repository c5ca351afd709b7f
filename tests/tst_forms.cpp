// Every text of every form whole, in the fonts of the machine and in larger ones.
#include "TestMain.h"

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
} // namespace

class TestForms : public QObject
{
    Q_OBJECT

private slots:
    void everyTextIsWhole_data()
    {
        // Points of the desktop's font; 0 keeps the machine's own.
        QTest::addColumn<int>("points");
        QTest::newRow("the machine's font") << 0;
        QTest::newRow("a larger font, 12 pt") << 12;
        QTest::newRow("a large font, 16 pt") << 16;
    }

    void everyTextIsWhole()
    {
        QFETCH(int, points);
        const QFont machineFont = QApplication::font();
        const auto restore = qScopeGuard([machineFont] { QApplication::setFont(machineFont); });
        if (points) {
            QFont larger = machineFont;
            larger.setPointSize(points);
            QApplication::setFont(larger);
        }

        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList cut = cutTexts(&window);
        cut += cutTextsOnEveryTab(window.findChild<ConfigDialog *>());
        cut += cutTextsOnEveryTab(window.findChild<AboutDialog *>());
        cut += cutTextsOnEveryTab(window.findChild<DataFileViewDialog *>());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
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
