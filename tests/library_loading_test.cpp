/*
 * Checks which copies of CondMgr.dll and HsApi.dll are chosen, and that nothing is loaded from
 * anywhere else on the way. The Conduit Manager's answer to the path query is turned into the
 * HotSync directory. LoadConduitManager puts that query to the installer's copy and prefers a copy
 * in the directory it names; FindHotSyncApi then asks the chosen copy again and looks in the
 * HotSync directory before the current one. The recorded loads and releases are compared in order,
 * and a path too long to join must lead to no load at all.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "hotsync_scene.h"
#include "hotsync/hotsync_directory.h"
#include "hotsync/library_loading.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

class GetHotSyncDirectoryTest : public HotSyncSceneTest {
protected:
    OutcomeCode Query()
    {
        // The handle is made without a load, so these tests cover the query and the cutting of its
        // answer, apart from any search for a library.
        return GetHotSyncDirectory(ConduitManagerLibrary{FakeHandleOf(INSTALLER_CONDMGR)}, directory).code;
    }
    PathText directory;
};

TEST_F(GetHotSyncDirectoryTest, CutsOnlyALowerCaseExePathAtTheLastSeparatorBeforeTheReportedLength)
{
    // The marker has to be a value no row reports as a length; -1 or another small negative number
    // would be easy to confuse with the row that reports -7.
    constexpr int32_t OWN = INT32_MIN; // the path's own length
    // With a reported length of 8, the search in "/hotsync/sub/HotSync.exe" starts at character 8,
    // the '/' after "/hotsync", so "sub" is dropped as well. A bare "HotSync.exe" has no separator
    // to cut at and stays whole, and a negative length does no harm there.
    struct Case {
        const char *execPath;
        int32_t reportedLength;
        const char *directory;
    } cases[] = {
        {"/hotsync/HotSync.exe", OWN, "/hotsync"},
        {"/tools.exe.d/hotsync/HotSync.exe", OWN, "/tools.exe.d/hotsync"},
        {"/hotsync/HOTSYNC.EXE", OWN, "/hotsync/HOTSYNC.EXE"},
        {"HotSync.exe", OWN, "HotSync.exe"},
        {"/hotsync/bin", OWN, "/hotsync/bin"},
        {"/hotsync/sub/HotSync.exe", 8, "/hotsync"},
        {"hotsync.exe", -7, "hotsync.exe"},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        Fake().conduitManager.execPath = NativePath(example.execPath);
        Fake().conduitManager.reportsOwnLength = example.reportedLength != OWN;
        Fake().conduitManager.reportedLength = example.reportedLength;
        ASSERT_EQ(Query(), 0) << example.execPath;
        EXPECT_EQ(std::string(directory), NativePath(example.directory)) << example.execPath;
        // The length passed is 260, one less than the buffer's 261 bytes, which leaves room for
        // the terminator.
        EXPECT_THAT(CallsStartingWith({"Cm"}), ElementsAre("CmGetHotSyncExecPath(260)")) << example.execPath;
    }
}

TEST_F(GetHotSyncDirectoryTest, MissingEntryPointOrFailureCodeIsReturned)
{
    Fake().conduitManager.results["CmGetHotSyncExecPath"] = -1006;
    EXPECT_EQ(Query(), -1006);
    // The failure code set above is still listed, but an entry point that is missing is never
    // called, so the other error comes back.
    Fake().missingEntryPoints.insert("CmGetHotSyncExecPath");
    EXPECT_EQ(Query(), ERR_CONDMGR_INVALID);
}

TEST_F(GetHotSyncDirectoryTest, UnterminatedAnswerWithAHugeLengthStaysInsideTheBuffer)
{
    // The folder has 99 characters and "/HotSync.exe" 12 more, so ".exe" ends at 111 and is
    // followed by filler up to the 260 written. It is recognised in the middle of the text, and
    // the cut falls at character 99 although the reported length of 5000 points far outside the
    // buffer.
    const std::string folder = "/" + std::string(98, 'a');
    Fake().conduitManager.execPath = NativePath(folder + "/HotSync.exe" + std::string(300, 'b'));
    Fake().conduitManager.reportsOwnLength = true;
    Fake().conduitManager.reportedLength = 5000;
    ASSERT_EQ(Query(), 0);
    EXPECT_EQ(std::string(directory), NativePath(folder));
}

// A library that fills all 261 bytes, ignoring the length it was given: the
// last byte is the terminator's, so the ".exe" it wrote there is not seen.
TEST_F(GetHotSyncDirectoryTest, AnAnswerFillingTheWholeBufferIsCutAt260)
{
    // "/hotsync/" has 9 characters and ".exe" 4, so 248 fillers make 261. Once the last byte is
    // given to the terminator the text ends in ".ex", so it is not cut at a separator.
    const std::string written = NativePath("/hotsync/" + std::string(261 - 9 - 4, 'x') + ".exe");
    ASSERT_EQ(written.size(), 261u);
    Fake().conduitManager.execPath = written;
    Fake().conduitManager.writesTerminator = false;
    Fake().conduitManager.ignoresLength = true;
    ASSERT_EQ(Query(), 0);
    EXPECT_EQ(std::string(directory), written.substr(0, 260));
}

using LoadConduitManagerTest = HotSyncSceneTest;

TEST_F(LoadConduitManagerTest, ChoosesTheHotSyncCopyWhenThereIsOne)
{
    // A load that finds no library is recorded too, which is why the second row lists both places.
    // In the first row the installer's copy is released only after the other has been loaded, so
    // there is a usable library at each moment.
    struct Case {
        const char *what;
        const char *execPath;
        bool hotSyncCopy;
        std::string chosen;
        std::vector<std::string> loads;
    } cases[] = {
        {"HotSync's own copy; the installer's is released",
         "/hotsync/HotSync.exe",
         true,
         HOTSYNC_CONDMGR,
         {"load " + INSTALLER_CONDMGR, "load " + HOTSYNC_CONDMGR, "release " + INSTALLER_CONDMGR}},
        {"no copy in the HotSync directory",
         "/hotsync/HotSync.exe",
         false,
         INSTALLER_CONDMGR,
         {"load " + INSTALLER_CONDMGR, "load " + HOTSYNC_CONDMGR}},
        {"capital extension: the whole path taken as a directory",
         "/hotsync/HOTSYNC.EXE",
         true,
         INSTALLER_CONDMGR,
         {"load " + INSTALLER_CONDMGR, "load " + NativePath("/hotsync/HOTSYNC.EXE/CondMgr.dll")}},
        {"HotSync directory too long to join", nullptr, true, INSTALLER_CONDMGR, {"load " + INSTALLER_CONDMGR}},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        // The path built for a null execPath has 263 characters, of which 260 are written. That
        // loses the ".exe", so all 260 are taken as the directory, and no separator and file name
        // fit behind it.
        Fake().conduitManager.execPath = example.execPath != nullptr
                                             ? NativePath(example.execPath)
                                             : NativePath("/" + std::string(250, 'h') + "/HotSync.exe");
        if (example.hotSyncCopy)
            Fake().libraryFiles[HOTSYNC_CONDMGR] = FakeLibraryKind::ConduitManager;
        ConduitManagerLibrary library;
        ASSERT_EQ(LoadConduitManager(library).code, 0) << example.what;
        EXPECT_EQ(library.handle, FakeHandleOf(example.chosen)) << example.what;
        EXPECT_THAT(CallsStartingWith({"load", "release"}), ElementsAreArray(example.loads)) << example.what;
    }
}

TEST_F(LoadConduitManagerTest, SameDirectoryKeepsTheOneLibraryLoaded)
{
    Fake().conduitManager.execPath = NativePath("/installer/HotSync.exe");
    ConduitManagerLibrary library;
    ASSERT_EQ(LoadConduitManager(library).code, 0);
    EXPECT_EQ(library.handle, FakeHandleOf(INSTALLER_CONDMGR));
    // Loads minus releases must come to 1: a second load of the same file is acceptable only if it
    // is released again.
    EXPECT_EQ(Fake().references[INSTALLER_CONDMGR], 1);
}

// Only the installer's copy is tried, and with an unreadable current
// directory nothing at all: a bare name would be looked for along Windows'
// search path, where anyone's CondMgr.dll may lie.
TEST_F(LoadConduitManagerTest, FailuresBeforeAnyChoice)
{
    // arrange is a plain function pointer, so its lambdas capture nothing and reach the fake
    // through Fake(). It runs after the new scene, which would otherwise undo it.
    struct Case {
        const char *what;
        void (*arrange)();
        OutcomeCode expected;
        std::vector<std::string> loads;
    } cases[] = {
        {"no installer copy",
         [] { Fake().libraryFiles.erase(INSTALLER_CONDMGR); },
         ERR_CONDMGR_NOT_INCLUDED,
         {"load " + INSTALLER_CONDMGR}},
        {"unreadable current directory", [] { Fake().currentDirectoryReadable = false; }, ERR_CONDMGR_NOT_INCLUDED, {}},
        {"no exec path query",
         [] { Fake().missingEntryPoints.insert("CmGetHotSyncExecPath"); },
         ERR_CONDMGR_INVALID,
         {"load " + INSTALLER_CONDMGR}},
        {"exec path query fails",
         [] { Fake().conduitManager.results["CmGetHotSyncExecPath"] = -1010; },
         -1010,
         {"load " + INSTALLER_CONDMGR}},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        example.arrange();
        ConduitManagerLibrary library;
        EXPECT_EQ(LoadConduitManager(library).code, example.expected) << example.what;
        // In the two rows where the query fails, the list also shows that no copy from a HotSync
        // directory is tried without an answer.
        EXPECT_THAT(CallsStartingWith({"load"}), ElementsAreArray(example.loads)) << example.what;
    }
}

// The current directory, a separator and "CondMgr.dll" fit in 260
// characters up to a directory of 248.
TEST_F(LoadConduitManagerTest, TheInstallersCopyIsFoundUpTo260Characters)
{
    for (size_t length : {248u, 249u}) {
        SetUpHotSyncScene();
        const std::string current = NativePath("/" + std::string(length - 1, 'c'));
        const std::string installerCopy = current + PATH_SEPARATOR + "CondMgr.dll";
        Fake().currentDirectory = current;
        // The copy exists at both lengths, so at 249 only the length can keep it from being
        // loaded.
        Fake().libraryFiles[installerCopy] = FakeLibraryKind::ConduitManager;
        ConduitManagerLibrary library;
        const bool fits = length == 248;
        EXPECT_EQ(LoadConduitManager(library).code, fits ? 0 : ERR_CONDMGR_NOT_INCLUDED) << length;
        EXPECT_EQ(CountCalls("load " + installerCopy), fits ? 1u : 0u) << length;
    }
}

class FindHotSyncApiTest : public HotSyncSceneTest {
protected:
    // The query goes to the installer's copy without loading it, so the recorded loads are those
    // of the search for HsApi.dll alone.
    Outcome Find() { return FindHotSyncApi(ConduitManagerLibrary{FakeHandleOf(INSTALLER_CONDMGR)}, library); }
    HotSyncApiLibrary library{nullptr};
};

// Not found, no handle comes back; and an unreadable current directory is
// not searched by a bare name either.
TEST_F(FindHotSyncApiTest, LooksInTheHotSyncDirectoryThenTheCurrentOne)
{
    // The expected value is a whole Outcome because its source is compared as well as its code. An
    // empty chosen path stands for a null handle. The last field has a default, so only the row
    // with the unreadable directory gives it.
    struct Case {
        const char *what;
        bool inHotSync;
        bool inInstaller;
        const char *execPath;
        Outcome expected;
        std::string chosen;
        std::vector<std::string> loads;
        bool currentDirectoryReadable = true;
    } cases[] = {
        {"HotSync directory",
         true,
         true,
         "/hotsync/HotSync.exe",
         ToolOutcome(0),
         HOTSYNC_HSAPI,
         {"load " + HOTSYNC_HSAPI}},
        {"current directory",
         false,
         true,
         "/hotsync/HotSync.exe",
         ToolOutcome(0),
         INSTALLER_HSAPI,
         {"load " + HOTSYNC_HSAPI, "load " + INSTALLER_HSAPI}},
        {"HotSync directory too long to join",
         true,
         true,
         nullptr,
         ToolOutcome(0),
         INSTALLER_HSAPI,
         {"load " + INSTALLER_HSAPI}},
        {"nowhere",
         false,
         false,
         "/hotsync/HotSync.exe",
         ToolOutcome(ERR_HSAPI_NOT_FOUND),
         "",
         {"load " + HOTSYNC_HSAPI, "load " + INSTALLER_HSAPI}},
        {"not in the HotSync directory, current directory unreadable",
         false,
         true,
         "/hotsync/HotSync.exe",
         ToolOutcome(ERR_HSAPI_NOT_FOUND),
         "",
         {"load " + HOTSYNC_HSAPI},
         false},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        // A null execPath again gives a path longer than 260. Even the 256 characters before its
        // file name would leave no room for "/HsApi.dll", which takes 10, so the HotSync directory
        // is passed over and the current one is tried at once.
        Fake().conduitManager.execPath = example.execPath != nullptr
                                             ? NativePath(example.execPath)
                                             : NativePath("/" + std::string(255, 'h') + "/HotSync.exe");
        if (!example.inHotSync)
            Fake().libraryFiles.erase(HOTSYNC_HSAPI);
        if (example.inInstaller)
            Fake().libraryFiles[INSTALLER_HSAPI] = FakeLibraryKind::HotSyncApi;
        Fake().currentDirectoryReadable = example.currentDirectoryReadable;
        // Whatever the handle held before must not come back.
        library.handle = FakeHandleOf(INSTALLER_CONDMGR);
        const Outcome outcome = Find();
        EXPECT_EQ(outcome.code, example.expected.code) << example.what;
        EXPECT_EQ(outcome.source, example.expected.source) << example.what;
        EXPECT_EQ(library.handle, example.chosen.empty() ? nullptr : FakeHandleOf(example.chosen)) << example.what;
        EXPECT_THAT(CallsStartingWith({"load"}), ElementsAreArray(example.loads)) << example.what;
    }
}

// The chosen CondMgr.dll is asked again, and its answer is the one that
// counts, even where it differs from the installer's copy's.
TEST_F(FindHotSyncApiTest, TheChosenCopysAnswerDecides)
{
    Fake().libraryFiles[HOTSYNC_CONDMGR] = FakeLibraryKind::ConduitManager;
    const std::string elsewhere = NativePath("/elsewhere/HsApi.dll");
    Fake().libraryFiles[elsewhere] = FakeLibraryKind::HotSyncApi;
    // Both copies answer from the same fake, so a difference between them is made by counting: the
    // first query comes from LoadConduitManager, the second from FindHotSyncApi. The change is
    // made before the fake answers, so the second query already gets the new path.
    Fake().beforeAnswer = [](const std::string &entryPoint) {
        if (entryPoint == "CmGetHotSyncExecPath" && CountCalls("CmGetHotSyncExecPath(260)") == 2)
            Fake().conduitManager.execPath = NativePath("/elsewhere/HotSync.exe");
    };
    ConduitManagerLibrary conduitManager;
    ASSERT_EQ(LoadConduitManager(conduitManager).code, 0);
    ASSERT_EQ(FindHotSyncApi(conduitManager, library).code, 0);
    EXPECT_EQ(library.handle, FakeHandleOf(elsewhere));
}

TEST_F(FindHotSyncApiTest, TheChosenCopysFailureIsTheHotSyncPathQuerys)
{
    Fake().beforeAnswer = [](const std::string &entryPoint) {
        // The first query still succeeds, so a Conduit Manager is chosen and the failure falls in
        // FindHotSyncApi.
        if (entryPoint == "CmGetHotSyncExecPath" && CountCalls("CmGetHotSyncExecPath(260)") == 2)
            Fake().conduitManager.results["CmGetHotSyncExecPath"] = -1006;
    };
    ConduitManagerLibrary conduitManager;
    ASSERT_EQ(LoadConduitManager(conduitManager).code, 0);
    const Outcome outcome = FindHotSyncApi(conduitManager, library);
    EXPECT_EQ(outcome.code, -1006);
    // The code alone would not tell where the failure arose; the source marks it as coming from
    // the path query and not from the search for the library.
    EXPECT_EQ(outcome.source, OutcomeSource::HotSyncPathQuery);
    // A failed query ends the search: not even the current directory is tried, unlike when
    // HsApi.dll is merely absent from the HotSync directory.
    EXPECT_THAT(CallsStartingWith({"load " + HOTSYNC_HSAPI, "load " + INSTALLER_HSAPI}), IsEmpty());
}

} // namespace
