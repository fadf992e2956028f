#include "app/remote/scpi/command_help.h"

namespace scpi {

namespace {

// A table cell: "|" escaped; outside code spans "<" and ">" as entities, so that
// "<code>" is not read as HTML.
std::string MarkdownCell(std::string_view text) {
    std::string cell;
    bool code = false;
    for (const char c : text) {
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
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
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

std::string Parameters(const CommandSpec& spec) {
    std::string text;
    for (const ParameterSpec& parameter : spec.parameters) {
        if (parameter.kind == ParameterKind::None) {
            continue;
        }
        text += text.empty() ? "" : ",";
        text += ParameterSyntax(parameter);
    }
    return text;
}

std::string_view UnitOf(const CommandSpec& spec) {
    for (const ParameterSpec& parameter : spec.parameters) {
        if (parameter.unit != Unit::None) {
            return UnitSuffix(parameter.unit);
        }
    }
    return {};
}

} // namespace

std::string ParameterSyntax(const ParameterSpec& parameter) {
    const std::string name(parameter.name);
    std::string text;
    switch (parameter.kind) {
    case ParameterKind::Number:
    case ParameterKind::Integer:
        text = "<" + name + ">";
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
    case ParameterKind::None:
        break;
    }
    if ((parameter.flags & accept::Optional) != 0 && !text.empty()) {
        text = "[" + text + "]";
    }
    return text;
}

std::string SetSyntax(const CommandSpec& spec) {
    if (spec.access == Access::Query) {
        return {};
    }
    const std::string parameters = Parameters(spec);
    return std::string(spec.pattern) + (parameters.empty() ? "" : " " + parameters);
}

std::string QuerySyntax(const CommandSpec& spec) {
    if (spec.access == Access::Set) {
        return {};
    }
    std::string text = std::string(spec.pattern) + "?";
    if (spec.queryParameter.kind != ParameterKind::None) {
        text += " " + ParameterSyntax(spec.queryParameter);
    }
    return text;
}

std::string CommandTableMarkdown() {
    std::string text =
        "| Command | Parameters | Unit | Query returns | Front panel | Description |\n"
        "|---|---|---|---|---|---|\n";
    for (const CommandSpec& spec : CommandTable()) {
        std::string command = "`" + std::string(spec.pattern) + "`";
        if (spec.access == Access::Query) {
            command = "`" + QuerySyntax(spec) + "`";
        } else if (spec.access == Access::SetQuery) {
            command += ", `" + QuerySyntax(spec) + "`";
        }
        const std::string parameters = Parameters(spec);
        text += "| " + MarkdownCell(command) + " | " +
                MarkdownCell(parameters.empty() ? "" : "`" + parameters + "`") + " | " +
                MarkdownCell(UnitOf(spec)) + " | " + MarkdownCell(spec.returns) + " | " +
                MarkdownCell(spec.panel) + " | " + MarkdownCell(spec.description) + " |\n";
    }
    return text;
}

std::string CommandHelpText() {
    std::string text;
    for (const CommandSpec& spec : CommandTable()) {
        const std::string set = SetSyntax(spec);
        const std::string query = QuerySyntax(spec);
        if (!set.empty()) {
            text += "  " + set + "\n";
        }
        if (!query.empty()) {
            text += "  " + query + "\n";
        }
        std::string about(spec.description);
        const std::string_view unit = UnitOf(spec);
        if (!unit.empty()) {
            about += " (" + std::string(unit) + ")";
        }
        about += ".";
        if (!spec.returns.empty()) {
            about += " Query: " + std::string(spec.returns) + ".";
        }
        if (spec.panel != "-") {
            about += " Front panel: " + std::string(spec.panel) + ".";
        }
        text += Wrapped(about, "      ", 72);
    }
    return text;
}

} // namespace scpi
