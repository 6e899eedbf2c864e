/*
 * Carries out the steps a case is made of and turns the first one that fails into its verdict.
 * Forget readies the simulated install and settles the install folder, which the later steps read
 * from the trial. A command line then goes through Value for its placeholders, StartLine for its
 * logs and its start, and FinishLine for its end and status. The Expect functions compare the
 * world with what the conduit should have left, and go through Fail when it differs. Fail reads
 * the logs of the last line started, so the trial's line and log fields have to stay those of the
 * run being judged.
 */
#include "trial.h"

#include <algorithm>
#include <sstream>

namespace {

// 300000 ms is the "5 minutes" that the messages of FinishLine and Moment spell out, so the texts
// have to change with it.
constexpr uint32_t RUN_LIMIT_MS = 300000;
// An uninstaller that removes its own files once it has ended.
constexpr uint32_t REMOVAL_LIMIT_MS = 60000;
// Moment waits in steps of half this.
constexpr uint32_t POLL_MS = 200;
constexpr size_t LOG_LINES = 12;

// Value expands %NAME% for these keys alone; in others, such as command lines and entry_key, a
// percent sign stays as written.
const char *const PATH_KEYS[] = {"setup", "next", "folder", "tool_folder", "entry_file", "log", "uninstall_log", "tool_log"};

// The search goes on after the inserted text, so a replacement that holds `from` is not replaced
// again. `from` must not be empty: it would be found at every position and the loop would not end.
std::string Replaced(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Strips spaces but not tabs; a text of nothing but spaces becomes empty.
std::string Trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Changes A to Z and nothing else, byte for byte, so a position found in the lowered text is the
// same position in the original.
std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return text;
}

// The file a command line names after `option` (quoted, or up to a space).
std::string PathAfter(const std::string &line, const std::string &option)
{
    // `option` has to be in lower case, as the line is lowered for the search. The path is then
    // cut from the line as written: /LOG="C:\a b\s.log" with "/log=" gives C:\a b\s.log.
    const size_t at = Lowered(line).find(option);
    if (at == std::string::npos)
        return "";
    // The spaces are skipped for options that stand apart from their file, as in /l*v C:\s.log.
    size_t start = at + option.size();
    while (start < line.size() && line[start] == ' ')
        ++start;
    if (start < line.size() && line[start] == '"') {
        const size_t close = line.find('"', start + 1);
        // Without a closing quote the path is the rest of the line.
        return line.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
    }
    return line.substr(start, line.find(' ', start) - start);
}

// A log as text: without byte-order marks, NULs of UTF-16 and carriage returns.
std::vector<std::string> LastLines(const std::string &content)
{
    // Dropping the NULs turns UTF-16 text in plain ASCII characters into single bytes that can be
    // split and printed like any other log.
    std::string plain;
    for (char c : content)
        if (c != '\0' && c != '\r')
            plain += c;
    plain = Replaced(plain, "\xEF\xBB\xBF", "");
    std::vector<std::string> lines;
    std::istringstream stream(plain);
    // Blank lines, and those with no more than a byte-order mark, are dropped before counting, so
    // the lines kept all have text.
    for (std::string line; std::getline(stream, line);)
        if (line.find_first_not_of(" \t\xFF\xFE") != std::string::npos)
            lines.push_back(line);
    // Of 15 lines the first 3 go and the last 12 stay.
    if (lines.size() > LOG_LINES)
        lines.erase(lines.begin(), lines.end() - static_cast<long>(LOG_LINES));
    return lines;
}

// A log that can't be read still gets its title, with the reason in place of its lines. It must
// not call Fail, which calls it.
void AddLog(Trial &trial, const std::string &title, const std::string &path)
{
    if (path.empty())
        return;
    std::string content, error;
    const Found found = ReadTextFile(path, content, error);
    if (found == Found::Yes)
        trial.result.logs.push_back({title + " (" + path + ")", LastLines(content)});
    else
        trial.result.logs.push_back({title + " (" + path + ")", {found == Found::No ? "(no such file)" : error}});
}

// Any value but "64" means the 32-bit view. The description must hold the key, even if empty, as
// at() throws without it.
RegistryView EntryView(const Trial &trial)
{
    return trial.description.values.at("entry_view") == "64" ? RegistryView::Bits64 : RegistryView::Bits32;
}

// The statuses 0 and 3010 read "0 or 3010".
std::string Listed(const std::vector<uint32_t> &statuses)
{
    std::string text;
    for (uint32_t status : statuses)
        text += (text.empty() ? "" : " or ") + std::to_string(status);
    return text;
}

// A reading that fails ends the case as failed, so that it is not mistaken for a file or key that
// is absent.
bool ReadFailed(Trial &trial, const std::string &what, const std::string &error)
{
    return Fail(trial, what, "a reading", "it failed: " + error);
}

} // namespace

