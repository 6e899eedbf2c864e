// Where the HotSync Manager is installed, as its Conduit Manager says.
#pragma once

#include <cstdint>

#include "hotsync/hotsync_libraries.h"
#include "hotsync/outcome_code.h"

// Asks the Conduit Manager for the HotSync executable path and cuts it to its
// directory. Set length to PATH_TEXT_LENGTH before the call; on success it
// holds the length of the directory text. A failing answer of the library is
// passed on as from the HotSync path query.
Outcome GetHotSyncDirectory(ConduitManagerLibrary library, PathText &directory, int32_t &length);
