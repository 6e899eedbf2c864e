/*
 * Tries a setup through scripted cases, each run against a simulated HotSync world that ChangeSim
 * alters and RunLine's command lines act on. A case is one chain of steps joined by &&, so the
 * first step that fails ends it and later steps may rely on what earlier ones left. The Trial
 * passed through carries the folder, the last exit status and the verdict. Cases that need a setup
 * stopped midway use StartLine and a ticket instead of RunLine. RunKitCase clears the world before
 * and after a case, so no case may count on another having run.
 */
#include "cases.h"

namespace {

// The pause between two looks at the simulator's state in AwaitHeldRegistration.
constexpr uint32_t POLL_MS = 100;
// The failure text in AwaitHeldRegistration says "within 2 minutes", which is this number: change
// both together.
constexpr uint32_t HOLD_LIMIT_MS = 120000;
// Checks of the HotSync Manager that hold the tool: 40 are 20 s.
constexpr int HOLD_CHECKS = 40;
// At the half second a check that 40 checks in 20 s imply, 12 checks are about 6 s, well beyond
// the 500 ms by which TwoRunsAtOnce delays its second setup.
constexpr int SLOW_CLOSE_CHECKS = 12;
// Refused by the simulated Conduit Manager as a full registry would be.
constexpr int32_t REGISTRATION_REFUSED = -1008;

// Every printable ASCII character Windows takes in a folder's name, and a
// non-ASCII one of the ANSI code pages; a name ends in neither space nor dot.
constexpr const char EVERY_CHARACTER[] = "Conduit !#$%&'()+,-.;=@[]^_`{}~ \xC3\xA9";

// Written over an installed DLL, so that a later reading tells a DLL put back or left alone from
// one the setup wrote, even if both builds carry the same DLL.
const char EARLIER_DLL_TEXT[] = "earlier";

// Built afresh from trial.folder at each call, so a case that moves the folder must do so before
// its first step.
std::string Dll(const Trial &trial)
{
    return trial.folder + "\\" + trial.conduit.dll;
}

// Needs an install done before it, as it overwrites the DLL that install left.
bool WriteEarlierDll(Trial &trial)
{
    std::string error;
    return WriteTextFile(Dll(trial), EARLIER_DLL_TEXT, error) ||
           Fail(trial, "marking the installed DLL as the earlier one", "written", error);
}

// With `earlier` true the file must hold exactly the marker text. With it false the marker must be
// gone: other content passes, and so does no file.
bool ExpectDllText(Trial &trial, bool earlier, const std::string &what)
{
    std::string content, error;
    const Found found = ReadTextFile(Dll(trial), content, error);
    // A reading that failed says nothing about which DLL is there, so it ends the case under its
    // own text instead of counting as "another file".
    if (found == Found::Failed)
        return Fail(trial, what + ": " + Dll(trial), "a reading", "it failed: " + error);
    const bool isEarlier = found == Found::Yes && content == EARLIER_DLL_TEXT;
    const std::string seen = found == Found::No ? "no file" : isEarlier ? "the earlier DLL"
                             : "another file (" + std::to_string(content.size()) + " bytes)";
    return isEarlier == earlier ||
           Fail(trial, what + ": " + Dll(trial), earlier ? "the earlier DLL" : "the new DLL", seen);
}

// The status matters as much as the run: a setup that ends with a status outside the "done" list
// fails the case here, before its files are looked at.
bool Install(Trial &trial, const std::string &what)
{
    return RunLine(trial, "install", what) && ExpectStatus(trial, "done", what);
}

// The refusal stays scripted until a call with code 0 lifts it, so a case that registers or
// removes again later must make that call first.
bool RefuseRegistrations(Trial &trial, int32_t code)
{
    // Code 0 erases the entry rather than storing a zero, which puts the function back among those
    // with no scripted failure.
    return ChangeSim(trial, [code](SimState &state) {
        if (code == 0)
            state.failures.erase("CmSetCreatorFile");
        else
            state.failures["CmSetCreatorFile"] = code;
    }, "scripting the Conduit Manager's answer");
}

// `checks` bounds how long the state lasts; SIM_CHECKS_NEVER is for a synchronisation that must
// outlast a whole run of the tool.
bool SetSyncing(Trial &trial, bool syncing, int checks)
{
    return ChangeSim(trial, [syncing, checks](SimState &state) {
        state.syncing = syncing;
        state.syncChecks = checks;
    }, syncing ? "starting a synchronisation" : "ending the synchronisation");
}

bool InstallToTheDefaultFolder(Trial &trial)
{
    std::string tool;
    // The order matters: Value fills `tool` before the next operand builds the journal line from
    // it, which && guarantees.
    return Install(trial, "setup") && ExpectInstalled(trial, "installed") && Value(trial, "tool_folder", tool) &&
           ExpectJournalHas(trial, tool + "\\CondMgr.dll CmGetHotSyncExecPath", "the tool ran in its folder") &&
           Moment(trial, "installed");
}

bool Upgrade(Trial &trial)
{
    // The marker goes in between the two runs. Without it an upgrade that left the first DLL alone
    // could not be told from one that replaced it.
    return Needs(trial, {"upgrade"}) && Install(trial, "first install") && WriteEarlierDll(trial) &&
           RunLine(trial, "upgrade", "upgrade") && ExpectStatus(trial, "done", "upgrade") &&
           ExpectInstalled(trial, "upgraded") && ExpectDllText(trial, false, "the new DLL in place") &&
           ExpectNoCopiesKept(trial, "upgraded") && Moment(trial, "upgraded");
}

bool FailedRegistrationUndone(Trial &trial)
{
    // The refusal is scripted before the "staged" moment, so checks run at that moment meet the
    // same Conduit Manager as the setup run that follows.
    return RefuseRegistrations(trial, REGISTRATION_REFUSED) && Moment(trial, "staged") &&
           RunLine(trial, "install", "setup") && ExpectStatus(trial, "failed", "setup") &&
           ExpectNothingInstalled(trial, "after the failed install") &&
           ExpectManagerRunning(trial, "after the failed install") && Moment(trial, "refused");
}

bool FailedUpgradeKeepsTheEarlierInstall(Trial &trial)
{
    // The refusal comes after the first install, which it would otherwise fail too, and is lifted
    // before the uninstall, so that the last part tests the earlier install's own removal. The
    // marker must survive the upgrade, which shows the old file is in place and not a new copy.
    return Needs(trial, {"upgrade", "uninstall"}) && Install(trial, "first install") && WriteEarlierDll(trial) &&
           RefuseRegistrations(trial, REGISTRATION_REFUSED) && RunLine(trial, "upgrade", "upgrade") &&
           ExpectStatus(trial, "failed", "upgrade") && ExpectDllText(trial, true, "the earlier DLL in its place") &&
           ExpectNoCopiesKept(trial, "after the failed upgrade") &&
           ExpectEntryKept(trial, "the earlier install") && Moment(trial, "refused") &&
           RefuseRegistrations(trial, 0) && RunLine(trial, "uninstall", "uninstall") &&
           ExpectStatus(trial, "done", "uninstall") && ExpectNothingInstalled(trial, "uninstalled");
}

// Another install's registration, and a synchronisation that ends right
// after the tool has seen it: setup stops with nothing changed. A removal
// run after that refusal would find the manager idle and take the other
// install's registration.
bool BusyInstallRefusedWithNothingChanged(Trial &trial)
{
    // Same creator ID as the conduit but another path in its name, so the two compete for one
    // registration and can still be told apart.
    SimRegistration earlier;
    earlier.conduitType = 1;
    earlier.values["name"] = "C:\\old\\" + trial.conduit.dll;
    const std::string creator = trial.conduit.creatorId;
    return ChangeSim(trial, [&](SimState &state) {
        state.registrations[creator] = earlier;
        state.syncing = true;
        // One check uses the synchronisation up, which is why the second setup below needs no
        // SetSyncing call before it.
        state.syncChecks = 1;
    }, "another install's registration, and a synchronisation") &&
           RunLine(trial, "install", "setup") && ExpectStatus(trial, "busy", "setup") &&
           ExpectRegistration(trial, &earlier, "the other registration untouched") &&
           ExpectFile(trial, Dll(trial), false, "after the refusal") && ExpectEntry(trial, false, "after the refusal") &&
           Moment(trial, "refused") && Install(trial, "setup run again once the synchronisation is over") &&
           ExpectInstalled(trial, "installed");
}

bool UninstallDuringASynchronisation(Trial &trial)
{
    // The synchronisation has to last through the refused uninstall, so it is ended by hand before
    // the second run. ExpectInstalled between the two shows that the refusal removed nothing.
    return Needs(trial, {"uninstall"}) && Install(trial, "setup") && Moment(trial, "installed") &&
           SetSyncing(trial, true, SIM_CHECKS_NEVER) && RunLine(trial, "uninstall", "uninstall") &&
           ExpectStatus(trial, "uninstall_busy", "uninstall") && ExpectInstalled(trial, "still installed") &&
           Moment(trial, "refused") && SetSyncing(trial, false, SIM_CHECKS_NEVER) &&
           RunLine(trial, "uninstall", "uninstall run again") && ExpectStatus(trial, "done", "uninstall run again") &&
           ExpectNothingInstalled(trial, "uninstalled") && Moment(trial, "removed");
}

bool UninstallAfterHotSyncIsGone(Trial &trial)
{
    std::string error;
    // HotSync goes after the install, which needs it. The DLL and the entry are then checked one
    // by one, with no check of the registration, whose home has been removed.
    return Needs(trial, {"uninstall"}) && Install(trial, "setup") &&
           (RemoveTree(HotSyncFolder(trial), error) ||
            Fail(trial, "removing the HotSync installation", "removed", error)) &&
           RunLine(trial, "uninstall", "uninstall") && ExpectStatus(trial, "uninstall_no_hotsync", "uninstall") &&
           ExpectFile(trial, Dll(trial), false, "uninstalled") && ExpectEntry(trial, false, "uninstalled") &&
           Moment(trial, "removed");
}

bool NothingLeftAtTheEnd(Trial &trial)
{
    // ExpectGone asks more than the cases above: the install folder itself must have disappeared,
    // also after an upgrade has written into it.
    return Needs(trial, {"upgrade", "uninstall"}) && Install(trial, "setup") &&
           RunLine(trial, "upgrade", "upgrade") && ExpectStatus(trial, "done", "upgrade") &&
           RunLine(trial, "uninstall", "uninstall") && ExpectStatus(trial, "done", "uninstall") &&
           ExpectNothingInstalled(trial, "uninstalled") && ExpectGone(trial, trial.folder, "nothing left") &&
           ExpectManagerRunning(trial, "uninstalled") && Moment(trial, "removed");
}

bool FolderWithEveryCharacter(Trial &trial)
{
    const size_t parent = trial.folder.find_last_of('\\');
    trial.folder = trial.folder.substr(0, parent == std::string::npos ? 0 : parent) + "\\" + EVERY_CHARACTER;
    std::string tool;
    return Needs(trial, {"install_to", "uninstall"}) && RunLine(trial, "install_to", "setup into " + trial.folder) &&
           ExpectStatus(trial, "done", "setup") && ExpectInstalled(trial, "installed") &&
           Value(trial, "tool_folder", tool) &&
           ExpectJournalHas(trial, tool + "\\CondMgr.dll CmGetHotSyncExecPath", "the tool ran in its folder") &&
           RunLine(trial, "uninstall", "uninstall") && ExpectStatus(trial, "done", "uninstall") &&
           ExpectNothingInstalled(trial, "uninstalled") && ExpectGone(trial, trial.folder, "nothing left");
}

bool IsRegisteredAs(const SimState &state, const std::string &creatorId, const std::string &name)
{
    // The whole path is compared, so another install's registration under the same creator ID does
    // not count. The count test comes before at(), which would throw for a registration without a
    // name.
    const auto found = state.registrations.find(creatorId);
    return found != state.registrations.end() && found->second.values.count("name") != 0 &&
           found->second.values.at("name") == name;
}

// The tool removes an earlier registration before it registers, each with
// the HotSync Manager closed: a start it waits for with nothing registered
// yet is the removal's, let through at once, so that only the start after
// the registration is held.
bool LetTheRemovalsStartThrough(Trial &trial, const std::string &name)
{
    const std::string creatorId = trial.conduit.creatorId;
    // The condition is tested again inside the change, because the tool may have registered since
    // the caller read the state. Shortening the wait then would release the very start that is to
    // be held.
    return ChangeSim(trial, [&](SimState &state) {
        if (state.pending == SimPendingChange::Start && !IsRegisteredAs(state, creatorId, name))
            state.pendingChecks = 1;
    }, "letting the removal's start of the HotSync Manager through");
}

// Holds until the tool has registered the conduit whole and waits for the
// HotSync Manager to start again, while the setup runs.
bool AwaitHeldRegistration(Trial &trial, ProcessTicket ticket)
{
    // The name is compared in its code page form and worked out once, as the DLL's path does not
    // change during the wait.
    const std::string name = InCodePage(Dll(trial));
    // Counts the pauses alone, 120000 / 100 = 1200 rounds, so the real limit is longer by the time
    // the readings take.
    for (uint32_t waited = 0; waited < HOLD_LIMIT_MS; waited += POLL_MS) {
        SimState state;
        if (!ReadSim(trial, state))
            return false;
        const bool registered = IsRegisteredAs(state, trial.conduit.creatorId, name);
        // Both are needed: a pending start without the registration belongs to the removal, and a
        // registration without a pending start means the tool is not yet held.
        if (registered && state.pending == SimPendingChange::Start)
            return true;
        // Once the count is down to 1 there is nothing left to shorten, so the state is not
        // rewritten on each round.
        if (!registered && state.pending == SimPendingChange::Start && state.pendingChecks > 1 &&
            !LetTheRemovalsStartThrough(trial, name))
            return false;
        uint32_t status = 0;
        std::string error;
        // A wait of 0 ms is just a look. A setup that has ended was not held, so there is nothing
        // left to kill and the case cannot go on.
        if (WaitForCommand(ticket, 0, status, error) == Ended::Yes)
            return Fail(trial, "holding the setup after its registration", "the setup still running",
                        "it ended with exit status " + std::to_string(status));
        Pause(POLL_MS);
    }
    // The missed registration is the verdict to report, so an error from the kill is dropped.
    std::string ignored;
    KillCommand(ticket, ignored);
    return Fail(trial, "holding the setup after its registration", "the conduit registered within 2 minutes",
                "no registration");
}

bool KillAndRestart(Trial &trial, ProcessTicket ticket)
{
    std::string error;
    uint32_t status = 0;
    // Waits up to 30 s for the process to be gone before the state is reset, as a setup still
    // running could change it afterwards. The exit status of a killed process is not looked at.
    if (!KillCommand(ticket, error) || WaitForCommand(ticket, 30000, status, error) != Ended::Yes)
        return Fail(trial, "killing the setup", "killed", error);
    // Undoes the hold as well: with startChecks left at HOLD_CHECKS the next install would wait
    // some 20 s. The pending start is dropped because the tool that asked for it is dead.
    return ChangeSim(trial, [](SimState &state) {
        state.closeChecks = 1;
        state.startChecks = 1;
        state.running = true;
        state.pending = SimPendingChange::None;
        state.pendingChecks = 0;
    }, "the HotSync Manager as the next start of Windows leaves it");
}

bool SetupKilledAfterTheRegistration(Trial &trial)
{
    ProcessTicket ticket = 0;
    // The hold is in place before the setup starts. AwaitHeldRegistration then returns while the
    // tool waits for the manager, which leaves about 20 s for the kill to land between the
    // registration and the end of the setup.
    return ChangeSim(trial, [](SimState &state) { state.startChecks = HOLD_CHECKS; }, "holding the tool") &&
           StartLine(trial, "install", ticket, "setup") && AwaitHeldRegistration(trial, ticket) &&
           KillAndRestart(trial, ticket) && ExpectDetectedOnlyWhenRegistered(trial, "killed") && Moment(trial, "killed") &&
           Install(trial, "setup run again") && ExpectInstalled(trial, "installed once run again") &&
           ExpectNoCopiesKept(trial, "installed once run again");
}

bool TwoRunsAtOnce(Trial &trial)
{
    ProcessTicket first = 0, second = 0;
    uint32_t statuses[2] = {0, 0};
    // The slow close keeps the first setup at work while the second one starts; with a quick one
    // the two might simply run one after the other.
    if (!ChangeSim(trial, [](SimState &state) { state.closeChecks = SLOW_CLOSE_CHECKS; }, "a slow HotSync Manager") ||
        !StartLine(trial, "install", first, "the first setup"))
        return false;
    Pause(500);
    if (!StartLine(trial, "install", second, "the second setup") || !FinishLine(trial, first, "the first setup"))
        return false;
    // Each FinishLine leaves its result in trial.status, so the first is copied before the second
    // overwrites it.
    statuses[0] = trial.status;
    if (!FinishLine(trial, second, "the second setup"))
        return false;
    statuses[1] = trial.status;
    const std::string found = std::to_string(statuses[0]) + " and " + std::to_string(statuses[1]);
    // Either run may be the one that did the work. With "done" 0 and "another_running" 1618, the
    // pairs 0 and 1618, 1618 and 0, and 0 and 0 pass, while 1618 twice fails because nobody
    // installed.
    const bool oneDone = IsStatusOf(trial, "done", statuses[0]) || IsStatusOf(trial, "done", statuses[1]);
    bool each = true;
    for (uint32_t status : statuses)
        each = each && (IsStatusOf(trial, "done", status) || IsStatusOf(trial, "another_running", status) ||
                        IsStatusOf(trial, "restart", status));
    // at() throws for a key that is absent; FamilyDefaults sets these three for each family.
    const auto &values = trial.description.values;
    return ((oneDone && each) ||
            Fail(trial, "two setups at once",
                 "one done (" + values.at("done") + "), the other done, refused (" + values.at("another_running") +
                     ") or done but for files in use (" + values.at("restart") + ")",
                 "exit statuses " + found)) &&
           ExpectInstalled(trial, "installed") && ExpectNoCopiesKept(trial, "installed");
}

bool RepairAfterALostRegistration(Trial &trial)
{
    // The null registration asks for none at all, which proves the loss before the repair runs.
    // The entry must still be there, as a repair works on a setup that counts as installed.
    return Needs(trial, {"repair"}) && Install(trial, "setup") && ExpectInstalled(trial, "installed") &&
           FreshSim(trial, "the HotSync settings made afresh, the registration lost") &&
           ExpectRegistration(trial, nullptr, "lost") && ExpectEntry(trial, true, "still detected") &&
           Moment(trial, "lost") && RunLine(trial, "repair", "repair") && ExpectStatus(trial, "done", "repair") &&
           ExpectInstalled(trial, "registered again");
}

} // namespace

