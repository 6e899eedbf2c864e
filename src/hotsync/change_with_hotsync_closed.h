// The frame every change of a registration runs in: load the Conduit
// Manager, take the entry points the change needs, find HsApi.dll, close the
// HotSync Manager, change, start it again. Every check that can fail without
// changing anything comes before the HotSync Manager is touched.
#pragma once

#include "hotsync/hotsync_library_handles.h"
#include "outcome_code.h"

// One change, as plain functions over the operation's own context.
struct ConduitManagerChange {
    // Takes the entry points from the chosen Conduit Manager into the
    // context; false when one of them is missing.
    bool (*resolveEntryPoints)(ConduitManagerLibrary library, void *context);
    // Makes the change with the HotSync Manager closed; answers the
    // Conduit Manager's code.
    OutcomeCode (*apply)(void *context);
    void *context;
};

// Loads the libraries for this change alone: nothing is carried from one
// change to the next.
Outcome ChangeWithHotSyncClosed(const ConduitManagerChange &change);
