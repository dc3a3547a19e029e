/*
 * Reworks the single-node pose in three stages: a cross-fade out of the previous clip, the
 * arms-out overlay, then the head look. PreUpdate copies the settings from the anim instance and
 * Evaluate works from those copies. Both overlays rebuild Component from the current local pose
 * before they measure directions, so the look sees the arms already moved.
 */
#include "Figures/MorvekLookAnimProxy.h"

#include "Anim/AnimPose.h"
#include "Figures/MorvekFigureVisual.h"
#include "Figures/MorvekLookAnimInstance.h"

#include <algorithm>
#include <cmath>

namespace
{
// The rotation carrying A onto B, scaled from identity by Alpha.
FQuat PartialTurn(const FVector& A, const FVector& B, double Alpha)
{
    return FQuat::Slerp(FQuat::Identity, FQuat::FindBetweenVectors(A, B), Alpha).GetNormalized();
}
}

void FMorvekLookAnimProxy::PreUpdate(UAnimInstance* InAnimInstance, float InDeltaSeconds)
{
    FAnimSingleNodeInstanceProxy::PreUpdate(InAnimInstance, InDeltaSeconds);
    DeltaSeconds = InDeltaSeconds;
    const auto* Look = Cast<UMorvekLookAnimInstance>(InAnimInstance);
    if (!Look)
        return;
    LookDirection = Look->LookDirection;
    LookWeight = Look->LookWeight;
    PoseSerial = Look->PoseSerial;
    PoseBlendSeconds = Look->PoseBlendSeconds;
    ArmsOutDegrees = Look->ArmsOutDegrees;
    SpineShare = std::clamp(Look->SpineShare, 0.0f, 1.0f);
    // The neck gets at most what the spine leaves, so the head's remainder in ApplyLook can't go
    // negative: shares of 0.8 and 0.35 become 0.8 and 0.2, leaving 0 for the head.
    NeckShare = std::clamp(Look->NeckShare, 0.0f, 1.0f - SpineShare);
    ArmsOutWeight = std::clamp(Look->ArmsOutWeight, 0.0f, 1.0f);
}

void FMorvekLookAnimProxy::Evaluate(FPoseContext& Output)
{
    FAnimSingleNodeInstanceProxy::Evaluate(Output);
    if (!Output.Skeleton)
        return;
    if (PoseSerial != LastSerial)
    {
        LastSerial = PoseSerial;
        // LastPose is empty before the first evaluation, so a switch then cuts straight to the new
        // clip.
        if (LastPose.size() == Output.Pose.size() && PoseBlendSeconds > 0.0f)
        {
            FromPose = LastPose;
            BlendLeft = PoseBlendSeconds;
        }
    }
    if (BlendLeft > 0.0f && FromPose.size() == Output.Pose.size())
    {
        // BlendLeft is reduced after use, so a fade starts at 0. With 0.2 s in total and 0.05 s
        // left, the value before smoothing is 0.75.
        AnimPose::BlendFrom(FromPose, MorvekSmoothStep(1.0f - BlendLeft / std::max(PoseBlendSeconds, 0.0001f)), Output.Pose);
        BlendLeft -= DeltaSeconds;
    }
    // Stored after the cross-fade, so a switch in mid-fade starts from the blended pose, and
    // before the overlays, which would otherwise be applied twice to a faded pose.
    LastPose = Output.Pose;
    if (ArmsOutWeight > 0.001f)
        ApplyArmsOut(Output);
    if (LookWeight > 0.001f && (std::abs(LookDirection.X) > 0.0001 || std::abs(LookDirection.Y) > 0.0001 ||
                                std::abs(LookDirection.Z) > 0.0001))
        ApplyLook(Output);
}

void FMorvekLookAnimProxy::ApplyArmsOut(FPoseContext& Output)
{
    const FReferenceSkeleton& S = *Output.Skeleton;
    const int32 LArm = S.FindBoneIndex(FName("LeftArm")), LFore = S.FindBoneIndex(FName("LeftForeArm"));
    const int32 LHand = S.FindBoneIndex(FName("LeftHand")), RArm = S.FindBoneIndex(FName("RightArm"));
    const int32 RFore = S.FindBoneIndex(FName("RightForeArm")), RHand = S.FindBoneIndex(FName("RightHand"));
    const int32 Hips = S.FindBoneIndex(FName("Hips")), Neck = S.FindBoneIndex(FName("neck"));
    for (int32 B : {LArm, LFore, LHand, RArm, RFore, RHand, Hips, Neck})
        if (B == INDEX_NONE)
            return;
    AnimPose::LocalToComponent(S, Output.Pose, Component);
    auto At = [this](int32 B) { return Component[size_t(B)].GetLocation(); };
    const FVector Side = (At(LArm) - At(RArm)).GetSafeNormal();
    FVector Up = At(Neck) - At(Hips);
    // Removing the part along Side makes Up perpendicular to it, which keeps LeftDir at unit
    // length. At 30 degrees the left arm rises by 0.5 and the right, its opposite, sinks by 0.5.
    Up = (Up - Side * FVector::DotProduct(Up, Side)).GetSafeNormal();
    const double W = double(ArmsOutDegrees) * 3.14159265358979 / 180.0;
    const FVector LeftDir = Side * std::cos(W) + Up * std::sin(W);
    const int32 Chains[2][3] = {{LArm, LFore, LHand}, {RArm, RFore, RHand}};
    for (int32 Chain = 0; Chain < 2; ++Chain)
    {
        const FVector Target = Chain == 0 ? LeftDir : -LeftDir;
        for (int32 K = 0; K < 2; ++K)
        {
            const int32 Bone = Chains[Chain][K], Child = Chains[Chain][K + 1];
            // Measured inside the loop, upper arm first, because turning the upper arm also moves
            // the forearm.
            const FVector Current = (At(Child) - At(Bone)).GetSafeNormal();
            if (Current.IsNearlyZero())
                continue;
            AnimPose::RotateBoneInComponentSpace(S, Bone, PartialTurn(Current, Target, ArmsOutWeight), Output.Pose, Component);
        }
    }
}

void FMorvekLookAnimProxy::ApplyLook(FPoseContext& Output)
{
    const FReferenceSkeleton& S = *Output.Skeleton;
    const int32 Head = S.FindBoneIndex(FName("Head")), Front = S.FindBoneIndex(FName("headfront"));
    if (Head == INDEX_NONE || Front == INDEX_NONE)
        return;
    AnimPose::LocalToComponent(S, Output.Pose, Component);
    const FVector Face = (Component[size_t(Front)].GetLocation() - Component[size_t(Head)].GetLocation()).GetSafeNormal();
    const FQuat Look = PartialTurn(Face, LookDirection.GetSafeNormal(), std::clamp(LookWeight, 0.0f, 1.0f));
    // The shares add up to 1 down the chain: with 0.15 and 0.35, a 40 degree turn splits into 6,
    // 14 and 20. The share of a missing bone is dropped, not passed on.
    const float Shares[3] = {SpineShare, NeckShare, 1.0f - SpineShare - NeckShare};
    const char* const Bones[3] = {"Spine02", "neck", "Head"};
    for (int32 I = 0; I < 3; ++I)
    {
        const int32 Bone = S.FindBoneIndex(FName(Bones[I]));
        if (Bone == INDEX_NONE || Shares[I] <= 0.0f)
            continue;
        AnimPose::RotateBoneInComponentSpace(S, Bone, FQuat::Slerp(FQuat::Identity, Look, Shares[I]).GetNormalized(),
                                             Output.Pose, Component);
    }
}
