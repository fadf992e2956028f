/*
 * Gathers every subsystem's binding rows into one table indexed by command id, and resolves the
 * numeric parameter of a limited set. FindBinding builds the table on its first call and returns
 * null for ids beyond the table or without a row. LimitedValue turns MIN, MAX, DEF and INF into
 * numbers and clamps out-of-range values, reporting an error in the reply.
 */
#include "app/remote/bindings/binding.h"

#include "app/remote/scpi/errors.h"
#include "app/remote/scpi/number_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace remote {

namespace {

// Every row by command id, made once from the subsystems' lists.
std::vector<const Binding*> MakeIndex() {
    std::vector<const Binding*> index;
    for (const std::span<const Binding> rows :
         {CommonBindings(), SourceBindings(), LevelBindings(), OutputBindings(),
          SweepBurstBindings(), DataBindings(), MemoryBindings(), ShapeBindings(),
          ModulationBindings()}) {
        for (const Binding& row : rows) {
            // The id's number is the slot, so gaps stay null, and if two rows share an id the
            // later list wins.
            const auto at = static_cast<std::size_t>(row.id);
            if (index.size() <= at) {
                index.resize(at + 1, nullptr);
            }
            index[at] = &row;
        }
    }
    return index;
}

} // namespace

const Binding* FindBinding(scpi::CommandId id) {
    // Built on the first call and kept for the rest of the program.
    static const std::vector<const Binding*> index = MakeIndex();
    const auto at = static_cast<std::size_t>(id);
    return at < index.size() ? index[at] : nullptr;
}

std::optional<double> LimitedValue(const scpi::Command& command, scpi::Reply& reply,
                                   ValueRange range, double fallback, std::string_view what) {
    const scpi::Numeric& number = command.NumberAt(0);
    double value = number.value;
    switch (number.special) {
    case scpi::Special::Minimum:
        return range.minimum;
    case scpi::Special::Maximum:
        return range.maximum;
    case scpi::Special::Default:
        // A default outside the limits is pulled in without an error: default 1000 with range
        // 0..500 gives 500.
        return std::clamp(fallback, range.minimum, range.maximum);
    case scpi::Special::Infinity:
        // INF then meets the range check below and is clamped to the maximum with -222, unless the
        // maximum is itself infinite.
        value = std::numeric_limits<double>::infinity();
        break;
    case scpi::Special::None:
        break;
    }
    // NaN fails both comparisons below, so it would slip through unless caught here.
    if (std::isnan(value)) {
        reply.Error(scpi::error::IllegalParameterValue, std::string(what) + " is not a number");
        return std::nullopt;
    }
    if (value < range.minimum || value > range.maximum) {
        const double limited = std::clamp(value, range.minimum, range.maximum);
        reply.Error(scpi::error::DataOutOfRange,
                    std::string(what) + " limited to " + scpi::FormatNr3(limited));
        // The clamped value is still returned, so the set goes ahead after the error: range 0..10
        // and value 12 set 10.
        return limited;
    }
    return value;
}

} // namespace remote
