/*
 * Ties the install's exclusive file lock to an object's lifetime, releasing it on destruction.
 */
#include "sim_lock.h"

#include "sim_files.h"

bool SimStateLock::Acquire(const std::string &directory, std::string &error)
{
    return LockFileExclusively(SimPath(directory, SIM_LOCK_FILE), file_, error);
}

SimStateLock::~SimStateLock()
{
    if (file_ != SIM_NO_LOCK_FILE)
        UnlockFile(file_);
}
