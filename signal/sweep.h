#pragma once
// SweepSignal: a sine whose frequency runs from a start to a stop frequency over the
// sweep time, linearly or logarithmically, with a continuous phase; the buffer
// holds one sweep. Its parameters come from the extension record (iundula_ext.h,
// which also gives the planning rules); the request gives the amplitude, the
// polarity (first kind field, scaled as the sine does) and the delay of a single
// play.
//
// Layout: the delay's leading points and, in single play, two lead points, then
// the sweep's L points, then a pad point in single play when the count is odd; the
// leading, lead and pad points hold the sweep's first code. Points per period
// (QueryPointsPerPeriod) is L and periods 1, so that clock / points per period is the number
// of sweeps per second.

#include "signal/iundula_ext.h"
#include "signal/msignal.h"

class SweepSignal final : public __MSignal {
public:
    // Relative move of both frequencies that makes a whole number of cycles.
    static constexpr double WrapTolerance = 1e-3;

    void SetExtension(const UndulaExtension& extension) { extension_ = extension; }

    int32_t Prepare(UndulaRequest* request, float minClock, float maxClock, const double* clocks,
                    int32_t clockCount, int32_t capacity, uint8_t evenFlag, int32_t* pointCount,
                    uint8_t singlePlay) override;
    int32_t Generate(int16_t* buffer, int32_t base, int32_t bits, double phase) override;
    std::unique_ptr<__MSignal> Clone() const override;

    // What the last Prepare planned (the mode, result and points are the caller's).
    void Report(UndulaExtensionResult& result) const;

    double StartFrequency() const { return start_; }
    double StopFrequency() const { return stop_; }
    int64_t SweepPoints() const { return sweepPoints_; }
    bool Logarithmic() const { return logarithmic_; }

private:
    int32_t Plan(UndulaRequest& request, const double* clocks, int32_t clockCount, bool even,
                 bool singlePlay);
    // Scales the frequencies to a whole number of cycles where the tolerance allows.
    void MakeWrapContinuous(int32_t minPoints);
    double CyclesPerSweep(double start, double stop) const;

    UndulaExtension extension_{};
    double start_ = 0; // realised, Hz
    double stop_ = 0;
    int64_t sweepPoints_ = 0;
    bool logarithmic_ = false;
    double cycles_ = 0;
    bool wrap_ = false;
    double longest_ = 0;
    double highest_ = 0;
};
