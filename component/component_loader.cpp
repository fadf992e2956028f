/*
 * Resolves a component through the registry file to an absolute library path, has OpenTrusted open
 * and vet that path, and loads the vetted descriptor with dlopen under a /proc/self/fd name before
 * looking up the exported factory. OpenComponent reads the "path" string under the key
 * ComponentKey builds and turns each registry status into a ComponentError. A failure yields a
 * ComponentLibrary made by Failed, holding an error and a reason but no handle. Success yields one
 * holding handle, factory and path, which Create uses until Unload or the destructor calls
 * dlclose.
 */
#include "component/component_loader.h"

#include "component/file_trust.h"
#include "component/registry_file.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorvel {

namespace {

constexpr const char* Maker = "Quorvel LTD";
constexpr const char* Version = "1.0";

// dlerror returns and clears the last dynamic-linking message; null means none was recorded, hence
// the fallback text.
std::string DlError() {
    const char* text = ::dlerror();
    return text != nullptr ? text : "unknown error";
}

// The name a checked library is loaded by: "/proc/self/fd/N" of a descriptor of the
// file. One descriptor per file is kept open for the whole run, so that the name
// keeps naming that file while the library is loaded (dladdr answers it, and
// ModulePathOf resolves it to the real path), and every load of the file uses the
// same name. `fd` is taken over (closed when the file has one already).
std::string LoadName(int fd) {
    // Shared by every call on every thread; nothing here removes an entry, so each distinct file
    // loaded keeps one descriptor for the rest of the run.
    static std::mutex mutex;
    static std::map<std::pair<dev_t, ino_t>, int> kept;
    struct stat status {};
    ::fstat(fd, &status);
    const std::lock_guard<std::mutex> lock(mutex);
    // Keyed by device and inode, so two spellings of one file share a descriptor: loading it first
    // keeps fd 7, a later load closes its own fd 9 and still gets "/proc/self/fd/7".
    const auto [entry, added] = kept.emplace(std::make_pair(status.st_dev, status.st_ino), fd);
    if (!added) {
        ::close(fd);
    }
    return "/proc/self/fd/" + std::to_string(entry->second);
}

} // namespace

std::string ComponentKey(std::string_view category, std::string_view name) {
    return "SOFTWARE\\" + RegistryBase(category) + "\\" + std::string(name);
}

std::string RegistryBase(std::string_view category) {
    return std::string(Maker) + "\\" + std::string(category) + "\\" + Version;
}

