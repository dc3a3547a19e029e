/*
 * Collects formatted check lines with their pass and fail counts, then joins them with the summary
 * into one text and saves it. Add formats at once, so changing Form afterwards affects only the
 * line ends and the summary.
 */
#include "SelfTests/MorvekTestReport.h"

#include "Core/FileHelper.h"
#include "Core/Log.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekSelfTest);

const FString& FMorvekTestReport::Add(bool bPass, const FString& Sentence, const FString& Detail)
{
    Lines.push_back(Form.FormatLine(bPass, Sentence, Detail));
    ++(bPass ? PassedCount : FailedCount);
    // The reference points into the vector: the next Add may reallocate it and Clear ends it, so
    // copy the line to keep it.
    return Lines.back();
}

void FMorvekTestReport::Clear()
{
    Lines.clear();
    PassedCount = 0;
    FailedCount = 0;
}

FString FMorvekTestReport::BuildText() const
{
    // The summary uses the counters, not the lines, so a line pushed into Lines directly goes
    // uncounted. An empty summary adds no blank line.
    const FString Summary = Form.FormatSummary(PassedCount, FailedCount);
    FString Text;
    if (Form.bSummaryFirst && !Summary.empty())
        Text += Summary + Form.LineEnd;
    for (const FString& Line : Lines)
        Text += Line + Form.LineEnd;
    if (!Form.bSummaryFirst && !Summary.empty())
        Text += Summary + Form.LineEnd;
    return Text;
}

bool FMorvekTestReport::WriteTo(const FString& Path) const
{
    if (FFileHelper::SaveStringToFile(BuildText(), Path))
        return true;
    UE_LOG(LogMorvekSelfTest, Error, "Cannot write the self-test results %s", Path.c_str());
    return false;
}

bool FMorvekTestReport::WriteLines(const std::vector<FString>& Lines, const FString& LineEnd, const FString& Path)
{
    FString Text;
    for (const FString& Line : Lines)
        Text += Line + LineEnd;
    if (FFileHelper::SaveStringToFile(Text, Path))
        return true;
    UE_LOG(LogMorvekSelfTest, Error, "Cannot write the self-test results %s", Path.c_str());
    return false;
}
