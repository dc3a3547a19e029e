#pragma once
// The result of a line trace or sweep.
// Time runs 0..1 from TraceStart to TraceEnd; Location is where the trace point (the swept
// shape's centre) stops and ImpactPoint the point touched on the hit body. Normal faces back
// toward the trace: for a line the surface normal; for a swept shape the direction from the
// contact toward the shape (equal to ImpactNormal here). A sweep that starts inside a body
// reports bStartPenetrating, Time 0, Location = TraceStart, and Normal = the direction that
// moves the shape out by PenetrationDepth cm.

#include "Core/Math/Vector.h"
#include "Physics/CollisionBodyHandle.h"
#include "Physics/CollisionObjectId.h"

struct FHitResult
{
    FHitResult() = default;
    FHitResult(const FVector& Start, const FVector& End) : Location(End), TraceStart(Start), TraceEnd(End) {}

    // Triangle index of a per-triangle (complex) hit, with bReturnFaceIndex; else INDEX_NONE.
    int32 FaceIndex = INDEX_NONE;
    float Time = 1.f;
    float Distance = 0.f; // cm from TraceStart to Location
    FVector Location = FVector::ZeroVector;
    FVector ImpactPoint = FVector::ZeroVector;
    FVector Normal = FVector::ZeroVector;
    FVector ImpactNormal = FVector::ZeroVector;
    FVector TraceStart = FVector::ZeroVector;
    FVector TraceEnd = FVector::ZeroVector;
    float PenetrationDepth = 0.f;
    bool bBlockingHit = false;
    bool bStartPenetrating = false;

    // The body hit, and the ids its description carried.
    FCollisionBodyHandle Body;
    uint64 OwnerId = 0;
    uint64 UserId = 0;

    // The actor and component of the hit body in a world (null once destroyed, or without a world).
    [[nodiscard]] AActor* GetActor() const { return FCollisionObjectId::ResolveActor(OwnerId); }
    [[nodiscard]] UPrimitiveComponent* GetComponent() const { return FCollisionObjectId::ResolveComponent(UserId); }

    // A blocking hit that did not start inside the body.
    [[nodiscard]] bool IsValidBlockingHit() const { return bBlockingHit && !bStartPenetrating; }

    // Back to "no hit" at InTime, keeping the trace ends unless told otherwise.
    void Reset(float InTime = 1.f, bool bPreserveTraceData = true)
    {
        const FVector Start = TraceStart;
        const FVector End = TraceEnd;
        *this = FHitResult();
        Time = InTime;
        if (bPreserveTraceData)
        {
            TraceStart = Start;
            TraceEnd = End;
        }
    }
};
