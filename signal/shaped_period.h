#pragma once
// ShapedPeriodic: the periods of a ramp with any symmetry, a square with any duty
// cycle, or a pulse with edge times (iundula_shape.h gives the rules). It plans
// with the kind it shapes (triangle or saw, meander, pulse), so the clock, points
// and single-play layout are that kind's, and lays out each period itself.

#include "signal/iundula_shape.h"
#include "signal/msignal.h"

class ShapedPeriodic final : public __MSignal {
public:
    // Whether `shape` changes the periods of request kind `kind`.
    static bool AppliesTo(const UndulaShape& shape, int32_t kind);

    // The shape and the kind whose plan and levels it takes. The kind fields then
    // mean what that kind's mean (see its header).
    void SetShape(const UndulaShape& shape, int32_t kind);

    int32_t Prepare(UndulaRequest* request, float minClock, float maxClock, const double* clocks,
                    int32_t clockCount, int32_t capacity, uint8_t evenFlag, int32_t* pointCount,
                    uint8_t singlePlay) override;
    int32_t Generate(int16_t* buffer, int32_t base, int32_t bits, double phase) override;
    std::unique_ptr<__MSignal> Clone() const override;

    // The realised shape of the last plan (the caller sets size, mode and result).
    void Report(UndulaShapeResult& result) const;

private:
    struct Edges {
        double rise = 0; // points from 0 % to 100 %
        double fall = 0;
    };
    int32_t Polarity() const;
    int32_t PulseWidth() const; // points
    Edges PulseEdges(int64_t length) const;
    int64_t RisePoints(int64_t length) const;
    int64_t HighPoints(int64_t length) const;
    // The level in [0, 1] at index `at` of a period of `length` points.
    double LevelAt(int64_t at, int64_t length, const Edges& edges) const;

    UndulaShape shape_{};
    int32_t kind_ = KindTriangle;
};
