#include "registration/install_conduit.h"

#include "hotsync/change_with_hotsync_closed.h"
#include "platform/operating_system.h"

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
    entry.installCreator = RESOLVE_HOTSYNC_ENTRY_POINT(library, CmInstallCreator);
    entry.setModule = RESOLVE_HOTSYNC_ENTRY_POINT(library, CmSetCreatorModule);
    entry.setDirectory = RESOLVE_HOTSYNC_ENTRY_POINT(library, CmSetCreatorDirectory);
    entry.setFile = RESOLVE_HOTSYNC_ENTRY_POINT(library, CmSetCreatorFile);
    entry.setRemote = RESOLVE_HOTSYNC_ENTRY_POINT(library, CmSetCreatorRemote);
    entry.setName = RESOLVE_HOTSYNC_ENTRY_POINT(library, CmSetCreatorName);
    entry.setPriority = RESOLVE_HOTSYNC_ENTRY_POINT(library, CmSetCreatorPriority);
    entry.setInfo = RESOLVE_HOTSYNC_ENTRY_POINT(library, CmSetCreatorInfo);
    entry.setIntegrate = RESOLVE_HOTSYNC_ENTRY_POINT(library, CmSetCreatorIntegrate);
    return entry.installCreator && entry.setModule && entry.setDirectory && entry.setFile && entry.setRemote &&
           entry.setName && entry.setPriority && entry.setInfo && entry.setIntegrate;
}

// Stops at the first setter that does not answer 0.
OutcomeCode StoreConduitValues(const CreatorEntryPoints &entry, const ConduitDescription &conduit, const char *dllPath)
{
    const char *creatorId = conduit.creatorId;
    // The registration's "name" is the path of the conduit's DLL.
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

struct Registration final : ConduitManagerChange {
    const ConduitDescription &conduit;
    const char *dllPath;
    CreatorEntryPoints entry{};

    Registration(const ConduitDescription &described, const char *path) : conduit(described), dllPath(path) {}

    bool ResolveEntryPoints(ConduitManagerLibrary library) override
    {
        return ResolveCreatorEntryPoints(library, entry);
    }

    OutcomeCode Apply() override
    {
        OutcomeCode code = entry.installCreator(conduit.creatorId, CM_CONDUIT_TYPE_APPLICATION);
        if (code != OUTCOME_SUCCESS)
            return code;
        return StoreConduitValues(entry, conduit, dllPath);
    }
};

} // namespace

Outcome InstallConduit(const ConduitDescription &conduit, const char *dllPath)
{
    // Checked again, although the run checked it before the removal: the
    // removal may wait a minute for the HotSync Manager, and a DLL that is
    // gone by now must not be registered.
    if (!PathEntryExists(dllPath))
        return ToolOutcome(ERR_CONDUIT_DLL_NOT_FOUND);
    Registration registration(conduit, dllPath);
    return ChangeWithHotSyncClosed(registration);
}
