/*
 * Runs the whole tool through RunTarnset against a faked HotSync installation and checks the exit
 * status, both output streams, the boxes and the library calls it leaves behind. A test arranges
 * the scene by changing the shared fake, calls RunTool, and then reads the fake again. Tests that
 * loop over cases set the scene up anew in each turn, before arranging anything, so that neither
 * answers nor recorded calls carry over from one case to the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/run_tarnset.h"
#include "hotsync/hotsync_interface.h"
#include "hotsync_scene.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The streams are copied out of the fake, so a result stays valid when the scene is set up again.
struct RunResult {
    int exitStatus;
    std::string output;
    std::string errors;
};

// Builds the argument vector as a C program receives it: the program's name first and a null
// pointer last. The pointers lead into `arguments`, which is taken by value and so lives until the
// tool has returned.
RunResult RunTool(std::vector<std::string> arguments)
{
    std::vector<const char *> argv{"tarnset"};
    for (const std::string &argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    // The closing null is not counted: for "/s" and "/u" the vector holds four entries and the
    // count passed is 3.
    int exitStatus = RunTarnset(static_cast<int>(argv.size() - 1), argv.data());
    return RunResult{exitStatus, Fake().output, Fake().errors};
}

// Matching the whole list against one text also checks the number of boxes: none or two would
// fail.
std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const FakeBox &box : Fake().boxes)
        texts.push_back(box.text);
    return texts;
}

using RunTarnsetTest = HotSyncSceneTest;

TEST_F(RunTarnsetTest, WrongArgumentCountPrintsUsageOnly)
{
    // The silent switch is "/s" exactly: "/sx" or "/" before an argument is one argument too many.
    // "/s" alone has lost its folder: never a box in a run nobody watches.
    const std::vector<std::string> wrongCounts[] = {
        {}, {"/s"}, {"/u", "x"}, {"/u", "/s"}, {"/S", "/u"}, {"/sx", "/u"}, {"/", "/u"}, {"/s", "/u", "x"}, {"/s", "/s", "/u"},
    };
    for (const auto &arguments : wrongCounts) {
        SetUpHotSyncScene();
        const std::string usage = "Invalid parameters\nUsage install:\n  TARNSET <conduit dll dir>\n"
                                  "Usage uninstall:\n  TARNSET /u\n";
        RunResult result = RunTool(arguments);
        const std::string what = ::testing::PrintToString(arguments);
        // Wrong usage has a status of its own, apart from the 1, 2 and 3 that failed runs return.
        EXPECT_EQ(result.exitStatus, -1) << what;
        EXPECT_EQ(result.output, usage) << what;
        // Nothing else happened: no library, no box.
        EXPECT_THAT(Fake().calls, ElementsAre("stdout " + usage)) << what;
    }
}

TEST_F(RunTarnsetTest, UninstallReportsRemovalEvenWhenNothingWasRegistered)
{
    // -1003 is the library's answer that the conduit was not installed. The state asked for is
    // then already reached, so the tool reports it just like a removal that answered 0.
    for (int32_t removal : {0, -1003}) {
        SetUpHotSyncScene();
        Fake().conduitManager.results["CmRemoveConduitByCreatorID"] = removal;
        RunResult result = RunTool({"/u"});
        EXPECT_EQ(result.exitStatus, 0) << removal;
        EXPECT_EQ(result.output, "Conduit Tarnvale uninstalled\n") << removal;
        EXPECT_THAT(Fake().boxes, IsEmpty()) << removal;
        EXPECT_THAT(CallsStartingWith({"CmInstall"}), IsEmpty()) << removal;
    }
}

TEST_F(RunTarnsetTest, InstallRemovesTheOldRegistrationThenPrintsOneLine)
{
    RunResult result = RunTool({CONDUIT_DIR});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "Conduit Tarnvale installed sucessfully\n");
    // The prefixes leave out the other setters, and ElementsAre also checks the order: the old
    // registration must go before the creator is installed again.
    EXPECT_THAT(CallsStartingWith({"CmRemove", "CmInstall", "CmSetCreatorName"}),
                ElementsAre("CmRemoveConduitByCreatorID(Qzvk)", "CmInstallCreator(Qzvk, 1)",
                            "CmSetCreatorName(Qzvk, " + CONDUIT_DLL + ")"));
    EXPECT_THAT(Fake().boxes, IsEmpty());
}

// A failure shows one box and prints nothing. The exit status tells an
// installer what to do next: wait (2), go on without a HotSync Manager (3),
// or stop (1). It follows where a failure arose, not its number alone: a
// library may answer one of the tool's own numbers.
TEST_F(RunTarnsetTest, FailuresShowOneBoxAndExitByWhereTheyArose)
{
    // The same number leads to different statuses here. ERR_HOTSYNC_IN_PROGRESS gives 3 as the
    // answer to the path query and 1 as the answer to the removal or the installation, while a
    // synchronisation that is really running gives 2. The message depends on the number alone.
    struct Case {
        const char *what;
        std::string argument;
        // A plain function pointer, so the lambdas may not capture; they reach the scene through
        // Fake(). It must be called after the scene is set up, not while the table is built.
        void (*arrange)();
        int exitStatus;
        const char *box;
        // Tells a failure that stopped the tool before the installation from one that arose in it:
        // a failing setter comes after CmInstallCreator, a failing removal before it.
        bool installTried;
    } cases[] = {
        {"install without CondMgr.dll", CONDUIT_DIR, [] { Fake().libraryFiles.erase(INSTALLER_CONDMGR); }, 1,
         "Error: CondMgr.dll not included with installer!\n", false},
        {"install with a failing setter", CONDUIT_DIR,
         [] { Fake().conduitManager.results["CmSetCreatorRemote"] = -1008; }, 1,
         "Error: Conduit Manager, unable to set conduit value!\n", true},
        {"removal fails in install mode: no install", CONDUIT_DIR,
         [] { Fake().conduitManager.results["CmRemoveConduitByCreatorID"] = -1002; }, 1,
         "Error: Conduit Manager, unable to delete conduit!\n", false},
        {"synchronising", "/u", [] { Fake().hotSync.syncStatusWord = 1; }, 2, "Error: HotSync in progress!\n", false},
        {"synchronising, install", CONDUIT_DIR, [] { Fake().hotSync.syncStatusWord = 1; }, 2,
         "Error: HotSync in progress!\n", false},
        {"HotSync path query fails", "/u", [] { Fake().conduitManager.results["CmGetHotSyncExecPath"] = -1006; }, 3,
         "Error: Conduit Manager, unable to access registry!\n", false},
        {"HotSync path query answers a number of the tool's", CONDUIT_DIR,
         [] { Fake().conduitManager.results["CmGetHotSyncExecPath"] = ERR_HOTSYNC_IN_PROGRESS; }, 3,
         "Error: HotSync in progress!\n", false},
        {"HotSync path query answers \"not registered\": nothing was removed", "/u",
         [] { Fake().conduitManager.results["CmGetHotSyncExecPath"] = ERR_CM_NOT_INSTALLED; }, 3,
         "Error: Conduit Manager, conduit not previously installed!\n", false},
        {"HotSync path query answers a positive code", "/u",
         [] { Fake().conduitManager.results["CmGetHotSyncExecPath"] = 7; }, 3, "Unknown error occurred!\n", false},
        {"HsApi.dll nowhere", "/u", [] { Fake().libraryFiles.erase(HOTSYNC_HSAPI); }, 3,
         "Error: HSAPI.dll not found!\n", false},
        {"no HotSync path query in CondMgr.dll", "/u", [] { Fake().missingEntryPoints.insert("CmGetHotSyncExecPath"); },
         1, "Error: invalid CondMgr.dll!\n", false},
        {"no removal in CondMgr.dll and HsApi.dll nowhere: the registration is there to stay", "/u",
         [] {
             // Two faults at once. A missing HsApi.dll alone exits with 3, as the case above
             // shows, which would let an installer go on; the missing removal must win and give 1.
             Fake().missingEntryPoints.insert("CmRemoveConduitByCreatorID");
             Fake().libraryFiles.erase(HOTSYNC_HSAPI);
         },
         1, "Error: invalid CondMgr.dll!\n", false},
        {"removal answers the tool's busy number", "/u",
         [] { Fake().conduitManager.results["CmRemoveConduitByCreatorID"] = ERR_HOTSYNC_IN_PROGRESS; }, 1,
         "Error: HotSync in progress!\n", false},
        {"setter answers the tool's HsApi number", CONDUIT_DIR,
         [] { Fake().conduitManager.results["CmSetCreatorFile"] = ERR_HSAPI_NOT_FOUND; }, 1,
         "Error: HSAPI.dll not found!\n", true},
        {"installation answers the tool's busy number", CONDUIT_DIR,
         [] { Fake().conduitManager.results["CmInstallCreator"] = ERR_HOTSYNC_IN_PROGRESS; }, 1,
         "Error: HotSync in progress!\n", true},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        example.arrange();
        RunResult result = RunTool({example.argument});
        EXPECT_EQ(result.exitStatus, example.exitStatus) << example.what;
        EXPECT_EQ(result.output, "") << example.what;
        EXPECT_THAT(BoxTexts(), ElementsAre(example.box)) << example.what;
        EXPECT_EQ(CallsStartingWith({"CmInstall"}).empty(), !example.installTried) << example.what;
    }
}

// Each operation loads the libraries and closes the manager for itself, so
// the world may change between them; the earlier registration is gone then,
// and a later run restores it.
TEST_F(RunTarnsetTest, ChangesBetweenTheRemovalAndTheInstallationAreSeen)
{
    struct Case {
        const char *what;
        void (*change)();
        int exitStatus;
        const char *box;
    } cases[] = {
        {"the conduit DLL disappears", [] { Fake().existingPaths.clear(); }, 1, "Error: conduit dll not found!\n"},
        {"a synchronisation starts", [] { Fake().hotSync.syncStatusWord = HS_SYNC_IN_PROGRESS; }, 2,
         "Error: HotSync in progress!\n"},
        {"the HotSync Manager is uninstalled",
         [] { Fake().conduitManager.results["CmGetHotSyncExecPath"] = ERR_CM_REGISTRY_ACCESS; }, 3,
         "Error: Conduit Manager, unable to access registry!\n"},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        // The hook below captures nothing and can still read this because it is static. The
        // initialiser runs only once, so the assignment that follows is what gives each case its
        // own change.
        static void (*change)() = nullptr;
        change = example.change;
        // Changes the world at the moment the removal is asked for. The checks before the removal
        // have then passed on the old state, and only the installation meets the new one.
        Fake().beforeAnswer = [](const std::string &entryPoint) {
            if (entryPoint == "CmRemoveConduitByCreatorID")
                change();
        };
        RunResult result = RunTool({CONDUIT_DIR});
        EXPECT_EQ(result.exitStatus, example.exitStatus) << example.what;
        EXPECT_EQ(result.output, "") << example.what;
        EXPECT_THAT(BoxTexts(), ElementsAre(example.box)) << example.what;
        // Proves that the failure came after the removal. Without this count, a tool that refused
        // at the very start would pass as well.
        EXPECT_EQ(CountCalls("CmRemoveConduitByCreatorID(Qzvk)"), 1u) << example.what;
        EXPECT_THAT(CallsStartingWith({"CmInstall", "CmSet"}), IsEmpty()) << example.what;
        // The manager must be left running even though the installation was given up.
        EXPECT_TRUE(Fake().hotSync.running) << example.what;
    }
}

TEST_F(RunTarnsetTest, SilentRunsTellFailuresOnStandardErrorInsteadOfABox)
{
    // Each row needs two arguments, since the label below reads both.
    struct Case {
        std::vector<std::string> arguments;
        bool synchronising;
        int exitStatus;
        const char *output;
        const char *errors;
    } cases[] = {
        {{"/s", "/u"}, true, 2, "", "Error: HotSync in progress!\n"},
        {{"/s", CONDUIT_DIR}, true, 2, "", "Error: HotSync in progress!\n"},
        {{"/s", "/elsewhere"}, false, 1, "", "Error: conduit dll not found!\n"},
        {{"/s", "/u"}, false, 0, "Conduit Tarnvale uninstalled\n", ""},
        {{"/s", CONDUIT_DIR}, false, 0, "Conduit Tarnvale installed sucessfully\n", ""},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        Fake().hotSync.syncStatusWord = example.synchronising ? 1 : 0;
        RunResult result = RunTool(example.arguments);
        const std::string what = example.arguments[0] + " " + example.arguments[1];
        EXPECT_EQ(result.exitStatus, example.exitStatus) << what;
        EXPECT_EQ(result.output, example.output) << what;
        // Each outcome uses one stream and leaves the other empty, so a script can tell them apart
        // without reading the text.
        EXPECT_EQ(result.errors, example.errors) << what;
        EXPECT_THAT(Fake().boxes, IsEmpty()) << what;
    }
}

TEST_F(RunTarnsetTest, MissingDllLeavesTheRegistrationAndTheManagerAlone)
{
    // Anything that merely begins with "/u" or "/s" is a directory named so.
    for (const char *argument : {"/elsewhere", "/U", "-u", "/ux", "/S", "/sx"}) {
        SetUpHotSyncScene();
        RunResult result = RunTool({argument});
        EXPECT_EQ(result.exitStatus, 1) << argument;
        EXPECT_EQ(result.output, "") << argument;
        EXPECT_THAT(BoxTexts(), ElementsAre("Error: conduit dll not found!\n")) << argument;
        // The DLL is looked for before any library is loaded. A mistyped switch, taken for a
        // folder, therefore costs neither the registration nor a running manager.
        EXPECT_THAT(CallsStartingWith({"load", "Cm", "Hs"}), IsEmpty()) << argument;
    }
}

} // namespace
