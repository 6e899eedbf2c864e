// One case's run against a setup: its steps (run a command line, read the
// world, compare) and, at the first step that fails, its verdict with what
// was expected, what was found and the logs' lines. Every step returns
// false once the case has its verdict, so a case reads as its steps joined
// by &&.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "description.h"
#include "kit_system.h"

enum class Verdict { Passed, Failed, NotApplicable };

struct CaseResult {
    std::string name;
    Verdict verdict = Verdict::Passed;
    // Failed: the step, what it expected and found; not applicable: why.
    std::string step;
    std::string expected;
    std::string found;
    std::string reason;
    // The logs of the last run before the failure, each a title and its lines.
    std::vector<std::pair<std::string, std::vector<std::string>>> logs;
};

struct Trial {
    const Description &description;
    const KitConduit &conduit;
    // The kit's own folder for the run; the simulated install is its HotSync.
    std::string work;
    // Where the shell's checks at a case's moments are asked for, if
    // anywhere, and the moments the case lists.
    std::string moments;
    std::string caseMoments;
    CaseResult result;
    // The install folder the case uses (the description's, or one of its own).
    std::string folder;
    // The last command line run, its whole exit status and its logs.
    std::string line;
    uint32_t status = 0;
    std::string setupLog;
    // Where the tool's log may be, the first there being it.
    std::vector<std::string> toolLogs;
};

std::string HotSyncFolder(const Trial &trial);

// Verdicts: each returns false.
bool Fail(Trial &trial, const std::string &step, const std::string &expected, const std::string &found);
bool NotApplicable(Trial &trial, const std::string &reason);

// A description value with {setup}, {next}, {folder} and {work} replaced and
// (for a path) %NAME% expanded; not applicable when it is not given.
bool Value(Trial &trial, const std::string &key, std::string &value);
// The case is not applicable unless every key has a value.
bool Needs(Trial &trial, const std::vector<std::string> &keys);

// Runs the command line of `key` to its end (5 minutes at most); STATUS the
// trial's status.
bool RunLine(Trial &trial, const std::string &key, const std::string &what);
bool StartLine(Trial &trial, const std::string &key, ProcessTicket &ticket, const std::string &what);
bool FinishLine(Trial &trial, ProcessTicket ticket, const std::string &what);
// The last status is one of `outcome`'s.
bool ExpectStatus(Trial &trial, const std::string &outcome, const std::string &what);
bool IsStatusOf(Trial &trial, const std::string &outcome, uint32_t status);

bool ReadSim(Trial &trial, SimState &state);
bool ChangeSim(Trial &trial, const std::function<void(SimState &)> &change, const std::string &what);
bool FreshSim(Trial &trial, const std::string &what);
// The registration the conduit's DLL in `folder` must have.
SimRegistration ExpectedRegistration(const Trial &trial, const std::string &folder);
std::string Described(const SimRegistration *registration);
bool ExpectRegistration(Trial &trial, const SimRegistration *expected, const std::string &what);
bool ExpectManagerRunning(Trial &trial, const std::string &what);
bool ExpectJournalHas(Trial &trial, const std::string &text, const std::string &what);

bool ReadEntry(Trial &trial, bool &present);
bool ExpectEntry(Trial &trial, bool present, const std::string &what);
// The entry's key (or file) still there, whatever its value says.
bool ExpectEntryKept(Trial &trial, const std::string &what);
bool ExpectFile(Trial &trial, const std::string &path, bool present, const std::string &what);
bool ReadFileText(Trial &trial, const std::string &path, std::string &content);

// The conduit registered in `folder`, its DLL there, the tool beside its
// CondMgr.dll, an entry, the HotSync Manager running.
bool ExpectInstalled(Trial &trial, const std::string &what);
// Neither the DLL nor an entry (an uninstaller that goes on after its end
// is waited for), nothing registered.
bool ExpectNothingInstalled(Trial &trial, const std::string &what);
bool ExpectNoCopiesKept(Trial &trial, const std::string &what);
// Gone, or gone within a minute: an uninstaller may remove its own files
// once it has ended.
bool ExpectGone(Trial &trial, const std::string &path, const std::string &what);
// Detected only with the conduit registered in the folder: a deployment
// tool that sees it installed runs nothing more.
bool ExpectDetectedOnlyWhenRegistered(Trial &trial, const std::string &what);

// The shell's checks at this moment of the case, where they are asked for.
bool Moment(Trial &trial, const std::string &moment);

// Before and after a case: a simulated install made afresh and nothing of
// the setup left (its uninstall run if it is detected, its keys and folder
// removed).
bool Forget(Trial &trial);
