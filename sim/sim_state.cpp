/*
 * Converts the simulated install between a SimState and its text file, and appends lines to the
 * journal. Loading reads the whole file, checks its first and last lines, then feeds each line
 * between them to a parser that expects the manager settings and scripted failures first and the
 * conduit sections after them. Parsing functions return an empty string for success or the problem
 * in words, and LoadSimState puts the path and line number in front. Saving renders the full state
 * and replaces the file, so what Render writes must stay within what the parser accepts.
 */
#include "sim_state.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <vector>

#include "hotsync_interface.h"
#include "sim_settings.h"

namespace {

// First and last lines: a file without both is not whole.
constexpr const char HEADER_LINE[] = "# hotsync-sim state, format 2";
constexpr const char END_LINE[] = "end";

// Values under these keys are kept as they stand; those under NUMBER_KEYS must parse as 32-bit
// numbers first. A key in neither list, apart from "type", is refused.
constexpr const char *TEXT_KEYS[] = {"name", "directory", "file", "remote", "module", "info"};
constexpr const char *NUMBER_KEYS[] = {"priority", "integrate"};

template <size_t Count>
bool IsOneOf(const std::string &text, const char *const (&choices)[Count])
{
    for (const char *choice : choices)
        if (text == choice)
            return true;
    return false;
}

std::string Problem(const std::string &key, const std::string &rule, const std::string &value)
{
    return key + " must be " + rule + ", not '" + value + "'";
}

// The function must be one of the known entry points, so a misspelt name is reported instead of
// never taking effect.
std::string ParseFailure(SimState &state, const std::string &function, const std::string &value)
{
    long long code = 0;
    if (!IsSimEntryPoint(function))
        return "fail." + function + " names no entry point of the simulated libraries";
    // Zero is refused as well as text that is no number or doesn't fit 32 bits.
    if (!ParseSimNumber(value, INT32_MIN, INT32_MAX, code) || code == 0)
        return Problem("fail." + function, "a non-zero 32-bit whole number", value);
    state.failures[function] = static_cast<int32_t>(code);
    return "";
}

std::string ParseManagerValue(SimState &state, const std::string &key, const std::string &value)
{
    // rfind from position 0 tests for the prefix only; the five characters of "fail." are then cut
    // off.
    if (key.rfind("fail.", 0) == 0)
        return ParseFailure(state, key.substr(5), value);
    const SimSetting *setting = FindSimSetting(key);
    if (setting == nullptr)
        return "unknown setting '" + key + "'";
    std::string rule = StoreSimSetting(*setting, value, state);
    return rule.empty() ? "" : Problem(key, rule, value);
}

std::string ParseRegistrationValue(SimRegistration &registration, const std::string &key, const std::string &value)
{
    long long number = 0;
    if (key == "type") {
        if (!ParseSimNumber(value, 0, 1, number))
            return Problem(key, "0 or 1", value);
        registration.conduitType = static_cast<int32_t>(number);
    } else if (IsOneOf(key, NUMBER_KEYS)) {
        if (!ParseSimNumber(value, INT32_MIN, INT32_MAX, number))
            return Problem(key, "a 32-bit whole number", value);
        // The number is only checked here and stays text, so "007" is written back as "007".
        registration.values[key] = value;
    } else if (IsOneOf(key, TEXT_KEYS)) {
        registration.values[key] = value;
    } else {
        return "unknown conduit value '" + key + "'";
    }
    return "";
}

// What the parser carries from line to line. A null section means the manager part is still being
// read; once set, it points at the registration that receives the values. The two sets catch
// duplicate keys, one for the manager part and one for the current section.
struct Reading {
    SimState &state;
    SimRegistration *section = nullptr;
    std::set<std::string> seen;
    std::set<std::string> sectionSeen;
};

std::string OpenSection(Reading &reading, const std::string &creator)
{
    // Tested only for the first section: from then on lines belong to a conduit, so no manager
    // setting could follow.
    if (!reading.section && reading.seen.size() < SIM_SETTING_COUNT)
        return "a conduit section before all manager settings";
    if (!IsStorableCreator(creator.c_str()))
        return "a creator ID is four printable characters, not '" + creator + "'";
    if (reading.state.registrations.count(creator) != 0)
        return "conduit " + creator + " appears twice";
    // The pointer stays valid while later sections are added, because inserting into a std::map
    // doesn't move its elements.
    reading.section = &reading.state.registrations[creator];
    reading.sectionSeen.clear();
    return "";
}

std::string ParseLine(Reading &reading, const std::string &line)
{
    // In "[conduit ABCD]" the creator starts at 9 and is 14 - 10 = 4 characters long.
    if (line.rfind("[conduit ", 0) == 0 && line.back() == ']')
        return OpenSection(reading, line.substr(9, line.size() - 10));
    // Splits at the first equals sign, so a value may contain more of them.
    size_t equals = line.find('=');
    if (equals == std::string::npos)
        return "cannot parse '" + line + "'";
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    std::set<std::string> &seen = reading.section ? reading.sectionSeen : reading.seen;
    if (!seen.insert(key).second)
        return key + " appears twice";
    if (reading.section == nullptr)
        return ParseManagerValue(reading.state, key, value);
    // The key was entered in sectionSeen just above, so a "type" line passes and any other key
    // needs one before it.
    if (key != "type" && reading.sectionSeen.count("type") == 0)
        return "a conduit section must begin with its type";
    return ParseRegistrationValue(*reading.section, key, value);
}

// Lines without their ends; CRLF files, as an editor on Windows saves them, read as LF.
std::vector<std::string> SplitLines(const std::string &content)
{
    std::vector<std::string> lines;
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// On failure lineNumber is the line at fault, counted from 1, or 0 when the problem concerns the
// file as a whole.
std::string ParseContent(const std::string &content, SimState &state, size_t &lineNumber)
{
    lineNumber = 0;
    if (content.empty())
        return "empty: not a whole state file";
    const std::vector<std::string> lines = SplitLines(content);
    // Content that isn't empty yields at least one line, so front and back are valid.
    if (lines.front() != HEADER_LINE)
        return "not a simulated HotSync state file (its first line is not '" + std::string(HEADER_LINE) + "')";
    // The final line break is checked too, because a file cut right after "end" would otherwise
    // look whole.
    if (content.back() != '\n' || lines.back() != END_LINE)
        return "cut short: it does not end with the line 'end'";
    Reading reading{state, nullptr, {}, {}};
    for (lineNumber = 2; lineNumber < lines.size(); ++lineNumber) {
        const std::string &line = lines[lineNumber - 1];
        if (line.empty())
            continue;
        std::string problem = line == END_LINE ? "'end' before the end" : ParseLine(reading, line);
        if (!problem.empty())
            return problem;
    }
    lineNumber = 0;
    // Looks up each key by name, since the set also holds the "fail." keys and its size alone
    // proves nothing.
    for (size_t index = 0; index < SIM_SETTING_COUNT; ++index)
        if (reading.seen.count(SIM_SETTINGS[index].fileKey) == 0)
            return std::string("missing ") + SIM_SETTINGS[index].fileKey;
    return "";
}

// Writes type first in each section, as ParseLine demands, and the settings before any section.
// The maps are sorted, so equal states give equal text. Values aren't checked here: one with a
// line break would break the format.
std::string Render(const SimState &state)
{
    std::ostringstream out;
    out << HEADER_LINE << "\n";
    for (size_t index = 0; index < SIM_SETTING_COUNT; ++index) {
        const SimSetting &setting = SIM_SETTINGS[index];
        out << setting.fileKey << "=" << SimSettingText(setting, state) << "\n";
    }
    for (const auto &failure : state.failures)
        out << "fail." << failure.first << "=" << failure.second << "\n";
    for (const auto &entry : state.registrations) {
        out << "\n[conduit " << entry.first << "]\ntype=" << entry.second.conduitType << "\n";
        for (const auto &value : entry.second.values)
            out << value.first << "=" << value.second << "\n";
    }
    out << "\n" << END_LINE << "\n";
    return out.str();
}

} // namespace

bool IsSimEntryPoint(const std::string &name)
{
    return IsOneOf(name, CONDUIT_MANAGER_ENTRY_POINT_NAMES) || IsOneOf(name, HOTSYNC_API_ENTRY_POINT_NAMES);
}

// Accepts a leading minus but no plus sign or spaces. The number may be overwritten even when the
// result is false, so use it only after true.
bool ParseSimNumber(const std::string &text, long long low, long long high, long long &number)
{
    size_t digits = text.size() - (!text.empty() && text[0] == '-' ? 1 : 0);
    // At most 18 digits always fit a long long, so stoll below can't throw for overflow.
    if (digits == 0 || digits > 18 || text.find_first_not_of("0123456789", text.size() - digits) != std::string::npos)
        return false;
    number = std::stoll(text);
    return number >= low && number <= high;
}

bool IsStorableCreator(const char *creator)
{
    if (creator == nullptr || std::strlen(creator) != 4)
        return false;
    // Leaves out space and control characters. Bytes above 0x7e fail whether char is signed, where
    // they are negative, or unsigned.
    for (const char *character = creator; *character != '\0'; ++character)
        if (*character < 0x21 || *character > 0x7e || *character == ']')
            return false;
    return true;
}

// The value must not be null, as strpbrk reads it at once.
bool IsStorableValue(const char *value)
{
    return std::strpbrk(value, "\r\n") == nullptr;
}

bool LoadSimState(const std::string &directory, SimState &state, std::string &error)
{
    const std::string path = SimPath(directory, SIM_STATE_FILE);
    std::string content;
    if (!ReadWholeFile(path, content, error))
        return false;
    // Reset only after the file was read, so an unreadable file leaves the caller's state alone.
    // Old registrations would otherwise count as duplicates. After a parse failure the state is
    // partly filled and not to be used.
    state = SimState{};
    size_t line = 0;
    std::string problem = ParseContent(content, state, line);
    if (problem.empty())
        return true;
    error = path + (line > 0 ? ":" + std::to_string(line) : "") + ": " + problem;
    return false;
}

bool SaveSimState(const std::string &directory, const SimState &state, std::string &error)
{
    return ReplaceWholeFile(SimPath(directory, SIM_STATE_FILE), Render(state), error);
}

// Adds the line end itself, so the caller passes the line without one.
bool AppendJournal(const std::string &directory, const std::string &line, std::string &error)
{
    return AppendToFile(SimPath(directory, SIM_JOURNAL_FILE), line + "\n", error);
}
