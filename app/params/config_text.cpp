#include "app/params/config_text.h"

namespace params {

char ConfigTableChar(unsigned char byte) {
    if (byte >= 'a' && byte <= 'z') {
        return static_cast<char>(byte - 'a' + 'A');
    }
    if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) {
        return static_cast<char>(byte);
    }
    switch (byte) {
    case ' ':
    case '+':
    case '-':
    case '.':
    case ';':
    case '_':
        return static_cast<char>(byte);
    case ':':
        return ';';
    default:
        return ' ';
    }
}

namespace {

// Whether the carriage return at `i` ends a line. A lone one does (a file with
// CR-only line ends); one that belongs to the line end of a line feed is a blank:
// before it (CR LF, and CR CR LF of a CR LF file converted once more) or just after
// it (LF CR), so that a converted file keeps its continued lines.
bool CarriageReturnEndsLine(std::string_view raw, std::size_t i) {
    const auto at = [&](std::size_t k) { return k < raw.size() ? raw[k] : '\0'; };
    if (at(i + 1) == '\n' || (at(i + 1) == '\r' && at(i + 2) == '\n')) {
        return false;
    }
    return i == 0 || raw[i - 1] != '\n';
}

} // namespace

std::string NormaliseConfigText(std::string_view raw) {
    std::string text(raw.size(), ' ');
    bool inQuotes = false;
    bool inComment = false;
    int slashes = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto byte = static_cast<unsigned char>(raw[i]);
        const bool lineEnd = byte == '\n' || (byte == '\r' && CarriageReturnEndsLine(raw, i));
        if (lineEnd) {
            // Exactly one slash or backslash on a line joins it to the next one.
            text[i] = slashes == 1 ? ' ' : '\0';
            inQuotes = false;
            inComment = false;
            slashes = 0;
            continue;
        }
        if (!inQuotes && !inComment && (byte == '\\' || byte == '/')) {
            ++slashes;
        }
        const bool quote = byte == '"';
        char c = (inQuotes && !quote) ? static_cast<char>(byte) : ConfigTableChar(byte);
        if (c == ';') {
            inComment = true; // also inside quotes
        }
        if (quote) {
            inQuotes = !inQuotes;
        }
        if (inComment) {
            c = ' ';
        }
        text[i] = c;
    }
    return text;
}

} // namespace params
