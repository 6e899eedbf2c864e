// The frame both registration operations run in, tested through each of
// them: what is checked before the HotSync Manager is touched, and that the
// registration changes only once the manager has really closed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "cli/conduit.h"
#include "hotsync/hotsync_interface.h"
#include "hotsync_scene.h"
#include "registration/conduit_dll.h"
#include "registration/install_conduit.h"
#include "registration/uninstall_conduit.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct Operation {
    const char *name;
    // A plain function pointer, so the lambdas below cannot capture and work on constants of
    // namespace scope.
    Outcome (*run)();
    // The operation's own entry point: missing, it makes CondMgr.dll invalid.
    const char *entryPoint;
};

// Kept as a string of static lifetime, so that the c_str() pointer handed to InstallConduit stays
// valid for the whole run.
const std::string CONDUIT_DLL_PATH = CONDUIT_DLL;

// CmSetCreatorInfo stands for the nine functions an installation resolves: one of them missing is
// enough to refuse the whole change.
const Operation OPERATIONS[] = {
    {"removal", [] { return UninstallConduit(CONDUIT.creatorId); }, "CmRemoveConduitByCreatorID"},
    {"installation", [] { return InstallConduit(CONDUIT, CONDUIT_DLL_PATH.c_str()); }, "CmSetCreatorInfo"},
};

// The checks that can fail without changing anything, in the order they are
// made: when two fail together the earlier decides, and with it the exit
// status (an uninstaller goes on at 3, "no HotSync", and deletes the files).
struct FailingCheck {
    const char *what;
    // Takes the operation because one of the checks removes an entry point that differs between
    // removal and installation.
    void (*arrange)(const Operation &operation);
    Outcome expected;
};

// The position of an entry is part of the expectation, so a new check belongs where the code makes
// it. With the path query failing and the operation's entry point missing, for example, the result
// must be -1006 and not ERR_CONDMGR_INVALID. The last two entries expect the same outcome, so
// their order relative to each other is not pinned down.
const FailingCheck CHECKS_IN_ORDER[] = {
    {"no CondMgr.dll", [](const Operation &) { Fake().libraryFiles.erase(INSTALLER_CONDMGR); },
     ToolOutcome(ERR_CONDMGR_NOT_INCLUDED)},
    {"no HotSync path query", [](const Operation &) { Fake().missingEntryPoints.insert("CmGetHotSyncExecPath"); },
     ToolOutcome(ERR_CONDMGR_INVALID)},
    {"HotSync path query fails",
     [](const Operation &) { Fake().conduitManager.results["CmGetHotSyncExecPath"] = -1006; },
     {-1006, OutcomeSource::HotSyncPathQuery}},
    {"the operation's entry point missing",
     [](const Operation &operation) { Fake().missingEntryPoints.insert(operation.entryPoint); },
     ToolOutcome(ERR_CONDMGR_INVALID)},
    {"no HsApi.dll", [](const Operation &) { Fake().libraryFiles.erase(HOTSYNC_HSAPI); },
     ToolOutcome(ERR_HSAPI_NOT_FOUND)},
    {"synchronising", [](const Operation &) { Fake().hotSync.syncStatusWord = HS_SYNC_IN_PROGRESS; },
     ToolOutcome(ERR_HOTSYNC_IN_PROGRESS)},
    {"status query fails", [](const Operation &) { Fake().hotSync.syncStatusResult = HS_ERR_UNAVAILABLE; },
     ToolOutcome(ERR_HOTSYNC_IN_PROGRESS)},
};

// HsSetAppStatus covers both closing and starting the manager, and "CmSet" covers all the setters.
// Calls that only ask, such as CmGetHotSyncExecPath and HsGetSyncStatus, are left out because the
// checks themselves make them.
std::vector<std::string> ChangesToTheManagerOrTheRegistration()
{
    return CallsStartingWith({"HsSetAppStatus", "CmRemove", "CmInstall", "CmSet"});
}

using ConduitManagerChangeTest = HotSyncSceneTest;

TEST_F(ConduitManagerChangeTest, EveryCheckThatCanFailComesBeforeTheManagerIsTouched)
{
    for (const Operation &operation : OPERATIONS)
        for (const FailingCheck &example : CHECKS_IN_ORDER) {
            // A new scene for each round, so that neither the fault arranged before nor its
            // recorded calls reach the next one.
            SetUpHotSyncScene();
            example.arrange(operation);
            const Outcome outcome = operation.run();
            EXPECT_EQ(outcome.code, example.expected.code) << operation.name << ": " << example.what;
            EXPECT_EQ(outcome.source, example.expected.source) << operation.name << ": " << example.what;
            EXPECT_THAT(ChangesToTheManagerOrTheRegistration(), IsEmpty()) << operation.name << ": " << example.what;
        }
}

