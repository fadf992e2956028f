#pragma once
// Whether a file may be trusted as code or as the list that names code: the
// component registry file and every component library are refused when anyone but
// root or the user running the program could change them, because whoever can
// change them chooses what code the program runs (as root, when root runs it).
//
// A file, and the folder that holds it, must
//   - belong to root or to the running user,
//   - not be writable by everyone (a folder with the sticky bit, such as /tmp, is
//     allowed: there nobody can replace a file they do not own),
//   - not be writable by its group, unless that group has nobody in it but root
//     and the running user: root's group, or the running user's own group of the
//     same name (Debian's user private groups).
// Symbolic links are followed; the folder of every link of the chain and the folder
// of the file it leads to are checked. Access control lists are not looked at.
//
// OpenTrusted checks exactly what it opens: it resolves the path one name at a time
// (openat with O_NOFOLLOW, links read and followed by hand), checks owner and mode on
// the descriptors it holds, and hands back a descriptor of the file, so that nobody
// can swap a link or a file between the check and the use (load a library through
// "/proc/self/fd/N", read a registry from the descriptor).

#include <string>
#include <sys/types.h>

namespace quorvel {

// What TrustProblem needs to know of one file.
struct FileOwnership {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0; // st_mode: type and permission bits
};

// Who runs the program, and whether a group holds nobody but root and that user.
struct TrustContext {
    uid_t user = 0;
    bool (*privateGroup)(gid_t group, uid_t user) = nullptr;

    // The effective user of this process and the group database.
    static TrustContext ForThisProcess();
};

// Empty when `file` passes the rules above, else the reason ("is writable by
// everyone", "belongs to user 1000 (op)", "is writable by group staff").
std::string TrustProblem(const FileOwnership& file, const TrustContext& context);

// A file opened by OpenTrusted.
struct TrustedFile {
    enum class Status { Ok, Missing, Unusable, Untrusted };
    Status status = Status::Missing;
    int fd = -1;        // Ok: a read-only descriptor of the regular file (close-on-exec)
    std::string reason; // otherwise: why (for Untrusted the sentence described below)
    std::string real;   // Ok: the file's path with every link resolved
};

// Opens the regular file at the absolute `path` when it, its folder and the folder of
// every link on the way may be trusted. Untrusted: a sentence that names the file,
// what is wrong and with what ("registry file /etc/quorvel/registry.reg is refused:
// its folder /etc/quorvel is writable by everyone ..."); `what` names the kind of
// file ("registry file", "component library"). Missing: no file at `path`. Unusable:
// not absolute, not a regular file, a link loop, or it cannot be opened. The caller
// closes `fd`.
TrustedFile OpenTrusted(const std::string& path, const std::string& what);

// The same check for a caller that opens the file itself: empty when it may be
// trusted, when there is no file at `path` (opening it fails on its own) or when it is
// not a regular file; else the sentence above. A relative path is taken from the
// current folder.
std::string UntrustedFileReason(const std::string& path, const std::string& what);

} // namespace quorvel
