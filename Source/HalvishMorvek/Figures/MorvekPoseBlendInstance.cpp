/*
 * Stores the pose and limb targets chosen for the figure and creates the proxy that copies them in
 * PreUpdate and does the blending.
 */
#include "Figures/MorvekPoseBlendInstance.h"

#include "Anim/AnimSequence.h"
#include "Figures/MorvekPoseBlendProxy.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(UMorvekPoseBlendInstance, CLASS_None)
{
    MORVEK_PROPERTY(Anim);
}

void UMorvekPoseBlendInstance::SetPose(FName Name, UAnimSequence* NewAnim, float Seconds, float InBlendSeconds)
{
    if (Name != PoseName || NewAnim != Anim.Get())
    {
        PoseName = Name;
        Anim = NewAnim;
        // The proxy starts a cross-fade when this count changes. Repeating the same name and
        // animation moves only Time, so a running clip does not restart its fade.
        ++PoseSerial;
        BlendSeconds = std::max(InBlendSeconds, 0.0f);
    }
    Time = Seconds;
}

void UMorvekPoseBlendInstance::SetLimbTargets(const float Weights[NumLimbs], const FVector Targets[NumLimbs],
                                              const FVector Poles[NumLimbs])
{
    MaxLimbWeight = 0.0f;
    for (int32 I = 0; I < NumLimbs; ++I)
    {
        LimbWeights[I] = std::clamp(Weights[I], 0.0f, 1.0f);
        LimbTargets[I] = Targets[I];
        LimbPoles[I] = Poles[I];
        // The largest weight lets the proxy skip the limb solve when no limb is in use.
        MaxLimbWeight = std::max(MaxLimbWeight, LimbWeights[I]);
    }
}

FAnimInstanceProxy* UMorvekPoseBlendInstance::CreateAnimInstanceProxy()
{
    return new FMorvekPoseBlendProxy();
}
