// Settings files, the simulated unit's state and program images are replaced whole or not
// at all, and the file keeps what the user set up around it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dongle/AtomicFile.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t EntriesIn(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

#ifdef _WIN32
constexpr bool kPosix = false;
#else
constexpr bool kPosix = true;
#endif

TEST(AtomicFileTest, ReplacesTheContentsAndKeepsPermissionsAndLinks) {
    // Windows has neither mode bits nor links an ordinary user may make.
    if (!kPosix) GTEST_SKIP();
    testing::TempDir dir;
    const std::string file = dir.path("settings.ini");
    std::ofstream(file) << "old contents, longer than the new";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(ReplaceFileAtomically(file, std::string("new\0bytes", 9)));
    EXPECT_EQ(Read(file), std::string("new\0bytes", 9));
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const std::string link = dir.path("current.ini");
    fs::create_symlink(file, link);
    ASSERT_TRUE(ReplaceFileAtomically(link, "through the link"));
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(Read(file), "through the link");
    EXPECT_EQ(EntriesIn(dir.path()), 2u) << "no temporary file left behind";
}

#ifndef _WIN32  // no mode bits there
TEST(AtomicFileTest, ANewFileGetsTheUsualPermissions) {
    testing::TempDir dir;
    const mode_t old = ::umask(022);
    const bool written = ReplaceFileAtomically(dir.path("new.ini"), "x");
    ::umask(old);
    ASSERT_TRUE(written);
    EXPECT_EQ(fs::status(dir.path("new.ini")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}
#endif

TEST(AtomicFileTest, AFailureSaysWhyAndLeavesNothingBehind) {
    testing::TempDir dir;
    std::string error;
    EXPECT_FALSE(ReplaceFileAtomically(dir.path("absent/unit.json"), "x", &error));
    EXPECT_FALSE(error.empty());

    // A folder where the file should be: the old folder stays, and so does nothing else.
    fs::create_directory(dir.path("taken"));
    EXPECT_FALSE(ReplaceFileAtomically(dir.path("taken"), "x", &error));
    EXPECT_TRUE(fs::is_directory(dir.path("taken")));
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

}  // namespace
}  // namespace ombrel
