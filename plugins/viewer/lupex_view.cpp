/*
 * Draws one trace of 16-bit samples with a grid, axis labels, markers and a mouse readout through
 * QPainter, and handles zoom and mouse input. SetOption stores the axes, the trace style and
 * colour, the readout flag and a requested view, and these take effect at the next painting. A
 * painting runs BeginDraw, then Plot, then EndDraw: BeginDraw settles the view, fills the
 * backgrounds, draws the grid and keeps the painter and layout, and Plot and EndDraw refuse to run
 * without them. MouseMove and MouseClick update the mouse position and the view, and answer 1 when
 * a repaint is needed.
 */
#include "plugins/viewer/lupex_view.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace lupex {

namespace {

constexpr int kDotSpacing = 4;   // pixels between samples before dots are drawn
constexpr int kXGridPixels = 90; // about one vertical grid line per this many pixels
constexpr int kYGridPixels = 40;
// With labels: vertical grid lines as close as their labels allow, at least this
// far apart, with this much room between two labels.
constexpr int kXLabelPixels = 40;
constexpr int kLabelGap = 12;

// The next coarser step of 1, 2 or 5 times a power of ten.
double Coarser(double step) {
    // Example: 20 has power 10 and m 2, giving 50; 50 gives 100; 100 has power 100 and m 1, giving
    // 200. The 1e-9 keeps an exact power of ten in its own decade.
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double m = step / power;
    return m < 1.5 ? 2 * power : (m < 3.5 ? 5 * power : 10 * power);
}
constexpr int kLabelPixelSize = 11;
constexpr int kHandleSize = 4; // marker handle at the top of the plot

bool Finite(double v) {
    return std::isfinite(v);
}

// Text needs the font database of a GUI application; without one the viewer
// draws no text (the program always has one).
bool CanDrawText() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Saves the painter's state for the length of one operation.
class PainterState {
public:
    // Pairs save with restore in the destructor, so pen, brush, font and clip set inside a scope
    // are undone on every way out of it, early returns included.
    explicit PainterState(QPainter& painter) : painter_(painter) { painter_.save(); }
    ~PainterState() { painter_.restore(); }
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    QPainter& painter_;
};

} // namespace

