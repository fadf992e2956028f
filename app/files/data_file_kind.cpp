/*
 * Lists the sound extensions by asking libsndfile, and tests whether raw bytes could be text.
 * SoundExtensions keeps AskLibsndfile's list in a function-local static, so libsndfile is queried
 * on the first call only. LooksLikeText accepts printable ASCII, tab and line ends one byte at a
 * time, and decodes any other byte as the lead of a UTF-8 sequence that must be complete and well
 * formed.
 */
#include "app/files/data_file_kind.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

std::vector<std::string> AskLibsndfile() {
    std::vector<std::string> extensions{"aif", "ogg"};
    int count = 0;
    // With a null handle, the command asks about the library's formats rather than about a file.
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0 ||
            info.extension == nullptr) {
            continue;
        }
        // Headerless samples are the raw data files' own kind.
        if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW) {
            continue;
        }
        extensions.push_back(Lower(info.extension));
    }
    // Sorting before unique removes every duplicate, such as an alias that libsndfile also
    // reports; an empty extension is dropped last.
    std::sort(extensions.begin(), extensions.end());
    extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
    std::erase(extensions, std::string());
    return extensions;
}

// The length of the UTF-8 character that starts with `lead`, 0 for a byte that
// cannot start one (a continuation byte, an overlong or out-of-range lead).
std::size_t Utf8Length(uint8_t lead) {
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 upward only code points
    // beyond U+10FFFF, so all of these return 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

} // namespace

const std::vector<std::string>& SoundExtensions() {
    static const std::vector<std::string> extensions = AskLibsndfile();
    return extensions;
}

bool LooksLikeText(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < bytes.size();) {
        const uint8_t b = bytes[i];
        if ((b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r') {
            ++i;
            continue;
        }
        const std::size_t length = Utf8Length(b);
        if (length == 0 || i + length > bytes.size()) {
            return false;
        }
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9, which passes. C2 85
        // gives 0x85, below 0xA0, so false.
        uint32_t code = b & (0xFFu >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const uint8_t next = bytes[i + k];
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates, beyond U+10FFFF, and the C1 controls.
        const bool wellFormed = (length != 3 || code >= 0x800) &&
                                (length != 4 || code >= 0x10000) && code <= 0x10FFFF &&
                                (code < 0xD800 || code > 0xDFFF) && code >= 0xA0;
        if (!wellFormed) {
            return false;
        }
        i += length;
    }
    return true;
}
