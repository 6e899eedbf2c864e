#include "cli/report_outcome.h"

#include "cli/conduit_values.h"
#include "hotsync/hotsync_interface.h"
#include "platform/operating_system.h"

namespace {

// The conduit's caption. Tarnvale's boxes have always had "ZevaRiva.dll",
// though the tool is an exe: users' reports and installer authors' notes know
// them by it.
constexpr const char WARNING_BOX_CAPTION[] = TARNSET_CONDUIT_CAPTION;
// MB_OK | MB_ICONEXCLAMATION
constexpr uint32_t WARNING_BOX_STYLE = 0x30;

// "Conduit %s uninstalled\n" and "Conduit %s installed sucessfully\n" for the
// conduit's name, made whole at compile time: MinGW's printf would bring its
// floating-point formatter into the exe. "sucessfully" is the system's own text.
constexpr const char UNINSTALLED_LINE[] = "Conduit " TARNSET_CONDUIT_NAME " uninstalled\n";
constexpr const char INSTALLED_LINE[] = "Conduit " TARNSET_CONDUIT_NAME " installed sucessfully\n";

constexpr const char UNKNOWN_MESSAGE[] = "Unknown error occurred!\n";

// The fixed message for a failure code, or the unknown one. A switch keeps
// each message beside its code's name, whatever the codes' order or gaps,
// and a code given twice does not compile.
const char *OutcomeMessage(OutcomeCode code)
{
    switch (code) {
    case ERR_CM_UNKNOWN:
        return "Error: Unknown Conduit Manager error!\n";
    case ERR_CM_INDEX_OUT_OF_RANGE:
        return "Error: Conduit Manager, index out of range!\n";
    case ERR_CM_UNABLE_TO_DELETE:
        return "Error: Conduit Manager, unable to delete conduit!\n";
    case ERR_CM_NOT_INSTALLED:
        return "Error: Conduit Manager, conduit not previously installed!\n";
    case ERR_CM_OUT_OF_MEMORY:
        return "Error: Conduit Manager, out of memory!\n";
    case ERR_CM_CREATOR_IN_USE:
        return "Error: Conduit Manager, creator id already in use!\n";
    case ERR_CM_REGISTRY_ACCESS:
        return "Error: Conduit Manager, unable to access registry!\n";
    case ERR_CM_UNABLE_TO_CREATE:
        return "Error: Conduit Manager, unable to create conduit!\n";
    case ERR_CM_UNABLE_TO_SET_VALUE:
        return "Error: Conduit Manager, unable to set conduit value!\n";
    case ERR_CM_INVALID_HANDLE:
        return "Error: Conduit Manager, invalid handle passed!\n";
    case ERR_CM_BUFFER_TOO_SMALL:
        return "Error: Conduit Manager, buffer too small!\n";
    case ERR_CM_VALUE_NOT_FOUND:
        return "Error: Conduit Manager, value not found!\n";
    case ERR_CM_INVALID_CREATOR:
        return "Error: Conduit Manager, invalid creator id!\n";
    case ERR_CM_INVALID_POINTER:
        return "Error: Conduit Manager, invalid pointer passed!\n";
    case ERR_CM_UNABLE_TO_INSTALL:
        return "Error: Conduit Manager, unable to install conduit!\n";
    case ERR_CM_INVALID_CONDUIT_TYPE:
        return "Error: Conduit Manager, invalid conduit type!\n";
    case ERR_CM_INVALID_COM_PORT:
        return "Error: Conduit Manager, invalid COM port type!\n";
    case ERR_CM_NO_LONGER_SUPPORTED:
        return "Error: Conduit Manager, function no longer supported!\n";
    case ERR_CONDMGR_NOT_INCLUDED:
        return "Error: CondMgr.dll not included with installer!\n";
    case ERR_CONDMGR_INVALID:
        return "Error: invalid CondMgr.dll!\n";
    case ERR_HSAPI_NOT_FOUND:
        return "Error: HSAPI.dll not found!\n";
    case ERR_CONDUIT_DLL_NOT_FOUND:
        return "Error: conduit dll not found!\n";
    case ERR_HOTSYNC_IN_PROGRESS:
        return "Error: HotSync in progress!\n";
    default:
        return UNKNOWN_MESSAGE;
    }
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
