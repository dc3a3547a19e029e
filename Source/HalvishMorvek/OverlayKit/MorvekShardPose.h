#pragma once
// FMorvekShardPose: how one shard of a shard field lies this frame, returned by an overlay's
// pose callback. Shards at rest (Offset 0, Angle 0, Scale 1, Alpha 1, Lift 0, Tilt 0) show the
// picture exactly as it lies unbroken.

#include "CoreMinimal.h"
#include "Core/Math/Vector2f.h"

#include <functional>

struct FMorvekShard;
struct FMorvekShardEdge;

struct FMorvekShardPose
{
    FVector2f Offset = FVector2f::ZeroVector;   // shift, picture fractions
    float Angle = 0.f;                          // radians, turn about the shard's centre
    float Scale = 1.f;                          // 0 or less hides the shard
    float Alpha = 1.f;                          // 0.002 or less hides the shard
    float Lift = 0.f;                           // height above the picture: draw order, growth, parallax, shadows
    float Tilt = 0.f;                           // turn out of the picture plane (foreshortening uses at most 1)
    float TiltAxis = 0.f;                       // radians, direction of the foreshortening and of the light test
    float Progress = 0.f;                       // share of the lift and tilt effects in force (limited to 0..1)
};

// Pose of shard ShardIndex, asked once per shard per paint.
using FMorvekShardPoseFn = std::function<FMorvekShardPose(int32 ShardIndex, const FMorvekShard& Shard)>;
// How strongly a crack edge shows, used limited to 0..1.
using FMorvekEdgeStrengthFn = std::function<float(const FMorvekShardEdge& Edge)>;
