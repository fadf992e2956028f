#pragma once
// Where a secondary window that has no saved position opens: beside the main
// window, not over it at the screen's corner.
//
// The rule: right of the main window's frame, at its top, when the window fits on
// the screen there; else left of it; else below it, at its left; else above it.
// Along the side it lies on, the window moves onto the screen where it would
// reach past its edge. When it fits nowhere beside it: right of it, moved onto the
// screen as far as it goes (the top-left corner for a window larger than the
// screen).
//
// Main thread only.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Pixels between the main window's frame and the window.
inline constexpr int kBesideGap = 8;

// The top-left corner of a window of frame size `window` beside `main` (a frame)
// on the screen area `screen`.
QPoint BesidePosition(const QRect& main, const QSize& window, const QRect& screen,
                      int gap = kBesideGap);

// At its first showing, `window` moves beside `main` by the rule above (on the
// screen that shows `main`). The window owns what this installs.
void PlaceBesideOnFirstShow(QWidget& window, const QWidget& main);
