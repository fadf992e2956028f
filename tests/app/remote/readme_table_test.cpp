// The README's table of remote commands is the program's command table as it is:
// a command added, changed or removed without the README shows here.
//
// GENERATOR_WRITE_README_TABLE=1 build/tests/app/remote/readme_table_test writes the
// table into the README instead (after a change of the command table).

#include "app/remote/scpi/command_help.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(ReadmeTable, IsTheCommandTable) {
    std::string readme;
    {
        std::ifstream in(README_FILE);
        readme.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string begin = "<!-- scpi-table -->\n";
    const std::string end = "<!-- /scpi-table -->";
    const std::size_t from = readme.find(begin);
    const std::size_t to = readme.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string table = scpi::CommandTableMarkdown();
    if (std::getenv("GENERATOR_WRITE_README_TABLE") != nullptr) {
        readme.replace(from + begin.size(), to - from - begin.size(), table);
        std::ofstream out(README_FILE, std::ios::binary | std::ios::trunc);
        out << readme;
        ASSERT_TRUE(out.good());
        return;
    }
    EXPECT_EQ(readme.substr(from + begin.size(), to - from - begin.size()), table)
        << "regenerate the table: GENERATOR_WRITE_README_TABLE=1 "
        << "readme_table_test";
}

} // namespace
