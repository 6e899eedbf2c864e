/*
 * Checks what ReportOutcome tells the user for an outcome: first the text that belongs to each
 * code, then the channel it goes through. The fake operating system records calls and boxes in
 * shared state, so it is reset before each report, and the tests read back what was recorded.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "cli/report_outcome.h"
#include "fake_operating_system.h"

namespace {

struct CodeAndMessage {
    OutcomeCode code;
    const char *message;
};

// The codes form two runs, -1000 to -1017 and -1201 to -1205. The test of unknown codes tries the
// neighbours of both, so a new code at either end must also be taken out of that list. The texts
// are compared whole, with their line ends.
const CodeAndMessage KNOWN_CODES[] = {
    {-1000, "Error: Unknown Conduit Manager error!\n"},
    {-1001, "Error: Conduit Manager, index out of range!\n"},
    {-1002, "Error: Conduit Manager, unable to delete conduit!\n"},
    {-1003, "Error: Conduit Manager, conduit not previously installed!\n"},
    {-1004, "Error: Conduit Manager, out of memory!\n"},
    {-1005, "Error: Conduit Manager, creator id already in use!\n"},
    {-1006, "Error: Conduit Manager, unable to access registry!\n"},
    {-1007, "Error: Conduit Manager, unable to create conduit!\n"},
    {-1008, "Error: Conduit Manager, unable to set conduit value!\n"},
    {-1009, "Error: Conduit Manager, invalid handle passed!\n"},
    {-1010, "Error: Conduit Manager, buffer too small!\n"},
    {-1011, "Error: Conduit Manager, value not found!\n"},
    {-1012, "Error: Conduit Manager, invalid creator id!\n"},
    {-1013, "Error: Conduit Manager, invalid pointer passed!\n"},
    {-1014, "Error: Conduit Manager, unable to install conduit!\n"},
    {-1015, "Error: Conduit Manager, invalid conduit type!\n"},
    {-1016, "Error: Conduit Manager, invalid COM port type!\n"},
    {-1017, "Error: Conduit Manager, function no longer supported!\n"},
    {-1201, "Error: CondMgr.dll not included with installer!\n"},
    {-1202, "Error: invalid CondMgr.dll!\n"},
    {-1203, "Error: HSAPI.dll not found!\n"},
    {-1204, "Error: conduit dll not found!\n"},
    {-1205, "Error: HotSync in progress!\n"},
};

// The one message a failure reports, as the box shows it.
std::string MessageShownFor(OutcomeCode code)
{
    ResetFake();
    ReportOutcome(RunMode::Install, code, FailureNotice::WarningBox);
    // Any number of boxes but one gives a text such as "(0 boxes)". It matches no message, so the
    // comparison fails with the reason in view, and an empty list is never indexed.
    return Fake().boxes.size() == 1 ? Fake().boxes[0].text : "(" + std::to_string(Fake().boxes.size()) + " boxes)";
}

TEST(OutcomeMessage, EveryKnownCodeHasItsOwnMessage)
{
    for (const CodeAndMessage &known : KNOWN_CODES)
        EXPECT_EQ(MessageShownFor(known.code), known.message) << "code " << known.code;
}

TEST(OutcomeMessage, CodesOutsideTheTableAreUnknown)
{
    // -999 and -1018 lie just outside the first run, -1200 and -1206 just outside the second, and
    // the two extremes catch an index computed from the code that overflows. 0 is absent because
    // it means success and shows no box.
    for (OutcomeCode code : {1, 5, -1, -999, -1018, -1200, -1206, INT32_MAX, INT32_MIN})
        EXPECT_EQ(MessageShownFor(code), "Unknown error occurred!\n") << "code " << code;
}

// Success is the mode's line and nothing else; a failure is one warning box,
// owned by the focused window if there is one, or one line on standard error.
TEST(ReportOutcome, WritesTheSuccessLineOrTheFailureTheChosenWay)
{
    // Only its address is used, as a window handle that differs from null.
    int focused = 0;
    struct Case {
        const char *what;
        RunMode mode;
        OutcomeCode code;
        FailureNotice notice;
        WindowHandle focus;
        // Compared with the whole call log, so a second message or one on another channel fails
        // the case.
        std::vector<std::string> calls;
    } cases[] = {
        {"installed",
         RunMode::Install,
         0,
         FailureNotice::WarningBox,
         nullptr,
         {"stdout Conduit Tarnvale installed sucessfully\n"}},
        {"uninstalled, silently",
         RunMode::Uninstall,
         0,
         FailureNotice::StandardError,
         nullptr,
         {"stdout Conduit Tarnvale uninstalled\n"}},
        {"box owned by the focus",
         RunMode::Install,
         -1204,
         FailureNotice::WarningBox,
         &focused,
         {"box Error: conduit dll not found!\n"}},
        {"box without an owner",
         RunMode::Uninstall,
         7,
         FailureNotice::WarningBox,
         nullptr,
         {"box Unknown error occurred!\n"}},
        {"standard error",
         RunMode::Uninstall,
         -1205,
         FailureNotice::StandardError,
         &focused,
         {"stderr Error: HotSync in progress!\n"}},
    };
    for (const Case &example : cases) {
        ResetFake();
        Fake().focusedWindow = example.focus;
        ReportOutcome(example.mode, example.code, example.notice);
        EXPECT_EQ(Fake().calls, example.calls) << example.what;
        // Runs for the box cases only; that the others show no box follows from the comparison of
        // the calls.
        for (const FakeBox &box : Fake().boxes) {
            EXPECT_EQ(box.owner, example.focus) << example.what;
            EXPECT_EQ(box.caption, "ZevaRiva.dll") << example.what;
            EXPECT_EQ(box.style, 0x30u) << example.what;
        }
    }
}

} // namespace
