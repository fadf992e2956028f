/*
 * Reads and writes the simulator's key = value text. ParseKeyValueText splits text into lines and
 * keeps, for each key, its last value and line number. ReadTextFile fetches a file through
 * quorvel::ReadRegularFile and turns a failure status into a message. ParseInt32 narrows
 * ParseInteger, the list parsers run the single-value parsers on each SplitList item, and all
 * parsing goes through std::from_chars, with std::to_chars for formatting.
 */
#include "plugins/board-sim/key_value.h"

#include "component/regular_file.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace boardsim {
namespace {

// Drops spaces, tabs and carriage returns at both ends, so CRLF line endings leave nothing behind;
// an all-blank text gives an empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Runs of spaces, tabs and commas act as one separator, so "1, 2,,3" gives three items and a text
// of only separators gives none.
std::vector<std::string_view> SplitList(std::string_view text) {
    std::vector<std::string_view> items;
    size_t at = 0;
    while (at < text.size()) {
        const auto start = text.find_first_not_of(" \t,", at);
        if (start == std::string_view::npos)
            break;
        auto end = text.find_first_of(" \t,", start);
        if (end == std::string_view::npos)
            end = text.size();
        items.push_back(text.substr(start, end - start));
        at = end;
    }
    return items;
}

} // namespace

KeyValueText ParseKeyValueText(std::string_view text) {
    KeyValueText result;
    int lineNumber = 0;
    size_t at = 0;
    // Using <= lets a last line without a newline be read; when the text ends in a newline, the
    // final pass sees an empty line and skips it.
    while (at <= text.size()) {
        auto end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(at, end - at));
        // Counted from 1 and including comment and blank lines, so messages match the file's own
        // line numbers.
        ++lineNumber;
        at = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        const auto equals = line.find('=');
        const std::string_view key =
            equals == std::string_view::npos ? line : Trim(line.substr(0, equals));
        // A line with no '=' or nothing before it is reported and skipped; a value may be empty,
        // so "key =" stores an empty string.
        if (equals == std::string_view::npos || key.empty()) {
            result.errors.push_back("line " + std::to_string(lineNumber) +
                                    ": expected \"key = value\"");
            continue;
        }
        // A repeated key overwrites both its value and its line, so later messages point at the
        // entry that took effect.
        result.values[std::string(key)] = std::string(Trim(line.substr(equals + 1)));
        result.lines[std::string(key)] = lineNumber;
    }
    return result;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string* error,
                                        std::size_t limit) {
    quorvel::FileRead read = quorvel::ReadRegularFile(file.string(), limit);
    // On success the bytes are moved out and error is left untouched.
    if (read.status == quorvel::FileStatus::Ok)
        return std::move(read.bytes);
    if (error != nullptr) {
        switch (read.status) {
        case quorvel::FileStatus::Missing:
            *error = "cannot open " + file.string() + " (" + read.reason + ")";
            break;
        case quorvel::FileStatus::NotRegular:
            *error = file.string() + " is not a regular file";
            break;
        case quorvel::FileStatus::TooLarge:
            *error = file.string() + " is " + read.reason;
            break;
        // Unreadable ends up here.
        default:
            *error = "cannot read " + file.string() + " (" + read.reason + ")";
            break;
        }
    }
    return std::nullopt;
}

std::optional<int64_t> ParseInteger(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    // The sign is removed by hand because from_chars into an unsigned type does not accept '-';
    // this way "-0x10" gives -16.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" is too short to count as a prefix, so it is read in base 10 and refused at the
    // trailing x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // The check is on the magnitude, so the same bound holds for both signs.
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    const auto value = static_cast<int64_t>(magnitude);
    return negative ? -value : value;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    const auto value = ParseInteger(text);
    if (!value)
        return std::nullopt;
    // Hexadecimal codes such as 0x80004005 are 32-bit words: accept up to 0xFFFFFFFF.
    if (*value < std::numeric_limits<int32_t>::min() || *value > 0xFFFFFFFFll)
        return std::nullopt;
    // Keeping the low 32 bits leaves negative inputs unchanged and reads 0x80000000 through
    // 0xFFFFFFFF as negative, so 0xFFFFFFFF gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(*value & 0xFFFFFFFFll));
}

std::optional<double> ParseNumber(std::string_view text) {
    text = Trim(text);
    // from_chars for double rejects a leading '+', so it is dropped here. It does read "inf" and
    // "nan", which isfinite then refuses, and an overflow such as 1e400 is refused through the
    // error code.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::vector<double>> ParseNumberList(std::string_view text) {
    std::vector<double> values;
    // One bad item refuses the whole list; an empty or all-separator text gives an empty list.
    for (const auto item : SplitList(text)) {
        const auto value = ParseNumber(item);
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

std::optional<std::vector<int32_t>> ParseInt32List(std::string_view text) {
    std::vector<int32_t> values;
    for (const auto item : SplitList(text)) {
        const auto value = ParseInt32(item);
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

std::string FormatNumber(double value) {
    // Plain decimals while they stay short ("1000000", "0.001220703125"); the
    // shortest exponent form otherwise. Either reads back as the same double.
    std::array<char, 400> buffer{};
    const auto fixed = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                     std::chars_format::fixed);
    // Fixed form is kept up to 24 characters, so 1e6 prints as "1000000". 1e30 would need 31
    // characters, so it falls back to the shortest general form, "1e+30".
    if (fixed.ec == std::errc() && fixed.ptr - buffer.data() <= 24)
        return std::string(buffer.data(), fixed.ptr);
    const auto general = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), general.ptr);
}

std::string FormatNumber(float value) {
    std::array<char, 64> buffer{};
    // Shortest form that reads back as the same float, so 0.1f gives "0.1".
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string FormatHex32(uint32_t value) {
    std::array<char, 16> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16);
    std::string text(digits.data(), result.ptr);
    for (char& c : text)
        c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
    // Digits are upper-cased and left-padded with zeros to eight, so 0x1a gives "0x0000001A". A
    // uint32_t never needs more than eight hex digits, so the pad count is never negative.
    return "0x" + std::string(8 - text.size(), '0') + text;
}

} // namespace boardsim
