// What the kit prints: each case's verdict as it ends, and a summary table.
#pragma once

#include <string>
#include <vector>

#include "trial.h"

std::string VerdictName(Verdict verdict);
// "[n/count] name: passed", or failed with the step, what it expected and
// found and the logs' lines, or not applicable with the reason.
std::string CaseReport(const CaseResult &result, size_t number, size_t count);
std::string SummaryTable(const std::vector<CaseResult> &results);
// 0 when no case failed, else 1.
int ExitStatusOf(const std::vector<CaseResult> &results);
