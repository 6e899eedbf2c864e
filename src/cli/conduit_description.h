// The conduit this tool installs. Compiled in: the tool has no configuration.
#pragma once

#include <cstdint>

constexpr const char CONDUIT_CREATOR_ID[] = "Qzvk";
constexpr const char CONDUIT_NAME[] = "Tarnvale";
constexpr const char CONDUIT_DLL_FILE[] = "TarnvaleSync.dll";
constexpr const char CONDUIT_DIRECTORY_VALUE[] = "Tarnvale";
constexpr const char CONDUIT_FILE_VALUE[] = "TarnvaleData.csv";
constexpr const char CONDUIT_REMOTE_VALUE[] = "TarnvaleData";
constexpr const char CONDUIT_MODULE_VALUE[] = "Tarnvale";
constexpr int32_t CONDUIT_PRIORITY = 2;
// Empty, not missing: the Conduit Manager stores it as given.
constexpr const char CONDUIT_INFO_TEXT[] = "";