// One case a row, its name and moments on the row's first line (the build
// reads them there).
const KitCase KIT_CASES[] = {
    {"install_to_the_default_folder", "installed",
     "installs, registers and is detected", InstallToTheDefaultFolder},
    {"upgrade", "upgraded",
     "the second build replaces the first, nothing kept aside", Upgrade},
    {"failed_registration_undone", "staged refused",
     "a refused registration leaves nothing installed", FailedRegistrationUndone},
    {"failed_upgrade_keeps_the_earlier_install", "refused",
     "a refused upgrade leaves the earlier DLL in place", FailedUpgradeKeepsTheEarlierInstall},
    {"busy_install_refused_with_nothing_changed", "refused",
     "during a synchronisation setup stops, another registration kept", BusyInstallRefusedWithNothingChanged},
    {"uninstall_during_a_synchronisation", "installed refused removed",
     "the uninstall stops with everything in place, then removes it", UninstallDuringASynchronisation},
    {"uninstall_after_hotsync_is_gone", "removed",
     "with no HotSync installation the uninstall removes the files", UninstallAfterHotSyncIsGone},
    {"nothing_left_at_the_end", "removed",
     "install, upgrade and uninstall leave nothing", NothingLeftAtTheEnd},
    {"folder_with_every_character", "",
     "installs into and uninstalls from a folder with every character", FolderWithEveryCharacter},
    {"setup_killed_after_the_registration", "killed",
     "killed once registered, then run again: installed once", SetupKilledAfterTheRegistration},
    {"two_setups_at_once", "",
     "two runs at once install once", TwoRunsAtOnce},
    {"repair_after_a_lost_registration", "lost",
     "the repair line registers again what the HotSync settings lost", RepairAfterALostRegistration},
};
const size_t KIT_CASE_COUNT = sizeof KIT_CASES / sizeof KIT_CASES[0];

