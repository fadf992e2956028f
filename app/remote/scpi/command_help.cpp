/*
 * Builds the help for remote commands from CommandTable(). ParameterSyntax writes one parameter.
 * SetSyntax and QuerySyntax build an entry's two forms from it. CommandTableMarkdown lays out
 * every entry as a Markdown table row, and CommandHelpText lays each one out as indented plain
 * text. The helpers escape cells, wrap text, join the set parameters and pick the unit.
 */
#include "app/remote/scpi/command_help.h"

namespace scpi {

namespace {

// A table cell: "|" escaped; outside code spans "<" and ">" as entities, so that
// "<code>" is not read as HTML.
std::string MarkdownCell(std::string_view text) {
    std::string cell;
    bool code = false;
    for (const char c : text) {
        // The backtick flips the flag before the checks below and is itself copied. "<" and ">"
        // are left alone inside a code span, while "|" is escaped everywhere because it would end
        // the table cell.
        code = c == '`' ? !code : code;
        if (c == '|') {
            cell += "\\|";
        } else if (c == '<' && !code) {
            cell += "&lt;";
        } else if (c == '>' && !code) {
            cell += "&gt;";
        } else {
            cell += c;
        }
    }
    // An empty cell shows "-", for example for an entry with no unit.
    return cell.empty() ? "-" : cell;
}

// `text` as lines of at most `width` characters (longer words stand alone), each
// after `indent`.
std::string Wrapped(std::string_view text, std::string_view indent, std::size_t width) {
    std::string out;
    std::string line;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        // When no blank is left, the word is the whole rest of the text, and the loop ends after
        // it.
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        // Example: width 72, a line of 70 characters and a word of 3 gives 70 + 1 + 3 = 74 > 72.
        // The line is written out and the word starts the next one. An empty line takes any word,
        // so a word longer than the width still stands alone.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += std::string(indent) + line + "\n";
            line.clear();
        }
        line += line.empty() ? "" : " ";
        line += word;
    }
    if (!line.empty()) {
        out += std::string(indent) + line + "\n";
    }
    return out;
}

std::string Parameters(const CommandEntry& entry) {
    std::string text;
    for (const ParameterEntry& parameter : entry.parameters) {
        // Kind None is not shown, and commas fall only between shown parameters.
        if (parameter.kind == ParameterKind::None) {
            continue;
        }
        text += text.empty() ? "" : ",";
        text += ParameterSyntax(parameter);
    }
    return text;
}

// Only the first parameter with a unit counts.
std::string_view UnitOf(const CommandEntry& entry) {
    for (const ParameterEntry& parameter : entry.parameters) {
        if (parameter.unit != Unit::None) {
            return UnitSuffix(parameter.unit);
        }
    }
    return {};
}

} // namespace

std::string ParameterSyntax(const ParameterEntry& parameter) {
    const std::string name(parameter.name);
    std::string text;
    switch (parameter.kind) {
    case ParameterKind::Number:
    case ParameterKind::Integer:
        text = "<" + name + ">";
        // Example: a Number named freq that accepts MinMax and Default gives "<freq>|MIN|MAX|DEF",
        // or "[<freq>|MIN|MAX|DEF]" if it is also Optional.
        if ((parameter.flags & accept::MinMax) != 0) {
            text += "|MIN|MAX";
        }
        if ((parameter.flags & accept::Default) != 0) {
            text += "|DEF";
        }
        if ((parameter.flags & accept::Infinity) != 0) {
            text += "|INF";
        }
        break;
    case ParameterKind::Boolean:
        text = "ON|OFF|1|0";
        break;
    case ParameterKind::Choice:
        text = std::string(parameter.options);
        break;
    case ParameterKind::String:
        text = "\"<" + name + ">\"";
        break;
    case ParameterKind::Codes:
        text = "<block of int16>|<code>,<code>,...";
        break;
    case ParameterKind::Samples:
        text = "<block of float32>|<sample>,<sample>,...";
        break;
    case ParameterKind::Bytes:
        text = "<block>";
        break;
    case ParameterKind::Name:
        text = "<" + name + ">";
        break;
    case ParameterKind::None:
        break;
    }
    // Kind None stays empty, so it is never bracketed.
    if ((parameter.flags & accept::Optional) != 0 && !text.empty()) {
        text = "[" + text + "]";
    }
    return text;
}

std::string SetSyntax(const CommandEntry& entry) {
    // An empty string means no set form, and CommandHelpText then writes no line for it.
    if (entry.access == Access::Query) {
        return {};
    }
    const std::string parameters = Parameters(entry);
    return std::string(entry.pattern) + (parameters.empty() ? "" : " " + parameters);
}

std::string QuerySyntax(const CommandEntry& entry) {
    if (entry.access == Access::Set) {
        return {};
    }
    std::string text = std::string(entry.pattern) + "?";
    // A query form takes at most the one queryParameter, while the set form lists all parameters.
    if (entry.queryParameter.kind != ParameterKind::None) {
        text += " " + ParameterSyntax(entry.queryParameter);
    }
    return text;
}

std::string CommandTableMarkdown() {
    std::string text =
        "| Command | Parameters | Unit | Query returns | Front panel | Description |\n"
        "|---|---|---|---|---|---|\n";
    for (const CommandEntry& entry : CommandTable()) {
        std::string command = "`" + std::string(entry.pattern) + "`";
        // A query-only entry shows its query form. A set-and-query entry shows the pattern
        // followed by its query form. A set-only entry shows the pattern alone.
        if (entry.access == Access::Query) {
            command = "`" + QuerySyntax(entry) + "`";
        } else if (entry.access == Access::SetQuery) {
            command += ", `" + QuerySyntax(entry) + "`";
        }
        const std::string parameters = Parameters(entry);
        // Every cell goes through MarkdownCell, so a "|" in a description cannot split the row.
        // The parameters sit in a code span so that their "<...>" stay visible.
        text += "| " + MarkdownCell(command) + " | " +
                MarkdownCell(parameters.empty() ? "" : "`" + parameters + "`") + " | " +
                MarkdownCell(UnitOf(entry)) + " | " + MarkdownCell(entry.returns) + " | " +
                MarkdownCell(entry.panel) + " | " + MarkdownCell(entry.description) + " |\n";
    }
    return text;
}

std::string CommandHelpText() {
    std::string text;
    for (const CommandEntry& entry : CommandTable()) {
        const std::string set = SetSyntax(entry);
        const std::string query = QuerySyntax(entry);
        if (!set.empty()) {
            text += "  " + set + "\n";
        }
        if (!query.empty()) {
            text += "  " + query + "\n";
        }
        std::string about(entry.description);
        const std::string_view unit = UnitOf(entry);
        if (!unit.empty()) {
            about += " (" + std::string(unit) + ")";
        }
        about += ".";
        if (!entry.returns.empty()) {
            about += " Query: " + std::string(entry.returns) + ".";
        }
        // A panel of "-" is not mentioned in the text.
        if (entry.panel != "-") {
            about += " Front panel: " + std::string(entry.panel) + ".";
        }
        // The width of 72 counts without the six-blank indent, so a written line can reach 78
        // characters.
        text += Wrapped(about, "      ", 72);
    }
    return text;
}

} // namespace scpi
