/*
 * Gives remote commands files in one data folder: opening a file to read, listing the folder, and
 * storing or deleting a file directly in it. Names are split and checked, then opened one
 * component at a time with openat and O_NOFOLLOW from a descriptor of the folder, so neither ".."
 * nor a link leads out; with anyFile set, the system resolves any path instead. A store writes a
 * temporary file, syncs it and renames it over the name, and the catalog hides temporaries.
 * Descriptors live in RAII owners until handed to the caller or an OpenedFile.
 */
#include "app/remote/remote_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace error = scpi::error;

namespace {

// Temporary files of a store in progress start so; the catalog leaves them out.
constexpr std::string_view kTemporaryPrefix = ".upload-";

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Hands the descriptor over; the caller closes it from then on.
    int Release() { return std::exchange(fd_, -1); }
    // Closes the held descriptor before taking the next, so walking down folders keeps only one
    // open.
    void Reset(int fd) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

FileOutcome Failed(int code, std::string reason) {
    return {code, std::move(reason)};
}

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above pass, so UTF-8 names are accepted.
    return byte < 0x20 || byte == 0x7F;
}

// The components of a relative name, checked; empty with the outcome when refused.
std::vector<std::string> Components(std::string_view name, FileOutcome& outcome) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound includes the end, so a trailing slash leaves a last empty part and is refused, as
    // is a leading or doubled slash: "a/", "/a" and "a//b" all fail, while "./a" gives the one
    // part a.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty()) {
            outcome = Failed(error::FileNameError, "an empty component in " + Quoted(name));
            return {};
        }
        if (part == "..") {
            outcome =
                Failed(error::FileNameError, "\"..\" would lead out of the remote data folder");
            return {};
        }
        if (part.size() > RemoteFiles::kMaxComponent) {
            outcome = Failed(error::FileNameError, "a component longer than 255 bytes");
            return {};
        }
        if (part != ".") {
            parts.emplace_back(part);
        }
        // end is at most the size, so after the last part start passes it and the loop stops.
        start = end + 1;
    }
    if (parts.empty()) {
        // "." alone or "./." leaves no part; callers test for an empty result, not the outcome.
        outcome = Failed(error::FileNameError, Quoted(name) + " names no file");
    }
    return parts;
}

// What stands at `name` in `folder`, not following a link; ENOENT and the like as 0.
mode_t KindAt(int folder, const std::string& name) {
    struct stat status {};
    // Delete then reports any such failure as no such file.
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return 0;
    }
    return status.st_mode & S_IFMT;
}

// Why `part` (in `folder`) could not be opened.
FileOutcome OpenFailure(int folder, const std::string& part, std::string_view name, int code) {
    if (code == ENOENT) {
        return Failed(error::FileNameNotFound, "no " + Quoted(name) + " in the remote data folder");
    }
    // An O_NOFOLLOW open of a link fails with an error that does not name the link, so the entry
    // is looked at itself to say so.
    const mode_t kind = KindAt(folder, part);
    if (kind == S_IFLNK) {
        return Failed(error::FileNameError,
                      Quoted(name) + " passes a link: links are not followed");
    }
    if (code == ENOTDIR) {
        return Failed(error::FileNameError, Quoted(name) + ": " + Quoted(part) + " is no folder");
    }
    return Failed(error::FileNameError, "cannot open " + Quoted(name) + ": " + std::strerror(code));
}

// Makes `path` and its missing parents, mode 0700.
bool MakeFolders(const std::string& path) {
    // Starts after the root's slash: "/a/b" makes "/a" and then "/a/b"; a folder that is already
    // there passes.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

} // namespace

std::string DefaultRemoteFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only absolute values count; a relative one falls through to HOME, and with neither the
    // result is empty, which OpenFolder refuses.
    if (data != nullptr && data[0] == '/') {
        return std::string(data) + "/generator/remote";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/generator/remote";
    }
    return {};
}

// --- OpenedFile ---

OpenedFile::~OpenedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// The moved-from file holds -1, so its destructor closes nothing.
OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), shown_(std::move(other.shown_)) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    // Without this guard a self-move would close the descriptor it keeps.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        shown_ = std::move(other.shown_);
    }
    return *this;
}

std::string OpenedFile::Path() const {
    // A path through this process's descriptor table, which reaches the opened file even where its
    // name now leads elsewhere; empty when nothing is held.
    return fd_ >= 0 ? "/proc/self/fd/" + std::to_string(fd_) : std::string();
}

// --- RemoteFiles ---

RemoteFiles::RemoteFiles(RemoteFileAccess access)
    : access_(std::move(access)),
      folder_(access_.folder.empty() ? DefaultRemoteFolder() : access_.folder) {}

