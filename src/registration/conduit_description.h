// What a conduit is to the Conduit Manager: its creator ID, its DLL and the
// values stored with its registration.
#pragma once

#include <cstdint>

struct ConduitDescription {
    // Four characters, the key of the registration.
    const char *creatorId;
    // Joined to the directory it is installed from.
    const char *dllFileName;
    const char *directoryValue;
    const char *fileValue;
    const char *remoteValue;
    const char *moduleValue;
    int32_t priority;
    // Empty rather than missing: the Conduit Manager stores it as given.
    const char *infoText;
};
