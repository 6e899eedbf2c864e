// What the simulated platform needs of the operating system, one
// implementation per system: sim_platform_posix.cpp, sim_platform_windows.cpp.
// Every failure comes back with the system's own reason.
#pragma once

#include <cstdint>
#include <string>

// Between a folder and a file in a path: '\\' on Windows, '/' elsewhere.
extern const char SIM_PATH_SEPARATOR;

// False, with the system's reason, when nothing exists under that path.
bool FindFile(const std::string &path, std::string &reason);
// Replaces `to` with `from` in one step.
bool MoveFileOver(const std::string &from, const std::string &to, std::string &error);
bool MakeDirectory(const std::string &directory, std::string &error);
// True when both name the same existing directory, however they are written.
bool IsSameDirectory(const std::string &first, const std::string &second);
unsigned long CurrentProcessId();
// The directory that holds the running program.
std::string ProgramDirectory();
// The path of the library (or program) this code was loaded from.
std::string ThisModulePath();

// An open lock file; SIM_NO_LOCK_FILE when none is held.
using SimLockFile = intptr_t;
constexpr SimLockFile SIM_NO_LOCK_FILE = -1;
// Opens (or creates) the lock file and waits until this process holds it alone.
bool LockFileExclusively(const std::string &path, SimLockFile &file, std::string &error);
void UnlockFile(SimLockFile file);
