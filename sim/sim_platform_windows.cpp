/*
 * Wraps the ANSI Windows API and the C runtime for the program's file, directory, path and locking
 * needs. Functions with a reason or error parameter return false on failure and fill it from the
 * thread's last Windows error or, for _mkdir, from errno. LockFileExclusively passes its open
 * handle to the caller, who ends both the lock and the handle through UnlockFile.
 */
#include "sim_platform.h"

#include <windows.h>

#include <direct.h>

#include <cerrno>

#include "sim_files.h"

const char SIM_PATH_SEPARATOR = '\\';

namespace {

// The reason for the last failed Windows call (GetLastError), as Windows words it.
std::string LastWindowsErrorReason()
{
    // Read before anything else, since a later call may overwrite the thread's last error.
    const DWORD code = GetLastError();
    char text[512] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  sizeof text, nullptr);
    // "Access is denied." plus its line break becomes "Access is denied", which fits inside a
    // longer message.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.'))
        text[--length] = '\0';
    return length > 0 ? text : "error " + std::to_string(code);
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

} // namespace

bool FindFile(const std::string &path, std::string &reason)
{
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    reason = LastWindowsErrorReason();
    return false;
}

bool MoveFileOver(const std::string &from, const std::string &to, std::string &error)
{
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
        return true;
    error = "cannot replace " + to + ": " + LastWindowsErrorReason();
    return false;
}

bool MakeDirectory(const std::string &directory, std::string &error)
{
    if (_mkdir(directory.c_str()) == 0 || errno == EEXIST)
        return true;
    error = "cannot create the directory " + directory + ": " + LastErrorReason();
    return false;
}

// Compares absolute spellings without regard to case, so neither directory has to exist.
bool IsSameDirectory(const std::string &first, const std::string &second)
{
    char fullFirst[MAX_PATH + 1] = "", fullSecond[MAX_PATH + 1] = "";
    if (GetFullPathNameA(first.c_str(), MAX_PATH, fullFirst, nullptr) == 0 ||
        GetFullPathNameA(second.c_str(), MAX_PATH, fullSecond, nullptr) == 0)
        return false;
    return lstrcmpiA(WithoutTrailingSeparators(fullFirst).c_str(), WithoutTrailingSeparators(fullSecond).c_str()) == 0;
}

unsigned long CurrentProcessId()
{
    return GetCurrentProcessId();
}

std::string ProgramDirectory()
{
    char path[MAX_PATH + 1] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string text = path;
    const size_t separator = text.find_last_of(SIM_PATH_SEPARATOR);
    return separator == std::string::npos ? "." : text.substr(0, separator);
}

std::string ThisModulePath()
{
    HMODULE module = nullptr;
    char path[MAX_PATH + 1] = "";
    // The function's own address finds the module holding this code, which may be a DLL; the
    // reference count is untouched, so nothing is to be freed.
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&ThisModulePath), &module))
        GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

bool LockFileExclusively(const std::string &path, SimLockFile &file, std::string &error)
{
    // Full sharing lets other processes open the file too, so they wait in LockFileEx instead of
    // failing here.
    HANDLE opened =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        error = "cannot open the lock " + path + ": " + LastWindowsErrorReason();
        return false;
    }
    OVERLAPPED whole{};
    // Blocks until granted, as LOCKFILE_FAIL_IMMEDIATELY is absent. The lock covers one byte at
    // offset 0, and UnlockFile must name the same range.
    if (!LockFileEx(opened, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        error = "cannot lock " + path + ": " + LastWindowsErrorReason();
        CloseHandle(opened);
        return false;
    }
    file = reinterpret_cast<SimLockFile>(opened);
    return true;
}

void UnlockFile(SimLockFile file)
{
    HANDLE opened = reinterpret_cast<HANDLE>(file);
    OVERLAPPED whole{};
    UnlockFileEx(opened, 0, 1, 0, &whole);
    CloseHandle(opened);
}
