#pragma once
// A folder of a benchmark run's own for spawning the built program: the registry of
// the built components, the settings (the simulated PCI board) and the simulator's
// output, with the environment that points the program at them. The including
// target defines the library paths (UNDULAN_LIBRARY, ...) as compile definitions.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace bench {

class ProgramFolder {
public:
    // Without the tuner the program restarts the output without the tuner's pause.
    enum class Tuner { Registered, LeftOut };

    // `memory`: the simulated boards' memory in samples (0: their default).
    explicit ProgramFolder(const char* prefix, Tuner tuner = Tuner::Registered,
                           int64_t memory = 0) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        std::filesystem::create_directories(folder_ / "sim");
        struct Component {
            const char* category;
            const char* name;
            const char* library;
        };
        const Component components[] = {
            {"Base library", "UndulaN", UNDULAN_LIBRARY},
            {"Base library", "NIVELL", NIVELL_LIBRARY},
            {"Base library", "LUPEX", LUPEX_LIBRARY},
            {"Drivers", "KORD77PCI", KORD77PCI_LIBRARY},
            {"Drivers", "KORD77USB", KORD77USB_LIBRARY},
            {"Drivers", "KORD77ISA", KORD77ISA_LIBRARY},
        };
        std::ofstream registry(folder_ / "registry.reg");
        for (const Component& c : components) {
            if (tuner == Tuner::LeftOut && std::string(c.name) == "NIVELL")
                continue;
            registry << "[SOFTWARE\\Quorvel LTD\\" << c.category << "\\1.0\\" << c.name << "]\n"
                     << "\"path\"=\"" << c.library << "\"\n\n";
        }
        std::ofstream(folder_ / "generator.cfg") << "DeviceName = \"KORD77PCI\"\n";
        ::setenv("QUORVEL_REGISTRY", (folder_ / "registry.reg").c_str(), 1);
        ::setenv("KORD77_SIM_OUT", (folder_ / "sim").c_str(), 1);
        if (memory > 0) {
            std::ofstream(folder_ / "board.cfg") << "memory = " << memory << "\n";
            ::setenv("KORD77_SIM_CONFIG", (folder_ / "board.cfg").c_str(), 1);
        } else {
            ::unsetenv("KORD77_SIM_CONFIG");
        }
        ::unsetenv("KORD77_SIM_STATE");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ~ProgramFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // Where the program is to be copied (or named) so that it keeps its settings here.
    std::string ProgramPath() const { return (folder_ / "generator").string(); }
    std::filesystem::path Path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

} // namespace bench
