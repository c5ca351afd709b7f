#include "util/CFormFit.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>
#include <QVector>

#include <algorithm>

namespace {

// Hand-drawn forms let neighbours touch or cross by a pixel or two; that
// much does not make them share a row or stand in each other's way.
constexpr int slack = 2;

// Where the fitter last placed a widget, and where the form (or the code
// that has moved it since) had it: fitting again grows from the latter.
const char formGeometryProperty[] = "tressolyFormGeometry";
const char fittedGeometryProperty[] = "tressolyFittedGeometry";

QRect frameOf(const QWidget *widget)
{
    return widget->isWindow() ? QRect(QPoint(0, 0), widget->size()) : widget->geometry();
}

QRect formGeometry(const QWidget *widget)
{
    const QVariant fitted = widget->property(fittedGeometryProperty);
    if (fitted.isValid() && fitted.toRect() == frameOf(widget))
        return widget->property(formGeometryProperty).toRect();
    return frameOf(widget);
}

void remember(QWidget *widget, const QRect &form)
{
    widget->setProperty(formGeometryProperty, form);
    widget->setProperty(fittedGeometryProperty, frameOf(widget));
}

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

bool growsToItsLeft(const QWidget *widget)
{
    const auto *label = qobject_cast<const QLabel *>(widget);
    return label && (label->alignment() & (Qt::AlignRight | Qt::AlignTrailing));
}

// One child of a container: where the form has it, and where it goes.
struct Child
{
    QWidget *widget = nullptr;
    QRect form;
    QRect placed; // starts at the form's place, grown
    QPoint start; // that starting place
};

// A stretch [near, far) of one axis.
struct Span
{
    int near = 0;
    int far = 0;
};

Span span(const QRect &r, Qt::Orientation axis)
{
    return axis == Qt::Horizontal ? Span{r.x(), r.x() + r.width()} : Span{r.y(), r.y() + r.height()};
}

void setSpan(QRect &r, Qt::Orientation axis, const Span &s)
{
    if (axis == Qt::Horizontal)
        r.setRect(s.near, r.y(), s.far - s.near, r.height());
    else
        r.setRect(r.x(), s.near, r.width(), s.far - s.near);
}

int startOf(const Child &child, Qt::Orientation axis)
{
    return axis == Qt::Horizontal ? child.start.x() : child.start.y();
}

Qt::Orientation across(Qt::Orientation axis)
{
    return axis == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
}

int overlap(const Span &a, const Span &b)
{
    return std::min(a.far, b.far) - std::max(a.near, b.near);
}

// Whether `b` stood wholly beyond `a` along the axis in the form, and the two
// now share rows (or columns) across it.
bool standsBeyond(const Child &a, const Child &b, Qt::Orientation axis)
{
    return span(b.form, axis).near >= span(a.form, axis).far - slack
        && overlap(span(a.placed, across(axis)), span(b.placed, across(axis))) > slack;
}

// Moves the children along one axis until every one stands beyond what it
// stood beyond in the form by as much as that grew or moved, and those that
// shared an edge in the form share it again. Everything only moves forwards,
// so it settles; answers whether anything moved.
bool settle(QVector<Child> &children, Qt::Orientation axis, int offset)
{
    const int count = int(children.size());
    // How far a child's far edge stands beyond where the form had it.
    const auto advance = [&](const Child &c) { return span(c.placed, axis).far - span(c.form, axis).far - offset; };
    QVector<bool> sharesNear(count, false);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            sharesNear[i] = sharesNear[i]
                || (i != j && span(children[i].form, axis).near == span(children[j].form, axis).near);

    bool movedAtAll = false;
    // Each round moves something forwards; forms hold few widgets.
    for (int round = 0; round < 4 * count + 4; ++round) {
        bool moved = false;
        for (int b = 0; b < count; ++b) {
            Child &child = children[b];
            const Span now = span(child.placed, axis);
            const Span form = span(child.form, axis);
            int near = now.near;
            for (int a = 0; a < count; ++a) {
                if (a == b)
                    continue;
                if (standsBeyond(children[a], child, axis))
                    near = std::max(near, startOf(child, axis) + advance(children[a]));
                if (span(children[a].form, axis).near == form.near)
                    near = std::max(near, span(children[a].placed, axis).near);
            }
            int far = near + (now.far - now.near);
            for (int a = 0; a < count; ++a) {
                if (a != b && span(children[a].form, axis).far == form.far)
                    far = std::max(far, span(children[a].placed, axis).far);
            }
            // A widget held at its near edge by a neighbour grows to the shared
            // far edge; any other moves there whole.
            if (!sharesNear[b])
                near = far - (now.far - now.near);
            if (near != now.near || far != now.far) {
                setSpan(child.placed, axis, {near, far});
                moved = true;
            }
        }
        if (!moved)
            break;
        movedAtAll = true;
    }
    return movedAtAll;
}

QSize fitInside(QWidget *widget, const QSize &form);

// Fits the children of a container whose form size is `room`, and answers
// the size the container needs to hold those that grew or moved, each with
// the margin it had to the container's far edges (no more than its margin to
// the near ones).
QSize fitChildren(QWidget *container, const QSize &room)
{
    QVector<Child> children;
    for (QWidget *widget : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (widget->isWindow() || isPlacedByLayout(widget))
            continue;
        Child child;
        child.widget = widget;
        child.form = formGeometry(widget);
        child.placed = QRect(child.form.topLeft(), fitInside(widget, child.form.size()));
        children.append(child);
    }
    if (children.isEmpty())
        return {0, 0};

    // The children stand below a group's title.
    int below = 0;
    if (auto *group = qobject_cast<QGroupBox *>(container)) {
        int top = children.first().form.y();
        for (const Child &child : std::as_const(children))
            top = std::min(top, child.form.y());
        const QRect title = CFormFit::groupTitle(group);
        if (!title.isEmpty())
            below = std::max(0, title.y() + title.height() - top);
    }

    // A label aligned right grows to its left as far as the free room before
    // it allows: up to the spacing before the nearest sibling on its rows, or
    // the container's edge. Labels in one column in the form grow as one.
    const int spacing = std::max(0, container->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr,
                                                                      container));
    const auto inColumn = [](const Child &a, const Child &b) {
        return a.form.x() == b.form.x() && a.form.width() == b.form.width();
    };
    QVector<QRect> starts;
    for (const Child &child : std::as_const(children)) {
        int width = child.placed.width();
        int room = growsToItsLeft(child.widget) ? child.form.x() : 0;
        for (const Child &other : std::as_const(children)) {
            if (!inColumn(child, other))
                continue;
            width = std::max(width, other.placed.width());
            if (!growsToItsLeft(other.widget))
                room = 0;
            for (const Child &before : std::as_const(children)) {
                if (before.form.x() < other.form.x()
                    && overlap(span(before.placed, Qt::Vertical), span(other.placed, Qt::Vertical)) > slack)
                    room = std::min(room, other.form.x() - (before.form.x() + before.form.width()) - spacing);
            }
        }
        const int left = std::clamp(width - child.form.width(), 0, std::max(0, room));
        starts.append(QRect(child.form.x() - left, child.form.y() + below, width, child.placed.height()));
    }
    for (int i = 0; i < children.size(); ++i) {
        children[i].placed = starts[i];
        children[i].start = starts[i].topLeft();
    }

