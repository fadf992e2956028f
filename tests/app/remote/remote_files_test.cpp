// The remote data folder: which names reach a file, and that none leads out of the
// folder (absolute paths, "..", links anywhere on the way, FIFOs and devices), the
// catalog, and stored and deleted files.

#include "app/remote/remote_files.h"
#include "tests/app/params/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace error = scpi::error;

// Each test gets a temporary folder holding a data folder (Data) with scope.csv and sub/deep.wav,
// and secret.csv beside it, outside the data folder, as the target of every attempt to get out.
class RemoteFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(Data("sub"));
        Write(Data("scope.csv"), "0.5\n-0.5\n");
        Write(Data("sub/deep.wav"), "RIFF");
        // Tests read secret.csv back at the end to show that no store or delete reached it.
        Write(outside.File("secret.csv"), "daemon:x:1:1\n");
    }

    // Data() is the data folder itself; Data("x") is a path inside it.
    std::string Data(const std::string& name = {}) const {
        return outside.Path() + "/data" + (name.empty() ? "" : "/" + name);
    }
    static void Write(const std::string& path, const std::string& text) {
        // An existing file is truncated; the temporary stream is flushed and closed at the end of
        // the statement.
        std::ofstream(path, std::ios::binary) << text;
    }
    // What opening `name` gives: 0 when it opens, else the error code.
    int OpenCode(const std::string& name, bool anyFile = false) const {
        // A fresh RemoteFiles on each call, so nothing carries from one open to the next; anyFile
        // lets names reach the whole file system instead of only the data folder.
        RemoteFiles files({Data(), anyFile});
        OpenedFile file;
        const FileOutcome outcome = files.Open(name, file);
        // Open must leave `file` open exactly when it reports success.
        EXPECT_EQ(outcome.Ok(), file.IsOpen()) << name;
        return outcome.code;
    }

    TempFolder outside;
};

TEST_F(RemoteFilesTest, NamesInsideTheFolderOpenAndNoNameLeadsOut) {
    ::symlink(outside.File("secret.csv").c_str(), Data("link.csv").c_str());
    ::symlink(outside.Path().c_str(), Data("up").c_str());
    ::symlink("scope.csv", Data("inside-link.csv").c_str());
    ::mkfifo(Data("pipe.csv").c_str(), 0600);
    // Before the cases: link.csv leads outside, up is a link to the outer folder, inside-link.csv
    // points within the folder, and pipe.csv is a FIFO.
    struct Case {
        std::string name;
        int code;
    };
    // A name must be relative, without "..", without empty components, NUL or control bytes, and
    // not 300 characters long, and it must reach a regular file through no link; 0 means the file
    // opened.
    const Case cases[] = {
        {"scope.csv", 0},
        {"./scope.csv", 0},
        {"sub/deep.wav", 0},
        {"none.csv", error::FileNameNotFound},
        {"nowhere/none.csv", error::FileNameNotFound},
        {"", error::FileNameError},
        {"/etc/passwd", error::FileNameError},
        {outside.File("secret.csv"), error::FileNameError},
        {"../secret.csv", error::FileNameError},
        {"sub/../../secret.csv", error::FileNameError},
        {"sub/../scope.csv", error::FileNameError}, // ".." is refused wherever it stands
        {"sub//deep.wav", error::FileNameError},
        {"link.csv", error::FileNameError},
        {"inside-link.csv", error::FileNameError}, // no link is followed at all
        {"up/secret.csv", error::FileNameError},
        {"pipe.csv", error::FileNameError}, // refused without waiting for a writer
        {"sub", error::FileNameError},
        {std::string("scope.csv\0.wav", 14), error::FileNameError},
        {"scope\x01.csv", error::FileNameError},
        {std::string(300, 'a'), error::FileNameError},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpenCode(c.name), c.code) << c.name;
    }
}

TEST_F(RemoteFilesTest, TheOpenedFileIsTheOneChecked) {
    RemoteFiles files({Data(), false});
    OpenedFile file;
    ASSERT_TRUE(files.Open("scope.csv", file).Ok());
    // The file is replaced by a link after the check: the descriptor still reads the
    // file that was checked.
    std::filesystem::remove(Data("scope.csv"));
    ::symlink(outside.File("secret.csv").c_str(), Data("scope.csv").c_str());
    // Reading through file.Path() after scope.csv was swapped for a link to secret.csv still gives
    // the checked content, so Path does not lead through the replaced name; Shown keeps the name
    // the client gave.
    std::ifstream in(file.Path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "0.5\n-0.5\n");
    EXPECT_EQ(file.Shown(), "scope.csv");
}

