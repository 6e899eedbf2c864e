// The entry points of CondMgr.dll and HsApi.dll, declared once. The tool never
// links them: it takes their types from here and resolves them by name.
#pragma once

#include <cstdint>

#include "platform/operating_system.h"

#if defined(_WIN32) && !defined(_WIN64)
#define HOTSYNC_CALL __stdcall
#else
#define HOTSYNC_CALL
#endif

#if defined(_WIN32) && defined(HOTSYNC_EXPORTS)
#define HOTSYNC_EXPORT __declspec(dllexport)
#else
#define HOTSYNC_EXPORT
#endif

extern "C" {

// Conduit Manager (CondMgr.dll)
HOTSYNC_EXPORT int32_t HOTSYNC_CALL CmGetHotSyncExecPath(char *path, int32_t *length);
HOTSYNC_EXPORT int32_t HOTSYNC_CALL CmRemoveConduitByCreatorID(const char *creator);
HOTSYNC_EXPORT int32_t HOTSYNC_CALL CmInstallCreator(const char *creator, int32_t type);
HOTSYNC_EXPORT int32_t HOTSYNC_CALL CmSetCreatorName(const char *creator, const char *value);
HOTSYNC_EXPORT int32_t HOTSYNC_CALL CmSetCreatorDirectory(const char *creator, const char *value);
HOTSYNC_EXPORT int32_t HOTSYNC_CALL CmSetCreatorFile(const char *creator, const char *value);
HOTSYNC_EXPORT int32_t HOTSYNC_CALL CmSetCreatorRemote(const char *creator, const char *value);
HOTSYNC_EXPORT int32_t HOTSYNC_CALL CmSetCreatorModule(const char *creator, const char *value);
HOTSYNC_EXPORT int32_t HOTSYNC_CALL CmSetCreatorPriority(const char *creator, int32_t priority);
HOTSYNC_EXPORT int32_t HOTSYNC_CALL CmSetCreatorInfo(const char *creator, const char *value);
HOTSYNC_EXPORT int32_t HOTSYNC_CALL CmSetCreatorIntegrate(const char *creator, int32_t value);

// HotSync API (HsApi.dll)
HOTSYNC_EXPORT int32_t HOTSYNC_CALL HsCheckApiStatus(void);
HOTSYNC_EXPORT int32_t HOTSYNC_CALL HsGetSyncStatus(uint32_t *status);
HOTSYNC_EXPORT int32_t HOTSYNC_CALL HsSetAppStatus(int32_t request, uint32_t flags);

} // extern "C"

// The entry point `Name` of a library, typed by its declaration above, or
// nullptr when the library does not export it.
#define RESOLVE_HOTSYNC_ENTRY_POINT(library, Name) \
    reinterpret_cast<decltype(&::Name)>(ResolveEntryPoint((library), #Name))
