#pragma once
// UAnimSequence: one animation of a skeleton, as keyed bone tracks sampled at a time. Each track
// names its bone and holds ascending key times (seconds) with a local rotation per key and,
// optionally, a local location per key (without them the bone keeps its reference location).
// Bones without a track keep their reference pose. Sampling interpolates linearly (locations) and
// spherically (rotations) and holds the first and last keys outside them. No notifies.
// Made by the asset loader from a figure clip file; game thread only.

#include "Anim/ReferenceSkeleton.h"
#include "Object/Object.h"

#include <vector>

struct FBoneAnimTrack
{
    FName BoneName;
    std::vector<float> Times;        // s, ascending
    std::vector<FQuat> Rotations;    // one per key
    std::vector<FVector> Locations;  // one per key, or empty
};

class UAnimSequence : public UObject
{
    MORVEK_CLASS(UAnimSequence, UObject)
public:
    // Set once by whoever makes the object; tracks with mismatched key counts are dropped (logged).
    void SetTracks(float InPlayLength, std::vector<FBoneAnimTrack> InTracks);

    // Seconds; never negative.
    [[nodiscard]] float GetPlayLength() const { return PlayLength; }
    [[nodiscard]] const std::vector<FBoneAnimTrack>& GetTracks() const { return Tracks; }

    // The local pose at Time (clamped to 0..length) for Skeleton, into Out (resized to its bones).
    void SamplePose(float Time, const FReferenceSkeleton& Skeleton, std::vector<FTransform>& Out) const;

private:
    float PlayLength = 0.0f;
    std::vector<FBoneAnimTrack> Tracks;
    // Track -> bone of the skeleton last sampled for (resolved once per skeleton).
    mutable const FReferenceSkeleton* MappedSkeleton = nullptr;
    mutable int32 MappedBones = 0;
    mutable std::vector<int32> TrackBones;
};
