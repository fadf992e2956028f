#pragma once
// ParseTypedValue: a parameter value typed as text, such as "33.333 kHz", "2.5m",
// "100u", "1e-3" or "-0.5 V", read into a number in the parameter's base unit.
//
// Form: blanks, a number, blanks, then an optional prefix joined to an optional
// unit, then blanks.
//   - number: an optional sign, digits with one decimal separator ("." or ","; the
//     comma is the Russian keyboard's separator, so "2,5" is 2.5, never 25) and an
//     optional exponent ("e" or "E", an optional sign, digits);
//   - prefix: n (1e-9), u, µ or мк (1e-6), m or м (1e-3), k, K or к (1e3), M or М
//     (1e6), G or Г (1e9). The prefix is read as it is written: "m" is milli and
//     "M" is mega, so "5 mHz" is 0.005 Hz and "5 MHz" is 5e6 Hz;
//   - unit: the parameter's own in any letter case: Hz (Гц), s (с), V (В), Ω or
//     ohm (Ом). No unit means the base unit; another unit is refused.
// A prefix alone ("2.5m") scales the number. Nothing else is accepted: letters that
// are neither prefix nor unit, two prefixes, a unit that is not the parameter's, a
// number too large to hold.
//
// Pure function; any thread.

#include <optional>
#include <string_view>

// The unit a parameter is entered in.
enum class TypedUnit {
    None, // counts (the block start and size): prefixes only
    Volt,
    Hertz,
    Second,
    Ohm,
};

// The value in the base unit, or nothing when the text is not of the form above.
// The result is always a finite number.
std::optional<double> ParseTypedValue(std::string_view text, TypedUnit unit);
