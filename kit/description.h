// A setup as the kit tries it: its family, its command lines, where its
// entry, folders and logs are, and its statuses by outcome. A description
// file gives what differs from the family's defaults, which come from the
// family's deployment sheet in the installer authors' guide.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kit_system.h"

enum class Family { Nsis, Inno, Msi };

// What the kit knows of the conduit it is built for.
struct KitConduit {
    std::string name;
    std::string creatorId;
    std::string dll;
    std::string tool;
    std::string toolFolder;
    std::string fileName;
    std::string setupLog;
    std::string uninstallLog;
    std::string logFile;
    std::string upgradeCode;
    // The registration's values other than its name, as the simulated
    // Conduit Manager keeps them.
    std::map<std::string, std::string> registration;
    // The example setups' file names, as the sheets name them.
    std::string nsisSetup;
    std::string msiPackage;
    std::string innoSetup;
    // The default install folder as the sheets write it.
    std::string sheetFolder;
};

// What a family's deployment sheet says, read from its text.
struct SheetFacts {
    std::vector<std::string> commandLines;
    std::string repair;
    std::string entryKey;
    std::string entryValue;
    RegistryView entryView = RegistryView::Bits32;
    std::string success;
    std::string retry;
    std::string restart;
    std::string failure;
};

// False, with the reason, when the sheet lacks a part the defaults need.
bool ReadSheet(const std::string &text, SheetFacts &facts, std::string &error);

// The keys a description may give, in the order the help lists them.
struct DescriptionKey {
    const char *name;
    const char *help;
};
extern const DescriptionKey DESCRIPTION_KEYS[];
extern const size_t DESCRIPTION_KEY_COUNT;

struct Description {
    Family family = Family::Nsis;
    // Every key with a value, the family's defaults filled in.
    std::map<std::string, std::string> values;
    // The description's own folder, which a relative setup path starts from.
    std::string folder;
};

// A setup's path as the description gives it (environment variables
// expanded), from the description's folder when it is relative.
std::string SetupPath(const Description &description, const std::string &path);

// The family's defaults, from its sheet and the conduit.
std::map<std::string, std::string> FamilyDefaults(Family family, const SheetFacts &sheet, const KitConduit &conduit);

// Reads a description's text (`file` names it in errors; relative setup
// files are taken from `folder`). False, with "file:line: reason", for a
// line that is not `key = value`, an unknown or repeated key, or a value
// that cannot be one. `sheets` gives each family's sheet text.
bool ParseDescription(const std::string &text, const std::string &file, const std::string &folder,
                      const std::map<Family, std::string> &sheets, const KitConduit &conduit,
                      Description &description, std::string &error);

const char *FamilyName(Family family);
// The statuses a value lists ("0 1618"), or false for one that is no list.
bool ParseStatuses(const std::string &text, std::vector<uint32_t> &statuses);
