/*
 * Turns registry text into a document of keys, values and the comment lines around them, and turns
 * such a document back into text. It also checks names and text before they are stored, and finds,
 * sets and deletes entries. ParseRegistry splits the text into lines and holds comment lines as
 * pending until the next key or value claims them. It merges a key or value named again into the
 * first one, comparing names by SameRegistryName, and checks the shape of non-string data.
 * SerializeRegistry writes the same layout back, so a parsed document survives a round trip apart
 * from blank lines and merged repeats.
 */
#include "component/registry_text.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace quorvel {

namespace {

// The UTF-8 byte order mark; ParseRegistry drops it from the start of the text and
// SerializeRegistry never writes it.
constexpr std::string_view Bom = "\xEF\xBB\xBF";
// From this many values on, a key's values are found through an index.
constexpr size_t IndexedValues = 16;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only ASCII letters fold, so names in other scripts match only when their bytes are identical.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The form in which names compare: ASCII letters in lower case.
std::string LowerName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        c = Lower(c);
    return lower;
}

// Dropping '\r' too lets a file with CRLF line ends parse like one with LF ends.
std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimRight(s);
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameRegistryName(s.substr(0, prefix.size()), prefix);
}

void SkipBlanks(std::string_view s, size_t& pos) {
    while (pos < s.size() && IsBlank(s[pos]))
        ++pos;
}

// A quoted string starting at s[pos] == '"'. Leaves pos after the closing quote.
bool ParseQuoted(std::string_view s, size_t& pos, std::string& out, std::string& why) {
    // Clearing first means a failed call leaves no partial name; the increment skips the opening
    // quote. For "a\"b" the result is a"b and pos ends just past the last quote.
    out.clear();
    ++pos;
    while (pos < s.size()) {
        // The plain run up to the next quote or backslash in one piece.
        const size_t special = std::min(s.find_first_of("\"\\", pos), s.size());
        out.append(s, pos, special - pos);
        pos = special;
        if (pos >= s.size())
            break;
        if (s[pos++] == '"')
            return true;
        // A backslash: it escapes the next character.
        if (pos >= s.size())
            break;
        const char next = s[pos++];
        if (next != '\\' && next != '"') {
            why = std::string("unknown escape \\") + next + " in a quoted text";
            return false;
        }
        out += next;
    }
    // Reached when the line ends before the closing quote or straight after a backslash.
    why = "unterminated quoted text";
    return false;
}

// "01,02, ff" (possibly empty). Continuation backslashes were already removed.
bool ValidHexList(std::string_view list) {
    // " 01, ff " passes; "1,ff", "01,,02" and "01," fail, because every item between commas must
    // be exactly two hex digits.
    list = Trim(list);
    if (list.empty())
        return true;
    while (true) {
        const size_t comma = list.find(',');
        const std::string_view item = Trim(list.substr(0, comma));
        if (item.size() != 2 || !IsHexDigit(item[0]) || !IsHexDigit(item[1]))
            return false;
        if (comma == std::string_view::npos)
            return true;
        list.remove_prefix(comma + 1);
    }
}

// A value of another type than string, as written after '=' (continuation lines
// joined with '\n').
bool ValidTypedData(std::string_view data, std::string& why) {
    if (StartsWithNoCase(data, "dword:")) {
        // substr(6) skips "dword:", so "dword:0000ffff" passes with 8 digits while "dword:" and
        // "dword:123456789" fail.
        const std::string_view digits = Trim(data.substr(6));
        if (digits.empty() || digits.size() > 8 ||
            !std::all_of(digits.begin(), digits.end(), IsHexDigit)) {
            why = "a dword value needs 1 to 8 hexadecimal digits";
            return false;
        }
        return true;
    }
    size_t colon = std::string_view::npos;
    if (StartsWithNoCase(data, "hex:")) {
        // colon is where the ':' sits: 3 for "hex:", and for "hex(7):" close is 5, so colon is 6
        // and the byte list starts at 7.
        colon = 3;
    } else if (StartsWithNoCase(data, "hex(")) {
        const size_t close = data.find("):");
        const std::string_view type =
            close == std::string_view::npos ? std::string_view{} : data.substr(4, close - 4);
        if (type.empty() || type.size() > 8 || !std::all_of(type.begin(), type.end(), IsHexDigit)) {
            why = "broken hex(type): value";
            return false;
        }
        colon = close + 1;
    } else {
        why = "unknown value type (neither a quoted string, dword: nor hex:)";
        return false;
    }
    std::string joined;
    std::string_view rest = data.substr(colon + 1);
    // Each line loses its trailing backslash and the pieces are joined, so "hex:01,\" followed by
    // "  02" is checked as "01,  02".
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view piece = TrimRight(rest.substr(0, end));
        if (!piece.empty() && piece.back() == '\\')
            piece.remove_suffix(1);
        joined += piece;
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    if (!ValidHexList(joined)) {
        why = "broken list of hexadecimal bytes";
        return false;
    }
    return true;
}

// Escapes exactly what ParseQuoted unescapes, so any string read back equals the one written.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

