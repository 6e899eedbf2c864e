// The conduit this tool installs. Compiled in: the tool has no configuration.
#pragma once

#include "registration/conduit_description.h"

constexpr ConduitDescription TARNVALE_CONDUIT{
    "Qzvk",             // creator ID
    "Tarnvale",         // name
    "TarnvaleSync.dll", // DLL file
    "Tarnvale",         // directory value
    "TarnvaleData.csv", // file value
    "TarnvaleData",     // remote value
    "Tarnvale",         // module value
    2,                  // priority
    "",                 // info text
};
