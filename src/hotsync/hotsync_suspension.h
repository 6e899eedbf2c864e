// Closing the HotSync Manager while a registration changes, and starting it
// again afterwards, through HsApi.dll.
#pragma once

#include "hotsync/hotsync_libraries.h"
#include "hotsync/outcome_code.h"

// Each change of state is awaited for at most this many checks, with a pause
// after every check that still sees the old state.
constexpr int HOTSYNC_POLL_LIMIT = 60;
constexpr uint32_t HOTSYNC_POLL_PAUSE_MS = 500;

bool IsHotSyncRunning(HotSyncApiLibrary library);
// Busy unless a running HotSync Manager reports that no synchronisation is going on.
bool IsSyncInProgress(HotSyncApiLibrary library);
void CloseHotSync(HotSyncApiLibrary library);
void RestartHotSync(HotSyncApiLibrary library);

// The bracket around a change: refuses with ERR_HOTSYNC_IN_PROGRESS, changing
// nothing, while a synchronisation runs; otherwise closes a running HotSync
// Manager and records that it ran. ResumeHotSync starts it again if it ran.
OutcomeCode SuspendHotSync(HotSyncApiLibrary library, bool &wasRunning);
void ResumeHotSync(HotSyncApiLibrary library, bool wasRunning);