    // Across, then down, then across again while going down moved anything
    // into rows of others.
    for (int round = 0; round < 8; ++round) {
        if (!settle(children, Qt::Horizontal, 0) && round > 0)
            break;
        if (!settle(children, Qt::Vertical, below))
            break;
    }

    QSize need(0, 0);
    for (const Child &child : std::as_const(children)) {
        child.widget->setGeometry(child.placed);
        remember(child.widget, child.form);
        if (child.placed == child.form)
            continue;
        const QRect &form = child.form;
        const int marginX = std::max(0, std::min(form.x(), room.width() - form.x() - form.width()));
        const int marginY = std::max(0, std::min(form.y(), room.height() - form.y() - form.height()));
        need = need.expandedTo(
            {child.placed.x() + child.placed.width() + marginX, child.placed.y() + child.placed.height() + marginY});
    }
    return need;
}

// Fits what a widget holds, and answers the size it needs: its form size,
// grown for its own text and for what it holds.
QSize fitInside(QWidget *widget, const QSize &form)
{
    QSize need(0, 0);
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        // A page grows with its tab widget.
        const QSize frame = tabs->size() - pageSize(tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            const QSize pageNeed = fitChildren(tabs->widget(i), form - frame);
            if (!pageNeed.isNull())
                need = need.expandedTo(pageNeed + frame);
        }
    } else if (isContainer(widget)) {
        need = fitChildren(widget, form);
    }
    return form.expandedTo(need).expandedTo(textNeed(widget));
}

} // namespace

void CFormFit::fit(QWidget *form)
{
    const QRect geometry = formGeometry(form);
    const QSize size = fitInside(form, geometry.size());
    if (!form->isWindow())
        form->setGeometry(QRect(geometry.topLeft(), size));
    else if (form->minimumSize() == form->maximumSize())
        form->setFixedSize(size);
    else
        form->resize(size);
    remember(form, geometry);
}

void CFormFit::fit(QWidget *form, QWidget *corner, int right, int bottom)
{
    fit(form);
    keepInCorner(corner, right, bottom);
}

void CFormFit::keepInCorner(QWidget *widget, int right, int bottom)
{
    // The corner is the fitter's doing: fitting again starts from the form's place.
    const QRect form = formGeometry(widget);
    const QSize room = widget->parentWidget()->size();
    widget->move(room.width() - right - widget->width(), room.height() - bottom - widget->height());
    remember(widget, form);
}

QRect CFormFit::groupTitle(QGroupBox *group)
{
    if (group->title().isEmpty())
        return {};
    group->ensurePolished();
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
}
