// Serving one call of a simulated library: load the shared state, honour a
// scripted failure, do the work, save what changed, write the journal line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sim_state.h"

constexpr int32_t CM_ERR_REGISTRY = -1006;
constexpr int32_t CM_ERR_UNKNOWN = -1000;

// work returns the call's result and sets `changed` when the state must be saved.
using SimWork = std::function<int32_t(SimState &state, bool &changed)>;

// `unavailable` is answered when there is no readable state to work on.
int32_t ServeSimCall(const char *function, const std::string &arguments, int32_t unavailable, const SimWork &work);

std::string Quoted(const char *text);
