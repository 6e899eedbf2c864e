// An NSIS setup as the example behaves, played on the fake world, and the
// faults a test plants in it; the kit's conduit and sheets for the tests.
#pragma once

#include <map>
#include <string>

#include "description.h"
#include "fake_system.h"

struct FakeSetup {
    // Runs the tool's /u after it ended 2.
    bool unregistersAfterBusy = false;
    // Replaces the earlier DLL before the registration and never puts it back.
    bool losesTheEarlierDll = false;
    // Goes on with the uninstall during a synchronisation.
    bool uninstallsWhileSyncing = false;
};

const KitConduit &TestConduit();
// The three sheets of the repository's guide, rendered for the test conduit.
const std::map<Family, std::string> &TestSheets();
// Plays `setup` for every command line the kit runs.
void UseFakeSetup(const FakeSetup &setup);
Description TestDescription(const std::string &text);
