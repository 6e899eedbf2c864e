#pragma once

#include "outcome_code.h"

// Removes the Conduit Manager's registration for the creator ID, with the
// HotSync Manager closed meanwhile. ERR_CM_NOT_INSTALLED comes back unchanged.
Outcome UninstallConduit(const char *creatorId);
