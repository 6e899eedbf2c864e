// The settings of a simulated install, one row each (sim_settings.cpp): the
// state file, "hotsync-sim set", its help and the report read these rows, so
// a setting's key, its words and the values it takes are written once.
#pragma once

#include <cstddef>
#include <string>

#include "sim_state.h"

// How a value is written, in the state file and after "set" alike: a flag is
// 0 or 1 (set names it by one of two words instead), checks are never or a
// number from 0 to 1000, a choice is one of its names, a text is one line.
enum class SimValueKind { Flag, Checks, Choice, Text };

struct SimSetting {
    const char *fileKey;
    SimValueKind kind;
    const char *help;
    // A flag, checks or a choice (as the index of its name).
    int (*get)(const SimState &state);
    void (*put)(SimState &state, int value);
    // A text.
    std::string SimState::*text;
    const char *const *choices;
    size_t choiceCount;
    // "set DIR <option> VALUE", or for a flag "set DIR <option>"; "set DIR
    // <offOption>" switches a flag off or empties a text. No option: only the
    // libraries change the setting.
    const char *option;
    const char *offOption;
    // Set from the command line, it also drops a close or start under way.
    bool settlesPendingChange;
};

extern const SimSetting SIM_SETTINGS[];
extern const size_t SIM_SETTING_COUNT;

// nullptr when no setting has that key in the state file.
const SimSetting *FindSimSetting(const std::string &fileKey);
// nullptr when "set" knows no setting by that word.
const SimSetting *FindSimOption(const std::string &word);
// The value as the state file writes it.
std::string SimSettingText(const SimSetting &setting, const SimState &state);
// Stores the value written as the state file writes it; "" when it is one of
// the setting's values, else the rule it breaks.
std::string StoreSimSetting(const SimSetting &setting, const std::string &text, SimState &state);
// How "set" names the setting and its values, for the help.
std::string SimSettingWords(const SimSetting &setting);

const char *PendingChangeName(SimPendingChange change);
const char *ExecPathAnswerName(SimExecPathAnswer answer);
