// Files that someone else may have put in place: the small-file reader never opens
// anything but a regular file and never reads past its limit; the loader and
// regcomp refuse a registry file or a library that anyone but root or the running
// user could change, naming the file and the reason; the registry writer makes its
// file 0644 and its folders 0755 whatever the umask.

#include "component/component_loader.h"
#include "component/file_trust.h"
#include "component/registry_file.h"
#include "component/registry_location.h"
#include "component/regular_file.h"
#include "tests/component/registry_env.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

const std::string FakeA = RealPath(FAKEA_LIBRARY);

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// Sets the process umask for its lifetime.
class Umask {
public:
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t saved_;
};

// --- ReadRegularFile --------------------------------------------------------------

TEST(RegularFile, ReadsAWholeFileUpToItsLimit) {
    TempFolder folder;
    const std::string file = folder.File("f");
    WriteText(file, "0123456789");
    const FileRead read = ReadRegularFile(file, 10);
    EXPECT_EQ(read.status, FileStatus::Ok);
    EXPECT_EQ(read.bytes, "0123456789");
    EXPECT_EQ(ReadRegularFile(file, 9).status, FileStatus::TooLarge);
    EXPECT_EQ(ReadRegularFile(folder.File("gone"), 10).status, FileStatus::Missing);
}

// A FIFO without a writer would block open(2) for ever, /dev/zero would never end,
// a folder or a link loop cannot be read: each gives its status at once.
TEST(RegularFile, NeverOpensWhatIsNotARegularFile) {
    TempFolder folder;
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string loop = folder.File("loop");
    fs::create_symlink(loop, loop);
    EXPECT_EQ(ReadRegularFile(fifo, 1024).status, FileStatus::NotRegular);
    EXPECT_EQ(ReadRegularFile("/dev/zero", 1024).status, FileStatus::NotRegular);
    EXPECT_EQ(ReadRegularFile(folder.Path(), 1024).status, FileStatus::NotRegular);
    const FileRead looped = ReadRegularFile(loop, 1024);
    EXPECT_EQ(looped.status, FileStatus::Unreadable);
    EXPECT_FALSE(looped.reason.empty());
}

// A sparse file of 2 GiB is refused from its size, without reading (or holding) it.
TEST(RegularFile, AHugeFileIsRefusedBeforeItIsRead) {
    TempFolder folder;
    const std::string file = folder.File("huge");
    WriteText(file, "");
    ASSERT_EQ(::truncate(file.c_str(), off_t{2} << 30), 0);
    const FileRead read = ReadRegularFile(file, 1 << 20);
    EXPECT_EQ(read.status, FileStatus::TooLarge);
    EXPECT_EQ(read.size, std::uint64_t{2} << 30);
    EXPECT_TRUE(read.bytes.empty());
}

TEST(RegistryLocationFile, AFifoInItsPlaceNamesNoRegistry) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.File(RegistryLocationFileName).c_str(), 0600), 0);
    EXPECT_EQ(RegistryLocationIn(folder.Path()), "");
}

// --- The trust rule ------------------------------------------------------------------

constexpr uid_t kUser = 1000;
constexpr uid_t kOther = 1001;
constexpr gid_t kOwnGroup = 1000;
constexpr gid_t kSharedGroup = 100;

bool OwnGroupOnly(gid_t group, uid_t) {
    return group == kOwnGroup || group == 0;
}

struct TrustCase {
    const char* name;
    FileOwnership file;
    uid_t user;
    const char* problem; // start of the reason; "" when trusted
};

class TrustRule : public testing::TestWithParam<TrustCase> {};

