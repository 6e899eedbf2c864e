// The conduit this tool installs. Compiled in: the tool has no configuration.
#pragma once

#include "registration/conduit_description.h"

// The name in the progress lines: a literal, so that they are whole texts at
// compile time.
#define TARNVALE_CONDUIT_NAME "Tarnvale"

constexpr ConduitDescription TARNVALE_CONDUIT{
    "Qzvk",                // creator ID
    "TarnvaleSync.dll",    // DLL file
    "Tarnvale",            // directory value
    "TarnvaleData.csv",    // file value
    "TarnvaleData",        // remote value
    "Tarnvale",            // module value
    2,                     // priority
    "",                    // info text
};
