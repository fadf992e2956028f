#pragma once
// The command table rendered for people: a Markdown table for the README and a
// plain text for --help. Both come from the one table the parser uses.

#include "app/remote/scpi/command_table.h"

#include <string>

namespace scpi {

// How a parameter is written: "<frequency>|MIN|MAX|DEF", "SINusoid|SQUare|...",
// "ON|OFF|1|0", "\"<name>\"", "<block>|<code>,<code>,...".
std::string ParameterSyntax(const ParameterEntry& parameter);

// The set form with its parameters ("[SOURce[1]:]FREQuency[:CW] <frequency>|MIN|MAX|DEF"),
// or "" for a query-only command.
std::string SetSyntax(const CommandEntry& entry);
// The query form with its parameter ("[SOURce[1]:]FREQuency[:CW]? [MINimum|MAXimum]"),
// or "" for a set-only command.
std::string QuerySyntax(const CommandEntry& entry);

// | Command | Parameters | Unit | Query returns | Front panel | Description |, one row
// per command, "|" inside cells escaped.
std::string CommandTableMarkdown();

// One entry per command: the set and query forms, then the description, the query's
// answer and the front-panel place, indented and wrapped to 78 columns.
std::string CommandHelpText();

} // namespace scpi
