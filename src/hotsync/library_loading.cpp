#include "hotsync/library_loading.h"

#include "hotsync/hotsync_directory.h"
#include "platform/path_text.h"

namespace {

constexpr const char CONDUIT_MANAGER_FILE[] = "CondMgr.dll";
constexpr const char HOTSYNC_API_FILE[] = "HsApi.dll";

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

} // namespace

Outcome LoadConduitManager(ConduitManagerLibrary &library)
{
    library.handle = nullptr;
    ConduitManagerLibrary installerCopy{LoadLibraryInCurrentDirectory(CONDUIT_MANAGER_FILE)};
    if (installerCopy.handle == nullptr)
        return ToolOutcome(ERR_CONDMGR_NOT_INCLUDED);
    PathText hotSyncDirectory;
    int32_t length = PATH_TEXT_LENGTH;
    Outcome outcome = GetHotSyncDirectory(installerCopy, hotSyncDirectory, length);
    if (outcome.code != OUTCOME_SUCCESS)
        return outcome;
    // The HotSync Manager's own copy matches the installed HotSync version best.
    LibraryHandle hotSyncCopy = LoadLibraryIn(hotSyncDirectory, CONDUIT_MANAGER_FILE);
    if (hotSyncCopy == nullptr) {
        library = installerCopy;
        return outcome;
    }
    ReleaseLibrary(installerCopy.handle);
    library.handle = hotSyncCopy;
    return outcome;
}

OutcomeCode LoadHotSyncApi(HotSyncApiLibrary &library, const char *hotSyncDirectory)
{
    library.handle = LoadLibraryIn(hotSyncDirectory, HOTSYNC_API_FILE);
    if (library.handle == nullptr)
        library.handle = LoadLibraryInCurrentDirectory(HOTSYNC_API_FILE);
    return library.handle != nullptr ? OUTCOME_SUCCESS : ERR_HSAPI_NOT_FOUND;
}

Outcome LoadHotSyncApiBeside(ConduitManagerLibrary conduitManager, HotSyncApiLibrary &library)
{
    library.handle = nullptr;
    PathText hotSyncDirectory;
    int32_t length = PATH_TEXT_LENGTH;
    Outcome outcome = GetHotSyncDirectory(conduitManager, hotSyncDirectory, length);
    if (outcome.code != OUTCOME_SUCCESS)
        return outcome;
    return ToolOutcome(LoadHotSyncApi(library, hotSyncDirectory));
}
