#include "cli/run_tarnset.h"

#include <cstring>

#include "cli/report_outcome.h"
#include "cli/conduit.h"
#include "hotsync/hotsync_interface.h"
#include "platform/operating_system.h"
#include "registration/conduit_dll.h"
#include "registration/install_conduit.h"
#include "registration/uninstall_conduit.h"

namespace {

constexpr const char UNINSTALL_SWITCH[] = "/u";
// Only as the first of exactly two arguments: an unattended run.
constexpr const char SILENT_SWITCH[] = "/s";

struct Invocation {
    RunMode mode;
    // The argument as typed, in install mode.
    const char *conduitDirectory;
    FailureNotice notice;
};

// False when the arguments are not one argument, or the silent switch and one.
// The silent switch alone is a caller who forgot the folder, not a folder
// named "/s": an unattended run must not end on a box nobody sees.
bool ReadInvocation(int argumentCount, const char *const *argumentVector, Invocation &invocation)
{
    const bool silent = argumentCount == 3 && std::strcmp(argumentVector[1], SILENT_SWITCH) == 0;
    if (argumentCount != 2 && !silent)
        return false;
    if (argumentCount == 2 && std::strcmp(argumentVector[1], SILENT_SWITCH) == 0)
        return false;
    const char *argument = argumentVector[argumentCount - 1];
    const bool uninstall = std::strcmp(argument, UNINSTALL_SWITCH) == 0;
    invocation = {uninstall ? RunMode::Uninstall : RunMode::Install, argument,
                  silent ? FailureNotice::StandardError : FailureNotice::WarningBox};
    return true;
}

// The three texts in their order, written at once, with the tool's name in
// capitals (TARNSET for Tarnvale's).
void PrintUsage()
{
    WriteStandardOutput("Invalid parameters\n"
                        "Usage install:\n  " TARNSET_CONDUIT_TOOL_CAPITALS " <conduit dll dir>\n"
                        "Usage uninstall:\n  " TARNSET_CONDUIT_TOOL_CAPITALS " /u\n");
}

// A conduit that was never registered counts as removed. Only the removal
// itself can say so: the same number from the HotSync path query means the
// HotSync Manager could not be found, and nothing was removed.
Outcome RemoveRegistration()
{
    Outcome outcome = UninstallConduit(CONDUIT.creatorId);
    const bool neverRegistered =
        outcome.code == ERR_CM_NOT_INSTALLED && outcome.source == OutcomeSource::ConduitManager;
    return neverRegistered ? ToolOutcome(OUTCOME_SUCCESS) : outcome;
}

Outcome RunInstall(const char *conduitDirectory)
{
    // A mistyped directory must not cost the user a working registration.
    PathText dllPath;
    OutcomeCode code = LocateConduitDll(conduitDirectory, CONDUIT.dllFileName, dllPath);
    if (code != OUTCOME_SUCCESS)
        return ToolOutcome(code);
    // Removal and installation each load the libraries and close the
    // HotSync Manager for themselves; only the outcome passes between them.
    Outcome outcome = RemoveRegistration();
    if (outcome.code != OUTCOME_SUCCESS)
        return outcome;
    return InstallConduit(CONDUIT, dllPath);
}

} // namespace

int RunTarnset(int argumentCount, const char *const *argumentVector)
{
    Invocation invocation;
    if (!ReadInvocation(argumentCount, argumentVector, invocation)) {
        PrintUsage();
        return EXIT_WRONG_ARGUMENTS;
    }
    Outcome outcome =
        invocation.mode == RunMode::Uninstall ? RemoveRegistration() : RunInstall(invocation.conduitDirectory);
    ReportOutcome(invocation.mode, outcome.code, invocation.notice);
    return ExitStatusFor(outcome);
}
