#pragma once

class QWidget;

// The forms place their widgets at fixed positions, measured once for one
// font. Fitting a form grows every label, check box, button and tab bar that
// its text does not fit, by what the text needs in the font in use, and the
// group, page and window around it by as much as they must to hold it, with
// the margin they had; everything else keeps its place. A window of fixed
// size stays fixed, at its new size. Fitting again only grows what a changed
// text or geometry needs.
class CFormFit
{
public:
    static void fit(QWidget *form);
    // Fits the form and stands `corner` (its okay or close button) `right`
    // and `bottom` pixels from the form's far edges.
    static void fit(QWidget *form, QWidget *corner, int right, int bottom);
    // Stands a widget `right` and `bottom` pixels from its parent's far edges.
    static void keepInCorner(QWidget *widget, int right, int bottom);
};
