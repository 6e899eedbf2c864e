/*
 * Turns a description file of `key = value` lines into the full set of values the cases use.
 * ParseDescription reads and checks the given lines, picks the family, draws facts from that
 * family's Markdown deployment sheet with ReadSheet, lets FamilyDefaults make values of them and
 * lays the given ones on top. Placeholders such as {setup} and {folder} stay in the values, to be
 * filled in later. FamilyDefaults takes the first two command lines without a test, so it may run
 * only after ReadSheet has returned true.
 */
#include "description.h"

#include <sstream>

// ReadLines refuses a key that has no row here. A new key that holds statuses must also be named
// in ValueProblem, or its value goes unchecked.
const DescriptionKey DESCRIPTION_KEYS[] = {
    {"family", "nsis, inno or msi: which deployment sheet gives the defaults (needed)"},
    {"setup", "the setup or package, a path (relative: to the description's folder)"},
    {"next", "a second build of it, a later version, for the upgrade cases"},
    {"install", "the install command line ({setup} is the setup's path; {work} the kit's folder, {tool}, "
                "{conduit_tool_folder} and {file_name} the conduit's tool, its folder and file name)"},
    {"upgrade", "the upgrade command line ({next} is the second build's path)"},
    {"uninstall", "the uninstall command line ({folder} is the install folder)"},
    {"repair", "the command line that registers the conduit again over an install"},
    {"install_to", "the install command line into another folder ({folder})"},
    {"folder", "the install folder (%NAME% is an environment variable)"},
    {"tool_folder", "the folder of the tool and its CondMgr.dll"},
    {"entry_key", "the registry key that says the setup is installed"},
    {"entry_value", "its value that says so (empty: the key itself)"},
    {"entry_view", "32 or 64: the registry view of the key"},
    {"entry_file", "or a file that says the setup is installed"},
    {"done", "the statuses of a run that did its work"},
    {"busy", "the statuses of an install refused during a synchronisation"},
    {"failed", "the statuses of an install or upgrade whose registration failed"},
    {"uninstall_busy", "the statuses of an uninstall refused during a synchronisation"},
    {"uninstall_no_hotsync", "the statuses of an uninstall once the HotSync installation is gone"},
    {"another_running", "the statuses of a run refused while another runs"},
    {"restart", "the statuses of a run that did its work but for files in use, which wait for the next restart"},
    {"log", "the setup's log (default: the one its command line names)"},
    {"uninstall_log", "the uninstaller's log (default: the one its command line names)"},
    {"tool_log", "the tool's log, where the setup keeps it apart ({log} is the setup's); '|' between places it "
                 "may be in, the first there taken"},
    {"after_uninstall", "what a deployment tool runs after an uninstall that did its work"},
    {"forget", "registry keys the setup leaves that a new case must not see, '|' between (no file name holds one)"},
};
const size_t DESCRIPTION_KEY_COUNT = sizeof DESCRIPTION_KEYS / sizeof DESCRIPTION_KEYS[0];

