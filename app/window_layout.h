// Where the window's parts stand at a given size: the water view, drawn at a
// whole number of device pixels per cell so that every cell is a crisp
// square; the controls' panel beside it in groups, flowing into a second
// column where the height is short; the status line under the view. Plain
// geometry, so that it can be tried at any size and scale without a screen.
//
// At the ordinary font (12 px) and scale 1 the default size puts the view at
// 8, 11, 512 × 512 and the panel at 544, 11, one column 150 px wide.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <span>
#include <vector>

struct TWindowArrangement {
    /// Device pixels per cell, at least 1.
    int cellPixels = 1;
    /// The view's widget, in logical pixels: the picture fills it from its
    /// top left, within a pixel of its right and bottom edges.
    QRect view;
    QRect status;
    /// Each panel group's top left, in logical pixels.
    std::vector<QPoint> groups;
};

/// The shape of the panel: its groups' heights at the ordinary font, the
/// first one the controls beside the top of the view, and how much larger
/// the window's font is than the ordinary one (1 or more).
struct TPanelShape {
    std::span<const int> groupHeights;
    double fontScale = 1;
};

/// The arrangement for a window face of `size`, with the most device pixels
/// per cell that fit; at the least 1, whatever the size.
TWindowArrangement ArrangeWindow(QSize size, double devicePixelRatio, const TPanelShape& panel);

/// The face's size at start: two device pixels per logical one at scale 1,
/// as many per cell as the screen's scale asks for, the panel in one column.
QSize DefaultFaceSize(double devicePixelRatio, const TPanelShape& panel);
/// The least size that holds everything: one device pixel per cell and the
/// panel in two columns.
QSize MinimumFaceSize(double devicePixelRatio, const TPanelShape& panel);

/// The view's side in logical pixels for `cellPixels` device pixels a cell.
int ViewSide(int cellPixels, double devicePixelRatio);
