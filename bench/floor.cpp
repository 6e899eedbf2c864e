// The benchmark's floor: the library calls of a full install run, with the
// HotSync Manager closing and starting at the first check, in the order the
// tool makes them, and nothing else: no checks, no paths built, no messages.
//   bench_floor INSTALLER_CONDMGR HOTSYNC_CONDMGR HOTSYNC_HSAPI DLL_PATH
#include <dlfcn.h>

#include "hotsync/hotsync_interface.h"
#include "platform/operating_system.h"

// The header's declaration serves only for its type: decltype gives the pointer type, and dlsym
// the address in the library whose handle is passed, so one name can be called in either copy of a
// library.
#define CALL(library, Name) reinterpret_cast<decltype(&::Name)>(dlsym((library), #Name))

namespace {

const char *installerConduitManager, *hotSyncConduitManager, *hotSyncApi;

void AskExecPath(void *conduitManager)
{
    PathText path;
    int32_t length = PATH_TEXT_LENGTH;
    CALL(conduitManager, CmGetHotSyncExecPath)(path, &length);
}

void *LoadConduitManager()
{
    void *installerCopy = dlopen(installerConduitManager, RTLD_NOW | RTLD_LOCAL);
    AskExecPath(installerCopy);
    // The second copy is opened while the first is still loaded; the handle returned stays open
    // for the caller's later lookups.
    void *hotSyncCopy = dlopen(hotSyncConduitManager, RTLD_NOW | RTLD_LOCAL);
    dlclose(installerCopy);
    return hotSyncCopy;
}

void *LoadHotSyncApi(void *conduitManager)
{
    AskExecPath(conduitManager);
    return dlopen(hotSyncApi, RTLD_NOW | RTLD_LOCAL);
}

// The replies are dropped, so the sequence is the same whatever the library answers: no wait and
// no early exit.
void Suspend(void *api)
{
    uint32_t status = 0;
    CALL(api, HsCheckApiStatus)();
    CALL(api, HsCheckApiStatus)();
    CALL(api, HsGetSyncStatus)(&status);
    CALL(api, HsCheckApiStatus)();
    CALL(api, HsSetAppStatus)(0, 0);
    CALL(api, HsCheckApiStatus)();
}

void Resume(void *api)
{
    CALL(api, HsCheckApiStatus)();
    CALL(api, HsSetAppStatus)(1, 0);
    CALL(api, HsCheckApiStatus)();
}

void Remove()
{
    void *conduitManager = LoadConduitManager();
    auto remove = CALL(conduitManager, CmRemoveConduitByCreatorID);
    void *api = LoadHotSyncApi(conduitManager);
    Suspend(api);
    remove("Qzvk");
    Resume(api);
}

void Install(const char *dllPath)
{
    void *cm = LoadConduitManager();
    // The addresses are looked up before Suspend, so that only the registration calls themselves
    // stand between Suspend and Resume.
    auto install = CALL(cm, CmInstallCreator);
    auto setModule = CALL(cm, CmSetCreatorModule);
    auto setDirectory = CALL(cm, CmSetCreatorDirectory);
    auto setFile = CALL(cm, CmSetCreatorFile);
    auto setRemote = CALL(cm, CmSetCreatorRemote);
    auto setName = CALL(cm, CmSetCreatorName);
    auto setPriority = CALL(cm, CmSetCreatorPriority);
    auto setInfo = CALL(cm, CmSetCreatorInfo);
    auto setIntegrate = CALL(cm, CmSetCreatorIntegrate);
    void *api = LoadHotSyncApi(cm);
    Suspend(api);
    // This must precede the setters: the simulated library answers ERR_CM_NOT_INSTALLED to a
    // setter whose creator has no registration yet.
    install("Qzvk", 1);
    setName("Qzvk", dllPath);
    setDirectory("Qzvk", "Tarnvale");
    setFile("Qzvk", "TarnvaleData.csv");
    setRemote("Qzvk", "TarnvaleData");
    setModule("Qzvk", "Tarnvale");
    setPriority("Qzvk", 2);
    setInfo("Qzvk", "");
    setIntegrate("Qzvk", 0);
    Resume(api);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    installerConduitManager = argv[1];
    hotSyncConduitManager = argv[2];
    hotSyncApi = argv[3];
    // Removal first frees the creator ID, which the simulated CmInstallCreator refuses with
    // ERR_CM_CREATOR_IN_USE while it is registered.
    Remove();
    Install(argv[4]);
    return 0;
}