// The source is left with null handle and factory, so its destructor's Unload does not dlclose the
// handle now owned here.
ComponentLibrary::ComponentLibrary(ComponentLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      factory_(std::exchange(other.factory_, nullptr)), path_(std::move(other.path_)),
      error_(other.error_), reason_(std::move(other.reason_)) {}

ComponentLibrary& ComponentLibrary::operator=(ComponentLibrary&& other) noexcept {
    if (this != &other) {
        // Drops whatever this object held before it takes over the other's handle.
        Unload();
        handle_ = std::exchange(other.handle_, nullptr);
        factory_ = std::exchange(other.factory_, nullptr);
        path_ = std::move(other.path_);
        error_ = other.error_;
        reason_ = std::move(other.reason_);
    }
    return *this;
}

ComponentLibrary ComponentLibrary::Failed(ComponentError error, std::string reason) {
    ComponentLibrary library;
    library.error_ = error;
    library.reason_ = std::move(reason);
    return library;
}

void* ComponentLibrary::Create(const char* interfaceName, void* argument) {
    if (factory_ == nullptr) {
        // An unloaded library keeps an earlier failure's error and reason; NotLoadable is recorded
        // only when there was none.
        if (error_ == ComponentError::None) {
            error_ = ComponentError::NotLoadable;
            reason_ = "no component library is loaded";
        }
        return nullptr;
    }
    void* object = factory_->Create(interfaceName, argument);
    if (object == nullptr) {
        error_ = ComponentError::NoObject;
        reason_ = "the factory of " + path_ + " made no " +
                  (interfaceName != nullptr ? std::string(interfaceName) : "(null)") + " object";
        return nullptr;
    }
    // Cleared on success so that Error() and Reason() describe only the latest step.
    error_ = ComponentError::None;
    reason_.clear();
    return object;
}

void ComponentLibrary::Unload() {
    // factory_ points into the library's memory, so it is cleared before dlclose; a second Unload
    // then does nothing.
    factory_ = nullptr;
    if (handle_ != nullptr)
        ::dlclose(std::exchange(handle_, nullptr));
}

ComponentLibrary OpenComponentLibrary(const std::string& path) {
    if (path.empty())
        return ComponentLibrary::Failed(ComponentError::NotLoadable, "the library path is empty");
    // A relative path would depend on the current folder; registration writes
    // absolute ones.
    if (path.front() != '/')
        return ComponentLibrary::Failed(ComponentError::NotLoadable,
                                        "library path " + path + " is not absolute");
    // Checked and loaded as one file: the descriptor the check was made on.
    TrustedFile file = OpenTrusted(path, "component library");
    // Untrusted keeps OpenTrusted's full sentence as the reason; Missing and Unusable both become
    // NotLoadable with the path in front.
    switch (file.status) {
    case TrustedFile::Status::Ok:
        break;
    case TrustedFile::Status::Untrusted:
        return ComponentLibrary::Failed(ComponentError::Untrusted, std::move(file.reason));
    case TrustedFile::Status::Missing:
    case TrustedFile::Status::Unusable:
        return ComponentLibrary::Failed(ComponentError::NotLoadable,
                                        "cannot load " + path + ": " + file.reason);
    }
    // LoadName takes over file.fd, so it is not closed here.
    const std::string name = LoadName(file.fd);
    ::dlerror();
    // The dlerror call just before clears any stale message, so DlError reports this dlopen.
    // RTLD_NOW resolves every symbol now, so an unresolvable library fails here and not at a later
    // call.
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return ComponentLibrary::Failed(ComponentError::NotLoadable,
                                        "cannot load " + path + ": " + DlError());
    ::dlerror();
    // A missing factory closes the library again, so the failed result holds no handle.
    void* symbol = ::dlsym(handle, StaticFactorySymbol);
    if (symbol == nullptr) {
        ::dlclose(handle);
        return ComponentLibrary::Failed(ComponentError::NoFactory,
                                        path + " exports no " + StaticFactorySymbol);
    }
    ComponentLibrary library;
    library.handle_ = handle;
    // The exported symbol is the factory object itself, not a function that makes one.
    library.factory_ = static_cast<IFactory*>(symbol);
    library.path_ = path;
    return library;
}

ComponentLibrary OpenComponent(const std::string& registryFile, std::string_view category,
                               std::string_view name) {
    const std::string key = ComponentKey(category, name);
    RegistryString path = ReadRegistryString(registryFile, key, "path");
    // NoFile, Unreadable and Damaged all become RegistryUnavailable; each case keeps the
    // registry's message as the reason.
    switch (path.status) {
    case RegistryStatus::Ok:
        break;
    case RegistryStatus::NoFile:
    case RegistryStatus::Unreadable:
    case RegistryStatus::Damaged:
        return ComponentLibrary::Failed(ComponentError::RegistryUnavailable, path.message);
    case RegistryStatus::Untrusted:
        return ComponentLibrary::Failed(ComponentError::Untrusted, path.message);
    case RegistryStatus::NoKey:
        return ComponentLibrary::Failed(ComponentError::NoKey, path.message);
    case RegistryStatus::NoValue:
        return ComponentLibrary::Failed(ComponentError::NoPath, path.message);
    case RegistryStatus::NotString:
        return ComponentLibrary::Failed(ComponentError::PathNotString, path.message);
    }
    // Emptiness and absoluteness of the value are checked by OpenComponentLibrary.
    return OpenComponentLibrary(path.value);
}

ComponentLibrary OpenComponent(std::string_view category, std::string_view name) {
    return OpenComponent(RegistryPath(), category, name);
}

} // namespace quorvel
