// A scriptable world for the kit's unit tests: files, folders, the
// registry, the environment and a simulated install in memory, and setups
// played by a function of their command line. Readings a test names fail.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit_system.h"

// What a played setup did: its exit status, or held running until killed.
struct FakeRun {
    uint32_t status = 0;
    bool held = false;
};

struct FakeWorld {
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    // "32:" or "64:" and the key, its values; "" for a key with none.
    std::map<std::string, std::map<std::string, std::string>> registry;
    std::map<std::string, std::string> environment;
    std::optional<SimState> sim;
    std::string journal;
    // Paths or keys whose reading fails; and the simulated install's every use.
    std::set<std::string> failing;
    bool simFails = false;
    std::function<FakeRun(const std::string &line)> setup;
    // What a held setup does while the kit waits.
    std::function<void()> paused;
    std::vector<std::string> ran;
    std::vector<bool> running;
    std::string printed;
};

FakeWorld &Fake();
void ResetFake();
std::string RegistryPlace(RegistryView view, const std::string &key);
