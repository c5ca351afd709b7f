#pragma once

class QGroupBox;
class QRect;
class QWidget;

// The forms place their widgets at fixed positions, measured once for one
// font. Fitting a form grows every label, check box, button and tab bar that
// its text does not fit, by what the text needs in the font in use, and the
// group, page and window around it by as much as they must to hold it, with
// the margin they had. A widget that grows moves the siblings beyond it (to
// its right on its rows, below it in its columns) by as much as it grew, and
// siblings that shared an edge in the form still share it; a group's children
// stand below its title; a label aligned right grows to its left into free
// room only. Where nothing grows, nothing moves. A window of fixed size stays
// fixed, at its new size. Fitting again starts from the form's geometry, or
// from whatever geometry the code gave a widget since.
class CFormFit
{
public:
    static void fit(QWidget *form);
    // Fits the form and stands `corner` (its okay or close button) `right`
    // and `bottom` pixels from the form's far edges.
    static void fit(QWidget *form, QWidget *corner, int right, int bottom);
    // Stands a widget `right` and `bottom` pixels from its parent's far edges.
    static void keepInCorner(QWidget *widget, int right, int bottom);
    // Where the style draws a group box's title; empty without one.
    static QRect groupTitle(QGroupBox *group);
};
