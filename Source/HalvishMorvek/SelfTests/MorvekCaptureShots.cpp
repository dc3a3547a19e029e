/*
 * Turns each picture request into a line of text and, where it was refused, a higher count, both
 * of which the closing call hands on before it asks for the exit.
 */
#include "SelfTests/MorvekCaptureShots.h"

#include "SelfTests/MorvekSelfTestRun.h"
#include "SelfTests/MorvekTestReport.h"

void FMorvekCaptureShots::Take(const FString& Relative, bool bWithUI, const FString& Note)
{
    const bool bTaken = FMorvekSelfTestRun::RequestShot(FMorvekSelfTestRun::SavedPath(Relative), bWithUI);
    if (!bTaken)
        ++Refused;
    const FString Named = Note.empty() ? Relative : Relative + " " + Note;
    Lines.push_back(bTaken ? Named : Named + " refused");
}

void FMorvekCaptureShots::Finish(const FString& ResultRelative)
{
    if (bFinished)
        return;
    // Set before the writing, so a failed write is not tried again.
    bFinished = true;
    const bool bWritten = FMorvekTestReport::WriteLines(Lines, "\n", FMorvekSelfTestRun::SavedPath(ResultRelative));
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    Run.Conclude(bWritten, Refused);
    Run.RequestExit();
}
