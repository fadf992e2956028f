/*
 * Builds the answer to one command: each typed method formats its value and hands it to Element,
 * which appends it to the data, while Error only queues entries. The session reads HasData, Data
 * and Errors once the instrument has answered.
 */
#include "app/remote/scpi/reply.h"

#include "app/remote/scpi/ascii.h"
#include "app/remote/scpi/ascii_text.h"
#include "app/remote/scpi/number_format.h"

#include <utility>

namespace scpi {

void Reply::Element(std::string_view text) {
    // hasData_, not data_.empty(), decides the comma, so an element that is empty still counts and
    // the next one gets a comma before it.
    if (hasData_) {
        data_ += ',';
    }
    data_ += text;
    hasData_ = true;
}

void Reply::Number(double value) {
    Element(FormatNr3(value));
}

void Reply::Integer(int64_t value) {
    Element(FormatNr1(value));
}

void Reply::Boolean(bool value) {
    Element(value ? "1" : "0");
}

void Reply::String(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Each quote inside is doubled, so a"b becomes "a""b".
        if (c == '"') {
            quoted += "\"\"";
        } else {
            quoted += IsAsciiControl(c) ? ' ' : c;
        }
    }
    quoted += '"';
    Element(quoted);
}

void Reply::Text(std::string_view text) {
    std::string clean = AsciiText(text);
    for (char& c : clean) {
        if (IsAsciiControl(c) || c == ',' || c == ';') {
            c = ' ';
        }
    }
    Element(clean);
}

void Reply::Option(std::size_t index) {
    if (entry_ != nullptr) {
        for (const ParameterEntry& parameter : entry_->parameters) {
            // The first Choice parameter that has more than index options answers. With no entry,
            // or no such parameter, the reply gets an Execution error instead of data.
            if (parameter.kind == ParameterKind::Choice && index < OptionCount(parameter.options)) {
                Element(ShortForm(OptionAt(parameter.options, index)));
                return;
            }
        }
    }
    Error(error::Execution, "no option " + std::to_string(index) + " to answer");
}

void Reply::Error(int code, std::string detail) {
    errors_.push_back({code, std::move(detail)});
}

} // namespace scpi
