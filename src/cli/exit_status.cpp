/*
 * Turns an outcome into the process's exit status, testing success first, then the source, and the
 * number last.
 */
#include "cli/exit_status.h"

int ExitStatusFor(Outcome outcome)
{
    if (outcome.code == OUTCOME_SUCCESS)
        return EXIT_RUN_SUCCEEDED;
    if (outcome.source == OutcomeSource::HotSyncPathQuery)
        return EXIT_HOTSYNC_NOT_INSTALLED;
    // A library's own -1203 ends here as 1, not 3.
    if (outcome.source != OutcomeSource::Tool)
        return EXIT_RUN_FAILED;
    if (outcome.code == ERR_HSAPI_NOT_FOUND)
        return EXIT_HOTSYNC_NOT_INSTALLED;
    if (outcome.code == ERR_HOTSYNC_IN_PROGRESS)
        return EXIT_HOTSYNC_BUSY;
    return EXIT_RUN_FAILED;
}
