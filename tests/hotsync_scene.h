// The scene most unit tests start from: the installer's directory holds
// CondMgr.dll and the conduit DLL, the HotSync directory holds HsApi.dll, and
// the HotSync Manager runs, is idle, and closes or starts at the first check.
#pragma once

#include <gtest/gtest.h>

#include "fake_operating_system.h"

inline const std::string INSTALLER_DIR = NativePath("/installer");
inline const std::string HOTSYNC_DIR = NativePath("/hotsync");
inline const std::string CONDUIT_DIR = NativePath("/conduit");
inline const std::string INSTALLER_CONDMGR = NativePath("/installer/CondMgr.dll");
inline const std::string HOTSYNC_CONDMGR = NativePath("/hotsync/CondMgr.dll");
inline const std::string HOTSYNC_HSAPI = NativePath("/hotsync/HsApi.dll");
inline const std::string INSTALLER_HSAPI = NativePath("/installer/HsApi.dll");
inline const std::string CONDUIT_DLL = NativePath("/conduit/TarnvaleSync.dll");

inline void SetUpHotSyncScene()
{
    ResetFake();
    FakeOperatingSystem &fake = Fake();
    fake.currentDirectory = INSTALLER_DIR;
    fake.libraryFiles[INSTALLER_CONDMGR] = FakeLibraryKind::ConduitManager;
    fake.libraryFiles[HOTSYNC_HSAPI] = FakeLibraryKind::HotSyncApi;
    fake.conduitManager.execPath = NativePath("/hotsync/HotSync.exe");
    fake.existingPaths.insert(CONDUIT_DLL);
    fake.hotSync.running = true;
}

class HotSyncSceneTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpHotSyncScene(); }
};
