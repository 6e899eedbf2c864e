// File and process helpers for the simulated platform, on POSIX and Windows.
// Every failure comes back as a message that names the path and the system's reason.
#pragma once

#include <string>

#ifdef _WIN32
constexpr char SIM_SEPARATOR = '\\';
#else
constexpr char SIM_SEPARATOR = '/';
#endif

std::string SimPath(const std::string &directory, const std::string &file);

// The reason for the last failed C library call (errno), as the system words it.
std::string LastErrorReason();
#ifdef _WIN32
// The reason for the last failed Windows call (GetLastError), as Windows words it.
std::string LastWindowsErrorReason();
#endif

bool FileExists(const std::string &path);
bool ReadWholeFile(const std::string &path, std::string &content, std::string &error);
// Creates or truncates `path`; meant for files nobody else writes.
bool WriteWholeFile(const std::string &path, const std::string &content, std::string &error);
bool AppendToFile(const std::string &path, const std::string &content, std::string &error);
// Writes this process's own temporary file beside `path` and moves it over
// `path` in one step: a reader, or a process that has the old file loaded,
// sees the old file or the new one, never a torn one.
bool ReplaceWholeFile(const std::string &path, const std::string &content, std::string &error);
bool MakeDirectory(const std::string &directory, std::string &error);
// True when both name the same existing directory, however they are written.
bool IsSameDirectory(const std::string &first, const std::string &second);

// The directory that holds the running program.
std::string ProgramDirectory();
