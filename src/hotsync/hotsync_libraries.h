// Typed handles of the two HotSync libraries, so one is never passed for the other.
#pragma once

#include "platform/operating_system.h"

struct ConduitManagerLibrary {
    LibraryHandle handle;
};

struct HotSyncApiLibrary {
    LibraryHandle handle;
};
