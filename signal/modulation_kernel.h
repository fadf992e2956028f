#pragma once
// The codes of a run of points of a modulated signal: eight AVX-512 lanes or twice
// four AVX2 lanes where the processor has them (generation::UseAvx512(),
// UseAvx2()), else point by point. All evaluate ModulationLaw with the same
// operations in the same order (modulation_lanes.inc; no fused multiply-add), so
// they write the same codes; the tests compare them.

#include "signal/code_kernels.h"
#include "signal/modulation.h"

#include <cstdint>

namespace modkernel {

// The codes of `count` points into out[0 .. count), the first point's counters
// being `kn` (K n mod L) and `mn` (M n mod L) in modulating period `period`
// (floor(M n / L)). Adds every code to `extremes`. The noise is written point by
// point.
void WriteCodes(const ModulationLaw& law, const codes::LevelCoder& coder, int64_t kn, int64_t mn,
                int64_t period, int64_t count, int16_t* out, codes::Extremes& extremes);

// The same point by point (the portable path; the reference of the vector one).
void WriteCodesScalar(const ModulationLaw& law, const codes::LevelCoder& coder, int64_t kn,
                      int64_t mn, int64_t period, int64_t count, int16_t* out,
                      codes::Extremes& extremes);

} // namespace modkernel
