#pragma once
// Names in the saved-signal store are kept in the single-byte code page that the
// store's Windows users wrote for Russian, Windows-1251: 29 characters fit the
// record whatever the alphabet, and files from that program read correctly. The
// conversion is glibc's iconv.

#include <optional>
#include <string>
#include <string_view>

namespace params {

// `utf8` in Windows-1251; nothing when it is not valid UTF-8 or holds a character
// the code page lacks.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8);
// Windows-1251 bytes as UTF-8; the one byte the code page leaves undefined (0x98)
// becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

} // namespace params
