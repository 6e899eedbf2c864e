/*
 * Plays an NSIS setup on the fake world and supplies the conduit, sheets and parsed descriptions
 * the tests share. UseFakeSetup stores a function in the world, which StartCommand calls with each
 * command line: a line naming the uninstaller goes to Uninstall, any other to Install. Both take
 * the folder from the line, change the world's files, registry and simulated registrations, and
 * return an exit status and whether the run stays alive. A reset of the world drops the function,
 * so it has to be stored again afterwards.
 */
#include "fake_setup.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

const char ENTRY_KEY[] = "32:HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnvale";
// Has to agree with the sheet's %ProgramFiles%\Tarnvale as ResetFake sets that variable, or the
// kit would look in another folder than the fake fills.
const char DEFAULT_FOLDER[] = "C:\\Program Files\\Tarnvale";
const char UNINSTALLER[] = "\\Uninstall Tarnvale.exe";

std::string SheetOf(const std::string &guide, const std::string &family)
{
    const std::string marker = "<!-- deployment sheet: " + family + " -->\n";
    const size_t start = guide.find(marker);
    if (start == std::string::npos)
        return "";
    const std::string sheet = guide.substr(start + marker.size());
    // The sheet ends before the next heading; without one, find gives npos and substr takes all
    // the rest.
    return sheet.substr(0, sheet.find("\n#"));
}

std::string FolderOf(const std::string &line)
{
    const size_t given = line.find("/D=");
    // The folder is the unquoted rest of the line, so /D= has to come last; the 3 skips the switch
    // itself.
    if (given != std::string::npos)
        return line.substr(given + 3);
    const size_t uninstaller = line.find(UNINSTALLER);
    // Skips the opening quote. For the default folder the match is at index 26, so 25 characters
    // from index 1 give C:\Program Files\Tarnvale.
    return uninstaller == std::string::npos ? DEFAULT_FOLDER : line.substr(1, uninstaller - 1);
}

// Leaves the registration alone; Uninstall erases that itself.
void RemoveInstall(FakeWorld &world, const std::string &folder)
{
    std::string ignored;
    RemoveTree(folder, ignored);
    world.registry.erase(ENTRY_KEY);
}

FakeRun Install(const FakeSetup &setup, FakeWorld &world, const std::string &line)
{
    const KitConduit &conduit = TestConduit();
    const std::string folder = FolderOf(line), dll = folder + "\\" + conduit.dll;
    // An upgrade is recognised by the text next in the line, so a test's second build needs it in
    // its name and a first install must not have it anywhere.
    const bool upgrade = line.find("next") != std::string::npos;
    if (!world.sim)
        return {11, false};
    if (world.sim->syncing) {
        // A count of 1 lets the synchronisation end with this check, so the next run gets through;
        // with another count it goes on.
        world.sim->syncing = world.sim->syncChecks != 1;
        if (setup.unregistersAfterBusy)
            world.sim->registrations.erase(conduit.creatorId);
        return {1618, false};
    }
    if (world.sim->failures.count("CmSetCreatorFile") != 0) {
        if (!upgrade)
            RemoveInstall(world, folder);
        else if (setup.losesTheEarlierDll)
            world.files[dll] = "";
        // The sheet's entry_value is DisplayVersion, so a reading finds no entry once this value
        // is gone, even with the key there.
        world.registry[ENTRY_KEY].erase("DisplayVersion");
        return {13, false};
    }
    world.files[dll] = "";
    world.files[folder + "\\" + conduit.toolFolder + "\\" + conduit.tool + ".exe"] = "";
    world.files[folder + "\\" + conduit.toolFolder + "\\CondMgr.dll"] = "";
    world.files[folder + UNINSTALLER] = "";
    SimRegistration &registration = world.sim->registrations[conduit.creatorId];
    registration.conduitType = 1;
    registration.values = conduit.registration;
    registration.values["name"] = dll;
    world.journal += folder + "\\" + conduit.toolFolder + "\\CondMgr.dll CmGetHotSyncExecPath\n";
    world.registry[ENTRY_KEY] = {{"DisplayVersion", upgrade ? "1.0.1" : "1.0.0"}, {"InstallLocation", folder}};
    // With more than one check to go, the HotSync start stays pending and the run counts as alive
    // until it is killed.
    if (world.sim->startChecks > 1) {
        world.sim->pending = SimPendingChange::Start;
        return {0, true};
    }
    return {0, false};
}

FakeRun Uninstall(const FakeSetup &setup, FakeWorld &world, const std::string &line)
{
    // Refuses before it changes anything. Without a simulated install it still removes the files
    // and ends with 0, where Install ends with 11.
    if (world.sim && world.sim->syncing && !setup.uninstallsWhileSyncing)
        return {1618, false};
    if (world.sim)
        world.sim->registrations.erase(TestConduit().creatorId);
    RemoveInstall(world, FolderOf(line));
    return {0, false};
}

} // namespace

const KitConduit &TestConduit()
{
    static const KitConduit conduit{"Tarnvale", "Qzvk", "TarnvaleSync.dll", "tarnset", "tarnset", "Tarnvale",
                                    "TarnvaleSetup.log", "TarnvaleUninstall.log", "tarnset.log",
                                    "7F0A7431-5A71-546D-8E33-57CBD9AA0B82",
                                    {{"directory", "Tarnvale"}, {"file", "TarnvaleData.csv"}, {"remote", "TarnvaleData"},
                                     {"module", "Tarnvale"}, {"priority", "2"}, {"info", ""}, {"integrate", "0"}},
                                    "TarnvaleSetup.exe", "Tarnvale.msi", "TarnvaleSetup-Inno.exe",
                                    "C:\\Program Files (x86)\\Tarnvale"};
    return conduit;
}

const std::map<Family, std::string> &TestSheets()
{
    static std::map<Family, std::string> sheets;
    // Reads the guide on the first call alone; later calls return the same map.
    if (sheets.empty()) {
        std::ifstream file(KIT_TEST_GUIDE);
        std::stringstream guide;
        guide << file.rdbuf();
        sheets = {{Family::Nsis, SheetOf(guide.str(), "nsis")},
                  {Family::Inno, SheetOf(guide.str(), "inno")},
                  {Family::Msi, SheetOf(guide.str(), "msi")}};
    }
    return sheets;
}

void UseFakeSetup(const FakeSetup &setup)
{
    // Copies the faults, so the caller's FakeSetup may go out of scope, but asks for the world at
    // each call.
    Fake().setup = [setup](const std::string &line) {
        return line.find(UNINSTALLER) != std::string::npos ? Uninstall(setup, Fake(), line)
                                                           : Install(setup, Fake(), line);
    };
}

Description TestDescription(const std::string &text)
{
    Description description;
    std::string error;
    EXPECT_TRUE(ParseDescription(text, "setup.txt", "C:\\setups", TestSheets(), TestConduit(), description, error))
        << error;
    return description;
}
