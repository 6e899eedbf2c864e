// The settings of a simulated install, one row each: the state file, the
// "set" command, its help and the report all read these rows.
#include "sim_state.h"

#include <iterator>

namespace {

constexpr const char *PENDING_CHANGES[] = {"none", "close", "start"};
constexpr const char *EXEC_PATH_ANSWERS[] = {"normal", "unterminated", "partial", "claims-5000", "claims-minus-1"};
constexpr const char *SYNC_STATUS_ANSWERS[] = {"written", "unwritten"};

#define SIM_CHOICES(list) list, std::size(list)

} // namespace

const SimSetting SIM_SETTINGS[] = {
    {"manager.running", "running", "stopped", SimValueKind::Flag, nullptr, 0,
     "the HotSync Manager runs, or not (a pending close or start is dropped)",
     [](const SimState &state) { return int{state.running}; },
     [](SimState &state, int value) { state.running = value != 0; }, true},
    {"manager.syncing", "syncing", "idle", SimValueKind::Flag, nullptr, 0, "a synchronisation is in progress, or not",
     [](const SimState &state) { return int{state.syncing}; },
     [](SimState &state, int value) { state.syncing = value != 0; }, false},
    {"manager.close_checks", "close-checks", nullptr, SimValueKind::Checks, nullptr, 0,
     "the checks a requested close takes", [](const SimState &state) { return state.closeChecks; },
     [](SimState &state, int value) { state.closeChecks = value; }, false},
    {"manager.start_checks", "start-checks", nullptr, SimValueKind::Checks, nullptr, 0,
     "the checks a requested start takes", [](const SimState &state) { return state.startChecks; },
     [](SimState &state, int value) { state.startChecks = value; }, false},
    {"manager.pending", nullptr, nullptr, SimValueKind::Choice, SIM_CHOICES(PENDING_CHANGES),
     "the close or start under way", [](const SimState &state) { return static_cast<int>(state.pending); },
     [](SimState &state, int value) { state.pending = static_cast<SimPendingChange>(value); }, false},
    {"manager.pending_checks", nullptr, nullptr, SimValueKind::Checks, nullptr, 0,
     "the checks the pending change still takes", [](const SimState &state) { return state.pendingChecks; },
     [](SimState &state, int value) { state.pendingChecks = value; }, false},
    {"manager.sync_status", "sync-status", nullptr, SimValueKind::Choice, SIM_CHOICES(SYNC_STATUS_ANSWERS),
     "whether HsGetSyncStatus writes its status word (a misbehaviour)",
     [](const SimState &state) { return state.syncStatusWritten ? 0 : 1; },
     [](SimState &state, int value) { state.syncStatusWritten = value == 0; }, false},
    {"condmgr.exec_path", "exec-path", nullptr, SimValueKind::Choice, SIM_CHOICES(EXEC_PATH_ANSWERS),
     "how CmGetHotSyncExecPath answers (all but normal misbehave)",
     [](const SimState &state) { return static_cast<int>(state.execPathAnswer); },
     [](SimState &state, int value) { state.execPathAnswer = static_cast<SimExecPathAnswer>(value); }, false},
    {"journal", "journal-on", "journal-off", SimValueKind::Flag, nullptr, 0, "record every library call, or not",
     [](const SimState &state) { return int{state.journal}; },
     [](SimState &state, int value) { state.journal = value != 0; }, false},
};
const size_t SIM_SETTING_COUNT = std::size(SIM_SETTINGS);

const char *SimChoiceName(const SimSetting &setting, int value)
{
    return setting.choices[value];
}

const char *PendingChangeName(SimPendingChange change)
{
    return PENDING_CHANGES[static_cast<int>(change)];
}

const char *ExecPathAnswerName(SimExecPathAnswer answer)
{
    return EXEC_PATH_ANSWERS[static_cast<int>(answer)];
}

const SimSetting *FindSimSetting(const std::string &fileKey)
{
    for (const SimSetting &setting : SIM_SETTINGS)
        if (fileKey == setting.fileKey)
            return &setting;
    return nullptr;
}

std::string ParseSimSettingValue(const SimSetting &setting, const std::string &text, int &value)
{
    long long number = 0;
    switch (setting.kind) {
    case SimValueKind::Flag:
        if (text != "0" && text != "1")
            return "0 or 1";
        value = text == "1";
        return "";
    case SimValueKind::Checks:
        if (!ParseSimNumber(text, SIM_CHECKS_NEVER, SIM_MAX_CHECKS, number))
            return "-1 (never) or a whole number from 0 to 1000";
        value = static_cast<int>(number);
        return "";
    case SimValueKind::Choice:
        for (size_t index = 0; index < setting.choiceCount; ++index)
            if (text == setting.choices[index]) {
                value = static_cast<int>(index);
                return "";
            }
        std::string rule = "one of";
        for (size_t index = 0; index < setting.choiceCount; ++index)
            rule += std::string(" ") + setting.choices[index];
        return rule;
    }
    return "a known value";
}
