#pragma once
// Where the program's secondary windows open, without widgets: rectangles are the
// windows' frames (title bar and border included) in screen pixels.
//
// A window without a saved position opens, the first time it is shown, beside the
// main window: right of it when it fits on the screen there, else left of it, below
// it or above it. It must cover neither the main window nor another window of the
// program that is shown: when its place beside the main window is taken, the same
// four places beside each shown window are tried in turn (the first that is free
// wins), so the windows lie side by side. Along the side it lies on, a window moves
// onto the screen where it would reach past the edge. When no place is free it
// goes right of the main window, moved onto the screen, and a step down and right
// for every window shown (a cascade).
//
// A saved position is kept when the frame lies wholly on the screen; otherwise the
// frame moves the least way onto it. A position is never kept (saved) off the
// screen either.
//
// Pure functions; any thread.

#include <vector>

namespace params {

struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int Right() const { return x + width; } // one past the last column
    int Bottom() const { return y + height; }
    bool Contains(const FrameRect& other) const;
    bool Intersects(const FrameRect& other) const;
    bool operator==(const FrameRect&) const = default;
};

struct FramePoint {
    int x = 0;
    int y = 0;
    bool operator==(const FramePoint&) const = default;
};

// Pixels between two windows placed side by side.
inline constexpr int kWindowGap = 8;
// The step of the cascade when no place is free.
inline constexpr int kCascadeStep = 24;

// The top-left corner of a frame of `width` x `height` first shown beside `main` on
// `screen`, covering none of `shown` (the frames of the other windows shown).
FramePoint FirstPlace(const FrameRect& main, int width, int height, const FrameRect& screen,
                      const std::vector<FrameRect>& shown = {}, int gap = kWindowGap);

// `frame` moved the least way so that it lies wholly on `screen` (its top-left
// corner at the screen's when it is larger).
FramePoint OntoScreen(const FrameRect& frame, const FrameRect& screen);

} // namespace params
