// ParseTypedValue: numbers with SI prefixes and the parameter's unit, in both
// languages' spellings, and the texts it must refuse.

#include "app/params/typed_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

namespace {

// One row of the table: the text to read, the unit of the parameter it is typed for, and the value
// expected back, or no value when the text must be refused.
struct Case {
    const char* text;
    TypedUnit unit;
    std::optional<double> value;
};

// Lets the framework print a failing row as the quoted text and the unit as its underlying
// integer, so a report names the case.
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << '"' << c.text << "\" as unit " << static_cast<int>(c.unit);
}

class ParseTypedValueTest : public ::testing::TestWithParam<Case> {};

// Presence is asserted before the value is compared, so a refused text never reaches the
// dereference; on a mismatch the message shows the value read, or 0.0 when none was.
TEST_P(ParseTypedValueTest, ReadsOrRefuses) {
    const Case& c = GetParam();
    const std::optional<double> value = ParseTypedValue(c.text, c.unit);
    ASSERT_EQ(value.has_value(), c.value.has_value()) << (value ? *value : 0.0);
    if (c.value) {
        // The tolerance is relative, 1e-15 of the expected size; for 33.333 kHz that allows about
        // 3.3e-11, enough for the rounding of number times prefix but far below any wrong prefix.
        // An expected 0 would need an exact match.
        EXPECT_NEAR(*value, *c.value, std::fabs(*c.value) * 1e-15);
    }
}

// A named empty value keeps the refused rows readable beside the accepted ones.
constexpr std::optional<double> kRefused = std::nullopt;

// Texts that must parse: blanks around the number are dropped, a comma works as the decimal point,
// and a non-breaking space may sit before the unit. The unit's case does not matter, but the
// prefix is taken as written, so "5 Ms" is five million seconds. The byte-escaped rows cover other
// UTF-8 spellings of the same prefixes and units.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ParseTypedValueTest,
    ::testing::Values(
        // Plain numbers, signs, separators and exponents.
        Case{"1000", TypedUnit::Hertz, 1000.0}, Case{"  42  ", TypedUnit::Hertz, 42.0},
        Case{"+7", TypedUnit::Volt, 7.0}, Case{"-0.5", TypedUnit::Volt, -0.5},
        Case{".5", TypedUnit::Volt, 0.5}, Case{"5.", TypedUnit::Volt, 5.0},
        Case{"2,5", TypedUnit::Volt, 2.5}, Case{"1e-3", TypedUnit::Second, 1e-3},
        Case{"1E3", TypedUnit::Hertz, 1e3}, Case{"2.5e+2", TypedUnit::Hertz, 250.0},
        // Prefixes alone.
        Case{"1k", TypedUnit::Hertz, 1e3}, Case{"1K", TypedUnit::Hertz, 1e3},
        Case{"2.5m", TypedUnit::Volt, 2.5e-3}, Case{"100u", TypedUnit::Second, 1e-4},
        Case{"100\xC2\xB5", TypedUnit::Second, 1e-4}, Case{"3n", TypedUnit::Second, 3e-9},
        Case{"7.777M", TypedUnit::Hertz, 7.777e6}, Case{"1G", TypedUnit::Hertz, 1e9},
        Case{"1e9", TypedUnit::Hertz, 1e9}, Case{"2k", TypedUnit::None, 2000.0},
        // Prefix and unit, blanks between the number and them.
        Case{"33.333 kHz", TypedUnit::Hertz, 33333.0}, Case{"33.333kHz", TypedUnit::Hertz, 33333.0},
        Case{"-0.5 V", TypedUnit::Volt, -0.5}, Case{"2.5 mV", TypedUnit::Volt, 2.5e-3},
        Case{"100 \xC2\xB5s", TypedUnit::Second, 1e-4},
        Case{"100 \xCE\xBCs", TypedUnit::Second, 1e-4}, Case{"4.7 kohm", TypedUnit::Ohm, 4700.0},
        Case{"50 \xCE\xA9", TypedUnit::Ohm, 50.0}, Case{"50 \xE2\x84\xA6", TypedUnit::Ohm, 50.0},
        Case{"1\xC2\xA0kHz", TypedUnit::Hertz, 1e3},
        // The unit in any case; the prefix as written: m milli, M mega.
        Case{"5 HZ", TypedUnit::Hertz, 5.0}, Case{"5 hz", TypedUnit::Hertz, 5.0},
        Case{"5 v", TypedUnit::Volt, 5.0}, Case{"2 S", TypedUnit::Second, 2.0},
        Case{"50 OHM", TypedUnit::Ohm, 50.0}, Case{"5 mhz", TypedUnit::Hertz, 5e-3},
        Case{"5 mHz", TypedUnit::Hertz, 5e-3}, Case{"5 MHz", TypedUnit::Hertz, 5e6},
        Case{"5 Mhz", TypedUnit::Hertz, 5e6}, Case{"5 MHZ", TypedUnit::Hertz, 5e6},
        Case{"5 ms", TypedUnit::Second, 5e-3}, Case{"5 Ms", TypedUnit::Second, 5e6},
        // The Russian spellings of the program's texts.
        Case{"33,333 \xD0\xBA\xD0\x93\xD1\x86", TypedUnit::Hertz, 33333.0}, // кГц
        Case{"5 \xD0\x9C\xD0\x93\xD1\x86", TypedUnit::Hertz, 5e6},          // МГц
        Case{"5 \xD0\xB3\xD1\x86", TypedUnit::Hertz, 5.0},                  // гц
        Case{"2,5 \xD0\xBC\xD0\x92", TypedUnit::Volt, 2.5e-3},              // мВ
        Case{"100 \xD0\xBC\xD0\xBA\xD1\x81", TypedUnit::Second, 1e-4},      // мкс
        Case{"100 \xD0\xBC\xD0\xBA", TypedUnit::Second, 1e-4},              // мк
        Case{"3 \xD0\xBC\xD1\x81", TypedUnit::Second, 3e-3},                // мс
        Case{"50 \xD0\x9E\xD0\xBC", TypedUnit::Ohm, 50.0},                  // Ом
        Case{"1 \xD0\x9C\xD0\x9E\xD0\x9C", TypedUnit::Ohm, 1e6}));          // МОМ

