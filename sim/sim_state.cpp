#include "sim_state.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

bool ReplaceFile(const std::string &from, const std::string &to)
{
#ifdef _WIN32
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

bool ParseManagerLine(SimState &state, const std::string &key, const std::string &value)
{
    long long number = 0;
    if (key == "manager.pending") {
        state.pending = value;
        return value == "none" || value == "close" || value == "start";
    }
    if (!ParseSimNumber(value, number))
        return false;
    if (key == "manager.running")
        state.running = number != 0;
    else if (key == "manager.syncing")
        state.syncing = number != 0;
    else if (key == "manager.close_checks")
        state.closeChecks = static_cast<int>(number);
    else if (key == "manager.start_checks")
        state.startChecks = static_cast<int>(number);
    else if (key == "manager.pending_checks")
        state.pendingChecks = static_cast<int>(number);
    else if (key == "journal")
        state.journal = number != 0;
    else if (key.rfind("fail.", 0) == 0)
        state.failures[key.substr(5)] = static_cast<int32_t>(number);
    else
        return false;
    return true;
}

bool ParseRegistrationLine(SimRegistration &registration, const std::string &key, const std::string &value)
{
    if (key != "type") {
        registration.values[key] = value;
        return true;
    }
    long long number = 0;
    if (!ParseSimNumber(value, number))
        return false;
    registration.conduitType = static_cast<int32_t>(number);
    return true;
}

bool ParseLine(SimState &state, SimRegistration *&section, const std::string &line)
{
    if (line.empty() || line[0] == '#')
        return true;
    if (line.rfind("[conduit ", 0) == 0 && line.back() == ']') {
        section = &state.registrations[line.substr(9, line.size() - 10)];
        return true;
    }
    size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    return section != nullptr ? ParseRegistrationLine(*section, key, value) : ParseManagerLine(state, key, value);
}

std::string Render(const SimState &state)
{
    std::ostringstream out;
    out << "# Simulated HotSync install; hotsync-sim shows and changes it.\n"
        << "manager.running=" << state.running << "\nmanager.syncing=" << state.syncing
        << "\nmanager.close_checks=" << state.closeChecks << "\nmanager.start_checks=" << state.startChecks
        << "\nmanager.pending=" << state.pending << "\nmanager.pending_checks=" << state.pendingChecks
        << "\njournal=" << state.journal << "\n";
    for (const auto &failure : state.failures)
        out << "fail." << failure.first << "=" << failure.second << "\n";
    for (const auto &entry : state.registrations) {
        out << "\n[conduit " << entry.first << "]\ntype=" << entry.second.conduitType << "\n";
        for (const auto &value : entry.second.values)
            out << value.first << "=" << value.second << "\n";
    }
    return out.str();
}

} // namespace

std::string SimPath(const std::string &directory, const std::string &file)
{
    return directory + SIM_SEPARATOR + file;
}

bool ParseSimNumber(const std::string &text, long long &number)
{
    if (text.empty())
        return false;
    size_t used = 0;
    try {
        number = std::stoll(text, &used);
    } catch (...) {
        return false;
    }
    return used == text.size();
}

bool IsStorableCreator(const char *creator)
{
    if (creator == nullptr || std::strlen(creator) != 4)
        return false;
    for (const char *character = creator; *character != '\0'; ++character)
        if (*character < 0x21 || *character > 0x7e || *character == ']')
            return false;
    return true;
}

bool IsStorableValue(const char *value)
{
    return std::strpbrk(value, "\r\n") == nullptr;
}

bool LoadSimState(const std::string &directory, SimState &state, std::string &error)
{
    const std::string path = SimPath(directory, SIM_STATE_FILE);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    state = SimState{};
    SimRegistration *section = nullptr;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!ParseLine(state, section, line)) {
            error = path + ":" + std::to_string(number) + ": cannot parse '" + line + "'";
            return false;
        }
    }
    return true;
}

bool SaveSimState(const std::string &directory, const SimState &state, std::string &error)
{
    const std::string path = SimPath(directory, SIM_STATE_FILE);
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << Render(state);
        out.flush();
        if (!out) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    if (!ReplaceFile(temporary, path)) {
        error = "cannot replace " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void AppendJournal(const std::string &directory, const std::string &line)
{
    std::ofstream out(SimPath(directory, SIM_JOURNAL_FILE), std::ios::binary | std::ios::app);
    out << line << "\n";
}
