#pragma once

#include "outcome_code.h"
#include "registration/conduit_description.h"

// Registers the conduit's DLL under dllPath, as LocateConduitDll built it,
// and stores its values, with the HotSync Manager closed meanwhile; first it
// checks that the DLL is still there (ERR_CONDUIT_DLL_NOT_FOUND). There is
// no rollback: a failing setter leaves the values stored before it.
Outcome InstallConduit(const ConduitDescription &conduit, const char *dllPath);
