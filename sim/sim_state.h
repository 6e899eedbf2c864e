// The simulated HotSync install's state: registrations and the HotSync
// Manager, kept in a readable text file that every copy of the simulated
// libraries and the hotsync-sim tool share. Change it only under SimStateLock.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "sim_files.h"

struct SimRegistration {
    int32_t conduitType = 0;
    // name, directory, file, remote, module, priority, info, integrate
    std::map<std::string, std::string> values;
};

// A close or start that is requested but never happens; "never" in the
// state file and after "set".
constexpr int SIM_CHECKS_NEVER = -1;
constexpr int SIM_MAX_CHECKS = 1000;

// A close or start of the HotSync Manager under way.
enum class SimPendingChange { None, Close, Start };

// How CmGetHotSyncExecPath answers. Normal: the path, terminated, and its
// length. Unterminated: the whole buffer filled, no terminator. Partial: the
// path's characters only, no terminator. Claims5000, ClaimsMinus1: the path,
// but that length reported.
enum class SimExecPathAnswer { Normal, Unterminated, Partial, Claims5000, ClaimsMinus1 };

// Whether HsGetSyncStatus writes its status word; Unwritten misbehaves.
enum class SimSyncStatusAnswer { Written, Unwritten };

struct SimState {
    bool running = true;
    bool syncing = false;
    // The status checks a synchronisation in progress is still seen by; it
    // ends after the last (never: it lasts until set otherwise).
    int syncChecks = SIM_CHECKS_NEVER;
    int closeChecks = 1;
    int startChecks = 1;
    SimPendingChange pending = SimPendingChange::None;
    // The checks the pending change still takes.
    int pendingChecks = 0;
    // Misbehaviours for testing callers.
    SimExecPathAnswer execPathAnswer = SimExecPathAnswer::Normal;
    SimSyncStatusAnswer syncStatusAnswer = SimSyncStatusAnswer::Written;
    // What the simulated Conduit Manager does besides its work whenever it
    // serves CmRemoveConduitByCreatorID: delete this file (none when empty),
    // and start a synchronisation, which shows once the manager runs again.
    std::string removalDeletes;
    bool removalStartsSync = false;
    bool journal = false;
    // Entry point name -> the code it answers instead of doing its work.
    std::map<std::string, int32_t> failures;
    std::map<std::string, SimRegistration> registrations;
};

constexpr const char SIM_STATE_FILE[] = "hotsync-state.txt";
constexpr const char SIM_JOURNAL_FILE[] = "hotsync-journal.log";
// Names the simulated HotSync directory for the simulated libraries.
constexpr const char SIM_DIRECTORY_VARIABLE[] = "HOTSYNC_SIM_DIR";

bool IsSimEntryPoint(const std::string &name);
// A whole decimal number within [low, high], nothing before or after it.
bool ParseSimNumber(const std::string &text, long long low, long long high, long long &number);
// What the state file can hold: a creator ID is four printable characters
// that cannot close its section header; a value is one line.
bool IsStorableCreator(const char *creator);
bool IsStorableValue(const char *value);

// False, with a reason, when the file is missing, unreadable, cut short or
// holds anything the writer would not have written.
bool LoadSimState(const std::string &directory, SimState &state, std::string &error);
// Writes this process's own temporary file and moves it over the state.
bool SaveSimState(const std::string &directory, const SimState &state, std::string &error);
bool AppendJournal(const std::string &directory, const std::string &line, std::string &error);
