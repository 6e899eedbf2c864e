// Serialises changes of one simulated install across processes: every
// read-modify-write of its state, and every journal line, happens under an
// exclusive lock on a lock file beside the state.
#pragma once

#include <string>

#include "sim_platform.h"

constexpr const char SIM_LOCK_FILE[] = "hotsync-state.lock";

class SimStateLock {
public:
    SimStateLock() = default;
    SimStateLock(const SimStateLock &) = delete;
    SimStateLock &operator=(const SimStateLock &) = delete;
    ~SimStateLock();

    // Waits until this process holds the install's lock.
    bool Acquire(const std::string &directory, std::string &error);

private:
    SimLockFile file_ = SIM_NO_LOCK_FILE;
};
