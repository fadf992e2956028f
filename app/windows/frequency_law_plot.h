#pragma once
// FrequencyLawPlot: the preview's strip under the graph of a sweep: the frequency
// the codes play against time (measured from them, signal_measurements.h), so that
// the sweep's law reads at a glance (a line for a linear sweep, a curve for a
// logarithmic one), with the lowest and highest frequency and the time at its
// edges.
//
// Main thread only.

#include "app/params/format_value.h"
#include "app/params/signal_measurements.h"

#include <QWidget>

#include <vector>

class FrequencyLawPlot final : public QWidget {
public:
    explicit FrequencyLawPlot(QWidget* parent);

    // The law of a buffer of `seconds`; `caption` names the strip; the texts write
    // the values in the current language.
    void SetLaw(std::vector<FrequencyPoint> law, double seconds, const QString& caption,
                TextLookup texts);
    const std::vector<FrequencyPoint>& Law() const { return law_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<FrequencyPoint> law_;
    double seconds_ = 0;
    QString caption_;
    TextLookup texts_;
};
