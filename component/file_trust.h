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
// A symbolic link is followed; the folder of the link and the folder of the file
// it names are both checked. Access control lists are not looked at.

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

// Empty when the file at `path`, its folder and (for a link) the link's folder
// may be trusted, or when there is no file at `path` (opening it fails on its
// own); else a sentence that names the file, what is wrong and with what ("registry
// file /etc/quorvel/registry.reg is refused: its folder /etc/quorvel is writable by
// everyone ..."). `what` names the kind of file ("registry file", "component library").
std::string UntrustedFileReason(const std::string& path, const std::string& what);

} // namespace quorvel
