// The whole run of the tool; main only hands over its arguments.
#pragma once

#include "cli/exit_status.h"

// <TOOL> <conduit dll dir> | <TOOL> /u (TARNSET for Tarnvale), each optionally after /s, which
// reports a failure on standard error instead of in a box. Returns the exit
// status (cli/exit_status.h).
int RunTarnset(int argumentCount, const char *const *argumentVector);
