#include "cli/run_tarnset.h"

#include <cstring>

#include "cli/report_outcome.h"
#include "cli/tarnvale_conduit.h"
#include "platform/operating_system.h"
#include "registration/conduit_dll.h"
#include "registration/install_conduit.h"
#include "registration/uninstall_conduit.h"

namespace {

constexpr const char UNINSTALL_SWITCH[] = "/u";
// Only as the first of exactly two arguments: an unattended run.
constexpr const char SILENT_SWITCH[] = "/s";

struct Invocation {
    const char *argument;
    FailureNotice notice;
};

// False when the arguments are not one argument, or the silent switch and one.
bool ReadInvocation(int argumentCount, const char *const *argumentVector, Invocation &invocation)
{
    if (argumentCount == 3 && std::strcmp(argumentVector[1], SILENT_SWITCH) == 0) {
        invocation = {argumentVector[2], FailureNotice::StandardError};
        return true;
    }
    invocation = {argumentCount == 2 ? argumentVector[1] : nullptr, FailureNotice::WarningBox};
    return argumentCount == 2;
}

// The three texts in their order, written at once.
void PrintUsage()
{
    WriteStandardOutput("Invalid parameters\n"
                        "Usage install:\n  TARNSET <conduit dll dir>\n"
                        "Usage uninstall:\n  TARNSET /u\n");
}

// "Conduit %s uninstalled\n" and "Conduit %s installed sucessfully\n" for the
// conduit's name, made whole at compile time: MinGW's printf would bring its
// floating-point formatter into the exe. "sucessfully" is the system's own text.
constexpr const char UNINSTALLED_LINE[] = "Conduit " TARNVALE_CONDUIT_NAME " uninstalled\n";
constexpr const char INSTALLED_LINE[] = "Conduit " TARNVALE_CONDUIT_NAME " installed sucessfully\n";

// A conduit that was never registered counts as removed. Only the removal
// itself can say so: the same number from the HotSync path query means the
// HotSync Manager could not be found, and nothing was removed.
Outcome RemoveRegistration()
{
    Outcome outcome = UninstallConduit(TARNVALE_CONDUIT.creatorId);
    const bool neverRegistered =
        outcome.code == ERR_CM_NOT_INSTALLED && outcome.source == OutcomeSource::ConduitManager;
    return neverRegistered ? ToolOutcome(OUTCOME_SUCCESS) : outcome;
}

Outcome RunUninstall()
{
    Outcome outcome = RemoveRegistration();
    if (outcome.code == OUTCOME_SUCCESS)
        WriteStandardOutput(UNINSTALLED_LINE);
    return outcome;
}

Outcome RunInstall(const char *conduitDirectory)
{
    // A mistyped directory must not cost the user a working registration.
    PathText dllPath;
    OutcomeCode code = LocateConduitDll(conduitDirectory, TARNVALE_CONDUIT.dllFileName, dllPath);
    if (code != OUTCOME_SUCCESS)
        return ToolOutcome(code);
    Outcome outcome = RemoveRegistration();
    if (outcome.code != OUTCOME_SUCCESS)
        return outcome;
    outcome = InstallConduit(TARNVALE_CONDUIT, dllPath);
    if (outcome.code == OUTCOME_SUCCESS)
        WriteStandardOutput(INSTALLED_LINE);
    return outcome;
}

} // namespace

int RunTarnset(int argumentCount, const char *const *argumentVector)
{
    Invocation invocation;
    if (!ReadInvocation(argumentCount, argumentVector, invocation)) {
        PrintUsage();
        return EXIT_WRONG_ARGUMENTS;
    }
    const char *argument = invocation.argument;
    Outcome outcome = std::strcmp(argument, UNINSTALL_SWITCH) == 0 ? RunUninstall() : RunInstall(argument);
    ReportOutcome(outcome.code, invocation.notice);
    return ExitStatusFor(outcome);
}
