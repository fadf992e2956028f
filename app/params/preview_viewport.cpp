/*
 * Implements the preview viewport: SetWhole stores the picture's whole spans and resets the view
 * to them, zoom and pan move the shown spans, and LimitX or LimitY then refit each result to the
 * whole. Until SetWhole receives a valid whole, both wholes are zero-width, so every zoom or pan
 * collapses the view to a point.
 */
#include "app/params/preview_viewport.h"

#include <algorithm>
#include <cmath>

namespace params {

namespace {

// `view` scaled by `factor` around `centre`, keeping the centre's place.
ViewSpan Scaled(const ViewSpan& view, double factor, double centre) {
    // Each end keeps its distance ratio to the centre. For example, {0,100} with factor 0.5 around
    // 20 becomes {10,60}.
    return {centre - (centre - view.first) * factor, centre + (view.last - centre) * factor};
}

bool Finite(const ViewSpan& span) {
    // NaN fails isfinite, and reversed spans are refused too.
    return std::isfinite(span.first) && std::isfinite(span.last) && span.last >= span.first;
}

} // namespace

void PreviewViewport::SetWhole(ViewSpan x, ViewSpan y) {
    if (!Finite(x) || !Finite(y)) {
        return;
    }
    // The same whole again keeps the user's zoom and pan.
    if (x == wholeX_ && y == wholeY_) {
        return;
    }
    wholeX_ = x;
    wholeY_ = y;
    Reset();
}

void PreviewViewport::Reset() {
    x_ = wholeX_;
    y_ = wholeY_;
}

void PreviewViewport::ZoomX(double factor, double centre) {
    // Written as !(factor > 0) so that NaN is refused as well.
    if (!(factor > 0) || !std::isfinite(factor) || !std::isfinite(centre)) {
        return;
    }
    // The centre is clamped into what is shown, so the zoom point is always on screen.
    x_ = Scaled(x_, factor, std::clamp(centre, x_.first, x_.last));
    LimitX();
}

void PreviewViewport::ZoomY(double factor, double centre) {
    if (!(factor > 0) || !std::isfinite(factor) || !std::isfinite(centre)) {
        return;
    }
    y_ = Scaled(y_, factor, std::clamp(centre, y_.first, y_.last));
    LimitY();
}

void PreviewViewport::PanX(double fraction) {
    if (!std::isfinite(fraction)) {
        return;
    }
    const double by = fraction * x_.Span();
    x_ = {x_.first + by, x_.last + by};
    LimitX();
}

void PreviewViewport::PanY(double fraction) {
    if (!std::isfinite(fraction)) {
        return;
    }
    const double by = fraction * y_.Span();
    y_ = {y_.first + by, y_.last + by};
    LimitY();
}

void PreviewViewport::LimitX() {
    const double whole = wholeX_.Span();
    // The lower bound is capped by the whole, so std::clamp keeps lo <= hi when the picture is
    // shorter than kMinXSpan.
    const double span = std::clamp(x_.Span(), std::min(kMinXSpan, whole), whole);
    const double centre = (x_.first + x_.last) / 2;
    x_ = {centre - span / 2, centre + span / 2};
    // Because the span is at most the whole, shifting off the low end cannot push the last value
    // past the high end.
    if (x_.first < wholeX_.first) {
        x_ = {wholeX_.first, wholeX_.first + span};
    }
    if (x_.last > wholeX_.last) {
        x_ = {wholeX_.last - span, wholeX_.last};
    }
}

void PreviewViewport::LimitY() {
    const double whole = wholeY_.Span();
    const double span = std::clamp(y_.Span(), std::min(kMinYSpan, whole), whole * kMaxYOut);
    const double centre = (y_.first + y_.last) / 2;
    y_ = {centre - span / 2, centre + span / 2};
    // At most a whole span beyond either end of the whole.
    const double lowest = wholeY_.first - std::max(whole, span);
    const double highest = wholeY_.last + std::max(whole, span);
    // With the whole {0,100} and span 800, the view may lie anywhere within -800 .. 900.
    if (y_.first < lowest) {
        y_ = {lowest, lowest + span};
    }
    if (y_.last > highest) {
        y_ = {highest - span, highest};
    }
}

} // namespace params
