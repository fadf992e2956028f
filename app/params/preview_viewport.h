#pragma once
// PreviewViewport: what part of the preview's graph is on screen, without widgets.
// x is measured in sample positions, y in codes, as the viewer takes them; the
// whole is what the picture holds (every sample, every code with a margin).
//
// Zoom in and out on either axis around a point, move (pan) by a part of what is
// shown, and back to the whole. Time stays within the whole and shows at least
// kMinXSpan positions; the level may zoom out to kMaxYOut times the whole and in to
// kMinYSpan codes, and moves at most the whole's span beyond either end. A new
// whole (another picture's length or levels) shows it whole again; the same whole
// again keeps the view.
//
// Main thread only (the preview window's).

namespace params {

struct ViewSpan {
    double first = 0;
    double last = 0;
    double Span() const { return last - first; }
    bool operator==(const ViewSpan&) const = default;
};

class PreviewViewport {
public:
    static constexpr double kMinXSpan = 8;
    static constexpr double kMinYSpan = 4;
    static constexpr double kMaxYOut = 8;

    // The whole of the picture now shown; another whole than before resets the view.
    void SetWhole(ViewSpan x, ViewSpan y);
    const ViewSpan& X() const { return x_; }
    const ViewSpan& Y() const { return y_; }
    const ViewSpan& WholeX() const { return wholeX_; }
    const ViewSpan& WholeY() const { return wholeY_; }
    bool IsWhole() const { return x_ == wholeX_ && y_ == wholeY_; }

    // `factor` below 1 zooms in (0.5: twice as close) around `centre`, which keeps
    // its place on the screen.
    void ZoomX(double factor, double centre);
    void ZoomY(double factor, double centre);
    // Moves by `fraction` of the span shown (positive: later, higher).
    void PanX(double fraction);
    void PanY(double fraction);
    void Reset();

private:
    void LimitX();
    void LimitY();

    ViewSpan wholeX_;
    ViewSpan wholeY_;
    ViewSpan x_;
    ViewSpan y_;
};

} // namespace params
