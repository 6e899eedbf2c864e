// Drives the tool's whole run through the fake operating system, with every
// answer of the libraries and the system chosen by the fuzz input, and checks
// the promises the tool makes whatever they answer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/run_tarnset.h"
#include "fake_operating_system.h"
#include "hotsync/hotsync_interface.h"

namespace {

// These paths keep '/' as their separator instead of going through NativePath, because CheckPaths
// splits recorded paths at '/' and compares the pieces with them.
const std::string INSTALLER_DIR = "/installer";
const std::string HOTSYNC_DIR = "/hotsync";
const std::string CONDUIT_DIR = "/conduit";
// CheckOutcome compares the whole of standard output with these two lines, so their spelling and
// line end must stay byte for byte what the tool prints.
const std::string INSTALLED_LINE = "Conduit Tarnvale installed sucessfully\n";
const std::string UNINSTALLED_LINE = "Conduit Tarnvale uninstalled\n";

// Reports the broken property with what the run did, for the unit test it becomes.
void Fail(const char *property, const std::string &detail)
{
    for (const std::string &call : Fake().calls)
        std::fprintf(stderr, "  %s\n", call.c_str());
    std::fprintf(stderr, "property broken: %s: %s\n", property, detail.c_str());
    // libFuzzer takes the abort for a crash and saves the input that led here; returning would let
    // the run count as a pass.
    std::abort();
}

// One bit of input chooses the usual text, so many runs get past the first checks of the tool. The
// other texts reach 300 characters, beyond the 260 a path may have, and may contain null bytes.
std::string Text(FuzzedDataProvider &input, const std::string &usual)
{
    return input.ConsumeBool() ? usual : input.ConsumeRandomLengthString(300);
}

// What the system hands over as a C string: nothing after a terminator.
std::string CText(FuzzedDataProvider &input, const std::string &usual)
{
    const std::string text = Text(input, usual);
    // Without a terminator find gives npos, and substr then keeps the whole text.
    return text.substr(0, text.find('\0'));
}

// Zero gets a branch of its own because a random 32-bit number would hardly ever be 0, and runs
// would then seldom get past the first call. Once the input is used up, ConsumeBool gives false
// and the result is the smallest int32_t.
int32_t Result(FuzzedDataProvider &input)
{
    return input.ConsumeBool() ? 0 : input.ConsumeIntegral<int32_t>();
}

void ArrangeLibraries(FuzzedDataProvider &input, FakeOperatingSystem &fake)
{
    const std::string places[] = {INSTALLER_DIR + "/CondMgr.dll", HOTSYNC_DIR + "/CondMgr.dll",
                                  HOTSYNC_DIR + "/HsApi.dll", INSTALLER_DIR + "/HsApi.dll"};
    for (const std::string &place : places) {
        const bool conduitManager = place.find("CondMgr") != std::string::npos;
        if (input.ConsumeBool())
            fake.libraryFiles[place] = conduitManager ? FakeLibraryKind::ConduitManager : FakeLibraryKind::HotSyncApi;
    }
    for (const char *name : CONDUIT_MANAGER_ENTRY_POINT_NAMES) {
        // A name is missing in one of eight draws, so that many runs still find all they need.
        // Used-up input draws the lower bound, 0: an empty input therefore leaves every entry
        // point missing and no library in place.
        if (input.ConsumeIntegralInRange<int>(0, 7) == 0)
            fake.missingEntryPoints.insert(name);
        fake.conduitManager.results[name] = Result(input);
    }
    for (const char *name : HOTSYNC_API_ENTRY_POINT_NAMES)
        if (input.ConsumeIntegralInRange<int>(0, 7) == 0)
            fake.missingEntryPoints.insert(name);
    FakeConduitManager &conduitManager = fake.conduitManager;
    conduitManager.execPath = Text(input, HOTSYNC_DIR + "/HotSync.exe");
    conduitManager.writesTerminator = input.ConsumeBool();
    conduitManager.ignoresLength = input.ConsumeBool();
    conduitManager.reportsOwnLength = input.ConsumeBool();
    // The reported length may be negative or far beyond the buffer. It is drawn even if the flag
    // before it is false, so the flag does not shift the meaning of the input that follows.
    conduitManager.reportedLength = input.ConsumeIntegral<int32_t>();
}

void ArrangeManager(FuzzedDataProvider &input, FakeHotSyncManager &manager)
{
    manager.running = input.ConsumeBool();
    // The range covers a change that never comes (-1), one that comes within the tool's sixty
    // checks (1 to 60) and one that comes too late (61 to 70). CheckManager sorts the values by
    // the same limits.
    manager.checksToClose = input.ConsumeIntegralInRange<int>(-1, 70);
    manager.checksToStart = input.ConsumeIntegralInRange<int>(-1, 70);
    manager.syncStatusResult = Result(input);
    manager.syncStatusWritten = input.ConsumeBool();
    manager.syncStatusWord = input.ConsumeBool() ? 0u : input.ConsumeIntegral<uint32_t>();
}

std::vector<std::string> ArrangeArguments(FuzzedDataProvider &input, FakeOperatingSystem &fake)
{
    fake.currentDirectory = CText(input, INSTALLER_DIR);
    fake.currentDirectoryReadable = input.ConsumeIntegralInRange<int>(0, 15) != 0;
    const std::string choices[] = {"/u", CONDUIT_DIR, "/s"};
    std::vector<std::string> arguments{"tarnset"};
    for (int count = input.ConsumeIntegralInRange<int>(0, 3); count > 0; --count)
        arguments.push_back(CText(input, choices[input.ConsumeIntegralInRange<int>(0, 2)]));
    // The DLL is placed under the last argument, where an install's directory stands. With no
    // arguments that is the program name, which gives "tarnset/TarnvaleSync.dll".
    if (input.ConsumeBool())
        fake.existingPaths.insert(arguments.back() + "/TarnvaleSync.dll");
    return arguments;
}

// Every path handed to the system fits its 261 bytes; a HotSync directory is
// the answer of the path query, whole or cut at a separator.
void CheckPaths(const FakeOperatingSystem &fake, const std::string &answer)
{
    for (const std::string &call : fake.calls) {
        const bool isLoad = call.rfind("load ", 0) == 0;
        if (!isLoad && call.rfind("exists ", 0) != 0)
            continue;
        // 5 and 7 are the lengths of "load " and "exists ", so "load /hotsync/HsApi.dll" leaves
        // "/hotsync/HsApi.dll".
        const std::string path = call.substr(isLoad ? 5 : 7);
        if (path.size() > PATH_TEXT_LENGTH)
            Fail("paths fit", path);
        if (!isLoad)
            continue;
        const std::string directory = path.substr(0, path.find_last_of('/'));
        // A load from the current directory is legitimate whatever the path query answered, but
        // only while that directory can be read.
        if (fake.currentDirectoryReadable && directory == fake.currentDirectory)
            continue;
        // The directory must be a prefix of the answer that ends where a path component ends. From
        // "/hotsync/HotSync.exe", "/hotsync" passes because character 8 is '/', while "/hots"
        // fails because character 5 is 'y'. A directory longer than the answer already fails the
        // comparison, so the index stays in range.
        const bool cutAtSeparator = answer.compare(0, directory.size(), directory) == 0 &&
                                    (directory.size() == answer.size() || answer[directory.size()] == '/');
        if (!cutAtSeparator)
            Fail("cut only at a separator", path + " from " + answer);
    }
}

void CheckManager(const FakeOperatingSystem &fake, bool wasRunning, const FakeHotSyncManager &before)
{
    const bool visible = fake.missingEntryPoints.count("HsCheckApiStatus") == 0;
    // Closing takes both entry points: one to see that the manager runs, one to ask it to stop. If
    // either is missing, changes made while it runs do not break the last property.
    const bool closable = visible && fake.missingEntryPoints.count("HsSetAppStatus") == 0;
    // The limits are those of the tool's wait: a change seen at the sixtieth check still counts,
    // one due at the sixty-first does not.
    const bool startsInTime = before.checksToStart >= 1 && before.checksToStart <= 60;
    const bool closesInTime = before.checksToClose >= 1 && before.checksToClose <= 60;
    // A close that completes after the tool stopped waiting (more than 60
    // checks) may come after its restart check: no run can undo that.
    const bool closesLate = before.checksToClose > 60;
    if (!wasRunning && fake.hotSync.running)
        Fail("manager as found", "started although it was not running");
    if (wasRunning && !fake.hotSync.running && startsInTime && !closesLate)
        Fail("manager as found", "left closed although it starts in time");
    if (wasRunning && closable && closesInTime && fake.registrationCallsWhileRunning != 0)
        Fail("closed while changing", std::to_string(fake.registrationCallsWhileRunning) + " calls while running");
}

// Something that happens in the world when an entry point is called for the
// n-th time, before it answers: what the tool must expect between any two calls.
struct WorldChange {
    std::string entryPoint;
    int occurrence;
    enum { SyncStarts, SyncEnds, DllDisappears, HotSyncUninstalled } what;
};

void ArrangeWorldChanges(FuzzedDataProvider &input, FakeOperatingSystem &fake)
{
    std::vector<std::string> names;
    for (const char *name : CONDUIT_MANAGER_ENTRY_POINT_NAMES)
        names.push_back(name);
    for (const char *name : HOTSYNC_API_ENTRY_POINT_NAMES)
        names.push_back(name);
    std::vector<WorldChange> changes;
    for (int count = input.ConsumeIntegralInRange<int>(0, 3); count > 0; --count) {
        // The reference stays valid because names no longer grows; the change stores its own copy
        // of the string.
        const std::string &name = names[input.ConsumeIntegralInRange<size_t>(0, names.size() - 1)];
        const int occurrence = input.ConsumeIntegralInRange<int>(1, 4);
        // The cast relies on the four enumerators having the values 0 to 3. A new kind of change
        // needs a wider range here and a branch in the callback.
        changes.push_back(
            {name, occurrence, static_cast<decltype(WorldChange::what)>(input.ConsumeIntegralInRange<int>(0, 3))});
    }
    // The changes are captured by copy because the callback runs after this function has returned
    // and its vector is gone.
    fake.beforeAnswer = [changes](const std::string &entryPoint) {
        FakeOperatingSystem &world = Fake();
        int calls = 0;
        // The opening bracket keeps a name from matching a longer one that begins with it. The
        // count includes the call now being answered, so occurrence 1 is the first call.
        for (const std::string &call : world.calls)
            calls += call.rfind(entryPoint + "(", 0) == 0 ? 1 : 0;
        // Several changes may fall on the same call; they apply in the order drawn, so the later
        // of two that set the same value wins.
        for (const WorldChange &change : changes) {
            if (change.entryPoint != entryPoint || change.occurrence != calls)
                continue;
            if (change.what == WorldChange::SyncStarts || change.what == WorldChange::SyncEnds)
                world.hotSync.syncStatusWord =
                    change.what == WorldChange::SyncStarts ? HS_SYNC_IN_PROGRESS : HS_SYNC_IDLE;
            else if (change.what == WorldChange::DllDisappears)
                world.existingPaths.clear();
            else
                world.conduitManager.results["CmGetHotSyncExecPath"] = ERR_CM_REGISTRY_ACCESS;
        }
    };
}

bool IsRegistrationChange(const std::string &call)
{
    return call.rfind("CmRemove", 0) == 0 || call.rfind("CmInstall", 0) == 0 || call.rfind("CmSet", 0) == 0;
}

// Waiting (2) and "no HotSync" (3) arise before the failing operation changed
// anything: in an uninstall nothing was changed at all; in an install only
// the removal that the installation follows may have been.
void CheckNoChangeBeforeARefusal(int status, const FakeOperatingSystem &fake, bool uninstall)
{
    if (status != 2 && status != 3)
        return;
    for (const std::string &call : fake.calls) {
        if (!IsRegistrationChange(call))
            continue;
        // A name without a listed result answers 0, so a missing entry counts as a successful
        // removal. If the removal is listed with another negative code, status 2 or 3 after it
        // breaks the property, in an install too.
        const auto removal = fake.conduitManager.results.find("CmRemoveConduitByCreatorID");
        const bool removed = removal == fake.conduitManager.results.end() || removal->second >= 0 ||
                             removal->second == ERR_CM_NOT_INSTALLED;
        if (uninstall || call.rfind("CmRemove", 0) != 0 || !removed)
            Fail("status 2 or 3 only before the failing operation changed anything",
                 std::to_string(status) + " after " + call);
    }
}

void CheckOutcome(int status, const std::string &output, const FakeOperatingSystem &fake, bool silent)
{
    if (status < -1 || status > 3)
        Fail("exit status", std::to_string(status));
    // The comparison is with the whole output, so a successful run may print nothing besides its
    // one line.
    const bool printedSuccess = output == INSTALLED_LINE || output == UNINSTALLED_LINE;
    if ((status == 0) != printedSuccess)
        Fail("success line exactly on success", std::to_string(status) + " with '" + output + "'");
    // Status -1 is neither success nor failure here: it must show no box and print no success
    // line.
    const bool failed = status > 0;
    if (fake.boxes.size() != (failed && !silent ? 1u : 0u))
        Fail("one box for a failure", std::to_string(fake.boxes.size()) + " boxes, status " + std::to_string(status));
    // A silent run puts its message on standard error, any other run in the box. The test for an
    // empty list keeps boxes[0] from being read when no box was shown.
    const std::string shown = silent ? fake.errors : fake.boxes.empty() ? "" : fake.boxes[0].text;
    if (status == 2 && shown != "Error: HotSync in progress!\n")
        Fail("busy status only for a synchronisation", shown);
}

} // namespace

