// setup-check: runs the case table against an author's setup, on Windows or
// under Wine, with a simulated HotSync install.
#include <string>
#include <vector>

#include "kit.h"
#include "kit_values.h"

int main(int argc, char **argv)
{
    KitConduit conduit{KIT_CONDUIT_NAME, KIT_CONDUIT_CREATOR_ID, KIT_CONDUIT_DLL, KIT_CONDUIT_TOOL,
                       KIT_CONDUIT_TOOL_FOLDER, KIT_CONDUIT_FILE_NAME, KIT_CONDUIT_SETUP_LOG,
                       KIT_CONDUIT_UNINSTALL_LOG, KIT_CONDUIT_LOG_FILE, KIT_CONDUIT_UPGRADE_CODE,
                       KIT_CONDUIT_REGISTRATION,
                       KIT_NSIS_SETUP, KIT_MSI_PACKAGE, KIT_INNO_SETUP, KIT_SHEET_FOLDER};
    const std::map<Family, std::string> sheets = {
        {Family::Nsis, KIT_SHEET_NSIS}, {Family::Inno, KIT_SHEET_INNO}, {Family::Msi, KIT_SHEET_MSI}};
    return RunKit(std::vector<std::string>(argv + 1, argv + argc), conduit, sheets, KIT_VERSION);
}
