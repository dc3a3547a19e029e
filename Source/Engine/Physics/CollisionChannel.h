#pragma once
// Collision channels, responses and enabled states.
// Every body has one object type (a channel) and a response to every channel. A query on
// channel C is blocked by a body that blocks C, reports (multi queries only) a body that
// overlaps C and passes through a body that ignores C.

#include "Core/CoreTypes.h"

enum ECollisionChannel : uint8
{
    ECC_WorldStatic,
    ECC_WorldDynamic,
    ECC_Pawn,
    ECC_Visibility,
    ECC_Camera,
    ECC_PhysicsBody,
    ECC_Vehicle,
    ECC_Destructible,
    ECC_GameTraceChannel1,
    ECC_GameTraceChannel2,
    ECC_GameTraceChannel3,
    ECC_GameTraceChannel4,
    ECC_MAX
};

// Ordered so that the weaker of two responses is the smaller value.
enum ECollisionResponse : uint8
{
    ECR_Ignore,
    ECR_Overlap,
    ECR_Block,
    ECR_MAX
};

enum class ECollisionEnabled : uint8
{
    NoCollision,
    QueryOnly,      // traces, sweeps and overlaps see the body
    PhysicsOnly,    // queries never see the body
    QueryAndPhysics
};

namespace CollisionEnabled
{
[[nodiscard]] constexpr bool HasQuery(ECollisionEnabled State)
{
    return State == ECollisionEnabled::QueryOnly || State == ECollisionEnabled::QueryAndPhysics;
}
}

// Bit of a channel in an object-type mask.
[[nodiscard]] constexpr uint32 ECC_TO_BITFIELD(ECollisionChannel Channel)
{
    return 1u << static_cast<uint32>(Channel);
}
