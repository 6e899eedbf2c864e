#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "hotsync_scene.h"
#include "hotsync/hotsync_directory.h"
#include "hotsync/library_loading.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class GetHotSyncDirectoryTest : public HotSyncSceneTest {
protected:
    OutcomeCode Query()
    {
        length = PATH_TEXT_LENGTH;
        return GetHotSyncDirectory(ConduitManagerLibrary{FakeHandleOf(INSTALLER_CONDMGR)}, directory,
                                   length)
            .code;
    }
    PathText directory;
    int32_t length = 0;
};

struct ExecPathCase {
    const char *execPath;
    const char *directory;
};

TEST_F(GetHotSyncDirectoryTest, CutsOnlyALowerCaseExePathAtItsLastSeparator)
{
    const ExecPathCase cases[] = {
        {"/hotsync/HotSync.exe", "/hotsync"},
        {"/tools.exe.d/hotsync/HotSync.exe", "/tools.exe.d/hotsync"},
        {"/hotsync/HOTSYNC.EXE", "/hotsync/HOTSYNC.EXE"},
        {"HotSync.exe", "HotSync.exe"},
        {"/hotsync/bin", "/hotsync/bin"},
    };
    for (const ExecPathCase &example : cases) {
        Fake().conduitManager.execPath = NativePath(example.execPath);
        ASSERT_EQ(Query(), 0) << example.execPath;
        EXPECT_EQ(std::string(directory), NativePath(example.directory)) << example.execPath;
        EXPECT_EQ(length, static_cast<int32_t>(std::strlen(example.directory))) << example.execPath;
    }
    EXPECT_EQ(CountCalls("CmGetHotSyncExecPath(260)"), std::size(cases));
}

TEST_F(GetHotSyncDirectoryTest, MissingEntryPointOrFailureCodeIsReturned)
{
    Fake().conduitManager.results["CmGetHotSyncExecPath"] = -1006;
    EXPECT_EQ(Query(), -1006);
    Fake().missingEntryPoints.insert("CmGetHotSyncExecPath");
    EXPECT_EQ(Query(), ERR_CONDMGR_INVALID);
}

TEST_F(GetHotSyncDirectoryTest, UnterminatedAnswerWithAHugeLengthStaysInsideTheBuffer)
{
    const std::string folder = "/" + std::string(98, 'a');
    Fake().conduitManager.execPath = NativePath(folder + "/HotSync.exe" + std::string(300, 'b'));
    Fake().conduitManager.reportsOwnLength = true;
    Fake().conduitManager.reportedLength = 5000;
    ASSERT_EQ(Query(), 0);
    EXPECT_EQ(std::string(directory), NativePath(folder));
    EXPECT_EQ(length, 99);
}

TEST_F(GetHotSyncDirectoryTest, ScanStartsAtTheReportedLengthClampedAtZero)
{
    Fake().conduitManager.execPath = NativePath("/hotsync/sub/HotSync.exe");
    Fake().conduitManager.reportsOwnLength = true;
    Fake().conduitManager.reportedLength = 8;
    ASSERT_EQ(Query(), 0);
    EXPECT_EQ(std::string(directory), NativePath("/hotsync"));

    Fake().conduitManager.execPath = "hotsync.exe";
    Fake().conduitManager.reportedLength = -7;
    ASSERT_EQ(Query(), 0);
    EXPECT_EQ(std::string(directory), "hotsync.exe");
}

using LoadConduitManagerTest = HotSyncSceneTest;

TEST_F(LoadConduitManagerTest, PrefersTheHotSyncCopyAndReleasesTheInstallers)
{
    Fake().libraryFiles[HOTSYNC_CONDMGR] = FakeLibraryKind::ConduitManager;
    ConduitManagerLibrary library;
    ASSERT_EQ(LoadConduitManager(library).code, 0);
    EXPECT_EQ(library.handle, FakeHandleOf(HOTSYNC_CONDMGR));
    EXPECT_THAT(CallsStartingWith({"load", "release"}),
                ElementsAre("load " + INSTALLER_CONDMGR, "load " + HOTSYNC_CONDMGR, "release " + INSTALLER_CONDMGR));
    EXPECT_EQ(Fake().references[INSTALLER_CONDMGR], 0);
}

TEST_F(LoadConduitManagerTest, KeepsTheInstallersCopyWhenHotSyncHasNone)
{
    ConduitManagerLibrary library;
    ASSERT_EQ(LoadConduitManager(library).code, 0);
    EXPECT_EQ(library.handle, FakeHandleOf(INSTALLER_CONDMGR));
    EXPECT_THAT(CallsStartingWith({"release"}), IsEmpty());
}

TEST_F(LoadConduitManagerTest, SameDirectoryKeepsTheOneLibraryLoaded)
{
    Fake().conduitManager.execPath = NativePath("/installer/HotSync.exe");
    ConduitManagerLibrary library;
    ASSERT_EQ(LoadConduitManager(library).code, 0);
    EXPECT_EQ(library.handle, FakeHandleOf(INSTALLER_CONDMGR));
    EXPECT_EQ(Fake().references[INSTALLER_CONDMGR], 1);
}

