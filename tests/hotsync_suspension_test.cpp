#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hotsync_scene.h"
#include "hotsync/hotsync_suspension.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class HotSyncSuspensionTest : public HotSyncSceneTest {
protected:
    HotSyncApiLibrary api{FakeHandleOf(HOTSYNC_HSAPI)};
    FakeHotSyncManager &manager = Fake().hotSync;
};

std::vector<std::string> HotSyncCalls()
{
    return CallsStartingWith({"Hs", "pause"});
}

TEST_F(HotSyncSuspensionTest, CloseThatIsGoneAtTheFirstCheckNeverPauses)
{
    CloseHotSync(api);
    EXPECT_FALSE(manager.running);
    EXPECT_THAT(HotSyncCalls(), ElementsAre("HsCheckApiStatus()", "HsSetAppStatus(0, 0)", "HsCheckApiStatus()"));
}

TEST_F(HotSyncSuspensionTest, RestartPausesAfterEachCheckThatStillSeesItDown)
{
    manager.running = false;
    manager.checksToStart = 3;
    RestartHotSync(api);
    EXPECT_TRUE(manager.running);
    EXPECT_THAT(HotSyncCalls(),
                ElementsAre("HsCheckApiStatus()", "HsSetAppStatus(1, 0)", "HsCheckApiStatus()", "pause 500",
                            "HsCheckApiStatus()", "pause 500", "HsCheckApiStatus()"));
}

TEST_F(HotSyncSuspensionTest, NothingIsRequestedWhenTheStateIsAlreadyThere)
{
    RestartHotSync(api);
    manager.running = false;
    CloseHotSync(api);
    EXPECT_THAT(HotSyncCalls(), ElementsAre("HsCheckApiStatus()", "HsCheckApiStatus()"));
}

TEST_F(HotSyncSuspensionTest, GivesUpAfterSixtyChecksAndPauses)
{
    struct Case {
        const char *what;
        bool setAppStatusMissing;
    } cases[] = {{"manager never closes", false}, {"close cannot be requested", true}};
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        manager.checksToClose = -1;
        if (example.setAppStatusMissing)
            Fake().missingEntryPoints.insert("HsSetAppStatus");
        CloseHotSync(api);
        EXPECT_TRUE(manager.running) << example.what;
        EXPECT_EQ(CountCalls("HsCheckApiStatus()"), 1u + 60u) << example.what;
        EXPECT_EQ(CountCalls("pause 500"), 60u) << example.what;
        EXPECT_EQ(CountCalls("HsSetAppStatus(0, 0)"), example.setAppStatusMissing ? 0u : 1u) << example.what;
    }
}

TEST_F(HotSyncSuspensionTest, OnlyARunningManagerThatReportsIdleIsIdle)
{
    struct Case {
        const char *what;
        bool running;
        int32_t result;
        bool written;
        uint32_t word;
        bool statusMissing;
        bool busy;
    } cases[] = {
        {"idle", true, 0, true, 0, false, false},
        {"syncing", true, 0, true, 2, false, true},
        {"status query fails", true, -1, true, 0, false, true},
        {"status word never written", true, 0, false, 0, false, true},
        {"status query missing", true, 0, true, 0, true, true},
        {"not running", false, 0, true, 0, false, true},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        manager.running = example.running;
        manager.syncStatusResult = example.result;
        manager.syncStatusWritten = example.written;
        manager.syncStatusWord = example.word;
        if (example.statusMissing)
            Fake().missingEntryPoints.insert("HsGetSyncStatus");
        EXPECT_EQ(IsSyncInProgress(api), example.busy) << example.what;
    }
}

TEST_F(HotSyncSuspensionTest, BracketClosesARunningIdleManagerAndRestartsIt)
{
    bool wasRunning = false;
    ASSERT_EQ(SuspendHotSync(api, wasRunning), 0);
    EXPECT_TRUE(wasRunning);
    EXPECT_FALSE(manager.running);
    ResumeHotSync(api, wasRunning);
    EXPECT_TRUE(manager.running);
    EXPECT_THAT(CallsStartingWith({"HsSetAppStatus"}), ElementsAre("HsSetAppStatus(0, 0)", "HsSetAppStatus(1, 0)"));
}

TEST_F(HotSyncSuspensionTest, BracketRefusesDuringASynchronisationAndTouchesNothing)
{
    manager.syncStatusWord = 1;
    bool wasRunning = false;
    EXPECT_EQ(SuspendHotSync(api, wasRunning), ERR_HOTSYNC_IN_PROGRESS);
    EXPECT_TRUE(manager.running);
    EXPECT_THAT(CallsStartingWith({"HsSetAppStatus", "pause"}), IsEmpty());
}

TEST_F(HotSyncSuspensionTest, BracketLeavesAStoppedOrUnanswerableManagerAlone)
{
    for (bool checkMissing : {false, true}) {
        SetUpHotSyncScene();
        manager.running = checkMissing;
        if (checkMissing)
            Fake().missingEntryPoints.insert("HsCheckApiStatus");
        bool wasRunning = true;
        ASSERT_EQ(SuspendHotSync(api, wasRunning), 0);
        EXPECT_FALSE(wasRunning);
        ResumeHotSync(api, wasRunning);
        EXPECT_EQ(manager.running, checkMissing);
        EXPECT_THAT(CallsStartingWith({"HsSetAppStatus", "HsGetSyncStatus", "pause"}), IsEmpty());
    }
}

} // namespace
