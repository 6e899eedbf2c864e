// The frame every change of a registration runs in: load the Conduit
// Manager, take the entry points the change needs, find HsApi.dll, close the
// HotSync Manager, change, start it again. Every check that can fail without
// changing anything comes before the HotSync Manager is touched.
#pragma once

#include "hotsync/hotsync_library_handles.h"
#include "outcome_code.h"

// One change of a registration, as the removal and the installation each
// make it.
struct ConduitManagerChange {
    // Takes the entry points the change needs from the chosen Conduit
    // Manager; false when one of them is missing.
    virtual bool ResolveEntryPoints(ConduitManagerLibrary library) = 0;
    // Makes the change with the HotSync Manager closed; answers the
    // Conduit Manager's code.
    virtual OutcomeCode Apply() = 0;

protected:
    // A change lives on its operation's stack and is never deleted through
    // this interface.
    ~ConduitManagerChange() = default;
};

// Loads the libraries for this change alone: nothing is carried from one
// change to the next.
Outcome ChangeWithHotSyncClosed(ConduitManagerChange &change);
