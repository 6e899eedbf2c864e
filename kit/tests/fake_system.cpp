/*
 * Answers the kit's system calls from one world in memory: commands, registry, files, environment,
 * pauses and the simulated HotSync install. Tests reach the same world through Fake(), to plant
 * things before a run and to look at them after it. No process is started: StartCommand plays the
 * whole command at once through the world's setup function and records how it ended, and the
 * waiting and killing calls look that up by ticket. Failures come from the set of failing places
 * and from simFails. ResetFake has to run before each test, as the world outlives them.
 */
#include "fake_system.h"

namespace {

FakeWorld world;

// True strictly below the folder, never for the folder itself. The backslash check keeps
// C:\Tarnvale2\a from counting as under C:\Tarnvale.
bool Under(const std::string &path, const std::string &folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '\\';
}

// Matches the exact text, which for the registry includes the view prefix. The registry, file and
// folder readings ask it; writes and removals do not.
bool Fails(const std::string &what, std::string &error)
{
    if (world.failing.count(what) == 0)
        return false;
    error = "access denied: " + what;
    return true;
}

} // namespace

FakeWorld &Fake()
{
    return world;
}

void ResetFake()
{
    // Replaces everything, the setup and pause functions too. The variables set below are the ones
    // the sheets' default values use.
    world = FakeWorld{};
    world.environment["ProgramFiles"] = "C:\\Program Files";
    world.environment["TEMP"] = "C:\\Temp";
    world.environment["SystemRoot"] = "C:\\Windows";
}

std::string RegistryPlace(RegistryView view, const std::string &key)
{
    return (view == RegistryView::Bits64 ? "64:" : "32:") + key;
}

bool StartCommand(const std::string &commandLine, const std::string &, ProcessTicket &ticket, std::string &)
{
    // Recorded before the setup function runs, so that function can tell from the count which run
    // it is playing: 1 during the first.
    world.ran.push_back(commandLine);
    const FakeRun run = world.setup ? world.setup(commandLine) : FakeRun{};
    world.running.push_back(run.held);
    // Statuses are kept among the files under names such as status:1, which no Windows path
    // equals.
    world.files["status:" + std::to_string(world.ran.size())] = std::to_string(run.status);
    // Tickets count from 1, so the flag of a run is at its ticket less one.
    ticket = static_cast<ProcessTicket>(world.ran.size());
    return true;
}

Ended WaitForCommand(ProcessTicket ticket, uint32_t, uint32_t &status, std::string &)
{
    // A held run times out at once, whatever time was allowed, and the status is left as it was.
    if (world.running[static_cast<size_t>(ticket) - 1])
        return Ended::TimedOut;
    status = static_cast<uint32_t>(std::stoul(world.files["status:" + std::to_string(ticket)]));
    return Ended::Yes;
}

bool CommandTreeRuns(ProcessTicket ticket)
{
    return world.running[static_cast<size_t>(ticket) - 1];
}

bool KillCommand(ProcessTicket ticket, std::string &)
{
    world.running[static_cast<size_t>(ticket) - 1] = false;
    // Replaces the status the setup function returned, so a later wait on a killed run reports 1.
    world.files["status:" + std::to_string(ticket)] = "1";
    return true;
}

// Clears the flags but keeps the recorded statuses, unlike KillCommand.
void KillEveryCommand()
{
    for (size_t index = 0; index < world.running.size(); ++index)
        world.running[index] = false;
}

Found ReadRegistryValue(RegistryView view, const std::string &key, const std::string &name, std::string &value,
                        std::string &error)
{
    const std::string place = RegistryPlace(view, key);
    if (Fails(place, error))
        return Found::Failed;
    const auto found = world.registry.find(place);
    if (found == world.registry.end())
        return Found::No;
    // An empty name asks about the key alone; value is then not touched.
    if (name.empty())
        return Found::Yes;
    const auto named = found->second.find(name);
    if (named == found->second.end())
        return Found::No;
    value = named->second;
    return Found::Yes;
}

bool DeleteRegistryTree(RegistryView view, const std::string &key, std::string &)
{
    const std::string place = RegistryPlace(view, key);
    // Takes the key and its subkeys. erase returns the following entry, so the loop goes on
    // without using an iterator that is no longer valid.
    for (auto each = world.registry.begin(); each != world.registry.end();)
        each = each->first == place || Under(each->first, place) ? world.registry.erase(each) : std::next(each);
    return true;
}

Found ReadTextFile(const std::string &path, std::string &content, std::string &error)
{
    if (Fails(path, error))
        return Found::Failed;
    const auto found = world.files.find(path);
    if (found == world.files.end())
        return Found::No;
    content = found->second;
    return Found::Yes;
}

bool WriteTextFile(const std::string &path, const std::string &content, std::string &)
{
    world.files[path] = content;
    return true;
}

