#include "app/remote/scpi/ascii_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace scpi {

namespace {

// Cyrillic U+0410 .. U+044F (А .. я): the Latin spelling of each letter, capitals
// first.
constexpr std::array<std::string_view, 32> kCapitals = {
    "A", "B", "V", "G", "D", "E",  "Zh", "Z",  "I",  "Y",    "K",  "L", "M", "N", "O",  "P",
    "R", "S", "T", "U", "F", "Kh", "Ts", "Ch", "Sh", "Shch", "\"", "Y", "'", "E", "Yu", "Ya"};
constexpr std::array<std::string_view, 32> kSmall = {
    "a", "b", "v", "g", "d", "e",  "zh", "z",  "i",  "y",    "k",  "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "\"", "y", "'", "e", "yu", "ya"};

// The ASCII spelling of a code point above 0x7F, or nothing.
std::optional<std::string_view> Spelling(uint32_t code) {
    if (code >= 0x410 && code < 0x430) {
        return kCapitals[code - 0x410];
    }
    if (code >= 0x430 && code < 0x450) {
        return kSmall[code - 0x430];
    }
    switch (code) {
    case 0x401: // Ё
        return "Yo";
    case 0x451: // ё
        return "yo";
    case 0xB5:  // micro sign
    case 0x3BC: // Greek small mu
        return "u";
    case 0x3A9:  // Greek capital omega
    case 0x2126: // ohm sign
        return "Ohm";
    case 0xB0: // degree sign
        return "deg";
    case 0xB1: // plus-minus sign
        return "+/-";
    case 0xA0:   // no-break space
    case 0x2009: // thin space
    case 0x202F: // narrow no-break space
        return " ";
    case 0x2010: // hyphen
    case 0x2011:
    case 0x2012: // figure dash
    case 0x2013: // en dash
    case 0x2014: // em dash
    case 0x2212: // minus sign
        return "-";
    case 0x2018:
    case 0x2019:
        return "'";
    case 0x201C:
    case 0x201D:
    case 0xAB: // «
    case 0xBB: // »
        return "\"";
    case 0x2026: // ellipsis
        return "...";
    case 0xD7: // multiplication sign
        return "x";
    default:
        return std::nullopt;
    }
}

// Decodes the UTF-8 sequence at `text[i]`; its length in `length` (1 for a byte
// that begins no valid sequence, whose code is then nothing).
std::optional<uint32_t> Decode(std::string_view text, std::size_t i, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char first = byte(i);
    length = 1;
    std::size_t more = 0;
    uint32_t code = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        more = 1;
        code = first & 0x1Fu;
    } else if (first >= 0xE0 && first <= 0xEF) {
        more = 2;
        code = first & 0x0Fu;
    } else if (first >= 0xF0 && first <= 0xF4) {
        more = 3;
        code = first & 0x07u;
    } else {
        return std::nullopt;
    }
    if (more > text.size() - 1 - i) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k <= more; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) {
            return std::nullopt;
        }
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not valid.
    static constexpr uint32_t kLowest[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLowest[more] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return std::nullopt;
    }
    length = more + 1;
    return code;
}

} // namespace

std::string AsciiText(std::string_view text, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes));
    for (std::size_t i = 0; i < text.size() && out.size() < maxBytes;) {
        const auto first = static_cast<unsigned char>(text[i]);
        if (first < 0x80) {
            out += first < 0x20 || first == 0x7F ? ' ' : static_cast<char>(first);
            ++i;
            continue;
        }
        std::size_t length = 1;
        const std::optional<uint32_t> code = Decode(text, i, length);
        const std::optional<std::string_view> spelt = code ? Spelling(*code) : std::nullopt;
        out += spelt ? *spelt : std::string_view("?");
        i += length;
    }
    if (out.size() > maxBytes) {
        out.resize(maxBytes);
    }
    return out;
}

bool IsPrintableAscii(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            return false;
        }
    }
    return true;
}

} // namespace scpi
