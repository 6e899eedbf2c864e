// Finding and loading CondMgr.dll and HsApi.dll. Libraries loaded here are
// kept until the process ends.
#pragma once

#include <cstdint>

#include "hotsync/hotsync_libraries.h"
#include "hotsync/outcome_code.h"

// The installer's CondMgr.dll from the current directory, or the HotSync
// directory's copy when there is one.
Outcome LoadConduitManager(ConduitManagerLibrary &library);

// HsApi.dll from the HotSync directory, else from the current directory.
OutcomeCode LoadHotSyncApi(HotSyncApiLibrary &library, const char *hotSyncDirectory);

// GetHotSyncDirectory with the chosen Conduit Manager, then LoadHotSyncApi.
// The path is asked again of the chosen copy: the HotSync directory's own
// CondMgr.dll may answer otherwise than the installer's.
Outcome LoadHotSyncApiBeside(ConduitManagerLibrary conduitManager, HotSyncApiLibrary &library);