namespace {

// What differs between the families beyond their sheets, kept as data so that FamilyDefaults needs
// few branches.
struct FamilyRow {
    Family family;
    const char *name;
    // How the family's setups take another install folder, after the install line.
    const char *folderSwitch;
    // Which of the sheet's outcome rows each outcome's statuses are: a
    // package whose synchronisation has no status of its own fails.
    bool busyIsFailure;
};

// The NSIS switch is unquoted even for a folder with spaces and has to end the command line, as
// NSIS demands; FamilyDefaults appends it last.
const FamilyRow FAMILIES[] = {
    {Family::Nsis, "nsis", " /D={folder}", false},
    {Family::Inno, "inno", " /DIR=\"{folder}\"", false},
    {Family::Msi, "msi", " INSTALLFOLDER=\"{folder}\"", true},
};

const FamilyRow &RowOf(Family family)
{
    for (const FamilyRow &row : FAMILIES)
        if (row.family == family)
            return row;
    // Reached just for a value outside the table; a row is returned all the same, as the function
    // hands out a reference.
    return FAMILIES[0];
}

// Blanks inside the text stay. Taking '\r' off the end lets files with Windows line ends read like
// others.
std::string Trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string Replaced(std::string text, const std::string &from, const std::string &to)
{
    // An empty `from` is found at every position, so the loop below would not end.
    if (from.empty())
        return text;
    // The search goes on after the inserted text, so a `to` that contains `from` is not replaced
    // again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> LinesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // Empty lines are kept as empty strings: ReadLines derives line numbers from the index, and
    // Bullet ends at an empty line.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(Trimmed(line));
    return lines;
}

// The texts between backquotes in `text`, in order.
std::vector<std::string> Quoted(const std::string &text)
{
    std::vector<std::string> parts;
    for (size_t open = text.find('`'); open != std::string::npos;) {
        const size_t close = text.find('`', open + 1);
        // A backquote without a partner ends the search, and the text after it is not taken.
        if (close == std::string::npos)
            break;
        parts.push_back(text.substr(open + 1, close - open - 1));
        open = text.find('`', close + 1);
    }
    return parts;
}

// The numbers the exit status cell of a table row quotes, each once, ' ' between.
std::string StatusesOfRow(const std::string &row)
{
    // Starts at 1 to pass the row's leading '|'. For "| Success | `0`, `1618` | done |" the cell
    // is the part between the second and third '|', which gives "0 1618".
    const size_t first = row.find('|', 1);
    const size_t second = first == std::string::npos ? first : row.find('|', first + 1);
    const std::string cell = row.substr(first + 1, second == std::string::npos ? second : second - first - 1);
    std::string statuses;
    for (const std::string &part : Quoted(cell)) {
        // Quoted words in the cell that are not plain digits, such as a constant's name, are
        // passed over.
        const bool number = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
        // The blanks around both sides make it a whole-word search: without them 16 would count as
        // present once 1618 is in the list.
        if (number && (" " + statuses + " ").find(" " + part + " ") == std::string::npos)
            statuses += (statuses.empty() ? "" : " ") + part;
    }
    return statuses;
}

// A bullet ("- Installed: ...") with the lines that continue it, as one line.
std::string Bullet(const std::vector<std::string> &lines, const std::string &start)
{
    for (size_t index = 0; index < lines.size(); ++index) {
        if (lines[index].rfind(start, 0) != 0)
            continue;
        std::string bullet = lines[index];
        // The lines come trimmed, so an indented sub-bullet also starts with '-' and ends the
        // bullet, as an empty line does.
        for (size_t next = index + 1; next < lines.size() && !lines[next].empty() && lines[next][0] != '-'; ++next)
            bullet += " " + lines[next];
        return bullet;
    }
    return "";
}

// Takes the first fenced block and no other. A line's meaning is its position, install, uninstall,
// then repair, so the order in the sheet counts.
void ReadCommandLines(const std::vector<std::string> &lines, SheetFacts &facts)
{
    bool inside = false;
    for (const std::string &line : lines) {
        // Tests the start alone, so an opening fence may name a language after the backquotes.
        if (line.rfind("```", 0) == 0) {
            if (inside)
                return;
            inside = true;
        } else if (inside) {
            facts.commandLines.push_back(line);
        }
    }
}

void ReadOutcomeRows(const std::vector<std::string> &lines, SheetFacts &facts)
{
    for (const std::string &line : lines) {
        // The label must match to the blank, from the start of the line: "|Success|" is not seen
        // as an outcome row.
        std::string *row = line.rfind("| Success |", 0) == 0           ? &facts.success
                           : line.rfind("| Try again later |", 0) == 0 ? &facts.retry
                           : line.rfind("| Restart needed |", 0) == 0  ? &facts.restart
                           : line.rfind("| Failure |", 0) == 0         ? &facts.failure
                                                                       : nullptr;
        const std::string statuses = row != nullptr ? StatusesOfRow(line) : "";
        // Several rows with one label add up: Success rows with 0 and then 3010 give "0 3010". A
        // row without a number adds nothing, so ReadSheet can report the outcome as missing.
        if (row != nullptr && !statuses.empty())
            *row += (row->empty() ? "" : " ") + statuses;
    }
}

void ReadEntry(const std::string &installed, SheetFacts &facts)
{
    // The first quoted text that starts with "HK" is the key; later ones are ignored.
    for (const std::string &part : Quoted(installed))
        if (facts.entryKey.empty() && part.rfind("HK", 0) == 0)
            facts.entryKey = part;
    // The search text includes the opening backquote, so the first quoted text from there on is
    // the value's name. A sheet that names none leaves it empty, which means that the key itself
    // is the sign.
    const size_t value = installed.find("value `");
    if (value != std::string::npos)
        facts.entryValue = Quoted(installed.substr(value))[0];
    // A sheet that does not mention the 64-bit view gets the 32-bit one.
    facts.entryView = installed.find("64-bit view") != std::string::npos ? RegistryView::Bits64 : RegistryView::Bits32;
}

} // namespace

const char *FamilyName(Family family)
{
    return RowOf(family).name;
}