// The tool's log of the last run: the first of its places that exists.
std::string ToolLog(Trial &trial);

std::string HotSyncFolder(const Trial &trial)
{
    return trial.work + "\\HotSync";
}

// The logs are read here and now, because the next StartLine removes them.
bool Fail(Trial &trial, const std::string &step, const std::string &expected, const std::string &found)
{
    trial.result.verdict = Verdict::Failed;
    trial.result.step = step;
    trial.result.expected = expected;
    trial.result.found = found;
    AddLog(trial, "setup's log", trial.setupLog);
    AddLog(trial, "tool's log", ToolLog(trial));
    return false;
}

bool NotApplicable(Trial &trial, const std::string &reason)
{
    trial.result.verdict = Verdict::NotApplicable;
    trial.result.reason = reason;
    return false;
}

// An empty value counts as not given. A caller for which a key is optional therefore checks that
// it has text before calling, or the case would end as not applicable.
bool Value(Trial &trial, const std::string &key, std::string &value)
{
    const auto &values = trial.description.values;
    const auto found = values.find(key);
    if (found == values.end() || found->second.empty())
        return NotApplicable(trial, "the description gives no " + key);
    std::string error;
    const bool path = std::find(std::begin(PATH_KEYS), std::end(PATH_KEYS), key) != std::end(PATH_KEYS);
    // The expansion comes before the placeholders, so it touches the description's own text and
    // not the folders and names put in below.
    if (path && !ExpandEnvironment(found->second, value, error))
        return Fail(trial, "the description's " + key, "a path", error);
    if (!path)
        value = found->second;
    // A bare file name becomes a path through the description: setup.exe named in
    // C:\here\setup.txt gives C:\here\setup.exe.
    if (key == "setup" || key == "next")
        value = SetupPath(trial.description, value);
    // The placeholder's own value comes from a nested call, so "{setup}" /S becomes
    // "C:\here\setup.exe" /S. It is asked for only where the placeholder occurs; otherwise a
    // description without next would make its plain install line not applicable too.
    for (const char *placeholder : {"setup", "next"}) {
        if (value.find(std::string("{") + placeholder + "}") == std::string::npos)
            continue;
        std::string file;
        if (!Value(trial, placeholder, file))
            return false;
        value = Replaced(value, std::string("{") + placeholder + "}", file);
    }
    // {folder} is the trial's current folder, which a case may have set to one of its own, and not
    // the description's value read again. {log} is left in place for StartLine.
    value = Replaced(Replaced(value, "{folder}", trial.folder), "{work}", trial.work);
    value = Replaced(Replaced(value, "{tool}", trial.conduit.tool), "{file_name}", trial.conduit.fileName);
    value = Replaced(Replaced(value, "{conduit_tool_folder}", trial.conduit.toolFolder), "{upgrade_code}",
                     trial.conduit.upgradeCode);
    return true;
}

// The values themselves are dropped; what counts is the verdict Value sets for the first key that
// has none.
bool Needs(Trial &trial, const std::vector<std::string> &keys)
{
    std::string value;
    for (const std::string &key : keys)
        if (!Value(trial, key, value))
            return false;
    return true;
}

