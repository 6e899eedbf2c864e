// The settings of a simulated install, one row each, built by name: the kind
// of value, the field it keeps, then how "set" names it.
#include "sim_settings.h"

#include <iterator>
#include <type_traits>

namespace {

// The position of each name is the value of its enumerator in SimPendingChange, SimExecPathAnswer
// or SimSyncStatusAnswer: "partial" at index 2 is SimExecPathAnswer::Partial. Reordering one side
// alone changes what saved files mean.
constexpr const char *PENDING_CHANGES[] = {"none", "close", "start"};
constexpr const char *EXEC_PATH_ANSWERS[] = {"normal", "unterminated", "partial", "claims-5000", "claims-minus-1"};
constexpr const char *SYNC_STATUS_ANSWERS[] = {"written", "unwritten"};

// A flag, a number of checks or a choice's index, read from and written to its field.
template <auto Field>
int GetNumber(const SimState &state)
{
    return static_cast<int>(state.*Field);
}

// Instantiated once per field, which gives a plain function pointer that a constant table row can
// hold.
template <auto Field>
void PutNumber(SimState &state, int value)
{
    using Value = std::remove_reference_t<decltype(state.*Field)>;
    // Converts back to the field's own type, bool, int or enum. There is no range check here;
    // StoreSimSetting does that before it calls put.
    state.*Field = static_cast<Value>(value);
}

// A row under construction; the table keeps the finished setting.
struct Row {
    SimSetting setting;

    // Offered by "set" under `option` (and `offOption`, for a flag or a text).
    constexpr Row SetBy(const char *option, const char *offOption = nullptr) const
    {
        // Works on a copy, so the calls can be chained on a temporary inside the constant table.
        Row row = *this;
        row.setting.option = option;
        row.setting.offOption = offOption;
        return row;
    }
    // The manager is then as told: a close or start under way is dropped.
    constexpr Row SettlingPendingChange() const
    {
        Row row = *this;
        row.setting.settlesPendingChange = true;
        return row;
    }
    // Implicit, so that a finished chain of calls can initialise a SimSetting element directly.
    constexpr operator SimSetting() const { return setting; }
};

// The common base of Flag, Checks and Choice. The option words stay null until SetBy fills them,
// and a row left that way can't be reached through "set".
template <auto Field>
constexpr Row Number(const char *fileKey, SimValueKind kind, const char *help)
{
    // Positional, in the order of SimSetting's members; a member added there must be added here
    // and in Text.
    return Row{{fileKey, kind, help, GetNumber<Field>, PutNumber<Field>, nullptr, nullptr, 0, nullptr, nullptr, false}};
}

template <auto Field>
constexpr Row Flag(const char *fileKey, const char *help)
{
    return Number<Field>(fileKey, SimValueKind::Flag, help);
}

template <auto Field>
constexpr Row Checks(const char *fileKey, const char *help)
{
    return Number<Field>(fileKey, SimValueKind::Checks, help);
}

// Count is deduced from the array, so the row's choiceCount follows when a name is added.
template <auto Field, size_t Count>
constexpr Row Choice(const char *fileKey, const char *const (&names)[Count], const char *help)
{
    Row row = Number<Field>(fileKey, SimValueKind::Choice, help);
    row.setting.choices = names;
    row.setting.choiceCount = Count;
    return row;
}

// Leaves get and put null and fills the member pointer instead, so code that handles a setting
// must look at its kind before it uses any of the three.
template <std::string SimState::*Field>
constexpr Row Text(const char *fileKey, const char *help)
{
    return Row{{fileKey, SimValueKind::Text, help, nullptr, nullptr, Field, nullptr, 0, nullptr, nullptr, false}};
}

// The reverse of what StoreSimSetting accepts for checks: -1 is written as "never", 5 as "5".
std::string CheckCount(int checks)
{
    return checks == SIM_CHECKS_NEVER ? "never" : std::to_string(checks);
}

} // namespace

const SimSetting SIM_SETTINGS[] = {
    Flag<&SimState::running>("manager.running",
                             "the HotSync Manager runs, or not (a pending close or start is dropped)")
        .SetBy("running", "stopped")
        .SettlingPendingChange(),
    Flag<&SimState::syncing>("manager.syncing", "a synchronisation is in progress, or not").SetBy("syncing", "idle"),
    Checks<&SimState::closeChecks>("manager.close_checks", "the checks a requested close takes").SetBy("close-checks"),
    Checks<&SimState::startChecks>("manager.start_checks", "the checks a requested start takes").SetBy("start-checks"),
    Choice<&SimState::pending>("manager.pending", PENDING_CHANGES, "the close or start under way"),
    Checks<&SimState::pendingChecks>("manager.pending_checks", "the checks the pending change still takes"),
    Choice<&SimState::syncStatusAnswer>("manager.sync_status", SYNC_STATUS_ANSWERS,
                                        "whether HsGetSyncStatus writes its status word (a misbehaviour)")
        .SetBy("sync-status"),
    Choice<&SimState::execPathAnswer>("condmgr.exec_path", EXEC_PATH_ANSWERS,
                                      "how CmGetHotSyncExecPath answers (all but normal misbehave)")
        .SetBy("exec-path"),
    Text<&SimState::removalDeletes>("condmgr.removal_deletes",
                                    "the next CmRemoveConduitByCreatorID deletes FILE (as a virus scanner might\n"
                                    "while the manager is closed), or nothing")
        .SetBy("delete-on-removal", "no-delete-on-removal"),
    Flag<&SimState::removalStartsSync>("condmgr.removal_starts_sync",
                                       "CmRemoveConduitByCreatorID starts a synchronisation, seen once the\n"
                                       "manager runs again, or not")
        .SetBy("sync-on-removal", "no-sync-on-removal"),
    Flag<&SimState::journal>("journal", "record every library call, or not").SetBy("journal-on", "journal-off"),
    Checks<&SimState::syncChecks>("manager.sync_checks",
                                  "the status checks a synchronisation in progress is seen by before it ends")
        .SetBy("sync-checks"),
};
const size_t SIM_SETTING_COUNT = std::size(SIM_SETTINGS);

