/*
 * Runs the kit's cases by name against a setup played in memory and checks the verdict, the
 * failing step and the expected and found texts. The fixture resets the shared world and puts in a
 * faultless setup; a test then plants a fault, a leftover or a different setup function, calls
 * Run, and reads the result or what the world holds afterwards. Planting has to come before Run,
 * because the case plays to its end inside that call. Several tests wrap the earlier setup
 * function in their own, so the usual behaviour stays and one part of it changes.
 */
#include "cases.h"

#include <gtest/gtest.h>

#include "fake_setup.h"

namespace {

// Ends with a line break, so a test can append further keys as lines of their own. An appended
// text must not give the family again, which the parser refuses.
const char DESCRIPTION[] = "family = nsis\nsetup = setup.exe\nnext = next.exe\n";

class Cases : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first because it replaces the whole world, setup function included. In
        // the other order StartCommand would find no function to call and no command would change
        // anything.
        ResetFake();
        UseFakeSetup(FakeSetup{});
    }

    // Parses the text anew for each run but does not reset the world, so a second Run in the same
    // test meets whatever the first one left.
    CaseResult Run(const std::string &name, const std::string &text = DESCRIPTION, const std::string &moments = "")
    {
        const KitCase *kitCase = FindKitCase(name);
        EXPECT_NE(kitCase, nullptr) << name;
        description = TestDescription(text);
        return RunKitCase(*kitCase, description, TestConduit(), "C:\\work", moments);
    }

    // A member rather than a local of Run, so the parsed description outlives the call; the next
    // Run overwrites it.
    Description description;
};

TEST_F(Cases, EveryCasePassesForASetupThatDoesItsWork)
{
    // No reset happens between the cases, so this also shows that they can follow one another in
    // table order. EXPECT lets the loop go on, and one run names each case that fails.
    for (size_t index = 0; index < KIT_CASE_COUNT; ++index) {
        const CaseResult result = Run(KIT_CASES[index].name);
        EXPECT_EQ(result.verdict, Verdict::Passed) << result.name << ": " << result.step << ": expected "
                                                   << result.expected << ", found " << result.found;
    }
}

// What a case leaves goes with it: the next case starts from nothing.
TEST_F(Cases, NothingOfACaseIsLeftForTheNext)
{
    // The fake install writes both of the places checked below, so a count of zero shows a
    // removal. The 32: prefix is the registry view as RegistryPlace writes it.
    Run("install_to_the_default_folder");
    EXPECT_EQ(Fake().registry.count("32:HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnvale"), 0u);
    EXPECT_EQ(Fake().files.count("C:\\Program Files\\Tarnvale\\TarnvaleSync.dll"), 0u);
}

TEST_F(Cases, TheToolRunAfterItsRefusalTakesTheOtherRegistration)
{
    // The fake still ends with 1618, the listed status for a refusal, but erases the registration
    // under Qzvk. The case has to compare the registration itself to notice.
    FakeSetup setup;
    setup.unregistersAfterBusy = true;
    UseFakeSetup(setup);
    const CaseResult result = Run("busy_install_refused_with_nothing_changed");
    EXPECT_EQ(result.verdict, Verdict::Failed);
    EXPECT_EQ(result.step, "the other registration untouched: the registration of Qzvk");
    EXPECT_EQ(result.expected, "type=1 name=C:\\old\\TarnvaleSync.dll");
    EXPECT_EQ(result.found, "no registration");
}

TEST_F(Cases, AnEarlierDllNotKeptAsideIsLostByAFailedUpgrade)
{
    // Status 13 is among the failures the sheet lists, so the status gives nothing away. The fault
    // shows in the DLL, which the fake overwrites with empty content, hence 0 bytes.
    FakeSetup setup;
    setup.losesTheEarlierDll = true;
    UseFakeSetup(setup);
    const CaseResult result = Run("failed_upgrade_keeps_the_earlier_install");
    EXPECT_EQ(result.verdict, Verdict::Failed);
    EXPECT_EQ(result.step, "the earlier DLL in its place: C:\\Program Files\\Tarnvale\\TarnvaleSync.dll");
    EXPECT_EQ(result.expected, "the earlier DLL");
    EXPECT_EQ(result.found, "another file (0 bytes)");
}

