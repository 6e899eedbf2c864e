// The frame both registration operations run in, tested through each of
// them: what is checked before the HotSync Manager is touched, and that the
// registration changes only once the manager has really closed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
    // Being a plain function pointer, it accepts only lambdas without captures; they reach the
    // conduit through constants.
    Outcome (*run)();
    // The operation's own entry point: missing, it makes CondMgr.dll invalid.
    const char *entryPoint;
};

// The installation receives a bare pointer into this string, which therefore has to outlive each
// run.
const std::string CONDUIT_DLL_PATH = CONDUIT_DLL;

// One entry point per operation is enough here: an installation needs all nine of its functions,
// so losing CmSetCreatorInfo alone makes it refuse.
const Operation OPERATIONS[] = {
    {"removal", [] { return UninstallConduit(CONDUIT.creatorId); }, "CmRemoveConduitByCreatorID"},
    {"installation", [] { return InstallConduit(CONDUIT, CONDUIT_DLL_PATH.c_str()); }, "CmSetCreatorInfo"},
};

using ConduitManagerChangeTest = HotSyncSceneTest;

TEST_F(ConduitManagerChangeTest, EveryCheckThatCanFailComesBeforeTheManagerIsTouched)
{
    // Each case breaks one thing only, so the order of the table carries no meaning. The source is
    // expected along with the code because a failed path query passes on the Conduit Manager's own
    // number, here -1006, while the other cases end in one of the tool's codes.
    struct Case {
        const char *what;
        // The operation is passed in for the case that takes away its own entry point; the others
        // ignore it.
        void (*arrange)(const Operation &operation);
        Outcome expected;
    } cases[] = {
        {"no CondMgr.dll", [](const Operation &) { Fake().libraryFiles.erase(INSTALLER_CONDMGR); },
         ToolOutcome(ERR_CONDMGR_NOT_INCLUDED)},
        {"the operation's entry point missing",
         [](const Operation &operation) { Fake().missingEntryPoints.insert(operation.entryPoint); },
         ToolOutcome(ERR_CONDMGR_INVALID)},
        {"no HotSync path query", [](const Operation &) { Fake().missingEntryPoints.insert("CmGetHotSyncExecPath"); },
         ToolOutcome(ERR_CONDMGR_INVALID)},
        {"HotSync path query fails",
         [](const Operation &) { Fake().conduitManager.results["CmGetHotSyncExecPath"] = -1006; },
         {-1006, OutcomeSource::HotSyncPathQuery}},
        {"no HsApi.dll", [](const Operation &) { Fake().libraryFiles.erase(HOTSYNC_HSAPI); },
         ToolOutcome(ERR_HSAPI_NOT_FOUND)},
        {"synchronising", [](const Operation &) { Fake().hotSync.syncStatusWord = HS_SYNC_IN_PROGRESS; },
         ToolOutcome(ERR_HOTSYNC_IN_PROGRESS)},
        {"status query fails", [](const Operation &) { Fake().hotSync.syncStatusResult = HS_ERR_UNAVAILABLE; },
         ToolOutcome(ERR_HOTSYNC_IN_PROGRESS)},
    };
    for (const Operation &operation : OPERATIONS)
        for (const Case &example : cases) {
            // Faults and recorded calls would otherwise pile up over the 14 rounds, seven cases
            // for each of two operations.
            SetUpHotSyncScene();
            example.arrange(operation);
            const Outcome outcome = operation.run();
            EXPECT_EQ(outcome.code, example.expected.code) << operation.name << ": " << example.what;
            EXPECT_EQ(outcome.source, example.expected.source) << operation.name << ": " << example.what;
            // The prefixes name what changes something: requests to the manager, removal, creation
            // and setters. Queries are allowed, since the checks depend on them.
            EXPECT_THAT(CallsStartingWith({"HsSetAppStatus", "CmRemove", "CmInstall", "CmSet"}), IsEmpty())
                << operation.name << ": " << example.what;
        }
}

TEST_F(ConduitManagerChangeTest, TheRegistrationChangesOnlyOnceTheManagerHasClosed)
{
    // With 1 the first status check after the close request already finds the manager closed; with
    // 4, three checks still find it running. 60 tries a manager that closes very late.
    for (const Operation &operation : OPERATIONS)
        for (int checksToClose : {1, 4, 60}) {
            SetUpHotSyncScene();
            Fake().hotSync.checksToClose = checksToClose;
            EXPECT_EQ(operation.run().code, 0) << operation.name << ", closes at check " << checksToClose;
            // Zero means that no removing, installing or setting call arrived before the manager
            // had closed. The path query is not counted.
            EXPECT_EQ(Fake().registrationCallsWhileRunning, 0)
                << operation.name << ", closes at check " << checksToClose;
            // In the fake a start takes effect during a status check, so this also requires
            // checking after the start request.
            EXPECT_TRUE(Fake().hotSync.running) << operation.name << ": started again";
        }
}

TEST_F(ConduitManagerChangeTest, AManagerThatNeverClosesIsWaitedForThenChangedAnyway)
{
    for (const Operation &operation : OPERATIONS) {
        SetUpHotSyncScene();
        // A negative number is never counted down, so each check goes on finding the manager
        // running.
        Fake().hotSync.checksToClose = -1;
        EXPECT_EQ(operation.run().code, 0) << operation.name;
        // The wait is bounded at 60 pauses. They cost the test no time, because the fake merely
        // records them.
        EXPECT_EQ(CountCalls("pause 500"), 60u) << operation.name;
        // Shows that the change was made although the manager was still running, instead of being
        // given up with a success code.
        EXPECT_GT(Fake().registrationCallsWhileRunning, 0) << operation.name;
    }
}

TEST_F(ConduitManagerChangeTest, AStoppedManagerStaysStopped)
{
    for (const Operation &operation : OPERATIONS) {
        SetUpHotSyncScene();
        // The scene is changed before the operation runs, so its first status check already finds
        // the manager stopped.
        Fake().hotSync.running = false;
        EXPECT_EQ(operation.run().code, 0) << operation.name;
        EXPECT_FALSE(Fake().hotSync.running) << operation.name;
        // No start request either: a manager the user had not running must not appear because of a
        // registration change.
        EXPECT_THAT(CallsStartingWith({"HsSetAppStatus", "HsGetSyncStatus"}), IsEmpty()) << operation.name;
    }
}

TEST_F(ConduitManagerChangeTest, TheLibrariesAreLoadedAfreshForEachOperation)
{
    // Both operations run in the same scene, so the recorded loads of the second follow those of
    // the first.
    for (const Operation &operation : OPERATIONS)
        EXPECT_EQ(operation.run().code, 0) << operation.name;
    // ElementsAre fixes number and order: three loads per operation, with the installer's
    // CondMgr.dll first and HsApi.dll last.
    EXPECT_THAT(CallsStartingWith({"load"}),
                ElementsAre("load " + INSTALLER_CONDMGR, "load " + HOTSYNC_CONDMGR, "load " + HOTSYNC_HSAPI,
                            "load " + INSTALLER_CONDMGR, "load " + HOTSYNC_CONDMGR, "load " + HOTSYNC_HSAPI));
}

} // namespace
