/*
 * Runs a setup-check command from its arguments to its exit status. RunKit first has the arguments
 * parsed into a Request and checked, then reads the description, then readies the work folder; a
 * failure at one of these steps ends the command before a case has run. The cases run one after
 * another against the same description and work folder, and their results collect in one list.
 * That list numbers the reports and yields the summary and the exit status.
 */
#include "kit.h"

#include "cases.h"
#include "report.h"

namespace {

struct Request {
    std::string description;
    // Empty means that --case was not given; RunKit then fills in the whole table. Names stay in
    // the order given, and a name given twice runs twice.
    std::vector<std::string> cases;
    std::string work;
    std::string moments;
    bool list = false;
};

std::string Usage()
{
    std::string text = "Usage: setup-check DESCRIPTION [--case NAME]... [--work FOLDER] [--moments FOLDER]\n"
                       "       setup-check --list\n"
                       "Runs each case (every one unless --case names some) against the setup that DESCRIPTION\n"
                       "describes, with a simulated HotSync install in FOLDER\\HotSync (default %TEMP%\\setup-check).\n"
                       "--moments FOLDER: at each moment of a case, writes <case>.<moment> there and waits for\n"
                       "<case>.<moment>.done (empty: fine; else what failed).\n\nDescription keys (key = value):\n";
    // The key help comes from the table itself, so a key added there shows up here without a
    // change.
    for (size_t index = 0; index < DESCRIPTION_KEY_COUNT; ++index)
        text += std::string("  ") + DESCRIPTION_KEYS[index].name + ": " + DESCRIPTION_KEYS[index].help + "\n";
    return text;
}

int Refuse(const std::string &message)
{
    Print("setup-check: " + message + "\n");
    return 2;
}

// The option's value after it, or a refusal.
std::string ReadRequest(const std::vector<std::string> &arguments, Request &request)
{
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string &argument = arguments[index];
        const bool takesValue = argument == "--case" || argument == "--work" || argument == "--moments";
        // Checked before the branches below step past the option. With arguments {"a.txt",
        // "--case"}, index is 1 and 1 + 1 >= 2, so "--case needs a value" is returned.
        if (takesValue && index + 1 >= arguments.size())
            return argument + " needs a value";
        // A value is taken whatever it looks like: "--case --list" asks for a case named "--list".
        // A second plain argument is refused as unknown, since the description is already set.
        if (argument == "--list")
            request.list = true;
        else if (argument == "--case")
            request.cases.push_back(arguments[++index]);
        else if (argument == "--work")
            request.work = arguments[++index];
        else if (argument == "--moments")
            request.moments = arguments[++index];
        else if (argument.rfind("--", 0) == 0 || !request.description.empty())
            return "unknown argument '" + argument + "'";
        else
            request.description = argument;
    }
    // RunKit dereferences what FindKitCase returns without a test, so unknown names have to be
    // stopped here.
    for (const std::string &name : request.cases)
        if (FindKitCase(name) == nullptr)
            return "no case '" + name + "' (--list lists them)";
    return request.list || !request.description.empty() ? "" : "a description is needed";
}

int ListCases()
{
    for (size_t index = 0; index < KIT_CASE_COUNT; ++index)
        Print(std::string(KIT_CASES[index].name) + " [" + KIT_CASES[index].moments + "]: " + KIT_CASES[index].summary +
              "\n");
    return 0;
}

bool ReadDescription(const Request &request, const KitConduit &conduit, const std::map<Family, std::string> &sheets,
                     Description &description, std::string &error)
{
    std::string text;
    const Found found = ReadTextFile(request.description, text, error);
    if (found != Found::Yes) {
        // The right side is built before the assignment, so the reason ReadTextFile left in error
        // can still be quoted.
        error = "cannot read " + request.description + ": " + (found == Found::No ? "no such file" : error);
        return false;
    }
    const std::string full = FullPath(request.description);
    // The parser also gets the description's folder: for "C:\s\my.txt" the last slash is at 4,
    // which gives "C:\s".
    const size_t slash = full.find_last_of("\\/");
    return ParseDescription(text, request.description, full.substr(0, slash == std::string::npos ? 0 : slash), sheets,
                            conduit, description, error);
}

bool ReadyWork(Request &request, std::string &error)
{
    std::string temp;
    // %TEMP% is looked up when --work is absent, so an unset TEMP does not matter to a run that
    // names its folder.
    if (request.work.empty() && !ExpandEnvironment("%TEMP%\\setup-check", temp, error))
        return false;
    // Made absolute because commands are started in a folder of their own, where a relative path
    // would mean another place. The variable must be set before a case starts a program, which
    // inherits it.
    request.work = FullPath(request.work.empty() ? temp : request.work);
    return MakeFolders(request.work, error) && SetEnvironment(SIM_DIRECTORY_VARIABLE, request.work + "\\HotSync", error);
}

} // namespace

int RunKit(const std::vector<std::string> &arguments, const KitConduit &conduit,
           const std::map<Family, std::string> &sheets, const std::string &version)
{
    Request request;
    std::string problem = ReadRequest(arguments, request), error;
    if (!problem.empty())
        return Refuse(problem + "\n" + Usage());
    if (request.list)
        return ListCases();
    Description description;
    if (!ReadDescription(request, conduit, sheets, description, error))
        return Refuse(error);
    if (!ReadyWork(request, error))
        return Refuse("cannot ready " + request.work + ": " + error);
    if (request.cases.empty())
        for (size_t index = 0; index < KIT_CASE_COUNT; ++index)
            request.cases.push_back(KIT_CASES[index].name);
    Print("setup-check " + version + " for " + conduit.name + " (" + conduit.creatorId + ", " + conduit.dll + "): the " +
          FamilyName(description.family) + " setup of " + request.description + "\n");
    std::vector<CaseResult> results;
    for (const std::string &name : request.cases) {
        results.push_back(RunKitCase(*FindKitCase(name), description, conduit, request.work, request.moments));
        // The result is already in the list, so its size is the case's number counted from 1.
        Print(CaseReport(results.back(), results.size(), request.cases.size()));
    }
    Print(SummaryTable(results));
    return ExitStatusOf(results);
}
