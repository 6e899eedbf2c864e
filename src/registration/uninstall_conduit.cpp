#include "registration/uninstall_conduit.h"

#include "platform/hotsync_entry_points.h"
#include "platform/hotsync_suspension.h"
#include "platform/library_loading.h"

OutcomeCode UninstallConduit(const char *creatorId)
{
    ConduitManagerLibrary conduitManager;
    OutcomeCode code = LoadConduitManager(conduitManager);
    if (code != OUTCOME_SUCCESS)
        return code;
    auto removeConduit = RESOLVE_HOTSYNC_ENTRY_POINT(conduitManager.handle, CmRemoveConduitByCreatorID);
    if (removeConduit == nullptr)
        return ERR_CONDMGR_INVALID;
    HotSyncApiLibrary hotSyncApi;
    code = LoadHotSyncApiBeside(conduitManager, hotSyncApi);
    if (code != OUTCOME_SUCCESS)
        return code;

    bool wasRunning = false;
    code = SuspendHotSync(hotSyncApi, wasRunning);
    if (code != OUTCOME_SUCCESS)
        return code;
    code = removeConduit(creatorId);
    ResumeHotSync(hotSyncApi, wasRunning);
    // The Conduit Manager may answer a removal with a positive count.
    return code >= 0 ? OUTCOME_SUCCESS : code;
}
