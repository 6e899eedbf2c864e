// The exit status an installer reads: what a failure means for its next step.
#pragma once

#include "outcome_code.h"

constexpr int EXIT_RUN_SUCCEEDED = 0;
// Any failure not named below; the message says which.
constexpr int EXIT_RUN_FAILED = 1;
// A synchronisation was in progress: run again later.
constexpr int EXIT_HOTSYNC_BUSY = 2;
// No HotSync installation was found: the Conduit Manager could not say where
// the HotSync Manager is, or HsApi.dll was in neither folder.
constexpr int EXIT_HOTSYNC_NOT_INSTALLED = 3;
constexpr int EXIT_WRONG_ARGUMENTS = -1;

// By where the outcome arose: a library answering one of the tool's own
// numbers in a registration call is an ordinary failure.
int ExitStatusFor(Outcome outcome);
