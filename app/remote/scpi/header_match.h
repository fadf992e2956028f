#pragma once
// Resolution of a command header (its nodes after the path rule) to the entry of
// the command table whose pattern it matches.

#include "app/remote/scpi/command_table.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scpi {

// One node of a received header: the mnemonic without its numeric suffix, and the
// suffix (-1 when none was given).
struct HeaderNode {
    std::string_view mnemonic;
    long suffix = -1;
};

// One node of a pattern, in upper case.
struct PatternNode {
    std::string longForm;  // "FREQUENCY"
    std::string shortForm; // "FREQ"
    bool optional = false; // written in brackets
    long maxSuffix = 0;    // highest numeric suffix accepted (0: none but the implied 1)
};

// "[SOURce[1]:]FREQuency[:CW]" -> SOURCE (optional, suffix up to 1), FREQUENCY,
// CW (optional).
std::vector<PatternNode> CompilePattern(std::string_view pattern);

enum class Lookup { Found, Undefined, SuffixOutOfRange };

struct LookupResult {
    Lookup status = Lookup::Undefined;
    const CommandEntry* entry = nullptr;
};

// The entry whose pattern the nodes match: each node is the short or the long form
// of its pattern node in any case, optional pattern nodes may be left out. A suffix
// is accepted up to the node's maximum (1 when the pattern gives none). When the
// nodes match only if their suffixes are ignored, the result is SuffixOutOfRange.
LookupResult FindCommand(std::span<const HeaderNode> nodes);

} // namespace scpi
