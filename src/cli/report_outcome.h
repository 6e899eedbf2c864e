// Telling the user how a run ended.
#pragma once

#include "hotsync/outcome_code.h"

constexpr const char WARNING_BOX_CAPTION[] = "ZevaRiva.dll";
// MB_OK | MB_ICONEXCLAMATION
constexpr uint32_t WARNING_BOX_STYLE = 0x30;

// How a failure reaches the user: a box for someone at the screen, or standard
// error for an unattended run, where nobody could dismiss a box.
enum class FailureNotice { WarningBox, StandardError };

// Tells the code's message the chosen way; nothing for success.
void ReportOutcome(OutcomeCode code, FailureNotice notice = FailureNotice::WarningBox);
