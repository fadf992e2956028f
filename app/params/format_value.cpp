#include "app/params/format_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

struct Scaled {
    double magnitude;
    int prefixId; // 0: none
};

Scaled Scale(double a) {
    if (a == 0) {
        return {a, 0};
    }
    if (a >= 1e9) {
        return {a / 1e9, text_id::PrefixGiga};
    }
    if (a >= 1e6) {
        return {a / 1e6, text_id::PrefixMega};
    }
    if (a >= 1e3) {
        return {a / 1e3, text_id::PrefixKilo};
    }
    if (a >= 1) {
        return {a, 0};
    }
    if (a >= 1e-3) {
        return {a * 1e3, text_id::PrefixMilli};
    }
    if (a >= 1e-6) {
        return {a * 1e6, text_id::PrefixMicro};
    }
    // 1e-9 and below: there is no smaller prefix than nano.
    return {a * 1e9, text_id::PrefixNano};
}

} // namespace

std::string FormatValue(double value, std::string_view unit, const TextLookup& texts,
                        bool* failed) {
    if (!std::isfinite(value)) {
        if (failed != nullptr) {
            *failed = true;
        }
        return {};
    }
    const Scaled s = Scale(std::fabs(value));

    // "%f" of the magnitude with a leading minus, cut to seven characters. to_chars
    // writes a decimal point in every locale; the magnitude is below 1e300 / 1e9, so
    // 400 characters always hold it.
    char buffer[400];
    char* first = buffer;
    if (value < 0) {
        *first++ = '-';
    }
    const auto result =
        std::to_chars(first, buffer + sizeof buffer, s.magnitude, std::chars_format::fixed, 6);
    if (result.ec != std::errc{}) {
        if (failed != nullptr) {
            *failed = true;
        }
        return {};
    }
    const auto length = std::min<std::ptrdiff_t>(result.ptr - buffer, 7);

    std::string text(buffer, static_cast<std::size_t>(length));
    text += ' ';
    if (s.prefixId != 0 && texts) {
        text += texts(s.prefixId);
    }
    text += unit;
    return text;
}

std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        const auto index = static_cast<std::size_t>(next - '1');
        if (pattern[i] == '%' && next >= '1' && next <= '9' && index < args.size()) {
            out.append(*(args.begin() + index));
            ++i;
        } else {
            out.push_back(pattern[i]);
        }
    }
    return out;
}

std::string WithNoBreakSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == ' ') {
            out += "\xC2\xA0";
        } else {
            out += c;
        }
    }
    return out;
}

std::string FormatRealised(double value, std::string_view unit, const TextLookup& texts,
                           bool* failed) {
    if (!std::isfinite(value) || value == 0) {
        return FormatValue(value, unit, texts, failed);
    }
    // "%.*e" rounds to the nearest decimal of that many digits; read back, the
    // number prints with exactly those digits under FormatValue's cut.
    const int digits = value < 0 ? 5 : 6;
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, std::fabs(value));
    double rounded = 0;
    const char* end = text + std::char_traits<char>::length(text);
    for (char* c = text; c != end; ++c) {
        if (*c == ',') {
            *c = '.'; // a locale's decimal comma
        }
    }
    const auto [ptr, error] = std::from_chars(text, end, rounded);
    if (error != std::errc{} || ptr != end || !std::isfinite(rounded)) {
        rounded = std::fabs(value);
    }
    return FormatValue(value < 0 ? -rounded : rounded, unit, texts, failed);
}

bool DeviationInPpm(double entered, double realised) {
    const double off = (realised - entered) / std::fabs(entered);
    return std::fabs(off) < 1e-4;
}

std::string DeviationAmount(double entered, double realised) {
    const double off = (realised - entered) / std::fabs(entered);
    const double shown = DeviationInPpm(entered, realised) ? off * 1e6 : off * 100;
    if (!std::isfinite(shown)) {
        return {};
    }
    // Three significant digits in fixed notation: the decimal exponent of the number
    // as rounded to three digits ("%.2e" rounds 0.0999999 to 1.00e-01) says how many
    // decimals that takes.
    char scientific[64];
    std::snprintf(scientific, sizeof scientific, "%.2e", std::fabs(shown));
    const char* e = std::strchr(scientific, 'e');
    const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
    const int decimals = shown != 0 ? std::clamp(2 - exponent, 0, 9) : 2;
    char text[400];
    std::snprintf(text, sizeof text, "%+.*f", decimals, shown);
    std::string out(text);
    std::replace(out.begin(), out.end(), ',', '.'); // whatever the locale
    return out;
}
