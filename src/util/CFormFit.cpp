#include "util/CFormFit.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

// What a widget's own text needs; an empty size for a widget without one.
QSize textNeed(QWidget *widget)
{
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        // Its size hint holds a minimum width of the style's besides the text.
        button->ensurePolished();
        const QStyle *style = button->style();
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
            + style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        int width = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() + 2 * margin;
        if (!button->icon().isNull())
            width += button->iconSize().width() + margin;
        return {width, button->sizeHint().height()};
    }
    if (qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget)) {
        widget->ensurePolished();
        return widget->sizeHint();
    }
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        // Every tab whole, without scroll arrows; the bar may take the whole width.
        tabs->tabBar()->ensurePolished();
        return {tabs->tabBar()->sizeHint().width(), 0};
    }
    return {0, 0};
}

// The part of a tab widget that its pages fill, known before the widget is
// ever shown (it lays its pages out only while visible).
QSize pageSize(QTabWidget *tabs)
{
    tabs->ensurePolished();
    QStyleOptionTabWidgetFrame option;
    option.initFrom(tabs);
    option.lineWidth = tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    option.shape = tabs->tabBar()->shape();
    option.tabBarSize = tabs->tabBar()->sizeHint();
    return tabs->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, tabs).size();
}

// The widgets whose children stand at the form's own positions.
bool isContainer(const QWidget *widget)
{
    return widget->metaObject() == &QWidget::staticMetaObject || qobject_cast<const QGroupBox *>(widget)
        || qobject_cast<const QDialog *>(widget);
}

bool isPlacedByLayout(const QWidget *child)
{
    const QLayout *layout = child->parentWidget() ? child->parentWidget()->layout() : nullptr;
    return layout && layout->indexOf(child) >= 0;
}

void fitWidget(QWidget *widget);

// Fits the children of a container that gives them `room`, and answers the
// size the container needs to hold those that grew, each with the margin it
// had to the container's far edges (no more than its margin to the near ones).
QSize fitChildren(QWidget *container, const QSize &room)
{
    QSize need(0, 0);
    const QList<QWidget *> children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow() || isPlacedByLayout(child))
            continue;
        const QRect before = child->geometry();
        fitWidget(child);
        const QRect after = child->geometry();
        if (after == before)
            continue;
        const int marginX = std::max(0, std::min(before.x(), room.width() - before.x() - before.width()));
        const int marginY = std::max(0, std::min(before.y(), room.height() - before.y() - before.height()));
        need = need.expandedTo({after.x() + after.width() + marginX, after.y() + after.height() + marginY});
    }
    return need;
}

void grow(QWidget *widget, const QSize &need)
{
    QRect g = widget->geometry();
    int wider = need.width() - g.width();
    const int taller = need.height() - g.height();
    if (wider <= 0 && taller <= 0)
        return;
    if (widget->isWindow()) {
        const bool fixed = widget->minimumSize() == widget->maximumSize();
        const QSize size = widget->size().expandedTo(need);
        if (fixed)
            widget->setFixedSize(size);
        else
            widget->resize(size);
        return;
    }
    if (wider > 0) {
        // A label aligned right keeps its right edge while it has room to its left.
        const auto *label = qobject_cast<const QLabel *>(widget);
        if (label && (label->alignment() & (Qt::AlignRight | Qt::AlignTrailing))) {
            const int left = std::min(wider, g.x());
            g.setLeft(g.left() - left);
            wider -= left;
        }
        g.setWidth(g.width() + std::max(0, wider));
    }
    if (taller > 0)
        g.setHeight(g.height() + taller);
    widget->setGeometry(g);
}

void fitWidget(QWidget *widget)
{
    QSize need(0, 0);
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        // A page grows with its tab widget.
        const QSize pages = pageSize(tabs);
        const QSize frame = tabs->size() - pages;
        for (int i = 0; i < tabs->count(); ++i) {
            const QSize pageNeed = fitChildren(tabs->widget(i), pages);
            if (!pageNeed.isNull())
                need = need.expandedTo(pageNeed + frame);
        }
    } else if (isContainer(widget)) {
        need = fitChildren(widget, widget->size());
    }
    grow(widget, need.expandedTo(textNeed(widget)));
}

} // namespace

void CFormFit::fit(QWidget *form)
{
    fitWidget(form);
}

void CFormFit::fit(QWidget *form, QWidget *corner, int right, int bottom)
{
    fitWidget(form);
    keepInCorner(corner, right, bottom);
}

void CFormFit::keepInCorner(QWidget *widget, int right, int bottom)
{
    const QSize room = widget->parentWidget()->size();
    widget->move(room.width() - right - widget->width(), room.height() - bottom - widget->height());
}