// Clears `statuses` first and needs at least one number, so an empty text is false. After a false
// return the list may hold the numbers read before the bad word.
bool ParseStatuses(const std::string &text, std::vector<uint32_t> &statuses)
{
    std::istringstream stream(text);
    statuses.clear();
    for (std::string word; stream >> word;) {
        // UINT32_MAX, 4294967295, has 10 digits, so this bound keeps stoull from overflowing. The
        // test below then refuses 10-digit numbers such as 4294967296. A sign is not a digit, so
        // "-1" is refused here.
        if (word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long long number = std::stoull(word);
        if (number > UINT32_MAX)
            return false;
        statuses.push_back(static_cast<uint32_t>(number));
    }
    return !statuses.empty();
}

bool ReadSheet(const std::string &text, SheetFacts &facts, std::string &error)
{
    const std::vector<std::string> lines = LinesOf(text);
    // Starts from empty facts, since the outcome rows are appended to and the entry key is set
    // just while empty: facts from an earlier sheet would mix in.
    facts = SheetFacts{};
    ReadCommandLines(lines, facts);
    ReadOutcomeRows(lines, facts);
    ReadEntry(Bullet(lines, "- Installed:"), facts);
    const std::vector<std::string> repair = Quoted(Bullet(lines, "- Repair:"));
    // A third command line wins over the Repair bullet. Having neither is no error, as
    // FamilyDefaults then repairs with the install line.
    facts.repair = facts.commandLines.size() >= 3 ? facts.commandLines[2] : !repair.empty() ? repair[0] : "";
    // Names the first missing part alone. The retry and restart rows may be absent, since
    // FamilyDefaults has an answer for an empty retry and an empty restart is allowed.
    const char *missing = facts.commandLines.size() < 2 ? "install and uninstall command lines"
                          : facts.success.empty()       ? "a Success row with a status"
                          : facts.failure.empty()       ? "a Failure row with a status"
                          : facts.entryKey.empty()      ? "an Installed line naming a registry key"
                                                        : nullptr;
    if (missing != nullptr)
        error = std::string("the deployment sheet has no ") + missing;
    return missing == nullptr;
}

std::map<std::string, std::string> FamilyDefaults(Family family, const SheetFacts &sheet, const KitConduit &conduit)
{
    const FamilyRow &row = RowOf(family);
    const std::string example = family == Family::Nsis   ? conduit.nsisSetup
                                : family == Family::Inno ? conduit.innoSetup
                                                         : conduit.msiPackage;
    // Keys without a default, such as next, entry_file and forget, are left out of the map instead
    // of being set empty, so look them up with care.
    std::map<std::string, std::string> values;
    // The quotes are part of the search, so the sheet has to write the example's name in quotes:
    // "demo.exe" /S becomes "{setup}" /S. An unquoted name would stay as it is.
    const std::string install = Replaced(sheet.commandLines[0], "\"" + example + "\"", "\"{setup}\"");
    values["install"] = install;
    // The upgrade is the install line with the second build in place of the first, so it keeps the
    // same switches.
    values["upgrade"] = Replaced(install, "{setup}", "{next}");
    // Depends on sheetFolder being spelt exactly as in the sheet; otherwise the sheet's own folder
    // stays in the command line.
    values["uninstall"] = Replaced(sheet.commandLines[1], conduit.sheetFolder, "{folder}");
    values["repair"] = sheet.repair.empty() ? install : Replaced(sheet.repair, "\"" + example + "\"", "\"{setup}\"");
    values["install_to"] = install + row.folderSwitch;
    values["folder"] = "%ProgramFiles%\\" + conduit.fileName;
    values["tool_folder"] = "{folder}\\" + conduit.toolFolder;
    values["entry_key"] = sheet.entryKey;
    values["entry_value"] = sheet.entryValue;
    values["entry_view"] = sheet.entryView == RegistryView::Bits64 ? "64" : "32";
    values["done"] = sheet.success;
    values["uninstall_no_hotsync"] = sheet.success;
    // Suppose a sheet has retry 1618 and failure 1603. A family with busyIsFailure gets 1603 here,
    // the others 1618. Without a retry row each family gets the failure statuses.
    const std::string busy = row.busyIsFailure || sheet.retry.empty() ? sheet.failure : sheet.retry;
    values["busy"] = busy;
    values["uninstall_busy"] = busy;
    values["failed"] = sheet.failure;
    // Not the same as busy: the retry statuses hold for each family here, and without any a second
    // run is expected to end as a success does.
    values["another_running"] = sheet.retry.empty() ? sheet.success : sheet.retry;
    values["restart"] = sheet.restart;
    // The other families get no "log" default, so the key stays absent unless the description
    // gives it.
    if (family == Family::Nsis) {
        values["log"] = "%TEMP%\\" + conduit.setupLog;
        values["uninstall_log"] = "%TEMP%\\" + conduit.uninstallLog;
    }
    // The places are in order of preference, as the first one that exists is taken.
    if (family == Family::Msi)
        values["tool_log"] = "{log}." + conduit.logFile + "|%TEMP%\\" + conduit.logFile + "|%SystemRoot%\\Temp\\" + conduit.logFile;
    return values;
}

namespace {

bool IsKnownKey(const std::string &key)
{
    for (const DescriptionKey &known : DESCRIPTION_KEYS)
        if (key == known.name)
            return true;
    return false;
}

// A value that no case could read.
std::string ValueProblem(const std::string &key, const std::string &value)
{
    // Returns an empty text when there is nothing to say. Paths and command lines are not checked,
    // so a mistake there shows up when a case runs.
    std::vector<uint32_t> statuses;
    if (key == "family" && value != "nsis" && value != "inno" && value != "msi")
        return "family is nsis, inno or msi, not '" + value + "'";
    if (key == "entry_view" && value != "32" && value != "64")
        return "entry_view is 32 or 64, not '" + value + "'";
    // An empty value for one of these is refused, as ParseStatuses wants at least one number.
    // `restart` is left out because it may be empty.
    const bool statusKey = key == "done" || key == "busy" || key == "failed" || key == "uninstall_busy" ||
                           key == "uninstall_no_hotsync" || key == "another_running";
    // A setup that never waits for a restart has no such status.
    if (key == "restart" && !value.empty() && !ParseStatuses(value, statuses))
        return key + " is a list of exit statuses (\"3010\"), or nothing, not '" + value + "'";
    if (statusKey && !ParseStatuses(value, statuses))
        return key + " is a list of exit statuses (\"0 1618\"), not '" + value + "'";
    return "";
}

bool IsAbsolute(const std::string &path)
{
    // Covers C:\setups\demo.exe as well as \\server\share and paths that start with a slash.
    return (path.size() > 1 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

bool ReadLines(const std::string &text, const std::string &file, std::map<std::string, std::string> &given,
               std::string &error)
{
    std::vector<std::string> lines = LinesOf(text);
    for (size_t index = 0; index < lines.size(); ++index) {
        const std::string &line = lines[index];
        const std::string at = file + ":" + std::to_string(index + 1) + ": ";
        // A '#' starts a comment only as the first character after the blanks; later in a line it
        // belongs to the value.
        if (line.empty() || line[0] == '#')
            continue;
        // Splits at the first '=', so a value may hold more of them: `install = "{setup}"
        // /DIR="x"` keeps its switch whole.
        const size_t equals = line.find('=');
        const std::string key = Trimmed(line.substr(0, equals == std::string::npos ? 0 : equals));
        const std::string value = equals == std::string::npos ? "" : Trimmed(line.substr(equals + 1));
        // The order of the tests matters: the value is checked last, for a known key given for the
        // first time, so the message names the most basic mistake.
        std::string problem = equals == std::string::npos ? "not a 'key = value' line"
                              : !IsKnownKey(key)          ? "unknown key '" + key + "'"
                              : given.count(key) != 0     ? key + " is given twice"
                                                          : ValueProblem(key, value);
        if (!problem.empty()) {
            error = at + problem;
            return false;
        }
        // An empty value is stored too, and so replaces a default with nothing instead of leaving
        // it alone.
        given[key] = value;
    }
    return true;
}

} // namespace

bool ParseDescription(const std::string &text, const std::string &file, const std::string &folder,
                      const std::map<Family, std::string> &sheets, const KitConduit &conduit,
                      Description &description, std::string &error)
{
    std::map<std::string, std::string> given;
    // Reading stops at the first bad line, and `description` is still untouched at this point.
    if (!ReadLines(text, file, given, error))
        return false;
    if (given.count("family") == 0) {
        error = file + ": no family (nsis, inno or msi)";
        return false;
    }
    // ValueProblem has let through just the three names, so what is neither inno nor msi is nsis.
    description.family = given["family"] == "inno" ? Family::Inno : given["family"] == "msi" ? Family::Msi : Family::Nsis;
    SheetFacts sheet;
    const auto found = sheets.find(description.family);
    if (found == sheets.end() || !ReadSheet(found->second, sheet, error)) {
        // ReadSheet's reason is read from `error` before the longer message replaces it; with no
        // sheet at all ReadSheet is not called.
        error = file + ": the " + given["family"] + " defaults: " + (found == sheets.end() ? "no sheet" : error);
        return false;
    }
    description.values = FamilyDefaults(description.family, sheet, conduit);
    // Given values go over the defaults one key at a time. The defaults come from the sheet, so a
    // description that changes "install" does not change "upgrade", "repair" or "install_to" with
    // it.
    for (const auto &[key, value] : given)
        description.values[key] = value;
    description.folder = folder;
    return true;
}

std::string SetupPath(const Description &description, const std::string &path)
{
    // With the folder C:\kit, build\demo.exe gives C:\kit\build\demo.exe, whatever the current
    // directory is.
    return IsAbsolute(path) ? path : description.folder + "\\" + path;
}
