/*
 * Resolves a received header to a command table entry by matching its nodes against patterns
 * compiled once from the table. Each pattern becomes upper-case nodes with a long form, a short
 * form, an optional flag and a suffix limit. Matching recurses over header and pattern together,
 * trying to skip each optional pattern node before consuming it. FindCommand scans the compiled
 * table in table order twice: first requiring every suffix in range, then ignoring suffixes. A
 * header that fails the first pass but passes the second is reported as SuffixOutOfRange rather
 * than Undefined, and the first entry that matches wins.
 */
#include "app/remote/scpi/header_match.h"

#include "app/remote/scpi/ascii.h"

#include <cstddef>

namespace scpi {

namespace {

enum class NodeMatch { No, Yes, SuffixOnly };

// Accepts the mnemonic if it equals either form under EqualsIgnoringCase, then judges the suffix.
// With no suffix (-1) it is a full match; otherwise the suffix must lie in 1 to maxSuffix, where 0
// counts as 1. With maxSuffix 0, "SOUR1" is Yes and "SOUR2" is SuffixOnly; "SOUR0" is SuffixOnly
// in every case.
NodeMatch MatchNode(const HeaderNode& node, const PatternNode& pattern) {
    if (!EqualsIgnoringCase(node.mnemonic, pattern.shortForm) &&
        !EqualsIgnoringCase(node.mnemonic, pattern.longForm)) {
        return NodeMatch::No;
    }
    if (node.suffix < 0 ||
        (node.suffix >= 1 && node.suffix <= (pattern.maxSuffix < 1 ? 1 : pattern.maxSuffix))) {
        return NodeMatch::Yes;
    }
    return NodeMatch::SuffixOnly;
}

// Whether nodes[i..] match pattern[j..]; when `lenient`, a node that differs from
// its pattern node only by its suffix counts as matching.
bool Match(std::span<const HeaderNode> nodes, std::size_t i, std::span<const PatternNode> pattern,
           std::size_t j, bool lenient) {
    if (j == pattern.size()) {
        return i == nodes.size();
    }
    // Skipping the optional node is tried first; only if the rest cannot match that way is the
    // node consumed. With "[SOURce[1]:]FREQuency", "FREQ" matches by the skip and "SOUR:FREQ" by
    // the consume.
    if (pattern[j].optional && Match(nodes, i, pattern, j + 1, lenient)) {
        return true;
    }
    if (i == nodes.size()) {
        return false;
    }
    const NodeMatch node = MatchNode(nodes[i], pattern[j]);
    if (node == NodeMatch::No || (node == NodeMatch::SuffixOnly && !lenient)) {
        return false;
    }
    return Match(nodes, i + 1, pattern, j + 1, lenient);
}

struct Compiled {
    const CommandEntry* command;
    std::vector<PatternNode> nodes;
};

// The table is built on the first call, inside a function-local static, and is reused after that.
// It holds one entry per CommandTable() entry, in the same order, which is the order FindCommand
// uses to break ties.
const std::vector<Compiled>& CompiledTable() {
    static const std::vector<Compiled> table = [] {
        std::vector<Compiled> compiled;
        for (const CommandEntry& entry : CommandTable()) {
            compiled.push_back({&entry, CompilePattern(entry.pattern)});
        }
        return compiled;
    }();
    return table;
}

} // namespace

// Trace of "[SOURce[1]:]FREQuency[:CW]": '[' marks an optional node and "SOURce" is read. "[1]"
// sets maxSuffix 1, and the ":" and "]" that close the bracket are skipped. A bare ':' is skipped
// at the loop's top, "FREQuency" becomes a plain node, and "[:CW]" becomes an optional CW.
std::vector<PatternNode> CompilePattern(std::string_view pattern) {
    std::vector<PatternNode> nodes;
    std::size_t p = 0;
    while (p < pattern.size()) {
        if (pattern[p] == ':') {
            ++p;
            continue;
        }
        PatternNode node;
        if (pattern[p] == '[') {
            node.optional = true;
            ++p;
            if (p < pattern.size() && pattern[p] == ':') {
                ++p;
            }
        }
        std::string written;
        while (p < pattern.size() && (IsAsciiAlpha(pattern[p]) || pattern[p] == '*')) {
            written += pattern[p++];
        }
        // A suffix limit is read only as one digit inside three characters such as "[4]". "[:"
        // fails the digit test, so it is left for the next node to read as an optional bracket.
        if (p + 2 < pattern.size() && pattern[p] == '[' && IsAsciiDigit(pattern[p + 1])) {
            node.maxSuffix = pattern[p + 1] - '0';
            p += 3; // "[1]"
        }
        if (node.optional) {
            if (p < pattern.size() && pattern[p] == ':') {
                ++p;
            }
            if (p < pattern.size() && pattern[p] == ']') {
                ++p;
            }
        }
        for (const char c : written) {
            node.longForm += AsciiUpper(c);
        }
        // The short form is derived from the mixed-case spelling, which is why `written` keeps its
        // case until here while longForm is upper-cased.
        node.shortForm = ShortForm(written);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// The strict pass runs over the whole table before the lenient one. A header that matches one
// entry exactly is therefore Found even when another entry would match it only by ignoring
// suffixes.
LookupResult FindCommand(std::span<const HeaderNode> nodes) {
    for (const Compiled& compiled : CompiledTable()) {
        if (Match(nodes, 0, compiled.nodes, 0, false)) {
            return {Lookup::Found, compiled.command};
        }
    }
    for (const Compiled& compiled : CompiledTable()) {
        if (Match(nodes, 0, compiled.nodes, 0, true)) {
            return {Lookup::SuffixOutOfRange, nullptr};
        }
    }
    return {Lookup::Undefined, nullptr};
}

} // namespace scpi
