// hotsync-sim: creates a simulated HotSync install and shows or changes its state.
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "hotsync_interface.h"
#include "sim_lock.h"
#include "sim_report.h"
#include "sim_settings.h"
#include "sim_state.h"

namespace {

using Handler = int (*)(const std::string &directory, const std::vector<std::string> &words);

// A command, written down once: the dispatch and the help read this row.
struct Command {
    const char *name;
    const char *usage;
    const char *help;
    Handler handler;
};

// The table of commands stands after their handlers, which use these.
std::string FullUsage();
const Command *FindCommand(const std::string &name);

int Fail(const std::string &message)
{
    std::cerr << "hotsync-sim: " << message << "\n";
    return 1;
}

// An argument error: what is wrong, and how that command is called.
int UsageError(const std::string &command, const std::string &message)
{
    const Command *known = FindCommand(command);
    if (known != nullptr) {
        std::cerr << "hotsync-sim: " << message << "\nUsage: hotsync-sim " << known->usage << "\n";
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
    std::string reason;
    if (!FindFile(path, reason)) {
        error = "no simulated HotSync install in " + directory + " (cannot read " + path + ": " + reason + ")";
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

// The setting that "set" names with its first word, and its value as the
// state file writes it: a flag's words stand for 1 and 0, a text's off word
// for an empty text; any other word takes one value.
std::string ParseSetting(const std::vector<std::string> &words, const SimSetting *&named, std::string &text)
{
    if (words.empty())
        return "a setting is needed";
    const SimSetting *setting = FindSimOption(words[0]);
    if (setting == nullptr)
        return "unknown setting '" + words[0] + "'";
    const bool flag = setting->kind == SimValueKind::Flag;
    const bool off = setting->offOption != nullptr && words[0] == setting->offOption;
    const bool takesValue = !flag && !off;
    if (words.size() != (takesValue ? 2 : 1))
        return words[0] + (takesValue ? " needs one value" : " takes no value");
    if (takesValue)
        text = words[1];
    else
        text = !flag ? "" : off ? "0" : "1";
    SimState trial;
    const std::string rule = StoreSimSetting(*setting, text, trial);
    if (!rule.empty())
        return words[0] + " takes " + rule + ", not '" + text + "'";
    named = setting;
    return "";
}

// A journal that is on exists, empty until a library call is recorded, so
// that a reader can tell "nothing was called" from "nothing was recorded".
std::string StartJournal(const std::string &directory, const SimState &state)
{
    std::string error;
    if (state.journal && !AppendToFile(SimPath(directory, SIM_JOURNAL_FILE), "", error))
        return error;
    return "";
}

int Set(const std::string &directory, const std::vector<std::string> &words)
{
    const SimSetting *setting = nullptr;
    std::string text;
    std::string problem = ParseSetting(words, setting, text);
    if (!problem.empty())
        return UsageError("set", problem);
    return UpdateInstall(directory, [&](SimState &state) {
        StoreSimSetting(*setting, text, state);
        if (setting->settlesPendingChange) {
            state.pending = SimPendingChange::None;
            state.pendingChecks = 0;
        }
        return StartJournal(directory, state);
    });
}

int SetFailure(const std::string &directory, const std::vector<std::string> &words)
{
    if (words.size() != 2)
        return UsageError("fail", "fail needs a function and a code");
    const std::string function = words[0];
    long long code = 0;
    if (!IsSimEntryPoint(function))
        return UsageError("fail", "'" + function +
                                      "' is no entry point of " HOTSYNC_CONDUIT_MANAGER_FILE " or " HOTSYNC_API_FILE);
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
    const bool exists = hasState || FileExists(SimPath(directory, HOTSYNC_CONDUIT_MANAGER_FILE)) ||
                        FileExists(SimPath(directory, HOTSYNC_API_FILE));
    const char *held = hasState ? " already holds a simulated HotSync install"
                                : " already holds a " HOTSYNC_CONDUIT_MANAGER_FILE " or " HOTSYNC_API_FILE;
    if (exists && !reset)
        return Fail(directory + held + "; \"create " + directory + " --reset\" replaces it");
    std::string error;
    SimStateLock lock;
    if (!MakeDirectory(directory, error) || !lock.Acquire(directory, error) ||
        !InstallLibrary(directory, HOTSYNC_CONDUIT_MANAGER_FILE, error) ||
        !InstallLibrary(directory, HOTSYNC_API_FILE, error) || !SaveSimState(directory, SimState{}, error))
        return Fail(error);
    std::remove(SimPath(directory, SIM_JOURNAL_FILE).c_str());
    std::cout << "Simulated HotSync install " << (exists ? "reset" : "created") << " in " << directory << "\n";
    return 0;
}

const Command COMMANDS[] = {
    {"create", "create DIR [--reset]",
     "make DIR a simulated HotSync install: its " HOTSYNC_CONDUIT_MANAGER_FILE ", " HOTSYNC_API_FILE " and state\n"
     "(manager running and idle); --reset starts an existing one afresh",
     Create},
    {"set", "set DIR SETTING [VALUE]", "change one setting (below)", Set},
    {"fail", "fail DIR FUNCTION CODE", "make a library entry point answer CODE (0 clears it)", SetFailure},
    {"register", "register DIR CREATOR NAME", "add a registration, as an earlier install would", Register},
    {"show", "show DIR", "the HotSync Manager, the journal's state and the registrations", Show},
    {"journal", "journal DIR", "the recorded library calls", Journal},
};

const Command *FindCommand(const std::string &name)
{
    for (const Command &command : COMMANDS)
        if (name == command.name)
            return &command;
    return nullptr;
}

// Each line of `text`, indented to stand under its heading.
std::string Indented(const std::string &text)
{
    std::string indented;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        indented += "      " + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return indented;
}

// The settings "set" changes: how it names them and what they do.
std::string SettingsHelp()
{
    std::string text = "The settings of set:\n";
    for (size_t index = 0; index < SIM_SETTING_COUNT; ++index)
        if (SIM_SETTINGS[index].option != nullptr)
            text += "  " + SimSettingWords(SIM_SETTINGS[index]) + "\n" + Indented(SIM_SETTINGS[index].help);
    return text;
}

std::string FullUsage()
{
    std::string text = "Usage: hotsync-sim COMMAND DIR [ARGUMENTS]\n";
    for (const Command &command : COMMANDS) {
        text += std::string("  ") + command.usage + "\n" + Indented(command.help);
    }
    return text + SettingsHelp() +
           "The simulated libraries find DIR through the environment variable HOTSYNC_SIM_DIR.\n";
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
    const Command *command = FindCommand(argv[1]);
    if (command == nullptr)
        return UsageError("", std::string("unknown command '") + argv[1] + "'");
    return command->handler(argv[2], std::vector<std::string>(argv + 3, argv + argc));
}
