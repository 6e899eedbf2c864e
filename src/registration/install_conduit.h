#pragma once

#include "platform/outcome_code.h"
#include "registration/conduit_description.h"

// Registers the conduit's DLL found in conduitDirectory and stores its values,
// with the HotSync Manager closed meanwhile. There is no rollback: a failing
// setter leaves the values stored before it.
Outcome InstallConduit(const ConduitDescription &conduit, const char *conduitDirectory);