TEST_P(TrustRule, RefusesWhatOthersCanChange) {
    const TrustCase& c = GetParam();
    const std::string problem = TrustProblem(c.file, TrustContext{c.user, OwnGroupOnly});
    if (std::string(c.problem).empty()) {
        EXPECT_EQ(problem, "");
    } else {
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrustRule,
    testing::Values(
        TrustCase{"RootFile", {0, 0, S_IFREG | 0644}, kUser, ""},
        TrustCase{"OwnFile", {kUser, kOwnGroup, S_IFREG | 0644}, kUser, ""},
        TrustCase{"OwnFileOwnGroupWritable", {kUser, kOwnGroup, S_IFREG | 0664}, kUser, ""},
        TrustCase{"OtherUsersFile", {kOther, kOther, S_IFREG | 0644}, kUser, "belongs to user"},
        TrustCase{"UsersFileForRoot", {kUser, kOwnGroup, S_IFREG | 0644}, 0, "belongs to user"},
        TrustCase{"WorldWritable", {0, 0, S_IFREG | 0666}, kUser, "is writable by everyone"},
        TrustCase{"SharedGroupWritable",
                  {kUser, kSharedGroup, S_IFREG | 0664},
                  kUser,
                  "is writable by group"},
        TrustCase{"WorldWritableFolder", {0, 0, S_IFDIR | 0777}, kUser, "is writable by everyone"},
        TrustCase{"StickyFolder", {0, 0, S_IFDIR | 01777}, kUser, ""},
        TrustCase{"StickyBitOnAFile", {0, 0, S_IFREG | 01666}, kUser, "is writable by everyone"}),
    [](const testing::TestParamInfo<TrustCase>& p) { return p.param.name; });

// --- The loader and regcomp refuse, naming the file and the reason -------------------

class UntrustedFiles : public testing::Test {
protected:
    // A copy of a component library in a folder of the test's own.
    std::string CopyOfLibrary(const std::string& folder) {
        fs::create_directories(folder);
        const std::string copy = folder + "/libcopy.so";
        fs::copy_file(FakeA, copy, fs::copy_options::overwrite_existing);
        ::chmod(copy.c_str(), 0755);
        return copy;
    }
    void RegisterDriver(const std::string& library) {
        WriteText(registry.File(),
                  "[SOFTWARE\\Quorvel LTD\\Drivers\\1.0\\FAKEA]\n\"path\"=\"" + library + "\"\n");
    }

    TestRegistry registry;
};

TEST_F(UntrustedFiles, ALibraryWritableByEveryoneIsRefused) {
    const std::string library = CopyOfLibrary(registry.Folder().File("lib"));
    RegisterDriver(library);
    ASSERT_TRUE(OpenComponent(CategoryDrivers, "FAKEA").IsLoaded());

    ::chmod(library.c_str(), 0666);
    const ComponentLibrary refused = OpenComponent(CategoryDrivers, "FAKEA");
    EXPECT_FALSE(refused.IsLoaded());
    EXPECT_EQ(refused.Error(), ComponentError::Untrusted);
    EXPECT_NE(refused.Reason().find(library), std::string::npos) << refused.Reason();
    EXPECT_NE(refused.Reason().find("writable by everyone"), std::string::npos) << refused.Reason();
}

TEST_F(UntrustedFiles, ALibraryInAFolderWritableByEveryoneIsRefused) {
    const std::string folder = registry.Folder().File("open");
    const std::string library = CopyOfLibrary(folder);
    ::chmod(folder.c_str(), 0777);
    RegisterDriver(library);
    const ComponentLibrary refused = OpenComponent(CategoryDrivers, "FAKEA");
    EXPECT_EQ(refused.Error(), ComponentError::Untrusted);
    EXPECT_NE(refused.Reason().find("its folder " + folder + " is writable by everyone"),
              std::string::npos)
        << refused.Reason();
}

// The link's own folder counts too: whoever can replace the link chooses the code.
TEST_F(UntrustedFiles, ALinkInAFolderWritableByEveryoneIsRefused) {
    const std::string library = CopyOfLibrary(registry.Folder().File("lib"));
    const std::string open = registry.Folder().File("open");
    fs::create_directories(open);
    ::chmod(open.c_str(), 0777);
    fs::create_symlink(library, open + "/link.so");
    RegisterDriver(open + "/link.so");
    const ComponentLibrary refused = OpenComponent(CategoryDrivers, "FAKEA");
    EXPECT_EQ(refused.Error(), ComponentError::Untrusted);
    EXPECT_NE(refused.Reason().find(open), std::string::npos) << refused.Reason();
}

// A link in the middle of the chain counts as the first one does: whoever can write
// its folder could point it elsewhere between a check and the load.
TEST_F(UntrustedFiles, ALinkInTheMiddleOfTheChainInAFolderWritableByEveryoneIsRefused) {
    const std::string library = CopyOfLibrary(registry.Folder().File("lib"));
    const std::string open = registry.Folder().File("open");
    const std::string safe = registry.Folder().File("safe");
    fs::create_directories(open);
    fs::create_directories(safe);
    ::chmod(open.c_str(), 0777);
    fs::create_symlink(library, open + "/middle.so");
    fs::create_symlink(open + "/middle.so", safe + "/first.so");
    RegisterDriver(safe + "/first.so");
    const ComponentLibrary refused = OpenComponent(CategoryDrivers, "FAKEA");
    EXPECT_EQ(refused.Error(), ComponentError::Untrusted);
    EXPECT_NE(refused.Reason().find("the folder " + open + " of the link " + open + "/middle.so"),
              std::string::npos)
        << refused.Reason();

    // The same chain through a safe folder loads, and the library knows its real path.
    ::chmod(open.c_str(), 0755);
    ComponentLibrary loaded = OpenComponent(CategoryDrivers, "FAKEA");
    ASSERT_TRUE(loaded.IsLoaded()) << loaded.Reason();
    const char* path = nullptr;
    EXPECT_EQ(loaded.Factory()->GetInfo(InfoPath, &path), 0);
    EXPECT_STREQ(path, library.c_str());
}

// What is checked is what is used: a descriptor opened by the check keeps naming the
// checked file, whatever is renamed over its path afterwards.
TEST_F(UntrustedFiles, TheCheckedFileIsTheOneLoadedEvenIfThePathIsSwappedAfter) {
    const std::string library = CopyOfLibrary(registry.Folder().File("lib"));
    const std::string other = registry.Folder().File("lib/other.so");
    fs::copy_file(RealPath(FAKEB_LIBRARY), other);
    TrustedFile checked = OpenTrusted(library, "component library");
    ASSERT_EQ(checked.status, TrustedFile::Status::Ok) << checked.reason;
    EXPECT_EQ(checked.real, library);
    fs::rename(other, library); // swapped after the check
    void* handle =
        ::dlopen(("/proc/self/fd/" + std::to_string(checked.fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    auto* factory = static_cast<IFactory*>(::dlsym(handle, StaticFactorySymbol));
    ASSERT_NE(factory, nullptr);
    EXPECT_STREQ(factory->GetComponentName(), "FAKEA");
    ::dlclose(handle);
    ::close(checked.fd);
}

TEST_F(UntrustedFiles, ARegistryWritableByEveryoneIsNeitherReadNorWritten) {
    RegisterDriver(FakeA);
    ::chmod(registry.File().c_str(), 0666);
    const std::string before = ReadText(registry.File());

    const ComponentLibrary refused = OpenComponent(CategoryDrivers, "FAKEA");
    EXPECT_EQ(refused.Error(), ComponentError::Untrusted);
    EXPECT_NE(refused.Reason().find("registry file " + registry.File()), std::string::npos)
        << refused.Reason();
    EXPECT_NE(refused.Reason().find("writable by everyone"), std::string::npos);

    const RegistryWrite write = SetRegistryStrings(registry.File(), "SOFTWARE\\X", {{"a", "b"}});
    EXPECT_FALSE(write.ok);
    EXPECT_NE(write.message.find("writable by everyone"), std::string::npos) << write.message;
    EXPECT_EQ(ReadText(registry.File()), before);
}

// Root may hand a file to another user; only root can make that case.
TEST_F(UntrustedFiles, ARegistryOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the file to another user";
    }
    RegisterDriver(FakeA);
    ASSERT_EQ(::chown(registry.File().c_str(), 65534, 65534), 0);
    const ComponentLibrary refused = OpenComponent(CategoryDrivers, "FAKEA");
    EXPECT_EQ(refused.Error(), ComponentError::Untrusted);
    EXPECT_NE(refused.Reason().find("belongs to user 65534"), std::string::npos)
        << refused.Reason();
}

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

ToolRun Regcomp(const std::string& registry, const std::string& library) {
    const std::string command =
        "QUORVEL_REGISTRY='" + registry + "' '" REGCOMP_PROGRAM "' '" + library + "' 2>&1";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 512> chunk{};
    size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        run.output.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST_F(UntrustedFiles, RegcompRefusesALibraryOthersCanChange) {
    const std::string library = CopyOfLibrary(registry.Folder().File("lib"));
    ::chmod(library.c_str(), 0666);
    const ToolRun run = Regcomp(registry.File(), library);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("component library " + library + " is refused"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("writable by everyone"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(registry.File())) << "nothing registered";
}

TEST_F(UntrustedFiles, RegcompRefusesARegistryOthersCanChange) {
    WriteText(registry.File(), "");
    ::chmod(registry.File().c_str(), 0666);
    const ToolRun run = Regcomp(registry.File(), FakeA);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("registry file " + registry.File()), std::string::npos) << run.output;
    EXPECT_EQ(ReadText(registry.File()), "");
}

// --- Modes of what the registry writer makes --------------------------------------------

TEST(RegistryModes, ANewRegistryIs0644InFolders0755WhateverTheUmask) {
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        TempFolder folder;
        const std::string file = folder.File("etc/quorvel/registry.reg");
        {
            const Umask umask(mask);
            ASSERT_TRUE(SetRegistryStrings(file, "SOFTWARE\\X", {{"path", "/x.so"}}).ok);
        }
        EXPECT_EQ(ModeOf(file), 0644u) << "umask " << mask;
        EXPECT_EQ(ModeOf(folder.File("etc/quorvel")), 0755u) << "umask " << mask;
        EXPECT_EQ(ModeOf(folder.File("etc")), 0755u) << "umask " << mask;
    }
}

} // namespace
} // namespace quorvel
