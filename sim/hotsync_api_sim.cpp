// The simulated HotSync API (HsApi.dll): a HotSync Manager that runs or not,
// may be synchronising, and takes a set number of checks to close or start.
#include "hotsync_interface.h"
#include "sim_service.h"

namespace {

// `running` is taken from `pending`, so it has to be set before `pending` is cleared.
void CompletePendingChange(SimState &state)
{
    state.running = state.pending == SimPendingChange::Start;
    state.pending = SimPendingChange::None;
    state.pendingChecks = 0;
}

// A pending close or start takes effect once its checks are used up.
void AdvancePendingChange(SimState &state, bool &changed)
{
    // With SIM_CHECKS_NEVER the change stays pending and the running state never follows the
    // request.
    if (state.pending == SimPendingChange::None || state.pendingChecks == SIM_CHECKS_NEVER)
        return;
    // Counting down is a change of state in itself, even when the Manager does not start or close
    // yet. From 2, the first check leaves 1 and the second completes the change.
    changed = true;
    if (--state.pendingChecks <= 0)
        CompletePendingChange(state);
}

void BeginChange(SimState &state, SimPendingChange change, int checks)
{
    state.pending = change;
    state.pendingChecks = checks;
    // With 0 checks the change is complete before the request returns.
    if (checks == 0)
        CompletePendingChange(state);
}

} // namespace

extern "C" {

int32_t HOTSYNC_CALL HsCheckApiStatus(void)
{
    return ServeSimCall("HsCheckApiStatus", "", HS_ERR_UNAVAILABLE, [](SimState &state, bool &changed) -> int32_t {
        // Advancing comes before the answer, so the check that uses up the count already reports
        // the new state. HsGetSyncStatus does not advance a pending change.
        AdvancePendingChange(state, changed);
        return state.running ? HS_OK : HS_NOT_RUNNING;
    });
}

int32_t HOTSYNC_CALL HsGetSyncStatus(uint32_t *status)
{
    return ServeSimCall("HsGetSyncStatus", status ? "status" : "NULL", HS_ERR_UNAVAILABLE,
                        [&](SimState &state, bool &changed) -> int32_t {
                            if (status == nullptr)
                                return HS_ERR_UNAVAILABLE;
                            // The caller's word is left untouched when the Manager is not running.
                            if (!state.running)
                                return HS_NOT_RUNNING;
                            // A misbehaving library may answer without writing the word.
                            if (state.syncStatusAnswer == SimSyncStatusAnswer::Written)
                                *status = state.syncing ? HS_SYNC_IN_PROGRESS : HS_SYNC_IDLE;
                            // Counted after the answer was written: with syncChecks at 1, this
                            // call still reports a synchronisation in progress and the next one
                            // reports idle.
                            if (state.syncing && state.syncChecks != SIM_CHECKS_NEVER) {
                                // Seen once more: a synchronisation that ends between two runs.
                                if (--state.syncChecks <= 0) {
                                    state.syncing = false;
                                    state.syncChecks = SIM_CHECKS_NEVER;
                                }
                                changed = true;
                            }
                            return HS_OK;
                        });
}

int32_t HOTSYNC_CALL HsSetAppStatus(int32_t request, uint32_t flags)
{
    return ServeSimCall("HsSetAppStatus", std::to_string(request) + ", " + std::to_string(flags), HS_ERR_UNAVAILABLE,
                        [&](SimState &state, bool &changed) -> int32_t {
                            if (request != HS_REQUEST_CLOSE && request != HS_REQUEST_START)
                                return HS_ERR_UNAVAILABLE;
                            bool wantRunning = request == HS_REQUEST_START;
                            // A request made while a change is pending, or for the state already
                            // reached, is accepted without effect: a start during a pending close
                            // returns HS_OK and the close goes on.
                            if (state.pending != SimPendingChange::None || state.running == wantRunning)
                                return HS_OK;
                            BeginChange(state, wantRunning ? SimPendingChange::Start : SimPendingChange::Close,
                                        wantRunning ? state.startChecks : state.closeChecks);
                            changed = true;
                            return HS_OK;
                        });
}

} // extern "C"
