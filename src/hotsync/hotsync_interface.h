// CondMgr.dll and HsApi.dll as a caller and an implementer both need them:
// their file names, every entry point with its type, the codes they answer
// and the values they take. The tool never links them: it takes their types
// from here and resolves them by name. The simulated libraries, the tests'
// fake and the fuzz target implement or list them from here too, so this
// header needs nothing but the language.
#pragma once

#include <cstdint>

// The file names the libraries are found under, on every system.
#define HOTSYNC_CONDUIT_MANAGER_FILE "CondMgr.dll"
#define HOTSYNC_API_FILE "HsApi.dll"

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

// Every entry point once, as X(Name, parameters); each answers an int32_t.
#define HOTSYNC_CONDUIT_MANAGER_ENTRY_POINTS(X)                        \
    X(CmGetHotSyncExecPath, (char *path, int32_t *length))             \
    X(CmRemoveConduitByCreatorID, (const char *creator))               \
    X(CmInstallCreator, (const char *creator, int32_t type))           \
    X(CmSetCreatorName, (const char *creator, const char *value))      \
    X(CmSetCreatorDirectory, (const char *creator, const char *value)) \
    X(CmSetCreatorFile, (const char *creator, const char *value))      \
    X(CmSetCreatorRemote, (const char *creator, const char *value))    \
    X(CmSetCreatorModule, (const char *creator, const char *value))    \
    X(CmSetCreatorPriority, (const char *creator, int32_t priority))   \
    X(CmSetCreatorInfo, (const char *creator, const char *value))      \
    X(CmSetCreatorIntegrate, (const char *creator, int32_t value))
#define HOTSYNC_API_ENTRY_POINTS(X)         \
    X(HsCheckApiStatus, (void))             \
    X(HsGetSyncStatus, (uint32_t * status)) \
    X(HsSetAppStatus, (int32_t request, uint32_t flags))

#define HOTSYNC_DECLARE_ENTRY_POINT(Name, Parameters) HOTSYNC_EXPORT int32_t HOTSYNC_CALL Name Parameters;
extern "C" {
HOTSYNC_CONDUIT_MANAGER_ENTRY_POINTS(HOTSYNC_DECLARE_ENTRY_POINT)
HOTSYNC_API_ENTRY_POINTS(HOTSYNC_DECLARE_ENTRY_POINT)
}
#undef HOTSYNC_DECLARE_ENTRY_POINT

#define HOTSYNC_ENTRY_POINT_NAME(Name, Parameters) #Name,
constexpr const char *CONDUIT_MANAGER_ENTRY_POINT_NAMES[] = {
    HOTSYNC_CONDUIT_MANAGER_ENTRY_POINTS(HOTSYNC_ENTRY_POINT_NAME)};
constexpr const char *HOTSYNC_API_ENTRY_POINT_NAMES[] = {HOTSYNC_API_ENTRY_POINTS(HOTSYNC_ENTRY_POINT_NAME)};
#undef HOTSYNC_ENTRY_POINT_NAME

// What the Conduit Manager's entry points answer: 0, or one of these.
constexpr int32_t ERR_CM_UNKNOWN = -1000;
constexpr int32_t ERR_CM_INDEX_OUT_OF_RANGE = -1001;
constexpr int32_t ERR_CM_UNABLE_TO_DELETE = -1002;
constexpr int32_t ERR_CM_NOT_INSTALLED = -1003;
constexpr int32_t ERR_CM_OUT_OF_MEMORY = -1004;
constexpr int32_t ERR_CM_CREATOR_IN_USE = -1005;
constexpr int32_t ERR_CM_REGISTRY_ACCESS = -1006;
constexpr int32_t ERR_CM_UNABLE_TO_CREATE = -1007;
constexpr int32_t ERR_CM_UNABLE_TO_SET_VALUE = -1008;
constexpr int32_t ERR_CM_INVALID_HANDLE = -1009;
constexpr int32_t ERR_CM_BUFFER_TOO_SMALL = -1010;
constexpr int32_t ERR_CM_VALUE_NOT_FOUND = -1011;
constexpr int32_t ERR_CM_INVALID_CREATOR = -1012;
constexpr int32_t ERR_CM_INVALID_POINTER = -1013;
constexpr int32_t ERR_CM_UNABLE_TO_INSTALL = -1014;
constexpr int32_t ERR_CM_INVALID_CONDUIT_TYPE = -1015;
constexpr int32_t ERR_CM_INVALID_COM_PORT = -1016;
constexpr int32_t ERR_CM_NO_LONGER_SUPPORTED = -1017;

// CmInstallCreator's conduit type for an application conduit.
constexpr int32_t CM_CONDUIT_TYPE_APPLICATION = 1;

// HsCheckApiStatus answers HS_OK while the HotSync Manager runs and answers,
// HS_NOT_RUNNING while it does not; HsGetSyncStatus answers HS_OK and writes
// HS_SYNC_IDLE or HS_SYNC_IN_PROGRESS while it runs, HS_NOT_RUNNING otherwise.
// Any entry point answers HS_ERR_UNAVAILABLE when it cannot serve the call.
// A caller takes every answer but HS_OK as "no".
constexpr int32_t HS_OK = 0;
constexpr int32_t HS_NOT_RUNNING = 1;
constexpr int32_t HS_ERR_UNAVAILABLE = -1;
constexpr uint32_t HS_SYNC_IDLE = 0;
constexpr uint32_t HS_SYNC_IN_PROGRESS = 1;
// HsSetAppStatus's requests; its flags are always 0.
constexpr int32_t HS_REQUEST_CLOSE = 0;
constexpr int32_t HS_REQUEST_START = 1;
