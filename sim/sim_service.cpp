#include "sim_service.h"

#include "sim_lock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

long long NowMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Does the work and saves what it changed; a failed save leaves its reason in `error`.
int32_t DoWork(const std::string &directory, SimState &state, const SimWork &work, int32_t unavailable,
               std::string &error)
{
    bool changed = false;
    int32_t result = work(state, changed);
    if (changed && !SaveSimState(directory, state, error))
        return unavailable;
    return result;
}

// The call's journal line; a failure's reason is kept after it.
std::string JournalLine(const char *function, const std::string &arguments, int32_t result, const std::string &reason)
{
    return std::to_string(NowMilliseconds()) + " " + ThisModulePath() + " " + function + "(" + arguments +
           ") = " + std::to_string(result) + (reason.empty() ? "" : " (" + reason + ")");
}

// A journal line that cannot be written is said on standard error: a
// library has no other way to tell, and a silent gap would mislead a test.
void Record(const std::string &directory, const std::string &line)
{
    std::string error;
    if (!AppendJournal(directory, line, error))
        std::fprintf(stderr, "simulated HotSync library: %s\n", error.c_str());
}

} // namespace

std::string Quoted(const char *text)
{
    return text == nullptr ? "NULL" : "\"" + std::string(text) + "\"";
}

int32_t ServeSimCall(const char *function, const std::string &arguments, int32_t unavailable, const SimWork &work)
{
    try {
        // Without its folder or its lock the install is gone: nowhere to say more.
        const char *directory = std::getenv(SIM_DIRECTORY_VARIABLE);
        if (directory == nullptr || *directory == '\0')
            return unavailable;
        // Another process may be changing the same install right now.
        SimStateLock lock;
        std::string error;
        if (!lock.Acquire(directory, error))
            return unavailable;
        SimState state;
        if (!LoadSimState(directory, state, error)) {
            Record(directory, JournalLine(function, arguments, unavailable, error));
            return unavailable;
        }
        int32_t result = unavailable;
        auto failure = state.failures.find(function);
        if (failure != state.failures.end())
            result = failure->second;
        else
            result = DoWork(directory, state, work, unavailable, error);
        if (state.journal || !error.empty())
            Record(directory, JournalLine(function, arguments, result, error));
        return result;
    } catch (...) {
        return unavailable;
    }
}
