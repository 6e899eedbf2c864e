// The tool's output on every system: through the C runtime, which the
// program links anyway. Its printf family would bring a floating-point
// formatter into the exe, so texts are written whole.
#include <cstdio>

#include "platform/operating_system.h"

void WriteStandardOutput(const char *text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void WriteStandardError(const char *text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}
