#pragma once
// The program's own command-line options, taken out of the arguments before Qt sees
// them (Qt then takes its own, such as -platform; anything left is refused):
//   -h, --help                 the usage and the remote commands, then exit
//   -v, --version              the version, then exit
//   --headless                 no window is shown and no display is needed
//   --remote [ADDRESS:]PORT    remote control (SCPI) at PORT (0: any free port), on
//                              ADDRESS (default 127.0.0.1, the loopback only)
//   --remote-allow LIST        the hosts and networks that may connect beyond the
//                              loopback (needed to listen beyond it)
//   --remote-folder DIR        the folder of the files remote clients may name
//   --remote-any-file          remote clients may load any file of the computer

#include <optional>
#include <string>
#include <vector>

struct ProgramOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool remote = false;
    std::string remoteAddress = "127.0.0.1";
    int remotePort = 0;
    // Given on the command line: they win over the settings for this run only.
    std::optional<std::string> remoteAllow;
    std::optional<std::string> remoteFolder;
    bool remoteAnyFile = false;
    std::string error; // not empty: the arguments are wrong (exit status 2)
};

// Takes the program's options out of argv (argc shrinks); the rest stays for Qt.
ProgramOptions TakeProgramOptions(int& argc, char** argv);

// The arguments Qt left: the program's own and Qt's are gone, so any left is wrong.
std::string LeftoverArguments(int argc, char** argv);

// The usage text: the options, the environment and the remote commands.
std::string UsageText(const std::string& defaultRegistry);
