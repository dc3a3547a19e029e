/*
 * Builds line forms as plain values: each factory starts from the default form and overrides only
 * the fields that differ, and the two Format methods read those fields. Neither of them appends
 * LineEnd; whoever joins the lines has to.
 */
#include "SelfTests/MorvekTestLineForm.h"

#include "Core/Strings.h"

namespace
{
FString ResultSummary(int32 Passed, int32 Failed)
{
    return Printf("RESULT: %d passed, %d failed", Passed, Failed);
}
}

FMorvekTestLineForm FMorvekTestLineForm::Result()
{
    FMorvekTestLineForm Form;
    Form.Summary = &ResultSummary;
    return Form;
}

FMorvekTestLineForm FMorvekTestLineForm::Titled(const FString& Title)
{
    FMorvekTestLineForm Form;
    Form.AfterWord = " ";
    Form.DetailSeparator = " : ";
    Form.bSummaryFirst = true;
    // The title is captured by value because the form outlives the reference passed in.
    Form.Summary = [Title](int32 Passed, int32 Failed) { return Printf("%s: %d passed, %d failed", Title.c_str(), Passed, Failed); };
    return Form;
}

FMorvekTestLineForm FMorvekTestLineForm::Bracketed(const FString& Title)
{
    FMorvekTestLineForm Form;
    // Only the opening bracket comes from the form. The detail must bring the closing one: "3 of
    // 4]" gives "PASS: sentence  [3 of 4]".
    Form.DetailSeparator = "  [";
    Form.Summary = [Title](int32 Passed, int32 Failed) { return Printf("%s: %d passed, %d failed", Title.c_str(), Passed, Failed); };
    return Form;
}

FMorvekTestLineForm FMorvekTestLineForm::Columns()
{
    FMorvekTestLineForm Form;
    Form.AfterWord = "  ";
    Form.DetailSeparator = "  ";
    Form.Summary = &ResultSummary;
    return Form;
}

FMorvekTestLineForm FMorvekTestLineForm::Verdicts()
{
    return FMorvekTestLineForm();
}

FMorvekTestLineForm FMorvekTestLineForm::CrLf(FMorvekTestLineForm Form)
{
    // The form was passed by value, so the caller's own keeps its line end.
    Form.LineEnd = "\r\n";
    return Form;
}

FString FMorvekTestLineForm::FormatLine(bool bPass, const FString& Sentence, const FString& Detail) const
{
    FString Line = FString(bPass ? "PASS" : "FAIL") + AfterWord + Sentence;
    if (!Detail.empty())
        Line += DetailSeparator + Detail;
    return Line;
}

FString FMorvekTestLineForm::FormatSummary(int32 Passed, int32 Failed) const
{
    // Calling an empty std::function would throw, and the form from Verdicts has one.
    return Summary ? Summary(Passed, Failed) : FString();
}
