#include "sim_service.h"

#include "sim_lock.h"

#include <chrono>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// Which copy of the library answered: the path it was loaded from.
std::string ThisLibraryPath()
{
#ifdef _WIN32
    HMODULE module = nullptr;
    char path[MAX_PATH + 1] = "";
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&ThisLibraryPath), &module))
        GetModuleFileNameA(module, path, MAX_PATH);
    return path;
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ThisLibraryPath), &info) == 0 || info.dli_fname == nullptr)
        return "?";
    return info.dli_fname;
#endif
}

long long NowMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int32_t DoWork(const std::string &directory, const char *function, int32_t unavailable, const SimWork &work,
               SimState &state)
{
    std::string error;
    if (!LoadSimState(directory, state, error))
        return unavailable;
    auto failure = state.failures.find(function);
    if (failure != state.failures.end())
        return failure->second;
    bool changed = false;
    int32_t result = work(state, changed);
    if (changed && !SaveSimState(directory, state, error))
        return unavailable;
    return result;
}

} // namespace

std::string Quoted(const char *text)
{
    return text == nullptr ? "NULL" : "\"" + std::string(text) + "\"";
}

int32_t ServeSimCall(const char *function, const std::string &arguments, int32_t unavailable, const SimWork &work)
{
    try {
        const char *directory = std::getenv(SIM_DIRECTORY_VARIABLE);
        if (directory == nullptr || *directory == '\0')
            return unavailable;
        // Another process may be changing the same install right now.
        SimStateLock lock;
        std::string error;
        if (!lock.Acquire(directory, error))
            return unavailable;
        SimState state;
        int32_t result = DoWork(directory, function, unavailable, work, state);
        if (state.journal)
            AppendJournal(directory,
                          std::to_string(NowMilliseconds()) + " " + ThisLibraryPath() + " " + function + "(" +
                              arguments + ") = " + std::to_string(result),
                          error);
        return result;
    } catch (...) {
        return CM_ERR_UNKNOWN;
    }
}
