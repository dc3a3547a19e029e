#pragma once
// FMorvekCaptureShots: the pictures a capture tool asked for, and its end: the list written to the
// tool's result file (one picture a line, "refused" after one the renderer would not take), the run
// concluded (status 0 only when the list was written and every picture was taken on) and the exit
// requested. Game thread.

#include "CoreMinimal.h"

#include <vector>

struct FMorvekCaptureShots
{
    std::vector<FString> Lines;
    int32 Refused = 0;

    // Requests the picture at Saved/Relative (its folder made) and notes it, with Note after the
    // name when not empty.
    void Take(const FString& Relative, bool bWithUI, const FString& Note = FString());
    // Writes the list to Saved/ResultRelative, concludes the run and requests the exit; once only.
    void Finish(const FString& ResultRelative);
    bool bFinished = false;
};
