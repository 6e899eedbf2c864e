#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hotsync_scene.h"
#include "registration/uninstall_conduit.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using UninstallConduitTest = HotSyncSceneTest;

TEST_F(UninstallConduitTest, RemovesWithTheHotSyncManagerClosedMeanwhile)
{
    Fake().libraryFiles[HOTSYNC_CONDMGR] = FakeLibraryKind::ConduitManager;
    EXPECT_EQ(UninstallConduit("Qzvk").code, 0);
    EXPECT_THAT(CallsStartingWith({"Cm", "HsSetAppStatus", "resolve " + HOTSYNC_CONDMGR + " CmRemove"}),
                ElementsAre("CmGetHotSyncExecPath(260)", "resolve " + HOTSYNC_CONDMGR + " CmRemoveConduitByCreatorID",
                            "CmGetHotSyncExecPath(260)", "HsSetAppStatus(0, 0)", "CmRemoveConduitByCreatorID(Qzvk)",
                            "HsSetAppStatus(1, 0)"));
    EXPECT_TRUE(Fake().hotSync.running);
}

TEST_F(UninstallConduitTest, RemovalResultDecidesAndTheManagerIsRestartedEitherWay)
{
    struct Case {
        int32_t removal;
        OutcomeCode expected;
    } cases[] = {{0, 0}, {3, 0}, {-1003, -1003}, {-1002, -1002}};
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        Fake().conduitManager.results["CmRemoveConduitByCreatorID"] = example.removal;
        EXPECT_EQ(UninstallConduit("Qzvk").code, example.expected) << example.removal;
        EXPECT_TRUE(Fake().hotSync.running) << example.removal;
        EXPECT_EQ(CountCalls("HsSetAppStatus(1, 0)"), 1u) << example.removal;
    }
}

TEST_F(UninstallConduitTest, EveryCheckFailsBeforeTheManagerIsTouched)
{
    struct Case {
        const char *what;
        void (*arrange)();
        OutcomeCode expected;
    } cases[] = {
        {"no CondMgr.dll", [] { Fake().libraryFiles.erase(INSTALLER_CONDMGR); }, ERR_CONDMGR_NOT_INCLUDED},
        {"no removal entry point", [] { Fake().missingEntryPoints.insert("CmRemoveConduitByCreatorID"); },
         ERR_CONDMGR_INVALID},
        {"no exec path query", [] { Fake().missingEntryPoints.insert("CmGetHotSyncExecPath"); }, ERR_CONDMGR_INVALID},
        {"exec path query fails", [] { Fake().conduitManager.results["CmGetHotSyncExecPath"] = -1006; }, -1006},
        {"no HsApi.dll", [] { Fake().libraryFiles.erase(HOTSYNC_HSAPI); }, ERR_HSAPI_NOT_FOUND},
        {"synchronising", [] { Fake().hotSync.syncStatusWord = 1; }, ERR_HOTSYNC_IN_PROGRESS},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        example.arrange();
        EXPECT_EQ(UninstallConduit("Qzvk").code, example.expected) << example.what;
        EXPECT_THAT(CallsStartingWith({"HsSetAppStatus", "CmRemove"}), IsEmpty()) << example.what;
        EXPECT_TRUE(Fake().hotSync.running) << example.what;
    }
}

TEST_F(UninstallConduitTest, AStoppedManagerStaysStopped)
{
    Fake().hotSync.running = false;
    EXPECT_EQ(UninstallConduit("Qzvk").code, 0);
    EXPECT_FALSE(Fake().hotSync.running);
    EXPECT_THAT(CallsStartingWith({"HsSetAppStatus", "CmRemove"}), ElementsAre("CmRemoveConduitByCreatorID(Qzvk)"));
}

} // namespace
