/*
 * Takes the program's own options out of argv in place, compacting the rest for Qt, and builds the
 * usage text. TakeProgramOptions walks the arguments once and sets ProgramOptions fields, with
 * ParseRemote splitting the value of --remote. A bad value or an unknown long option stops the
 * walk at once, leaving error set and argc unchanged. LeftoverArguments joins whatever Qt left
 * afterwards, and UsageText ends with the remote command help.
 */
#include "app/program_options.h"

#include "app/remote/scpi/command_help.h"

#include <cstring>

namespace {

// "[ADDRESS:]PORT", ADDRESS possibly an IPv6 address in brackets.
bool ParseRemote(const std::string& text, ProgramOptions& options) {
    std::string address = options.remoteAddress;
    std::string port = text;
    // The last colon splits the text, so "[::1]:5025" gives "[::1]" and "5025" before the brackets
    // are stripped.
    const std::size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        address = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (address.size() >= 2 && address.front() == '[' && address.back() == ']') {
            address = address.substr(1, address.size() - 2);
        }
        // ":5025" is refused rather than taken as the default address.
        if (address.empty()) {
            return false;
        }
    }
    // The digits-only check refuses signs, blanks and hexadecimal, and the five-digit cap keeps
    // stoi within int; 0 passes and means any free port.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int value = std::stoi(port);
    // 99999 passes the length check and is refused here.
    if (value > 65535) {
        return false;
    }
    // The options change only when the whole text is valid.
    options.remoteAddress = address;
    options.remotePort = value;
    return true;
}

} // namespace

ProgramOptions TakeProgramOptions(int& argc, char** argv) {
    ProgramOptions options;
    // kept is the next free slot of the compacted argv; argv[0] stays where it is.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            options.help = true;
        } else if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-v") == 0) {
            options.version = true;
        } else if (std::strcmp(argument, "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(argument, "--remote") == 0) {
            // The next argument is taken as the value even if it starts with a dash.
            if (i + 1 >= argc || !ParseRemote(argv[i + 1], options)) {
                options.error = "--remote wants [ADDRESS:]PORT";
                return options;
            }
            options.remote = true;
            // Skips the value just consumed.
            ++i;
        } else if (std::strcmp(argument, "--remote-allow") == 0 ||
                   std::strcmp(argument, "--remote-folder") == 0) {
            const bool allow = std::strcmp(argument, "--remote-allow") == 0;
            if (i + 1 >= argc) {
                options.error = allow ? "--remote-allow wants a list of hosts or networks"
                                      : "--remote-folder wants a folder";
                return options;
            }
            (allow ? options.remoteAllow : options.remoteFolder) = std::string(argv[++i]);
        } else if (std::strcmp(argument, "--remote-any-file") == 0) {
            options.remoteAnyFile = true;
        } else if (std::strncmp(argument, "--", 2) == 0 && std::strchr(argument, '=') == nullptr) {
            // Long options are all the program's: one it does not know is refused.
            // (Qt's own take a single dash.)
            options.error = std::string("unknown option ") + argument;
            return options;
        } else {
            // Short options and "--name=value" forms stay, in their order, for Qt to take.
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // kept never exceeds the original argc, so this slot exists and argv keeps its null
    // terminator.
    argv[argc] = nullptr;
    return options;
}

std::string LeftoverArguments(int argc, char** argv) {
    std::string left;
    for (int i = 1; i < argc; ++i) {
        // Joins the arguments with single spaces, giving an empty string when none are left.
        left += (left.empty() ? "" : " ") + std::string(argv[i]);
    }
    return left;
}

std::string UsageText(const std::string& defaultRegistry) {
    // The registry default is spliced into the environment section, and the SCPI command help
    // closes the text.
    return "Usage: generator [--help | --version] [--headless] [--remote [ADDRESS:]PORT]\n"
           "                 [--remote-allow LIST] [--remote-folder DIR] [--remote-any-file]\n"
           "                 [Qt options]\n"
           "Controls the arbitrary-waveform signal generator board.\n"
           "\n"
           "  -h, --help               print this help and exit\n"
           "  -v, --version            print the version and exit\n"
           "  --headless               show no window and need no display (for lab servers\n"
           "                           and tests; with --remote a network instrument)\n"
           "  --remote [ADDRESS:]PORT  remote control over SCPI (raw TCP socket) at PORT\n"
           "                           (0: any free port) on ADDRESS (default 127.0.0.1:\n"
           "                           the loopback only). Prints \"remote: listening on\n"
           "                           ADDRESS:PORT\" once it listens.\n"
           "  --remote-allow LIST      the hosts and networks that may connect, e.g.\n"
           "                           192.168.1.0/24,10.0.0.5 (addresses, not names; the\n"
           "                           loopback always may). Listening beyond the loopback\n"
           "                           needs it: there is no authentication or encryption,\n"
           "                           so prefer an SSH tunnel to the loopback port.\n"
           "                           Default: the settings' RemoteAllow.\n"
           "  --remote-folder DIR      the remote data folder: the only files remote\n"
           "                           clients may load, list, store and delete (MMEMory).\n"
           "                           Default: the settings' RemoteFolder, else\n"
           "                           $XDG_DATA_HOME/generator/remote\n"
           "                           (~/.local/share/generator/remote)\n"
           "  --remote-any-file        let remote clients load any file this user can read\n"
           "                           (MMEMory:LOAD:DATA with absolute paths); warns\n"
           "\n"
           "Qt's own options (-platform offscreen, -display :1, ...) are accepted.\n"
           "\n"
           "Environment:\n"
           "  QUORVEL_REGISTRY      component registry file (default " +
           defaultRegistry +
           ")\n"
           "  KORD77_SIM_CONFIG     settings file of the simulated boards: which board it\n"
           "                        is and its memory, clocks, attenuators, ... (key =\n"
           "                        value lines, e.g. \"memory = 16777216\"; see\n"
           "                        plugins/board-sim/README.md)\n"
           "  KORD77_SIM_OUT        folder of the simulated board's play records\n"
           "  XDG_CONFIG_HOME       where generator.cfg and generator.sav live when the\n"
           "                        program's folder is not writable (default ~/.config)\n"
           "  GENERATOR_SCREENSHOT  PNG file written with the main window once shown\n"
           "\n"
           "Remote commands:\n" +
           scpi::CommandHelpText();
}
