/*
 * Checks that a conduit is registered completely and in a fixed order, between the closing and the
 * restart of the HotSync Manager. Install follows a run: it locates the DLL first and goes on to
 * InstallConduit only with a path that was found. The tests script a missing entry point, a
 * failing call or a missing file in the fake, then compare the recorded calls with CREATOR_CALLS,
 * cut off where the failure ends them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/conduit.h"
#include "hotsync_scene.h"
#include "registration/conduit_dll.h"
#include "registration/install_conduit.h"

using ::testing::AllOf;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

class InstallConduitTest : public HotSyncSceneTest {
protected:
    // As a run installs: the DLL is located once, then registered.
    static OutcomeCode Install(const std::string &directory = CONDUIT_DIR)
    {
        PathText dllPath;
        OutcomeCode code = LocateConduitDll(directory.c_str(), CONDUIT.dllFileName, dllPath);
        if (code != OUTCOME_SUCCESS)
            return code;
        return InstallConduit(CONDUIT, dllPath).code;
    }
};

// The order is part of what is tested, and the failure cases refer to these calls by index, 0 to
// 8. CONDUIT_DLL stands for the path, whose separators depend on the platform and are filled in at
// run time.
const char *const CREATOR_CALLS[] = {
    "CmInstallCreator(Qzvk, 1)",
    "CmSetCreatorName(Qzvk, CONDUIT_DLL)",
    "CmSetCreatorDirectory(Qzvk, Tarnvale)",
    "CmSetCreatorFile(Qzvk, TarnvaleData.csv)",
    "CmSetCreatorRemote(Qzvk, TarnvaleData)",
    "CmSetCreatorModule(Qzvk, Tarnvale)",
    "CmSetCreatorPriority(Qzvk, 2)",
    "CmSetCreatorInfo(Qzvk, )",
    "CmSetCreatorIntegrate(Qzvk, 0)",
};

// The creator calls up to and including the one at `last`, as recorded.
std::vector<std::string> ExpectedCreatorCalls(size_t last)
{
    std::vector<std::string> calls;
    for (size_t index = 0; index <= last; ++index) {
        std::string call = CREATOR_CALLS[index];
        size_t placeholder = call.find("CONDUIT_DLL");
        // 11 is the length of the placeholder "CONDUIT_DLL".
        if (placeholder != std::string::npos)
            call.replace(placeholder, 11, CONDUIT_DLL);
        calls.push_back(call);
    }
    return calls;
}

std::vector<std::string> CreatorCalls()
{
    return CallsStartingWith({"CmInstallCreator", "CmSetCreator"});
}

TEST_F(InstallConduitTest, CreatesTheRegistrationAndStoresAllValuesWhileClosed)
{
    EXPECT_EQ(Install(), 0);
    EXPECT_THAT(CreatorCalls(), ElementsAreArray(ExpectedCreatorCalls(8)));
    // The first and last creator calls stand for all nine, whose order was compared just before.
    // The exact list also rules out a second request to close or start.
    std::vector<std::string> bracket =
        CallsStartingWith({"HsSetAppStatus", "CmInstallCreator", "CmSetCreatorIntegrate"});
    EXPECT_THAT(bracket, ElementsAre("HsSetAppStatus(0, 0)", "CmInstallCreator(Qzvk, 1)",
                                     "CmSetCreatorIntegrate(Qzvk, 0)", "HsSetAppStatus(1, 0)"));
}

TEST_F(InstallConduitTest, AnyMissingEntryPointIsInvalidBeforeAnythingHappens)
{
    // Even the entry point used last, CmSetCreatorIntegrate, must be found missing before the
    // first call. Otherwise a registration would be left half made, or the manager closed for
    // nothing.
    for (const char *name :
         {"CmInstallCreator", "CmSetCreatorModule", "CmSetCreatorDirectory", "CmSetCreatorFile", "CmSetCreatorRemote",
          "CmSetCreatorName", "CmSetCreatorPriority", "CmSetCreatorInfo", "CmSetCreatorIntegrate"}) {
        SetUpHotSyncScene();
        Fake().missingEntryPoints.insert(name);
        EXPECT_EQ(Install(), ERR_CONDMGR_INVALID) << name;
        EXPECT_THAT(CallsStartingWith({"Hs", "CmInstall", "CmSet"}), IsEmpty()) << name;
    }
}

TEST_F(InstallConduitTest, StoresTheDllPathExactlyAsTyped)
{
    for (const char *directory : {"relative/dir", "/conduit/"}) {
        SetUpHotSyncScene();
        const std::string typed = NativePath(directory);
        // A separator is added even after one that was typed: "/conduit/" gives
        // "/conduit//TarnvaleSync.dll", and that is what must be stored.
        const std::string expectedPath = typed + PATH_SEPARATOR + "TarnvaleSync.dll";
        Fake().existingPaths.insert(expectedPath);
        EXPECT_EQ(Install(typed), 0) << directory;
        EXPECT_EQ(CountCalls("CmSetCreatorName(Qzvk, " + expectedPath + ")"), 1u) << directory;
    }
}

TEST_F(InstallConduitTest, StopsAtTheFirstFailingCallAndStillRestarts)
{
    // A positive code ends the installation just as a negative one does, as the row with 1 shows.
    // lastCall is the index of the failing call itself: for CmSetCreatorFile, index 3, four calls
    // are recorded.
    struct Case {
        const char *failing;
        int32_t result;
        size_t lastCall;
    } cases[] = {
        {"CmInstallCreator", -1005, 0},
        {"CmSetCreatorFile", -1008, 3},
        {"CmSetCreatorInfo", 1, 7},
        {"CmSetCreatorIntegrate", -1006, 8},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        Fake().conduitManager.results[example.failing] = example.result;
        EXPECT_EQ(Install(), example.result) << example.failing;
        EXPECT_THAT(CreatorCalls(), ElementsAreArray(ExpectedCreatorCalls(example.lastCall))) << example.failing;
        EXPECT_TRUE(Fake().hotSync.running) << example.failing;
        EXPECT_EQ(CountCalls("HsSetAppStatus(1, 0)"), 1u) << example.failing;
    }
}

TEST_F(InstallConduitTest, ADllGoneSinceItWasLocatedIsNotRegistered)
{
    PathText dllPath;
    ASSERT_EQ(LocateConduitDll(CONDUIT_DIR.c_str(), CONDUIT.dllFileName, dllPath), 0);
    // The file disappears between the two steps, so InstallConduit must look for it again itself,
    // before it loads a library or touches the manager.
    Fake().existingPaths.clear();
    EXPECT_EQ(InstallConduit(CONDUIT, dllPath).code, ERR_CONDUIT_DLL_NOT_FOUND);
    EXPECT_THAT(CallsStartingWith({"load", "Hs", "Cm"}), IsEmpty());
}

// 243 characters, a separator and "TarnvaleSync.dll" make the longest path
// that fits; one more and it is not found, without a search: a path cut
// short is never looked for.
TEST_F(InstallConduitTest, TheDllPathFitsUpTo260Characters)
{
    for (size_t length : {243u, 244u}) {
        SetUpHotSyncScene();
        const std::string directory = NativePath("/" + std::string(length - 1, 'd'));
        const std::string dllPath = directory + PATH_SEPARATOR + "TarnvaleSync.dll";
        // The file exists at both lengths, so the longer path can fail only because of its length.
        Fake().existingPaths.insert(dllPath);
        const bool fits = length == 243;
        EXPECT_EQ(Install(directory), fits ? 0 : ERR_CONDUIT_DLL_NOT_FOUND) << length;
        const std::vector<std::string> searches = CallsStartingWith({"exists"});
        if (fits) {
            // Locating and installing may each look for the file, so the number of searches is
            // left open; what counts is that they all ask for the full path.
            EXPECT_THAT(searches, AllOf(Not(IsEmpty()), Each("exists " + dllPath))) << length;
        } else {
            EXPECT_THAT(searches, IsEmpty()) << length;
        }
        EXPECT_EQ(CountCalls("CmSetCreatorName(Qzvk, " + dllPath + ")"), fits ? 1u : 0u) << length;
    }
}

} // namespace
