#include "cli/report_outcome.h"

#include "cli/tarnvale_conduit.h"
#include "hotsync/hotsync_interface.h"
#include "platform/operating_system.h"
#include "registration/conduit_dll.h"

namespace {

// The caption these boxes have always had, though the tool is an exe: users'
// reports and installer authors' notes know them by it.
constexpr const char WARNING_BOX_CAPTION[] = "ZevaRiva.dll";
// MB_OK | MB_ICONEXCLAMATION
constexpr uint32_t WARNING_BOX_STYLE = 0x30;

// "Conduit %s uninstalled\n" and "Conduit %s installed sucessfully\n" for the
// conduit's name, made whole at compile time: MinGW's printf would bring its
// floating-point formatter into the exe. "sucessfully" is the system's own text.
constexpr const char UNINSTALLED_LINE[] = "Conduit " TARNVALE_CONDUIT_NAME " uninstalled\n";
constexpr const char INSTALLED_LINE[] = "Conduit " TARNVALE_CONDUIT_NAME " installed sucessfully\n";

constexpr OutcomeCode FIRST_CONDUIT_MANAGER_CODE = ERR_CM_UNKNOWN;
constexpr const char *CONDUIT_MANAGER_MESSAGES[] = {
    "Error: Unknown Conduit Manager error!\n",
    "Error: Conduit Manager, index out of range!\n",
    "Error: Conduit Manager, unable to delete conduit!\n",
    "Error: Conduit Manager, conduit not previously installed!\n",
    "Error: Conduit Manager, out of memory!\n",
    "Error: Conduit Manager, creator id already in use!\n",
    "Error: Conduit Manager, unable to access registry!\n",
    "Error: Conduit Manager, unable to create conduit!\n",
    "Error: Conduit Manager, unable to set conduit value!\n",
    "Error: Conduit Manager, invalid handle passed!\n",
    "Error: Conduit Manager, buffer too small!\n",
    "Error: Conduit Manager, value not found!\n",
    "Error: Conduit Manager, invalid creator id!\n",
    "Error: Conduit Manager, invalid pointer passed!\n",
    "Error: Conduit Manager, unable to install conduit!\n",
    "Error: Conduit Manager, invalid conduit type!\n",
    "Error: Conduit Manager, invalid COM port type!\n",
    "Error: Conduit Manager, function no longer supported!\n",
};

constexpr OutcomeCode FIRST_TOOL_CODE = ERR_CONDMGR_NOT_INCLUDED;
constexpr const char *TOOL_MESSAGES[] = {
    "Error: CondMgr.dll not included with installer!\n",
    "Error: invalid CondMgr.dll!\n",
    "Error: HSAPI.dll not found!\n",
    "Error: conduit dll not found!\n",
    "Error: HotSync in progress!\n",
};

constexpr const char UNKNOWN_MESSAGE[] = "Unknown error occurred!\n";

constexpr OutcomeCode CONDUIT_MANAGER_CODES = sizeof CONDUIT_MANAGER_MESSAGES / sizeof *CONDUIT_MANAGER_MESSAGES;
static_assert(CONDUIT_MANAGER_CODES == ERR_CM_UNKNOWN - ERR_CM_NO_LONGER_SUPPORTED + 1,
              "one message for each of the Conduit Manager's codes");
constexpr OutcomeCode TOOL_CODES = sizeof TOOL_MESSAGES / sizeof *TOOL_MESSAGES;
static_assert(TOOL_CODES == ERR_CONDMGR_NOT_INCLUDED - ERR_HOTSYNC_IN_PROGRESS + 1, "one message for each own code");

// The fixed message for a failure code; each table's codes run downward from
// its first, and any code without a message of its own is unknown.
const char *OutcomeMessage(OutcomeCode code)
{
    if (code <= FIRST_CONDUIT_MANAGER_CODE && code > FIRST_CONDUIT_MANAGER_CODE - CONDUIT_MANAGER_CODES)
        return CONDUIT_MANAGER_MESSAGES[FIRST_CONDUIT_MANAGER_CODE - code];
    if (code <= FIRST_TOOL_CODE && code > FIRST_TOOL_CODE - TOOL_CODES)
        return TOOL_MESSAGES[FIRST_TOOL_CODE - code];
    return UNKNOWN_MESSAGE;
}

} // namespace

void ReportOutcome(RunMode mode, OutcomeCode code, FailureNotice notice)
{
    if (code == OUTCOME_SUCCESS)
        WriteStandardOutput(mode == RunMode::Install ? INSTALLED_LINE : UNINSTALLED_LINE);
    else if (notice == FailureNotice::StandardError)
        WriteStandardError(OutcomeMessage(code));
    else
        ShowMessageBox(FocusedWindow(), OutcomeMessage(code), WARNING_BOX_CAPTION, WARNING_BOX_STYLE);
}
