#pragma once
// USoundAttenuation: how a located sound fades with the listener's distance, shared by many
// plays. Only the sphere shape is used: full volume within AttenuationShapeExtents.X cm of the
// sound, then linearly down to silence over FalloffDistance cm.

#include "Core/Math/Vector.h"
#include "Object/Class.h"
#include "Object/Object.h"

enum class EAttenuationShape : uint8
{
    Sphere,
};

struct FSoundAttenuationSettings
{
    bool bAttenuate = true;    // off: full volume at any distance
    bool bSpatialize = true;   // kept for callers; an attenuated sound is always panned
    EAttenuationShape AttenuationShape = EAttenuationShape::Sphere;
    FVector AttenuationShapeExtents = FVector(400.0, 0.0, 0.0);   // X: the sphere's radius, cm
    float FalloffDistance = 3600.0f;                              // cm beyond the sphere
};

class USoundAttenuation : public UObject
{
    MORVEK_CLASS(USoundAttenuation, UObject)
public:
    FSoundAttenuationSettings Attenuation;
};
