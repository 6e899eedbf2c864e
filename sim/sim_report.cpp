#include "sim_report.h"

#include <algorithm>
#include <vector>

#include "sim_settings.h"

namespace {

std::string Checks(int count)
{
    return std::to_string(count) + (count == 1 ? " check" : " checks");
}

// Adds the "s" to the verb itself: "close" with 3 gives "closes after 3 checks", and with
// SIM_CHECKS_NEVER "never closes".
std::string Within(const char *verb, int checks)
{
    if (checks == SIM_CHECKS_NEVER)
        return std::string("never ") + verb + "s";
    return verb + std::string("s after ") + Checks(checks);
}

std::string SyncText(const SimState &state)
{
    if (!state.syncing)
        return "idle";
    if (state.syncChecks == SIM_CHECKS_NEVER)
        return "synchronising";
    return "synchronising, ends after " + Checks(state.syncChecks);
}

std::string ManagerLines(const SimState &state)
{
    std::string text = std::string("HotSync Manager: ") + (state.running ? "running" : "stopped") + ", " +
                       SyncText(state) + " (" + Within("close", state.closeChecks) + ", " +
                       Within("start", state.startChecks) + ")\n";
    const std::string change = PendingChangeName(state.pending);
    text += "Pending change: ";
    if (state.pending == SimPendingChange::None)
        text += "none\n";
    else if (state.pendingChecks == SIM_CHECKS_NEVER)
        text += change + ", never completes\n";
    else
        text += change + ", " + Checks(state.pendingChecks) + " left\n";
    return text + "Journal: " + (state.journal ? "on" : "off") + "\n";
}

// Adds a line only for what departs from the defaults, so an install that behaves normally yields
// an empty string.
std::string MisbehaviourLines(const SimState &state)
{
    std::string text;
    if (state.execPathAnswer != SimExecPathAnswer::Normal)
        text += std::string("Misbehaviour: CmGetHotSyncExecPath answers ") + ExecPathAnswerName(state.execPathAnswer) +
                "\n";
    if (state.syncStatusAnswer == SimSyncStatusAnswer::Unwritten)
        text += "Misbehaviour: HsGetSyncStatus does not write its status word\n";
    if (!state.removalDeletes.empty())
        text += "On removal: CmRemoveConduitByCreatorID deletes " + state.removalDeletes + "\n";
    if (state.removalStartsSync)
        text += "On removal: CmRemoveConduitByCreatorID starts a synchronisation\n";
    for (const auto &failure : state.failures)
        text += "Scripted failure: " + failure.first + " answers " + std::to_string(failure.second) + "\n";
    return text;
}

// Keeps a missing value apart from an empty one: "-" for no such key, a pair of quotes for an
// empty text.
std::string Shown(const SimRegistration &registration, const char *key)
{
    auto value = registration.values.find(key);
    if (value == registration.values.end())
        return "-";
    return value->second.empty() ? "\"\"" : value->second;
}

// Needs at least one row, and no row longer than the first, because the first row fixes the number
// of columns.
std::string Table(const std::vector<std::vector<std::string>> &rows)
{
    std::vector<size_t> widths(rows[0].size(), 0);
    for (const auto &row : rows)
        for (size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    std::string text;
    for (const auto &row : rows) {
        std::string line;
        // Pads to the column's width plus a gap of two: "1" under "TYPE" gets 4 - 1 + 2 = 5
        // spaces.
        for (size_t column = 0; column < row.size(); ++column)
            line += row[column] + std::string(widths[column] - row[column].size() + 2, ' ');
        // Drops the padding after the last visible character; for a blank line npos + 1 wraps to 0
        // and leaves nothing.
        text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return text;
}

std::string RegistrationLines(const SimState &state)
{
    if (state.registrations.empty())
        return "Registered conduits: none\n";
    // Same order as the headings from NAME on; the creator and type are put in front separately. A
    // new key needs a heading in the same place, or the columns shift.
    const char *keys[] = {"name", "directory", "file", "remote", "module", "priority", "info", "integrate"};
    std::vector<std::vector<std::string>> rows{
        {"CREATOR", "TYPE", "NAME", "DIRECTORY", "FILE", "REMOTE", "MODULE", "PRIORITY", "INFO", "INTEGRATE"}};
    for (const auto &entry : state.registrations) {
        std::vector<std::string> row{entry.first, std::to_string(entry.second.conduitType)};
        for (const char *key : keys)
            row.push_back(Shown(entry.second, key));
        rows.push_back(row);
    }
    return "Registered conduits: " + std::to_string(state.registrations.size()) + "\n" + Table(rows);
}

} // namespace

std::string DescribeSimState(const SimState &state)
{
    return ManagerLines(state) + MisbehaviourLines(state) + RegistrationLines(state);
}
