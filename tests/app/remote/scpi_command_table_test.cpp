// The command table: every command the program offers is in it once, every form
// of every header (long, short, optional nodes left out or given, suffix, any case)
// finds its own entry and no other, and the Markdown and help renderings hold every
// command.

#include "app/remote/scpi/command_help.h"
#include "app/remote/scpi/command_table.h"
#include "app/remote/scpi/header_match.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using scpi::CommandEntry;
using scpi::CommandId;

// One written header: a mnemonic per node and, at the same index, the suffix written on that node,
// or -1 for none.
struct Form {
    std::vector<std::string> mnemonics;
    std::vector<long> suffixes;
};

// Every way of writing the pattern's nodes: each node long or short (optional
// nodes also left out), with suffix 1 on nodes that take one in every other form.
std::vector<Form> Forms(const std::vector<scpi::PatternNode>& pattern) {
    // Starts from one empty form and extends every form node by node: an optional node turns each
    // form into three (left out, long, short), a required node into two.
    std::vector<Form> forms{{}};
    for (const scpi::PatternNode& node : pattern) {
        std::vector<Form> next;
        for (const Form& form : forms) {
            // Leaving an optional node out adds neither a mnemonic nor a suffix, so both vectors
            // stay the same length.
            if (node.optional) {
                next.push_back(form);
            }
            for (const std::string& written : {node.longForm, node.shortForm}) {
                Form longer = form;
                longer.mnemonics.push_back(written);
                // The size of next before the push decides the suffix: for a required node, the
                // long form is pushed at size 0 and gets 1, the short at size 1 and gets -1; for
                // an optional node, after the left-out form, the long gets -1 and the short 1.
                longer.suffixes.push_back(node.maxSuffix > 0 && next.size() % 2 == 0 ? 1 : -1);
                next.push_back(longer);
            }
        }
        // The forms multiply: one optional, one required and one optional node give 3·2·3 = 18
        // forms.
        forms = next;
    }
    return forms;
}

TEST(ScpiCommandTable, EveryIdHasOneEntry) {
    std::set<CommandId> seen;
    for (const CommandEntry& entry : scpi::CommandTable()) {
        // insert(...).second is false for an id already seen, and the message names the
        // duplicate's pattern.
        EXPECT_TRUE(seen.insert(entry.id).second) << entry.pattern;
        // EntryOf must return the table's own entry, compared by address, not an equal copy.
        EXPECT_EQ(&scpi::EntryOf(entry.id), &entry);
        EXPECT_FALSE(entry.description.empty()) << entry.pattern;
        EXPECT_FALSE(entry.panel.empty()) << entry.pattern;
        // Exactly the set-only commands have an empty returns text.
        EXPECT_EQ(entry.returns.empty(), entry.access == scpi::Access::Set) << entry.pattern;
    }
    // With the ids distinct, this count equals the number of values from 0 to PwmFrequency.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(CommandId::PwmFrequency) + 1);
}

TEST(ScpiCommandTable, EveryFormOfEveryHeaderFindsItsOwnEntry) {
    for (const CommandEntry& entry : scpi::CommandTable()) {
        const std::vector<scpi::PatternNode> pattern = scpi::CompilePattern(entry.pattern);
        ASSERT_FALSE(pattern.empty()) << entry.pattern;
        for (const Form& form : Forms(pattern)) {
            // The form with every node left out is no header, so it is skipped.
            if (form.mnemonics.empty()) {
                continue;
            }
            // Each form is looked up as written and in lower case, so matching must ignore case.
            for (const bool lower : {false, true}) {
                std::vector<std::string> texts = form.mnemonics;
                std::string shown;
                for (std::string& text : texts) {
                    if (lower) {
                        for (char& c : text) {
                            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                        }
                    }
                    // shown only feeds the failure messages, e.g. ":freq:cw".
                    shown += ":" + text;
                }
                std::vector<scpi::HeaderNode> nodes;
                for (std::size_t i = 0; i < texts.size(); ++i) {
                    nodes.push_back({texts[i], form.suffixes[i]});
                }
                const scpi::LookupResult found = scpi::FindCommand(nodes);
                ASSERT_EQ(found.status, scpi::Lookup::Found) << shown;
                // The entry found must be this one, so no other pattern may also match the form.
                EXPECT_EQ(found.entry, &entry) << shown << " of " << entry.pattern;
            }
        }
    }
}

struct Required {
    const char* header;
    CommandId id;
};

