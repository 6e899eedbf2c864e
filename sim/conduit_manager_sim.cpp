// The simulated Conduit Manager (CondMgr.dll): registrations by creator ID.
#include <cstdio>
#include <cstring>

#include "hotsync_interface.h"
#include "sim_service.h"

namespace {

// The common path of the CmSetCreator functions, which differ only in the key they store under.
// `shown` is the value as it appears in the argument text given to ServeSimCall: quoted for a
// text, bare for a number.
int32_t StoreValue(const char *function, const char *creator, const char *key, const char *value,
                   const std::string &shown)
{
    return ServeSimCall(function, Quoted(creator) + ", " + shown, ERR_CM_REGISTRY_ACCESS,
                        [&](SimState &state, bool &changed) -> int32_t {
                            // Null is ruled out before the lookup and the store, which both read
                            // the pointers as C strings. A null value therefore gets
                            // ERR_CM_INVALID_POINTER even when the creator is not registered.
                            if (creator == nullptr || value == nullptr)
                                return ERR_CM_INVALID_POINTER;
                            auto registration = state.registrations.find(creator);
                            if (registration == state.registrations.end())
                                return ERR_CM_NOT_INSTALLED;
                            // A refused value leaves the one stored earlier under this key in
                            // place, and `changed` untouched.
                            if (!IsStorableValue(value))
                                return ERR_CM_UNABLE_TO_SET_VALUE;
                            // A second call with the same key overwrites the first, and counts as
                            // a change even when the value is the same.
                            registration->second.values[key] = value;
                            changed = true;
                            return 0;
                        });
}

int32_t StoreText(const char *function, const char *creator, const char *key, const char *value)
{
    return StoreValue(function, creator, key, value, Quoted(value));
}

int32_t StoreNumber(const char *function, const char *creator, const char *key, int32_t value)
{
    // Numbers are kept as decimal text beside the other values, so priority 2 is stored as "2".
    // The local string outlives the call that reads its c_str(). No range is checked here.
    const std::string text = std::to_string(value);
    return StoreValue(function, creator, key, text.c_str(), text);
}

// Writes the executable path into a buffer of `length` bytes as the chosen
// answer says; only Normal is what a well-behaved library does.
void AnswerExecPath(SimExecPathAnswer answer, const std::string &exec, char *path, int32_t &length)
{
    // The whole buffer is filled first, so no zero byte follows the path: with a length of 8 and a
    // path of 5 characters, the buffer ends in "xxx" and the length stays 8.
    if (answer == SimExecPathAnswer::Unterminated) {
        std::memset(path, 'x', static_cast<size_t>(length));
        std::memcpy(path, exec.data(), exec.size());
        return;
    }
    // The extra byte is the terminating zero, which Partial leaves out. It fits because
    // CmGetHotSyncExecPath has already refused any buffer that is not longer than the path.
    std::memcpy(path, exec.data(), exec.size() + (answer == SimExecPathAnswer::Partial ? 0 : 1));
    length = static_cast<int32_t>(exec.size());
    // For these two answers the buffer holds the full, terminated path; only the reported length
    // is false.
    if (answer == SimExecPathAnswer::Claims5000)
        length = 5000;
    else if (answer == SimExecPathAnswer::ClaimsMinus1)
        length = -1;
}

// What the removal does besides its work, as the state asks: a file that
// disappears meanwhile (once, as a virus scanner would take it, so that a
// later run finds what was put back), a synchronisation that starts
// meanwhile. A file that cannot be deleted is said, as a journal line would be.
void RemovalSideEffects(SimState &state, bool &changed)
{
    std::string error;
    if (!state.removalDeletes.empty()) {
        if (!RemoveFileIfPresent(state.removalDeletes, error))
            std::fprintf(stderr, "simulated HotSync library: %s\n", error.c_str());
        // Cleared even when the deletion failed, so it is tried once and not again at the next
        // removal.
        state.removalDeletes.clear();
        changed = true;
    }
    // The request itself is not cleared here, so a later removal starts a synchronisation again if
    // the earlier one has ended by then.
    if (state.removalStartsSync && !state.syncing) {
        state.syncing = true;
        changed = true;
    }
}

} // namespace

