#pragma once
// UMorvekLookCheck: the look check ("-MorvekLookCheck", in any scene with the player). It exists
// only with its switch and runs from its own tick: in first person it turns the view by the look
// input and presses the arrow keys through the input router, under the arrow-key setting on the
// mouse and on the arrow keys, measures the control rotation and the sideways move input, records
// eight checks, leaves the setting on the mouse (the last check reads the stored profile once the
// flow has written it), writes <Saved>/LookCheck/results.txt (last line "RESULT: %d passed, %d
// failed") and asks the engine to exit. Degrees, seconds.

#include "CoreMinimal.h"
#include "Framework/TickableWorldSubsystem.h"

#include <vector>

class UMorvekLookCheck : public UTickableWorldSubsystem
{
    MORVEK_CLASS(UMorvekLookCheck, UTickableWorldSubsystem)
public:
    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Tick(float DeltaTime) override;

    // "PASS: text" or "FAIL: text"; a FAIL counts in Failed.
    void ReportCheck(bool bPass, const FString& Text);
    // Degrees wrapped to -180..180.
    [[nodiscard]] static float WrapDegrees(double Degrees);

    int32 Stage = 0;                     // 0..8; 100 when done
    float StageStartSeconds = -1.0f;
    float StageStartYaw = 0.0f;
    float StageStartPitch = 0.0f;
    float MaxSideInput = 0.0f;
    std::vector<FString> Lines;
    int32 Failed = 0;

private:
    void Finish();
};
