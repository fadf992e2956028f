#pragma once
// Runs a piece of a test as a user without privileges, so that permission cases
// (a file without read permission, a read-only folder) mean the same whoever runs the
// tests: root (as CI does) reads and writes whatever the modes say.
//
// The piece runs in a child process. Started as root, the child drops to the user
// "nobody" (its group, no supplementary groups) first; otherwise it keeps the
// caller's user. It gets a fresh folder of its own under /tmp, removed afterwards,
// and returns an empty text when every check held, else what failed; the parent
// hands that text back.

#include "tests/app/params/temp_folder.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace unprivileged {

// "" when `check` held as an unprivileged user; else what failed.
inline std::string Run(const std::function<std::string(const TempFolder& folder)>& check) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return std::string("pipe: ") + std::strerror(errno);
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return std::string("fork: ") + std::strerror(errno);
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string result;
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            const uid_t user = nobody != nullptr ? nobody->pw_uid : 65534;
            const gid_t group = nobody != nullptr ? nobody->pw_gid : 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) {
                result = std::string("cannot drop privileges: ") + std::strerror(errno);
            }
        }
        if (result.empty() && ::geteuid() == 0) {
            result = "still root";
        }
        if (result.empty()) {
            try {
                ::setenv("TMPDIR", "/tmp", 1);
                const TempFolder folder;
                result = check(folder);
            } catch (const std::exception& error) {
                result = std::string("exception: ") + error.what();
            }
        }
        const char* data = result.data();
        std::size_t left = result.size();
        while (left > 0) {
            const ssize_t n = ::write(pipeEnds[1], data, left);
            if (n <= 0) {
                break;
            }
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(result.empty() ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char chunk[512];
    ssize_t n = 0;
    while ((n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            text.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) {
        return "the unprivileged part ended abnormally: " + text;
    }
    if (WEXITSTATUS(status) != 0 && text.empty()) {
        return "the unprivileged part failed";
    }
    return text;
}

} // namespace unprivileged
