// What hotsync-sim shows of an install: the HotSync Manager, pending changes,
// misbehaviours, scripted failures and the registrations as a table.
#pragma once

#include <string>

#include "sim_state.h"

std::string DescribeSimState(const SimState &state);
