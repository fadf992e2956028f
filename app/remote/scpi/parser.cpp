/*
 * Parses one program message unit from a client's message into a Command. The header is read,
 * extended by the path rule, resolved with FindCommand and checked against the entry's query or
 * set access. The parameters are then lexed into tokens and converted by the kind of each slot of
 * the entry. ParseUnit builds a UnitParser at the caller's offset and writes the new offset back,
 * so repeated calls walk a message unit by unit while the shared Path carries the tree position
 * from one header to the next. Any failure fills the ErrorEntry and moves the offset to the
 * message end, so the rest of that message is not parsed.
 */
#include "app/remote/scpi/parser.h"

#include "app/remote/scpi/ascii.h"
#include "app/remote/scpi/header_match.h"
#include "app/remote/scpi/large_block.h"
#include "app/remote/scpi/number_format.h"
#include "app/remote/scpi/numeric.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace scpi {

namespace {

// Limit on a header mnemonic, counted without its numeric suffix.
constexpr std::size_t kMaxMnemonic = 12;
// Nodes of one header with its path: the deepest command of the tree has five
// (SOURce:FUNCtion:PULSe:TRANsition:LEADing). A longer header is refused as soon as
// it is seen, so that a header of millions of nodes costs nothing but its bytes.
constexpr std::size_t kMaxHeaderNodes = 8;
// SCPI's representation of infinity; a number at or above it is INFinity.
constexpr double kInfinityValue = 9.9e37;

// Every byte up to 0x20 is a blank here, including NUL and '\n', unlike the blank test used inside
// numbers.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}
bool IsAlpha(char c) {
    return IsAsciiAlpha(c);
}
bool IsDigit(char c) {
    return IsAsciiDigit(c);
}
bool IsMnemonicChar(char c) {
    return IsAlpha(c) || IsDigit(c) || c == '_';
}

// Whether `received` is the short or the long form of `option` ("SINusoid").
bool MatchesOption(std::string_view received, std::string_view option) {
    // Both comparisons use EqualsIgnoringCase, so "sin", "SIN" and "sinusoid" all select
    // "SINusoid".
    return EqualsIgnoringCase(received, option) || EqualsIgnoringCase(received, ShortForm(option));
}

// A byte for a message: printable as it is, others as <hex>.
std::string Shown(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) {
        return std::string(1, c);
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    // For example, a line feed is shown as "<0A>" and a space as "<20>".
    return std::string("<") + kHex[byte >> 4] + kHex[byte & 15] + ">";
}

struct Failure {
    int code = 0;
    std::string detail;
};

enum class TokenType { Decimal, NonDecimal, Character, String, Block };

struct Token {
    TokenType type = TokenType::Decimal;
    std::string_view text;   // the number, the mnemonic, the quoted string or the bytes
    std::string_view suffix; // of a decimal number
};

// The mnemonic of a received node and its numeric suffix (-1 when none; LONG_MAX
// when too long to read).
HeaderNode SplitSuffix(std::string_view node) {
    // Splits off the trailing digits: "SOUR12" gives "SOUR" with suffix 12, and "FREQ" gives
    // suffix -1. Header nodes begin with a letter, so the mnemonic is never empty.
    std::size_t end = node.size();
    while (end > 0 && IsDigit(node[end - 1])) {
        --end;
    }
    HeaderNode split{node.substr(0, end), -1};
    if (end < node.size()) {
        const std::string_view digits = node.substr(end);
        long suffix = 0;
        for (const char c : digits) {
            // The value saturates at LONG_MAX instead of overflowing, so a suffix of any length
            // still compares as too large for every pattern.
            suffix = suffix > (LONG_MAX - 9) / 10 ? LONG_MAX : suffix * 10 + (c - '0');
        }
        split.suffix = suffix;
    }
    return split;
}

// Word i of a block in `order` (used where the block's order is not the host's).
int16_t Int16At(std::string_view bytes, std::size_t i, ByteOrder order) {
    // Swapped takes the low byte first (little-endian); otherwise the high byte comes first. For
    // the bytes 01 02, Swapped gives 0x0201 (513) and the other order gives 0x0102 (258).
    const std::size_t first = order == ByteOrder::Swapped ? 2 * i : 2 * i + 1;
    const std::size_t second = order == ByteOrder::Swapped ? 2 * i + 1 : 2 * i;
    const auto low = static_cast<uint16_t>(static_cast<unsigned char>(bytes[first]));
    const auto high = static_cast<uint16_t>(static_cast<unsigned char>(bytes[second]));
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

float Float32At(std::string_view bytes, std::size_t i, ByteOrder order) {
    uint32_t word = 0;
    for (std::size_t b = 0; b < 4; ++b) {
        // Byte b, counted from the least significant end, is at offset b when Swapped and at
        // offset 3 - b otherwise. The word is then reinterpreted bit for bit as an IEEE float.
        const std::size_t at = 4 * i + (order == ByteOrder::Swapped ? b : 3 - b);
        word |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << (8 * b);
    }
    return std::bit_cast<float>(word);
}

Failure SampleOutOfRange(std::size_t index, double value) {
    // The sample number in the message counts from 1.
    return {error::DataOutOfRange,
            "sample " + std::to_string(index + 1) + " is " +
                (std::isnan(value) ? std::string("not a number") : FormatNr3(value)) +
                "; samples lie in -1 to 1"};
}

class UnitParser {
public:
    UnitParser(std::string_view text, std::size_t position, ByteOrder order)
        : text_(text), p_(position), order_(order) {}

    std::size_t Position() const { return p_; }

    // Returns End when only blanks remain, Empty for a bare ';' (which it consumes), and otherwise
    // Command or Error.
    UnitResult Parse(Path& path, Command& command, ErrorEntry& error) {
        SkipBlanks();
        if (AtEnd()) {
            return UnitResult::End;
        }
        if (Current() == ';') {
            ++p_;
            return UnitResult::Empty;
        }
        Failure failure = Header(path, command);
        if (failure.code == 0) {
            failure = Parameters(command);
        }
        if (failure.code != 0) {
            error = ErrorEntry{failure.code, std::move(failure.detail)};
            // Jumping to the end drops the rest of the message after an error, so no later unit of
            // it runs.
            p_ = text_.size();
            return UnitResult::Error;
        }
        return UnitResult::Command;
    }

private:
    bool AtEnd() const { return p_ >= text_.size(); }
    char Current() const { return text_[p_]; }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(Current())) {
            ++p_;
        }
    }