// Starts the line without waiting, so a case can act while it runs and hand the ticket to
// FinishLine later. The log paths are worked out first, as old logs have to be gone before the new
// process writes its own.
bool StartLine(Trial &trial, const std::string &key, ProcessTicket &ticket, const std::string &what)
{
    std::string line, error;
    if (!Value(trial, key, line))
        return false;
    const bool uninstall = key == "uninstall";
    trial.line = line;
    // The log is first looked for in the command line itself, after /log= and then after /l*v as
    // msiexec takes it. A log key in the description overrides what was found there.
    trial.setupLog = PathAfter(line, "/log=");
    if (trial.setupLog.empty())
        trial.setupLog = PathAfter(line, "/l*v");
    // Any key but "uninstall" takes its log from "log", and that includes "after_uninstall".
    const std::string logKey = uninstall ? "uninstall_log" : "log";
    if (trial.description.values.count(logKey) != 0 && !trial.description.values.at(logKey).empty() &&
        !Value(trial, logKey, trial.setupLog))
        return false;
    trial.toolLogs.clear();
    std::string toolLogs, ignored;
    if (trial.description.values.count("tool_log") != 0 && !trial.description.values.at("tool_log").empty()) {
        if (!Value(trial, "tool_log", toolLogs))
            return false;
        // This needs the setup's log settled above, as {log} stands for it. A value of "{log}.tool
        // | C:\t.log" gives two places, the first beside the setup's log.
        std::istringstream candidates(Replaced(toolLogs, "{log}", trial.setupLog));
        for (std::string candidate; std::getline(candidates, candidate, '|');)
            trial.toolLogs.push_back(Trimmed(candidate));
    }
    // The last run's logs out of the way: a setup that appends to its log
    // would show that run's lines as this one's. One still in use is a run
    // beside this one's, whose lines are this one's too.
    for (const std::string &log : trial.toolLogs)
        RemoveTree(log, ignored);
    // A log that can't be removed does not end the case; the error is dropped.
    if (!trial.setupLog.empty())
        RemoveTree(trial.setupLog, ignored);
    if (!StartCommand(line, trial.work, ticket, error))
        return Fail(trial, what + ": " + line, "the command line started", error);
    return true;
}

bool FinishLine(Trial &trial, ProcessTicket ticket, const std::string &what)
{
    std::string error, ignored;
    const Ended ended = WaitForCommand(ticket, RUN_LIMIT_MS, trial.status, error);
    if (ended == Ended::Yes)
        return true;
    // Killed both after the time limit and after a failed wait, so that it does not run on into
    // the next case.
    KillCommand(ticket, ignored);
    return Fail(trial, what + ": " + trial.line, "an end within 5 minutes",
                ended == Ended::TimedOut ? "still running; killed" : error);
}

// An uninstaller may go on removing its folder once it has ended, from a
// copy of itself: the folder is waited for while any of its programs runs,
// up to a minute (one it leaves is for the case to see).
bool AwaitRemoval(Trial &trial, ProcessTicket uninstall)
{
    std::string error;
    // At most 60000 / 200 = 300 pauses. The wait also ends when the folder can't be read;
    // ExpectFile or ExpectGone gives the verdict later.
    for (uint32_t waited = 0; waited < REMOVAL_LIMIT_MS && PathExists(trial.folder, error) == Found::Yes &&
                              CommandTreeRuns(uninstall);
         waited += POLL_MS)
        Pause(POLL_MS);
    return true;
}

