/*
 * Checks how the HotSync Manager is closed before a registration changes and started again
 * afterwards, by comparing the calls the fake records with the calls expected. SuspendHotSync
 * reports in wasRunning whether the manager ran, and ResumeHotSync takes that answer to decide
 * whether a start is its business. Both make a request and then poll the state, with a pause of
 * 500 after a check that sees no change and sixty checks at most. Tests that go through a table
 * set up the scene again for each part, so that calls and state left by the part before do not
 * count.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "hotsync_scene.h"
#include "hotsync/hotsync_interface.h"
#include "hotsync/hotsync_suspension.h"

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

class HotSyncSuspensionTest : public HotSyncSceneTest {
protected:
    // The handle comes from the path alone, without a load, so it can be made before SetUp runs
    // and used again after each new scene.
    HotSyncApiLibrary api{FakeHandleOf(HOTSYNC_HSAPI)};
    // The reference is bound once per test and used after later resets, so ResetFake must clear
    // the same object and not put another in its place.
    FakeHotSyncManager &manager = Fake().hotSync;
    bool wasRunning = false;
};

// Loads and entry point lookups are left out, so the tests do not depend on when the tool resolves
// a name.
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
        // Wait(3, true) is check, pause, check, pause, check: the last check sees the change and
        // needs no pause. Wait(60, false) ends with a pause and holds sixty of each.
        if (check < checks || !changed)
            calls.push_back("pause 500");
    }
    return calls;
}

// The calls before and after a request, which is made once. How often the
// state is checked before it is the tool's own affair; the wait after it is
// what a caller relies on.
struct AroundTheRequest {
    size_t requests;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

AroundTheRequest SplitAtTheRequest(const std::string &request)
{
    const std::vector<std::string> calls = HotSyncCalls();
    const auto found = std::find(calls.begin(), calls.end(), request);
    // If the request was never made, all calls land in before and after stays empty; the condition
    // keeps found + 1 from stepping past the end. If it was made twice, the split is at the first
    // and the second shows up in after.
    return {static_cast<size_t>(std::count(calls.begin(), calls.end(), request)),
            {calls.begin(), found},
            {found == calls.end() ? found : found + 1, calls.end()}};
}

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
        // This has to follow the new scene, which puts the number of checks back to its default.
        manager.checksToClose = example.checksToChange;
        // A manager that never closes is no error: the result is 0 and wasRunning is true in that
        // row too, so the caller goes on and later resumes.
        ASSERT_EQ(SuspendHotSync(api, wasRunning), 0) << example.what;
        EXPECT_TRUE(wasRunning) << example.what;
        EXPECT_EQ(manager.running, !example.stateChanged) << example.what;
        // Asked to close only once known idle, and at once.
        const AroundTheRequest close = SplitAtTheRequest("HsSetAppStatus(0, 0)");
        EXPECT_EQ(close.requests, 1u) << example.what;
        EXPECT_THAT(close.before, AllOf(Contains("HsGetSyncStatus()"), Not(Contains("pause 500")))) << example.what;
        EXPECT_THAT(close.after, ElementsAreArray(Wait(example.checksMade, example.stateChanged))) << example.what;

        SetUpHotSyncScene();
        // The stopped state is set directly instead of by a suspend, so the recorded calls belong
        // to the resume alone.
        manager.running = false;
        manager.checksToStart = example.checksToChange;
        ResumeHotSync(api, true);
        EXPECT_EQ(manager.running, example.stateChanged) << example.what;
        const AroundTheRequest start = SplitAtTheRequest("HsSetAppStatus(1, 0)");
        EXPECT_EQ(start.requests, 1u) << example.what;
        EXPECT_THAT(start.before, Not(Contains("pause 500"))) << example.what;
        EXPECT_THAT(start.after, ElementsAreArray(Wait(example.checksMade, example.stateChanged))) << example.what;
    }
}

TEST_F(HotSyncSuspensionTest, WithoutHsSetAppStatusNothingIsRequestedButTheWaitStillRuns)
{
    Fake().missingEntryPoints.insert("HsSetAppStatus");
    manager.running = false;
    ResumeHotSync(api, true);
    const std::vector<std::string> calls = HotSyncCalls();
    const std::vector<std::string> wait = Wait(60, false);
    // The wait has 120 entries, and stepping back that far from the end of a shorter list would be
    // undefined, so the test must stop here if there are fewer.
    ASSERT_GE(calls.size(), wait.size());
    // Only the tail is compared, because the number of checks before the wait is not fixed.
    EXPECT_THAT(std::vector<std::string>(calls.end() - static_cast<std::ptrdiff_t>(wait.size()), calls.end()),
                ElementsAreArray(wait));
    EXPECT_EQ(CountCalls("pause 500"), 60u);
    EXPECT_THAT(CallsStartingWith({"HsSetAppStatus"}), IsEmpty());
}

TEST_F(HotSyncSuspensionTest, ResumeRequestsNothingOfAManagerThatIsBackOrThatDidNotRun)
{
    // The scene's manager is running, so the resume finds it back already and has nothing to ask.
    ResumeHotSync(api, true);
    EXPECT_THAT(CallsStartingWith({"HsSetAppStatus", "pause"}), IsEmpty());
    EXPECT_TRUE(manager.running);
    Fake().calls.clear();
    manager.running = false;
    ResumeHotSync(api, false);
    // With false not even the state is checked, so the list must be empty and not merely free of
    // requests.
    EXPECT_THAT(HotSyncCalls(), IsEmpty());
    EXPECT_FALSE(manager.running);
}

TEST_F(HotSyncSuspensionTest, OnlyAManagerThatAnswersOkWithAnIdleWordIsIdle)
{
    // Idle takes an answer of exactly HS_OK and an idle word that was really written.
    // HS_NOT_RUNNING is positive, so a test for negative codes alone would let it pass as success.
    // In the unwritten row the tool reads back its own starting value, which therefore must not be
    // the idle word.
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
    // This puts the fake in the middle of closing with two checks to go: the first still finds the
    // manager running, the second finds it stopped.
    manager.changePending = true;
    manager.checksLeft = 2;
    EXPECT_EQ(SuspendHotSync(api, wasRunning), ERR_HOTSYNC_IN_PROGRESS);
    EXPECT_THAT(CallsStartingWith({"HsSetAppStatus", "pause"}), IsEmpty());
}

// Only HS_OK means running: any other answer, or no answer at all, leaves the
// manager as it is, neither asked nor awaited.
TEST_F(HotSyncSuspensionTest, AStoppedOrUnanswerableManagerIsLeftAlone)
{
    struct Case {
        const char *what;
        bool running;
        std::optional<int32_t> answer;
        bool checkMissing;
    } cases[] = {
        {"stopped", false, std::nullopt, false},
        {"running, answers unavailable", true, HS_ERR_UNAVAILABLE, false},
        {"running, answers another negative code", true, -1006, false},
        {"running, answers another positive code", true, 2, false},
        {"running, no HsCheckApiStatus", true, std::nullopt, true},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        manager.running = example.running;
        // A set answer overrides the state, so the manager can be running and yet say something
        // else; without one the fake answers by its state.
        manager.checkAnswer = example.answer;
        if (example.checkMissing)
            Fake().missingEntryPoints.insert("HsCheckApiStatus");
        // Starting from true shows that SuspendHotSync writes false itself and does not just leave
        // the flag as it found it.
        wasRunning = true;
        ASSERT_EQ(SuspendHotSync(api, wasRunning), 0) << example.what;
        EXPECT_FALSE(wasRunning) << example.what;
        ResumeHotSync(api, wasRunning);
        EXPECT_EQ(manager.running, example.running) << example.what;
        EXPECT_THAT(CallsStartingWith({"HsSetAppStatus", "HsGetSyncStatus", "pause"}), IsEmpty()) << example.what;
    }
}

} // namespace
