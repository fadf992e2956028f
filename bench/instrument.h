/*
 * Spawns a copy of the generator program with --headless --remote 0 out of a ProgramFolder, reads
 * the first line of its standard output to learn the address it listens on, and connects a
 * TCP_NODELAY client that Send, Line and Query hand on to. The constructor times the span from the
 * spawn to that line. ResidentBytes and CpuSeconds read the child's /proc files and so only give
 * figures while the child runs. Stop closes the socket, then signals and reaps the child; both the
 * constructor's failure paths and the destructor use it.
 */
#pragma once
// The built program started as a network instrument (--headless --remote 0) on the
// simulated PCI board in a folder of its own, driven by one client socket; ended
// with SIGTERM as a lab server is. The including target defines GENERATOR_PROGRAM
// and the component paths (program_folder.h).

#include "bench/line_socket.h"
#include "bench/program_folder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

class Instrument {
public:
    // `memory`: the board's memory in samples (0: the simulated board's default).
    explicit Instrument(int64_t memory = 0,
                        ProgramFolder::Tuner tuner = ProgramFolder::Tuner::LeftOut)
        : folder_("instrument-bench", tuner, memory) {
        // copy_file with default options throws if the target already exists, so each folder takes
        // the program once.
        std::filesystem::copy_file(GENERATOR_PROGRAM, folder_.ProgramPath());
        int out[2];
        if (::pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child the pipe's write end becomes standard output, and the read end is closed
        // there so the child holds only the writer.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string program = folder_.ProgramPath();
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("--headless"),
                                const_cast<char*>("--remote"), const_cast<char*>("0"), nullptr};
        ::unsetenv("DISPLAY");
        const auto begun = std::chrono::steady_clock::now();
        const int spawned = posix_spawn(&child_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            throw std::runtime_error("the program did not start");
        }
        std::string line;
        char c = 0;
        // Reading one byte at a time consumes nothing past the first line; the loop stops at a
        // line feed, at end of file or on a read error.
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        // The time covers the spawn, the program's start and this read, so it includes the pipe's
        // latency.
        toListening_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        ::close(out[0]);
        std::smatch found;
        const std::regex listening("remote: listening on ([0-9.]+):([0-9]+)");
        if (!std::regex_search(line, found, listening)) {
            Stop();
            throw std::runtime_error("no listening line: " + line);
        }
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(std::stoi(found[2])));
        ::inet_pton(AF_INET, found[1].str().c_str(), &address.sin_addr);
        // The socket goes to socket_ before connect so that Stop closes it when the connect fails.
        socket_.Reset(client);
        if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            Stop();
            throw std::runtime_error("no connection to " + line);
        }
    }
    ~Instrument() { Stop(); }
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    // Seconds from the spawn to the line "remote: listening on ...".
    double SecondsToListening() const { return toListening_; }
    pid_t Pid() const { return child_; }

    void Send(const std::string& bytes) { socket_.Send(bytes); }
    std::string Line() { return socket_.Line(); }
    std::string Query(const std::string& command) { return socket_.Query(command); }

    // Resident memory of the program, bytes (VmRSS).
    int64_t ResidentBytes() const {
        std::ifstream status("/proc/" + std::to_string(child_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            // A line such as "VmRSS:    5120 kB" yields 5120 (stoll skips the spaces and stops at
            // " kB"), giving 5242880 bytes; -1 means no such line or an unreadable file.
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stoll(line.substr(6)) * 1024;
        }
        return -1;
    }

    // Processor time the program used so far, all its threads (ended ones included),
    // seconds, in clock ticks.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(child_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The last ')' is searched because the command name in parentheses may itself hold spaces
        // or ')'; close + 2 skips ") ", so the first field read is field 3.
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            return -1;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14 || i == 15) // utime, stime
                ticks += std::stod(field);
        }
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

private:
    void Stop() {
        socket_.Close();
        if (child_ > 0) {
            ::kill(child_, SIGTERM);
            int status = 0;
            ::waitpid(child_, &status, 0);
        }
        // Zeroing the pid makes a second Stop, such as the destructor after a failed constructor,
        // leave the process alone.
        child_ = 0;
    }

    ProgramFolder folder_;
    pid_t child_ = 0;
    LineSocket socket_;
    double toListening_ = 0;
};

} // namespace bench
