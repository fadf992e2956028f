/*
 * Looks up keys in a configuration text that OpenBytes normalises once, with config_text.h, into
 * zero-terminated lines. FindKey finds where a key's value starts, and the Get methods read that
 * value as text, an int, a double or a list of doubles. NextLine walks the same lines in order for
 * enumeration. Close, which Open and OpenBytes call first, drops the text and resets enumeration.
 */
#include "app/params/config_reader.h"

#include "app/params/config_number.h"
#include "app/params/config_text.h"
#include "component/regular_file.h"

namespace params {

std::string_view ConfigReader::ValueOf(const KeyMatch& match) const {
    return std::string_view(text_).substr(match.value, match.lineEnd - match.value);
}

bool ConfigReader::Open(const std::string& path) {
    Close();
    // Only a regular file, opened without blocking, and never one of MaxFileSize
    // bytes or more.
    const quorvel::FileRead read = quorvel::ReadRegularFile(path, MaxFileSize - 1);
    return read.status == quorvel::FileStatus::Ok && OpenBytes(read.bytes);
}

// The size check is repeated here so that bytes passed in directly obey the same limit as a file.
bool ConfigReader::OpenBytes(std::string_view bytes) {
    Close();
    if (bytes.empty() || bytes.size() >= MaxFileSize) {
        return false;
    }
    text_ = NormaliseConfigText(bytes);
    hasData_ = true;
    return true;
}

void ConfigReader::Close() {
    text_.clear();
    // Frees the text's memory, not just its contents, so a closed reader holds no buffer.
    text_.shrink_to_fit();
    hasData_ = false;
    nextLine_ = 0;
}

std::optional<ConfigReader::KeyMatch> ConfigReader::FindKey(std::string_view key) const {
    if (!hasData_) {
        return std::nullopt;
    }
    // The key in the file's form. Blanks are ignored on both sides, so they are
    // dropped from the key at once.
    std::string wanted;
    // The key goes through the same table as the file (masked to 7 bits), so "Sample Rate" becomes
    // "SAMPLERATE" and matches "SAMPLE RATE", "sample rate" or "SAMPLERATE" in the text.
    for (const char c : key.substr(0, MaxKeyLength)) {
        const char t = ConfigTableChar(static_cast<unsigned char>(c) & 0x7F);
        if (t != ' ') {
            wanted.push_back(t);
        }
    }
    if (wanted.empty()) {
        return std::nullopt;
    }

    const std::size_t size = text_.size();
    std::size_t lineStart = 0;
    // Lines are tried in file order, so when a key appears twice the first line wins.
    while (lineStart < size) {
        std::size_t lineEnd = text_.find('\0', lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = size;
        }
        if (text_[lineStart] != ';') {
            for (std::size_t p = lineStart; p < lineEnd; ++p) {
                // A match tried from a blank skips the blanks and gives what a try
                // from the next other byte gives (that byte follows a blank, so it
                // is tried too). Trying blanks as well would make a long run of
                // blanks (a long comment) cost its length squared.
                if (text_[p] == ' ' || (p != lineStart && !IsSeparator(text_[p - 1]))) {
                    continue;
                }
                std::size_t i = 0;
                std::size_t j = p;
                while (i < wanted.size()) {
                    while (j < lineEnd && text_[j] == ' ') {
                        ++j;
                    }
                    if (j >= lineEnd || text_[j] != wanted[i]) {
                        break;
                    }
                    ++i;
                    ++j;
                }
                // The match must end at a separator or the line's end, so the key "RATE" is not
                // found inside "RATES" and, by the start rule above, not inside "SAMPLERATE". For
                // "SAMPLE RATE = 5", normalised to "SAMPLE RATE   5", j stops at 11, the blank
                // after "RATE".
                if (i == wanted.size() && (j >= lineEnd || IsSeparator(text_[j]))) {
                    return KeyMatch{j, lineEnd};
                }
            }
        }
        lineStart = lineEnd + 1;
    }
    return std::nullopt;
}

int ConfigReader::GetString(std::string_view key, std::string& out, std::size_t size,
                            std::string_view defaultText) const {
    if (!hasData_) {
        return -1;
    }
    const auto match = FindKey(key);
    if (!match) {
        if (!defaultText.empty()) {
            out.assign(defaultText.substr(0, size > 0 ? size - 1 : 0));
        }
        return 0;
    }
    std::size_t begin = match->value;
    // Blanks before the value; the search stops at the end of the line.
    while (begin < match->lineEnd && IsSeparator(text_[begin])) {
        ++begin;
    }
    std::size_t end = match->lineEnd;
    // A size of 0 copies an empty value but still reports the key as found.
    if (size == 0) {
        end = begin;
    } else if (end - begin > size - 1) {
        end = begin + (size - 1);
    }
    while (end > begin && IsSeparator(text_[end - 1])) {
        --end;
    }
    out.assign(text_, begin, end - begin);
    return 1;
}

int ConfigReader::GetInt(std::string_view key, int& out, int defaultValue) const {
    if (!hasData_) {
        return -1;
    }
    if (const auto match = FindKey(key)) {
        const ParsedNumber number = ParseNumber(ValueOf(*match));
        if (number.status == NumberStatus::Ok && number.asInt) {
            out = *number.asInt;
            return 1;
        }
    }
    // A default of 0 cannot be told from no default, so it never overwrites `out` and the caller's
    // own preset stays.
    if (defaultValue != 0) {
        out = defaultValue;
    }
    return 0;
}

int ConfigReader::GetDouble(std::string_view key, double& out, double defaultValue) const {
    if (!hasData_) {
        return -1;
    }
    if (const auto match = FindKey(key)) {
        const ParsedNumber number = ParseNumber(ValueOf(*match));
        if (number.status == NumberStatus::Ok) {
            out = number.value;
            return 1;
        }
    }
    if (defaultValue != 0.0) {
        out = defaultValue;
    }
    return 0;
}

int ConfigReader::GetDoubleList(std::string_view key, std::span<double> values) const {
    if (!hasData_) {
        return -1;
    }
    const auto match = FindKey(key);
    if (!match) {
        return 0;
    }
    const std::string_view line = ValueOf(*match);
    std::size_t position = 0;
    int count = 0;
    for (double& value : values) {
        // Each number is parsed from where the previous one ended, so "1 2 X 4" fills two values
        // and returns 2.
        const ParsedNumber number = ParseNumber(line, position);
        if (number.status != NumberStatus::Ok) {
            break;
        }
        value = number.value;
        position = number.end;
        ++count;
    }
    return count;
}

std::optional<std::string_view> ConfigReader::NextLine() {
    while (hasData_ && nextLine_ < text_.size()) {
        std::size_t lineEnd = text_.find('\0', nextLine_);
        if (lineEnd == std::string::npos) {
            lineEnd = text_.size();
        }
        const std::string_view line(text_.data() + nextLine_, lineEnd - nextLine_);
        // The position moves past the line before it is returned; the returned view points into
        // text_ and lasts until the next Open, OpenBytes or Close.
        nextLine_ = lineEnd + 1;
        for (const char c : line) {
            if (!IsSeparator(c)) {
                return line;
            }
        }
    }
    return std::nullopt;
}

} // namespace params
