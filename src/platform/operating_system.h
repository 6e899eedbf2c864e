// The only way the tool reaches the operating system. One implementation is
// linked in: Windows, a POSIX stand-in for native builds, or the test fake.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr char PATH_SEPARATOR = '/';
#endif

// Windows' MAX_PATH: the longest path its calls take, the terminator
// counted. The tool's path texts are made from it, and the build reads it
// here for the example installers' limits.
constexpr size_t WINDOWS_MAX_PATH = 260;

// MAX_PATH characters plus the terminator.
constexpr size_t PATH_TEXT_LENGTH = WINDOWS_MAX_PATH;
using PathText = char[PATH_TEXT_LENGTH + 1];

using LibraryHandle = void *;
using WindowHandle = void *;
using EntryPoint = void (*)();

// A handle, or nullptr when the file is missing or cannot be loaded.
LibraryHandle LoadLibraryAtPath(const char *path);
// nullptr when the library has no entry point of that name.
EntryPoint ResolveEntryPoint(LibraryHandle library, const char *name);
void ReleaseLibrary(LibraryHandle library);

// False when the current directory cannot be read or does not fit.
bool ReadCurrentDirectory(PathText &directory);
// True when any directory entry exists under that path.
bool PathEntryExists(const char *path);
void PauseMilliseconds(uint32_t milliseconds);

// The tool's output, each text written out at once, so that a line printed
// before a box is seen before it.
void WriteStandardOutput(const char *text);
void WriteStandardError(const char *text);

// The window with keyboard focus in this thread, or nullptr.
WindowHandle FocusedWindow();
// Modal; returns once the user has dismissed the box.
void ShowMessageBox(WindowHandle owner, const char *text, const char *caption, uint32_t style);
