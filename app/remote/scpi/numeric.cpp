/*
 * Turns the text of numeric program data into values. DecimalValue reduces a decimal number to a
 * string of significant digits and one power of ten. The unit multiplier's power (`shift`) is
 * folded into that power, and std::from_chars then makes a single correctly rounded conversion
 * instead of multiplying afterwards. SuffixExponent checks that a suffix ends with the parameter's
 * unit and maps the text before it to a power of ten. NonDecimalValue accumulates #H, #Q and #B
 * digits in 64 bits. Every failure returns an error code and a detail text, with value 0.
 */
#include "app/remote/scpi/numeric.h"

#include "app/remote/scpi/ascii.h"
#include "app/remote/scpi/errors.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace scpi {

namespace {

constexpr std::size_t kMaxDigits = 255;
constexpr long kMaxExponent = 32000;

bool IsBlank(char c) {
    // Unlike the parser's blank test, this one does not count '\n' as a blank. A line end between
    // the mantissa and the E is therefore not skipped, and the number is rejected as malformed.
    return static_cast<unsigned char>(c) <= 0x20 && c != '\n';
}

NumberResult Malformed(std::string_view number) {
    return {error::InvalidCharacterInNumber, "\"" + std::string(number) + "\" is not a number", 0};
}

} // namespace

