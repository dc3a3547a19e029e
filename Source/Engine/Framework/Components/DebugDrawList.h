#pragma once
// FDebugDrawList: the debug shapes of one world, for the renderer to draw as lines over the
// scene. DrawDebugLine / Box / Sphere / Capsule add a shape; it shows for one frame (LifeTime
// below 0 and not persistent), for LifeTime seconds of world time, or until FlushPersistent
// when persistent. World space, cm. The world ages the list at the start of each tick.

#include "Core/Math/Color.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"

#include <vector>

class UWorld;

enum class EDebugShape : uint8
{
    Line,     // Start to End
    Box,      // Center, Extent (half size), Rotation
    Sphere,   // Center, Radius
    Capsule,  // Center, Radius, HalfHeight (caps included), Rotation
};

struct FDebugShapeEntry
{
    EDebugShape Shape = EDebugShape::Line;
    FVector Start = FVector::ZeroVector;    // line start, or the centre of a solid shape
    FVector End = FVector::ZeroVector;      // line end
    FVector Extent = FVector::ZeroVector;   // box half size
    double Radius = 0.0;
    double HalfHeight = 0.0;
    FQuat Rotation = FQuat::Identity;
    FColor Color = FColor::White;
    float Thickness = 0.0f;                 // line width in pixels; 0 is the thinnest line
    uint8 DepthPriority = 0;                // 0 depth tested, 1 drawn over the scene
    bool bPersistent = false;
    float RemainingLifeTime = -1.0f;        // seconds; 0 or below for one frame
};

class FDebugDrawList
{
public:
    void Add(const FDebugShapeEntry& Entry) { Entries.push_back(Entry); }
    [[nodiscard]] const std::vector<FDebugShapeEntry>& GetEntries() const { return Entries; }
    // Drops what was shown for its last frame and ages timed shapes by DeltaSeconds.
    void Tick(float DeltaSeconds);
    void FlushPersistent();
    void Clear() { Entries.clear(); }

private:
    std::vector<FDebugShapeEntry> Entries;
};

// The usual entry points. A null world does nothing. LifeTime < 0: one frame.
void DrawDebugLine(const UWorld* World, const FVector& LineStart, const FVector& LineEnd, const FColor& Color,
                   bool bPersistentLines = false, float LifeTime = -1.0f, uint8 DepthPriority = 0, float Thickness = 0.0f);
void DrawDebugBox(const UWorld* World, const FVector& Center, const FVector& Extent, const FColor& Color,
                  bool bPersistentLines = false, float LifeTime = -1.0f, uint8 DepthPriority = 0, float Thickness = 0.0f);
void DrawDebugBox(const UWorld* World, const FVector& Center, const FVector& Extent, const FQuat& Rotation,
                  const FColor& Color, bool bPersistentLines = false, float LifeTime = -1.0f, uint8 DepthPriority = 0,
                  float Thickness = 0.0f);
void DrawDebugSphere(const UWorld* World, const FVector& Center, float Radius, int32 Segments, const FColor& Color,
                     bool bPersistentLines = false, float LifeTime = -1.0f, uint8 DepthPriority = 0, float Thickness = 0.0f);
void DrawDebugCapsule(const UWorld* World, const FVector& Center, float HalfHeight, float Radius, const FQuat& Rotation,
                      const FColor& Color, bool bPersistentLines = false, float LifeTime = -1.0f, uint8 DepthPriority = 0,
                      float Thickness = 0.0f);
