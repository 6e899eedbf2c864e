// Native stand-in for Windows: libraries are ELF shared objects under the
// Windows file names, and the warning box is a line on standard error.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/operating_system.h"

LibraryHandle LoadLibraryAtPath(const char *path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

EntryPoint ResolveEntryPoint(LibraryHandle library, const char *name)
{
    return reinterpret_cast<EntryPoint>(dlsym(library, name));
}

void ReleaseLibrary(LibraryHandle library)
{
    dlclose(library);
}

bool ReadCurrentDirectory(PathText &directory)
{
    return getcwd(directory, sizeof directory) != nullptr;
}

bool PathEntryExists(const char *path)
{
    struct stat entry;
    return lstat(path, &entry) == 0;
}

void PauseMilliseconds(uint32_t milliseconds)
{
    timespec pause{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

WindowHandle FocusedWindow()
{
    return nullptr;
}

void ShowMessageBox(WindowHandle, const char *text, const char *caption, uint32_t)
{
    std::fprintf(stderr, "%s: %s", caption, text);
    std::fflush(stderr);
}
