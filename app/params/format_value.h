#pragma once
// FormatValue: the one routine that turns a displayed number into text with a unit
// prefix, e.g. 0.025 Hz -> "25.0000 mHz", -5 V -> "-5.0000 V", 1e-7 s -> "100.000 ns".
//
// The prefixes and units are texts of the text table in the current language; the
// caller hands a lookup by text number. Numbers are always written with a decimal
// point, whatever the process locale.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// Text of the text table by number, in the current language ("" when missing).
using TextLookup = std::function<std::string(int id)>;

namespace text_id {
inline constexpr int PrefixNano = 161;
inline constexpr int PrefixMicro = 162;
inline constexpr int PrefixMilli = 163;
inline constexpr int PrefixKilo = 164;
inline constexpr int PrefixMega = 165;
inline constexpr int PrefixGiga = 166;
inline constexpr int Volt = 168;
inline constexpr int Second = 169;
inline constexpr int Hertz = 170;
} // namespace text_id

// Formats `value` with `unit`: the magnitude is scaled into [1, 1000) with a prefix
// G, M, k, m, µ or n (equality counts, so 1000 Hz is "1.00000 kHz"), printed with six
// decimals, cut to seven characters with its sign, and joined as
// "<number> <prefix><unit>". Zero has no prefix ("0.00000 V"). Magnitudes below
// 1e-9 keep the smallest prefix "n" ("0.50000 ns" for 5e-10 s).
//
// A value that cannot be written as a number (infinite, not a number) gives "" and
// sets *failed when `failed` is given; *failed is never cleared here.
std::string FormatValue(double value, std::string_view unit, const TextLookup& texts,
                        bool* failed = nullptr);

// A realised value as the operator reads it: `value` rounded to the digits
// FormatValue shows (six significant digits, five for a negative value, whose sign
// takes a character), and then formatted, so that the prefix is chosen after the
// rounding: 999.9995e-6 s reads "1.00000 ms", not "999.999 µs". Failures as
// FormatValue.
std::string FormatRealised(double value, std::string_view unit, const TextLookup& texts,
                           bool* failed = nullptr);

// `text` with every space made a no-break space (UTF-8), so that a number and its
// unit stay on one line in a label that wraps.
std::string WithNoBreakSpaces(std::string_view text);

// How far `realised` lies from `entered` (relative), as a number for the operator:
// "+0.125 %" from 0.01 % up, "-0.900 ppm" below; three significant digits, a sign,
// never an exponent; the caller writes the unit that DeviationInPpm names.
std::string DeviationAmount(double entered, double realised);
// True when DeviationAmount writes parts per million (below 0.01 %).
bool DeviationInPpm(double entered, double realised);

// `pattern` with %1 .. %9 replaced by the arguments in order (a placeholder without
// an argument is left as it is): the messages of the text table that carry values.
std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> args);
