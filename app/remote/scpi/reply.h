#pragma once
// What the instrument answers to one command: the data of a query, joined with ","
// when there are several (MEMory:STATe:CATalog? lists names), and any errors.

#include "app/remote/scpi/command_table.h"
#include "app/remote/scpi/errors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scpi {

class Reply {
public:
    explicit Reply(const CommandEntry* entry = nullptr) : entry_(entry) {}

    // One data element each.
    void Number(double value);   // NR3, round-trip digits: 1.0E+03
    void Integer(int64_t value); // NR1: 42
    void Boolean(bool value);    // 1 or 0
    // "text", with quotes doubled and control bytes as blanks; other bytes as they
    // are (user data such as saved-set names keeps its UTF-8).
    void String(std::string_view text);
    // Free text, e.g. a field of *IDN?, in ASCII (ascii_text.h); control bytes, ","
    // and ";" become blanks so that the reply keeps its fields.
    void Text(std::string_view text);
    // The short form of option `index` of the command's Choice parameter
    // (FUNCtion? -> SIN); an index outside the options queues -200 instead.
    void Option(std::size_t index);

    // Queues an error; several may be queued, with or without data.
    void Error(int code, std::string detail = {});

    bool HasData() const { return hasData_; }
    const std::string& Data() const { return data_; }
    const std::vector<ErrorEntry>& Errors() const { return errors_; }

private:
    void Element(std::string_view text);

    const CommandEntry* entry_;
    std::string data_;
    bool hasData_ = false;
    std::vector<ErrorEntry> errors_;
};

} // namespace scpi
