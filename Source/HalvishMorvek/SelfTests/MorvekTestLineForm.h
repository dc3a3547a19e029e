#pragma once
// FMorvekTestLineForm: how one self-test family writes its check lines and its summary. A line is
// "PASS" or "FAIL", AfterWord, the sentence, then DetailSeparator and the detail when the detail
// is not empty. The summary (none without Summary) stands first or last in the result file.
// Families with a form of their own set the fields; the three shared forms have factories.

#include "Core/CoreTypes.h"

#include <functional>

struct FMorvekTestLineForm
{
    FString AfterWord = ": ";
    FString DetailSeparator = " -- ";
    FString LineEnd = "\n";
    bool bSummaryFirst = false;
    std::function<FString(int32 Passed, int32 Failed)> Summary;

    // "PASS: sentence -- detail", last "RESULT: %d passed, %d failed".
    [[nodiscard]] static FMorvekTestLineForm Result();
    // "PASS sentence : detail", first "<Title>: %d passed, %d failed".
    [[nodiscard]] static FMorvekTestLineForm Titled(const FString& Title);
    // "PASS: sentence  [detail", last "<Title>: %d passed, %d failed" (the detail closes its bracket).
    [[nodiscard]] static FMorvekTestLineForm Bracketed(const FString& Title);
    // "PASS  sentence  detail", last "RESULT: %d passed, %d failed".
    [[nodiscard]] static FMorvekTestLineForm Columns();
    // "PASS: sentence -- detail" with no summary line (files whose lines are verdicts).
    [[nodiscard]] static FMorvekTestLineForm Verdicts();
    // Form with every line ended by a carriage return and a line feed.
    [[nodiscard]] static FMorvekTestLineForm CrLf(FMorvekTestLineForm Form);

    [[nodiscard]] FString FormatLine(bool bPass, const FString& Sentence, const FString& Detail) const;
    // Empty without Summary.
    [[nodiscard]] FString FormatSummary(int32 Passed, int32 Failed) const;
};
