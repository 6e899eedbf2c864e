// The real operating system: kernel32 and user32, 8-bit (ANSI) entry points.
#include <windows.h>

#include "platform/operating_system.h"

static_assert(WINDOWS_MAX_PATH == MAX_PATH, "the tool's path limit is the one its Windows headers give");

LibraryHandle LoadLibraryAtPath(const char *path)
{
    return LoadLibraryA(path);
}

EntryPoint ResolveEntryPoint(LibraryHandle library, const char *name)
{
    return reinterpret_cast<EntryPoint>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void ReleaseLibrary(LibraryHandle library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}

bool ReadCurrentDirectory(PathText &directory)
{
    // The result counts the terminator only when the buffer was too small.
    DWORD length = GetCurrentDirectoryA(sizeof directory, directory);
    // Zero is a failure. A path too long for the buffer yields the size it would need, at least
    // sizeof directory, so only a smaller result means a complete, terminated path.
    return length != 0 && length < sizeof directory;
}

bool PathEntryExists(const char *path)
{
    // The entry is looked up in its directory, not opened, so a file locked by another process
    // still counts, and so does a directory.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    // A search handle has its own closing call; CloseHandle does not fit it.
    FindClose(search);
    return true;
}

void PauseMilliseconds(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

WindowHandle FocusedWindow()
{
    return GetFocus();
}

void ShowMessageBox(WindowHandle owner, const char *text, const char *caption, uint32_t style)
{
    MessageBoxA(static_cast<HWND>(owner), text, caption, style);
}
