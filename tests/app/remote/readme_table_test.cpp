// The README's table of remote commands is the program's command table as it is:
// a command added, changed or removed without the README shows here.

#include "app/remote/scpi/command_help.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(ReadmeTable, IsTheCommandTable) {
    std::ifstream in(README_FILE);
    const std::string readme((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const std::string begin = "<!-- scpi-table -->\n";
    const std::string end = "<!-- /scpi-table -->";
    const std::size_t from = readme.find(begin);
    const std::size_t to = readme.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(readme.substr(from + begin.size(), to - from - begin.size()),
              scpi::CommandTableMarkdown())
        << "regenerate the table between the markers from scpi::CommandTableMarkdown()";
}

} // namespace