TEST_F(ConduitManagerChangeTest, OfTwoFailingChecksTheEarlierDecides)
{
    // Each check is paired with every one after it: seven checks give 21 pairs, so 42 runs for the
    // two operations.
    for (const Operation &operation : OPERATIONS)
        for (const FailingCheck &earlier : CHECKS_IN_ORDER)
            for (const FailingCheck *later = &earlier + 1; later != std::end(CHECKS_IN_ORDER); ++later) {
                SetUpHotSyncScene();
                earlier.arrange(operation);
                later->arrange(operation);
                const Outcome outcome = operation.run();
                const std::string what = std::string(operation.name) + ": " + earlier.what + ", " + later->what;
                EXPECT_EQ(outcome.code, earlier.expected.code) << what;
                EXPECT_EQ(outcome.source, earlier.expected.source) << what;
                EXPECT_THAT(ChangesToTheManagerOrTheRegistration(), IsEmpty()) << what;
            }
}

TEST_F(ConduitManagerChangeTest, TheRegistrationChangesOnlyOnceTheManagerHasClosed)
{
    // The fake manager closes at the given HsCheckApiStatus call after the close request: at the
    // first, at a middle one, and at the 60th, a number equal to the pauses counted for a manager
    // that never closes.
    for (const Operation &operation : OPERATIONS)
        for (int checksToClose : {1, 4, 60}) {
            SetUpHotSyncScene();
            Fake().hotSync.checksToClose = checksToClose;
            EXPECT_EQ(operation.run().code, 0) << operation.name << ", closes at check " << checksToClose;
            // The fake counts Conduit Manager calls made while the manager runs, leaving out the
            // path query, which has to come before the closing.
            EXPECT_EQ(Fake().registrationCallsWhileRunning, 0)
                << operation.name << ", closes at check " << checksToClose;
            // A start request alone does not set this flag in the fake; a later status check does.
            // The operation must therefore ask for the start and go on checking.
            EXPECT_TRUE(Fake().hotSync.running) << operation.name << ": started again";
        }
}

TEST_F(ConduitManagerChangeTest, AManagerThatNeverClosesIsWaitedForThenChangedAnyway)
{
    for (const Operation &operation : OPERATIONS) {
        SetUpHotSyncScene();
        // The fake counts down only from a positive number, so with -1 the close request stays
        // pending for good.
        Fake().hotSync.checksToClose = -1;
        EXPECT_EQ(operation.run().code, 0) << operation.name;
        // 60 pauses of 500 ms would be 30 seconds, but the fake only records them.
        EXPECT_EQ(CountCalls("pause 500"), 60u) << operation.name;
        // A removal makes one such call and an installation nine, so the test asks only for more
        // than none.
        EXPECT_GT(Fake().registrationCallsWhileRunning, 0) << operation.name;
    }
}

TEST_F(ConduitManagerChangeTest, AStoppedManagerStaysStopped)
{
    for (const Operation &operation : OPERATIONS) {
        SetUpHotSyncScene();
        Fake().hotSync.running = false;
        EXPECT_EQ(operation.run().code, 0) << operation.name;
        EXPECT_FALSE(Fake().hotSync.running) << operation.name;
        // With nothing to close, the operation neither asks about a running synchronisation nor
        // sends a close or start request.
        EXPECT_THAT(CallsStartingWith({"HsSetAppStatus", "HsGetSyncStatus"}), IsEmpty()) << operation.name;
    }
}

TEST_F(ConduitManagerChangeTest, TheLibrariesAreLoadedAfreshForEachOperation)
{
    // The scene is deliberately not set up again between the operations: the calls of both must
    // end up in one list.
    for (const Operation &operation : OPERATIONS)
        EXPECT_EQ(operation.run().code, 0) << operation.name;
    // The second three loads show that the installation reuses no library from the removal before
    // it.
    EXPECT_THAT(CallsStartingWith({"load"}),
                ElementsAre("load " + INSTALLER_CONDMGR, "load " + HOTSYNC_CONDMGR, "load " + HOTSYNC_HSAPI,
                            "load " + INSTALLER_CONDMGR, "load " + HOTSYNC_CONDMGR, "load " + HOTSYNC_HSAPI));
}

} // namespace
