/*
 * Decides whether a file, and the folders that decide what its path leads to, can be changed only
 * by root or the effective user, and opens such a file so that the file checked is the file used.
 * TrustProblem applies the owner, world-write and group-write rules to one stat result, asking the
 * group database through IsPrivateGroup. OpenTrusted walks an absolute path one name at a time
 * from a descriptor of "/", expands symbolic links by hand into its queue of remaining names, and
 * checks the folder of every link, the final file and its folder on descriptors it holds.
 * UntrustedFileReason runs the same walk and keeps only an Untrusted verdict.
 */
#include "component/file_trust.h"
#include "component/descriptor.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quorvel {

namespace {

std::string UserName(uid_t user) {
    // If the entry does not fit this buffer, getpwuid_r fails and the empty name is returned, so
    // callers print the bare number.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    return {};
}

std::string GroupName(gid_t group) {
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
        return found->gr_name;
    }
    return {};
}

// Root's group, or the user's own group of the same name, with no other member
// listed. (Users whose primary group it is are not listed as members; for these two
// kinds of group that is root or the user.)
bool IsPrivateGroup(gid_t group, uid_t user) {
    // A larger buffer than GroupName's, since the entry carries its member list; a group that
    // cannot be read counts as not private.
    std::vector<char> buffer(65536);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        return false;
    }
    const std::string userName = UserName(user);
    const std::string groupName = found->gr_name;
    // Group 0 passes by id; any other must bear the user's own name: user "op" with group "op"
    // goes on, group "staff" fails here.
    if (group != 0 && (userName.empty() || groupName != userName)) {
        return false;
    }
    // Listed members may only be root or the user; a group with no listed members passes.
    for (char** member = found->gr_mem; member != nullptr && *member != nullptr; ++member) {
        const std::string name = *member;
        if (name != "root" && name != userName) {
            return false;
        }
    }
    return true;
}

std::string Described(uid_t user) {
    const std::string name = UserName(user);
    return std::to_string(user) + (name.empty() ? std::string() : " (" + name + ")");
}

std::string Joined(const std::string& folder, const std::string& name) {
    // Avoids a doubled slash at the root: ("/", "etc") gives "/etc", ("/etc", "x") gives "/etc/x".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string ParentOf(const std::string& folder) {
    const std::size_t slash = folder.rfind('/');
    // ParentOf("/a/b") is "/a"; both "/a" and "/" give "/", as ".." at the root stays at the root.
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

// The names of `path` after the first `/`, in order ("." and empty names dropped).
std::deque<std::string> NamesOf(const std::string& path) {
    std::deque<std::string> names;
    std::size_t start = 0;
    // `<=` takes the name after the last slash too: "/a//b/" yields "a" and "b". ".." is kept for
    // the caller to resolve.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        std::string name = path.substr(start, end - start);
        if (!name.empty() && name != ".") {
            names.push_back(std::move(name));
        }
        start = end + 1;
    }
    return names;
}

// Empty when the opened file `fd` passes, else "<subject> <reason>".
std::string CheckDescriptor(int fd, const std::string& subject, const TrustContext& context) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return subject + " cannot be checked (" + std::strerror(errno) + ")";
    }
    const std::string problem =
        TrustProblem(FileOwnership{status.st_uid, status.st_gid, status.st_mode}, context);
    return problem.empty() ? std::string() : subject + " " + problem;
}

// Most links followed before a chain counts as a loop (as the kernel's limit).
constexpr int kMaxLinks = 40;

} // namespace

TrustContext TrustContext::ForThisProcess() {
    return TrustContext{::geteuid(), IsPrivateGroup};
}

std::string TrustProblem(const FileOwnership& file, const TrustContext& context) {
    // Any owner but root (0) or the effective user fails first, whatever the mode.
    if (file.owner != 0 && file.owner != context.user) {
        return "belongs to user " + Described(file.owner);
    }
    // On a folder with the sticky bit only a file's owner can remove or rename it, so world and
    // group write bits are then allowed.
    const bool stickyFolder = S_ISDIR(file.mode) && (file.mode & S_ISVTX) != 0;
    if ((file.mode & S_IWOTH) != 0 && !stickyFolder) {
        return "is writable by everyone";
    }
    // With no privateGroup callback every group-writable file fails: mode 0664 in group "staff"
    // gives "is writable by group staff".
    if ((file.mode & S_IWGRP) != 0 && !stickyFolder &&
        (context.privateGroup == nullptr || !context.privateGroup(file.group, context.user))) {
        const std::string name = GroupName(file.group);
        return "is writable by group " + (name.empty() ? std::to_string(file.group) : name);
    }
    return {};
}

