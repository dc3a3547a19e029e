/*
 * Advances a play head over one sequence during the native update, which runs before the proxy
 * copies the head for sampling. Choosing an asset rewinds the head and starts playback.
 */
#include "Anim/AnimSingleNodeInstance.h"

#include "Anim/AnimSequence.h"
#include "Anim/AnimSingleNodeInstanceProxy.h"
#include "Core/Math/MathUtility.h"
#include "Object/Class.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(UAnimSingleNodeInstance, CLASS_None)
{
    MORVEK_PROPERTY(CurrentAsset);
}

void UAnimSingleNodeInstance::SetAnimationAsset(UAnimSequence* Asset, bool bInLooping, float InPlayRate)
{
    CurrentAsset = Asset;
    CurrentTime = 0.0f;
    bLooping = bInLooping;
    PlayRate = InPlayRate;
    bPlaying = Asset != nullptr;
}

void UAnimSingleNodeInstance::SetPosition(float Seconds, bool bFireNotifies)
{
    (void)bFireNotifies;
    // Without an asset the length is 0, so the head goes to 0.
    CurrentTime = FMath::Clamp(Seconds, 0.0f, GetLength());
}

float UAnimSingleNodeInstance::GetLength() const
{
    return CurrentAsset ? CurrentAsset->GetPlayLength() : 0.0f;
}

FAnimInstanceProxy* UAnimSingleNodeInstance::CreateAnimInstanceProxy()
{
    return new FAnimSingleNodeInstanceProxy();
}

void UAnimSingleNodeInstance::NativeUpdateAnimation(float DeltaSeconds)
{
    const float Length = GetLength();
    if (!bPlaying || Length <= 0.0f)
        return;
    float T = CurrentTime + DeltaSeconds * PlayRate;
    if (bLooping)
    {
        // fmod keeps the sign of T, so backward play needs the correction below. With a length of
        // 2, 2.5 wraps to 0.5 and -0.5 becomes 1.5.
        T = std::fmod(T, Length);
        if (T < 0.0f)
            T += Length;
    }
    else if (T >= Length || T <= 0.0f)
    {
        // Holds the head at the end it reached; playback then stays off until SetPlaying or
        // SetAnimationAsset turns it on.
        T = FMath::Clamp(T, 0.0f, Length);
        bPlaying = false;
    }
    CurrentTime = T;
}
