// Serving one call of a simulated library: load the shared state, honour a
// scripted failure, do the work, save what changed, write the journal line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sim_state.h"

// work returns the call's result and sets `changed` when the state must be saved.
using SimWork = std::function<int32_t(SimState &state, bool &changed)>;

// `unavailable` is the library's own failure value: answered when there is
// no readable state to work on, or the work itself fails.
int32_t ServeSimCall(const char *function, const std::string &arguments, int32_t unavailable, const SimWork &work);

std::string Quoted(const char *text);
