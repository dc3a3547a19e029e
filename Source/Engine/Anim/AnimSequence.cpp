/*
 * Stores keyed bone tracks and samples them into a local pose. SetTracks filters the input so that
 * sampling can index keys without further checks. SamplePose starts from the reference pose and
 * overwrites the bones that have a track. It finds bones by name once and keeps the result in
 * mutable members, so even this const method writes shared state.
 */
#include "Anim/AnimSequence.h"

#include "Anim/AnimLog.h"
#include "Core/Math/MathUtility.h"
#include "Object/Class.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(UAnimSequence, CLASS_None)
{
}

void UAnimSequence::SetTracks(float InPlayLength, std::vector<FBoneAnimTrack> InTracks)
{
    PlayLength = std::max(InPlayLength, 0.0f);
    Tracks.clear();
    for (FBoneAnimTrack& Track : InTracks)
    {
        const size_t N = Track.Times.size();
        // Sampling uses one index for all three arrays and a binary search over the times, so
        // equal counts and sorted times are required here. Empty locations are allowed.
        if (N == 0 || Track.Rotations.size() != N || (!Track.Locations.empty() && Track.Locations.size() != N) ||
            !std::is_sorted(Track.Times.begin(), Track.Times.end()))
        {
            UE_LOG(LogAnim, Warning, "%s: track of bone '%s' dropped (keys do not match)", GetName().c_str(),
                   Track.BoneName.ToString().c_str());
            continue;
        }
        for (FQuat& Q : Track.Rotations)
            Q = Q.GetNormalized();
        Tracks.push_back(std::move(Track));
    }
    // Forces the next SamplePose to look up the bones again, since TrackBones still matches the
    // old tracks.
    MappedSkeleton = nullptr;
}

void UAnimSequence::SamplePose(float Time, const FReferenceSkeleton& Skeleton, std::vector<FTransform>& Out) const
{
    const std::vector<FTransform>& Ref = Skeleton.GetRefBonePose();
    Out.assign(Ref.begin(), Ref.end());
    if (MappedSkeleton != &Skeleton || MappedBones != Skeleton.GetNum())
    {
        TrackBones.resize(Tracks.size());
        for (size_t I = 0; I < Tracks.size(); ++I)
            TrackBones[I] = Skeleton.FindBoneIndex(Tracks[I].BoneName);
        MappedSkeleton = &Skeleton;
        MappedBones = Skeleton.GetNum();
    }
    const float T = FMath::Clamp(Time, 0.0f, PlayLength);
    for (size_t I = 0; I < Tracks.size(); ++I)
    {
        const int32 Bone = TrackBones[I];
        if (Bone == INDEX_NONE)
            continue;
        const FBoneAnimTrack& Track = Tracks[I];
        const auto Next = std::upper_bound(Track.Times.begin(), Track.Times.end(), T);
        // B is the first key after T, or the last key if there is none. With times 0, 1, 2 and T =
        // 1.5, A is 1, B is 2 and Alpha 0.5. Before the first key or from the last one on, A
        // equals B, so the span is zero and that key is held.
        const size_t B = std::min(size_t(Next - Track.Times.begin()), Track.Times.size() - 1);
        const size_t A = B == 0 ? 0 : (Next == Track.Times.end() ? B : B - 1);
        const float Span = Track.Times[B] - Track.Times[A];
        const double Alpha = Span > 1e-6f ? FMath::Clamp((T - Track.Times[A]) / Span, 0.0f, 1.0f) : 0.0;
        FTransform& Pose = Out[size_t(Bone)];
        Pose.SetRotation(FQuat::Slerp(Track.Rotations[A], Track.Rotations[B], Alpha));
        if (!Track.Locations.empty())
            Pose.SetTranslation(Track.Locations[A] + (Track.Locations[B] - Track.Locations[A]) * Alpha);
    }
}
