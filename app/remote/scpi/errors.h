#pragma once
// Error and event codes of the instrument's error queue, with the standard texts
// that SYSTem:ERRor? reports. Negative codes are the standard ones; positive codes
// are the program's own and carry their text as the detail.

#include <cstddef>
#include <string>
#include <string_view>

namespace scpi {

namespace error {
inline constexpr int NoError = 0;
// Command errors (-100 to -199): the message could not be parsed; the rest of the
// message is skipped. Event status bit 5.
inline constexpr int Command = -100;
inline constexpr int InvalidCharacter = -101;
inline constexpr int Syntax = -102;
inline constexpr int InvalidSeparator = -103;
inline constexpr int DataType = -104;
inline constexpr int ParameterNotAllowed = -108;
inline constexpr int MissingParameter = -109;
inline constexpr int MnemonicTooLong = -112;
inline constexpr int UndefinedHeader = -113;
inline constexpr int HeaderSuffixOutOfRange = -114;
inline constexpr int NumericData = -120;
inline constexpr int InvalidCharacterInNumber = -121;
inline constexpr int ExponentTooLarge = -123;
inline constexpr int TooManyDigits = -124;
inline constexpr int NumericDataNotAllowed = -128;
inline constexpr int InvalidSuffix = -131;
inline constexpr int SuffixNotAllowed = -138;
inline constexpr int InvalidCharacterData = -141;
inline constexpr int InvalidStringData = -151;
inline constexpr int BlockData = -160;
inline constexpr int InvalidBlockData = -161;
// Execution errors (-200 to -299): the command was understood but could not be
// carried out (as asked). Event status bit 4.
inline constexpr int Execution = -200;
inline constexpr int TriggerIgnored = -211;
inline constexpr int SettingsConflict = -221;
inline constexpr int DataOutOfRange = -222;
inline constexpr int TooMuchData = -223;
inline constexpr int IllegalParameterValue = -224;
inline constexpr int OutOfMemory = -225;
inline constexpr int DataCorruptOrStale = -230;
inline constexpr int HardwareMissing = -241;
inline constexpr int MassStorage = -250;
inline constexpr int FileNameNotFound = -256;
inline constexpr int FileNameError = -257;
// Device-specific errors (-300 to -399, and positive codes). Event status bit 3.
inline constexpr int DeviceSpecific = -300;
inline constexpr int QueueOverflow = -350;
inline constexpr int InputBufferOverrun = -363;
// Query errors (-400 to -499). Event status bit 2. Over a raw socket replies are
// sent at once, so the sessions raise neither -410 nor -420; a front that drops
// replies a client does not read queues -410 itself. -430: the replies of one
// message outgrew what the session keeps for them; the rest of the message is not
// run (IEEE 488.2 discards the output when its buffers would deadlock).
inline constexpr int Query = -400;
inline constexpr int QueryInterrupted = -410;
inline constexpr int QueryUnterminated = -420;
inline constexpr int QueryDeadlocked = -430;
} // namespace error

// One entry of the error queue: the code and an optional detail that follows the
// standard text after a ";", e.g. -222 with "amplitude clamped to 5.00000 V".
struct ErrorEntry {
    int code = error::NoError;
    std::string detail;

    bool operator==(const ErrorEntry&) const = default;
};

// The standard text of a code ("Undefined header"); for a code without one, the
// text of its class ("Command error", "Execution error", "Device-specific error",
// "Query error"); "No error" for 0.
std::string_view StandardText(int code);

// Characters of an error's text (its standard text, ";" and its detail) at most.
inline constexpr std::size_t kMaxErrorText = 255;

// The queue entry as SYSTem:ERRor? answers it: -113,"Undefined header;FRQ". The
// string is at most kMaxErrorText characters between its quotes (a long detail is
// cut), printable ASCII only (see ascii_text.h), quotes inside doubled.
std::string FormatErrorEntry(const ErrorEntry& entry);

} // namespace scpi