TEST_F(RemoteFilesTest, TheWholeFileSystemOnlyWhenTheOperatorAllowsIt) {
    // With anyFile, absolute paths and ".." are accepted, but a FIFO, a folder and a name with NUL
    // are still refused.
    EXPECT_EQ(OpenCode(outside.File("secret.csv"), true), 0);
    EXPECT_EQ(OpenCode("../secret.csv", true), 0);
    EXPECT_EQ(OpenCode("scope.csv", true), 0);
    ::mkfifo(Data("pipe.csv").c_str(), 0600);
    EXPECT_EQ(OpenCode("pipe.csv", true), error::FileNameError);
    EXPECT_EQ(OpenCode(outside.Path(), true), error::FileNameError); // a folder
    EXPECT_EQ(OpenCode(std::string("/etc/passwd\0.csv", 16), true), error::FileNameError);
}

TEST_F(RemoteFilesTest, TheFolderIsMadeWhenFirstNeeded) {
    const std::string folder = outside.Path() + "/new/remote";
    // Constructing RemoteFiles does not make its folder; List does, including the missing parent
    // "new", and finds it empty.
    RemoteFiles files({folder, false});
    EXPECT_FALSE(std::filesystem::exists(folder));
    Catalog catalog;
    ASSERT_TRUE(files.List(catalog).Ok());
    EXPECT_TRUE(catalog.entries.empty());
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    // Only the permission bits are compared: 0700 gives access to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(RemoteFilesTest, StoredFilesAreListedAndDeleted) {
    ::symlink(outside.File("secret.csv").c_str(), Data("link.csv").c_str());
    ::mkfifo(Data("pipe.csv").c_str(), 0600);
    RemoteFiles files({Data(), false});
    ASSERT_TRUE(files.Store("up.dat", std::string("\x01\x02\x03\x04", 4)).Ok());
    // Storing under the same name replaces the content, so the listing shows 2 bytes for up.dat.
    ASSERT_TRUE(files.Store("up.dat", std::string("\x05\x06", 2)).Ok()); // replaced
    Catalog catalog;
    ASSERT_TRUE(files.List(catalog).Ok());
    // Regular files and folders by name; links and FIFOs are not listed.
    ASSERT_EQ(catalog.entries.size(), 3u);
    EXPECT_EQ(catalog.entries[0].name, "scope.csv");
    EXPECT_EQ(catalog.entries[1].name, "sub");
    EXPECT_TRUE(catalog.entries[1].folder);
    EXPECT_EQ(catalog.entries[2].name, "up.dat");
    EXPECT_EQ(catalog.entries[2].bytes, 2);
    // usedBytes is 2 for up.dat plus 9 for scope.csv's "0.5\n-0.5\n"; the 4 bytes of sub/deep.wav
    // are not in it.
    EXPECT_EQ(catalog.usedBytes, 2 + 9);
    EXPECT_GT(catalog.freeBytes, 0);

    // Never through a link, never outside, never a folder.
    EXPECT_EQ(files.Store("link.csv", "x").code, error::FileNameError);
    EXPECT_EQ(files.Store("../x.csv", "x").code, error::FileNameError);
    EXPECT_EQ(files.Store("sub", "x").code, error::FileNameError);
    // This name is refused like the others; reading secret.csv afterwards shows nothing was
    // written through link.csv.
    EXPECT_EQ(files.Store(".upload-1-1.tmp", "x").code, error::FileNameError);
    std::ifstream secret(outside.File("secret.csv"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(secret)), {}), "daemon:x:1:1\n");

    EXPECT_TRUE(files.Delete("up.dat").Ok());
    // Deleting a file that is gone reports not found, not success.
    EXPECT_EQ(files.Delete("up.dat").code, error::FileNameNotFound);
    EXPECT_EQ(files.Delete("link.csv").code, error::FileNameError);
    EXPECT_EQ(files.Delete("pipe.csv").code, error::FileNameError);
    EXPECT_EQ(files.Delete("sub").code, error::FileNameError);
    EXPECT_EQ(files.Delete("../secret.csv").code, error::FileNameError);
    // Refused deletes leave both the outer file and the link itself in place.
    EXPECT_TRUE(std::filesystem::exists(outside.File("secret.csv")));
    EXPECT_TRUE(std::filesystem::is_symlink(Data("link.csv")));
}

TEST_F(RemoteFilesTest, StoredFilesAreBounded) {
    RemoteFiles files({Data(), false});
    // One byte over kMaxStoredFile is refused with TooMuchData and leaves no file under that name.
    const std::string tooLarge(static_cast<std::size_t>(RemoteFiles::kMaxStoredFile) + 1, 'x');
    EXPECT_EQ(files.Store("big.dat", tooLarge).code, error::TooMuchData);
    EXPECT_FALSE(std::filesystem::exists(Data("big.dat")));
}

} // namespace
