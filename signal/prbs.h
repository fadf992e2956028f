#pragma once
// PrbsSignal: a maximal-length pseudo-random bit sequence (PN7 .. PN23) played on
// two levels at a bit rate (iundula_shape.h gives the plan and the layout).

#include "signal/iundula_shape.h"
#include "signal/msignal.h"

#include <cstdint>
#include <vector>

namespace prbs {

// The feedback taps (bit numbers, 1 = the newest) of a maximal-length register of
// `order` bits, 7 .. 23; empty for another order.
std::vector<int32_t> Taps(int32_t order);

// The first `count` bits of the sequence of `order` bits: the register starts with
// every bit set; each step shifts in the XOR of the tapped bits, which is the bit
// played.
std::vector<uint8_t> Bits(int32_t order, int64_t count);

} // namespace prbs

class PrbsSignal final : public __MSignal {
public:
    void SetShape(const UndulaShape& shape) { shape_ = shape; }

    int32_t Prepare(UndulaRequest* request, float minClock, float maxClock, const double* clocks,
                    int32_t clockCount, int32_t capacity, uint8_t evenFlag, int32_t* pointCount,
                    uint8_t singlePlay) override;
    // First kind field: polarity.
    int32_t Generate(int16_t* buffer, int32_t base, int32_t bits, double phase) override;
    std::unique_ptr<__MSignal> Clone() const override;

    void Report(UndulaShapeResult& result) const;

private:
    UndulaShape shape_{};
    int64_t bitPoints_ = 0; // k
    int64_t bits_ = 0;      // 2^n - 1
    int32_t largestOrder_ = 0;
};
