#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hotsync_scene.h"
#include "registration/uninstall_conduit.h"

using ::testing::ElementsAre;

namespace {

using UninstallConduitTest = HotSyncSceneTest;

TEST_F(UninstallConduitTest, RemovesWithTheHotSyncManagerClosedMeanwhile)
{
    Fake().libraryFiles[HOTSYNC_CONDMGR] = FakeLibraryKind::ConduitManager;
    EXPECT_EQ(UninstallConduit("Qzvk").code, 0);
    EXPECT_THAT(CallsStartingWith({"Cm", "HsSetAppStatus"}),
                ElementsAre("CmGetHotSyncExecPath(260)", "CmGetHotSyncExecPath(260)", "HsSetAppStatus(0, 0)",
                            "CmRemoveConduitByCreatorID(Qzvk)", "HsSetAppStatus(1, 0)"));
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
        const Outcome outcome = UninstallConduit("Qzvk");
        EXPECT_EQ(outcome.code, example.expected) << example.removal;
        EXPECT_EQ(outcome.source, OutcomeSource::ConduitManager) << example.removal;
        EXPECT_TRUE(Fake().hotSync.running) << example.removal;
        EXPECT_EQ(CountCalls("HsSetAppStatus(1, 0)"), 1u) << example.removal;
    }
}

} // namespace
