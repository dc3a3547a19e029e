/*
 * Fills and ages the list of debug shapes that a world keeps for its renderer. The DrawDebug
 * functions pack their arguments into one entry, setting only the fields their shape uses, and
 * hand it to AddShape, which fills in the shared settings and appends the entry to the world's
 * list. Tick later removes the entries whose time is up, and FlushPersistent removes the
 * persistent ones.
 */
#include "Framework/Components/DebugDrawList.h"

#include "Framework/World.h"

#include <algorithm>

void FDebugDrawList::Tick(float DeltaSeconds)
{
    // Shapes are added during the tick and drawn after it: a one-frame shape goes at the next tick,
    // a timed one at the first tick that finds its time used up.
    for (FDebugShapeEntry& E : Entries)
        if (!E.bPersistent && E.RemainingLifeTime > 0.0f)
            E.RemainingLifeTime -= DeltaSeconds;
    // A lifetime of 0.05 s at 0.02 s per tick goes 0.03, 0.01, -0.01, so the shape leaves at the
    // third tick. The default of -1 is not aged above and leaves at the first.
    std::erase_if(Entries, [](const FDebugShapeEntry& E) { return !E.bPersistent && E.RemainingLifeTime <= 0.0f; });
}

void FDebugDrawList::FlushPersistent()
{
    std::erase_if(Entries, [](const FDebugShapeEntry& E) { return E.bPersistent; });
}

namespace
{
// Entry comes by value, so the common fields are set on a copy. The lifetime is stored for
// persistent shapes too, but Tick ignores it there.
void AddShape(const UWorld* World, FDebugShapeEntry Entry, const FColor& Color, bool bPersistent, float LifeTime,
              uint8 DepthPriority, float Thickness)
{
    if (!World)
        return;
    Entry.Color = Color;
    Entry.bPersistent = bPersistent;
    Entry.RemainingLifeTime = LifeTime;
    Entry.DepthPriority = DepthPriority;
    Entry.Thickness = Thickness;
    World->GetDebugDrawList().Add(Entry);
}
}

void DrawDebugLine(const UWorld* World, const FVector& LineStart, const FVector& LineEnd, const FColor& Color,
                   bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness)
{
    FDebugShapeEntry E;
    E.Shape = EDebugShape::Line;
    E.Start = LineStart;
    E.End = LineEnd;
    AddShape(World, E, Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
}

void DrawDebugBox(const UWorld* World, const FVector& Center, const FVector& Extent, const FColor& Color,
                  bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness)
{
    // The FQuat in fourth place selects the overload below, so this does not call itself.
    DrawDebugBox(World, Center, Extent, FQuat::Identity, Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
}

void DrawDebugBox(const UWorld* World, const FVector& Center, const FVector& Extent, const FQuat& Rotation,
                  const FColor& Color, bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness)
{
    FDebugShapeEntry E;
    E.Shape = EDebugShape::Box;
    E.Start = Center;
    E.Extent = Extent;
    E.Rotation = Rotation;
    AddShape(World, E, Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
}

void DrawDebugSphere(const UWorld* World, const FVector& Center, float Radius, int32 Segments, const FColor& Color,
                     bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness)
{
    (void)Segments;   // the renderer picks its own tessellation
    FDebugShapeEntry E;
    E.Shape = EDebugShape::Sphere;
    E.Start = Center;
    E.Radius = Radius;
    AddShape(World, E, Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
}

void DrawDebugCapsule(const UWorld* World, const FVector& Center, float HalfHeight, float Radius, const FQuat& Rotation,
                      const FColor& Color, bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness)
{
    FDebugShapeEntry E;
    E.Shape = EDebugShape::Capsule;
    E.Start = Center;
    E.Radius = Radius;
    // Passed on with the caps included: radius 30 and half height 90 mean a straight part 120
    // long.
    E.HalfHeight = HalfHeight;
    E.Rotation = Rotation;
    AddShape(World, E, Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
}
