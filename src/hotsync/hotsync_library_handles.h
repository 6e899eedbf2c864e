// Typed handles of the two HotSync libraries, so one is never passed for the
// other, and the typed lookup of their entry points.
#pragma once

#include "hotsync/hotsync_interface.h"
#include "platform/operating_system.h"

struct ConduitManagerLibrary {
    LibraryHandle handle;
};

struct HotSyncApiLibrary {
    LibraryHandle handle;
};

// Which library exports each entry point, named after it, so that a lookup
// in the other library does not compile.
#define HOTSYNC_CONDUIT_MANAGER_EXPORT(Name, Parameters) using HotSyncLibraryExporting_##Name = ConduitManagerLibrary;
#define HOTSYNC_API_EXPORT(Name, Parameters) using HotSyncLibraryExporting_##Name = HotSyncApiLibrary;
HOTSYNC_CONDUIT_MANAGER_ENTRY_POINTS(HOTSYNC_CONDUIT_MANAGER_EXPORT)
HOTSYNC_API_ENTRY_POINTS(HOTSYNC_API_EXPORT)
#undef HOTSYNC_CONDUIT_MANAGER_EXPORT
#undef HOTSYNC_API_EXPORT

template <typename EntryPointPointer, typename Library>
EntryPointPointer ResolveHotSyncEntryPoint(Library library, const char *name)
{
    return reinterpret_cast<EntryPointPointer>(ResolveEntryPoint(library.handle, name));
}

// The entry point `Name` of the typed library that exports it, typed by its
// declaration, or nullptr when this copy of the library lacks it.
#define RESOLVE_HOTSYNC_ENTRY_POINT(library, Name) \
    ResolveHotSyncEntryPoint<decltype(&::Name), HotSyncLibraryExporting_##Name>((library), #Name)