int RemoteFiles::OpenFolder(FileOutcome& outcome) const {
    if (folder_.empty() || folder_[0] != '/') {
        outcome = Failed(error::MassStorage, "no remote data folder (HOME is not set)");
        return -1;
    }
    int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Only a missing folder is made, with its missing parents, and then opened once more; any
    // other failure is reported.
    if (fd < 0 && errno == ENOENT && MakeFolders(folder_)) {
        fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        outcome = Failed(error::MassStorage, "cannot open the remote data folder: " +
                                                 std::string(std::strerror(errno)));
    }
    return fd;
}

int RemoteFiles::OpenParent(std::string_view name, std::string& last, FileOutcome& outcome) const {
    const std::vector<std::string> parts = Components(name, outcome);
    if (parts.empty()) {
        return -1;
    }
    Descriptor folder(OpenFolder(outcome));
    if (folder.Get() < 0) {
        return -1;
    }
    // Every part but the last must be a real folder: O_DIRECTORY and O_NOFOLLOW refuse files and
    // links. For "a/b/c.csv" this opens a, then b, and leaves c.csv in last.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(folder.Get(), parts[i].c_str(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            outcome = OpenFailure(folder.Get(), parts[i], name, errno);
            return -1;
        }
        folder.Reset(next);
    }
    last = parts.back();
    // The caller owns the returned descriptor of the last folder.
    return folder.Release();
}

FileOutcome RemoteFiles::Open(std::string_view name, OpenedFile& file) const {
    if (name.empty()) {
        return Failed(error::FileNameError, "an empty file name");
    }
    if (name.size() > kMaxName) {
        return Failed(error::FileNameError, "a file name longer than 1024 bytes");
    }
    if (std::any_of(name.begin(), name.end(), IsControl)) {
        return Failed(error::FileNameError, "a control character in the file name");
    }
    const std::string shown(name);
    int fd = -1;
    FileOutcome outcome;
    if (access_.anyFile) {
        // The whole file system, as the operator chose: the system resolves the path.
        const std::string path = name.front() == '/' ? shown : folder_ + "/" + shown;
        // Relative names still start from the data folder; absolute ones, and links anywhere, are
        // taken as they are.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return errno == ENOENT ? Failed(error::FileNameNotFound, "no file " + Quoted(name))
                                   : Failed(error::FileNameError, "cannot open " + Quoted(name) +
                                                                      ": " + std::strerror(errno));
        }
    } else {
        if (name.front() == '/') {
            return Failed(error::FileNameError,
                          "an absolute path: name a file of the remote data folder "
                          "(MMEMory:CATalog?)");
        }
        std::string last;
        const Descriptor parent(OpenParent(name, last, outcome));
        if (parent.Get() < 0) {
            return outcome;
        }
        // Non-blocking, so that a FIFO in the folder cannot hold the program.
        fd = ::openat(parent.Get(), last.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return OpenFailure(parent.Get(), last, name, errno);
        }
    }
    Descriptor opened(fd);
    struct stat status {};
    // Only regular files are handed over; a folder, FIFO or device is refused, and opened closes
    // it.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return Failed(error::FileNameError, Quoted(name) + " is not a regular file");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // O_NONBLOCK served only the open; later reads block as usual.
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    file = OpenedFile(opened.Release(), shown);
    return {};
}

FileOutcome RemoteFiles::List(Catalog& catalog) const {
    // Reset first, so a failed listing leaves an empty catalog.
    catalog = Catalog{};
    FileOutcome outcome;
    Descriptor folder(OpenFolder(outcome));
    if (folder.Get() < 0) {
        return outcome;
    }
    struct statvfs space {};
    if (::fstatvfs(folder.Get(), &space) == 0) {
        // Space an unprivileged writer can use: available blocks times the fragment size; on
        // failure freeBytes keeps its default.
        catalog.freeBytes =
            static_cast<int64_t>(space.f_bavail) * static_cast<int64_t>(space.f_frsize);
    }
    // fdopendir takes the descriptor it is given and closedir closes it, so it gets a copy while
    // folder stays open for fstatat below.
    const int listed = ::dup(folder.Get());
    DIR* directory = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (directory == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return Failed(error::MassStorage, "cannot list the remote data folder");
    }
    // Only the folder's own entries are listed, never those inside subfolders; a folder counts 0
    // bytes toward usedBytes.
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name.starts_with(kTemporaryPrefix)) {
            continue;
        }
        struct stat status {};
        if (::fstatat(folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
            continue; // links and devices are not the client's
        }
        // At the cap the listing stops and is marked cut; the kept entries are the first ones
        // read, sorted afterwards, not the first by name.
        if (catalog.entries.size() == kMaxCatalogEntries) {
            catalog.cut = true;
            break;
        }
        const bool isFolder = S_ISDIR(status.st_mode);
        const int64_t bytes = isFolder ? 0 : static_cast<int64_t>(status.st_size);
        catalog.usedBytes += bytes;
        catalog.entries.push_back({name, isFolder, bytes});
    }
    ::closedir(directory);
    std::sort(catalog.entries.begin(), catalog.entries.end(),
              [](const CatalogEntry& a, const CatalogEntry& b) { return a.name < b.name; });
    return {};
}

