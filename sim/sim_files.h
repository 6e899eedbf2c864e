// Whole-file reading and writing for the simulated platform. Every failure
// comes back as a message that names the path and the system's reason.
#pragma once

#include <string>

#include "sim_platform.h"

std::string SimPath(const std::string &directory, const std::string &file);

// The reason for the last failed C library call (errno), as the system words it.
std::string LastErrorReason();

bool FileExists(const std::string &path);
bool ReadWholeFile(const std::string &path, std::string &content, std::string &error);
// Creates or truncates `path`; meant for files nobody else writes.
bool WriteWholeFile(const std::string &path, const std::string &content, std::string &error);
// True when the file is gone afterwards, whether or not it was there.
bool RemoveFileIfPresent(const std::string &path, std::string &error);
bool AppendToFile(const std::string &path, const std::string &content, std::string &error);
// Writes this process's own temporary file beside `path` and moves it over
// `path` in one step: a reader, or a process that has the old file loaded,
// sees the old file or the new one, never a torn one.
bool ReplaceWholeFile(const std::string &path, const std::string &content, std::string &error);