void AppendComments(std::string& out, const std::vector<std::string>& comments) {
    for (const std::string& line : comments) {
        out += line;
        out += '\n';
    }
}

// A value named again: the later data win; the comments of both stay.
void Overwrite(RegistryValue& old, RegistryValue value) {
    // The value keeps its first position in the key; only its type and data change.
    old.isString = value.isString;
    old.data = std::move(value.data);
    old.comments.insert(old.comments.end(), value.comments.begin(), value.comments.end());
}

// A linear search; the parse uses this only while a key has fewer than IndexedValues values.
void PutValue(RegistryKey& key, RegistryValue value) {
    for (RegistryValue& old : key.values) {
        if (SameRegistryName(old.name, value.name)) {
            Overwrite(old, std::move(value));
            return;
        }
    }
    key.values.push_back(std::move(value));
}

} // namespace

bool SameRegistryName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

RegistryParse ParseRegistry(std::string_view text) {
    RegistryParse result;
    // The document is emptied so a caller never receives a partial parse along with the error.
    auto fail = [&result](int line, std::string why) {
        result.ok = false;
        result.document = {};
        result.line = line;
        result.reason = std::move(why);
        return result;
    };

    if (const size_t zero = text.find('\0'); zero != std::string_view::npos) {
        const auto line =
            std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(zero), '\n');
        return fail(static_cast<int>(line) + 1, "holds a zero byte (not a text file)");
    }
    if (text.substr(0, Bom.size()) == Bom)
        text.remove_prefix(Bom.size());

    std::vector<std::string_view> lines;
    // A final '\n' adds no empty last line; a stray '\r' at a line end is removed later by Trim.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    RegistryDocument& doc = result.document;
    // Where each key is, by its name in lower case; and for a key with many values,
    // where each value is, by its key's place and its name in lower case (a line
    // break, which no name holds, between them). So the parse takes time in
    // proportion to the text however many names it holds; a key with a few values
    // is searched directly, which is faster than any index.
    std::unordered_map<std::string, size_t> keyIndex;
    std::unordered_map<std::string, size_t> valueIndex;
    keyIndex.reserve(lines.size() / 2);
    // The index key is the key's place, a line break, then the lower-case name; value "Path" in
    // the second key becomes "2\npath".
    const auto valueName = [](size_t key, std::string_view name) {
        return std::to_string(key) + '\n' + LowerName(name);
    };
    std::vector<std::string> pending; // comments waiting for the next key or value
    // Keeping index + 1 lets 0 mean "no key yet", which the value branch rejects.
    size_t current = 0;               // index + 1 of the open key; 0 before any key
    bool seenContent = false;
    std::string why;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        const std::string_view t = Trim(lines[i]);
        if (t.empty())
            continue;
        if (t.front() == ';' || t.front() == '#') {
            pending.emplace_back(t);
            continue;
        }
        // The header is recognised only as the first line that is not blank or a comment; met
        // later, it falls through to the "neither" error.
        if (!seenContent && (t == "Windows Registry Editor Version 5.00" || t == "REGEDIT4")) {
            doc.header = t;
            seenContent = true;
            continue;
        }
        seenContent = true;

        if (t.front() == '[') {
            if (t.size() < 2 || t.back() != ']')
                return fail(lineNumber, "key line without a closing ]");
            const std::string_view name = t.substr(1, t.size() - 2);
            if (name.empty())
                return fail(lineNumber, "empty key name");
            if (name.front() == '-')
                return fail(lineNumber, "a key deletion entry [-...] is not a stored key");
            // A key named again reopens the first one: its pending comments are appended there and
            // its later values merge into it.
            const auto [same, added] = keyIndex.try_emplace(LowerName(name), doc.keys.size());
            if (added) {
                doc.keys.push_back(RegistryKey{std::string(name), {}, std::move(pending)});
            } else {
                RegistryKey& key = doc.keys[same->second];
                key.comments.insert(key.comments.end(), pending.begin(), pending.end());
            }
            current = same->second + 1;
            pending.clear();
            continue;
        }

        if (t.front() == '"' || t.front() == '@') {
            if (current == 0)
                return fail(lineNumber, "a value before any [key] line");
            RegistryValue value;
            size_t pos = 0;
            // '@' is the default value and is stored with an empty name, which SerializeRegistry
            // writes back as @.
            if (t.front() == '@')
                pos = 1;
            else if (!ParseQuoted(t, pos, value.name, why))
                return fail(lineNumber, why + " in a value name");
            SkipBlanks(t, pos);
            if (pos >= t.size() || t[pos] != '=')
                return fail(lineNumber, "value name without '='");
            ++pos;
            SkipBlanks(t, pos);
            if (pos >= t.size())
                return fail(lineNumber, "value without data");
            if (t[pos] == '"') {
                if (!ParseQuoted(t, pos, value.data, why))
                    return fail(lineNumber, why);
                SkipBlanks(t, pos);
                if (pos != t.size())
                    return fail(lineNumber, "text after the closing quote");
                value.isString = true;
            } else if (t[pos] == '-') {
                return fail(lineNumber, "a value deletion entry (=-) is not a stored value");
            } else {
                value.data = t.substr(pos);
                // data is not empty here since pos < t.size(). Each line ending in a backslash
                // pulls in the next one, kept after a '\n' so it is written back with its layout.
                while (value.data.back() == '\\') {
                    if (i + 1 >= lines.size())
                        return fail(lineNumber, "a continued value ends with the file");
                    ++i;
                    value.data += '\n';
                    value.data += TrimRight(lines[i]);
                    // The line is appended before this test, so the error points at the empty line
                    // itself, not at the value's first line.
                    if (Trim(lines[i]).empty())
                        return fail(static_cast<int>(i) + 1, "empty continuation line");
                }
                if (!ValidTypedData(value.data, why))
                    return fail(lineNumber, why);
            }
            value.comments = std::move(pending);
            pending.clear();
            RegistryKey& key = doc.keys[current - 1];
            // Below IndexedValues the key is searched directly. When it reaches 16 values, all of
            // them go into valueIndex, and every later value of that key, even after the key is
            // reopened, is found through it.
            if (key.values.size() < IndexedValues) {
                PutValue(key, std::move(value));
                if (key.values.size() == IndexedValues) {
                    for (size_t v = 0; v < key.values.size(); ++v)
                        valueIndex.emplace(valueName(current, key.values[v].name), v);
                }
                continue;
            }
            const auto [same, added] =
                valueIndex.try_emplace(valueName(current, value.name), key.values.size());
            if (added)
                key.values.push_back(std::move(value));
            else
                Overwrite(key.values[same->second], std::move(value));
            continue;
        }
        return fail(lineNumber, "neither a [key], a value nor a comment");
    }
    // Comments after the last key or value have nothing to attach to, so they are kept for the end
    // of the output.
    doc.trailingComments = std::move(pending);
    result.ok = true;
    return result;
}