    Failure Header(Path& path, Command& command) {
        std::vector<std::string_view> written;
        // A common header ('*' plus letters) neither uses nor changes the path.
        const bool common = Current() == '*';
        const bool absolute = Current() == ':';
        if (common) {
            const std::size_t start = p_++;
            while (!AtEnd() && IsAlpha(Current())) {
                ++p_;
            }
            // A '*' with no letter after it is a syntax error.
            if (p_ == start + 1) {
                return {error::Syntax, "a letter must follow \"*\""};
            }
            written.push_back(text_.substr(start, p_ - start));
        } else {
            if (absolute) {
                ++p_;
            }
            // An absolute header starts from the root, and a relative one inherits the path's
            // nodes, which count toward the cap. The check runs before each node, so a header
            // together with its path never goes beyond kMaxHeaderNodes nodes.
            const std::size_t inherited = absolute ? 0 : path.size();
            for (;;) {
                if (inherited + written.size() >= kMaxHeaderNodes) {
                    return {error::UndefinedHeader,
                            "a header of more than " + std::to_string(kMaxHeaderNodes) + " nodes"};
                }
                // A node must begin with a letter. An empty node, as in "SOUR::FREQ", a trailing
                // ':' or a header that stops at once is a syntax error, while a stray byte is
                // reported as an invalid character.
                if (AtEnd() || !IsAlpha(Current())) {
                    if (AtEnd() || IsBlank(Current()) || Current() == ':' || Current() == ';' ||
                        Current() == '?') {
                        return {error::Syntax, "header node expected"};
                    }
                    return {error::InvalidCharacter, Shown(Current()) + " in the header"};
                }
                const std::size_t start = p_;
                while (!AtEnd() && IsMnemonicChar(Current())) {
                    ++p_;
                }
                const std::string_view node = text_.substr(start, p_ - start);
                // The length test ignores the suffix, so a 12-letter mnemonic followed by "1"
                // still passes.
                if (SplitSuffix(node).mnemonic.size() > kMaxMnemonic) {
                    return {error::MnemonicTooLong, std::string(node)};
                }
                written.push_back(node);
                if (AtEnd() || Current() != ':') {
                    break;
                }
                ++p_;
            }
        }
        command.query = !AtEnd() && Current() == '?';
        if (command.query) {
            ++p_;
        }
        // The header must end at the message end, a blank or ';'. A quote, '#', '(' or a second
        // '?' means a parameter was glued to it.
        if (!AtEnd() && !IsBlank(Current()) && Current() != ';') {
            const char c = Current();
            if (c == ',') {
                return {error::InvalidSeparator, "\",\" after the header"};
            }
            if (c == '"' || c == '\'' || c == '#' || c == '?' || c == '(') {
                return {error::Syntax, "a blank must separate the header and its parameters"};
            }
            return {error::InvalidCharacter, Shown(c) + " in the header"};
        }

        // The path rule: a relative header continues the path of the previous one.
        std::vector<std::string> nodes;
        // Path rule: the path holds every node of the last non-common header but its final one.
        // After "SOUR:FREQ 1", the header "AMPL 2" resolves as SOUR:AMPL, and an absolute header
        // starts over from the root.
        if (!common && !absolute) {
            nodes = path;
        }
        for (const std::string_view node : written) {
            nodes.emplace_back(node);
        }
        if (!common) {
            // The loop above pushes at least one node or returns, so end() - 1 is valid. The path
            // is updated before the lookup, so a header that turns out undefined still sets the
            // path for the next one.
            path.assign(nodes.begin(), nodes.end() - 1);
        }
        // The header text keeps the client's spelling and is used in error details.
        command.header.clear();
        for (const std::string& node : nodes) {
            if (!command.header.empty()) {
                command.header += ':';
            }
            command.header += node;
        }
        if (command.query) {
            command.header += '?';
        }

        std::vector<HeaderNode> split;
        split.reserve(nodes.size());
        for (const std::string& node : nodes) {
            split.push_back(SplitSuffix(node));
        }
        const LookupResult found = FindCommand(split);
        if (found.status == Lookup::SuffixOutOfRange) {
            return {error::HeaderSuffixOutOfRange, command.header};
        }
        if (found.status != Lookup::Found) {
            return {error::UndefinedHeader, command.header};
        }
        const CommandEntry& entry = *found.entry;
        // A form the entry does not have is reported as an undefined header, with a detail naming
        // which form exists.
        if (command.query && entry.access == Access::Set) {
            return {error::UndefinedHeader, command.header + " has no query form"};
        }
        if (!command.query && entry.access == Access::Query) {
            return {error::UndefinedHeader, command.header + " is a query only"};
        }
        command.entry = &entry;
        command.id = entry.id;
        return {};
    }