// The result points into the static table, so it stays valid and isn't to be freed.
const SimSetting *FindSimSetting(const std::string &fileKey)
{
    for (const SimSetting &setting : SIM_SETTINGS)
        if (fileKey == setting.fileKey)
            return &setting;
    return nullptr;
}

// Both words of a setting lead to the same row: "running" and "stopped" each find manager.running.
// The caller has to compare the word with offOption to learn which was meant.
const SimSetting *FindSimOption(const std::string &word)
{
    // Either word may be null, and comparing a string with a null pointer is undefined, hence the
    // tests first.
    for (const SimSetting &setting : SIM_SETTINGS)
        if ((setting.option != nullptr && word == setting.option) ||
            (setting.offOption != nullptr && word == setting.offOption))
            return &setting;
    return nullptr;
}

std::string SimSettingText(const SimSetting &setting, const SimState &state)
{
    switch (setting.kind) {
    case SimValueKind::Flag:
        return std::to_string(setting.get(state));
    case SimValueKind::Checks:
        return CheckCount(setting.get(state));
    case SimValueKind::Choice:
        // The field must hold a valid index. StoreSimSetting ensures it by storing only the index
        // of a name it has found.
        return setting.choices[setting.get(state)];
    case SimValueKind::Text:
        return state.*setting.text;
    }
    return "";
}

// Checks the text before touching the field, so a refused value leaves the state as it was. The
// returned rule is a phrase that fits after "must be", as Problem in sim_state.cpp uses it.
std::string StoreSimSetting(const SimSetting &setting, const std::string &text, SimState &state)
{
    long long number = 0;
    switch (setting.kind) {
    case SimValueKind::Flag:
        if (text != "0" && text != "1")
            return "0 or 1";
        setting.put(state, text == "1");
        return "";
    case SimValueKind::Checks:
        // "never" skips the number parser, and the range starts at 0, so a written "-1" is refused
        // although SIM_CHECKS_NEVER has that value.
        if (text != "never" && !ParseSimNumber(text, 0, SIM_MAX_CHECKS, number))
            return "never or a whole number from 0 to 1000";
        setting.put(state, text == "never" ? SIM_CHECKS_NEVER : static_cast<int>(number));
        return "";
    case SimValueKind::Choice:
        for (size_t index = 0; index < setting.choiceCount; ++index)
            if (text == setting.choices[index]) {
                setting.put(state, static_cast<int>(index));
                return "";
            }
        // No name matched; the list of permitted names is built below the switch.
        break;
    case SimValueKind::Text:
        if (!IsStorableValue(text.c_str()))
            return "one line";
        state.*setting.text = text;
        return "";
    }
    // For manager.pending this gives "one of none close start".
    std::string rule = "one of";
    for (size_t index = 0; index < setting.choiceCount; ++index)
        rule += std::string(" ") + setting.choices[index];
    return rule;
}

// Requires a setting with an option, since a string can't be built from null; the pending rows
// must be left out by the caller. Examples: "close-checks N|never (N 0 to 1000)", "running |
// stopped", "sync-status written|unwritten" and "delete-on-removal FILE | no-delete-on-removal".
std::string SimSettingWords(const SimSetting &setting)
{
    std::string words = setting.option;
    if (setting.kind == SimValueKind::Checks)
        words += " N|never (N 0 to 1000)";
    else if (setting.kind == SimValueKind::Text)
        words += " FILE";
    // Runs only for a choice, as choiceCount is 0 in the other kinds.
    for (size_t choice = 0; choice < setting.choiceCount; ++choice)
        words += (choice == 0 ? " " : "|") + std::string(setting.choices[choice]);
    if (setting.offOption != nullptr)
        words += std::string(" | ") + setting.offOption;
    return words;
}

const char *PendingChangeName(SimPendingChange change)
{
    return PENDING_CHANGES[static_cast<int>(change)];
}

const char *ExecPathAnswerName(SimExecPathAnswer answer)
{
    return EXEC_PATH_ANSWERS[static_cast<int>(answer)];
}
