/*
 * Formats reply numbers with std::to_chars, which never consults a locale. Its scientific output
 * is rewritten into NR3 with an upper-case E, and a point is always present in the mantissa.
 */
#include "app/remote/scpi/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace scpi {

std::string FormatNr3(double value) {
    if (std::isnan(value)) {
        return "9.91E+37";
    }
    if (std::isinf(value)) {
        return value > 0 ? "9.9E+37" : "-9.9E+37";
    }
    // Shortest round-trip digits in scientific form, e.g. "1e+03", "2.5e-07".
    std::array<char, 64> buffer{};
    // Without a precision, to_chars gives the shortest digits that read back as the same double.
    // For example, 1000 gives "1e+03", which becomes "1.0E+03".
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific);
    const std::string_view text(buffer.data(),
                                static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t e = text.find('e');
    std::string mantissa(text.substr(0, e));
    if (mantissa.find('.') == std::string::npos) {
        mantissa += ".0";
    }
    // The exponent text is kept as to_chars writes it, with its sign and at least two digits, so
    // 0.1 ends as "1.0E-01".
    return mantissa + "E" + std::string(text.substr(e + 1));
}

std::string FormatNr1(int64_t value) {
    return std::to_string(value);
}

} // namespace scpi