// Waits for more than the process when an uninstall succeeds: its optional follow-up line is run
// and the folder's removal awaited. An uninstall that ends with a status outside "done" returns at
// once, for the case to judge.
bool RunLine(Trial &trial, const std::string &key, const std::string &what)
{
    ProcessTicket ticket = 0;
    if (!StartLine(trial, key, ticket, what) || !FinishLine(trial, ticket, what))
        return false;
    if (key != "uninstall" || !IsStatusOf(trial, "done", trial.status))
        return true;
    const auto after = trial.description.values.find("after_uninstall");
    if (after == trial.description.values.end() || after->second.empty())
        return AwaitRemoval(trial, ticket);
    // What a deployment tool does after such an uninstall; the uninstall's
    // own run stays the one the case reads.
    const Trial run = trial;
    std::string ignored;
    ProcessTicket finishing = 0;
    // The follow-up's status goes into a local, which leaves trial.status as the uninstall's for
    // ExpectStatus.
    uint32_t status = 0;
    if (StartLine(trial, "after_uninstall", finishing, what + ", then"))
        WaitForCommand(finishing, RUN_LIMIT_MS, status, ignored);
    // A changed verdict shows that the follow-up could not be started; how it ended is not judged.
    // The line and logs are then put back one by one, as a Trial holds references and can't be
    // assigned whole.
    const bool started = trial.result.verdict == run.result.verdict;
    trial.line = run.line;
    trial.setupLog = run.setupLog;
    trial.toolLogs = run.toolLogs;
    // The ticket is the uninstall's and not the follow-up's, since the programs that remove the
    // folder come from the uninstall.
    return started && AwaitRemoval(trial, ticket);
}

