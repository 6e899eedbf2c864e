/*
 * Turns case results into the text the kit prints and the status it exits with. CaseReport covers
 * a single result, while the table and the status are worked out from the whole list. VerdictName
 * supplies the wording for both texts, so they agree.
 */
#include "report.h"

std::string VerdictName(Verdict verdict)
{
    return verdict == Verdict::Passed ? "passed" : verdict == Verdict::Failed ? "FAILED" : "not applicable";
}

std::string CaseReport(const CaseResult &result, size_t number, size_t count)
{
    std::string text = "[" + std::to_string(number) + "/" + std::to_string(count) + "] " + result.name + ": " +
                       VerdictName(result.verdict);
    // A case that does not apply gets its reason on the same line; a failed one goes on to the
    // step, expectation, finding and log lines below.
    if (result.verdict == Verdict::NotApplicable)
        return text + ": " + result.reason + "\n";
    text += "\n";
    if (result.verdict == Verdict::Passed)
        return text;
    text += "    step:     " + result.step + "\n";
    text += "    expected: " + result.expected + "\n";
    text += "    found:    " + result.found + "\n";
    for (const auto &[title, lines] : result.logs) {
        text += "    " + title + ", its last lines:\n";
        for (const std::string &line : lines)
            text += "      | " + line + "\n";
    }
    return text;
}

std::string SummaryTable(const std::vector<CaseResult> &results)
{
    // The width starts at 4, the length of "Case". With a longest name of 10, the heading gets 6
    // spaces and the rule 12 dashes.
    size_t width = 4, counts[3] = {0, 0, 0};
    for (const CaseResult &result : results)
        width = std::max(width, result.name.size());
    std::string text = "\n| Case" + std::string(width - 4, ' ') + " | Result |\n|" + std::string(width + 2, '-') +
                       "|--------|\n";
    for (const CaseResult &result : results) {
        text += "| " + result.name + std::string(width - result.name.size(), ' ') + " | " +
                VerdictName(result.verdict) + " |\n";
        // The verdict's number is the index, so the totals rely on Passed, Failed and
        // NotApplicable being 0, 1 and 2.
        ++counts[static_cast<int>(result.verdict)];
    }
    return text + "\n" + std::to_string(results.size()) + " cases: " + std::to_string(counts[0]) + " passed, " +
           std::to_string(counts[1]) + " failed, " + std::to_string(counts[2]) + " not applicable\n";
}

int ExitStatusOf(const std::vector<CaseResult> &results)
{
    for (const CaseResult &result : results)
        if (result.verdict == Verdict::Failed)
            return 1;
    return 0;
}