std::string SerializeRegistry(const RegistryDocument& document) {
    std::string out;
    if (!document.header.empty()) {
        out += document.header;
        out += '\n';
    }
    for (const RegistryKey& key : document.keys) {
        // A blank line separates each key from what comes before it, but none starts the text.
        if (!out.empty())
            out += '\n';
        AppendComments(out, key.comments);
        out += '[';
        out += key.name;
        out += "]\n";
        for (const RegistryValue& value : key.values) {
            AppendComments(out, value.comments);
            // Any value with an empty name, including one parsed from "", is written as @.
            out += value.name.empty() ? std::string("@") : Quote(value.name);
            out += '=';
            // Non-string data is written as stored, continuation backslashes and line breaks
            // included.
            out += value.isString ? Quote(value.data) : value.data;
            out += '\n';
        }
    }
    if (!document.trailingComments.empty()) {
        if (!out.empty())
            out += '\n';
        AppendComments(out, document.trailingComments);
    }
    return out;
}

// Returns an empty string when the text may be stored, else the reason. A line break or zero byte
// would break the line format or fail the parse's zero-byte check. A key name starting with '-'
// would read as a deletion entry, and edge blanks would be trimmed away on the next parse.
std::string CheckRegistryText(std::string_view text, bool isKeyName) {
    if (text.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos)
        return "holds a line break or a zero byte";
    if (isKeyName) {
        if (Trim(text).empty())
            return "is empty";
        if (text.front() == '-')
            return "begins with '-'";
        if (IsBlank(text.front()) || IsBlank(text.back()))
            return "begins or ends with a blank";
    }
    return {};
}

RegistryKey* FindKey(RegistryDocument& document, std::string_view key) {
    for (RegistryKey& k : document.keys) {
        if (SameRegistryName(k.name, key))
            return &k;
    }
    return nullptr;
}

const RegistryKey* FindKey(const RegistryDocument& document, std::string_view key) {
    // The non-const overload only reads the document, so casting const away here changes nothing.
    return FindKey(const_cast<RegistryDocument&>(document), key);
}

const RegistryValue* FindValue(const RegistryKey& key, std::string_view name) {
    for (const RegistryValue& v : key.values) {
        if (SameRegistryName(v.name, name))
            return &v;
    }
    return nullptr;
}

// A missing key is added at the end; an existing value is overwritten in place, keeping its
// position and comments.
void SetString(RegistryDocument& document, std::string_view key, std::string_view name,
               std::string_view text) {
    RegistryKey* k = FindKey(document, key);
    if (k == nullptr) {
        document.keys.push_back(RegistryKey{std::string(key), {}, {}});
        // The pointer is taken after push_back, which can move the keys the vector holds.
        k = &document.keys.back();
    }
    PutValue(*k, RegistryValue{std::string(name), true, std::string(text), {}});
}

bool DeleteValue(RegistryKey& key, std::string_view name) {
    // Removes every value that matches, which after a parse is at most one; returns whether any
    // went.
    return std::erase_if(key.values, [&](const RegistryValue& v) {
               return SameRegistryName(v.name, name);
           }) > 0;
}

bool DeleteKey(RegistryDocument& document, std::string_view key) {
    // As DeleteValue, but removes the whole key with its values and comments.
    return std::erase_if(document.keys,
                         [&](const RegistryKey& k) { return SameRegistryName(k.name, key); }) > 0;
}

} // namespace quorvel
