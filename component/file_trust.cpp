#include "component/file_trust.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvel {

namespace {

std::string UserName(uid_t user) {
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
    std::vector<char> buffer(65536);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        return false;
    }
    const std::string userName = UserName(user);
    const std::string groupName = found->gr_name;
    if (group != 0 && (userName.empty() || groupName != userName)) {
        return false;
    }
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

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Empty when `path` (followed through links) passes, else "<subject> <reason>".
std::string CheckOne(const std::string& path, const std::string& subject,
                     const TrustContext& context) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return subject + " cannot be checked (" + std::strerror(errno) + ")";
    }
    const std::string problem =
        TrustProblem(FileOwnership{status.st_uid, status.st_gid, status.st_mode}, context);
    return problem.empty() ? std::string() : subject + " " + problem;
}

} // namespace

TrustContext TrustContext::ForThisProcess() {
    return TrustContext{::geteuid(), IsPrivateGroup};
}

std::string TrustProblem(const FileOwnership& file, const TrustContext& context) {
    if (file.owner != 0 && file.owner != context.user) {
        return "belongs to user " + Described(file.owner);
    }
    const bool stickyFolder = S_ISDIR(file.mode) && (file.mode & S_ISVTX) != 0;
    if ((file.mode & S_IWOTH) != 0 && !stickyFolder) {
        return "is writable by everyone";
    }
    if ((file.mode & S_IWGRP) != 0 && !stickyFolder &&
        (context.privateGroup == nullptr || !context.privateGroup(file.group, context.user))) {
        const std::string name = GroupName(file.group);
        return "is writable by group " + (name.empty() ? std::to_string(file.group) : name);
    }
    return {};
}

std::string UntrustedFileReason(const std::string& path, const std::string& what) {
    // A missing file is the caller's to report (it cannot be opened either).
    if (struct stat status{}; ::stat(path.c_str(), &status) != 0 && errno == ENOENT) {
        return {};
    }
    const TrustContext context = TrustContext::ForThisProcess();
    char resolved[PATH_MAX];
    const std::string real = ::realpath(path.c_str(), resolved) != nullptr ? resolved : path;
    std::string problem = CheckOne(real, real == path ? "it" : "its target " + real, context);
    if (problem.empty()) {
        problem = CheckOne(FolderOf(real), "its folder " + FolderOf(real), context);
    }
    if (problem.empty() && real != path) {
        problem =
            CheckOne(FolderOf(path), "the folder " + FolderOf(path) + " of the link", context);
    }
    if (problem.empty()) {
        return {};
    }
    return what + " " + path + " is refused: " + problem +
           " (only root or the user running the program may be able to change it)";
}

} // namespace quorvel
