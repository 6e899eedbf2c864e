#include "registration/install_conduit.h"

#include "hotsync/hotsync_interface.h"
#include "hotsync/hotsync_suspension.h"
#include "hotsync/library_loading.h"

namespace {

constexpr int32_t INTEGRATE_VALUE = 0;

struct CreatorEntryPoints {
    decltype(&::CmInstallCreator) installCreator;
    decltype(&::CmSetCreatorModule) setModule;
    decltype(&::CmSetCreatorDirectory) setDirectory;
    decltype(&::CmSetCreatorFile) setFile;
    decltype(&::CmSetCreatorRemote) setRemote;
    decltype(&::CmSetCreatorName) setName;
    decltype(&::CmSetCreatorPriority) setPriority;
    decltype(&::CmSetCreatorInfo) setInfo;
    decltype(&::CmSetCreatorIntegrate) setIntegrate;
};

// All nine must be there before any is called: a half-capable Conduit Manager
// would leave a half-made registration behind.
bool ResolveCreatorEntryPoints(ConduitManagerLibrary library, CreatorEntryPoints &entry)
{
    entry.installCreator = RESOLVE_HOTSYNC_ENTRY_POINT(library.handle, CmInstallCreator);
    entry.setModule = RESOLVE_HOTSYNC_ENTRY_POINT(library.handle, CmSetCreatorModule);
    entry.setDirectory = RESOLVE_HOTSYNC_ENTRY_POINT(library.handle, CmSetCreatorDirectory);
    entry.setFile = RESOLVE_HOTSYNC_ENTRY_POINT(library.handle, CmSetCreatorFile);
    entry.setRemote = RESOLVE_HOTSYNC_ENTRY_POINT(library.handle, CmSetCreatorRemote);
    entry.setName = RESOLVE_HOTSYNC_ENTRY_POINT(library.handle, CmSetCreatorName);
    entry.setPriority = RESOLVE_HOTSYNC_ENTRY_POINT(library.handle, CmSetCreatorPriority);
    entry.setInfo = RESOLVE_HOTSYNC_ENTRY_POINT(library.handle, CmSetCreatorInfo);
    entry.setIntegrate = RESOLVE_HOTSYNC_ENTRY_POINT(library.handle, CmSetCreatorIntegrate);
    return entry.installCreator && entry.setModule && entry.setDirectory && entry.setFile &&
           entry.setRemote && entry.setName && entry.setPriority && entry.setInfo && entry.setIntegrate;
}

// Stops at the first setter that does not answer 0.
OutcomeCode StoreConduitValues(const CreatorEntryPoints &entry, const ConduitDescription &conduit,
                               const char *dllPath)
{
    const char *creatorId = conduit.creatorId;
    OutcomeCode code = entry.setName(creatorId, dllPath);
    if (code == OUTCOME_SUCCESS)
        code = entry.setDirectory(creatorId, conduit.directoryValue);
    if (code == OUTCOME_SUCCESS)
        code = entry.setFile(creatorId, conduit.fileValue);
    if (code == OUTCOME_SUCCESS)
        code = entry.setRemote(creatorId, conduit.remoteValue);
    if (code == OUTCOME_SUCCESS)
        code = entry.setModule(creatorId, conduit.moduleValue);
    if (code == OUTCOME_SUCCESS)
        code = entry.setPriority(creatorId, conduit.priority);
    if (code == OUTCOME_SUCCESS)
        code = entry.setInfo(creatorId, conduit.infoText);
    if (code == OUTCOME_SUCCESS)
        code = entry.setIntegrate(creatorId, INTEGRATE_VALUE);
    return code;
}

OutcomeCode RegisterCreator(const CreatorEntryPoints &entry, const ConduitDescription &conduit, const char *dllPath)
{
    OutcomeCode code = entry.installCreator(conduit.creatorId, CM_CONDUIT_TYPE_APPLICATION);
    if (code != OUTCOME_SUCCESS)
        return code;
    return StoreConduitValues(entry, conduit, dllPath);
}

} // namespace

Outcome InstallConduit(const ConduitDescription &conduit, const char *dllPath)
{
    ConduitManagerLibrary conduitManager;
    Outcome outcome = LoadConduitManager(conduitManager);
    if (outcome.code != OUTCOME_SUCCESS)
        return outcome;
    CreatorEntryPoints entry;
    if (!ResolveCreatorEntryPoints(conduitManager, entry))
        return ToolOutcome(ERR_CONDMGR_INVALID);
    HotSyncApiLibrary hotSyncApi;
    outcome = LoadHotSyncApiBeside(conduitManager, hotSyncApi);
    if (outcome.code != OUTCOME_SUCCESS)
        return outcome;

    bool wasRunning = false;
    OutcomeCode code = SuspendHotSync(hotSyncApi, wasRunning);
    if (code != OUTCOME_SUCCESS)
        return ToolOutcome(code);
    code = RegisterCreator(entry, conduit, dllPath);
    ResumeHotSync(hotSyncApi, wasRunning);
    return {code, OutcomeSource::ConduitManager};
}
