// Where the HotSync Manager is installed, as its Conduit Manager says.
#pragma once

#include "hotsync/hotsync_library_handles.h"
#include "outcome_code.h"

// Asks the Conduit Manager for the HotSync executable path and cuts it to its
// directory. A failing answer of the library is passed on as from the
// HotSync path query.
Outcome GetHotSyncDirectory(ConduitManagerLibrary library, PathText &directory);
