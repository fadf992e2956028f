#pragma once
// Numbers in replies, the same in every locale (no locale is consulted).

#include <cstdint>
#include <string>

namespace scpi {

// NR3 with the fewest digits that read back as the same double:
// 1000 -> "1.0E+03", 0.1 -> "1.0E-01", -2.5e-7 -> "-2.5E-07", 0 -> "0.0E+00".
// Infinity is SCPI's 9.9E+37 (negative: -9.9E+37), not-a-number 9.91E+37.
std::string FormatNr3(double value);

// NR1: a plain decimal integer, "-12".
std::string FormatNr1(int64_t value);

} // namespace scpi
