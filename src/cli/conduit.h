// The conduit this tool installs, from the description it was built with
// (TARNSET_CONDUIT, by default conduits/tarnvale.conduit). Compiled in: the
// tool has no configuration.
#pragma once

#include "cli/conduit_values.h"
#include "registration/conduit_description.h"

constexpr ConduitDescription CONDUIT{
    TARNSET_CONDUIT_CREATOR_ID, // creator ID
    TARNSET_CONDUIT_DLL,        // DLL file
    TARNSET_CONDUIT_DIRECTORY,  // directory value
    TARNSET_CONDUIT_FILE,       // file value
    TARNSET_CONDUIT_REMOTE,     // remote value
    TARNSET_CONDUIT_MODULE,     // module value
    TARNSET_CONDUIT_PRIORITY,   // priority
    TARNSET_CONDUIT_INFO,       // info text
};
