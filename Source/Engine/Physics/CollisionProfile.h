#pragma once
// Named collision presets: enabled state, object type and channel responses under one name.
// Names compare without regard to case. Components apply a preset by copying its fields.

#include "Core/Name.h"
#include "Physics/CollisionResponseContainer.h"

struct FCollisionResponseTemplate
{
    FName Name;
    ECollisionEnabled CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    ECollisionChannel ObjectType = ECC_WorldStatic;
    FCollisionResponseContainer ResponseToChannels;
};

class FCollisionProfile
{
public:
    // "NoCollision": nothing; "BlockAll": static, blocks everything; "BlockAllDynamic": dynamic,
    // blocks everything; "OverlapAllDynamic": dynamic, query only, overlaps everything;
    // "Pawn": pawn, blocks everything but the visibility channel.
    static const FName NoCollision_ProfileName;
    static const FName BlockAll_ProfileName;
    static const FName BlockAllDynamic_ProfileName;
    static const FName OverlapAllDynamic_ProfileName;
    static const FName Pawn_ProfileName;

    // The preset of that name, or null (with a warning) for an unknown one.
    [[nodiscard]] static const FCollisionResponseTemplate* FindProfile(FName ProfileName);
};
