#pragma once
// The forest kit: free functions that each place one piece of the dream jungle as a prop actor.
// Every piece prefers the mesh of its visual slot ("Forest.Bush", "Forest.Trunk", "Forest.Vine",
// "Forest.Mushrooms", "Forest.FilmCamera") and falls back to the engine's basic shapes with the
// tutorial forest's leaves and bark pictures, so the jungle stands complete without those meshes.
// The scale factors fit a bush mesh about 95 x 95 x 76 units, a trunk mesh about 20 wide and 95.5
// tall and a vine mesh 95 tall standing on its origin.
//
// Each returns the new prop (null without a world or when the spawn fails); the prop owns its
// parts. Lengths in cm, angles in degrees, colours linear RGBA. Game thread only.

#include "CoreMinimal.h"

class AActor;
class AMorvekPropActor;
class UStaticMeshComponent;
class UWorld;

AMorvekPropActor* SpawnForestBush(UWorld* World, const FVector& Location, float Scale, float Yaw, bool bFlip);
// A leaf crown of size Size (cm per axis) for a big tree.
AMorvekPropActor* SpawnForestCanopy(UWorld* World, const FVector& Location, const FVector& Size);
AMorvekPropActor* SpawnForestMushrooms(UWorld* World, const FVector& Location, float Scale, float Yaw);
// A solid stem standing on Location, Height tall, with a flat cut top; it always collides.
AMorvekPropActor* SpawnForestStem(UWorld* World, const FVector& Location, float Height, float Diameter);
// A trunk standing on Location. Thin narrows the mesh across X; with a mesh a collide trunk keeps
// an invisible collider of 0.8 x Diameter, without one the bark cylinder is visible at full width.
AMorvekPropActor* SpawnForestTrunk(UWorld* World, const FVector& Location, float Diameter, float Height, float Yaw,
                                   bool bThin, bool bCollide);
// A vine hanging Length down from Location; Sway (degrees) above 0 rocks it.
AMorvekPropActor* SpawnForestVine(UWorld* World, const FVector& Location, float Length, float Sway, float Yaw);
// A leafy slab Size.X wide and Size.Y deep whose top is at Location, hung from vines rising Rise
// above it at depth VineDepth; the whole prop is scaled by Scale. The slab always collides.
AMorvekPropActor* SpawnVinePlatform(UWorld* World, const FVector& Location, const FVector2D& Size, float Rise,
                                    float Scale, float VineDepth);
// A film camera on a tripod, the lens towards local +X.
AMorvekPropActor* SpawnFilmCamera(UWorld* World, const FVector& Location, float Yaw);

// Lights a trunk mesh fully: "BaseColorFactor" (6.4, 4.0, 2.8, 1) and "RoughnessFactor" 1 on a
// dynamic instance of its material 0. Nothing without a mesh or a material.
void ApplyTrunkFactors(UStaticMeshComponent* Mesh);
// Shade 0 makes the actor's trunk meshes black shapes, 1 gives the trunk factors; clamped to 0..1.
// Only meshes whose first override is a dynamic instance are touched.
void SetTrunkShade(AActor* Actor, float Shade);
