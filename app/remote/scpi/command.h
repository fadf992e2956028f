#pragma once
// One parsed command as the instrument receives it: the table entry, set or query,
// and the parameters converted to the kinds the table gives them.

#include "app/remote/scpi/command_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace scpi {

// MIN, MAX, DEF and INF of a numeric parameter: the instrument resolves them (its
// limits, its default); `value` is then 0 (infinity for Infinity).
enum class Special { None, Minimum, Maximum, Default, Infinity };

struct Numeric {
    double value = 0; // in the base unit (Hz, s, V, ohm); whole for Integer parameters
    Special special = Special::None;

    bool operator==(const Numeric&) const = default;
};

// The index of the chosen option in the table's options (FUNCtion SQU -> 1).
struct Choice {
    std::size_t index = 0;

    bool operator==(const Choice&) const = default;
};

// std::monostate: an optional parameter that was left out.
using Value = std::variant<std::monostate, Numeric, bool, Choice, std::string, std::vector<int16_t>,
                           std::vector<float>>;

struct Command {
    const CommandEntry* entry = nullptr;
    CommandId id{};
    bool query = false;
    std::string header;            // as received, with the path put in front
    std::vector<Value> parameters; // one per parameter of the set or query form

    // Typed access; the kind asked for is the one the table gives the parameter at
    // `index` (Number and Integer: Numeric; Codes: int16 vector; Samples: float
    // vector). A mismatch is a programming error and throws std::bad_variant_access.
    bool Has(std::size_t index) const {
        return index < parameters.size() &&
               !std::holds_alternative<std::monostate>(parameters[index]);
    }
    const Numeric& NumberAt(std::size_t index) const {
        return std::get<Numeric>(parameters.at(index));
    }
    bool BooleanAt(std::size_t index) const { return std::get<bool>(parameters.at(index)); }
    std::size_t ChoiceAt(std::size_t index) const {
        return std::get<Choice>(parameters.at(index)).index;
    }
    // A String or Bytes parameter.
    const std::string& TextAt(std::size_t index) const {
        return std::get<std::string>(parameters.at(index));
    }
    const std::vector<int16_t>& CodesAt(std::size_t index) const {
        return std::get<std::vector<int16_t>>(parameters.at(index));
    }
    const std::vector<float>& SamplesAt(std::size_t index) const {
        return std::get<std::vector<float>>(parameters.at(index));
    }
};

} // namespace scpi