// Texts that must fail: nothing but blanks, a prefix, unit or sign with no number, a second point
// or separator, an exponent with no digits, a blank between prefix and unit, a doubled prefix or
// trailing letters, a unit that belongs to another parameter (and any unit at all with None),
// non-finite words, hex, digits grouped by a blank, and numbers that overflow a double, either as
// written (1e999) or only once the prefix multiplies them (1e308G).
INSTANTIATE_TEST_SUITE_P(
    Refused, ParseTypedValueTest,
    ::testing::Values(
        Case{"", TypedUnit::Hertz, kRefused}, Case{"   ", TypedUnit::Hertz, kRefused},
        Case{"abc", TypedUnit::Hertz, kRefused}, Case{"k", TypedUnit::Hertz, kRefused},
        Case{"Hz", TypedUnit::Hertz, kRefused}, Case{"-", TypedUnit::Volt, kRefused},
        Case{".", TypedUnit::Volt, kRefused}, Case{"1.2.3", TypedUnit::Volt, kRefused},
        Case{"1,2.3", TypedUnit::Volt, kRefused}, Case{"1e", TypedUnit::Hertz, kRefused},
        Case{"1e+", TypedUnit::Hertz, kRefused}, Case{"1 k Hz", TypedUnit::Hertz, kRefused},
        Case{"1kk", TypedUnit::Hertz, kRefused}, Case{"1 kHzz", TypedUnit::Hertz, kRefused},
        Case{"5 V", TypedUnit::Hertz, kRefused}, Case{"5 Hz", TypedUnit::Volt, kRefused},
        Case{"5 s", TypedUnit::Volt, kRefused}, Case{"5 ms", TypedUnit::Hertz, kRefused},
        Case{"5 V", TypedUnit::None, kRefused}, Case{"5 g", TypedUnit::Hertz, kRefused},
        Case{"inf", TypedUnit::Hertz, kRefused}, Case{"nan", TypedUnit::Hertz, kRefused},
        Case{"0x10", TypedUnit::Hertz, kRefused}, Case{"1e999", TypedUnit::Hertz, kRefused},
        Case{"1e308G", TypedUnit::Hertz, kRefused}, Case{"--1", TypedUnit::Volt, kRefused},
        Case{"1 000", TypedUnit::Hertz, kRefused}));

} // namespace
