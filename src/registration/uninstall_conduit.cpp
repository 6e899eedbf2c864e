/*
 * Removes a registration by handing ChangeWithHotSyncClosed a change object, which looks up its
 * one Conduit Manager function first and calls it in a later step.
 */
#include "registration/uninstall_conduit.h"

#include "hotsync/change_with_hotsync_closed.h"

namespace {

struct Removal final : ConduitManagerChange {
    const char *creatorId;
    decltype(&::CmRemoveConduitByCreatorID) removeConduit = nullptr;

    explicit Removal(const char *creator) : creatorId(creator) {}

    bool ResolveEntryPoints(ConduitManagerLibrary library) override
    {
        removeConduit = RESOLVE_HOTSYNC_ENTRY_POINT(library, CmRemoveConduitByCreatorID);
        return removeConduit != nullptr;
    }

    OutcomeCode Apply() override
    {
        // Needs the pointer that ResolveEntryPoints stored. An answer of 2 becomes
        // OUTCOME_SUCCESS; a negative one such as -1006 is passed on.
        OutcomeCode code = removeConduit(creatorId);
        // The Conduit Manager may answer a removal with a positive count.
        return code >= 0 ? OUTCOME_SUCCESS : code;
    }
};

} // namespace

Outcome UninstallConduit(const char *creatorId)
{
    Removal removal(creatorId);
    return ChangeWithHotSyncClosed(removal);
}
