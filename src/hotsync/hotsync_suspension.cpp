#include "hotsync/hotsync_suspension.h"

namespace {

// Each change of state is awaited for at most this many checks, with a pause
// after every check that still sees the old state.
constexpr int HOTSYNC_POLL_LIMIT = 60;
constexpr uint32_t HOTSYNC_POLL_PAUSE_MS = 500;

// Never trust a status word the library did not write.
constexpr uint32_t SYNC_STATUS_UNWRITTEN = 0xFFFFFFFFu;

bool IsHotSyncRunning(HotSyncApiLibrary library)
{
    auto checkApiStatus = RESOLVE_HOTSYNC_ENTRY_POINT(library, HsCheckApiStatus);
    return checkApiStatus != nullptr && checkApiStatus() == HS_OK;
}

void RequestAppStatus(HotSyncApiLibrary library, int32_t request)
{
    auto setAppStatus = RESOLVE_HOTSYNC_ENTRY_POINT(library, HsSetAppStatus);
    if (setAppStatus != nullptr)
        setAppStatus(request, 0);
}

// The wait runs even when nothing could be requested: the state may still change.
void AwaitRunningState(HotSyncApiLibrary library, bool wanted)
{
    for (int check = 0; check < HOTSYNC_POLL_LIMIT; ++check) {
        if (IsHotSyncRunning(library) == wanted)
            return;
        PauseMilliseconds(HOTSYNC_POLL_PAUSE_MS);
    }
}

bool IsSyncInProgress(HotSyncApiLibrary library)
{
    // Asked again although the bracket has just asked: the manager may have
    // gone meanwhile, and a manager that is gone counts as busy.
    if (!IsHotSyncRunning(library))
        return true;
    auto getSyncStatus = RESOLVE_HOTSYNC_ENTRY_POINT(library, HsGetSyncStatus);
    if (getSyncStatus == nullptr)
        return true;
    uint32_t status = SYNC_STATUS_UNWRITTEN;
    return getSyncStatus(&status) != HS_OK || status != HS_SYNC_IDLE;
}

void CloseHotSync(HotSyncApiLibrary library)
{
    if (!IsHotSyncRunning(library))
        return;
    RequestAppStatus(library, HS_REQUEST_CLOSE);
    AwaitRunningState(library, false);
}

void RestartHotSync(HotSyncApiLibrary library)
{
    if (IsHotSyncRunning(library))
        return;
    RequestAppStatus(library, HS_REQUEST_START);
    AwaitRunningState(library, true);
}

} // namespace

OutcomeCode SuspendHotSync(HotSyncApiLibrary library, bool &wasRunning)
{
    wasRunning = IsHotSyncRunning(library);
    if (!wasRunning)
        return OUTCOME_SUCCESS;
    if (IsSyncInProgress(library))
        return ERR_HOTSYNC_IN_PROGRESS;
    CloseHotSync(library);
    return OUTCOME_SUCCESS;
}

void ResumeHotSync(HotSyncApiLibrary library, bool wasRunning)
{
    if (wasRunning)
        RestartHotSync(library);
}
