/*
 * Geometry for the viewer. LayoutOf splits a rectangle into margins and a plot, and Mapping
 * converts between x positions or y values and pixels for one view. GridStep picks round grid
 * steps, and Zoomed scales a view within a range.
 */
#include "plugins/viewer/plot_geometry.h"

#include <algorithm>
#include <cmath>

namespace lupex {

Layout LayoutOf(int left, int top, int right, int bottom) {
    Layout layout;
    // Widths in 64 bits: the rectangle comes from outside.
    const long long width = static_cast<long long>(right) - left;
    const long long height = static_cast<long long>(bottom) - top;
    // An empty rectangle, or one more than 32767 pixels across, yields the default layout.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        return layout;
    }
    layout.box = {left, top, static_cast<int>(width), static_cast<int>(height)};
    if (width >= kMinScaledWidth && height >= kMinScaledHeight) {
        layout.scales = true;
        layout.plot = {left + kScaleWidth, top + kReadoutHeight,
                       static_cast<int>(width) - kScaleWidth - kRightMargin,
                       static_cast<int>(height) - kReadoutHeight - kAxisHeight};
    } else {
        // Too small for margins: there are no scales, and the plot fills the box.
        layout.plot = layout.box;
    }
    return layout;
}

Mapping::Mapping(const PixelRect& plot, const XView& view, double lowY, double highY)
    : plot_(plot), view_(view), lowY_(lowY) {
    const double span = view.Span() > 0 ? view.Span() : 1.0;
    // The ends of the view map to the first and last columns of the plot: 801 pixels over a span
    // of 400 give 2 pixels per position. A zero span counts as 1.
    scale_ = plot.width > 1 ? (plot.width - 1) / span : 1.0;
    const double ySpan = highY > lowY ? highY - lowY : 1.0;
    rowScale_ = plot.height > 1 ? (plot.height - 1) / ySpan : 0.0;
}

double Mapping::ColumnOf(double x) const {
    return plot_.left + (x - view_.first) * scale_;
}

double Mapping::XOf(double column) const {
    return view_.first + (column - plot_.left) / scale_;
}

int Mapping::RowOf(double y) const {
    const double row = plot_.Bottom() - (y - lowY_) * rowScale_;
    const double limited =
        std::clamp(row, static_cast<double>(plot_.top), static_cast<double>(plot_.Bottom()));
    return static_cast<int>(std::lround(limited));
}

double GridStep(double span, int divisions) {
    if (!(span > 0) || divisions < 1) {
        return 1;
    }
    const double raw = span / divisions;
    // Example: a span of 1000 in 7 parts is 142.9; of 100, 200, 500 and 1000, 200 is nearest in
    // ratio (1.40 against 1.43), so the step is 200.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // The nearest in ratio: never more than 1.6 times the raw step, so that a span
    // divided into d parts gets at least d / 1.6 of them.
    double best = power;
    for (const double m : {2.0, 5.0, 10.0}) {
        if (std::fabs(std::log(m * power / raw)) < std::fabs(std::log(best / raw))) {
            best = m * power;
        }
    }
    return best;
}

XView Zoomed(const XView& view, double centre, double factor, double fullFirst, double fullLast) {
    const double full = fullLast - fullFirst;
    // The span stays between the smaller of kMinSpan and the whole range, and the whole range
    // itself. A view that would overrun an end is slid back against that end.
    double span = std::clamp(view.Span() * factor, std::min(kMinSpan, full), full);
    XView zoomed{centre - span / 2, centre + span / 2};
    if (zoomed.first < fullFirst) {
        zoomed = {fullFirst, fullFirst + span};
    }
    if (zoomed.last > fullLast) {
        zoomed = {fullLast - span, fullLast};
    }
    return zoomed;
}

} // namespace lupex
