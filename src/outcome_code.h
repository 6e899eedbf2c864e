// Result of every operation of the tool: 0 is success, anything else a failure.
// Every layer above the operating system answers these, so they stand apart
// from all of them.
#pragma once

#include <cstdint>

using OutcomeCode = int32_t;

constexpr OutcomeCode OUTCOME_SUCCESS = 0;

// The Conduit Manager's codes (-1000 to -1017, ERR_CM_ in
// hotsync/hotsync_interface.h) are passed through unchanged.

// The tool's own failures, every one of them.
constexpr OutcomeCode ERR_CONDMGR_NOT_INCLUDED = -1201;
constexpr OutcomeCode ERR_CONDMGR_INVALID = -1202;
constexpr OutcomeCode ERR_HSAPI_NOT_FOUND = -1203;
constexpr OutcomeCode ERR_CONDUIT_DLL_NOT_FOUND = -1204;
constexpr OutcomeCode ERR_HOTSYNC_IN_PROGRESS = -1205;

// Where a code arose. The number alone cannot tell: a library may answer
// any number, the tool's own among them.
enum class OutcomeSource : uint8_t {
    // The tool's own finding (and every success).
    Tool,
    // The Conduit Manager's answer when asked where the HotSync Manager is.
    HotSyncPathQuery,
    // The Conduit Manager's answer to a change of the registration.
    ConduitManager,
};

// The result of an operation that passes on what a library answered.
struct Outcome {
    OutcomeCode code;
    OutcomeSource source;
};

constexpr Outcome ToolOutcome(OutcomeCode code)
{
    return {code, OutcomeSource::Tool};
}