    Failure Parameters(Command& command) {
        const CommandEntry& entry = *command.entry;
        // A query uses only the entry's single query parameter, and a set uses every parameter of
        // a kind other than None. Indices into `slots` and command.parameters match.
        std::vector<const ParameterEntry*> slots;
        if (command.query) {
            if (entry.queryParameter.kind != ParameterKind::None) {
                slots.push_back(&entry.queryParameter);
            }
        } else {
            for (const ParameterEntry& parameter : entry.parameters) {
                if (parameter.kind != ParameterKind::None) {
                    slots.push_back(&parameter);
                }
            }
        }
        // std::monostate marks a slot that received no value, which the required-parameter check
        // relies on.
        command.parameters.assign(slots.size(), std::monostate{});

        SkipBlanks();
        std::size_t index = 0;
        bool listFromBlock = false;
        bool more = !AtEnd() && Current() != ';';
        while (more) {
            // Counts parameters beyond the entry's slots, for example a second value for a
            // one-parameter set.
            if (index >= slots.size()) {
                return {error::ParameterNotAllowed,
                        command.header + " takes " + std::to_string(slots.size())};
            }
            Token token;
            if (Failure failure = Lex(token); failure.code != 0) {
                return failure;
            }
            // An optional name is left out when the first parameter is no name.
            if (slots[index]->kind == ParameterKind::Name &&
                (slots[index]->flags & accept::Optional) != 0 && index + 1 < slots.size() &&
                token.type != TokenType::Character && token.type != TokenType::String) {
                ++index;
            }
            const ParameterEntry& slot = *slots[index];
            const bool list =
                slot.kind == ParameterKind::Codes || slot.kind == ParameterKind::Samples;
            // A list slot (codes or samples) gathers numbers over several commas, because index is
            // not advanced for it. A block must be the slot's first and only value, and after a
            // block the next comma moves on to the next slot.
            if (list && token.type == TokenType::Block) {
                if (!std::holds_alternative<std::monostate>(command.parameters[index])) {
                    return {error::DataType, "a block cannot follow listed values"};
                }
                listFromBlock = true;
            }
            if (Failure failure = Convert(token, slot, command.parameters[index]);
                failure.code != 0) {
                return failure;
            }
            // The end of the token is remembered so that a character glued straight to a number
            // can be told apart from one after blanks.
            const std::size_t tokenEnd = p_;
            SkipBlanks();
            if (AtEnd() || Current() == ';') {
                more = false;
            } else if (Current() == ',') {
                ++p_;
                SkipBlanks();
                if (AtEnd() || Current() == ';') {
                    return {error::Syntax, "a parameter must follow \",\""};
                }
                // Only a list slot filled from numbers keeps its index; any other slot, or a list
                // slot given a block, moves on to the next.
                if (!list || listFromBlock) {
                    ++index;
                }
            } else if (p_ == tokenEnd &&
                       (token.type == TokenType::Decimal || token.type == TokenType::NonDecimal)) {
                // A character stuck to a number, such as "5#", is blamed on the number rather than
                // the separator.
                return {error::InvalidCharacterInNumber, Shown(Current()) + " after a number"};
            } else {
                return {error::InvalidSeparator,
                        Shown(Current()) + " where \",\" or \";\" belongs"};
            }
        }
        if (!AtEnd()) {
            // The loop ends only at the message end or at a ';', so this consumes that ';'.
            ++p_; // the ";"
        }
        // A required slot still holding std::monostate means its parameter was not given, e.g. a
        // set that has a required parameter but was sent with none.
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (std::holds_alternative<std::monostate>(command.parameters[i]) &&
                (slots[i]->flags & accept::Optional) == 0) {
                return {error::MissingParameter, std::string(slots[i]->name)};
            }
        }
        return {};
    }

    // One parameter token at the current position (after blanks).
    Failure Lex(Token& token) {
        const char c = Current();
        const std::size_t start = p_;
        // The token keeps its quotes and any doubled quotes; Unquote removes them when the value
        // is converted.
        if (c == '"' || c == '\'') {
            ++p_;
            for (;;) {
                if (AtEnd()) {
                    return {error::InvalidStringData, "the string has no closing quote"};
                }
                if (IsAsciiControl(Current())) {
                    // A NUL would cut a file name where the reader stops, a line end
                    // would split a text the program keeps: no string carries them.
                    return {error::InvalidStringData,
                            Shown(Current()) + " in a string: control characters are refused"};
                }
                if (Current() == c) {
                    // A doubled quote stands for one quote character and does not end the string,
                    // so 'it''s' is a single token.
                    if (p_ + 1 < text_.size() && text_[p_ + 1] == c) {
                        p_ += 2;
                        continue;
                    }
                    ++p_;
                    break;
                }
                ++p_;
            }
            token = {TokenType::String, text_.substr(start, p_ - start), {}};
            return {};
        }
        if (c == '#') {
            return LexHash(token);
        }
        if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
            return LexDecimal(token);
        }
        if (IsAlpha(c)) {
            while (!AtEnd() && IsMnemonicChar(Current())) {
                ++p_;
            }
            token = {TokenType::Character, text_.substr(start, p_ - start), {}};
            return {};
        }
        if (c == ',') {
            return {error::Syntax, "empty parameter"};
        }
        if (c == '(') {
            return {error::DataType, "expressions are not accepted"};
        }
        return {error::InvalidCharacter, Shown(c) + " in a parameter"};
    }

    Failure LexHash(Token& token) {
        const std::size_t start = p_++;
        if (AtEnd()) {
            return {error::InvalidBlockData, "\"#\" at the end"};
        }
        const char kind = Current();
        // "#0" is an indefinite block: it takes every remaining byte of the message, so it can
        // only be the last parameter.
        if (kind == '0') {
            ++p_;
            token = {TokenType::Block, text_.substr(p_), {}};
            p_ = text_.size();
            return {};
        }
        if (IsDigit(kind)) {
            // The digit after '#' gives how many length digits follow: "#15hello" has one length
            // digit, 5, and the block is "hello". Nine digits at most keep the length far from
            // overflowing.
            const auto digits = static_cast<std::size_t>(kind - '0');
            ++p_;
            uint64_t length = 0;
            for (std::size_t d = 0; d < digits; ++d) {
                if (AtEnd() || !IsDigit(Current())) {
                    return {error::InvalidBlockData,
                            "the block length has fewer digits than " + std::to_string(digits)};
                }
                length = length * 10 + static_cast<uint64_t>(Current() - '0');
                ++p_;
            }
            // The length is compared with the bytes left rather than added to the position, so a
            // huge length cannot overflow.
            if (length > text_.size() - p_) {
                return {error::InvalidBlockData, "the block is shorter than its header says"};
            }
            // The block is a view into the message, with no copy; each conversion copies what it
            // keeps.
            token = {TokenType::Block, text_.substr(p_, static_cast<std::size_t>(length)), {}};
            p_ += static_cast<std::size_t>(length);
            return {};
        }
        const char base = AsciiUpper(kind);
        // Any mnemonic characters are gathered here; NonDecimalValue decides whether they are
        // digits of the base.
        if (base == 'H' || base == 'Q' || base == 'B') {
            ++p_;
            while (!AtEnd() && IsMnemonicChar(Current())) {
                ++p_;
            }
            token = {TokenType::NonDecimal, text_.substr(start, p_ - start), {}};
            return {};
        }
        return {error::InvalidBlockData, "\"#\" begins neither a block nor #H, #Q or #B"};
    }

    Failure LexDecimal(Token& token) {
        const std::size_t start = p_;
        if (Current() == '+' || Current() == '-') {
            ++p_;
        }
        bool digit = false;
        bool point = false;
        // At most one point is taken; a second one ends the number and is then reported by
        // Parameters.
        while (!AtEnd() && (IsDigit(Current()) || (Current() == '.' && !point))) {
            digit = digit || IsDigit(Current());
            point = point || Current() == '.';
            ++p_;
        }
        if (!digit) {
            return {error::InvalidCharacterInNumber, "a number needs a digit"};
        }
        // The exponent, which blanks may surround; an E without digits after it
        // begins a suffix (EX) instead.
        std::size_t save = p_;
        SkipBlanks();
        // Looks ahead with q without moving p_. "3E+5" and "3 E 5" take an exponent, while "10EX"
        // keeps "EX" for the suffix because no digit follows the E.
        if (!AtEnd() && (Current() == 'E' || Current() == 'e')) {
            std::size_t q = p_ + 1;
            while (q < text_.size() && IsBlank(text_[q])) {
                ++q;
            }
            bool sign = false;
            if (q < text_.size() && (text_[q] == '+' || text_[q] == '-')) {
                sign = true;
                ++q;
            }
            if (q < text_.size() && IsDigit(text_[q])) {
                while (q < text_.size() && IsDigit(text_[q])) {
                    ++q;
                }
                save = q;
            } else if (sign) {
                // A sign after the E promises an exponent, so "1E+" is refused instead of being
                // read as a suffix.
                return {error::InvalidCharacterInNumber, "the exponent has no digits"};
            }
        }
        p_ = save;
        const std::string_view number = text_.substr(start, p_ - start);
        // A suffix may be separated from the number by blanks, as in "10 KHZ".
        SkipBlanks();
        std::string_view suffix;
        // '/' is let into a suffix so that compound units reach SuffixExponent whole.
        if (!AtEnd() && (IsAlpha(Current()) || Current() == '/')) {
            const std::size_t suffixStart = p_;
            while (!AtEnd() && (IsMnemonicChar(Current()) || Current() == '/')) {
                ++p_;
            }
            suffix = text_.substr(suffixStart, p_ - suffixStart);
        } else {
            // With no suffix, the position goes back to the number's end, so trailing blanks
            // remain for Parameters to skip after it records tokenEnd.
            p_ = save;
        }
        token = {TokenType::Decimal, number, suffix};
        return {};
    }

    // A number where a number is not allowed gets its own code, NumericDataNotAllowed; any other
    // wrong token type is a DataType error.
    static Failure WrongType(const Token& token, const ParameterEntry& slot) {
        if (token.type == TokenType::Decimal || token.type == TokenType::NonDecimal) {
            return {error::NumericDataNotAllowed, std::string(slot.name) + " is not a number"};
        }
        return {error::DataType, std::string(slot.name) + " expected"};
    }

    // The numeric value of a Decimal or NonDecimal token for a parameter of `unit`.
    static Failure NumberOf(const Token& token, Unit unit, double& value) {
        NumberResult result;
        if (token.type == TokenType::NonDecimal) {
            result = NonDecimalValue(token.text);
        } else {
            int shift = 0;
            if (!token.suffix.empty()) {
                const SuffixResult suffix = SuffixExponent(token.suffix, unit);
                if (suffix.error != 0) {
                    return {suffix.error, suffix.detail};
                }
                shift = suffix.exponent;
            }
            result = DecimalValue(token.text, shift);
        }
        if (result.error != 0) {
            return {result.error, result.detail};
        }
        value = result.value;
        return {};
    }

    static bool IsNumber(const Token& token) {
        return token.type == TokenType::Decimal || token.type == TokenType::NonDecimal;
    }

    Failure Convert(const Token& token, const ParameterEntry& slot, Value& value) {
        switch (slot.kind) {
        case ParameterKind::Number:
        case ParameterKind::Integer:
            return ConvertNumber(token, slot, value);
        case ParameterKind::Boolean:
            return ConvertBoolean(token, slot, value);
        case ParameterKind::Choice:
            if (token.type != TokenType::Character) {
                return WrongType(token, slot);
            }
            // The choice stored is the option's position in the slot's option list.
            for (std::size_t i = 0; i < OptionCount(slot.options); ++i) {
                if (MatchesOption(token.text, OptionAt(slot.options, i))) {
                    value = Choice{i};
                    return {};
                }
            }
            return {error::InvalidCharacterData,
                    std::string(token.text) + "; expected " + std::string(slot.options)};
        case ParameterKind::String:
            if (token.type != TokenType::String) {
                return WrongType(token, slot);
            }
            value = Unquote(token.text);
            return {};
        case ParameterKind::Name:
            return ConvertName(token, slot, value);
        case ParameterKind::Codes:
            return ConvertCodes(token, value, order_);
        case ParameterKind::Samples:
            return ConvertSamples(token, value, order_);
        case ParameterKind::Bytes:
            if (token.type != TokenType::Block) {
                return {error::DataType, std::string(slot.name) + ": a block expected"};
            }
            value = std::string(token.text);
            return {};
        case ParameterKind::None:
            break;
        }
        // Slots of kind None are never collected into `slots`, so this is reached only for a kind
        // the switch leaves out.
        return {error::ParameterNotAllowed, {}};
    }

    static Failure ConvertNumber(const Token& token, const ParameterEntry& slot, Value& value) {
        const bool integer = slot.kind == ParameterKind::Integer;
        Numeric numeric;
        if (token.type == TokenType::Character) {
            struct Word {
                std::string_view text;
                unsigned flag;
                Special special;
            };
            // Each word is accepted only if the slot's flags allow it, and the error text lists
            // the allowed ones by short form, e.g. "a number, MIN, MAX".
            static constexpr Word kWords[] = {{"MINimum", accept::MinMax, Special::Minimum},
                                              {"MAXimum", accept::MinMax, Special::Maximum},
                                              {"DEFault", accept::Default, Special::Default},
                                              {"INFinity", accept::Infinity, Special::Infinity}};
            for (const Word& word : kWords) {
                if ((slot.flags & word.flag) != 0 && MatchesOption(token.text, word.text)) {
                    numeric.special = word.special;
                    // Only INFinity carries a value (HUGE_VAL); for the others the value is 0, and
                    // `special` tells the instrument which limit to use.
                    numeric.value = word.special == Special::Infinity ? HUGE_VAL : 0.0;
                    value = numeric;
                    return {};
                }
            }
            std::string allowed = "a number";
            for (const Word& word : kWords) {
                if ((slot.flags & word.flag) != 0) {
                    allowed += ", " + ShortForm(word.text);
                }
            }
            return {error::InvalidCharacterData, std::string(token.text) + "; expected " + allowed};
        }
        if (!IsNumber(token)) {
            return WrongType(token, slot);
        }
        if (Failure failure = NumberOf(token, slot.unit, numeric.value); failure.code != 0) {
            return failure;
        }
        // When the slot accepts infinity, any number at or above 9.9E37 is turned into INFinity,
        // so "9.9E37" and "1E38" both become Special::Infinity.
        if ((slot.flags & accept::Infinity) != 0 && numeric.value >= kInfinityValue) {
            numeric = {HUGE_VAL, Special::Infinity};
        } else if (integer) {
            // std::round rounds halves away from zero (2.5 to 3, -2.5 to -3), and the 32-bit check
            // is made after rounding.
            numeric.value = std::round(numeric.value);
            if (std::fabs(numeric.value) > static_cast<double>(INT32_MAX)) {
                return {error::DataOutOfRange, std::string(slot.name) + " beyond 32 bits"};
            }
            // Rounding -0.4 gives -0.0, and adding 0.0 turns it into +0.0.
            numeric.value += 0.0; // no negative zero
        }
        value = numeric;
        return {};
    }

    static Failure ConvertBoolean(const Token& token, const ParameterEntry& slot, Value& value) {
        if (token.type == TokenType::Character) {
            if (EqualsIgnoringCase(token.text, "ON")) {
                value = true;
                return {};
            }
            if (EqualsIgnoringCase(token.text, "OFF")) {
                value = false;
                return {};
            }
            return {error::InvalidCharacterData,
                    std::string(token.text) + "; expected ON, OFF, 1 or 0"};
        }
        if (!IsNumber(token)) {
            return {error::DataType, std::string(slot.name) + ": ON, OFF, 1 or 0 expected"};
        }
        double number = 0;
        if (Failure failure = NumberOf(token, Unit::None, number); failure.code != 0) {
            return failure;
        }
        // Numbers are rounded before the test: 0.4 is false, and 0.6 and -1 are true.
        value = std::round(number) != 0;
        return {};
    }

    static Failure ConvertName(const Token& token, const ParameterEntry& slot, Value& value) {
        std::string_view text = token.text;
        // A quoted name is unquoted and then held to the same rules as an unquoted one.
        if (token.type == TokenType::String) {
            const std::string unquoted = Unquote(text);
            return NameOf(unquoted, slot, value);
        }
        if (token.type != TokenType::Character) {
            return WrongType(token, slot);
        }
        return NameOf(text, slot, value);
    }

    static Failure NameOf(std::string_view text, const ParameterEntry& slot, Value& value) {
        constexpr std::size_t kLongestName = 12;
        const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
        // Only ASCII letters count, and a name longer than 12 characters or one starting with a
        // digit or '_' is refused. The stored name is upper-cased, so "chA" becomes "CHA".
        bool valid = !text.empty() && text.size() <= kLongestName && letter(text.front());
        std::string name;
        for (const char c : text) {
            valid = valid && (letter(c) || (c >= '0' && c <= '9') || c == '_');
            name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        if (!valid) {
            return {error::IllegalParameterValue,
                    std::string(slot.name) +
                        ": 1 to 12 letters, digits or _, beginning with a letter"};
        }
        value = std::move(name);
        return {};
    }

    static Failure ConvertCodes(const Token& token, Value& value, ByteOrder order) {
        // The variant is set to a vector the first time, and later numbers for the same slot
        // append to it.
        if (!std::holds_alternative<std::vector<int16_t>>(value)) {
            value = std::vector<int16_t>();
        }
        auto& codes = std::get<std::vector<int16_t>>(value);
        if (token.type == TokenType::Block) {
            if (token.text.size() % 2 != 0) {
                return {error::InvalidBlockData, "an odd number of bytes for 16-bit codes"};
            }
            codes.clear();
            codes.reserve(token.text.size() / 2);
            // The advice is given after reserve and before resize writes into the memory. The
            // capacity then covers the whole block's words.
            AdviseLargeBlock(codes.data(), codes.capacity() * sizeof(int16_t));
            codes.resize(token.text.size() / 2);
            // Swapped blocks are little-endian, so their words match the host exactly when both
            // sides are little-endian, or both big-endian when the order is not Swapped.
            const bool hostOrder =
                (order == ByteOrder::Swapped) == (std::endian::native == std::endian::little);
            if (hostOrder) {
                // The block's words are the host's: one copy.
                if (!codes.empty()) {
                    std::memcpy(codes.data(), token.text.data(), codes.size() * sizeof(int16_t));
                }
            } else {
                for (std::size_t i = 0; i < codes.size(); ++i) {
                    codes[i] = Int16At(token.text, i, order);
                }
            }
            return {};
        }
        if (!IsNumber(token)) {
            return {error::DataType, "codes: a block or numbers expected"};
        }
        double number = 0;
        if (Failure failure = NumberOf(token, Unit::None, number); failure.code != 0) {
            return failure;
        }
        number = std::round(number);
        // The range is checked after rounding: 32767.4 is kept as 32767, and -32768.6 becomes
        // -32769 and is refused.
        if (number < INT16_MIN || number > INT16_MAX) {
            // The code number counts from 1 over the values already listed.
            return {error::DataOutOfRange, "code " + std::to_string(codes.size() + 1) + " is " +
                                               FormatNr3(number) +
                                               "; codes lie in -32768 to 32767"};
        }
        codes.push_back(static_cast<int16_t>(number));
        return {};
    }

    static Failure ConvertSamples(const Token& token, Value& value, ByteOrder order) {
        if (!std::holds_alternative<std::vector<float>>(value)) {
            value = std::vector<float>();
        }
        auto& samples = std::get<std::vector<float>>(value);
        if (token.type == TokenType::Block) {
            if (token.text.size() % 4 != 0) {
                return {error::InvalidBlockData,
                        "the byte count is not a multiple of 4 for float32 samples"};
            }
            samples.resize(token.text.size() / 4);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                const float sample = Float32At(token.text, i, order);
                // The comparison is written negated so that a NaN, which fails every comparison,
                // is refused together with values outside -1 to 1.
                if (!(sample >= -1.0f && sample <= 1.0f)) {
                    return SampleOutOfRange(i, sample);
                }
                samples[i] = sample;
            }
            return {};
        }
        if (!IsNumber(token)) {
            return {error::DataType, "samples: a block or numbers expected"};
        }
        double number = 0;
        if (Failure failure = NumberOf(token, Unit::None, number); failure.code != 0) {
            return failure;
        }
        // The negated test refuses NaN as well as values outside -1 to 1.
        if (!(number >= -1.0 && number <= 1.0)) {
            return SampleOutOfRange(samples.size(), number);
        }
        samples.push_back(static_cast<float>(number));
        return {};
    }

    // The text of a quoted string, its doubled quotes made single.
    static std::string Unquote(std::string_view quoted) {
        // The first and the last character are the quotes Lex found. In between, each doubled
        // quote is kept once: 'it''s' gives it's.
        const char quote = quoted.front();
        std::string text;
        text.reserve(quoted.size());
        for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
            text += quoted[i];
            if (quoted[i] == quote) {
                ++i; // the second of a doubled quote
            }
        }
        return text;
    }

    // The message being parsed; tokens are views into it, while the values stored in the Command
    // are copies or numbers.
    std::string_view text_;
    std::size_t p_;
    ByteOrder order_;
};

} // namespace

// The caller passes its offset in and gets back the offset after the unit. A call may leave
// `command` partly filled when it returns Error.
UnitResult ParseUnit(std::string_view message, std::size_t& position, Path& path, Command& command,
                     ErrorEntry& error, ByteOrder order) {
    UnitParser parser(message, position, order);
    const UnitResult result = parser.Parse(path, command, error);
    position = parser.Position();
    return result;
}

} // namespace scpi