// libFuzzer calls this many times in one process, so the fake is reset before anything is
// arranged. The arranging functions draw from one stream: changing their order or their draws
// changes what saved inputs mean.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    ResetFake();
    FakeOperatingSystem &fake = Fake();
    ArrangeLibraries(input, fake);
    ArrangeManager(input, fake.hotSync);
    const std::vector<std::string> arguments = ArrangeArguments(input, fake);
    ArrangeWorldChanges(input, fake);
    // The run changes the fake's manager, so CheckManager needs a copy taken before it.
    const FakeHotSyncManager before = fake.hotSync;
    const std::string &written = fake.conduitManager.execPath;
    // This is the most the tool can read of the answer: up to the first null byte, or 260
    // characters. A text of 300 without a null byte is cut to its first 260.
    const std::string answer = written.substr(0, std::min(written.find('\0'), PATH_TEXT_LENGTH));

    std::vector<const char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(argument.c_str());
    // As in a C main, a null pointer follows the last argument and is not counted. The pointers
    // refer to strings in arguments, which must stay unchanged until the run ends.
    argv.push_back(nullptr);
    const int status = RunTarnset(static_cast<int>(arguments.size()), argv.data());

    CheckPaths(fake, answer);
    CheckManager(fake, before.running, before);
    // Silence takes exactly two arguments with "/s" first: "tarnset /s /u" is silent, "tarnset /s"
    // alone is not.
    const bool silent = arguments.size() == 3 && arguments[1] == "/s";
    CheckOutcome(status, fake.output, fake, silent);
    CheckNoChangeBeforeARefusal(status, fake, arguments.back() == "/u");
    return 0;
}
