/*
 * Works out where a secondary window's frame goes, using rectangle tests, a move onto the screen
 * and a search for a free place. FirstPlace tries the four sides of the main frame and then of
 * each shown frame, with each candidate corner moved onto the screen by OntoScreen. It keeps the
 * first candidate that the screen contains and that intersects neither the main frame nor any
 * shown frame. If none is free, it falls back to a cascade that is also moved onto the screen.
 */
#include "app/params/window_rules.h"

#include <algorithm>

namespace params {

// Right and Bottom are one past the edge, so a frame ending exactly at the screen's right edge
// still counts as contained.
bool FrameRect::Contains(const FrameRect& other) const {
    return other.x >= x && other.y >= y && other.Right() <= Right() && other.Bottom() <= Bottom();
}

bool FrameRect::Intersects(const FrameRect& other) const {
    // The comparisons are strict, so frames that only share an edge (one ending at x 100, the next
    // starting at 100) do not intersect.
    return other.x < Right() && x < other.Right() && other.y < Bottom() && y < other.Bottom();
}

FramePoint OntoScreen(const FrameRect& frame, const FrameRect& screen) {
    const auto onto = [](int at, int size, int first, int room) {
        // The min pulls a frame that overruns back to end at the far edge, and the max then puts a
        // frame larger than the room at the first edge: at 1900, size 400, screen 0..1920 gives
        // min(1900, 1520) = 1520.
        return std::max(std::min(at, first + room - size), first);
    };
    return {onto(frame.x, frame.width, screen.x, screen.width),
            onto(frame.y, frame.height, screen.y, screen.height)};
}

FramePoint FirstPlace(const FrameRect& main, int width, int height, const FrameRect& screen,
                      const std::vector<FrameRect>& shown, int gap) {
    const auto free = [&](FramePoint at) {
        const FrameRect frame{at.x, at.y, width, height};
        if (!screen.Contains(frame) || frame.Intersects(main)) {
            return false;
        }
        return std::none_of(shown.begin(), shown.end(),
                            [&](const FrameRect& other) { return frame.Intersects(other); });
    };
    // The four places beside `anchor`, each moved onto the screen along its side.
    const auto beside = [&](const FrameRect& anchor) {
        // Only one axis of each helper rectangle matters: places right or left keep the anchor's
        // top, and places above or below keep its left, each clamped.
        const int alongY = OntoScreen({0, anchor.y, width, height}, screen).y;
        const int alongX = OntoScreen({anchor.x, 0, width, height}, screen).x;
        return std::vector<FramePoint>{
            {anchor.Right() + gap, alongY},
            {anchor.x - gap - width, alongY},
            {alongX, anchor.Bottom() + gap},
            {alongX, anchor.y - gap - height},
        };
    };
    // The main window is tried first, then the shown windows in the order given.
    std::vector<FrameRect> anchors{main};
    anchors.insert(anchors.end(), shown.begin(), shown.end());
    for (const FrameRect& anchor : anchors) {
        for (const FramePoint& at : beside(anchor)) {
            if (free(at)) {
                return at;
            }
        }
    }
    // Nowhere free: right of the main window on the screen, a step down and right
    // for every window shown, so that no two frames lie exactly over each other.
    const FramePoint right = OntoScreen({main.Right() + gap, main.y, width, height}, screen);
    // With two windows shown, the step is 2 × 24 = 48 pixels down and right.
    const int step = static_cast<int>(shown.size()) * kCascadeStep;
    return OntoScreen({right.x + step, right.y + step, width, height}, screen);
}

} // namespace params