// Matches the whole name, case included, and returns null for an unknown one, which the caller has
// to test.
const KitCase *FindKitCase(const std::string &name)
{
    for (size_t index = 0; index < KIT_CASE_COUNT; ++index)
        if (name == KIT_CASES[index].name)
            return &KIT_CASES[index];
    return nullptr;
}

CaseResult RunKitCase(const KitCase &kitCase, const Description &description, const KitConduit &conduit,
                      const std::string &work, const std::string &moments)
{
    // Filled by position, so the values must follow the order of Trial's fields.
    Trial trial{description, conduit, work, moments, kitCase.moments, CaseResult{}, "", "", 0, "", {}};
    trial.result.name = kitCase.name;
    // If the world cannot be cleared the case is not run, and the result is what Forget left in
    // the trial.
    if (Forget(trial)) {
        // Emptied after Forget and not before, so that nothing it leaves there is taken for the
        // case's own command line or logs.
        trial.line.clear();
        trial.setupLog.clear();
        trial.toolLogs.clear();
        kitCase.run(trial);
    }
    // Taken before the closing Forget, so trouble in clearing up cannot change the case's verdict.
    CaseResult result = trial.result;
    // Commands still running are ended first, or a setup could put files back while Forget removes
    // them.
    KillEveryCommand();
    Forget(trial);
    return result;
}
