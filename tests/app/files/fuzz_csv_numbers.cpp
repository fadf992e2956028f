// Fuzz target of the CSV number reader: any bytes as a CSV or text file, any column,
// any limit of kept values, must be read without a read outside the text and give
// what the loader relies on:
// - every kept value is a finite number, at most the limit of them, and they are
//   the first values of the same reading without a limit;
// - the rows counted are at least the values kept, and a limit changes neither the
//   rows, the columns, nor where and why the reading stopped;
// - a problem names a line of the text (1 .. its lines) and a field of at most 40
//   bytes, except UTF-16 text, which is refused whole (no line, no value).
//
// The first byte chooses the column (1 .. 8, 0 tried as 1), the second the limit
// (0 .. 255); the rest is the file.
//
// Built two ways (tests/CMakeLists.txt, add_fuzz_target): as a libFuzzer program in
// a fuzzing tree, and as a replay program that runs the seed corpus in
// tests/fuzz/fuzz_csv_numbers/ and fixed mutations of it as a test.

#include "app/files/csv_numbers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "CSV numbers fuzz: %s\n", what);
        std::abort();
    }
}

// Lines as the reader counts them: LF, CR LF and CR each end one.
int64_t LineCount(std::string_view text) {
    int64_t lines = text.empty() ? 0 : 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            lines += i + 1 < text.size() ? 1 : 0;
        }
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int column = data[0] % 9;
    const std::size_t limit = data[1];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    const CsvRead kept = ParseCsv(text, column, limit);
    const CsvRead all = ParseCsv(text, column, static_cast<std::size_t>(-1));

    Require(kept.values.size() <= limit, "more values than the limit");
    Require(kept.rows >= static_cast<int64_t>(kept.values.size()), "fewer rows than values");
    Require(all.rows == static_cast<int64_t>(all.values.size()), "unlimited values not all kept");
    Require(kept.rows == all.rows && kept.columns == all.columns && kept.problem == all.problem &&
                kept.line == all.line && kept.field == all.field && kept.names == all.names,
            "the limit changed the reading");
    for (std::size_t i = 0; i < kept.values.size(); ++i) {
        Require(std::isfinite(kept.values[i]), "a value that is not finite");
        Require(kept.values[i] == all.values[i], "kept values differ from the unlimited reading");
    }
    Require(kept.columns >= 0, "a negative column count");
    if (kept.problem == CsvProblem::Utf16) {
        // The whole text is refused: no line is named.
        Require(kept.line == 0 && kept.field.empty() && kept.values.empty(),
                "UTF-16 text read in part");
    } else if (kept.problem != CsvProblem::None) {
        Require(kept.line >= 1 && kept.line <= LineCount(text), "a problem outside the text");
        Require(kept.field.size() <= 40, "a long field kept for the message");
    } else {
        Require(kept.line == 0 && kept.field.empty(), "a line without a problem");
    }
    return 0;
}
