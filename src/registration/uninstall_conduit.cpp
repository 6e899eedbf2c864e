#include "registration/uninstall_conduit.h"

#include "hotsync/hotsync_interface.h"
#include "hotsync/hotsync_suspension.h"
#include "hotsync/library_loading.h"

Outcome UninstallConduit(const char *creatorId)
{
    ConduitManagerLibrary conduitManager;
    Outcome outcome = LoadConduitManager(conduitManager);
    if (outcome.code != OUTCOME_SUCCESS)
        return outcome;
    auto removeConduit = RESOLVE_HOTSYNC_ENTRY_POINT(conduitManager.handle, CmRemoveConduitByCreatorID);
    if (removeConduit == nullptr)
        return ToolOutcome(ERR_CONDMGR_INVALID);
    HotSyncApiLibrary hotSyncApi;
    outcome = LoadHotSyncApiBeside(conduitManager, hotSyncApi);
    if (outcome.code != OUTCOME_SUCCESS)
        return outcome;

    bool wasRunning = false;
    OutcomeCode code = SuspendHotSync(hotSyncApi, wasRunning);
    if (code != OUTCOME_SUCCESS)
        return ToolOutcome(code);
    code = removeConduit(creatorId);
    ResumeHotSync(hotSyncApi, wasRunning);
    // The Conduit Manager may answer a removal with a positive count.
    return {code >= 0 ? OUTCOME_SUCCESS : code, OutcomeSource::ConduitManager};
}
