#include "sim_lock.h"

#include "sim_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

#ifdef _WIN32

bool SimStateLock::Acquire(const std::string &directory, std::string &error)
{
    const std::string path = SimPath(directory, SIM_LOCK_FILE);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot open the lock " + path + ": " + LastWindowsErrorReason();
        return false;
    }
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        error = "cannot lock " + path + ": " + LastWindowsErrorReason();
        CloseHandle(file);
        return false;
    }
    file_ = file;
    return true;
}

SimStateLock::~SimStateLock()
{
    if (file_ == nullptr)
        return;
    OVERLAPPED whole{};
    UnlockFileEx(file_, 0, 1, 0, &whole);
    CloseHandle(file_);
}

#else

bool SimStateLock::Acquire(const std::string &directory, std::string &error)
{
    const std::string path = SimPath(directory, SIM_LOCK_FILE);
    int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        error = "cannot open the lock " + path + ": " + LastErrorReason();
        return false;
    }
    int locked = 0;
    while ((locked = flock(file, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        error = "cannot lock " + path + ": " + LastErrorReason();
        close(file);
        return false;
    }
    file_ = file;
    return true;
}

SimStateLock::~SimStateLock()
{
    if (file_ >= 0)
        close(file_);
}

#endif
