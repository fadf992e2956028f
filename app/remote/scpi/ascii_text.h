#pragma once
// Texts for a client in 7-bit ASCII, as IEEE 488.2 replies are: error and event
// texts, *IDN? fields. The program's own remote texts are English already; what can
// still carry other characters (a file name, a reason made by a library, a value
// with a unit sign) is spelt in ASCII here: Cyrillic letters by their usual Latin
// transliteration, the signs the program writes (micro, ohm, degree, dashes, quotes,
// ellipsis) by their ASCII forms, any other character as "?". Control characters
// become blanks. Invalid UTF-8 bytes count as other characters.
//
// User data that a client stored itself (saved-set names) is not passed through
// here: it keeps its characters (UTF-8).

#include <cstddef>
#include <string>
#include <string_view>

namespace scpi {

// `text` (UTF-8) in printable ASCII, cut to at most `maxBytes` bytes.
std::string AsciiText(std::string_view text, std::size_t maxBytes = std::string::npos);

// Whether every byte of `text` is printable ASCII (0x20 to 0x7E).
bool IsPrintableAscii(std::string_view text);

} // namespace scpi