TEST_F(LoadConduitManagerTest, CapitalExtensionIsTakenAsADirectory)
{
    Fake().conduitManager.execPath = NativePath("/hotsync/HOTSYNC.EXE");
    ConduitManagerLibrary library;
    ASSERT_EQ(LoadConduitManager(library).code, 0);
    EXPECT_THAT(CallsStartingWith({"load"}),
                ElementsAre("load " + INSTALLER_CONDMGR, "load " + NativePath("/hotsync/HOTSYNC.EXE/CondMgr.dll")));
}

TEST_F(LoadConduitManagerTest, FailuresBeforeAnyChoice)
{
    struct Case {
        const char *what;
        void (*arrange)();
        OutcomeCode expected;
    } cases[] = {
        {"no installer copy", [] { Fake().libraryFiles.erase(INSTALLER_CONDMGR); }, ERR_CONDMGR_NOT_INCLUDED},
        {"unreadable current directory", [] { Fake().currentDirectoryReadable = false; }, ERR_CONDMGR_NOT_INCLUDED},
        {"current directory too long to join",
         [] { Fake().currentDirectory = NativePath("/" + std::string(250, 'c')); }, ERR_CONDMGR_NOT_INCLUDED},
        {"no exec path query", [] { Fake().missingEntryPoints.insert("CmGetHotSyncExecPath"); }, ERR_CONDMGR_INVALID},
        {"exec path query fails", [] { Fake().conduitManager.results["CmGetHotSyncExecPath"] = -1010; }, -1010},
    };
    for (const Case &example : cases) {
        SetUpHotSyncScene();
        example.arrange();
        ConduitManagerLibrary library{reinterpret_cast<LibraryHandle>(1)};
        EXPECT_EQ(LoadConduitManager(library).code, example.expected) << example.what;
        EXPECT_EQ(library.handle, nullptr) << example.what;
        EXPECT_THAT(CallsStartingWith({"load " + HOTSYNC_DIR}), IsEmpty()) << example.what;
    }
}

TEST_F(LoadConduitManagerTest, HotSyncDirectoryTooLongToJoinCountsAsNoCopy)
{
    const std::string longDirectory = NativePath("/" + std::string(250, 'h'));
    Fake().conduitManager.execPath = longDirectory + NativePath("/HotSync.exe");
    ConduitManagerLibrary library;
    ASSERT_EQ(LoadConduitManager(library).code, 0);
    EXPECT_EQ(library.handle, FakeHandleOf(INSTALLER_CONDMGR));
    EXPECT_THAT(CallsStartingWith({"load"}), ElementsAre("load " + INSTALLER_CONDMGR));
}

using LoadHotSyncApiTest = HotSyncSceneTest;

TEST_F(LoadHotSyncApiTest, LooksInTheHotSyncDirectoryThenTheCurrentOne)
{
    HotSyncApiLibrary library;
    ASSERT_EQ(LoadHotSyncApi(library, HOTSYNC_DIR.c_str()), 0);
    EXPECT_EQ(library.handle, FakeHandleOf(HOTSYNC_HSAPI));

    Fake().libraryFiles.erase(HOTSYNC_HSAPI);
    Fake().libraryFiles[INSTALLER_HSAPI] = FakeLibraryKind::HotSyncApi;
    Fake().calls.clear();
    ASSERT_EQ(LoadHotSyncApi(library, HOTSYNC_DIR.c_str()), 0);
    EXPECT_EQ(library.handle, FakeHandleOf(INSTALLER_HSAPI));
    EXPECT_THAT(CallsStartingWith({"load"}),
                ElementsAre("load " + HOTSYNC_HSAPI, "load " + INSTALLER_HSAPI));
}

TEST_F(LoadHotSyncApiTest, FoundNowhereIsNotFound)
{
    Fake().libraryFiles.erase(HOTSYNC_HSAPI);
    HotSyncApiLibrary library;
    EXPECT_EQ(LoadHotSyncApi(library, HOTSYNC_DIR.c_str()), ERR_HSAPI_NOT_FOUND);
    EXPECT_EQ(library.handle, nullptr);
}

TEST_F(LoadHotSyncApiTest, HotSyncDirectoryTooLongToJoinIsSkipped)
{
    Fake().libraryFiles[INSTALLER_HSAPI] = FakeLibraryKind::HotSyncApi;
    const std::string longDirectory = NativePath("/" + std::string(255, 'h'));
    HotSyncApiLibrary library;
    ASSERT_EQ(LoadHotSyncApi(library, longDirectory.c_str()), 0);
    EXPECT_THAT(CallsStartingWith({"load"}), ElementsAre("load " + INSTALLER_HSAPI));
}

} // namespace
