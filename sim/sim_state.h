// The simulated HotSync install's state: registrations and the HotSync
// Manager, kept in a readable text file that every copy of the simulated
// libraries and the hotsync-sim tool share. Change it only under SimStateLock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "sim_files.h"

struct SimRegistration {
    int32_t conduitType = 0;
    // name, directory, file, remote, module, priority, info, integrate
    std::map<std::string, std::string> values;
};

// A close or start that is requested but never happens.
constexpr int SIM_CHECKS_NEVER = -1;
constexpr int SIM_MAX_CHECKS = 1000;

// A close or start of the HotSync Manager under way.
enum class SimPendingChange { None, Close, Start };

// How CmGetHotSyncExecPath answers. Normal: the path, terminated, and its
// length. Unterminated: the whole buffer filled, no terminator. Partial: the
// path's characters only, no terminator. Claims5000, ClaimsMinus1: the path,
// but that length reported.
enum class SimExecPathAnswer { Normal, Unterminated, Partial, Claims5000, ClaimsMinus1 };

struct SimState {
    bool running = true;
    bool syncing = false;
    int closeChecks = 1;
    int startChecks = 1;
    SimPendingChange pending = SimPendingChange::None;
    // The checks the pending change still takes.
    int pendingChecks = 0;
    // Misbehaviours for testing callers.
    SimExecPathAnswer execPathAnswer = SimExecPathAnswer::Normal;
    bool syncStatusWritten = true;
    bool journal = false;
    // Entry point name -> the code it answers instead of doing its work.
    std::map<std::string, int32_t> failures;
    std::map<std::string, SimRegistration> registrations;
};

// The value of a setting as a number: a flag is 0 or 1, checks are -1 (never)
// to 1000, a choice is the index of its name.
enum class SimValueKind { Flag, Checks, Choice };

// One setting of the state, written down once: its key in the state file,
// how hotsync-sim's "set" names it, the values it takes and its help line.
struct SimSetting {
    const char *fileKey;
    // "set DIR <on> | <off>" for a flag, "set DIR <option> VALUE" otherwise;
    // nullptr where only the libraries change it.
    const char *option;
    const char *offOption;
    SimValueKind kind;
    const char *const *choices;
    size_t choiceCount;
    const char *help;
    int (*get)(const SimState &state);
    void (*put)(SimState &state, int value);
    // Set from the command line, it also drops a close or start under way.
    bool settlesPendingChange;
};

extern const SimSetting SIM_SETTINGS[];
extern const size_t SIM_SETTING_COUNT;

constexpr const char SIM_STATE_FILE[] = "hotsync-state.txt";
constexpr const char SIM_JOURNAL_FILE[] = "hotsync-journal.log";
// Names the simulated HotSync directory for the simulated libraries.
constexpr const char SIM_DIRECTORY_VARIABLE[] = "HOTSYNC_SIM_DIR";

// The name of a choice setting's value, as the state file and "set" write it.
const char *SimChoiceName(const SimSetting &setting, int value);
const char *PendingChangeName(SimPendingChange change);
const char *ExecPathAnswerName(SimExecPathAnswer answer);
// nullptr when no setting has that key in the state file.
const SimSetting *FindSimSetting(const std::string &fileKey);
// "" when the text is one of the setting's values, else the rule it breaks.
std::string ParseSimSettingValue(const SimSetting &setting, const std::string &text, int &value);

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
