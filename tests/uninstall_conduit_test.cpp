/*
 * Checks UninstallConduit itself, without the command line around it: which CondMgr.dll carries
 * out the removal, that the HotSync Manager is closed meanwhile, and how the library's answer
 * becomes the outcome.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hotsync_scene.h"
#include "registration/uninstall_conduit.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

using UninstallConduitTest = HotSyncSceneTest;

// Removed by the HotSync directory's own CondMgr.dll, between the requests to
// close and to start; how often it was asked for the path is its own affair.
TEST_F(UninstallConduitTest, RemovesWithTheHotSyncManagerClosedMeanwhile)
{
    // Gives the HotSync directory a CondMgr.dll of its own; the "resolve" entries below then show
    // which of the two copies was asked for the removal.
    Fake().libraryFiles[HOTSYNC_CONDMGR] = FakeLibraryKind::ConduitManager;
    EXPECT_EQ(UninstallConduit("Qzvk").code, 0);
    EXPECT_THAT(CallsStartingWith({"CmRemove", "HsSetAppStatus"}),
                ElementsAre("HsSetAppStatus(0, 0)", "CmRemoveConduitByCreatorID(Qzvk)", "HsSetAppStatus(1, 0)"));
    EXPECT_THAT(CallsStartingWith({"resolve " + INSTALLER_CONDMGR + " CmRemove"}), IsEmpty());
    EXPECT_THAT(CallsStartingWith({"resolve " + HOTSYNC_CONDMGR + " CmRemove"}), Not(IsEmpty()));
    EXPECT_EQ(Fake().registrationCallsWhileRunning, 0);
}

TEST_F(UninstallConduitTest, RemovalResultDecidesAndTheManagerIsRestartedEitherWay)
{
    // A positive answer such as 3 counts as success and becomes 0. -1003 is passed on unchanged
    // here, although the tool's "/u" reports it as uninstalled.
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
        // Exactly one restart, also after a failed removal such as -1002.
        EXPECT_EQ(CountCalls("HsSetAppStatus(1, 0)"), 1u) << example.removal;
    }
}

} // namespace
