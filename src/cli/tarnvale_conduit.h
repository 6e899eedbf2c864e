// The conduit this tool installs. Compiled in: the tool has no configuration.
#pragma once

#include "registration/conduit_description.h"

// A literal, so that the progress lines are whole texts at compile time.
#define TARNVALE_CONDUIT_NAME "Tarnvale"

constexpr ConduitDescription TARNVALE_CONDUIT{
    "Qzvk",                // creator ID
    TARNVALE_CONDUIT_NAME, // name
    "TarnvaleSync.dll",    // DLL file
    "Tarnvale",            // directory value
    "TarnvaleData.csv",    // file value
    "TarnvaleData",        // remote value
    "Tarnvale",            // module value
    2,                     // priority
    "",                    // info text
};
