// The simulated HotSync install's state: registrations and the HotSync
// Manager, kept in a readable text file that every copy of the simulated
// libraries and the hotsync-sim tool share.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct SimRegistration {
    int32_t conduitType = 0;
    // name, directory, file, remote, module, priority, info, integrate
    std::map<std::string, std::string> values;
};

struct SimState {
    bool running = true;
    bool syncing = false;
    int closeChecks = 1;
    int startChecks = 1;
    // A close or start under way, and the checks it still takes.
    std::string pending = "none";
    int pendingChecks = 0;
    bool journal = false;
    // Entry point name -> the code it answers instead of doing its work.
    std::map<std::string, int32_t> failures;
    std::map<std::string, SimRegistration> registrations;
};

constexpr const char SIM_STATE_FILE[] = "hotsync-state.txt";
constexpr const char SIM_JOURNAL_FILE[] = "hotsync-journal.log";
// Names the simulated HotSync directory for the simulated libraries.
constexpr const char SIM_DIRECTORY_VARIABLE[] = "HOTSYNC_SIM_DIR";

#ifdef _WIN32
constexpr char SIM_SEPARATOR = '\\';
#else
constexpr char SIM_SEPARATOR = '/';
#endif

std::string SimPath(const std::string &directory, const std::string &file);

// A whole decimal number, nothing before or after it.
bool ParseSimNumber(const std::string &text, long long &number);
// What the state file can hold: a creator ID is four printable characters
// that cannot close its section header; a value is one line.
bool IsStorableCreator(const char *creator);
bool IsStorableValue(const char *value);

// False, with a reason, when the file is missing, unreadable or malformed.
bool LoadSimState(const std::string &directory, SimState &state, std::string &error);
// Writes a temporary file and renames it over the state: never a torn file.
bool SaveSimState(const std::string &directory, const SimState &state, std::string &error);

void AppendJournal(const std::string &directory, const std::string &line);
