#pragma once
// IMorvekScreenFeedback: the pixel look's screen reactions as the effects reach them, so the
// callers need not know the look itself and tests can record the calls. Amounts are shares of
// full effect, times in seconds, angles in degrees; each call obeys the comfort settings the
// pixel look documents. Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector.h"

class IMorvekScreenFeedback
{
public:
    virtual ~IMorvekScreenFeedback() = default;
    virtual void Flash(float Amount, float Seconds) = 0;
    virtual void Tint(const FLinearColor& Color, float Amount, float Seconds) = 0;
    virtual void HitFlash(float Amount, float Seconds) = 0;
    virtual void FovPunch(float Degrees, float Seconds) = 0;
    virtual void CameraKick(const FVector& Direction, float Amount) = 0;
};
