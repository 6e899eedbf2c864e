#pragma once

#include <cstdint>

#include "platform/outcome_code.h"

// Registers the conduit DLL found in conduitDirectory under the creator ID and
// stores its values, with the HotSync Manager closed meanwhile. There is no
// rollback: a failing setter leaves the values stored before it.
OutcomeCode InstallConduit(const char *creatorId, const char *conduitDirectory, const char *dllFileName,
                           const char *directoryValue, const char *fileValue, const char *remoteValue,
                           const char *moduleValue, int32_t priority, const char *infoText);
