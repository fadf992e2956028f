/*
 * Draws the strip of frequency against time. SetLaw stores the points, the duration, the caption
 * and the text lookup, then asks for a repaint. paintEvent draws the caption line, a framed plot
 * area to the right of a label column, the curve through the points, and the frequency and time
 * values at the plot's edges.
 */
#include "app/windows/frequency_law_plot.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kHeight = 96;
constexpr int kScaleWidth = 96; // the frequency labels at the left
constexpr int kMargin = 4;
constexpr QRgb kBackground = 0xFF101418;
constexpr QRgb kLine = 0xFFE0B040;
constexpr QRgb kFrame = 0xFF3A4048;

} // namespace

FrequencyLawPlot::FrequencyLawPlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrequencyLaw"));
    setFixedHeight(kHeight);
}

void FrequencyLawPlot::SetLaw(std::vector<FrequencyPoint> law, double seconds,
                              const QString& caption, TextLookup texts) {
    law_ = std::move(law);
    seconds_ = seconds;
    caption_ = caption;
    texts_ = std::move(texts);
    update();
}

void FrequencyLawPlot::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height();
    // The plot leaves kScaleWidth at the left for labels, one text line above for the caption and
    // one below for the times; with a height of 96 and a 16-pixel line it starts at y 20 and is 96
    // - 32 - 8 = 56 high.
    const QRect plot(kScaleWidth, line + kMargin, width() - kScaleWidth - kMargin,
                     height() - 2 * line - 2 * kMargin);
    painter.drawText(QRect(kMargin, 0, width() - 2 * kMargin, line), Qt::AlignLeft, caption_);
    // When the plot area is too small, only the caption is drawn.
    if (plot.width() < 8 || plot.height() < 8) {
        return;
    }
    painter.fillRect(plot, QColor::fromRgb(kBackground));
    painter.setPen(QColor::fromRgb(kFrame));
    painter.drawRect(plot.adjusted(-1, -1, 0, 0));
    // A curve needs at least two points and a positive duration; the negated form also rejects a
    // NaN duration.
    if (law_.size() < 2 || !(seconds_ > 0)) {
        return;
    }
    const auto [low, high] = std::minmax_element(
        law_.begin(), law_.end(),
        [](const FrequencyPoint& a, const FrequencyPoint& b) { return a.frequency < b.frequency; });
    double lowest = low->frequency;
    double highest = high->frequency;
    // A nearly flat law is spread by 10% each way, so 1000 Hz is drawn between 900 and 1100 and
    // the row scale keeps a nonzero span.
    if (highest - lowest < highest * 1e-6) {
        lowest *= 0.9;
        highest *= 1.1;
    }
    // Time 0 maps to the left edge and seconds_ to the last column; at a width of 200 and 2 s, t =
    // 1 lands at left + 99.5.
    const auto column = [&](double t) { return plot.left() + t / seconds_ * (plot.width() - 1); };
    const auto row = [&](double f) {
        // The lowest frequency is drawn on the bottom row and the highest on the top row.
        return plot.bottom() - (f - lowest) / (highest - lowest) * (plot.height() - 1);
    };
    QPainterPath path;
    path.moveTo(column(law_.front().time), row(law_.front().frequency));
    for (const FrequencyPoint& p : law_) {
        path.lineTo(column(p.time), row(p.frequency));
    }
    // Antialiasing is on only for the curve; it is turned off again before the frame-aligned text.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor::fromRgb(kLine), 1.5));
    painter.drawPath(path);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The frequencies at the top and bottom, the times at both ends.
    painter.setPen(palette().color(QPalette::WindowText));
    const auto value = [this](double v, int unitId) {
        // Without a lookup the unit is an empty string and FormatRealised gets the empty lookup
        // too.
        return QString::fromStdString(FormatRealised(v, texts_ ? texts_(unitId) : "", texts_));
    };
    painter.drawText(QRect(0, plot.top() - line / 2, kScaleWidth - kMargin, line),
                     Qt::AlignRight | Qt::AlignVCenter, value(highest, text_id::Hertz));
    painter.drawText(QRect(0, plot.bottom() - line / 2, kScaleWidth - kMargin, line),
                     Qt::AlignRight | Qt::AlignVCenter, value(lowest, text_id::Hertz));
    painter.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), line),
                     Qt::AlignLeft | Qt::AlignTop, value(0, text_id::Second));
    painter.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), line),
                     Qt::AlignRight | Qt::AlignTop, value(seconds_, text_id::Second));
}
