// The real seam of the system the tests run on (Windows under Wine, or the
// POSIX stand-in), not the fake: the limits the tool's checks rest on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "platform/operating_system.h"

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// GetCurrentDirectoryA reads through a buffer of MAX_PATH wide characters,
// its terminator included: a current folder of 260 characters is unreadable.
constexpr size_t LONGEST_READABLE = PATH_TEXT_LENGTH - 1;
#else
constexpr size_t LONGEST_READABLE = PATH_TEXT_LENGTH;
#endif

class SeamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        original = fs::current_path();
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        base = fs::temp_directory_path() / (std::string("seam-") + test->name());
        std::error_code ignored;
        fs::remove_all(base, ignored);
        fs::create_directories(base);
        base = fs::canonical(base);
    }
    // Windows' own calls may not remove folders this deep; the test run's
    // private prefix goes with them.
    void TearDown() override
    {
        fs::current_path(original);
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    // A folder below `base` whose absolute path has exactly `length`
    // characters, made current; false where the system will not enter it.
    bool EnterFolderOfLength(size_t length)
    {
        fs::path folder = base;
        while (folder.string().size() + 1 < length) {
            const size_t room = length - folder.string().size() - 1;
            folder /= std::string(std::min<size_t>(room, 100), 'f');
        }
        std::error_code error;
        fs::create_directories(folder, error);
        if (error || folder.string().size() != length)
            return false;
        fs::current_path(folder, error);
        return !error;
    }

    fs::path original;
    fs::path base;
};

TEST_F(SeamTest, TheCurrentDirectoryIsReadWholeOrNotAtAll)
{
    for (size_t length : {PATH_TEXT_LENGTH - 2, PATH_TEXT_LENGTH - 1, PATH_TEXT_LENGTH, PATH_TEXT_LENGTH + 1}) {
        if (!EnterFolderOfLength(length)) {
            // Windows will not make a folder current whose path reaches its
            // limit; but the longest folder that is read and the shortest
            // that is not must both be tried, or the edge goes unchecked.
            const bool atTheEdge = length == LONGEST_READABLE || length == LONGEST_READABLE + 1;
            if (atTheEdge)
                ADD_FAILURE() << "a current folder of " << length << " characters, at the edge, cannot be entered";
            else
                std::cout << "  a current folder of " << length << " characters cannot be entered here\n";
            continue;
        }
        PathText directory;
        const bool read = ReadCurrentDirectory(directory);
        EXPECT_EQ(read, length <= LONGEST_READABLE) << length;
        if (read) {
            EXPECT_EQ(std::string(directory), fs::current_path().string()) << length;
        }
        fs::current_path(original);
    }
}

// The HotSync Manager is given 60 pauses to change its state: each must last
// at least what was asked, on a clock that the system's time does not move.
TEST(PauseTest, LastsAtLeastWhatWasAsked)
{
    const auto start = std::chrono::steady_clock::now();
    PauseMilliseconds(150);
    const std::chrono::duration<double, std::milli> paused = std::chrono::steady_clock::now() - start;
    EXPECT_GE(paused.count(), 150.0);
}

TEST_F(SeamTest, AnyEntryUnderAPathExists)
{
    const fs::path file = base / "TarnvaleSync.dll";
    std::ofstream(file.string()).close();
    EXPECT_TRUE(PathEntryExists(file.string().c_str()));
    EXPECT_TRUE(PathEntryExists(base.string().c_str()));
    EXPECT_FALSE(PathEntryExists((base / "missing.dll").string().c_str()));
}

} // namespace