QColor ColourOf(int32_t bgr) {
    // The lowest byte is red, the next green, the third blue, and the top byte is ignored:
    // 0x000000FF is red and 0x00FF0000 blue.
    const auto v = static_cast<uint32_t>(bgr);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

// Dispatches on the option code, and a null payload or an unknown code answers -1. Payloads are
// copied with memcpy, so the caller's buffer needs no particular alignment.
int32_t LupexView::SetOption(int32_t code, const void* data) {
    if (data != nullptr && code == kLupexOptionAxes) {
        return SetAxes(data);
    }
    if (data != nullptr && code == kLupexOptionView) {
        return SetView(data);
    }
    if (data != nullptr && code == kLupexOptionReadout) {
        LupexReadoutOption option{};
        std::memcpy(&option, data, sizeof option);
        readoutShown_ = option.shown != 0;
        return 1;
    }
    if (data == nullptr || code != kLupexOptionTrace) {
        return -1;
    }
    LupexTraceOption option{};
    std::memcpy(&option, data, sizeof option);
    // DrawTrace reads the style as bits: 1 draws the line only, 2 the dots only, 3 both. Any other
    // value is refused, and the previous style and colour stay.
    if (option.style < 1 || option.style > 3) {
        return -1;
    }
    traceStyle_ = option.style;
    traceColour_ = ColourOf(option.colour);
    return 1;
}

// Everything is checked before either axis is assigned, so a refused option leaves both axes as
// they were. A scale of 0 is accepted and means plain data values.
int32_t LupexView::SetAxes(const void* data) {
    LupexAxesOption option{};
    std::memcpy(&option, data, sizeof option);
    const auto text = [](const char* field, std::size_t size, QString& out) {
        const std::size_t length = ::strnlen(field, size);
        if (length == size) {
            return false; // no terminator
        }
        out = QString::fromUtf8(field, static_cast<qsizetype>(length));
        return true;
    };
    AxisUnit x;
    AxisUnit y;
    x.scale = option.xPerPosition;
    y.scale = option.yPerValue;
    if (!Finite(x.scale) || !Finite(y.scale) || x.scale < 0 || y.scale < 0 ||
        !text(option.xUnit, sizeof option.xUnit, x.unit) ||
        !text(option.yUnit, sizeof option.yUnit, y.unit)) {
        return -1;
    }
    for (std::size_t i = 0; i < x.prefixes.size(); ++i) {
        if (!text(option.prefixes[i], sizeof option.prefixes[i], x.prefixes[i])) {
            return -1;
        }
    }
    y.prefixes = x.prefixes;
    xAxis_ = x;
    yAxis_ = y;
    return 1;
}

int32_t LupexView::SetView(const void* data) {
    LupexViewOption option{};
    std::memcpy(&option, data, sizeof option);
    if (!Finite(option.firstX) || !Finite(option.lastX) || option.lastX < option.firstX) {
        return -1;
    }
    // Only stored here: the next BeginDraw clamps it to the full range and applies it.
    requestedView_ = XView{option.firstX, option.lastX};
    return 1;
}

// With a scale, the round step is chosen in units and turned back into data units. Example: 1000
// positions at 1e-6 s each in 10 parts gives 1e-3 s, a step of 1e-4 s, which is 100 positions.
double LupexView::StepOf(const AxisUnit& axis, double span, int divisions) {
    if (!(axis.scale > 0)) {
        return GridStep(span, divisions);
    }
    return GridStep(span * axis.scale, divisions) / axis.scale;
}

Mapping LupexView::MappingFor(const Layout& layout) const {
    return Mapping(layout.plot, view_, full_ ? full_->lowY : 0, full_ ? full_->highY : 1);
}

// Needs full_ to be set; it is called only after BeginDraw has stored a range. The column is held
// inside the plot, and the position is rounded to a whole sample and held within the full range
// and the int32 range.
int32_t LupexView::SampleUnder(const Layout& layout, int x) const {
    const Mapping map = MappingFor(layout);
    const int column = std::clamp(x, layout.plot.left, layout.plot.Right());
    const double position =
        std::clamp(std::round(map.XOf(column)), std::ceil(full_->firstX), std::floor(full_->lastX));
    return static_cast<int32_t>(
        std::clamp(position, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int32_t LupexView::BeginDraw(QPainter* painter, const LupexRect* rect, const LupexViewRange* range,
                             int32_t count, LupexState* state) {
    // Cleared first, so a refused BeginDraw also leaves Plot and EndDraw refused until a later
    // BeginDraw succeeds.
    painter_ = nullptr;
    if (painter == nullptr || !painter->isActive() || rect == nullptr || range == nullptr ||
        state == nullptr || count <= 0) {
        return -1;
    }
    const Layout layout = LayoutOf(rect->left, rect->top, rect->right, rect->bottom);
    const FullRange full{range->firstX, range->lastX, range->lowY, range->highY, count};
    if (layout.plot.width <= 0 || layout.plot.height <= 0 || !Finite(full.firstX) ||
        !Finite(full.lastX) || !Finite(full.lowY) || !Finite(full.highY) ||
        full.lastX < full.firstX || full.highY < full.lowY) {
        return -1;
    }
    // Another file (or another length) shows whole again; a new y range keeps the zoom.
    if (!full_ || full_->firstX != full.firstX || full_->lastX != full.lastX ||
        full_->count != full.count) {
        view_ = {full.firstX, full.lastX};
    }
    full_ = full;
    if (requestedView_) {
        // The program's view, within the range and no narrower than a zoom goes.
        const double whole = full.lastX - full.firstX;
        // Example: full range 0..1000 and a request of 900..1200 keep the span of 300 and hold the
        // start at 700, showing 700..1000. The request is used once.
        const double span = std::clamp(requestedView_->Span(), std::min(kMinSpan, whole), whole);
        const double first = std::clamp(requestedView_->first, full.firstX, full.lastX - span);
        view_ = {first, first + span};
        requestedView_.reset();
    }

    // Without a mouse position yet: the first sample on screen.
    cursorSample_ = SampleUnder(layout, mouse_ ? mouse_->x() : INT_MIN);
    state->cursorSample = cursorSample_;

    const Mapping map = MappingFor(layout);
    {
        // The fills and the grid run inside one saved state, so the grid's pen and label font do
        // not leak into Plot. painter_ is set before DrawGrid because DrawGrid draws through it.
        const PainterState saved(*painter);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->fillRect(layout.box.left, layout.box.top, layout.box.width, layout.box.height,
                          QColor::fromRgb(kBackground));
        painter->fillRect(layout.plot.left, layout.plot.top, layout.plot.width, layout.plot.height,
                          QColor::fromRgb(kPlotBackground));
        painter_ = painter;
        DrawGrid(map, layout);
    }
    layout_ = layout;
    return 1;
}

void LupexView::DrawGrid(const Mapping& map, const Layout& layout) {
    const PixelRect& plot = layout.plot;
    QPainter& p = *painter_;
    // Labels need the margins of a scaled layout and the fonts of a GUI application; without them
    // only grid lines are drawn.
    const bool text = layout.scales && CanDrawText();
    if (text) {
        QFont font = p.font();
        font.setPixelSize(kLabelPixelSize);
        p.setFont(font);
    }
    double xStep = StepOf(xAxis_, view_.Span(), std::max(1, plot.width / kXGridPixels));
    if (text) {
        // As many time labels as fit side by side: from a fine grid, coarser until
        // the widest label (the ends of the view have the longest) has its room.
        const double scale = xAxis_.scale > 0 ? xAxis_.scale : 1;
        // Example at scale 1: 800 pixels over a view of 1000 positions start at 20 parts, a step
        // of 50, which is 40 pixels apart at about 0.8 pixels per position. A widest label of 30
        // pixels needs 42, so the step becomes 100, 80 pixels apart, and the loop stops.
        double units = GridStep(view_.Span() * scale, std::max(1, plot.width / kXLabelPixels));
        const double largest = std::max(std::fabs(view_.first), std::fabs(view_.last)) * scale;
        // At most 24 coarsenings, three per decade; after the last one the step is taken without
        // another check.
        for (int tries = 0; tries < 24; ++tries) {
            const AxisFormat format = FormatFor(xAxis_, largest, units);
            const int widest =
                std::max(p.fontMetrics().horizontalAdvance(Label(xAxis_, format, view_.first)),
                         p.fontMetrics().horizontalAdvance(Label(xAxis_, format, view_.last)));
            if (units / scale * map.Scale() >= widest + kLabelGap) {
                break;
            }
            units = Coarser(units);
        }
        xStep = units / scale;
    }
    // The y grid always covers the full y range, which zooming never changes.
    const double yStep =
        StepOf(yAxis_, full_->highY - full_->lowY, std::max(1, plot.height / kYGridPixels));
    xStep_ = xStep;
    yStep_ = yStep;

    p.setPen(QPen(QColor::fromRgb(kGrid), 0));
    std::vector<std::pair<int, double>> xLines;
    // Lines start at the first multiple of the step at or after the start of the view, and their
    // columns are rounded to whole pixels.
    for (double x = std::ceil(view_.first / xStep) * xStep; x <= view_.last; x += xStep) {
        const int column = static_cast<int>(std::lround(map.ColumnOf(x)));
        p.drawLine(column, plot.top, column, plot.Bottom());
        xLines.emplace_back(column, x);
    }
    std::vector<std::pair<int, double>> yLines;
    for (double y = std::ceil(full_->lowY / yStep) * yStep; y <= full_->highY; y += yStep) {
        const int row = map.RowOf(y);
        p.drawLine(plot.left, row, plot.Right(), row);
        yLines.emplace_back(row, y);
    }
    if (!text) {
        return;
    }
    p.setPen(QColor::fromRgb(kScaleText));
    const AxisFormat yFormat =
        FormatFor(yAxis_, std::max(std::fabs(full_->lowY), std::fabs(full_->highY)) * yAxis_.scale,
                  yStep * yAxis_.scale);
    for (const auto& [row, y] : yLines) {
        p.drawText(
            QRect(layout.box.left, row - kLabelPixelSize, kScaleWidth - 4, 2 * kLabelPixelSize),
            Qt::AlignRight | Qt::AlignVCenter, Label(yAxis_, yFormat, y));
    }
    const AxisFormat xFormat =
        FormatFor(xAxis_, std::max(std::fabs(view_.first), std::fabs(view_.last)) * xAxis_.scale,
                  xStep * xAxis_.scale);
    for (const auto& [column, x] : xLines) {
        p.drawText(
            QRect(column - kXGridPixels, plot.Bottom() + 2, 2 * kXGridPixels, kAxisHeight - 2),
            Qt::AlignHCenter | Qt::AlignTop, Label(xAxis_, xFormat, x));
    }
}

// Needs a successful BeginDraw and no EndDraw since. Otherwise, or with bad arguments, it answers
// -1 and draws nothing.
int32_t LupexView::Plot(const int16_t* samples, int32_t count, int32_t stride, int32_t first,
                        int32_t* output, int32_t markerCount, const PreviewMarker* markers) {
    if (painter_ == nullptr || !full_ || samples == nullptr || count <= 0 || stride < 1 ||
        first < 0 || markerCount < 0) {
        return -1;
    }
    SampleRow row;
    row.values = samples + first;
    row.count = static_cast<std::size_t>(count);
    row.stride = static_cast<std::size_t>(stride);
    row.firstX = full_->firstX;
    // The samples given spread over the full range's count positions: 1000 samples for 10000
    // positions place one every 10 positions from firstX.
    row.step = static_cast<double>(full_->count) / count;

    const Mapping map = MappingFor(layout_);
    const PainterState saved(*painter_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    // Trace and markers are clipped to the plot. The clip is lifted before the cursor so that the
    // readout above the plot can be drawn.
    painter_->setClipRect(layout_.plot.left, layout_.plot.top, layout_.plot.width,
                          layout_.plot.height);
    const int columns = DrawTrace(map, row);
    if (markers != nullptr) {
        // A count of 0 with a marker array draws three markers.
        DrawMarkers(map, markers, markerCount == 0 ? 3 : markerCount);
    }
    painter_->setClipping(false);
    DrawCursor(map, layout_, row);
    if (output != nullptr) {
        *output = columns;
    }
    return 1;
}

int LupexView::DrawTrace(const Mapping& map, const SampleRow& row) {
    const PixelRect& plot = map.Plot();
    const IndexRange visible = VisibleSamples(row, view_.first, view_.last);
    const std::size_t n = visible.end - visible.begin;
    painter_->setPen(QPen(traceColour_, 0));
    // Example: 5000 visible samples on an 800-pixel plot go through ReduceColumns, while 300
    // samples are drawn as a polyline.
    if (n > static_cast<std::size_t>(plot.width)) {
        // More samples than pixels: one vertical line per column from its lowest to
        // its highest value.
        ReduceColumns(row, view_.first, map.Scale(), plot.width, columns_);
        lines_.clear();
        for (int c = 0; c < plot.width; ++c) {
            const ColumnRange& range = columns_[static_cast<std::size_t>(c)];
            if (!range.empty) {
                lines_.emplace_back(plot.left + c, map.RowOf(range.high), plot.left + c,
                                    map.RowOf(range.low));
            }
        }
        painter_->drawLines(lines_.data(), static_cast<int>(lines_.size()));
        return static_cast<int>(lines_.size());
    }
    // Fewer samples than pixels: a line through the samples, with dots when they
    // lie far enough apart.
    points_.clear();
    for (std::size_t i = visible.begin; i < visible.end; ++i) {
        const double x = row.firstX + static_cast<double>(i) * row.step;
        points_.emplace_back(map.ColumnOf(x), map.RowOf(row.At(i)));
    }
    if (traceStyle_ != 2) {
        painter_->drawPolyline(points_.data(), static_cast<int>(points_.size()));
    }
    // Dots are drawn only when neighbouring samples lie at least 4 pixels apart, whatever the
    // style.
    if ((traceStyle_ & 2) != 0 && row.step * map.Scale() >= kDotSpacing) {
        for (const QPointF& point : points_) {
            painter_->fillRect(QRectF(point.x() - 1, point.y() - 1, 3, 3), traceColour_);
        }
    }
    return static_cast<int>(n);
}

// Each marker is copied with memcpy. Entries of another kind, with a non-finite position, or
// outside the visible columns are skipped.
void LupexView::DrawMarkers(const Mapping& map, const PreviewMarker* markers, int32_t count) {
    const PixelRect& plot = map.Plot();
    for (int32_t m = 0; m < count; ++m) {
        PreviewMarker marker{};
        std::memcpy(&marker, markers + m, sizeof marker);
        if (marker.kind != kPreviewMarkerKind || !Finite(marker.position)) {
            continue;
        }
        const double column = std::round(map.ColumnOf(marker.position));
        if (column < plot.left || column > plot.Right()) {
            continue;
        }
        const int x = static_cast<int>(column);
        painter_->setPen(QPen(ColourOf(marker.colour), 0));
        painter_->drawLine(x, plot.top, x, plot.Bottom());
        // A handle at the top in the second colour.
        const QPoint handle[3] = {QPoint(x - kHandleSize, plot.top),
                                  QPoint(x + kHandleSize, plot.top),
                                  QPoint(x, plot.top + kHandleSize)};
        // The handle is a filled triangle pointing down. The brush is reset afterwards so that
        // later drawing is not filled.
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(ColourOf(marker.secondColour));
        painter_->drawPolygon(handle, 3);
        painter_->setBrush(Qt::NoBrush);
    }
}

// Draws only while the mouse is inside the whole rectangle, margins included.
void LupexView::DrawCursor(const Mapping& map, const Layout& layout, const SampleRow& row) {
    if (!mouse_ || !layout.box.Contains(mouse_->x(), mouse_->y())) {
        return;
    }
    // Turns the cursor position back into an index of the given samples: firstX 0, step 10 and
    // position 1234 give 123.4, rounded to 123 and then held within 0..count-1.
    const double index = std::round((cursorSample_ - row.firstX) / row.step);
    const auto i =
        static_cast<std::size_t>(std::clamp(index, 0.0, static_cast<double>(row.count - 1)));
    const int16_t value = row.At(i);
    const int x = static_cast<int>(std::lround(map.ColumnOf(cursorSample_)));
    const int y = map.RowOf(value);
    if (layout.plot.Contains(x, y)) {
        painter_->setPen(QPen(QColor::fromRgb(kCursorDot), 0));
        painter_->setBrush(Qt::NoBrush);
        painter_->drawRect(x - 2, y - 2, 4, 4);
    }
    if (layout.scales && readoutShown_ && CanDrawText()) {
        QFont font = painter_->font();
        font.setPixelSize(kLabelPixelSize);
        painter_->setFont(font);
        painter_->setPen(QColor::fromRgb(kScaleText));
        QString readout;
        if (xAxis_.scale > 0 || yAxis_.scale > 0) {
            // In units, to a hundredth of the grid.
            const AxisFormat xFormat = FormatFor(xAxis_, std::fabs(cursorSample_) * xAxis_.scale,
                                                 xStep_ * xAxis_.scale / 100);
            const AxisFormat yFormat =
                FormatFor(yAxis_, std::fabs(value) * yAxis_.scale, yStep_ * yAxis_.scale / 100);
            readout = Label(xAxis_, xFormat, cursorSample_) + QStringLiteral("    ") +
                      Label(yAxis_, yFormat, value);
        } else {
            readout = QStringLiteral("x = %1    y = %2").arg(cursorSample_).arg(value);
        }
        painter_->drawText(
            QRect(layout.plot.left, layout.box.top, layout.plot.width, kReadoutHeight),
            Qt::AlignLeft | Qt::AlignVCenter, readout);
    }
}

// Answers -1 outside a painting. Clearing painter_ means the next Plot needs a new BeginDraw.
int32_t LupexView::EndDraw() {
    if (painter_ == nullptr) {
        return -1;
    }
    if (layout_.scales) {
        // A frame just outside the plot, in the margin, so that it hides no sample.
        const PainterState saved(*painter_);
        painter_->setPen(QPen(QColor::fromRgb(kGrid), 0));
        painter_->setBrush(Qt::NoBrush);
        const PixelRect& plot = layout_.plot;
        painter_->drawRect(plot.left - 1, plot.top - 1, plot.width + 1, plot.height + 1);
    }
    painter_ = nullptr;
    return 1;
}

// Records the mouse even before any painting. Answers 1 when the mouse enters or leaves the
// rectangle or the sample under it changes; otherwise, and before the first BeginDraw, it answers
// 0.
int32_t LupexView::MouseMove(const LupexRect* rect, int32_t /*buttons*/, int32_t position) {
    if (rect == nullptr) {
        return -1;
    }
    const QPoint mouse(PackedX(position), PackedY(position));
    const Layout layout = LayoutOf(rect->left, rect->top, rect->right, rect->bottom);
    const bool wasInside = mouse_ && layout.box.Contains(mouse_->x(), mouse_->y());
    mouse_ = mouse;
    if (!full_ || layout.plot.width <= 0) {
        return 0;
    }
    const bool inside = layout.box.Contains(mouse.x(), mouse.y());
    return (inside != wasInside || SampleUnder(layout, mouse.x()) != cursorSample_) ? 1 : 0;
}

int32_t LupexView::MouseClick(const LupexRect* rect, int32_t button, int32_t position,
                              int32_t mode) {
    if (rect == nullptr || mode < kLupexModeClick || mode > kLupexModeWhole) {
        return -1;
    }
    const Layout layout = LayoutOf(rect->left, rect->top, rect->right, rect->bottom);
    if (!full_ || layout.plot.width <= 0) {
        return 0;
    }
    const XView before = view_;
    if (mode == kLupexModeWhole) {
        view_ = {full_->firstX, full_->lastX};
    } else {
        // Zooming in comes from the zoom-in mode or from a click with the other button; zooming
        // out comes only from its mode.
        const bool zoomIn =
            mode == kLupexModeZoomIn || (mode == kLupexModeClick && button == kLupexButtonOther);
        const bool zoomOut = mode == kLupexModeZoomOut;
        if (!zoomIn && !zoomOut) {
            return 0; // left and right clicks belong to the program
        }
        const int column = std::clamp(PackedX(position), layout.plot.left, layout.plot.Right());
        // The data position under the clicked column, clamped to the plot, becomes the centre.
        // Zoomed halves or doubles the span and keeps it within the full range.
        const double centre = MappingFor(layout).XOf(column);
        view_ = Zoomed(view_, centre, zoomIn ? 0.5 : 2.0, full_->firstX, full_->lastX);
    }
    // Answers 1 only when the view changed; zooming out while the whole range shows answers 0.
    return (view_.first != before.first || view_.last != before.last) ? 1 : 0;
}

} // namespace lupex
