#include "app/params/typed_value.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Prefix {
    std::string_view text; // UTF-8, as it must be written
    double scale;
};

// Longer spellings first where one begins with another ("мк" before "м").
constexpr std::array<Prefix, 15> kPrefixes = {{
    {"n", 1e-9},
    {"\xD0\xBD", 1e-9}, // н
    {"u", 1e-6},
    {"\xC2\xB5", 1e-6},         // µ (micro sign)
    {"\xCE\xBC", 1e-6},         // μ (Greek mu)
    {"\xD0\xBC\xD0\xBA", 1e-6}, // мк
    {"m", 1e-3},
    {"\xD0\xBC", 1e-3}, // м
    {"k", 1e3},
    {"K", 1e3},
    {"\xD0\xBA", 1e3}, // к
    {"M", 1e6},
    {"\xD0\x9C", 1e6}, // М
    {"G", 1e9},
    {"\xD0\x93", 1e9}, // Г
}};

// The unit's spellings in lower case (see Lower).
std::vector<std::string_view> UnitSpellings(TypedUnit unit) {
    switch (unit) {
    case TypedUnit::Volt:
        return {"v", "\xD0\xB2"}; // в
    case TypedUnit::Hertz:
        return {"hz", "\xD0\xB3\xD1\x86"}; // гц
    case TypedUnit::Second:
        return {"s", "\xD1\x81"}; // с
    case TypedUnit::Ohm:
        return {"\xCF\x89", "ohm", "\xD0\xBE\xD0\xBC"}; // ω, ohm, ом
    case TypedUnit::None:
        break;
    }
    return {};
}

// Lower case of the letters a unit may hold: ASCII, the Cyrillic capitals А..Я, and
// the capital omega and the ohm sign (both become ω). Other bytes stay.
std::string Lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1])
                                              : static_cast<unsigned char>(0);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xD0 && next >= 0x90 && next <= 0x9F) { // А..П -> а..п
            out += static_cast<char>(0xD0);
            out += static_cast<char>(next + 0x20);
            ++i;
        } else if (c == 0xD0 && next >= 0xA0 && next <= 0xAF) { // Р..Я -> р..я
            out += static_cast<char>(0xD1);
            out += static_cast<char>(next - 0x20);
            ++i;
        } else if (c == 0xCE && next == 0xA9) { // Ω
            out += "\xCF\x89";
            ++i;
        } else if (c == 0xE2 && next == 0x84 && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 2]) == 0xA6) { // ohm sign
            out += "\xCF\x89";
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool IsUnit(std::string_view text, TypedUnit unit) {
    const std::string lower = Lower(text);
    for (const std::string_view spelling : UnitSpellings(unit)) {
        if (lower == spelling) {
            return true;
        }
    }
    return false;
}

// Blanks around the parts: spaces, tabs and the no-break space.
std::string_view Trimmed(std::string_view text) {
    const auto blankAt = [&](std::size_t i, bool front) -> std::size_t {
        if (text[i] == ' ' || text[i] == '\t') {
            return 1;
        }
        if (front && i + 1 < text.size() && text.substr(i, 2) == "\xC2\xA0") {
            return 2;
        }
        if (!front && i >= 1 && text.substr(i - 1, 2) == "\xC2\xA0") {
            return 2;
        }
        return 0;
    };
    while (!text.empty()) {
        const std::size_t n = blankAt(0, true);
        if (n == 0) {
            break;
        }
        text.remove_prefix(n);
    }
    while (!text.empty()) {
        const std::size_t n = blankAt(text.size() - 1, false);
        if (n == 0) {
            break;
        }
        text.remove_suffix(n);
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number at the start of `text`: its value and the characters it took.
struct Number {
    double value = 0;
    std::size_t length = 0;
};

std::optional<Number> ReadNumber(std::string_view text) {
    std::string plain; // the number as from_chars reads it: no "+", a point
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') {
            plain += '-';
        }
        ++i;
    }
    int digits = 0;
    bool separator = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            plain += text[i];
            ++digits;
        } else if ((text[i] == '.' || text[i] == ',') && !separator) {
            plain += '.';
            separator = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    // An exponent only when digits follow: "1e" is a number followed by a letter.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponent += text[j];
            ++j;
        }
        const std::size_t first = j;
        while (j < text.size() && IsDigit(text[j])) {
            exponent += text[j];
            ++j;
        }
        if (j > first) {
            plain += exponent;
            i = j;
        }
    }
    Number number;
    const auto [end, error] =
        std::from_chars(plain.data(), plain.data() + plain.size(), number.value);
    if (error != std::errc{} || end != plain.data() + plain.size() ||
        !std::isfinite(number.value)) {
        return std::nullopt; // out of range, for one
    }
    number.length = i;
    return number;
}

// The scale of a suffix: a prefix, a unit, or a prefix joined to a unit.
std::optional<double> SuffixScale(std::string_view suffix, TypedUnit unit) {
    if (suffix.empty() || IsUnit(suffix, unit)) {
        return 1.0;
    }
    for (const Prefix& prefix : kPrefixes) {
        if (!suffix.starts_with(prefix.text)) {
            continue;
        }
        const std::string_view rest = suffix.substr(prefix.text.size());
        if (rest.empty() || IsUnit(rest, unit)) {
            return prefix.scale;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<double> ParseTypedValue(std::string_view text, TypedUnit unit) {
    text = Trimmed(text);
    const std::optional<Number> number = ReadNumber(text);
    if (!number) {
        return std::nullopt;
    }
    const std::optional<double> scale = SuffixScale(Trimmed(text.substr(number->length)), unit);
    if (!scale) {
        return std::nullopt;
    }
    const double value = number->value * *scale;
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
