#include "cli/run_tarnset.h"

#include <cstdio>
#include <cstring>

#include "cli/report_outcome.h"
#include "cli/tarnvale_conduit.h"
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

void PrintUsage()
{
    std::fputs("Invalid parameters\n", stdout);
    std::fputs("Usage install:\n  TARNSET <conduit dll dir>\n", stdout);
    std::fputs("Usage uninstall:\n  TARNSET /u\n", stdout);
}

// The line "Conduit %s<what>" for the conduit's name. Written piece by piece:
// MinGW's printf would bring its whole floating-point formatter into the exe.
void PrintProgress(const char *what)
{
    std::fputs("Conduit ", stdout);
    std::fputs(TARNVALE_CONDUIT.name, stdout);
    std::fputs(what, stdout);
}

// A conduit that was never registered counts as removed.
OutcomeCode RemoveRegistration()
{
    OutcomeCode code = UninstallConduit(TARNVALE_CONDUIT.creatorId);
    return code == ERR_CM_NOT_INSTALLED ? OUTCOME_SUCCESS : code;
}

OutcomeCode RunUninstall()
{
    OutcomeCode code = RemoveRegistration();
    if (code == OUTCOME_SUCCESS)
        PrintProgress(" uninstalled\n");
    return code;
}

OutcomeCode RunInstall(const char *conduitDirectory)
{
    // A mistyped directory must not cost the user a working registration.
    PathText dllPath;
    OutcomeCode code = LocateConduitDll(conduitDirectory, TARNVALE_CONDUIT.dllFileName, dllPath);
    if (code != OUTCOME_SUCCESS)
        return code;
    code = RemoveRegistration();
    if (code != OUTCOME_SUCCESS)
        return code;
    code = InstallConduit(TARNVALE_CONDUIT, conduitDirectory);
    if (code == OUTCOME_SUCCESS)
        PrintProgress(" installed sucessfully\n");
    return code;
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
    OutcomeCode code = std::strcmp(argument, UNINSTALL_SWITCH) == 0 ? RunUninstall() : RunInstall(argument);
    std::fflush(stdout);
    ReportOutcome(code, invocation.notice);
    return code == OUTCOME_SUCCESS ? EXIT_RUN_SUCCEEDED : EXIT_RUN_FAILED;
}
