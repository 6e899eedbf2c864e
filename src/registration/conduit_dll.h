// Locating the conduit DLL that is to be registered.
#pragma once

#include "outcome_code.h"
#include "platform/operating_system.h"

// Joins directory and file name into dllPath exactly as typed and checks that
// an entry exists there. ERR_CONDUIT_DLL_NOT_FOUND when it does not, or when
// the joined path would not fit.
OutcomeCode LocateConduitDll(const char *directory, const char *fileName, PathText &dllPath);