bool MoveOver(const std::string &from, const std::string &to, std::string &)
{
    world.files[to] = world.files[from];
    world.files.erase(from);
    return true;
}

Found PathExists(const std::string &path, std::string &error)
{
    if (Fails(path, error))
        return Found::Failed;
    if (world.files.count(path) != 0 || world.folders.count(path) != 0)
        return Found::Yes;
    // A folder need not have been made: a file anywhere below it is enough for it to exist.
    for (const auto &[file, content] : world.files)
        if (Under(file, path))
            return Found::Yes;
    return Found::No;
}

Found ListTree(const std::string &folder, std::vector<std::string> &entries, std::string &error)
{
    entries.clear();
    if (Fails(folder, error))
        return Found::Failed;
    // Gives paths relative to the folder, so tarnset\CondMgr.dll for a file two levels down; the 1
    // skips the separator.
    for (const auto &[file, content] : world.files)
        if (Under(file, folder))
            entries.push_back(file.substr(folder.size() + 1));
    // A folder that was made but is empty is found with no entries, which differs from one that is
    // not there.
    return entries.empty() && world.folders.count(folder) == 0 ? Found::No : Found::Yes;
}

bool RemoveTree(const std::string &path, std::string &)
{
    for (auto each = world.files.begin(); each != world.files.end();)
        each = each->first == path || Under(each->first, path) ? world.files.erase(each) : std::next(each);
    for (auto each = world.folders.begin(); each != world.folders.end();)
        each = *each == path || Under(*each, path) ? world.folders.erase(each) : std::next(each);
    // The simulated install is kept apart from the files, so removing a folder named HotSync has
    // to drop it as well. The 8 is the length of the name with its backslash.
    if (path.size() > 8 && path.compare(path.size() - 8, 8, "\\HotSync") == 0)
        world.sim.reset();
    return true;
}

bool MakeFolders(const std::string &folder, std::string &)
{
    world.folders.insert(folder);
    return true;
}

bool ExpandEnvironment(const std::string &text, std::string &expanded, std::string &error)
{
    expanded = text;
    // Searches from the start after each replacement. For %TEMP%\a.log the signs are at 0 and 5,
    // the name is TEMP, and six characters give way to C:\Temp.
    for (size_t open = expanded.find('%'); open != std::string::npos; open = expanded.find('%')) {
        const size_t close = expanded.find('%', open + 1);
        const std::string name = expanded.substr(open + 1, close - open - 1);
        // A percent sign without a partner stays in the text and is no error, unlike a name that
        // is not set.
        if (close == std::string::npos)
            break;
        if (world.environment.count(name) == 0) {
            error = "%" + name + "% is not set";
            return false;
        }
        expanded.replace(open, close - open + 1, world.environment[name]);
    }
    return true;
}

bool SetEnvironment(const std::string &name, const std::string &value, std::string &)
{
    world.environment[name] = value;
    return true;
}

std::string InCodePage(const std::string &text)
{
    return text;
}

std::string FullPath(const std::string &path)
{
    return path.find(':') == std::string::npos ? "C:\\here\\" + path : path;
}

std::string KitFolder()
{
    return "C:\\kit";
}

void Pause(uint32_t)
{
    // Returns without waiting. The function a test puts here can change the world between two
    // looks the kit takes at it.
    if (Fake().paused)
        Fake().paused();
}

void Print(const std::string &text)
{
    world.printed += text;
}

bool CreateSimInstall(const std::string &, std::string &error)
{
    if (world.simFails) {
        error = "the lock is held";
        return false;
    }
    // Starts from nothing, so registrations and pending changes of an earlier install are gone,
    // and the journal's text is emptied with them.
    world.sim = SimState{};
    world.sim->journal = true;
    world.journal.clear();
    return true;
}

Found LoadSimInstall(const std::string &, SimState &state, std::string &error)
{
    if (world.simFails) {
        error = "hotsync-state.txt is cut short";
        return Found::Failed;
    }
    if (!world.sim)
        return Found::No;
    // Hands out a copy; changes to it do not reach the world, which is what ChangeSimInstall is
    // for.
    state = *world.sim;
    return Found::Yes;
}

bool ChangeSimInstall(const std::string &, const std::function<void(SimState &)> &change, std::string &error)
{
    if (world.simFails || !world.sim) {
        error = "no simulated install";
        return false;
    }
    // Works on the world's own state, so the next load sees the change.
    change(*world.sim);
    return true;
}

Found ReadSimJournal(const std::string &, std::string &journal, std::string &error)
{
    if (world.simFails) {
        error = "the journal cannot be read";
        return Found::Failed;
    }
    if (!world.sim)
        return Found::No;
    journal = world.journal;
    return Found::Yes;
}
