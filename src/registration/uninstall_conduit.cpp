#include "registration/uninstall_conduit.h"

#include "hotsync/change_with_hotsync_closed.h"

namespace {

struct Removal {
    const char *creatorId;
    decltype(&::CmRemoveConduitByCreatorID) removeConduit;
};

bool ResolveRemoval(ConduitManagerLibrary library, void *context)
{
    auto &removal = *static_cast<Removal *>(context);
    removal.removeConduit = RESOLVE_HOTSYNC_ENTRY_POINT(library, CmRemoveConduitByCreatorID);
    return removal.removeConduit != nullptr;
}

OutcomeCode ApplyRemoval(void *context)
{
    const auto &removal = *static_cast<const Removal *>(context);
    OutcomeCode code = removal.removeConduit(removal.creatorId);
    // The Conduit Manager may answer a removal with a positive count.
    return code >= 0 ? OUTCOME_SUCCESS : code;
}

} // namespace

Outcome UninstallConduit(const char *creatorId)
{
    Removal removal{creatorId, nullptr};
    return ChangeWithHotSyncClosed({ResolveRemoval, ApplyRemoval, &removal});
}