NumberResult DecimalValue(std::string_view number, int shift) {
    std::size_t p = 0;
    bool negative = false;
    if (p < number.size() && (number[p] == '+' || number[p] == '-')) {
        negative = number[p] == '-';
        ++p;
    }
    // Dropping leading zeros makes the 255-digit limit count only significant digits: "000120"
    // keeps "120", with trailing zeros counted.
    std::string digits; // significant digits, without the point and leading zeros
    long fractionDigits = 0;
    bool anyDigit = false;
    bool point = false;
    for (; p < number.size(); ++p) {
        const char c = number[p];
        if (IsAsciiDigit(c)) {
            anyDigit = true;
            if (point) {
                ++fractionDigits;
            }
            if (!digits.empty() || c != '0') {
                digits += c;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A sign or a point alone, such as "+" or ".", has no digit and is malformed.
    if (!anyDigit) {
        return Malformed(number);
    }
    while (p < number.size() && IsBlank(number[p])) {
        ++p;
    }
    long exponent = 0;
    if (p < number.size() && (number[p] == 'E' || number[p] == 'e')) {
        ++p;
        while (p < number.size() && IsBlank(number[p])) {
            ++p;
        }
        bool exponentNegative = false;
        if (p < number.size() && (number[p] == '+' || number[p] == '-')) {
            exponentNegative = number[p] == '-';
            ++p;
        }
        // An E with nothing after it, or only a sign, as in "1E" or "1E-", is malformed.
        if (p == number.size()) {
            return Malformed(number);
        }
        for (; p < number.size(); ++p) {
            if (!IsAsciiDigit(number[p])) {
                return Malformed(number);
            }
            exponent = exponent * 10 + (number[p] - '0');
            // The bound is checked after each digit, so the long can never overflow however many
            // digits follow: "1E32001" fails at its fifth digit.
            if (exponent > kMaxExponent) {
                return {error::ExponentTooLarge, "exponent beyond 32000", 0};
            }
        }
        exponent = exponentNegative ? -exponent : exponent;
    }
    if (p != number.size()) {
        return Malformed(number);
    }
    if (digits.size() > kMaxDigits) {
        return {error::TooManyDigits, "more than 255 digits", 0};
    }
    // Digits that are all zero, as in "-0.000", skip the conversion and keep the sign as a
    // negative zero.
    if (digits.empty()) {
        return {0, {}, negative ? -0.0 : 0.0};
    }
    // Worked example: "12.5" with shift -3 gives digits "125", fractionDigits 1 and exponent 0.
    // The scale is 0 - 1 - 3 = -4, so the text "125e-4" converts to 0.0125.
    const long scale = exponent - fractionDigits + shift;
    std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(scale);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports both overflow and underflow as out of range. The two are told apart by
    // the magnitude: digits.size() + scale is the count of digits left of the point. "1e400" gives
    // 1 + 400 > 0, a value too large, while "1e-400" gives 1 - 400, which becomes zero.
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow when the number has digits before the decimal point after scaling.
        if (static_cast<long>(digits.size()) + scale > 0) {
            return {error::NumericData, "number too large", 0};
        }
        value = negative ? -0.0 : 0.0;
    } else if (result.ec != std::errc()) {
        return Malformed(number);
    }
    return {0, {}, value};
}

SuffixResult SuffixExponent(std::string_view suffix, Unit unit) {
    // An empty unit text means the parameter takes no unit, so any suffix at all is refused.
    const std::string_view unitText = UnitSuffix(unit);
    if (unitText.empty()) {
        return {error::SuffixNotAllowed, "no unit here: " + std::string(suffix), 0};
    }
    std::string upper;
    for (const char c : suffix) {
        upper += AsciiUpper(c);
    }
    const std::string expected = "unit " + std::string(unitText) + ", not " + std::string(suffix);
    // The unit must end the upper-cased suffix: for Hertz, "khz" becomes "KHZ", which ends in "HZ"
    // and leaves the prefix "K".
    if (upper.size() < unitText.size() ||
        std::string_view(upper).substr(upper.size() - unitText.size()) != unitText) {
        return {error::InvalidSuffix, expected, 0};
    }
    const std::string_view prefix =
        std::string_view(upper).substr(0, upper.size() - unitText.size());
    if (prefix.empty()) {
        return {0, {}, 0};
    }
    // The SCPI exception is checked before the table, where "M" means milli: for Hertz, "MHZ"
    // gives 6, while for a unit outside the two, "M" plus that unit gives -3.
    if (prefix == "M" && (unit == Unit::Hertz || unit == Unit::Ohm)) {
        return {0, {}, 6};
    }
    struct Multiplier {
        std::string_view text;
        int exponent;
    };
    // A prefix must equal one entry exactly; "MA" is the general mega, so "MAHZ" also gives 6.
    constexpr std::array<Multiplier, 12> kMultipliers{{{"EX", 18},
                                                       {"PE", 15},
                                                       {"T", 12},
                                                       {"G", 9},
                                                       {"MA", 6},
                                                       {"K", 3},
                                                       {"M", -3},
                                                       {"U", -6},
                                                       {"N", -9},
                                                       {"P", -12},
                                                       {"F", -15},
                                                       {"A", -18}}};
    for (const Multiplier& multiplier : kMultipliers) {
        if (prefix == multiplier.text) {
            return {0, {}, multiplier.exponent};
        }
    }
    return {error::InvalidSuffix, expected, 0};
}

NumberResult NonDecimalValue(std::string_view token) {
    // Needs at least "#", the base letter and one digit.
    if (token.size() < 3 || token[0] != '#') {
        return Malformed(token);
    }
    unsigned base = 0;
    switch (AsciiUpper(token[1])) {
    case 'H':
        base = 16;
        break;
    case 'Q':
        base = 8;
        break;
    case 'B':
        base = 2;
        break;
    default:
        return Malformed(token);
    }
    uint64_t value = 0;
    for (std::size_t p = 2; p < token.size(); ++p) {
        const char c = AsciiUpper(token[p]);
        // 16 stands for a character that is no digit in any base, so the test below refuses it in
        // every base.
        unsigned digit = 16;
        if (IsAsciiDigit(c)) {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        }
        if (digit >= base) {
            return Malformed(token);
        }
        // Refuses the digit if value * base + digit would exceed UINT64_MAX. Sixteen F's after #H
        // fit, while a seventeenth gives NumericData.
        if (value > (UINT64_MAX - digit) / base) {
            return {error::NumericData, "more than 64 bits", 0};
        }
        value = value * base + digit;
    }
    // Values above 2^53 are rounded to the nearest double here.
    return {0, {}, static_cast<double>(value)};
}

} // namespace scpi