FileOutcome RemoteFiles::CheckStoreName(std::string_view name) const {
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return Failed(error::FileNameError,
                      "a file is stored by its name alone, directly in the remote data folder");
    }
    // The temporary prefix is refused so a stored file can neither hide from the catalog nor clash
    // with a store in progress.
    if (name.size() > kMaxComponent || std::any_of(name.begin(), name.end(), IsControl) ||
        name == "." || name == ".." || name.starts_with(kTemporaryPrefix)) {
        return Failed(error::FileNameError, "not a name for a stored file");
    }
    return {};
}

FileOutcome RemoteFiles::Store(std::string_view name, std::string_view bytes) const {
    if (FileOutcome checked = CheckStoreName(name); !checked.Ok()) {
        return checked;
    }
    if (static_cast<int64_t>(bytes.size()) > kMaxStoredFile) {
        return Failed(error::TooMuchData, "a stored file holds at most 64 MiB");
    }
    Catalog catalog;
    // The listing gives the folder's total and shows whether the name is taken, and by what.
    if (FileOutcome listed = List(catalog); !listed.Ok()) {
        return listed;
    }
    const std::string last(name);
    int64_t replaced = 0;
    for (const CatalogEntry& entry : catalog.entries) {
        if (entry.name == last) {
            if (entry.folder) {
                return Failed(error::FileNameError, Quoted(name) + " is a folder");
            }
            replaced = entry.bytes;
        }
    }
    // The old file's size is taken off: replacing 10 MiB with 30 MiB in a folder using 1000 MiB
    // tests 1020 MiB against kMaxFolderBytes.
    if (catalog.usedBytes - replaced + static_cast<int64_t>(bytes.size()) > kMaxFolderBytes) {
        return Failed(error::MassStorage, "the remote data folder holds at most 1 GiB");
    }
    FileOutcome outcome;
    const Descriptor folder(OpenFolder(outcome));
    if (folder.Get() < 0) {
        return outcome;
    }
    // A link at the name is refused rather than replaced by the rename.
    if (KindAt(folder.Get(), last) == S_IFLNK) {
        return Failed(error::FileNameError, Quoted(name) + " is a link: links are not followed");
    }
    static int counter = 0;
    // Process id and a running count make the name; O_EXCL below fails rather than open a file
    // that is already there.
    const std::string temporary = std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
                                  std::to_string(++counter) + ".tmp";
    const Descriptor out(::openat(folder.Get(), temporary.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.Get() < 0) {
        return Failed(error::MassStorage, "cannot write into the remote data folder: " +
                                              std::string(std::strerror(errno)));
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(out.Get(), bytes.data() + written, bytes.size() - written);
        // An interrupted write is retried and a short one continues from where it stopped; a zero
        // or failed write removes the temporary.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const std::string reason = std::strerror(errno);
            ::unlinkat(folder.Get(), temporary.c_str(), 0);
            return Failed(error::MassStorage, "writing " + Quoted(name) + " failed: " + reason);
        }
        written += static_cast<std::size_t>(n);
    }
    // The data is synced before the rename, so the name never points at a partly written file; on
    // failure the temporary is removed and any old file stays.
    if (::fsync(out.Get()) != 0 ||
        ::renameat(folder.Get(), temporary.c_str(), folder.Get(), last.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
        return Failed(error::MassStorage, "storing " + Quoted(name) + " failed: " + reason);
    }
    return {};
}

FileOutcome RemoteFiles::Delete(std::string_view name) const {
    if (FileOutcome checked = CheckStoreName(name); !checked.Ok()) {
        return checked;
    }
    FileOutcome outcome;
    const Descriptor folder(OpenFolder(outcome));
    if (folder.Get() < 0) {
        return outcome;
    }
    const std::string last(name);
    // Only a regular file directly in the folder is deleted; folders, links and devices are
    // refused.
    switch (KindAt(folder.Get(), last)) {
    case S_IFREG:
        break;
    case 0:
        return Failed(error::FileNameNotFound, "no " + Quoted(name) + " in the remote data folder");
    case S_IFLNK:
        return Failed(error::FileNameError, Quoted(name) + " is a link: links are not followed");
    default:
        return Failed(error::FileNameError, Quoted(name) + " is not a regular file");
    }
    if (::unlinkat(folder.Get(), last.c_str(), 0) != 0) {
        return Failed(error::MassStorage,
                      "cannot delete " + Quoted(name) + ": " + std::strerror(errno));
    }
    return {};
}
