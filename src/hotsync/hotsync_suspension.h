// Closing the HotSync Manager while a registration changes, and starting it
// again afterwards, through HsApi.dll.
#pragma once

#include "hotsync/hotsync_library_handles.h"
#include "outcome_code.h"

// The bracket around a change: refuses with ERR_HOTSYNC_IN_PROGRESS, changing
// nothing, while a synchronisation runs; otherwise closes a running HotSync
// Manager, waiting for it to go, and records that it ran. ResumeHotSync
// starts it again if it ran, waiting for it to answer. Neither wait fails:
// the change goes on after the last check all the same.
OutcomeCode SuspendHotSync(HotSyncApiLibrary library, bool &wasRunning);
void ResumeHotSync(HotSyncApiLibrary library, bool wasRunning);
