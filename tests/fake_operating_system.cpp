/*
 * Answers the operating system calls from memory, so that tests can script a Conduit Manager and a
 * HotSync Manager and read back what was done to them. Tests fill the state behind Fake() first;
 * the functions then append calls as text to one shared list and answer from that state. Loading a
 * path gives a handle, and the handle with a name leads to one of the Fake functions here, which
 * the code under test calls through the pointer. ResetFake puts the state back to its defaults
 * between scenes.
 */
#include "fake_operating_system.h"

#include <cstring>
#include <type_traits>

#include "hotsync/hotsync_interface.h"

FakeOperatingSystem &Fake()
{
    static FakeOperatingSystem fake;
    return fake;
}

void ResetFake()
{
    // Assigns into the one object, so references obtained from Fake() stay valid. The handles in
    // LoadedPaths are kept apart and survive a reset.
    Fake() = FakeOperatingSystem{};
}

std::vector<std::string> CallsStartingWith(std::initializer_list<std::string> prefixes)
{
    std::vector<std::string> matching;
    for (const std::string &call : Fake().calls)
        for (const std::string &prefix : prefixes)
            if (call.rfind(prefix, 0) == 0) {
                // A call is listed once, in the order it was made, even when several prefixes fit
                // it.
                matching.push_back(call);
                break;
            }
    return matching;
}

size_t CountCalls(const std::string &call)
{
    // Compares the whole text: "pause 500" does not count "pause 5000".
    size_t count = 0;
    for (const std::string &recorded : Fake().calls)
        count += recorded == call ? 1 : 0;
    return count;
}

std::string NativePath(std::string path)
{
    // Lets tests write paths with '/' on every system and still match the ones JoinPath builds.
    for (char &character : path)
        if (character == '/')
            character = PATH_SEPARATOR;
    return path;
}

