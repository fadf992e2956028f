#include "app/files/csv_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kFieldShown = 40; // bytes of a bad field kept for the message

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The next line of `text` from `at` (without its line end); `at` moves past it.
std::string_view NextLine(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    // The line feed by memchr; a carriage return before it ends the line there.
    const void* feed = std::memchr(text.data() + start, '\n', text.size() - start);
    const std::size_t lineFeed =
        feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - text.data())
                        : text.size();
    const void* carriage = std::memchr(text.data() + start, '\r', lineFeed - start);
    at = carriage != nullptr
             ? static_cast<std::size_t>(static_cast<const char*>(carriage) - text.data())
             : lineFeed;
    const std::string_view line = text.substr(start, at - start);
    if (at < text.size()) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            ++at;
        }
        ++at;
    }
    return line;
}

// Whether a line is a row: not blank and not a '#' comment.
bool IsRow(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    return !trimmed.empty() && trimmed.front() != '#';
}

char SeparatorOf(std::string_view firstRow) {
    for (const char candidate : {'\t', ';', ','}) {
        if (firstRow.find(candidate) != std::string_view::npos) {
            return candidate;
        }
    }
    return 0;
}

// UTF-16 text: its byte-order mark, or ASCII with a zero byte beside every character.
bool LooksLikeUtf16(std::string_view text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        return true;
    }
    const std::size_t pairs = std::min<std::size_t>(text.size(), 64) / 2;
    if (pairs < 2) {
        return false;
    }
    bool zeroFirst = true;
    bool zeroSecond = true;
    for (std::size_t i = 0; i < pairs; ++i) {
        const char a = text[2 * i];
        const char b = text[2 * i + 1];
        zeroFirst = zeroFirst && a == '\0' && b != '\0';
        zeroSecond = zeroSecond && b == '\0' && a != '\0';
    }
    return zeroFirst || zeroSecond;
}

// Digits with an optional sign: a field both readings of "1,5" take as a number.
bool IntegerLooking(std::string_view field) {
    field = Trim(field);
    if (!field.empty() && (field.front() == '-' || field.front() == '+')) {
        field.remove_prefix(1);
    }
    return !field.empty() &&
           std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the commas of a file are, from its first rows (`text` from its first row on,
// whose only separator candidate is the comma). Sets `ambiguous` when both readings
// give numbers.
char DecidedCommaSeparator(std::string_view text, int column, bool& ambiguous) {
    ambiguous = false;
    bool first = true;
    bool decimalFits = true; // every row a number with a decimal comma
    bool allPairs = true;    // every row two integer-looking fields
    int rows = 0;
    for (std::size_t at = 0; at < text.size() && rows < kCommaRows;) {
        const std::string_view row = Trim(NextLine(text, at));
        if (!IsRow(row)) {
            continue;
        }
        double value = 0;
        const std::size_t comma = row.find(',');
        if (first && !ParseCsvNumber(row, true, value)) {
            const std::string_view head = row.substr(0, comma);
            if (!ParseCsvNumber(head, false, value)) {
                // A header: with a comma it names columns, else one column.
                return comma == std::string_view::npos ? 0 : ',';
            }
        }
        first = false;
        ++rows;
        decimalFits = decimalFits && ParseCsvNumber(row, true, value);
        allPairs = allPairs && comma != std::string_view::npos &&
                   row.find(',', comma + 1) == std::string_view::npos &&
                   IntegerLooking(row.substr(0, comma)) && IntegerLooking(row.substr(comma + 1));
    }
    if (!decimalFits || rows == 0) {
        return ',';
    }
    if (allPairs) {
        ambiguous = true;
        return column > 1 ? ',' : 0;
    }
    return 0;
}

// The separator `commas` asks for, and whether the file reads either way.
char CommaSeparatorOf(std::string_view text, int column, CommaReading commas, bool& ambiguous) {
    const char decided = DecidedCommaSeparator(text, column, ambiguous);
    if (commas == CommaReading::Auto) {
        return decided;
    }
    return commas == CommaReading::Separator ? ',' : 0;
}

// Gives `take` each field of a row, unquoted and trimmed, until it returns false.
// Linear in the row: a quote opens a quoted field only where the field holds no
// other character yet, which a flag tells without scanning the field again.
template <typename Take> void ForEachField(std::string_view row, char separator, Take take) {
    std::string field;
    bool content = false; // the field holds a character that is not blank
    bool quoted = false;
    const auto add = [&](char c) {
        field += c;
        content = content || !IsBlank(c);
    };
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted) {
            if (c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
                add('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                add(c);
            }
        } else if (c == '"' && !content) {
            field.clear();
            quoted = true;
        } else if (separator != 0 && c == separator) {
            if (!take(Trim(field))) {
                return;
            }
            field.clear();
            content = false;
        } else {
            add(c);
        }
    }
    take(Trim(field));
}

// Field `wanted` (1 = the first) of a row without quotes, trimmed, as ForEachField
// gives it; false when the row has fewer fields.
bool PlainField(std::string_view row, char separator, std::size_t wanted, std::string_view& field) {
    if (separator == 0) {
        field = Trim(row);
        return wanted == 1;
    }
    std::size_t start = 0;
    for (std::size_t index = 1; index < wanted; ++index) {
        const std::size_t next = row.find(separator, start);
        if (next == std::string_view::npos) {
            return false;
        }
        start = next + 1;
    }
    const std::size_t end = row.find(separator, start);
    field =
        Trim(row.substr(start, end == std::string_view::npos ? row.size() - start : end - start));
    return true;
}

// The fields of a row, unquoted; `limit` fields at most (the rest are not needed).
std::vector<std::string> SplitRow(std::string_view row, char separator, std::size_t limit) {
    std::vector<std::string> fields;
    ForEachField(row, separator, [&](std::string_view field) {
        fields.emplace_back(field);
        return fields.size() < limit;
    });
    return fields;
}

// The number of fields of a row, without keeping them (a row may hold millions).
int CountFields(std::string_view row, char separator) {
    int count = 0;
    ForEachField(row, separator, [&](std::string_view) {
        ++count;
        return count < std::numeric_limits<int>::max();
    });
    return count;
}

} // namespace

