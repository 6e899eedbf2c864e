/*
 * Implements the platform interface with POSIX calls, plus flock for the lock, /proc for the
 * program's path and dladdr for the module's. Failures that carry a message take it from errno
 * straight after the failing call. The two path lookups report no error and fall back to "." and
 * "?" instead. A lock is an open descriptor that passes from the locking function to its caller,
 * who must hand it back to be released.
 */
#include "sim_platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sim_files.h"

const char SIM_PATH_SEPARATOR = '/';

bool FindFile(const std::string &path, std::string &reason)
{
    struct stat entry;
    if (stat(path.c_str(), &entry) == 0)
        return true;
    reason = LastErrorReason();
    return false;
}

bool MoveFileOver(const std::string &from, const std::string &to, std::string &error)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = "cannot replace " + to + ": " + LastErrorReason();
    return false;
}

bool MakeDirectory(const std::string &directory, std::string &error)
{
    if (mkdir(directory.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    error = "cannot create the directory " + directory + ": " + LastErrorReason();
    return false;
}

bool IsSameDirectory(const std::string &first, const std::string &second)
{
    struct stat a, b;
    // Device and inode together identify a directory, so "a" and "./a" match. If either path
    // cannot be examined, the answer is false.
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

unsigned long CurrentProcessId()
{
    return static_cast<unsigned long>(getpid());
}

std::string ProgramDirectory()
{
    char path[4096] = "";
    // readlink adds no terminating zero; the zero-filled array and the byte held back supply it.
    if (readlink("/proc/self/exe", path, sizeof path - 1) < 0)
        return ".";
    const std::string text = path;
    const size_t separator = text.find_last_of(SIM_PATH_SEPARATOR);
    return separator == std::string::npos ? "." : text.substr(0, separator);
}

std::string ThisModulePath()
{
    Dl_info info{};
    // The function's own address lies in the module that contains this code, so dladdr names that
    // library rather than the program that loaded it.
    if (dladdr(reinterpret_cast<void *>(&ThisModulePath), &info) == 0 || info.dli_fname == nullptr)
        return "?";
    return info.dli_fname;
}

bool LockFileExclusively(const std::string &path, SimLockFile &file, std::string &error)
{
    const int opened = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (opened < 0) {
        error = "cannot open the lock " + path + ": " + LastErrorReason();
        return false;
    }
    int locked = 0;
    // A signal can interrupt the wait with EINTR, which is no refusal, so the lock is requested
    // again.
    while ((locked = flock(opened, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        error = "cannot lock " + path + ": " + LastErrorReason();
        close(opened);
        return false;
    }
    file = opened;
    return true;
}

void UnlockFile(SimLockFile file)
{
    // Closing the descriptor gives up the flock lock with it; the lock file itself stays on disk
    // for the next holder.
    close(static_cast<int>(file));
}
