// Finding and loading CondMgr.dll and HsApi.dll, and the HotSync directory.
// Libraries loaded here are kept until the process ends.
#pragma once

#include <cstdint>

#include "platform/hotsync_libraries.h"
#include "platform/outcome_code.h"

// Asks the Conduit Manager for the HotSync executable path and cuts it to its
// directory. Set length to PATH_TEXT_LENGTH before the call; on success it
// holds the length of the directory text. A failing answer of the library is
// passed on as from the HotSync path query.
Outcome GetHotSyncDirectory(ConduitManagerLibrary library, PathText &directory, int32_t &length);

// The installer's CondMgr.dll from the current directory, or the HotSync
// directory's copy when there is one.
Outcome LoadConduitManager(ConduitManagerLibrary &library);

// HsApi.dll from the HotSync directory, else from the current directory.
OutcomeCode LoadHotSyncApi(HotSyncApiLibrary &library, const char *hotSyncDirectory);

// GetHotSyncDirectory with the chosen Conduit Manager, then LoadHotSyncApi.
Outcome LoadHotSyncApiBeside(ConduitManagerLibrary conduitManager, HotSyncApiLibrary &library);
