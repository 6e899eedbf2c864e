// The simulated HotSync install, read and changed in-process with the
// simulated libraries' own code, under the lock they take.
#include "kit_system.h"

#include "hotsync_interface.h"
#include "sim_files.h"
#include "sim_lock.h"

namespace {

// Expects `folder` in the system's code page already; the kit's own folder is converted here. The
// library is read whole before the target is touched, so a failed read leaves the target as it
// was.
bool CopyLibrary(const std::string &folder, const char *library, std::string &error)
{
    std::string content;
    return ReadWholeFile(SimPath(InCodePage(KitFolder()), library), content, error) &&
           ReplaceWholeFile(SimPath(folder, library), content, error);
}

} // namespace

// The chain stops at the first step that fails, with that step's reason in error. The folder is
// made before the lock is asked for on it. The journal is removed and then appended to with
// nothing, so entries of an earlier run do not carry over.
bool CreateSimInstall(const std::string &folder, std::string &error)
{
    const std::string directory = InCodePage(folder);
    SimStateLock lock;
    SimState state;
    state.journal = true;
    const std::string journal = SimPath(directory, SIM_JOURNAL_FILE);
    return MakeFolders(folder, error) && lock.Acquire(directory, error) &&
           CopyLibrary(directory, HOTSYNC_CONDUIT_MANAGER_FILE, error) &&
           CopyLibrary(directory, HOTSYNC_API_FILE, error) && SaveSimState(directory, state, error) &&
           RemoveFileIfPresent(journal, error) && AppendToFile(journal, "", error);
}

Found LoadSimInstall(const std::string &folder, SimState &state, std::string &error)
{
    const std::string directory = InCodePage(folder);
    // Looked at before the lock is taken, so a folder without an install is answered without
    // locking; error is not set then.
    if (!FileExists(SimPath(directory, SIM_STATE_FILE)))
        return Found::No;
    SimStateLock lock;
    return lock.Acquire(directory, error) && LoadSimState(directory, state, error) ? Found::Yes : Found::Failed;
}

// Reading, changing and saving happen under one lock, so a change the simulated libraries make
// meanwhile cannot be overwritten. If the state cannot be loaded, `change` is not called and
// nothing is saved.
bool ChangeSimInstall(const std::string &folder, const std::function<void(SimState &)> &change, std::string &error)
{
    const std::string directory = InCodePage(folder);
    SimStateLock lock;
    SimState state;
    if (!lock.Acquire(directory, error) || !LoadSimState(directory, state, error))
        return false;
    change(state);
    return SaveSimState(directory, state, error);
}

Found ReadSimJournal(const std::string &folder, std::string &journal, std::string &error)
{
    const std::string directory = InCodePage(folder);
    const std::string path = SimPath(directory, SIM_JOURNAL_FILE);
    SimStateLock lock;
    if (!lock.Acquire(directory, error))
        return Found::Failed;
    if (!FileExists(path))
        return Found::No;
    return ReadWholeFile(path, journal, error) ? Found::Yes : Found::Failed;
}