// The commands remote control must offer, as a client would write them.
TEST(ScpiCommandTable, HoldsEveryCommandOfRemoteControl) {
    // Short forms as a client types them, with optional nodes left out (FREQ, VOLT, OUTP, DATA) or
    // given (VOLT:AMPL, OUTP:STAT, SYST:ERR:NEXT), must each reach the listed id.
    const Required required[] = {
        {"FUNC", CommandId::Function},
        {"FREQ", CommandId::Frequency},
        {"PER", CommandId::Period},
        {"VOLT", CommandId::Amplitude},
        {"VOLT:AMPL", CommandId::Amplitude},
        {"VOLT:OFFS", CommandId::Offset},
        {"VOLT:HIGH", CommandId::High},
        {"VOLT:LOW", CommandId::Low},
        {"VOLT:POL", CommandId::Polarity},
        {"FUNC:PULS:WIDT", CommandId::PulseWidth},
        {"GEN:MODE", CommandId::GenerationMode},
        {"OUTP:FILT", CommandId::Filter},
        {"OUTP", CommandId::Output},
        {"OUTP:STAT", CommandId::Output},
        {"OUTP:LOAD", CommandId::Load},
        {"BURS:STAT", CommandId::BurstState},
        {"BURS:NCYC", CommandId::BurstCycles},
        {"*TRG", CommandId::Trg},
        {"TRIG:SOUR", CommandId::TriggerSource},
        {"TRIG:SLOP", CommandId::TriggerSlope},
        {"*SAV", CommandId::Sav},
        {"*RCL", CommandId::Rcl},
        {"MEM:STAT:NAME", CommandId::StateName},
        {"MEM:STAT:SAVE", CommandId::StateSave},
        {"MEM:STAT:REC", CommandId::StateRecall},
        {"MEM:STAT:CAT", CommandId::StateCatalog},
        {"MEM:STAT:DEL", CommandId::StateDelete},
        {"MEM:FLAS:WRIT", CommandId::FlashWrite},
        {"MEM:FLAS:ERAS", CommandId::FlashErase},
        {"DATA:DAC", CommandId::DataDac},
        {"DATA", CommandId::DataArbitrary},
        {"DATA:ARB", CommandId::DataArbitrary},
        {"FUNC:ARB:SRAT", CommandId::SampleRate},
        {"SWE:STAT", CommandId::SweepState},
        {"FREQ:STAR", CommandId::FrequencyStart},
        {"FREQ:STOP", CommandId::FrequencyStop},
        {"SWE:TIME", CommandId::SweepTime},
        {"SWE:SPAC", CommandId::SweepSpacing},
        {"BURS:INT:PER", CommandId::BurstPeriod},
        {"MMEM:LOAD:DATA", CommandId::LoadData},
        {"SYST:ERR", CommandId::SystemError},
        {"SYST:ERR:NEXT", CommandId::SystemError},
        {"SYST:ERR:COUN", CommandId::SystemErrorCount},
        {"SYST:VERS", CommandId::SystemVersion},
        {"*IDN", CommandId::Idn},
        {"*RST", CommandId::Rst},
        {"*CLS", CommandId::Cls},
        {"*ESE", CommandId::Ese},
        {"*ESR", CommandId::Esr},
        {"*OPC", CommandId::Opc},
        {"*WAI", CommandId::Wai},
        {"*STB", CommandId::Stb},
        {"*SRE", CommandId::Sre},
        {"*TST", CommandId::Tst},
    };
    for (const Required& r : required) {
        std::vector<std::string> texts;
        std::stringstream stream(r.header);
        // Splits at each ':'; "*IDN" has no colon and stays one node.
        for (std::string node; std::getline(stream, node, ':');) {
            texts.push_back(node);
        }
        std::vector<scpi::HeaderNode> nodes;
        for (const std::string& text : texts) {
            // -1 because no suffix is written on any node.
            nodes.push_back({text, -1});
        }
        const scpi::LookupResult found = scpi::FindCommand(nodes);
        ASSERT_EQ(found.status, scpi::Lookup::Found) << r.header;
        EXPECT_EQ(found.entry->id, r.id) << r.header;
    }
}

TEST(ScpiCommandTable, MarkdownTableHasOneWellFormedRowPerCommand) {
    const std::string table = scpi::CommandTableMarkdown();
    std::vector<std::string> lines;
    std::stringstream stream(table);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    // One line per command plus the header line and the separator line.
    ASSERT_EQ(lines.size(), scpi::CommandTable().size() + 2);
    for (const std::string& line : lines) {
        int cells = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // A bar counts as a cell border unless a backslash stands right before it.
            cells += line[i] == '|' && (i == 0 || line[i - 1] != '\\') ? 1 : 0;
        }
        EXPECT_EQ(cells, 7) << line; // six columns, bars inside cells escaped
    }
    // One row given whole: both forms in code spans, the escaped value column, then the unit.
    EXPECT_NE(table.find("| `[SOURce[1]:]FREQuency[:CW]`, `[SOURce[1]:]FREQuency[:CW]? "
                         "[MINimum\\|MAXimum]` | `<frequency>\\|MIN\\|MAX\\|DEF` | HZ |"),
              std::string::npos);
    // Outside code spans "<" is an entity, or "<code>" would be read as HTML.
    EXPECT_NE(table.find("| &lt;code&gt;,\"&lt;text&gt;\"; 0,\"No error\" when empty |"),
              std::string::npos);
}

TEST(ScpiCommandTable, HelpTextShowsEveryForm) {
    const std::string help = scpi::CommandHelpText();
    std::stringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("      ")) { // the wrapped text; the forms stay whole
            // Wrapped description lines stay within 78 characters.
            EXPECT_LE(line.size(), 78u) << line;
        }
    }
    for (const CommandEntry& entry : scpi::CommandTable()) {
        for (const std::string& form : {scpi::SetSyntax(entry), scpi::QuerySyntax(entry)}) {
            if (!form.empty()) {
                // Each form appears whole on a line of its own, after two spaces.
                EXPECT_NE(help.find("  " + form + "\n"), std::string::npos) << form;
            }
        }
    }
    // LOAD takes INF besides MIN, MAX and DEF, and a name is written in quotes after the position.
    EXPECT_EQ(scpi::SetSyntax(scpi::EntryOf(CommandId::Load)),
              "OUTPut[1]:LOAD <load>|MIN|MAX|DEF|INF");
    EXPECT_EQ(scpi::SetSyntax(scpi::EntryOf(CommandId::StateName)),
              "MEMory:STATe:NAME <position>,\"<name>\"");
    EXPECT_EQ(scpi::QuerySyntax(scpi::EntryOf(CommandId::Options)), "*OPT?");
    // A command with only a query form has an empty set syntax, and its query shows no parameter.
    EXPECT_EQ(scpi::SetSyntax(scpi::EntryOf(CommandId::Options)), "");
    EXPECT_EQ(scpi::SetSyntax(scpi::EntryOf(CommandId::High)),
              "[SOURce[1]:]VOLTage:HIGH <high level>|MIN|MAX|DEF");
}

} // namespace
