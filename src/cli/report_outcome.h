// Telling the user how a run ended: the one place that writes a result.
#pragma once

#include "outcome_code.h"

enum class RunMode { Install, Uninstall };

// How a failure reaches the user: a box for someone at the screen, or standard
// error for an unattended run, where nobody could dismiss a box.
enum class FailureNotice { WarningBox, StandardError };

// The mode's success line on standard output, or the failure's message the
// chosen way.
void ReportOutcome(RunMode mode, OutcomeCode code, FailureNotice notice);
