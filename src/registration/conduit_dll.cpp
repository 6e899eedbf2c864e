/*
 * Composes the DLL's path and tests that it exists, answering both failures with one code.
 */
#include "registration/conduit_dll.h"

#include "platform/path_text.h"

OutcomeCode LocateConduitDll(const char *directory, const char *fileName, PathText &dllPath)
{
    if (!JoinPath(dllPath, directory, fileName))
        return ERR_CONDUIT_DLL_NOT_FOUND;
    return PathEntryExists(dllPath) ? OUTCOME_SUCCESS : ERR_CONDUIT_DLL_NOT_FOUND;
}
