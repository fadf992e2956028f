/*
 * Converts between UTF-8 and Windows-1251 through iconv, opening one conversion per call and
 * closing it in Converter's destructor. Both directions share Converter::Run: Utf8ToCp1251 gives
 * nothing on any byte iconv refuses, while Cp1251ToUtf8 puts the replacement in its place and
 * gives an empty string only when iconv cannot open the conversion.
 */
#include "app/params/code_page.h"

#include <cerrno>
#include <iconv.h>

namespace params {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(::iconv_open(to, from)) {}
    ~Converter() {
        if (Ready()) {
            ::iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as (iconv_t)-1, so a converter that could not open makes Run give
    // nothing and the destructor skips iconv_close.
    bool Ready() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `in`. An input byte that cannot be converted ends the
    // conversion with nothing, or with `replaceBadInput` appends `replacement` and
    // is skipped.
    std::optional<std::string> Run(std::string_view in, bool replaceBadInput,
                                   std::string_view replacement) {
        if (!Ready()) {
            return std::nullopt;
        }
        std::string out;
        char* source = const_cast<char*>(in.data());
        std::size_t left = in.size();
        char buffer[256];
        // Empty input skips the loop and gives an empty string, not nothing.
        while (left > 0) {
            char* target = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t done = ::iconv(handle_, &source, &left, &target, &room);
            out.append(buffer, static_cast<std::size_t>(target - buffer));
            // E2BIG only means the 256-byte buffer filled; its bytes were appended above, so the
            // loop goes on with the rest. Any other error stops at the byte iconv could not take,
            // which the replace path steps over.
            if (done != static_cast<std::size_t>(-1) || errno == E2BIG) {
                continue;
            }
            if (!replaceBadInput) {
                return std::nullopt;
            }
            out.append(replacement);
            ++source;
            --left;
        }
        return out;
    }

private:
    iconv_t handle_;
};

} // namespace

std::optional<std::string> Utf8ToCp1251(std::string_view utf8) {
    Converter converter("CP1251", "UTF-8");
    return converter.Run(utf8, false, {});
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    Converter converter("UTF-8", "CP1251");
    return converter.Run(bytes, true, kReplacement).value_or(std::string());
}

} // namespace params