TEST_F(Cases, AnUninstallThatGoesOnDuringASynchronisation)
{
    // With this flag the fake skips its busy check and ends with 0, where the description's
    // uninstall_busy asks for 1618.
    FakeSetup setup;
    setup.uninstallsWhileSyncing = true;
    UseFakeSetup(setup);
    const CaseResult result = Run("uninstall_during_a_synchronisation");
    EXPECT_EQ(result.verdict, Verdict::Failed);
    EXPECT_EQ(result.step, "uninstall: \"C:\\Program Files\\Tarnvale\\Uninstall Tarnvale.exe\" /S");
    EXPECT_EQ(result.expected, "exit status 1618 (uninstall_busy)");
    EXPECT_EQ(result.found, "exit status 0");
}

TEST_F(Cases, AStatusTheDescriptionDoesNotListFails)
{
    // The given list replaces the sheet's 11 12 13 14 15, so the fake's 13 is no longer accepted.
    const CaseResult result = Run("failed_registration_undone", std::string(DESCRIPTION) + "failed = 5\n");
    EXPECT_EQ(result.verdict, Verdict::Failed);
    EXPECT_EQ(result.expected, "exit status 5 (failed)");
    EXPECT_EQ(result.found, "exit status 13");
}

TEST_F(Cases, WithoutASecondBuildTheUpgradesAreNotApplicable)
{
    for (const char *name : {"upgrade", "failed_upgrade_keeps_the_earlier_install", "nothing_left_at_the_end"}) {
        const CaseResult result = Run(name, "family = nsis\nsetup = setup.exe\n");
        EXPECT_EQ(result.verdict, Verdict::NotApplicable) << name;
        EXPECT_EQ(result.reason, "the description gives no next") << name;
    }
    // An empty value takes away the default the sheet would give, and the case is then not
    // applicable, just as with a missing next.
    EXPECT_EQ(Run("repair_after_a_lost_registration", std::string(DESCRIPTION) + "repair =\n").reason,
              "the description gives no repair");
}

TEST_F(Cases, AFailingReadingFailsTheCase)
{
    // A reading that fails is kept apart from a key that is not there: its error text ends up in
    // found.
    Fake().failing.insert("32:HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnvale");
    const CaseResult result = Run("install_to_the_default_folder");
    EXPECT_EQ(result.verdict, Verdict::Failed);
    EXPECT_EQ(result.found,
              "it failed: access denied: 32:HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnvale");
}

TEST_F(Cases, AFailingSimulatedInstallFailsTheCase)
{
    // Here found is the error of CreateSimInstall word for word, without the prefix a failed
    // reading gets.
    Fake().simFails = true;
    const CaseResult result = Run("uninstall_after_hotsync_is_gone");
    EXPECT_EQ(result.verdict, Verdict::Failed);
    EXPECT_EQ(result.found, "the lock is held");
}

TEST_F(Cases, ASetupThatEndsZeroHavingDoneNothingFails)
{
    // Ends each command with 0 and changes nothing, so the exit status alone looks like success.
    Fake().setup = [](const std::string &) { return FakeRun{0, false}; };
    const CaseResult result = Run("upgrade");
    EXPECT_EQ(result.verdict, Verdict::Failed);
    EXPECT_EQ(result.step, "upgraded: the registration of Qzvk");
    EXPECT_EQ(result.found, "no registration");
}

TEST_F(Cases, TheKilledSetupIsKilledOnceRegisteredAndRunAgain)
{
    const CaseResult result = Run("setup_killed_after_the_registration");
    EXPECT_EQ(result.verdict, Verdict::Passed) << result.step << " " << result.found;
    // One run that is killed and one that follows it. A held run stays marked as running until it
    // is killed, so a flag still set at the end would mean a process left behind.
    ASSERT_GE(Fake().ran.size(), 2u);
    EXPECT_EQ(Fake().running, std::vector<bool>(Fake().running.size(), false));
}

