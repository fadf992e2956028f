#pragma once
// Values of numeric program data: decimal numbers with an optional suffix (unit and
// SI multiplier) and the non-decimal forms #H, #Q and #B.

#include "app/remote/scpi/command_table.h"

#include <string>
#include <string_view>

namespace scpi {

struct NumberResult {
    int error = 0; // 0, or the error code (-120, -121, -123, -124, -131, -138)
    std::string detail;
    double value = 0;
};

// The value of a decimal number as IEEE 488.2 writes it, [+|-]digits[.digits]
// [E[+|-]digits] (blanks may surround the E), times 10^shift. Correctly rounded:
// "100" with shift -3 is the double nearest 0.1. Errors: more than 255 significant
// digits (-124), an exponent beyond 32000 (-123), a value too large for a double
// (-120), a malformed number (-121). A value too small for a double is 0.
NumberResult DecimalValue(std::string_view number, int shift = 0);

// The power of ten of a suffix for a parameter of `unit`: the unit alone is 0, and
// a multiplier before it gives EX 18, PE 15, T 12, G 9, MA 6, K 3, M -3, U -6,
// N -9, P -12, F -15, A -18, except that MHZ and MOHM are mega (6), as SCPI has it.
// Case-insensitive. Another unit or a multiplier without unit is -131; any suffix on
// a parameter without unit is -138.
struct SuffixResult {
    int error = 0;
    std::string detail;
    int exponent = 0;
};
SuffixResult SuffixExponent(std::string_view suffix, Unit unit);

// The value of #Hxx (hexadecimal), #Qxx (octal) or #Bxx (binary), with at most 64
// bits; another digit is -121, more bits -120.
NumberResult NonDecimalValue(std::string_view token);

} // namespace scpi
