// The kit's command: read the description, run the cases asked for (all by
// default), report each and the summary. Exit status: 0 every case passed
// or is not applicable, 1 a case failed, 2 the command or the description
// was refused.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "description.h"

int RunKit(const std::vector<std::string> &arguments, const KitConduit &conduit,
           const std::map<Family, std::string> &sheets, const std::string &version);
