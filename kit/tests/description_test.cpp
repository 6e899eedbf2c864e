/*
 * Checks how a description's text becomes a set of values: the family picks a deployment sheet,
 * the sheet gives the defaults, and the given lines replace them. Texts that should parse go
 * through TestDescription and texts that should not through Refusal; both use the same file name,
 * base folder, sheets and conduit. The sheets are cut from the repository's guide, so a change to
 * a command line or status there has to be matched here. The sheet reader and the status list
 * parser are also called directly.
 */
#include "description.h"

#include <gtest/gtest.h>

#include "fake_setup.h"

namespace {

// Expects the parse to fail and hands back its error, so a test can compare the whole message, the
// setup.txt prefix and line number included.
std::string Refusal(const std::string &text)
{
    Description description;
    std::string error;
    EXPECT_FALSE(ParseDescription(text, "setup.txt", "C:\\setups", TestSheets(), TestConduit(), description, error));
    return error;
}

TEST(Description, AnNsisSetupNeedsOnlyItsFamilyAndFiles)
{
    const Description description = TestDescription("family = nsis\nsetup = a.exe\nnext = b.exe\n");
    const auto &values = description.values;
    // A bare file name is joined to the description's folder, while a path with a drive stays as
    // given.
    EXPECT_EQ(SetupPath(description, values.at("setup")), "C:\\setups\\a.exe");
    EXPECT_EQ(SetupPath(description, "D:\\a.exe"), "D:\\a.exe");
    // Placeholders such as {setup} and variables such as %TEMP% are still unexpanded in the
    // values; parsing does not fill them in.
    EXPECT_EQ(values.at("install"), "\"{setup}\" /S");
    EXPECT_EQ(values.at("upgrade"), "\"{next}\" /S");
    EXPECT_EQ(values.at("uninstall"), "\"{folder}\\Uninstall Tarnvale.exe\" /S");
    EXPECT_EQ(values.at("repair"), "\"{setup}\" /S");
    EXPECT_EQ(values.at("install_to"), "\"{setup}\" /S /D={folder}");
    EXPECT_EQ(values.at("folder"), "%ProgramFiles%\\Tarnvale");
    EXPECT_EQ(values.at("tool_folder"), "{folder}\\tarnset");
    EXPECT_EQ(values.at("entry_key"), "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnvale");
    EXPECT_EQ(values.at("entry_value"), "DisplayVersion");
    EXPECT_EQ(values.at("entry_view"), "32");
    EXPECT_EQ(values.at("done"), "0");
    EXPECT_EQ(values.at("busy"), "1618");
    EXPECT_EQ(values.at("uninstall_busy"), "1618");
    EXPECT_EQ(values.at("failed"), "11 12 13 14 15");
    EXPECT_EQ(values.at("log"), "%TEMP%\\TarnvaleSetup.log");
}

TEST(Description, InnoDefaultsFromItsSheet)
{
    const auto values = TestDescription("family = inno\nsetup = a.exe\n").values;
    EXPECT_EQ(values.at("install"), "\"{setup}\" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART");
    EXPECT_EQ(values.at("install_to"), "\"{setup}\" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /DIR=\"{folder}\"");
    EXPECT_EQ(values.at("repair"), values.at("install"));
    // The upgrade code in braces with _is1 after it, the name Inno Setup gives its uninstall key.
    EXPECT_EQ(values.at("entry_key"),
              "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{7F0A7431-5A71-546D-8E33-57CBD9AA0B82}_is1");
    // Status 1 is in both the busy and the failed list, so for this family the number alone does
    // not tell the two apart.
    EXPECT_EQ(values.at("busy"), "1618 1");
    EXPECT_EQ(values.at("failed"), "1 3 4 5 7 15");
    // Its sheet's row: "none: setup replaces no file in use".
    EXPECT_EQ(values.at("restart"), "");
}

// A synchronisation in progress has no status of its own in a package.
TEST(Description, MsiDefaultsFromItsSheet)
{
    const auto values = TestDescription("family = msi\nsetup = p.msi\n").values;
    // Compares the beginning alone, so the switches after /qn may change without breaking this
    // test.
    EXPECT_EQ(values.at("install").rfind("msiexec /i \"{setup}\" /qn", 0), 0u);
    EXPECT_NE(values.at("repair").find("REINSTALL=ALL"), std::string::npos);
    EXPECT_EQ(values.at("entry_view"), "64");
    EXPECT_EQ(values.at("entry_value"), "");
    // 1618 is not in this list: Windows Installer gives it when another installation is running,
    // and here it has the key another_running.
    EXPECT_EQ(values.at("busy"), "1603 1627");
    EXPECT_EQ(values.at("uninstall_busy"), "1603 1627");
    EXPECT_EQ(values.at("another_running"), "1618");
    EXPECT_EQ(values.at("restart"), "3010");
    // Several places separated by bars, the first of them built on the log value.
    EXPECT_EQ(values.at("tool_log"), "{log}.tarnset.log|%TEMP%\\tarnset.log|%SystemRoot%\\Temp\\tarnset.log");
}

TEST(Description, GivenValuesReplaceTheDefaults)
{
    // The comment and the blank line are skipped. The single 13 takes the place of the sheet's
    // whole list instead of being added to it.
    const auto values = TestDescription("# a setup\n\nfamily = nsis\nsetup = D:\\s.exe\nfailed = 13\n"
                                        "entry_file = {folder}\\Uninstall.exe\n")
                            .values;
    EXPECT_EQ(values.at("setup"), "D:\\s.exe");
    EXPECT_EQ(values.at("failed"), "13");
    EXPECT_EQ(values.at("entry_file"), "{folder}\\Uninstall.exe");
}

TEST(Description, RefusedNamingTheLine)
{
    EXPECT_EQ(Refusal("family = nsis\nsetup\n"), "setup.txt:2: not a 'key = value' line");
    EXPECT_EQ(Refusal("family = nsis\nsetpu = a.exe\n"), "setup.txt:2: unknown key 'setpu'");
    EXPECT_EQ(Refusal("family = nsis\nfamily = inno\n"), "setup.txt:2: family is given twice");
    EXPECT_EQ(Refusal("family = wix\n"), "setup.txt:1: family is nsis, inno or msi, not 'wix'");
    EXPECT_EQ(Refusal("family = nsis\n\nbusy = soon\n"),
              "setup.txt:3: busy is a list of exit statuses (\"0 1618\"), not 'soon'");
    EXPECT_EQ(Refusal("family = nsis\nentry_view = 16\n"), "setup.txt:2: entry_view is 32 or 64, not '16'");
    // A missing family belongs to no line, so the message carries the file name alone.
    EXPECT_EQ(Refusal("setup = a.exe\n"), "setup.txt: no family (nsis, inno or msi)");
}

TEST(Description, ASheetWithoutItsPartsGivesNoDefaults)
{
    SheetFacts facts;
    std::string error;
    // One command line is not enough, as the sheet must show both an install and an uninstall.
    EXPECT_FALSE(ReadSheet("```bat\nsetup.exe /S\n```\n", facts, error));
    EXPECT_EQ(error, "the deployment sheet has no install and uninstall command lines");
    // Two commands and the status rows get past the first complaint, so the next missing part is
    // the one reported.
    EXPECT_FALSE(ReadSheet("```bat\na\nb\n```\n| Success | `0` |\n| Failure | `1` |\n", facts, error));
    EXPECT_EQ(error, "the deployment sheet has no an Installed line naming a registry key");
}

TEST(Description, StatusLists)
{
    std::vector<uint32_t> statuses;
    EXPECT_TRUE(ParseStatuses("0 1618", statuses));
    EXPECT_EQ(statuses, (std::vector<uint32_t>{0, 1618}));
    EXPECT_FALSE(ParseStatuses("", statuses));
    EXPECT_FALSE(ParseStatuses("-1", statuses));
    // This is 2 to the 32nd, one more than a uint32_t holds; it is refused instead of wrapping
    // round to 0.
    EXPECT_FALSE(ParseStatuses("4294967296", statuses));
}

} // namespace
