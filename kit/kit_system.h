// Everything the kit reads of Windows or does to it, and nothing else: one
// implementation runs it on Windows (kit_system_windows.cpp, with the
// simulated install in kit_sim.cpp), a scriptable one (tests/fake_system.cpp)
// runs its logic in the unit tests. Paths and texts are UTF-8. A reading
// that fails says why; it is never an empty answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim_state.h"

// What a reading found: the thing, nothing there, or a failure (with why).
enum class Found { Yes, No, Failed };

enum class RegistryView { Bits32, Bits64 };

// A process the kit started; 0 is none.
using ProcessTicket = int;

enum class Ended { Yes, TimedOut, Failed };

// Starts `command_line` as Windows hands it over (no shell between), in
// `folder`, with every program it starts kept together so that all can be
// killed at once.
bool StartCommand(const std::string &commandLine, const std::string &folder, ProcessTicket &ticket,
                  std::string &error);
// Waits up to `milliseconds` for the process; its whole exit status once ended.
Ended WaitForCommand(ProcessTicket ticket, uint32_t milliseconds, uint32_t &status, std::string &error);
// Whether the process or a program it started still runs (an uninstaller
// that goes on from a copy of itself); true where that cannot be told.
bool CommandTreeRuns(ProcessTicket ticket);
// Ends the process and every program it started, as a power loss would.
bool KillCommand(ProcessTicket ticket, std::string &error);
// Ends every program the kit started that still runs (the kit's own end does too).
void KillEveryCommand();

// A value (as text: strings as they are, numbers in decimal); `name` empty
// asks only whether the key exists.
Found ReadRegistryValue(RegistryView view, const std::string &key, const std::string &name, std::string &value,
                        std::string &error);
// True when the key is gone afterwards, whether or not it was there.
bool DeleteRegistryTree(RegistryView view, const std::string &key, std::string &error);

Found ReadTextFile(const std::string &path, std::string &content, std::string &error);
bool WriteTextFile(const std::string &path, const std::string &content, std::string &error);
// Replaces `to` with `from` in one step, so that a reader sees all of it.
bool MoveOver(const std::string &from, const std::string &to, std::string &error);
Found PathExists(const std::string &path, std::string &error);
// Every file and folder under `folder`, as paths relative to it.
Found ListTree(const std::string &folder, std::vector<std::string> &entries, std::string &error);
// True when nothing is left under that path.
bool RemoveTree(const std::string &path, std::string &error);
bool MakeFolders(const std::string &folder, std::string &error);

// %NAME% replaced by the environment's value; false naming one not set.
bool ExpandEnvironment(const std::string &text, std::string &expanded, std::string &error);
bool SetEnvironment(const std::string &name, const std::string &value, std::string &error);
// The text as the programs of the system's ANSI code page write it.
std::string InCodePage(const std::string &text);
// The path in full, from the current folder.
std::string FullPath(const std::string &path);
// The folder that holds the kit and the simulated libraries.
std::string KitFolder();
void Pause(uint32_t milliseconds);
void Print(const std::string &text);

// The simulated HotSync install in `folder`: made afresh (the libraries
// beside the kit copied in, the manager running and idle, the journal on and
// empty), read, and changed under its lock.
bool CreateSimInstall(const std::string &folder, std::string &error);
Found LoadSimInstall(const std::string &folder, SimState &state, std::string &error);
bool ChangeSimInstall(const std::string &folder, const std::function<void(SimState &)> &change,
                      std::string &error);
Found ReadSimJournal(const std::string &folder, std::string &journal, std::string &error);
