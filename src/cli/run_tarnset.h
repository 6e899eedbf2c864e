// The whole run of the tool; main only hands over its arguments.
#pragma once

// Exit statuses: installers read them to tell success from failure.
constexpr int EXIT_RUN_SUCCEEDED = 0;
constexpr int EXIT_RUN_FAILED = 1;
constexpr int EXIT_WRONG_ARGUMENTS = -1;

int RunTarnset(int argumentCount, const char *const *argumentVector);
