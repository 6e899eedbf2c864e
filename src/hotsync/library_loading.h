// Finding and loading CondMgr.dll and HsApi.dll. The libraries chosen are
// kept until the process ends; an installer's copy of CondMgr.dll passed
// over for the HotSync directory's own is released at once.
#pragma once

#include "hotsync/hotsync_library_handles.h"
#include "outcome_code.h"

// The installer's CondMgr.dll from the current directory, or the HotSync
// directory's copy when there is one.
Outcome LoadConduitManager(ConduitManagerLibrary &library);

// Asks the chosen Conduit Manager where the HotSync Manager is, then loads
// HsApi.dll from there, else from the current directory. The path is asked
// again of the chosen copy: the HotSync directory's own CondMgr.dll may
// answer otherwise than the installer's.
Outcome FindHotSyncApi(ConduitManagerLibrary conduitManager, HotSyncApiLibrary &library);
