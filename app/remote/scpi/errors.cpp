/*
 * Maps error-queue codes to their texts and formats queue entries the way SYSTem:ERRor? answers
 * them. StandardText looks a code up in a fixed table and falls back to the text of the code's
 * class. FormatErrorEntry joins that text with the entry's detail, passes it through AsciiText and
 * quotes it after the code.
 */
#include "app/remote/scpi/errors.h"

#include "app/remote/scpi/ascii_text.h"

#include <array>
#include <utility>

namespace scpi {

namespace {

// The lookup is a linear scan, so the order of entries does not matter; if a code were listed
// twice, its first text would win.
constexpr std::array<std::pair<int, std::string_view>, 41> kTexts{{
    {error::NoError, "No error"},
    {error::Command, "Command error"},
    {error::InvalidCharacter, "Invalid character"},
    {error::Syntax, "Syntax error"},
    {error::InvalidSeparator, "Invalid separator"},
    {error::DataType, "Data type error"},
    {error::ParameterNotAllowed, "Parameter not allowed"},
    {error::MissingParameter, "Missing parameter"},
    {error::MnemonicTooLong, "Program mnemonic too long"},
    {error::UndefinedHeader, "Undefined header"},
    {error::HeaderSuffixOutOfRange, "Header suffix out of range"},
    {error::NumericData, "Numeric data error"},
    {error::InvalidCharacterInNumber, "Invalid character in number"},
    {error::ExponentTooLarge, "Exponent too large"},
    {error::TooManyDigits, "Too many digits"},
    {error::NumericDataNotAllowed, "Numeric data not allowed"},
    {error::InvalidSuffix, "Invalid suffix"},
    {error::SuffixNotAllowed, "Suffix not allowed"},
    {error::InvalidCharacterData, "Invalid character data"},
    {error::InvalidStringData, "Invalid string data"},
    {error::BlockData, "Block data error"},
    {error::InvalidBlockData, "Invalid block data"},
    {error::Execution, "Execution error"},
    {error::TriggerIgnored, "Trigger ignored"},
    {error::SettingsConflict, "Settings conflict"},
    {error::DataOutOfRange, "Data out of range"},
    {error::TooMuchData, "Too much data"},
    {error::IllegalParameterValue, "Illegal parameter value"},
    {error::OutOfMemory, "Out of memory"},
    {error::DataCorruptOrStale, "Data corrupt or stale"},
    {error::HardwareMissing, "Hardware missing"},
    {error::MassStorage, "Mass storage error"},
    {error::FileNameNotFound, "File name not found"},
    {error::FileNameError, "File name error"},
    {error::DeviceSpecific, "Device-specific error"},
    {error::QueueOverflow, "Queue overflow"},
    {error::InputBufferOverrun, "Input buffer overrun"},
    {error::Query, "Query error"},
    {error::QueryInterrupted, "Query INTERRUPTED"},
    {error::QueryUnterminated, "Query UNTERMINATED"},
    {error::QueryDeadlocked, "Query DEADLOCKED"},
}};

// Only codes missing from kTexts reach this. Examples: -115 gives "Command error", 5 gives
// "Device-specific error", and -50 or -600 fall through to "Error".
std::string_view ClassText(int code) {
    if (code > 0 || (code <= -300 && code > -400)) {
        return "Device-specific error";
    }
    if (code <= -100 && code > -200) {
        return "Command error";
    }
    if (code <= -200 && code > -300) {
        return "Execution error";
    }
    if (code <= -400 && code > -500) {
        return "Query error";
    }
    return "Error";
}

} // namespace

// Examples: -113 is found in the table and gives "Undefined header". -115 is not listed, so it
// goes to ClassText and gives "Command error".
std::string_view StandardText(int code) {
    for (const auto& [known, text] : kTexts) {
        if (known == code) {
            return text;
        }
    }
    return ClassText(code);
}

std::string FormatErrorEntry(const ErrorEntry& entry) {
    std::string text(StandardText(entry.code));
    if (!entry.detail.empty()) {
        text += ';';
        text += entry.detail;
    }
    // The cut and the ASCII filtering apply to the joined text "standard;detail" as a whole,
    // before any quotes are doubled.
    text = AsciiText(text, kMaxErrorText);
    // Example: code -113 with detail "FRQ" gives -113,"Undefined header;FRQ".
    std::string out = std::to_string(entry.code);
    out += ",\"";
    // A quote in the detail is doubled, as SCPI string data requires: say "hi" becomes say ""hi"".
    for (const char c : text) {
        if (c == '"') {
            out += "\"\"";
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

} // namespace scpi