namespace {

std::string Text(const char *text)
{
    // A std::string must not be built from a null pointer, and this way a null argument is visible
    // in the record.
    return text != nullptr ? text : "(null)";
}

void Record(const char *name, const std::string &arguments)
{
    // Recorded before the hook runs, so the hook finds the current call at the end of the list. It
    // may change the fake's state, and the answer is worked out afterwards from the changed state.
    Fake().calls.push_back(std::string(name) + "(" + arguments + ")");
    if (Fake().beforeAnswer)
        Fake().beforeAnswer(name);
}

int32_t Answer(const char *name, const std::string &arguments)
{
    Record(name, arguments);
    // The path query is exempt because it only reads and is made before the manager is closed.
    if (Fake().hotSync.running && std::string(name) != "CmGetHotSyncExecPath")
        ++Fake().registrationCallsWhileRunning;
    // Success unless a test put a result under this name.
    auto result = Fake().conduitManager.results.find(name);
    return result == Fake().conduitManager.results.end() ? 0 : result->second;
}

// --- Conduit Manager ---

int32_t HOTSYNC_CALL FakeCmGetHotSyncExecPath(char *path, int32_t *length)
{
    // A reference, not a copy: what the beforeAnswer hook changes during Answer still takes effect
    // below.
    const FakeConduitManager &conduitManager = Fake().conduitManager;
    // The length is recorded as the caller passed it, before it is overwritten. On failure neither
    // output is touched.
    int32_t result = Answer("CmGetHotSyncExecPath", std::to_string(*length));
    if (result != 0)
        return result;
    const std::string &answer = conduitManager.execPath;
    // The bytes that may be written. A zero or negative length leaves no room, while ignoresLength
    // writes up to a full PathText, which the caller's buffer must then be able to hold.
    const size_t room = conduitManager.ignoresLength ? sizeof(PathText)
                        : *length > 0                ? static_cast<size_t>(*length)
                                                     : 0;
    // The terminator is the first thing to go when room is short. A 20-character path with a
    // length of 10 has 10 characters copied and no terminator, while the length reported is still
    // 20 unless the test sets its own.
    std::memcpy(path, answer.c_str(), std::min(answer.size() + (conduitManager.writesTerminator ? 1 : 0), room));
    *length = conduitManager.reportsOwnLength ? conduitManager.reportedLength : static_cast<int32_t>(answer.size());
    return 0;
}

int32_t HOTSYNC_CALL FakeCmRemoveConduitByCreatorID(const char *creator)
{
    return Answer("CmRemoveConduitByCreatorID", Text(creator));
}

int32_t HOTSYNC_CALL FakeCmInstallCreator(const char *creator, int32_t type)
{
    return Answer("CmInstallCreator", Text(creator) + ", " + std::to_string(type));
}

// The stringised name serves both as the recorded text and as the key into results, so it matches
// the declared entry point.
#define FAKE_TEXT_SETTER(Name)                                              \
    int32_t HOTSYNC_CALL Fake##Name(const char *creator, const char *value) \
    {                                                                       \
        return Answer(#Name, Text(creator) + ", " + Text(value));           \
    }
#define FAKE_NUMBER_SETTER(Name)                                            \
    int32_t HOTSYNC_CALL Fake##Name(const char *creator, int32_t value)     \
    {                                                                       \
        return Answer(#Name, Text(creator) + ", " + std::to_string(value)); \
    }
FAKE_TEXT_SETTER(CmSetCreatorName)
FAKE_TEXT_SETTER(CmSetCreatorDirectory)
FAKE_TEXT_SETTER(CmSetCreatorFile)
FAKE_TEXT_SETTER(CmSetCreatorRemote)
FAKE_TEXT_SETTER(CmSetCreatorModule)
FAKE_TEXT_SETTER(CmSetCreatorInfo)
FAKE_NUMBER_SETTER(CmSetCreatorPriority)
FAKE_NUMBER_SETTER(CmSetCreatorIntegrate)

// --- HotSync API ---

int32_t HOTSYNC_CALL FakeHsCheckApiStatus()
{
    FakeHotSyncManager &manager = Fake().hotSync;
    Record("HsCheckApiStatus", "");
    // The change happens inside a check and shows in that same answer: with checksLeft at 1 this
    // call flips the state, at 4 the fourth does. Zero or a negative number never gets there, and
    // the change stays pending.
    if (manager.changePending && manager.checksLeft > 0 && --manager.checksLeft == 0) {
        manager.running = !manager.running;
        manager.changePending = false;
    }
    // Overrides only the answer; the countdown above has already moved on.
    if (manager.checkAnswer)
        return *manager.checkAnswer;
    return manager.running ? HS_OK : HS_NOT_RUNNING;
}

int32_t HOTSYNC_CALL FakeHsGetSyncStatus(uint32_t *status)
{
    Record("HsGetSyncStatus", "");
    const FakeHotSyncManager &manager = Fake().hotSync;
    // When not written, the caller's variable keeps its value, which shows whether the caller
    // relies on it.
    if (manager.syncStatusWritten)
        *status = manager.syncStatusWord;
    return manager.syncStatusResult;
}

int32_t HOTSYNC_CALL FakeHsSetAppStatus(int32_t request, uint32_t flags)
{
    Record("HsSetAppStatus", std::to_string(request) + ", " + std::to_string(flags));
    FakeHotSyncManager &manager = Fake().hotSync;
    bool changes =
        (request == HS_REQUEST_CLOSE && manager.running) || (request == HS_REQUEST_START && !manager.running);
    // A request for the state already reached does nothing, and one made during a pending change
    // does not restart the countdown. The answer is 0 in each case, so a caller learns of the
    // change only by checking.
    if (changes && !manager.changePending) {
        manager.changePending = true;
        manager.checksLeft = request == HS_REQUEST_CLOSE ? manager.checksToClose : manager.checksToStart;
    }
    return 0;
}

// Handles stand for paths: the same path gives the same handle, as LoadLibraryA
// does. Only library files a test set up get one, so the list stays short.
std::vector<std::string> &LoadedPaths()
{
    static std::vector<std::string> paths;
    return paths;
}

// Each entry point of hotsync_interface.h is served by Fake<Name>, of exactly
// the declared type, calling convention included.
#define FAKE_HAS_DECLARED_TYPE(Name, Parameters)                            \
    static_assert(std::is_same_v<decltype(&Fake##Name), decltype(&::Name)>, \
                  #Name ": the fake's type differs from the declaration");
// Served casts the functions to EntryPoint, which would hide a wrong signature; the comparison has
// to happen here.
HOTSYNC_CONDUIT_MANAGER_ENTRY_POINTS(FAKE_HAS_DECLARED_TYPE)
HOTSYNC_API_ENTRY_POINTS(FAKE_HAS_DECLARED_TYPE)
#undef FAKE_HAS_DECLARED_TYPE

EntryPoint Served(FakeLibraryKind kind, const std::string &name)
{
#define FAKE_ENTRY_POINT(Name, Parameters) {#Name, reinterpret_cast<EntryPoint>(&Fake##Name)},
    static const std::map<std::string, EntryPoint> conduitManager = {
        HOTSYNC_CONDUIT_MANAGER_ENTRY_POINTS(FAKE_ENTRY_POINT)};
    static const std::map<std::string, EntryPoint> hotSyncApi = {HOTSYNC_API_ENTRY_POINTS(FAKE_ENTRY_POINT)};
#undef FAKE_ENTRY_POINT
    // Names are looked up in the table of the library's own kind, so asking HsApi.dll for
    // CmInstallCreator gives null.
    const auto &served = kind == FakeLibraryKind::ConduitManager ? conduitManager : hotSyncApi;
    auto found = served.find(name);
    return found == served.end() ? nullptr : found->second;
}

LibraryHandle HandleOf(const std::string &path)
{
    std::vector<std::string> &paths = LoadedPaths();
    size_t index = 0;
    while (index < paths.size() && paths[index] != path)
        ++index;
    if (index == paths.size())
        paths.push_back(path);
    // The offset keeps the first handle from being null, which would read as a failed load: index
    // 0 becomes 0x1000, index 1 becomes 0x1001.
    return reinterpret_cast<LibraryHandle>(static_cast<uintptr_t>(0x1000 + index));
}

const std::string &PathOf(LibraryHandle library)
{
    // A handle that was never given out, null included, makes at() throw and so ends the test
    // instead of passing unnoticed.
    return LoadedPaths().at(reinterpret_cast<uintptr_t>(library) - 0x1000);
}

} // namespace

LibraryHandle FakeHandleOf(const std::string &path)
{
    return HandleOf(path);
}

LibraryHandle LoadLibraryAtPath(const char *path)
{
    // Recorded before the lookup, so failed attempts appear in the list too.
    Fake().calls.push_back("load " + Text(path));
    if (Fake().libraryFiles.count(path) == 0)
        return nullptr;
    // Goes up with each load and down with each release; a path back at zero has been released as
    // often as it was loaded.
    ++Fake().references[path];
    return HandleOf(path);
}

EntryPoint ResolveEntryPoint(LibraryHandle library, const char *name)
{
    const std::string &path = PathOf(library);
    Fake().calls.push_back("resolve " + path + " " + name);
    // The set holds names only, so an entry point listed there is absent from every library.
    if (Fake().missingEntryPoints.count(name) != 0)
        return nullptr;
    return Served(Fake().libraryFiles.at(path), name);
}

void ReleaseLibrary(LibraryHandle library)
{
    const std::string &path = PathOf(library);
    Fake().calls.push_back("release " + path);
    --Fake().references[path];
}

bool ReadCurrentDirectory(PathText &directory)
{
    const std::string &current = Fake().currentDirectory;
    // PATH_TEXT_LENGTH leaves out the terminator, so a path of exactly that length still fits with
    // the extra byte copied below.
    if (!Fake().currentDirectoryReadable || current.size() > PATH_TEXT_LENGTH)
        return false;
    std::memcpy(directory, current.c_str(), current.size() + 1);
    return true;
}

bool PathEntryExists(const char *path)
{
    Fake().calls.push_back("exists " + Text(path));
    return Fake().existingPaths.count(path) != 0;
}

void PauseMilliseconds(uint32_t milliseconds)
{
    // Returns at once, which lets tests run through long waits.
    Fake().calls.push_back("pause " + std::to_string(milliseconds));
}

WindowHandle FocusedWindow()
{
    return Fake().focusedWindow;
}

void WriteStandardOutput(const char *text)
{
    Fake().calls.push_back("stdout " + Text(text));
    // Kept twice: the call list shows the order among other calls, output the joined text.
    Fake().output += Text(text);
}

void WriteStandardError(const char *text)
{
    Fake().calls.push_back("stderr " + Text(text));
    Fake().errors += Text(text);
}

void ShowMessageBox(WindowHandle owner, const char *text, const char *caption, uint32_t style)
{
    Fake().calls.push_back("box " + Text(text));
    // The box entry keeps owner, caption and style, which the call list leaves out.
    Fake().boxes.push_back(FakeBox{owner, Text(text), Text(caption), style});
}
