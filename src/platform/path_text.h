// Building fixed-size path texts.
#pragma once

#include "platform/operating_system.h"

// directory, one separator, file name. False when the result would not fit:
// a path cut short must never be used, so callers treat that as "absent".
bool JoinPath(PathText &joined, const char *directory, const char *fileName);
