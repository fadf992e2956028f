#pragma once
// Parsing of one program message unit (one command of a message) into a Command.
//
// A message is a sequence of units separated by ";". A unit is a header (`:`-
// separated mnemonics, or a common command `*XXX`), an optional "?" for the query
// form, and after blanks the parameters separated by ",". The SCPI path rule joins
// the header to the path of the previous unit of the same message: after
// `SOUR:FREQ 1;VOLT 2` the second unit is SOUR:VOLT. A header that starts with ":"
// starts again from the root, and common commands neither use nor change the path.

#include "app/remote/scpi/command.h"
#include "app/remote/scpi/errors.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scpi {

enum class UnitResult {
    Command, // `command` holds the unit
    Empty,   // an empty unit (";;" or a blank line); nothing to do
    End,     // no unit left in the message
    Error,   // `error` holds a command error; the rest of the message is to be skipped
};

// The path of a message: the nodes of the last header, without its last node, as
// received. Empty at the start of every message.
using Path = std::vector<std::string>;

// The byte order of binary blocks (FORMat:BORDer): NORMal is the most significant
// byte first, SWAPped the least significant first.
enum class ByteOrder { Normal, Swapped };

// Parses the unit that starts at `position` of `message` (a message without its
// terminator) and moves `position` past it and its ";". Blocks of codes and samples
// are read in `order`.
UnitResult ParseUnit(std::string_view message, std::size_t& position, Path& path, Command& command,
                     ErrorEntry& error, ByteOrder order = ByteOrder::Swapped);

} // namespace scpi
