// hotsync-sim: creates a simulated HotSync install and shows or changes its state.
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "sim_lock.h"
#include "sim_report.h"
#include "sim_state.h"

namespace {

struct Command {
    const char *name;
    const char *usage;
    const char *help;
};

constexpr Command COMMANDS[] = {
    {"create", "create DIR [--reset]",
     "make DIR a simulated HotSync install: its CondMgr.dll, HsApi.dll and state\n"
     "(manager running and idle); --reset starts an existing one afresh"},
    {"set", "set DIR SETTING [VALUE]",
     "running|stopped, syncing|idle, journal-on|journal-off,\n"
     "close-checks N|never, start-checks N|never (checks a close or start takes, N 0 to 1000),\n"
     "exec-path normal|unterminated|partial|claims-5000|claims-minus-1,\n"
     "sync-status written|unwritten (how the libraries misbehave)"},
    {"fail", "fail DIR FUNCTION CODE", "make a library entry point answer CODE (0 clears it)"},
    {"register", "register DIR CREATOR NAME", "add a registration, as an earlier install would"},
    {"show", "show DIR", "the HotSync Manager, the journal's state and the registrations"},
    {"journal", "journal DIR", "the recorded library calls"},
};

std::string FullUsage()
{
    std::string text = "Usage: hotsync-sim COMMAND DIR [ARGUMENTS]\n";
    for (const Command &command : COMMANDS) {
        text += std::string("  ") + command.usage + "\n";
        std::string help = command.help;
        for (size_t start = 0; start < help.size();) {
            size_t end = help.find('\n', start);
            end = end == std::string::npos ? help.size() : end;
            text += "      " + help.substr(start, end - start) + "\n";
            start = end + 1;
        }
    }
    return text + "The simulated libraries find DIR through the environment variable HOTSYNC_SIM_DIR.\n";
}

int Fail(const std::string &message)
{
    std::cerr << "hotsync-sim: " << message << "\n";
    return 1;
}

// An argument error: what is wrong, and how that command is called.
int UsageError(const std::string &command, const std::string &message)
{
    for (const Command &known : COMMANDS)
        if (command == known.name) {
            std::cerr << "hotsync-sim: " << message << "\nUsage: hotsync-sim " << known.usage << "\n";
            return 2;
        }
    std::cerr << "hotsync-sim: " << message << "\n\n" << FullUsage();
    return 2;
}

using Change = std::function<std::string(SimState &state)>;

// Takes the lock of the install in `directory`. The lock lives beside the
// state, so a folder without a state is named as such first. The state is not
// opened outside the lock: on Windows an open file cannot be replaced, and a
// writer would fail.
bool LockInstall(const std::string &directory, SimStateLock &lock, std::string &error)
{
    const std::string path = SimPath(directory, SIM_STATE_FILE);
    std::string content;
    if (!FileExists(path) && !ReadWholeFile(path, content, error)) {
        error = "no simulated HotSync install in " + directory + " (" + error + ")";
        return false;
    }
    return lock.Acquire(directory, error);
}

// Under the install's lock: load the state, let `change` alter it, save it.
// `change` returns a problem that leaves the state as it was.
int UpdateInstall(const std::string &directory, const Change &change)
{
    SimStateLock lock;
    SimState state;
    std::string error;
    if (!LockInstall(directory, lock, error) || !LoadSimState(directory, state, error))
        return Fail(error);
    std::string problem = change(state);
    if (!problem.empty())
        return Fail(problem);
    return SaveSimState(directory, state, error) ? 0 : Fail(error);
}

std::string ParseChecks(const std::string &setting, const std::vector<std::string> &words, Change &change)
{
    long long checks = SIM_CHECKS_NEVER;
    if (words.size() != 2)
        return setting + " needs one value: a number of checks from 0 to 1000, or never";
    if (words[1] != "never" && !ParseSimNumber(words[1], 0, SIM_MAX_CHECKS, checks))
        return setting + " takes a number of checks from 0 to 1000, or never, not '" + words[1] + "'";
    const bool close = setting == "close-checks";
    change = [close, checks](SimState &state) {
        (close ? state.closeChecks : state.startChecks) = static_cast<int>(checks);
        return std::string();
    };
    return "";
}

std::string ParseChoiceSetting(const std::string &setting, const std::vector<std::string> &words, Change &change)
{
    if (words.size() != 2)
        return setting + " needs one value";
    const std::string value = words[1];
    if (setting == "exec-path" && IsExecPathAnswer(value))
        change = [value](SimState &state) { return state.execPathAnswer = value, std::string(); };
    else if (setting == "sync-status" && (value == "written" || value == "unwritten"))
        change = [value](SimState &state) { return state.syncStatusWritten = value == "written", std::string(); };
    else
        return "'" + value + "' is not a value of " + setting;
    return "";
}

// A setting's words, turned into the change it makes; a problem if they are not one.
std::string ParseSetting(const std::vector<std::string> &words, Change &change)
{
    const std::string setting = words.empty() ? "" : words[0];
    if (setting == "close-checks" || setting == "start-checks")
        return ParseChecks(setting, words, change);
    if (setting == "exec-path" || setting == "sync-status")
        return ParseChoiceSetting(setting, words, change);
    if (words.size() != 1)
        return words.empty() ? "a setting is needed" : "unknown setting '" + setting + "' or too many values";
    if (setting == "running" || setting == "stopped")
        change = [setting](SimState &state) {
            state.running = setting == "running";
            state.pending = "none";
            state.pendingChecks = 0;
            return std::string();
        };
    else if (setting == "syncing" || setting == "idle")
        change = [setting](SimState &state) { return state.syncing = setting == "syncing", std::string(); };
    else if (setting == "journal-on" || setting == "journal-off")
        change = [setting](SimState &state) { return state.journal = setting == "journal-on", std::string(); };
    else
        return "unknown setting '" + setting + "'";
    return "";
}

int Set(const std::string &directory, const std::vector<std::string> &words)
{
    Change change;
    std::string problem = ParseSetting(words, change);
    return problem.empty() ? UpdateInstall(directory, change) : UsageError("set", problem);
}

int SetFailure(const std::string &directory, const std::vector<std::string> &words)
{
    if (words.size() != 2)
        return UsageError("fail", "fail needs a function and a code");
    const std::string function = words[0];
    long long code = 0;
    if (!IsSimEntryPoint(function))
        return UsageError("fail", "'" + function + "' is no entry point of CondMgr.dll or HsApi.dll");
    if (!ParseSimNumber(words[1], INT32_MIN, INT32_MAX, code))
        return UsageError("fail", "a code is a 32-bit whole number, not '" + words[1] + "'");
    return UpdateInstall(directory, [&](SimState &state) {
        if (code == 0)
            state.failures.erase(function);
        else
            state.failures[function] = static_cast<int32_t>(code);
        return std::string();
    });
}

int Register(const std::string &directory, const std::vector<std::string> &words)
{
    if (words.size() != 2)
        return UsageError("register", "register needs a creator ID and a name");
    const std::string creator = words[0], name = words[1];
    if (!IsStorableCreator(creator.c_str()))
        return UsageError("register", "a creator ID is four printable characters, not '" + creator + "'");
    if (!IsStorableValue(name.c_str()))
        return UsageError("register", "a name is one line");
    return UpdateInstall(directory, [&](SimState &state) -> std::string {
        if (state.registrations.count(creator) != 0)
            return "creator " + creator + " is already registered in " + directory;
        state.registrations[creator].conduitType = 1;
        state.registrations[creator].values["name"] = name;
        return "";
    });
}

int Show(const std::string &directory, const std::vector<std::string> &words)
{
    if (!words.empty())
        return UsageError("show", "show takes nothing after the directory");
    SimStateLock lock;
    SimState state;
    std::string error;
    if (!LockInstall(directory, lock, error) || !LoadSimState(directory, state, error))
        return Fail(error);
    std::cout << DescribeSimState(state);
    return 0;
}

int Journal(const std::string &directory, const std::vector<std::string> &words)
{
    if (!words.empty())
        return UsageError("journal", "journal takes nothing after the directory");
    SimStateLock lock;
    std::string error, content;
    if (!LockInstall(directory, lock, error))
        return Fail(error);
    const std::string path = SimPath(directory, SIM_JOURNAL_FILE);
    if (FileExists(path) && !ReadWholeFile(path, content, error))
        return Fail(error);
    std::cout << (content.empty() ? "(no library calls recorded; \"set DIR journal-on\" starts recording)\n" : content);
    return 0;
}

// Copies a library beside the state in one step, so a process that has the
// old copy loaded keeps a whole file.
bool InstallLibrary(const std::string &directory, const char *library, std::string &error)
{
    std::string content;
    return ReadWholeFile(SimPath(ProgramDirectory(), library), content, error) &&
           ReplaceWholeFile(SimPath(directory, library), content, error);
}

int Create(const std::string &directory, const std::vector<std::string> &words)
{
    const bool reset = words.size() == 1 && words[0] == "--reset";
    if (!words.empty() && !reset)
        return UsageError("create", "create takes only --reset after the directory");
    if (IsSameDirectory(directory, ProgramDirectory()))
        return Fail("will not create an install in " + directory + ": hotsync-sim copies its libraries from there");
    const bool hasState = FileExists(SimPath(directory, SIM_STATE_FILE));
    const bool exists = hasState || FileExists(SimPath(directory, "CondMgr.dll")) ||
                        FileExists(SimPath(directory, "HsApi.dll"));
    const char *held =
        hasState ? " already holds a simulated HotSync install" : " already holds a CondMgr.dll or HsApi.dll";
    if (exists && !reset)
        return Fail(directory + held + "; \"create " + directory + " --reset\" replaces it");
    std::string error;
    SimStateLock lock;
    if (!MakeDirectory(directory, error) || !lock.Acquire(directory, error) ||
        !InstallLibrary(directory, "CondMgr.dll", error) || !InstallLibrary(directory, "HsApi.dll", error) ||
        !SaveSimState(directory, SimState{}, error))
        return Fail(error);
    std::remove(SimPath(directory, SIM_JOURNAL_FILE).c_str());
    std::cout << "Simulated HotSync install " << (exists ? "reset" : "created") << " in " << directory << "\n";
    return 0;
}

int Dispatch(const std::string &command, const std::string &directory, const std::vector<std::string> &rest)
{
    using Handler = int (*)(const std::string &, const std::vector<std::string> &);
    const struct {
        const char *name;
        Handler handler;
    } handlers[] = {{"create", Create}, {"set", Set},   {"fail", SetFailure},
                    {"register", Register}, {"show", Show}, {"journal", Journal}};
    for (const auto &entry : handlers)
        if (command == entry.name)
            return entry.handler(directory, rest);
    return UsageError("", "unknown command '" + command + "'");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << FullUsage();
        return 0;
    }
    if (argc < 2)
        return UsageError("", "a command and a directory are needed");
    if (argc < 3)
        return UsageError(argv[1], std::string("a directory is needed after ") + argv[1]);
    return Dispatch(argv[1], argv[2], std::vector<std::string>(argv + 3, argv + argc));
}