extern "C" {

int32_t HOTSYNC_CALL CmGetHotSyncExecPath(char *path, int32_t *length)
{
    // The argument text is built before the lambda runs, so a null length has to be caught here as
    // well as inside.
    return ServeSimCall("CmGetHotSyncExecPath", length ? std::to_string(*length) : "NULL", ERR_CM_REGISTRY_ACCESS,
                        [&](SimState &state, bool &) -> int32_t {
                            if (path == nullptr || length == nullptr)
                                return ERR_CM_INVALID_POINTER;
                            const std::string exec = SimPath(std::getenv(SIM_DIRECTORY_VARIABLE), "HotSync.exe");
                            // The sign is tested before the cast, which would turn -1 into a huge
                            // size and let it pass. The zero byte needs room too: a path of 20
                            // characters is refused with a length of 20 and accepted with 21. A
                            // refusal leaves both the buffer and the length as they were.
                            if (*length < 0 || exec.size() >= static_cast<size_t>(*length))
                                return ERR_CM_BUFFER_TOO_SMALL;
                            AnswerExecPath(state.execPathAnswer, exec, path, *length);
                            return 0;
                        });
}

int32_t HOTSYNC_CALL CmRemoveConduitByCreatorID(const char *creator)
{
    return ServeSimCall("CmRemoveConduitByCreatorID", Quoted(creator), ERR_CM_REGISTRY_ACCESS,
                        [&](SimState &state, bool &changed) -> int32_t {
                            // The side effects come before the checks, so they happen even when
                            // the call then answers that the creator is invalid or not installed.
                            RemovalSideEffects(state, changed);
                            if (!IsStorableCreator(creator))
                                return ERR_CM_INVALID_CREATOR;
                            if (state.registrations.erase(creator) == 0)
                                return ERR_CM_NOT_INSTALLED;
                            changed = true;
                            return 0;
                        });
}

int32_t HOTSYNC_CALL CmInstallCreator(const char *creator, int32_t type)
{
    return ServeSimCall("CmInstallCreator", Quoted(creator) + ", " + std::to_string(type), ERR_CM_REGISTRY_ACCESS,
                        [&](SimState &state, bool &changed) -> int32_t {
                            if (!IsStorableCreator(creator))
                                return ERR_CM_INVALID_CREATOR;
                            // The type is judged before the duplicate: type 2 for a creator
                            // already registered gets ERR_CM_INVALID_CONDUIT_TYPE, not
                            // ERR_CM_CREATOR_IN_USE.
                            if (type < 0 || type > 1)
                                return ERR_CM_INVALID_CONDUIT_TYPE;
                            if (state.registrations.count(creator) != 0)
                                return ERR_CM_CREATOR_IN_USE;
                            // The subscript creates the entry, and from then on StoreValue finds
                            // the creator.
                            state.registrations[creator].conduitType = type;
                            changed = true;
                            return 0;
                        });
}

int32_t HOTSYNC_CALL CmSetCreatorName(const char *creator, const char *value)
{
    return StoreText("CmSetCreatorName", creator, "name", value);
}

int32_t HOTSYNC_CALL CmSetCreatorDirectory(const char *creator, const char *value)
{
    return StoreText("CmSetCreatorDirectory", creator, "directory", value);
}

int32_t HOTSYNC_CALL CmSetCreatorFile(const char *creator, const char *value)
{
    return StoreText("CmSetCreatorFile", creator, "file", value);
}

int32_t HOTSYNC_CALL CmSetCreatorRemote(const char *creator, const char *value)
{
    return StoreText("CmSetCreatorRemote", creator, "remote", value);
}

int32_t HOTSYNC_CALL CmSetCreatorModule(const char *creator, const char *value)
{
    return StoreText("CmSetCreatorModule", creator, "module", value);
}

int32_t HOTSYNC_CALL CmSetCreatorPriority(const char *creator, int32_t priority)
{
    return StoreNumber("CmSetCreatorPriority", creator, "priority", priority);
}

int32_t HOTSYNC_CALL CmSetCreatorInfo(const char *creator, const char *value)
{
    return StoreText("CmSetCreatorInfo", creator, "info", value);
}

int32_t HOTSYNC_CALL CmSetCreatorIntegrate(const char *creator, int32_t value)
{
    return StoreNumber("CmSetCreatorIntegrate", creator, "integrate", value);
}

} // extern "C"
