#pragma once
// FMorvekTestReport: the check lines of one self-test run in the order recorded, their counts, and
// the result file written from them. A family keeps it where its run must live (process-wide for
// a run across map loads, on its actor otherwise). Lines are never changed once added.

#include "SelfTests/MorvekTestLineForm.h"

#include <vector>

class FMorvekTestReport
{
public:
    FMorvekTestLineForm Form;
    std::vector<FString> Lines;
    int32 PassedCount = 0;
    int32 FailedCount = 0;

    FMorvekTestReport() = default;
    explicit FMorvekTestReport(FMorvekTestLineForm InForm) : Form(std::move(InForm)) {}

    // Formats, appends and counts one check; returns the line.
    const FString& Add(bool bPass, const FString& Sentence, const FString& Detail = FString());
    void Clear();

    // The whole file: the lines and the summary at its place, each followed by the form's line end.
    [[nodiscard]] FString BuildText() const;
    // Writes BuildText to Path whole or not at all (folders made). A failure logs one error that
    // names the file and returns false; the caller's run must then end with a non-zero status.
    [[nodiscard]] bool WriteTo(const FString& Path) const;
    // The same for any lines, with the form's line end (files a family builds itself).
    [[nodiscard]] static bool WriteLines(const std::vector<FString>& Lines, const FString& LineEnd, const FString& Path);
};
