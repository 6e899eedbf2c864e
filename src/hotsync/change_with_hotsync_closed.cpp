/*
 * Runs a caller's change between suspending and resuming the HotSync Manager, and returns the
 * first failure met on the way.
 */
#include "hotsync/change_with_hotsync_closed.h"

#include "hotsync/hotsync_suspension.h"
#include "hotsync/library_loading.h"

Outcome ChangeWithHotSyncClosed(ConduitManagerChange &change)
{
    ConduitManagerLibrary conduitManager;
    Outcome outcome = LoadConduitManager(conduitManager);
    if (outcome.code != OUTCOME_SUCCESS)
        return outcome;
    if (!change.ResolveEntryPoints(conduitManager))
        return ToolOutcome(ERR_CONDMGR_INVALID);
    HotSyncApiLibrary hotSyncApi;
    outcome = FindHotSyncApi(conduitManager, hotSyncApi);
    if (outcome.code != OUTCOME_SUCCESS)
        return outcome;

    bool wasRunning = false;
    OutcomeCode code = SuspendHotSync(hotSyncApi, wasRunning);
    // No resume is needed on a refusal, because nothing was closed.
    if (code != OUTCOME_SUCCESS)
        return ToolOutcome(code);
    // The code is held, not tested, so that a failed change still gets the HotSync Manager
    // restarted.
    code = change.Apply();
    ResumeHotSync(hotSyncApi, wasRunning);
    return {code, OutcomeSource::ConduitManager};
}
