// Fuzz target of the typed-value parser: any bytes as the text typed for any unit
// must parse without a crash or a read outside the text, give a finite number or
// nothing, and mean the same with blanks around it.
//
// Built as a libFuzzer program in a fuzzing tree, and as a replay test of the seeds
// in tests/fuzz/fuzz_typed_value/ (tests/CMakeLists.txt, add_fuzz_target).

#include "app/params/typed_value.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const TypedUnit unit :
         {TypedUnit::None, TypedUnit::Volt, TypedUnit::Hertz, TypedUnit::Second, TypedUnit::Ohm}) {
        const std::optional<double> value = ParseTypedValue(text, unit);
        if (value && !std::isfinite(*value)) {
            std::abort();
        }
        const std::string padded = " \t" + std::string(text) + "  ";
        const std::optional<double> again = ParseTypedValue(padded, unit);
        if (again.has_value() != value.has_value() || (value && *again != *value)) {
            std::abort();
        }
    }
    return 0;
}
