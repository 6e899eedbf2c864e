/*
 * Pins down how JoinPath places its separator and where its limit of 260 characters lies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_operating_system.h"
#include "platform/path_text.h"

namespace {

TEST(JoinPath, PutsOneSeparatorBetweenEvenAfterATrailingOne)
{
    PathText joined;
    ASSERT_TRUE(JoinPath(joined, "dir", "CondMgr.dll"));
    EXPECT_EQ(std::string(joined), NativePath("dir/CondMgr.dll"));
    const std::string root = NativePath("/");
    ASSERT_TRUE(JoinPath(joined, root.c_str(), "x.dll"));
    EXPECT_EQ(std::string(joined), NativePath("//x.dll"));
}

TEST(JoinPath, FitsExactlyAt260Characters)
{
    // 260 less the separator and the five characters of "a.dll" leaves 254: 254 + 1 + 5 is exactly
    // 260.
    std::string directory(260 - 1 - 5, 'd');
    PathText joined;
    ASSERT_TRUE(JoinPath(joined, directory.c_str(), "a.dll"));
    EXPECT_EQ(std::string(joined).size(), 260u);
}

TEST(JoinPath, RefusesAPathThatWouldBeCutAndNeverOverruns)
{
    // 255 is the nearest miss, 255 + 1 + 5 = 261.
    for (size_t directoryLength : {255u, 259u, 260u, 400u}) {
        std::string directory(directoryLength, 'd');
        // The bytes right after the buffer must keep their sentinel.
        struct {
            PathText joined;
            char after[4];
        } guarded;
        std::memset(guarded.after, 'X', sizeof guarded.after);
        EXPECT_FALSE(JoinPath(guarded.joined, directory.c_str(), "a.dll")) << directoryLength;
        EXPECT_EQ(std::string(guarded.after, sizeof guarded.after), "XXXX") << directoryLength;
        // The exact fit above needs room for 261 bytes, so a buffer left without a terminator
        // would count at least 261 here and fail.
        EXPECT_LE(strnlen(guarded.joined, sizeof guarded.joined), 260u) << directoryLength;
    }
}

} // namespace