bool ParseCsvNumber(std::string_view field, bool decimalComma, double& value) {
    field = Trim(field);
    // A decimal comma is read as a point in a copy; every other field as it is.
    std::string withPoint;
    std::string_view digits = field;
    const std::size_t comma = decimalComma ? field.find(',') : std::string_view::npos;
    if (comma != std::string_view::npos) {
        if (field.find(',', comma + 1) != std::string_view::npos ||
            field.find('.') != std::string_view::npos) {
            return false;
        }
        withPoint.assign(field);
        withPoint[comma] = '.';
        digits = withPoint;
    }
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            return false;
        }
    }
    if (digits.empty()) {
        return false;
    }
    double parsed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed,
                                              std::chars_format::general);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

CsvRead ParseCsv(std::string_view text, int column, std::size_t maxValues, CommaReading commas) {
    CsvRead result;
    if (LooksLikeUtf16(text)) {
        result.problem = CsvProblem::Utf16;
        return result;
    }
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    if (column < 1) {
        column = 1;
    }
    const auto wanted = static_cast<std::size_t>(column);
    bool first = true;
    bool decimalComma = false;
    int64_t line = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t rowStart = at;
        const std::string_view row = NextLine(text, at);
        ++line;
        if (!IsRow(row)) {
            continue;
        }
        if (first) {
            result.separator = SeparatorOf(row);
            if (result.separator == ',') {
                result.separator =
                    CommaSeparatorOf(text.substr(rowStart), column, commas, result.commaAmbiguous);
            }
            decimalComma = result.separator != ',';
            result.columns = CountFields(row, result.separator);
        }
        // A row without quotes gives its field as a view (the common case); a row
        // with quotes is unquoted field by field.
        std::string_view field;
        std::vector<std::string> fields;
        const bool plain = row.find('"') == std::string_view::npos;
        if (plain ? !PlainField(row, result.separator, wanted, field)
                  : (fields = SplitRow(row, result.separator, wanted)).size() < wanted) {
            result.problem = CsvProblem::NoColumn;
            result.line = line;
            return result;
        }
        if (!plain) {
            field = fields[wanted - 1];
        }
        double value = 0;
        if (!ParseCsvNumber(field, decimalComma, value)) {
            if (first) {
                result.names = SplitRow(row, result.separator, kMaxColumnNames);
                first = false;
                continue;
            }
            result.problem = CsvProblem::NotANumber;
            result.line = line;
            result.field = std::string(field.substr(0, kFieldShown));
            return result;
        }
        first = false;
        ++result.rows;
        if (result.values.size() < maxValues) {
            result.values.push_back(value);
        }
    }
    return result;
}
