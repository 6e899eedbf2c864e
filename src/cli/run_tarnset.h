// The whole run of the tool; main only hands over its arguments.
#pragma once

// Exit statuses: installers read them to tell success from failure.
constexpr int EXIT_RUN_SUCCEEDED = 0;
constexpr int EXIT_RUN_FAILED = 1;
constexpr int EXIT_WRONG_ARGUMENTS = -1;

// TARNSET <conduit dll dir> | TARNSET /u, each optionally after /s, which
// reports a failure on standard error instead of in a box.
int RunTarnset(int argumentCount, const char *const *argumentVector);
