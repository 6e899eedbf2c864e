// A scriptable operating system for unit tests: it serves libraries, entry
// points, a current directory and files that a test sets up, plays the
// HotSync Manager and the Conduit Manager, and records every call in order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/operating_system.h"

enum class FakeLibraryKind { ConduitManager, HotSyncApi };

struct FakeBox {
    WindowHandle owner;
    std::string text;
    std::string caption;
    uint32_t style;
};

struct FakeHotSyncManager {
    bool running = false;
    // What HsCheckApiStatus answers whatever the state, when set; else
    // HS_OK while running and HS_NOT_RUNNING while not.
    std::optional<int32_t> checkAnswer;
    // Checks after a request until the state changes; negative: it never does.
    int checksToClose = 1;
    int checksToStart = 1;
    int32_t syncStatusResult = 0;
    bool syncStatusWritten = true;
    uint32_t syncStatusWord = 0;
    // Internal: the change under way and the checks it still takes.
    bool changePending = false;
    int checksLeft = 0;
};

struct FakeConduitManager {
    // What CmGetHotSyncExecPath writes: any bytes, at most as many as the
    // length it is given allows, terminated only if asked to and if it fits.
    std::string execPath;
    bool writesTerminator = true;
    // Writes all of execPath whatever the length it is given allows, as a
    // careless library may; never more than the caller's 261 bytes.
    bool ignoresLength = false;
    // The length it reports; by default the length of execPath.
    bool reportsOwnLength = false;
    int32_t reportedLength = 0;
    // Results by entry point name; 0 for any name not listed.
    std::map<std::string, int32_t> results;
};

struct FakeOperatingSystem {
    std::string currentDirectory = "/installer";
    bool currentDirectoryReadable = true;
    std::set<std::string> existingPaths;
    std::map<std::string, FakeLibraryKind> libraryFiles;
    std::set<std::string> missingEntryPoints;
    WindowHandle focusedWindow = nullptr;
    FakeConduitManager conduitManager;
    FakeHotSyncManager hotSync;
    // Called with an entry point's name when it is called, before it
    // answers: the world may change between two calls (a synchronisation
    // starts, a file disappears, the next answer differs).
    std::function<void(const std::string &entryPoint)> beforeAnswer;

    // What happened, in order: "load <path>", "release <path>",
    // "resolve <path> <name>", "exists <path>", "pause <ms>", entry point
    // calls such as "CmInstallCreator(Qzvk, 1)", "stdout <text>",
    // "stderr <text>" and "box <text>".
    std::vector<std::string> calls;
    std::vector<FakeBox> boxes;
    // All that was written to standard output and standard error.
    std::string output;
    std::string errors;
    // Loads minus releases, by path.
    std::map<std::string, int> references;
    // Conduit Manager calls that change a registration while the HotSync Manager runs.
    int registrationCallsWhileRunning = 0;
};

FakeOperatingSystem &Fake();
void ResetFake();

// The recorded calls that begin with one of the prefixes, in order.
std::vector<std::string> CallsStartingWith(std::initializer_list<std::string> prefixes);
size_t CountCalls(const std::string &call);

// The handle the fake gives for a path, without loading it.
LibraryHandle FakeHandleOf(const std::string &path);

// A test path written with '/' in the platform's own separator.
std::string NativePath(std::string path);
