#include "hotsync/hotsync_directory.h"

#include <cstring>

namespace {

size_t ClampedScanStart(int32_t reportedLength)
{
    if (reportedLength < 0)
        return 0;
    if (static_cast<size_t>(reportedLength) > PATH_TEXT_LENGTH)
        return PATH_TEXT_LENGTH;
    return static_cast<size_t>(reportedLength);
}

// Only a path naming an ".exe" is cut, at the last separator at or before the
// reported length. Anything else is taken whole as the directory.
void CutToDirectory(PathText &path, int32_t reportedLength)
{
    if (std::strstr(path, ".exe") == nullptr)
        return;
    for (size_t position = ClampedScanStart(reportedLength) + 1; position-- > 0;) {
        if (path[position] == PATH_SEPARATOR) {
            path[position] = '\0';
            return;
        }
    }
}

} // namespace

Outcome GetHotSyncDirectory(ConduitManagerLibrary library, PathText &directory)
{
    auto getExecPath = RESOLVE_HOTSYNC_ENTRY_POINT(library, CmGetHotSyncExecPath);
    if (getExecPath == nullptr)
        return ToolOutcome(ERR_CONDMGR_INVALID);
    // The library's answer is not trusted to be terminated or to fit.
    std::memset(directory, 0, sizeof directory);
    int32_t length = PATH_TEXT_LENGTH;
    OutcomeCode code = getExecPath(directory, &length);
    if (code != OUTCOME_SUCCESS)
        return {code, OutcomeSource::HotSyncPathQuery};
    directory[PATH_TEXT_LENGTH] = '\0';
    CutToDirectory(directory, length);
    return ToolOutcome(OUTCOME_SUCCESS);
}
