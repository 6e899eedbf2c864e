/*
 * Chooses a copy of CondMgr.dll, then finds HsApi.dll through it. LoadConduitManager has to
 * succeed first, since FindHotSyncApi puts its path question to the handle chosen there. Loads go
 * by a path joined from a directory and a file name, and a null handle stands for failure
 * throughout.
 */
#include "hotsync/library_loading.h"

#include "hotsync/hotsync_directory.h"
#include "platform/path_text.h"

namespace {

// nullptr when the joined path does not fit or the library does not load.
LibraryHandle LoadLibraryIn(const char *directory, const char *fileName)
{
    PathText path;
    if (!JoinPath(path, directory, fileName))
        return nullptr;
    return LoadLibraryAtPath(path);
}

LibraryHandle LoadLibraryInCurrentDirectory(const char *fileName)
{
    PathText currentDirectory;
    if (!ReadCurrentDirectory(currentDirectory))
        return nullptr;
    return LoadLibraryIn(currentDirectory, fileName);
}

LibraryHandle LoadHotSyncApi(const char *hotSyncDirectory)
{
    LibraryHandle library = LoadLibraryIn(hotSyncDirectory, HOTSYNC_API_FILE);
    // A path too long to join also leads to the current directory, as it yields nullptr like a
    // failed load.
    return library != nullptr ? library : LoadLibraryInCurrentDirectory(HOTSYNC_API_FILE);
}

} // namespace

Outcome LoadConduitManager(ConduitManagerLibrary &library)
{
    // Stays null on every failing return.
    library.handle = nullptr;
    ConduitManagerLibrary installerCopy{LoadLibraryInCurrentDirectory(HOTSYNC_CONDUIT_MANAGER_FILE)};
    if (installerCopy.handle == nullptr)
        return ToolOutcome(ERR_CONDMGR_NOT_INCLUDED);
    PathText hotSyncDirectory;
    Outcome outcome = GetHotSyncDirectory(installerCopy, hotSyncDirectory);
    if (outcome.code != OUTCOME_SUCCESS)
        return outcome;
    // The HotSync Manager's own copy matches the installed HotSync version best.
    LibraryHandle hotSyncCopy = LoadLibraryIn(hotSyncDirectory, HOTSYNC_CONDUIT_MANAGER_FILE);
    // Not a failure: the installer's copy is still loaded and has just answered, so it serves
    // instead.
    if (hotSyncCopy == nullptr) {
        library = installerCopy;
        return outcome;
    }
    // Released only now, because the path query ran in this copy and the fallback would have
    // needed it.
    ReleaseLibrary(installerCopy.handle);
    library.handle = hotSyncCopy;
    return outcome;
}

Outcome FindHotSyncApi(ConduitManagerLibrary conduitManager, HotSyncApiLibrary &library)
{
    library.handle = nullptr;
    PathText hotSyncDirectory;
    Outcome outcome = GetHotSyncDirectory(conduitManager, hotSyncDirectory);
    if (outcome.code != OUTCOME_SUCCESS)
        return outcome;
    library.handle = LoadHotSyncApi(hotSyncDirectory);
    // The Tool source matters: with it, ExitStatusFor turns -1203 into 3.
    return ToolOutcome(library.handle != nullptr ? OUTCOME_SUCCESS : ERR_HSAPI_NOT_FOUND);
}
