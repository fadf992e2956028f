// The program's own command-line options: what they set, what Qt is left, and the
// refusals (exit status 2 in the program).

#include "app/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs TakeProgramOptions on `arguments` (after the program name) and returns the
// options and what was left for Qt.
struct Taken {
    ProgramOptions options;
    std::vector<std::string> left;
};

// Puts a program name in front because argv[0] is skipped, as in main, and only the arguments
// after it are read back.
Taken Take(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "generator");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        // The pointers point into the strings of `arguments`, so `arguments` must stay unchanged
        // until Take returns.
        argv.push_back(argument.data());
    }
    // argv ends with a null pointer like main's argv; argc counts only the strings, e.g. 6 for
    // "generator", "-platform", "offscreen", "--headless", "-display", ":1".
    argv.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());
    Taken taken;
    taken.options = TakeProgramOptions(argc, argv.data());
    // argc is read again after the call: the expected results hold only if TakeProgramOptions
    // lowers argc and moves the arguments it leaves to the front of argv, in their order.
    for (int i = 1; i < argc; ++i) {
        taken.left.emplace_back(argv[static_cast<std::size_t>(i)]);
    }
    return taken;
}

TEST(ProgramOptions, RemoteTakesAPortAndAnOptionalAddress) {
    struct Case {
        std::vector<std::string> arguments;
        std::string address;
        int port;
    };
    for (const Case& c : {
             Case{{"--remote", "0"}, "127.0.0.1", 0},
             Case{{"--remote", "5025"}, "127.0.0.1", 5025},
             Case{{"--remote", "0.0.0.0:5555"}, "0.0.0.0", 5555},
             Case{{"--remote", "[::1]:5025"}, "::1", 5025},
             Case{{"--headless", "--remote", "192.168.1.20:65535"}, "192.168.1.20", 65535},
         }) {
        const Taken taken = Take(c.arguments);
        EXPECT_TRUE(taken.options.error.empty()) << taken.options.error;
        EXPECT_TRUE(taken.options.remote);
        EXPECT_EQ(taken.options.remoteAddress, c.address);
        EXPECT_EQ(taken.options.remotePort, c.port);
        // --remote and its value, and --headless, are taken out entirely, so nothing is left for
        // Qt.
        EXPECT_TRUE(taken.left.empty());
    }
}

TEST(ProgramOptions, QtsOwnArgumentsAreLeftForQt) {
    // Qt's single-dash options keep their values and their order around the taken --headless; ":1"
    // after -display is not read as a port.
    const Taken taken = Take({"-platform", "offscreen", "--headless", "-display", ":1"});
    EXPECT_TRUE(taken.options.error.empty());
    EXPECT_TRUE(taken.options.headless);
    EXPECT_FALSE(taken.options.remote);
    EXPECT_EQ(taken.left, (std::vector<std::string>{"-platform", "offscreen", "-display", ":1"}));
}

TEST(ProgramOptions, WrongArgumentsAreRefused) {
    for (const std::vector<std::string>& arguments : {
             // Refused: an unknown double-dash option, --remote with no value, an empty port, an
             // empty address, a port above 65535, a port with letters and a negative port.
             std::vector<std::string>{"--anything"},
             std::vector<std::string>{"--remote"},
             std::vector<std::string>{"--remote", "host:"},
             std::vector<std::string>{"--remote", ":5025"},
             std::vector<std::string>{"--remote", "65536"},
             std::vector<std::string>{"--remote", "12ab"},
             std::vector<std::string>{"--remote", "-1"},
         }) {
        EXPECT_FALSE(Take(arguments).options.error.empty()) << arguments.front();
    }
}

TEST(ProgramOptions, UsageNamesEveryOptionAndTheRemoteCommands) {
    // The registry path given to UsageText must appear in the text, as well as each option, some
    // remote commands and the environment variables.
    const std::string usage = UsageText("/etc/quorvel/registry.reg");
    for (const char* word : {"--help", "--version", "--headless", "--remote [ADDRESS:]PORT",
                             "/etc/quorvel/registry.reg", "*IDN", "FREQuency", "DATA:DAC",
                             "KORD77_SIM_CONFIG", "KORD77_SIM_OUT", "XDG_CONFIG_HOME"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
}

} // namespace