// The tool's removal of an earlier registration restarts the HotSync
// Manager before it registers: that start is let through, and the one after
// the registration is held (holding both kept every such case waiting 20 s).
TEST_F(Cases, TheStartBeforeTheRegistrationIsLetThroughAndTheNextOneHeld)
{
    // The capture copies the current function before the assignment replaces it. StartCommand
    // records a line before it calls the function, so the count is 1 during the first run: that
    // run asks for a start and stays running, and later runs go to the example.
    Fake().setup = [asTheExampleDoes = Fake().setup](const std::string &line) {
        if (Fake().ran.size() > 1)
            return asTheExampleDoes(line);
        Fake().sim->pending = SimPendingChange::Start;
        Fake().sim->pendingChecks = Fake().sim->startChecks;
        return FakeRun{0, true};
    };
    bool letThrough = false;
    // Plays the rest of the first run, as Pause is where the fake world can move on while the kit
    // waits. It acts when the first start is down to its last check and nothing is registered yet;
    // otherwise letThrough stays false. The registration it adds keeps the next pause from doing
    // the same again.
    Fake().paused = [&letThrough] {
        SimState &sim = *Fake().sim;
        if (sim.pending != SimPendingChange::Start || sim.pendingChecks != 1 || sim.registrations.count("Qzvk") != 0)
            return;
        letThrough = true;
        SimRegistration &registration = sim.registrations["Qzvk"];
        registration.conduitType = 1;
        registration.values = TestConduit().registration;
        registration.values["name"] = "C:\\Program Files\\Tarnvale\\TarnvaleSync.dll";
        // The pending change is still a start, so a fresh count is enough to make it the second
        // one.
        sim.pendingChecks = sim.startChecks;
    };
    const CaseResult result = Run("setup_killed_after_the_registration");
    EXPECT_TRUE(letThrough);
    EXPECT_EQ(result.verdict, Verdict::Passed) << result.step << ": " << result.found;
}

TEST_F(Cases, TwoRunsAtOnceOfWhichNoneDidItsWork)
{
    // Refuses both installs and lets the uninstall end with 0. 1618 is the listed busy status, yet
    // two of them mean that neither run installed.
    Fake().setup = [](const std::string &line) {
        return line.find("Uninstall") != std::string::npos ? FakeRun{0, false} : FakeRun{1618, false};
    };
    const CaseResult result = Run("two_setups_at_once");
    EXPECT_EQ(result.verdict, Verdict::Failed);
    EXPECT_EQ(result.found, "exit statuses 1618 and 1618");
}

// Where two runs overlap (Wine's Windows Installer runs both at once), the
// one that meets a file the other holds may leave it for the restart: done,
// as the sheet's row says. Every other status stays a failure.
TEST_F(Cases, TwoRunsAtOnceOfWhichOneWaitsForARestart)
{
    for (const uint32_t second : {3010u, 1603u}) {
        // SetUp ran once, before the loop. Without this reset the run count would carry on from
        // the first pass, and the second status would never meet a count of 2.
        ResetFake();
        UseFakeSetup(FakeSetup{});
        Fake().setup = [second, asTheExampleDoes = Fake().setup](const std::string &line) {
            const FakeRun run = asTheExampleDoes(line);
            // The second run still does its usual work and keeps its held flag; its status alone
            // is swapped.
            return Fake().ran.size() == 2 ? FakeRun{second, run.held} : run;
        };
        const CaseResult result = Run("two_setups_at_once");
        EXPECT_EQ(result.verdict, second == 3010 ? Verdict::Passed : Verdict::Failed)
            << second << ": " << result.step << ": " << result.found;
    }
}

TEST_F(Cases, TheEveryCharacterFolderIsGivenToTheSetup)
{
    Run("folder_with_every_character");
    ASSERT_FALSE(Fake().ran.empty());
    // The folder follows /D= without quotes, spaces included. The last two bytes are an accented e
    // in UTF-8, which the fake's InCodePage leaves as they are.
    EXPECT_NE(Fake().ran[0].find("/D=C:\\Program Files\\Conduit !#$%&'()+,-.;=@[]^_`{}~ \xC3\xA9"), std::string::npos)
        << Fake().ran[0];
}

TEST_F(Cases, TheShellsChecksAtAMomentAnswerThroughItsFolder)
{
    // The answer is put in place before the run, because nothing in the fake world would write it
    // while the case waits. Empty content counts as a pass.
    Fake().files["C:\\moments\\install_to_the_default_folder.installed.done"] = "";
    EXPECT_EQ(Run("install_to_the_default_folder", DESCRIPTION, "C:\\moments").verdict, Verdict::Passed);
    EXPECT_EQ(Fake().files.count("C:\\moments\\install_to_the_default_folder.installed"), 1u);
    // Text beginning with FAIL makes the checks fail and becomes found. The request compared below
    // is still the one the first run wrote.
    Fake().files["C:\\moments\\install_to_the_default_folder.installed.done"] = "FAIL: no box";
    EXPECT_EQ(Fake().files["C:\\moments\\install_to_the_default_folder.installed"],
              "status=0\nline=\"C:\\setups\\setup.exe\" /S\nsetup_log=C:\\Temp\\TarnvaleSetup.log\ntool_log=\n"
              "folder=C:\\Program Files\\Tarnvale\n");
    const CaseResult result = Run("install_to_the_default_folder", DESCRIPTION, "C:\\moments");
    EXPECT_EQ(result.verdict, Verdict::Failed);
    EXPECT_EQ(result.step, "the checks at installed");
    EXPECT_EQ(result.found, "FAIL: no box");
}

