#pragma once
// Where the program's secondary windows open and which positions are kept, by the
// rules of app/params/window_rules.h (beside the main window, never over another
// window of the program, wholly on the screen), applied to the windows' frames.
//
// A window manager adds the frame (title bar and border) only once the window is
// mapped, after its show event. So at the first showing the window is placed with
// the frame the main window has (the same window manager draws both), and once it
// is on the screen (its first expose) it is placed again by its own frame if that
// differs, so that neither the title bar nor any edge lies off the screen.
//
// Main thread only.

#include "app/params/settings.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Pixels between the main window's frame and the window.
inline constexpr int kBesideGap = 8;

// The top-left corner of a frame of size `window` beside `main` (a frame) on the
// screen area `screen`, when no other window is shown.
QPoint BesidePosition(const QRect& main, const QSize& window, const QRect& screen,
                      int gap = kBesideGap);

// At its first showing `window` is placed: without a saved position (`saved`
// false) beside `main`, free of the other windows of the program that are shown;
// with one, where it is, moved onto the screen when its frame would leave it. The
// window owns what this installs.
void PlaceOnFirstShow(QWidget& window, const QWidget& main, bool saved);

// The position of `window` to save: its frame's corner, moved onto the screen
// (0, 0, the settings' "no position", stays).
params::WindowPosition PositionToKeep(const QWidget& window);