TrustedFile OpenTrusted(const std::string& path, const std::string& what) {
    TrustedFile result;
    const auto fail = [&](TrustedFile::Status status, std::string reason) {
        result.status = status;
        result.reason = std::move(reason);
        return result;
    };
    if (path.empty() || path.front() != '/') {
        return fail(TrustedFile::Status::Unusable, what + " path " + path + " is not absolute");
    }
    const TrustContext context = TrustContext::ForThisProcess();
    const auto refuse = [&](const std::string& problem) {
        return fail(TrustedFile::Status::Untrusted,
                    what + " " + path + " is refused: " + problem +
                        " (only root or the user running the program may be able to change it)");
    };
    const auto failed = [&](const std::string& name) {
        const int error = errno;
        return fail(error == ENOENT ? TrustedFile::Status::Missing : TrustedFile::Status::Unusable,
                    "cannot open " + what + " " + path + ": " + name + ": " + std::strerror(error));
    };

    // Every later name is opened relative to the held folder descriptor, so renaming a folder
    // already entered cannot redirect the rest of the walk.
    Descriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string folderPath = "/";
    std::deque<std::string> names = NamesOf(path);
    int links = 0;
    while (!names.empty()) {
        const std::string name = names.front();
        names.pop_front();
        if (name == "..") {
            // The kernel resolves ".." from the held folder while folderPath is trimmed to match,
            // so a failure names the parent.
            folder.Reset(::openat(folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            folderPath = ParentOf(folderPath);
            if (folder.Get() < 0) {
                return failed(folderPath);
            }
            continue;
        }
        const std::string entryPath = Joined(folderPath, name);
        // O_PATH with O_NOFOLLOW opens the entry itself, even a link, without following it, so
        // fstat sees its own type.
        Descriptor entry(::openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (entry.Get() < 0 || ::fstat(entry.Get(), &status) != 0) {
            return failed(entryPath);
        }
        if (S_ISLNK(status.st_mode)) {
            // Whoever can change the link's folder chooses where it leads.
            if (std::string problem = CheckDescriptor(
                    folder.Get(), "the folder " + folderPath + " of the link " + entryPath,
                    context);
                !problem.empty()) {
                return refuse(problem);
            }
            // Counts every link of the whole chain; the 41st fails with ELOOP and is reported
            // Unusable.
            if (++links > kMaxLinks) {
                errno = ELOOP;
                return failed(entryPath);
            }
            std::string target(PATH_MAX, '\0');
            // An empty name makes readlinkat read the link the O_PATH descriptor refers to; a
            // result that fills the whole buffer may be cut short and is refused.
            const ssize_t length = ::readlinkat(entry.Get(), "", target.data(), target.size());
            if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
                return failed(entryPath);
            }
            target.resize(static_cast<std::size_t>(length));
            // The target's names go before the remaining ones: for "/opt/lib/x.so" with "lib"
            // linking to "../share/lib", the queue becomes "..", "share", "lib", "x.so" with the
            // folder still /opt. A relative target resolves from the link's folder; an absolute
            // one restarts at "/".
            std::deque<std::string> rest = NamesOf(target);
            rest.insert(rest.end(), names.begin(), names.end());
            names = std::move(rest);
            if (target.front() == '/') {
                folder.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                folderPath = "/";
            }
            continue;
        }
        // Every name but the last must be a folder, whose descriptor becomes the one later names
        // resolve in.
        if (!names.empty()) {
            if (!S_ISDIR(status.st_mode)) {
                errno = ENOTDIR;
                return failed(entryPath);
            }
            folder.Reset(entry.Release());
            folderPath = entryPath;
            continue;
        }
        // The file itself: opened for reading (without blocking on a FIFO) from the
        // folder that holds it, and checked on that descriptor.
        if (!S_ISREG(status.st_mode)) {
            return fail(TrustedFile::Status::Unusable,
                        what + " " + path + " is not a regular file");
        }
        // O_NOFOLLOW again: an entry swapped for a link since the O_PATH open makes this open fail
        // rather than follow it.
        Descriptor file(::openat(folder.Get(), name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat opened {};
        if (file.Get() < 0 || ::fstat(file.Get(), &opened) != 0) {
            return failed(entryPath);
        }
        // Same device and inode as the entry inspected in the walk, so the checks below concern
        // the file seen there.
        if (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino ||
            !S_ISREG(opened.st_mode)) {
            return fail(TrustedFile::Status::Unusable,
                        what + " " + path + " changed while it was opened");
        }
        // "it" when no link was followed, else the resolved name, e.g. "its target
        // /opt/real/x.so".
        const std::string subject = entryPath == path ? "it" : "its target " + entryPath;
        if (std::string problem = CheckDescriptor(file.Get(), subject, context); !problem.empty()) {
            return refuse(problem);
        }
        if (std::string problem =
                CheckDescriptor(folder.Get(), "its folder " + folderPath, context);
            !problem.empty()) {
            return refuse(problem);
        }
        result.status = TrustedFile::Status::Ok;
        // Ownership of the descriptor passes to the caller; the folder descriptor closes on
        // return.
        result.fd = file.Release();
        result.real = entryPath;
        return result;
    }
    // The names ran out before any file was reached: the path named only folders, as "/" or
    // "/etc/.." do.
    errno = EISDIR;
    return failed(path);
}

std::string UntrustedFileReason(const std::string& path, const std::string& what) {
    std::string absolute = path;
    if (!path.empty() && path.front() != '/') {
        char here[PATH_MAX];
        // Without a current folder the path cannot be made absolute, and no objection is raised.
        if (::getcwd(here, sizeof here) == nullptr) {
            return {};
        }
        absolute = Joined(here, path);
    }
    TrustedFile file = OpenTrusted(absolute, what);
    if (file.fd >= 0) {
        ::close(file.fd);
    }
    // Missing and Unusable give an empty answer, leaving the caller's own open to fail on its own.
    return file.status == TrustedFile::Status::Untrusted ? file.reason : std::string();
}

} // namespace quorvel
