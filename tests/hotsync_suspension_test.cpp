#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hotsync_scene.h"
#include "hotsync/hotsync_interface.h"
#include "hotsync/hotsync_suspension.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

class HotSyncSuspensionTest : public HotSyncSceneTest {
protected:
    HotSyncApiLibrary api{FakeHandleOf(HOTSYNC_HSAPI)};
    FakeHotSyncManager &manager = Fake().hotSync;
    bool wasRunning = false;
};

std::vector<std::string> HotSyncCalls()
{
    return CallsStartingWith({"Hs", "pause"});
}

// The checks and pauses after a request: a pause after every check that
// still sees the old state.
std::vector<std::string> Wait(int checks, bool changed)
{
    std::vector<std::string> calls;
    for (int check = 1; check <= checks; ++check) {
        calls.push_back("HsCheckApiStatus()");
        if (check < checks || !changed)
            calls.push_back("pause 500");
    }
    return calls;
}

std::vector<std::string> Join(std::vector<std::string> first, const std::vector<std::string> &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Suspending a running, idle manager: was it running, is it still, is it
// synchronising; then the close request and its wait.
const std::vector<std::string> BEFORE_CLOSE_WAIT = {"HsCheckApiStatus()", "HsCheckApiStatus()", "HsGetSyncStatus()",
                                                    "HsCheckApiStatus()", "HsSetAppStatus(0, 0)"};
const std::vector<std::string> BEFORE_START_WAIT = {"HsCheckApiStatus()", "HsSetAppStatus(1, 0)"};

TEST_F(HotSyncSuspensionTest, EachChangeIsAwaitedWithAPauseAfterEveryCheckThatSeesNoChange)
{
    struct Case {
        const char *what;
        int checksToChange; // negative: never
        int checksMade;
        bool stateChanged;
    } cases[] = {
        {"gone or back at the first check: no pause", 1, 1, true},
        {"third check", 3, 3, true},
        {"sixtieth check", 60, 60, true},
        {"never: gives up after sixty checks and sixty pauses", -1, 60, false},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        manager.checksToClose = example.checksToChange;
        ASSERT_EQ(SuspendHotSync(api, wasRunning), 0) << example.what;
        EXPECT_TRUE(wasRunning) << example.what;
        EXPECT_EQ(manager.running, !example.stateChanged) << example.what;
        EXPECT_THAT(HotSyncCalls(),
                    ElementsAreArray(Join(BEFORE_CLOSE_WAIT, Wait(example.checksMade, example.stateChanged))))
            << example.what;

        SetUpHotSyncScene();
        manager.running = false;
        manager.checksToStart = example.checksToChange;
        ResumeHotSync(api, true);
        EXPECT_EQ(manager.running, example.stateChanged) << example.what;
        EXPECT_THAT(HotSyncCalls(),
                    ElementsAreArray(Join(BEFORE_START_WAIT, Wait(example.checksMade, example.stateChanged))))
            << example.what;
    }
}

TEST_F(HotSyncSuspensionTest, WithoutHsSetAppStatusNothingIsRequestedButTheWaitStillRuns)
{
    Fake().missingEntryPoints.insert("HsSetAppStatus");
    manager.running = false;
    ResumeHotSync(api, true);
    EXPECT_THAT(HotSyncCalls(), ElementsAreArray(Join({"HsCheckApiStatus()"}, Wait(60, false))));
}

TEST_F(HotSyncSuspensionTest, ResumeRequestsNothingOfAManagerThatIsBackOrThatDidNotRun)
{
    ResumeHotSync(api, true);
    EXPECT_THAT(HotSyncCalls(), ElementsAre("HsCheckApiStatus()"));
    Fake().calls.clear();
    manager.running = false;
    ResumeHotSync(api, false);
    EXPECT_THAT(HotSyncCalls(), IsEmpty());
    EXPECT_FALSE(manager.running);
}

TEST_F(HotSyncSuspensionTest, OnlyAManagerThatAnswersOkWithAnIdleWordIsIdle)
{
    struct Case {
        const char *what;
        int32_t result;
        bool written;
        uint32_t word;
        bool statusMissing;
        bool busy;
    } cases[] = {
        {"idle", HS_OK, true, HS_SYNC_IDLE, false, false},
        {"synchronising", HS_OK, true, HS_SYNC_IN_PROGRESS, false, true},
        {"any other word", HS_OK, true, 2, false, true},
        {"query fails", HS_ERR_UNAVAILABLE, true, HS_SYNC_IDLE, false, true},
        {"positive answer with an idle word", HS_NOT_RUNNING, true, HS_SYNC_IDLE, false, true},
        {"status word never written", HS_OK, false, 0, false, true},
        {"status query missing", HS_OK, true, HS_SYNC_IDLE, true, true},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        manager.syncStatusResult = example.result;
        manager.syncStatusWritten = example.written;
        manager.syncStatusWord = example.word;
        if (example.statusMissing)
            Fake().missingEntryPoints.insert("HsGetSyncStatus");
        EXPECT_EQ(SuspendHotSync(api, wasRunning), example.busy ? ERR_HOTSYNC_IN_PROGRESS : 0) << example.what;
        // A refusal changes nothing: the manager is neither asked nor awaited.
        EXPECT_EQ(manager.running, example.busy) << example.what;
        EXPECT_EQ(CallsStartingWith({"HsSetAppStatus", "pause"}).empty(), example.busy) << example.what;
    }
}

TEST_F(HotSyncSuspensionTest, AManagerGoneBeforeTheBusyCheckCountsAsBusy)
{
    // It answers the first check, then is gone: it may be going down mid-synchronisation.
    manager.checksToClose = 1;
    manager.changePending = true;
    manager.checksLeft = 2;
    EXPECT_EQ(SuspendHotSync(api, wasRunning), ERR_HOTSYNC_IN_PROGRESS);
    EXPECT_THAT(HotSyncCalls(), ElementsAre("HsCheckApiStatus()", "HsCheckApiStatus()"));
}

TEST_F(HotSyncSuspensionTest, AStoppedOrUnanswerableManagerIsLeftAlone)
{
    for (bool checkMissing : {false, true}) {
        SetUpHotSyncScene();
        manager.running = checkMissing;
        if (checkMissing)
            Fake().missingEntryPoints.insert("HsCheckApiStatus");
        wasRunning = true;
        ASSERT_EQ(SuspendHotSync(api, wasRunning), 0);
        EXPECT_FALSE(wasRunning);
        ResumeHotSync(api, wasRunning);
        EXPECT_EQ(manager.running, checkMissing);
        EXPECT_THAT(CallsStartingWith({"HsSetAppStatus", "HsGetSyncStatus", "pause"}), IsEmpty());
    }
}

} // namespace
