// hotsync-sim: creates a simulated HotSync install and shows or changes its state.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "sim_state.h"

namespace {

const char USAGE[] =
    "Usage: hotsync-sim COMMAND DIR [ARGUMENTS]\n"
    "  create DIR                       make DIR a simulated HotSync install: its CondMgr.dll,\n"
    "                                   HsApi.dll and state (manager running and idle)\n"
    "  set DIR running|stopped          start or stop the HotSync Manager\n"
    "  set DIR syncing|idle             a synchronisation in progress, or none\n"
    "  set DIR close-checks|start-checks N\n"
    "                                   checks a close or start takes after the request\n"
    "  set DIR journal-on|journal-off   record every library call, or stop recording\n"
    "  fail DIR FUNCTION CODE           make a library call answer CODE (0 clears it)\n"
    "  register DIR CREATOR NAME        add a registration, as an earlier install would\n"
    "  show DIR                         the HotSync Manager and the registrations\n"
    "  journal DIR                      the recorded library calls\n"
    "The simulated libraries find DIR through the environment variable HOTSYNC_SIM_DIR.\n";

int Fail(const std::string &message)
{
    std::cerr << "hotsync-sim: " << message << "\n";
    return 1;
}

int UsageError(const std::string &message)
{
    std::cerr << "hotsync-sim: " << message << "\n\n" << USAGE;
    return 2;
}

std::string ProgramDirectory()
{
    char path[4096] = "";
#ifdef _WIN32
    GetModuleFileNameA(nullptr, path, sizeof path - 1);
#else
    if (readlink("/proc/self/exe", path, sizeof path - 1) < 0)
        return ".";
#endif
    std::string text = path;
    size_t separator = text.find_last_of(SIM_SEPARATOR);
    return separator == std::string::npos ? "." : text.substr(0, separator);
}

bool CopyFile(const std::string &from, const std::string &to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return in && out;
}

bool MakeDirectory(const std::string &directory)
{
#ifdef _WIN32
    return _mkdir(directory.c_str()) == 0 || errno == EEXIST;
#else
    return mkdir(directory.c_str(), 0755) == 0 || errno == EEXIST;
#endif
}

int Create(const std::string &directory)
{
    if (!MakeDirectory(directory))
        return Fail("cannot create directory " + directory);
    for (const char *library : {"CondMgr.dll", "HsApi.dll"})
        if (!CopyFile(SimPath(ProgramDirectory(), library), SimPath(directory, library)))
            return Fail(std::string("cannot copy ") + library + " from " + ProgramDirectory());
    std::string error;
    if (!SaveSimState(directory, SimState{}, error))
        return Fail(error);
    std::cout << "Simulated HotSync install created in " << directory << "\n";
    return 0;
}

// Loads the state, lets `change` alter it, saves it.
template <typename Change>
int Update(const std::string &directory, Change change)
{
    SimState state;
    std::string error;
    if (!LoadSimState(directory, state, error))
        return Fail(error);
    std::string problem = change(state);
    if (!problem.empty())
        return UsageError(problem);
    return SaveSimState(directory, state, error) ? 0 : Fail(error);
}

std::string ApplySetting(SimState &state, const std::vector<std::string> &words)
{
    const std::string &setting = words[0];
    if (words.size() == 1) {
        if (setting == "running" || setting == "stopped") {
            state.running = setting == "running";
            state.pending = "none";
        } else if (setting == "syncing" || setting == "idle") {
            state.syncing = setting == "syncing";
        } else if (setting == "journal-on" || setting == "journal-off") {
            state.journal = setting == "journal-on";
        } else {
            return "unknown setting '" + setting + "'";
        }
        return "";
    }
    long long checks = 0;
    if (words.size() != 2 || (setting != "close-checks" && setting != "start-checks"))
        return "unknown setting '" + setting + "'";
    if (!ParseSimNumber(words[1], checks) || checks < 0 || checks > 1000)
        return "checks must be a whole number from 0 to 1000, not '" + words[1] + "'";
    (setting == "close-checks" ? state.closeChecks : state.startChecks) = static_cast<int>(checks);
    return "";
}

std::string Checks(int count)
{
    return std::to_string(count) + (count == 1 ? " check" : " checks");
}

std::string ManagerLine(const SimState &state)
{
    return std::string("HotSync Manager: ") + (state.running ? "running" : "stopped") + ", " +
           (state.syncing ? "synchronising" : "idle") + " (closes after " + Checks(state.closeChecks) +
           ", starts after " + Checks(state.startChecks) + ")";
}

void PrintTable(const std::vector<std::vector<std::string>> &rows)
{
    std::vector<size_t> widths(rows[0].size(), 0);
    for (const auto &row : rows)
        for (size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    for (const auto &row : rows) {
        std::string line;
        for (size_t column = 0; column < row.size(); ++column)
            line += row[column] + std::string(widths[column] - row[column].size() + 2, ' ');
        std::cout << line.substr(0, line.find_last_not_of(' ') + 1) << "\n";
    }
}

std::string Shown(const SimRegistration &registration, const char *key)
{
    auto value = registration.values.find(key);
    if (value == registration.values.end())
        return "-";
    return value->second.empty() ? "\"\"" : value->second;
}

int Show(const std::string &directory)
{
    SimState state;
    std::string error;
    if (!LoadSimState(directory, state, error))
        return Fail(error);
    std::cout << ManagerLine(state) << "\n";
    for (const auto &failure : state.failures)
        std::cout << "Scripted failure: " << failure.first << " answers " << failure.second << "\n";
    if (state.registrations.empty()) {
        std::cout << "Registered conduits: none\n";
        return 0;
    }
    const char *keys[] = {"name", "directory", "file", "remote", "module", "priority", "info", "integrate"};
    std::vector<std::vector<std::string>> rows{
        {"CREATOR", "TYPE", "NAME", "DIRECTORY", "FILE", "REMOTE", "MODULE", "PRIORITY", "INFO", "INTEGRATE"}};
    for (const auto &entry : state.registrations) {
        std::vector<std::string> row{entry.first, std::to_string(entry.second.conduitType)};
        for (const char *key : keys)
            row.push_back(Shown(entry.second, key));
        rows.push_back(row);
    }
    std::cout << "Registered conduits: " << state.registrations.size() << "\n";
    PrintTable(rows);
    return 0;
}

int Journal(const std::string &directory)
{
    std::ifstream in(SimPath(directory, SIM_JOURNAL_FILE), std::ios::binary);
    if (!in || in.peek() == std::ifstream::traits_type::eof()) {
        std::cout << "(no library calls recorded; \"set DIR journal-on\" starts recording)\n";
        return 0;
    }
    std::cout << in.rdbuf();
    return 0;
}

int Register(const std::string &directory, const std::string &creator, const std::string &name)
{
    if (!IsStorableCreator(creator.c_str()))
        return UsageError("a creator ID is four printable characters, not '" + creator + "'");
    if (!IsStorableValue(name.c_str()))
        return UsageError("a name is one line");
    return Update(directory, [&](SimState &state) -> std::string {
        if (state.registrations.count(creator) != 0)
            return "creator " + creator + " is already registered";
        state.registrations[creator].conduitType = 1;
        state.registrations[creator].values["name"] = name;
        return "";
    });
}

int SetFailure(const std::string &directory, const std::string &function, const std::string &code)
{
    long long number = 0;
    if (!ParseSimNumber(code, number) || number < INT32_MIN || number > INT32_MAX)
        return UsageError("a code is a whole number, not '" + code + "'");
    if (function.empty() || function.find_first_of("= \t\r\n") != std::string::npos)
        return UsageError("not a function name: '" + function + "'");
    return Update(directory, [&](SimState &state) -> std::string {
        if (number == 0)
            state.failures.erase(function);
        else
            state.failures[function] = static_cast<int32_t>(number);
        return "";
    });
}

int Dispatch(const std::string &command, const std::string &directory, const std::vector<std::string> &rest)
{
    if (command == "create" && rest.empty())
        return Create(directory);
    if (command == "set" && !rest.empty())
        return Update(directory, [&](SimState &state) { return ApplySetting(state, rest); });
    if (command == "fail" && rest.size() == 2)
        return SetFailure(directory, rest[0], rest[1]);
    if (command == "register" && rest.size() == 2)
        return Register(directory, rest[0], rest[1]);
    if (command == "show" && rest.empty())
        return Show(directory);
    if (command == "journal" && rest.empty())
        return Journal(directory);
    return UsageError("unknown command or wrong arguments: " + command);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << USAGE;
        return 0;
    }
    if (argc < 3)
        return UsageError("a command and a directory are needed");
    return Dispatch(argv[1], argv[2], std::vector<std::string>(argv + 3, argv + argc));
}
