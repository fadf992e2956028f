#pragma once
// ModulationSignal: a carrier modulated by a shape, in a buffer of whole carrier
// and modulating periods (AM, FM, PM, FSK, PWM). Its parameters come from the
// modulation record (iundula_mod.h, which gives the laws and the planning rules);
// the request is the carrier.

#include "signal/code_kernels.h"
#include "signal/iundula_mod.h"
#include "signal/modulation_law.h"
#include "signal/msignal.h"

#include <cstdint>
#include <vector>

// The planned law of every point: level(n) from the integer phase counters
// K n mod L and M n mod L, so that it repeats exactly after L points. With
// u = (M n mod L) / L and p = (K n mod L) / L + phase, both in cycles, the level is
//   offset + scale x (a(u) x w(frac(p + b(u)), c(u)))
// where AM sets the envelope a, FM, PM and FSK the phase offset b and PWM the
// pulse's width c; the other two keep a = 1, b = 0, c = width. The scalar LevelAt
// and the vector kernel (modulation_kernel.h) evaluate it with the same operations
// in the same order, so they write the same codes.
struct ModulationLaw {
    int32_t mode = ModulationOff;
    int32_t shape = ShapeSine; // the modulating shape (FSK: the square)
    modlaw::Carrier carrier = modlaw::Carrier::Sine;
    int64_t length = 1;           // L
    int64_t carrierCycles = 0;    // K
    int64_t modulatingCycles = 0; // M
    double reciprocal = 1;        // 1 / L
    double envelopeBase = 1;      // AM: a = envelopeBase + envelopeSlope x s(u)
    double envelopeSlope = 0;
    double phaseDeviation = 0; // cycles: FM D / fm, PM degrees / 360, FSK -(fh - fc) / 2 / rate
    double width = 0;          // pulse width in carrier periods (PWM: the centre)
    double widthDeviation = 0; // PWM: in carrier periods
    double phase = 0;          // cycles added to the carrier's (Start's phase)
    double scale = 1;          // polarity scaling (sine's)
    double offset = 0;
    // Noise: its N values and the sums of the values before each (iundula_mod.h);
    // modulating period j takes entry j mod N. Null for the periodic shapes.
    const double* noiseValues = nullptr;
    const double* noiseSums = nullptr;
    int64_t noiseCount = 0; // N

    // a(u) x w(...): the level before the polarity scaling, for the point whose
    // counters are `kn` (K n mod L) and `mn` (M n mod L) in modulating period
    // `period` (floor(M n / L) mod M; read for the noise only).
    double UnitLevelAt(int64_t kn, int64_t mn, int64_t period) const;
    double LevelAt(int64_t kn, int64_t mn, int64_t period) const {
        return offset + scale * UnitLevelAt(kn, mn, period);
    }
    // Level of point n (any n >= 0).
    double Level(int64_t n) const {
        const int64_t at = n % length;
        return LevelAt(carrierCycles * at % length, modulatingCycles * at % length,
                       modulatingCycles * at / length);
    }
};

class ModulationSignal final : public __MSignal {
public:
    void SetModulation(const UndulaModulation& modulation) { modulation_ = modulation; }

    int32_t Prepare(UndulaRequest* request, float minClock, float maxClock, const double* clocks,
                    int32_t clockCount, int32_t capacity, uint8_t evenFlag, int32_t* pointCount,
                    uint8_t singlePlay) override;
    int32_t Generate(int16_t* buffer, int32_t base, int32_t bits, double phase) override;
    std::unique_ptr<__MSignal> Clone() const override;

    // What the last Prepare planned (the mode, result and points are the caller's).
    void Report(UndulaModulationResult& result) const;

    // The law of the last plan with Start's phase (radians) and the request's scaling.
    ModulationLaw Law(double phase) const;

private:
    int32_t Plan(const UndulaRequest& request, const double* clocks, int32_t clockCount, bool even,
                 bool singlePlay);
    // Whether the request and the record are valid for the mode; sets the carrier.
    bool Valid(const UndulaRequest& request);
    // Writes points [from, to) of the body into out[0 .. to - from).
    bool WriteBody(const ModulationLaw& law, const codes::LevelCoder& coder, int64_t from,
                   int64_t to, int16_t* out, codes::Extremes& extremes) const;

    // The noise's values and sums (iundula_mod.h), made by Generate.
    void MakeNoise();

    UndulaModulation modulation_{};
    modlaw::Carrier carrier_ = modlaw::Carrier::Sine;
    int64_t noiseCount_ = 0; // N of the plan (0: a periodic shape)
    std::vector<double> noiseValues_;
    std::vector<double> noiseSums_;
    int64_t length_ = 0;
    int64_t carrierCycles_ = 0;
    int64_t modulatingCycles_ = 0;
    double carrierFrequency_ = 0;
    double modulatingFrequency_ = 0;
    double deviation_ = 0; // FM Hz, PM degrees, FSK Hz, PWM s
    double width_ = 0;     // PWM, s
    double highestInstantaneous_ = 0;
    double highestLimit_ = 0;
    double lowestLimit_ = 0;
};