TEST_F(Cases, AnUninstallThatLeavesItsUninstallerIsFinished)
{
    const std::string text = std::string(DESCRIPTION) + "entry_file = {folder}\\Uninstall Tarnvale.exe\n"
                             "after_uninstall = cmd /c del \"{folder}\\x\"\n";
    UseFakeSetup(FakeSetup{});
    const auto played = Fake().setup;
    Fake().setup = [played](const std::string &line) {
        // Has to be caught before the example sees it: the line does not name the uninstaller, so
        // the fake would take it for an install and put the files back.
        if (line.rfind("cmd /c del", 0) == 0) {
            Fake().files.erase("C:\\Program Files\\Tarnvale\\Uninstall Tarnvale.exe");
            return FakeRun{0, false};
        }
        FakeRun run = played(line);
        // An uninstaller run in place cannot delete its own file.
        if (line.find("Uninstall Tarnvale.exe") != std::string::npos)
            Fake().files["C:\\Program Files\\Tarnvale\\Uninstall Tarnvale.exe"] = "";
        return run;
    };
    const CaseResult result = Run("nothing_left_at_the_end", text);
    EXPECT_EQ(result.verdict, Verdict::Passed) << result.step << ": " << result.found;
    // Shows that after_uninstall ran, and ran last. The pass depends on it, since the wrapped
    // setup puts the uninstaller back after each uninstall.
    EXPECT_EQ(Fake().ran.back().rfind("cmd /c del", 0), 0u);
}

TEST_F(Cases, WhatASetupLeavesIsForgottenBeforeEachCase)
{
    // One key with a value and one without, on either side of the bar in forget; both have to go.
    Fake().registry["32:HKCU\\Software\\Left"] = {{"", "C:\\elsewhere"}};
    Fake().registry["32:HKCU\\Software\\Also"] = {};
    Run("install_to_the_default_folder", std::string(DESCRIPTION) + "forget = HKCU\\Software\\Left | HKCU\\Software\\Also\n");
    EXPECT_EQ(Fake().registry.count("32:HKCU\\Software\\Left"), 0u);
    EXPECT_EQ(Fake().registry.count("32:HKCU\\Software\\Also"), 0u);
}

TEST_F(Cases, TheFolderTheNsisModuleRemembersIsForgottenBeforeEachCase)
{
    // The description has no forget line here, so the kit itself has to come to this key, which
    // contains the upgrade code in braces.
    const std::string key = "32:HKLM\\Software\\HotSyncConduitSetup-{" + TestConduit().upgradeCode + "}";
    Fake().registry[key] = {{"InstallFolder", "C:\\Program Files (x86)\\Tarnvale"}};
    Run("install_to_the_default_folder");
    EXPECT_EQ(Fake().registry.count(key), 0u);
}

TEST_F(Cases, AMomentTheCaseDoesNotListIsRefused)
{
    const Description described = TestDescription(DESCRIPTION);
    // Built by hand because Moment is called directly, with no case running around it. The text
    // "installed" is the list the name is checked against.
    Trial trial{described, TestConduit(), "C:\\work", "", "installed", CaseResult{}, "", "", 0, "", {}};
    EXPECT_FALSE(Moment(trial, "removed"));
    EXPECT_EQ(trial.result.expected, "one the case lists (installed)");
}

TEST_F(Cases, AFailureShowsTheLogsLastLines)
{
    Fake().setup = [](const std::string &) {
        // Written while the run is played, so it is there when the kit collects the logs. The
        // carriage returns and the blank line are dropped, as the last comparison shows.
        Fake().files["C:\\Temp\\TarnvaleSetup.log"] = "first\r\n\r\nexit status 13\r\n";
        return FakeRun{13, false};
    };
    const CaseResult result = Run("install_to_the_default_folder");
    ASSERT_EQ(result.logs.size(), 1u);
    EXPECT_EQ(result.logs[0].first, "setup's log (C:\\Temp\\TarnvaleSetup.log)");
    EXPECT_EQ(result.logs[0].second, (std::vector<std::string>{"first", "exit status 13"}));
}

} // namespace
