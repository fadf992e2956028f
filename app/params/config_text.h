#pragma once
// The text form the configuration reader works on. The whole file is normalised
// once: names and values outside quotes become upper case, everything that is not
// part of a name or a number becomes a blank, comments (from ";" or ":") vanish,
// and each line ends in a zero byte unless it holds exactly one slash or backslash,
// in which case it continues on the next line. Lines end in LF, CR LF or a lone CR
// (a file written with CR-only line ends reads as lines, not as one long line); the
// ends of a CR LF file converted once more, CR CR LF and LF CR, are one line end.

#include <string>
#include <string_view>

namespace params {

// The character table: a-z become upper case; A-Z, 0-9, blank, "+", "-", ".", ";"
// and "_" stay; ":" becomes ";"; every other byte becomes a blank.
char ConfigTableChar(unsigned char byte);

// Returns text of the same length as `raw`. Line ends (a line feed, or a lone
// carriage return) become zero bytes (end of line) or blanks (continued line); the
// carriage returns of the line ends above become blanks. The result therefore holds
// no line feed.
std::string NormaliseConfigText(std::string_view raw);

// True for the bytes that separate words: zero and every byte up to the blank.
inline bool IsSeparator(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace params
