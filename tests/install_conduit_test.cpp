#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hotsync_scene.h"
#include "registration/conduit_dll.h"
#include "registration/install_conduit.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

class InstallConduitTest : public HotSyncSceneTest {
protected:
    // As a run installs: the DLL is located once, then registered.
    static OutcomeCode Install(const std::string &directory = CONDUIT_DIR)
    {
        const ConduitDescription conduit{"Qzvk",         "Tarnvale", "TarnvaleSync.dll", "Tarnvale",
                                         "TarnvaleData.csv", "TarnvaleData", "Tarnvale", 2, ""};
        PathText dllPath;
        OutcomeCode code = LocateConduitDll(directory.c_str(), conduit.dllFileName, dllPath);
        if (code != OUTCOME_SUCCESS)
            return code;
        return InstallConduit(conduit, dllPath).code;
    }
};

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
    std::vector<std::string> bracket = CallsStartingWith({"HsSetAppStatus", "CmInstallCreator", "CmSetCreatorIntegrate"});
    EXPECT_THAT(bracket, ElementsAre("HsSetAppStatus(0, 0)", "CmInstallCreator(Qzvk, 1)",
                                     "CmSetCreatorIntegrate(Qzvk, 0)", "HsSetAppStatus(1, 0)"));
    EXPECT_TRUE(Fake().hotSync.running);
}

TEST_F(InstallConduitTest, ResolvesAllNineInItsOwnOrderBeforeCallingAny)
{
    EXPECT_EQ(Install(), 0);
    const std::string prefix = "resolve " + INSTALLER_CONDMGR + " ";
    EXPECT_THAT(CallsStartingWith({prefix + "CmInstall", prefix + "CmSet"}),
                ElementsAre(prefix + "CmInstallCreator", prefix + "CmSetCreatorModule",
                            prefix + "CmSetCreatorDirectory", prefix + "CmSetCreatorFile",
                            prefix + "CmSetCreatorRemote", prefix + "CmSetCreatorName",
                            prefix + "CmSetCreatorPriority", prefix + "CmSetCreatorInfo",
                            prefix + "CmSetCreatorIntegrate"));
}

TEST_F(InstallConduitTest, AnyMissingEntryPointIsInvalidBeforeAnythingHappens)
{
    for (const char *name : {"CmInstallCreator", "CmSetCreatorModule", "CmSetCreatorDirectory", "CmSetCreatorFile",
                             "CmSetCreatorRemote", "CmSetCreatorName", "CmSetCreatorPriority", "CmSetCreatorInfo",
                             "CmSetCreatorIntegrate"}) {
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
        const std::string expectedPath = typed + PATH_SEPARATOR + "TarnvaleSync.dll";
        Fake().existingPaths.insert(expectedPath);
        EXPECT_EQ(Install(typed), 0) << directory;
        EXPECT_EQ(CountCalls("CmSetCreatorName(Qzvk, " + expectedPath + ")"), 1u) << directory;
    }
}

TEST_F(InstallConduitTest, StopsAtTheFirstFailingCallAndStillRestarts)
{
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

TEST_F(InstallConduitTest, EveryCheckFailsBeforeTheManagerIsTouched)
{
    struct Case {
        const char *what;
        void (*arrange)();
        OutcomeCode expected;
    } cases[] = {
        {"no conduit DLL", [] { Fake().existingPaths.clear(); }, ERR_CONDUIT_DLL_NOT_FOUND},
        {"no CondMgr.dll", [] { Fake().libraryFiles.erase(INSTALLER_CONDMGR); }, ERR_CONDMGR_NOT_INCLUDED},
        {"exec path query fails", [] { Fake().conduitManager.results["CmGetHotSyncExecPath"] = -1004; }, -1004},
        {"no HsApi.dll", [] { Fake().libraryFiles.erase(HOTSYNC_HSAPI); }, ERR_HSAPI_NOT_FOUND},
        {"synchronising", [] { Fake().hotSync.syncStatusResult = -1; }, ERR_HOTSYNC_IN_PROGRESS},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        example.arrange();
        EXPECT_EQ(Install(), example.expected) << example.what;
        EXPECT_THAT(CallsStartingWith({"HsSetAppStatus", "CmInstall", "CmSet"}), IsEmpty()) << example.what;
        EXPECT_TRUE(Fake().hotSync.running) << example.what;
    }
}

TEST_F(InstallConduitTest, DllPathTooLongIsNotFoundWithoutASearch)
{
    const std::string longDirectory = NativePath("/" + std::string(250, 'd'));
    EXPECT_EQ(Install(longDirectory), ERR_CONDUIT_DLL_NOT_FOUND);
    EXPECT_THAT(CallsStartingWith({"exists", "load"}), IsEmpty());
}

} // namespace