// `outcome` names a description key that holds a list of statuses, such as "done". The key must be
// there, as at() throws without it.
bool IsStatusOf(Trial &trial, const std::string &outcome, uint32_t status)
{
    std::vector<uint32_t> statuses;
    ParseStatuses(trial.description.values.at(outcome), statuses);
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

bool ExpectStatus(Trial &trial, const std::string &outcome, const std::string &what)
{
    if (IsStatusOf(trial, outcome, trial.status))
        return true;
    // The list is parsed again for the message: with 0 and 3010 for "done" and a status of 13, it
    // expects "exit status 0 or 3010 (done)" and found "exit status 13".
    std::vector<uint32_t> statuses;
    ParseStatuses(trial.description.values.at(outcome), statuses);
    return Fail(trial, what + ": " + trial.line, "exit status " + Listed(statuses) + " (" + outcome + ")",
                "exit status " + std::to_string(trial.status));
}

// A missing install is a failure like an unreadable one, as the steps that ask have nothing to
// compare without it.
bool ReadSim(Trial &trial, SimState &state)
{
    std::string error;
    const Found found = LoadSimInstall(HotSyncFolder(trial), state, error);
    if (found == Found::Yes)
        return true;
    return ReadFailed(trial, "the simulated HotSync install",
                      found == Found::No ? "there is none in " + HotSyncFolder(trial) : error);
}

bool ChangeSim(Trial &trial, const std::function<void(SimState &)> &change, const std::string &what)
{
    std::string error;
    // Fail is reached only when the change did not succeed, and its false becomes the result. Many
    // steps below are built this way.
    return ChangeSimInstall(HotSyncFolder(trial), change, error) ||
           Fail(trial, what, "the simulated HotSync install changed", error);
}

bool FreshSim(Trial &trial, const std::string &what)
{
    std::string error;
    return CreateSimInstall(HotSyncFolder(trial), error) ||
           Fail(trial, what, "a simulated HotSync install made afresh", error);
}

SimRegistration ExpectedRegistration(const Trial &trial, const std::string &folder)
{
    SimRegistration registration;
    registration.conduitType = 1;
    registration.values = trial.conduit.registration;
    // The name is the DLL's full path, so it differs with the folder. It goes through InCodePage
    // because the values are compared as exact strings.
    registration.values["name"] = InCodePage(folder + "\\" + trial.conduit.dll);
    return registration;
}

std::string Described(const SimRegistration *registration)
{
    if (registration == nullptr)
        return "no registration";
    std::string text = "type=" + std::to_string(registration->conduitType);
    for (const auto &[key, value] : registration->values)
        text += " " + key + "=" + value;
    return text;
}

// A null `expected` means that there must be no registration for this conduit's creator.
bool ExpectRegistration(Trial &trial, const SimRegistration *expected, const std::string &what)
{
    SimState state;
    if (!ReadSim(trial, state))
        return false;
    const auto found = state.registrations.find(trial.conduit.creatorId);
    const SimRegistration *registration = found == state.registrations.end() ? nullptr : &found->second;
    // If either side is missing, the pointers are equal only when both are null. Otherwise type
    // and values are compared, and one value too many fails as surely as a wrong one.
    const bool same = registration == nullptr || expected == nullptr
                          ? registration == expected
                          : registration->conduitType == expected->conduitType && registration->values == expected->values;
    return same || Fail(trial, what + ": the registration of " + trial.conduit.creatorId, Described(expected),
                        Described(registration));
}

bool ExpectManagerRunning(Trial &trial, const std::string &what)
{
    SimState state;
    return ReadSim(trial, state) &&
           (state.running || Fail(trial, what + ": the HotSync Manager", "running again", "not running"));
}

bool ExpectJournalHas(Trial &trial, const std::string &text, const std::string &what)
{
    std::string journal, error;
    const Found found = ReadSimJournal(HotSyncFolder(trial), journal, error);
    if (found != Found::Yes)
        return ReadFailed(trial, what + ": the journal of library calls", found == Found::No ? "there is none" : error);
    // The search uses the text in its code page form, while the message shows it as the case gave
    // it. The check for no lines guards back(), which must not be called on an empty list.
    return journal.find(InCodePage(text)) != std::string::npos ||
           Fail(trial, what + ": the journal of library calls", "a line with \"" + text + "\"",
                LastLines(journal).empty() ? "no call" : "the last call: " + LastLines(journal).back());
}

// An entry_file with text decides alone, and the registry is then not looked at. With neither a
// file nor an entry_key, Value ends the case as not applicable.
bool ReadEntry(Trial &trial, bool &present)
{
    std::string key, value, file, error;
    const auto &values = trial.description.values;
    if (values.count("entry_file") != 0 && !values.at("entry_file").empty()) {
        if (!Value(trial, "entry_file", file))
            return false;
        const Found found = PathExists(file, error);
        present = found == Found::Yes;
        // Absent is a good answer here, given through `present`; only a failed reading returns
        // false.
        return found != Found::Failed || ReadFailed(trial, "the entry " + file, error);
    }
    if (!Value(trial, "entry_key", key))
        return false;
    // Read directly and not through Value, because an empty name is allowed and Value would end
    // the case over it.
    const std::string name = values.count("entry_value") != 0 ? values.at("entry_value") : "";
    const Found found = ReadRegistryValue(EntryView(trial), key, name, value, error);
    present = found == Found::Yes;
    return found != Found::Failed || ReadFailed(trial, "the entry " + key + (name.empty() ? "" : " " + name), error);
}

// `present` is what the case expects, `found` what ReadEntry saw; a failed reading has already set
// its own verdict.
bool ExpectEntry(Trial &trial, bool present, const std::string &what)
{
    bool found = false;
    return ReadEntry(trial, found) &&
           (found == present || Fail(trial, what + ": the setup's entry (how a deployment tool detects it)",
                                     present ? "detected" : "not detected", found ? "detected" : "not detected"));
}

bool ExpectEntryKept(Trial &trial, const std::string &what)
{
    const auto &values = trial.description.values;
    if (values.count("entry_file") != 0 && !values.at("entry_file").empty())
        return ExpectEntry(trial, true, what);
    std::string key, value, error;
    if (!Value(trial, "entry_key", key))
        return false;
    // The name is empty on purpose: asking for entry_value, as ReadEntry does, would report the
    // entry gone when that one value is missing though its key is there.
    const Found found = ReadRegistryValue(EntryView(trial), key, "", value, error);
    if (found == Found::Failed)
        return ReadFailed(trial, what + ": the setup's entry " + key, error);
    return found == Found::Yes || Fail(trial, what + ": the setup's entry " + key, "kept", "gone");
}

bool ExpectFile(Trial &trial, const std::string &path, bool present, const std::string &what)
{
    std::string error;
    const Found found = PathExists(path, error);
    // Has to come before the comparison: with `present` false, an unreadable path would otherwise
    // pass as "not there".
    if (found == Found::Failed)
        return ReadFailed(trial, what + ": " + path, error);
    return (found == Found::Yes) == present ||
           Fail(trial, what + ": " + path, present ? "there" : "not there", present ? "not there" : "there");
}

bool ReadFileText(Trial &trial, const std::string &path, std::string &content)
{
    std::string error;
    const Found found = ReadTextFile(path, content, error);
    return found == Found::Yes || ReadFailed(trial, path, found == Found::No ? "no such file" : error);
}

bool ExpectInstalled(Trial &trial, const std::string &what)
{
    std::string tool;
    const SimRegistration expected = ExpectedRegistration(trial, trial.folder);
    // The order matters: `tool` is filled by the first call and used in the paths further on, and
    // a description without tool_folder ends as not applicable before anything is compared.
    return Value(trial, "tool_folder", tool) && ExpectRegistration(trial, &expected, what) &&
           ExpectFile(trial, trial.folder + "\\" + trial.conduit.dll, true, what) &&
           ExpectFile(trial, tool + "\\" + trial.conduit.tool + ".exe", true, what) &&
           ExpectFile(trial, tool + "\\CondMgr.dll", true, what) && ExpectEntry(trial, true, what) &&
           ExpectManagerRunning(trial, what);
}

// Knows no ticket, so it waits on the path alone, up to a minute. The closing ExpectFile looks
// once more and gives the verdict, also for a path that can't be read.
bool ExpectGone(Trial &trial, const std::string &path, const std::string &what)
{
    std::string error;
    for (uint32_t waited = 0; waited < REMOVAL_LIMIT_MS && PathExists(path, error) == Found::Yes; waited += POLL_MS)
        Pause(POLL_MS);
    return ExpectFile(trial, path, false, what);
}

bool ExpectNothingInstalled(Trial &trial, const std::string &what)
{
    // The DLL comes first because it is the one waited for; the entry and the registration are
    // read once, after that wait.
    return ExpectGone(trial, trial.folder + "\\" + trial.conduit.dll, what) && ExpectEntry(trial, false, what) &&
           ExpectRegistration(trial, nullptr, what);
}

bool ExpectDetectedOnlyWhenRegistered(Trial &trial, const std::string &what)
{
    bool present = false;
    if (!ReadEntry(trial, present))
        return false;
    const SimRegistration expected = ExpectedRegistration(trial, trial.folder);
    // An entry that is not detected passes whatever the registration looks like. A detected one
    // needs the complete registration for the trial's folder.
    return !present || ExpectRegistration(trial, &expected, what + ", detected");
}

bool ExpectNoCopiesKept(Trial &trial, const std::string &what)
{
    std::vector<std::string> entries;
    std::string error, kept;
    // A folder that does not exist is no failure here: it gives no entries, hence no copies.
    const Found found = ListTree(trial.folder, entries, error);
    if (found == Found::Failed)
        return ReadFailed(trial, what + ": " + trial.folder, error);
    for (const std::string &entry : entries)
        if (entry.size() > 9 && entry.compare(entry.size() - 9, 9, ".previous") == 0)
            kept += (kept.empty() ? "" : ", ") + entry;
    return kept.empty() || Fail(trial, what + ": copies an upgrade keeps aside", "none left", kept);
}

std::string ToolLog(Trial &trial)
{
    std::string error;
    for (const std::string &candidate : trial.toolLogs)
        if (PathExists(candidate, error) == Found::Yes)
            return candidate;
    // With none of the places there, the first is named all the same, so that the report shows its
    // path with "(no such file)". An empty result means no tool log was described, and AddLog
    // skips it.
    return trial.toolLogs.empty() ? "" : trial.toolLogs[0];
}

bool Moment(Trial &trial, const std::string &moment)
{
    // The spaces around both texts make whole words match, so "installed" is not found inside
    // "uninstalled". The check comes before the early return below, so an unlisted moment fails
    // even in a run without outside checks.
    if ((" " + trial.caseMoments + " ").find(" " + moment + " ") == std::string::npos)
        return Fail(trial, "the moment " + moment, "one the case lists (" + trial.caseMoments + ")", "not listed");
    if (trial.moments.empty())
        return true;
    // For the case upgrade and the moment installed, the request is the file upgrade.installed in
    // the moments folder and the answer upgrade.installed.done.
    const std::string ask = trial.moments + "\\" + trial.result.name + "." + moment;
    const std::string run = "status=" + std::to_string(trial.status) + "\nline=" + trial.line + "\nsetup_log=" +
                            trial.setupLog + "\ntool_log=" + ToolLog(trial) + "\nfolder=" + trial.folder + "\n";
    std::string error, answer;
    // Written under another name and then moved, so whoever watches for the request never finds it
    // half written.
    if (!WriteTextFile(ask + ".new", run, error) || !MoveOver(ask + ".new", ask, error))
        return Fail(trial, "the checks at " + moment, "asked for", error);
    // Looks every 100 ms, up to 3000 times. An answer not there yet just means waiting on.
    for (uint32_t waited = 0; waited < RUN_LIMIT_MS; waited += POLL_MS / 2) {
        const Found found = ReadTextFile(ask + ".done", answer, error);
        if (found == Found::Failed)
            return ReadFailed(trial, "the checks at " + moment, error);
        // An empty answer means the checks passed; any text in it becomes what the report says was
        // found.
        if (found == Found::Yes)
            return answer.empty() || Fail(trial, "the checks at " + moment, "none failed", answer);
        Pause(POLL_MS / 2);
    }
    return Fail(trial, "the checks at " + moment, "an answer within 5 minutes", "none");
}

// What an earlier run left is uninstalled, whatever that run's end: its
// verdict is not the case's.
void UninstallWhatIsLeft(Trial &trial)
{
    bool present = false;
    // Copied before ReadEntry, since that call can set a verdict as well as the uninstall.
    const CaseResult kept = trial.result;
    if (ReadEntry(trial, present) && present && trial.description.values.count("uninstall") != 0)
        RunLine(trial, "uninstall", "the uninstall of what an earlier run left");
    trial.result = kept;
}

// The install folder the NSIS module remembers when it registers (32-bit
// view) outlives a case that ended installed: the next case's setup would
// take a copy beside the DLL in that folder for the one an upgrade kept.
std::string RememberedFolderKey(const Trial &trial)
{
    return "HKLM\\Software\\HotSyncConduitSetup-{" + trial.conduit.upgradeCode + "}";
}

// Works in a fixed order: a simulated install for the old uninstaller to run against, the folder,
// the uninstall, then the keys and files it left.
bool Forget(Trial &trial)
{
    std::string error, folder;
    // Emptied so that a {folder} inside the folder's own value can't bring in the previous case's
    // folder.
    trial.folder.clear();
    if (!FreshSim(trial, "readying the simulated install") || !Value(trial, "folder", folder))
        return false;
    // Set before the uninstall, whose command line and removal wait both use it.
    trial.folder = folder;
    UninstallWhatIsLeft(trial);
    const auto &values = trial.description.values;
    std::vector<std::string> keys = {values.at("entry_key")};
    std::string more;
    if (values.count("forget") != 0 && !values.at("forget").empty() && !Value(trial, "forget", more))
        return false;
    std::istringstream forget(more);
    for (std::string key; std::getline(forget, key, '|');)
        keys.push_back(Trimmed(key));
    bool done = true;
    // After the first failure nothing more is deleted, so `error` still holds the reason when Fail
    // reports it. Empty keys are skipped.
    for (const std::string &key : keys)
        done = done && (key.empty() || DeleteRegistryTree(EntryView(trial), key, error));
    done = done && DeleteRegistryTree(RegistryView::Bits32, RememberedFolderKey(trial), error);
    // The simulated install is made a second time because the uninstall above may have changed the
    // first.
    done = done && RemoveTree(folder, error) && CreateSimInstall(HotSyncFolder(trial), error);
    return done || Fail(trial, "removing what an earlier run left", "nothing left", error);
}
