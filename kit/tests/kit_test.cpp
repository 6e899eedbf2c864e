/*
 * Runs the kit end to end against the in-memory world and checks the value it returns, the text it
 * prints and the command lines it ran. Each Kit test starts from a reset world and a fake setup; a
 * test changes the setup or the description before it calls Run. The last test leaves that world
 * alone and feeds a hand-made result straight to the report functions.
 */
#include "kit.h"

#include <gtest/gtest.h>

#include "cases.h"
#include "fake_setup.h"
#include "report.h"

namespace {

class Kit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first, as the fake setup and the files are put into the world it clears.
        ResetFake();
        UseFakeSetup(FakeSetup{});
        Fake().files["C:\\here\\setup.txt"] = "family = nsis\nsetup = setup.exe\n";
        Fake().files["setup.txt"] = Fake().files["C:\\here\\setup.txt"];
    }

    int Run(const std::vector<std::string> &arguments)
    {
        return RunKit(arguments, TestConduit(), TestSheets(), "1.0.0");
    }
};

TEST_F(Kit, RunsEveryCaseAndReportsEach)
{
    EXPECT_EQ(Run({"setup.txt", "--work", "C:\\work"}), 0);
    const std::string &printed = Fake().printed;
    for (size_t index = 0; index < KIT_CASE_COUNT; ++index)
        EXPECT_NE(printed.find(std::string("| ") + KIT_CASES[index].name), std::string::npos) << KIT_CASES[index].name;
    // Without a next key the upgrade gets no verdict of passed or failed, and the run still
    // returns 0: 9 passed and 3 not applicable make up the 12.
    EXPECT_NE(printed.find("[2/12] upgrade: not applicable: the description gives no next\n"), std::string::npos);
    EXPECT_NE(printed.find("12 cases: 9 passed, 0 failed, 3 not applicable\n"), std::string::npos) << printed;
    EXPECT_EQ(Fake().environment["HOTSYNC_SIM_DIR"], "C:\\work\\HotSync");
    EXPECT_EQ(Fake().ran[0], "\"C:\\here\\setup.exe\" /S");
}

TEST_F(Kit, AFailedCaseEndsOne)
{
    FakeSetup setup;
    setup.uninstallsWhileSyncing = true;
    UseFakeSetup(setup);
    // With --case the numbering counts the chosen cases, so this one is 1 of 1.
    EXPECT_EQ(Run({"setup.txt", "--case", "uninstall_during_a_synchronisation", "--work", "C:\\w"}), 1);
    EXPECT_NE(Fake().printed.find("[1/1] uninstall_during_a_synchronisation: FAILED\n"), std::string::npos);
}

TEST_F(Kit, RefusesWhatItCannotRun)
{
    EXPECT_EQ(Run({"setup.txt", "--case", "upgarde"}), 2);
    EXPECT_NE(Fake().printed.find("setup-check: no case 'upgarde' (--list lists them)"), std::string::npos);
    Fake().files["setup.txt"] = "family = nsis\nnxet = b.exe\n";
    EXPECT_EQ(Run({"setup.txt"}), 2);
    EXPECT_NE(Fake().printed.find("setup-check: setup.txt:2: unknown key 'nxet'"), std::string::npos);
    EXPECT_EQ(Run({"missing.txt"}), 2);
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"setup.txt", "--work"}), 2);
    // None of the refused runs above may have started a setup.
    EXPECT_TRUE(Fake().ran.empty());
}

TEST_F(Kit, ListsItsCases)
{
    EXPECT_EQ(Run({"--list"}), 0);
    // Finding the text at position 0 means the list begins with this line.
    EXPECT_EQ(Fake().printed.rfind("install_to_the_default_folder [installed]: installs, registers and is detected\n", 0), 0u);
}

TEST(Report, AFailedCaseSaysWhatAndWhy)
{
    CaseResult result;
    result.name = "upgrade";
    result.verdict = Verdict::Failed;
    result.step = "upgrade";
    result.expected = "exit status 0 (done)";
    result.found = "exit status 13";
    result.logs = {{"setup's log (C:\\s.log)", {"exit status 13"}}};
    EXPECT_EQ(CaseReport(result, 2, 12), "[2/12] upgrade: FAILED\n"
                                          "    step:     upgrade\n"
                                          "    expected: exit status 0 (done)\n"
                                          "    found:    exit status 13\n"
                                          "    setup's log (C:\\s.log), its last lines:\n"
                                          "      | exit status 13\n");
    EXPECT_EQ(ExitStatusOf({result}), 1);
    // The columns are as wide as their longest cell: "upgrade" has 7 letters, so "Case" is padded
    // to 7.
    EXPECT_EQ(SummaryTable({result}), "\n| Case    | Result |\n|---------|--------|\n| upgrade | FAILED |\n\n"
                                      "1 cases: 0 passed, 1 failed, 0 not applicable\n");
}

} // namespace
