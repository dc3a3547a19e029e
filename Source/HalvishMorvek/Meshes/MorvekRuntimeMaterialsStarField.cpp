// AddStarField (declared in MorvekRuntimeMaterials.h): a seeded sky of glow cards in one batch.

#include "Meshes/MorvekRuntimeMaterials.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/RandomStream.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Actor.h"
#include "Framework/Components/InstancedStaticMeshComponent.h"

#include <cmath>

// Builds the sky as one instanced plane mesh with a single glow material, so each star is just a
// transform plus six custom floats. The checks come first and return null before any component is
// created. The component is then set up and registered, and a stream seeded from P.Seed gives
// every star its direction, size, tint and strength. A Count of 0 still returns a valid component
// with no instances.
UInstancedStaticMeshComponent* AddStarField(AActor* Owner, USceneComponent* Parent, const FMorvekStarFieldParams& P)
{
    UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane"));
    if (!Owner)
        return nullptr;
    UMaterialInstanceDynamic* Material = MakeVfxMaterial(Owner, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 1.0f, true);
    if (!Parent || !Plane || !Material)
        return nullptr;

    UInstancedStaticMeshComponent* Stars = NewObject<UInstancedStaticMeshComponent>(Owner);
    Stars->SetMobility(EComponentMobility::Movable);
    Stars->SetupAttachment(Parent);
    Stars->SetStaticMesh(Plane);
    Stars->SetMaterial(0, Material);
    // Must match the length of Custom below, which SetCustomData reads for each star.
    Stars->SetNumCustomDataFloats(6);
    Stars->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Stars->SetCastShadow(false);
    Stars->RegisterComponent();

    FRandomStream Random(P.Seed);
    for (int32 I = 0; I < P.Count; ++I)
    {
        // Six draws per star in a fixed order: the same seed gives the same sky, and a larger
        // Count only appends stars. Adding or reordering a draw changes the whole sky.
        const float F1 = Random.GetFraction();
        const float F2 = Random.GetFraction();
        const float F3 = Random.GetFraction();
        const float F4 = Random.GetFraction();
        const float F5 = Random.GetFraction();
        const float F6 = Random.GetFraction();

        // Pitch biased toward the low end (f^1.5), so the sky is fuller near the horizon.
        const float Pitch = P.MinPitchDegrees + (P.MaxPitchDegrees - P.MinPitchDegrees) * std::pow(F1, 1.5f);
        const FVector Direction = FRotator(Pitch, 360.0f * F2, 0.0).Vector();
        const FVector Location = P.Center + Direction * double(P.RadiusCm);
        // Turns the card's local Z back toward P.Center, so stars face a viewer there.
        const FQuat Facing = FRotationMatrix::MakeFromZ(-Direction).ToQuat();
        // Cubing F3 keeps most stars small: F3 = 0.5 gives only 0.125 of the way from MinSize to
        // MaxSize.
        const float Size = (P.MinSize + (P.MaxSize - P.MinSize) * F3 * F3 * F3) * P.RadiusCm * 6.6666666e-7f;
        const int32 Index = Stars->AddInstance(FTransform(Facing, Location, FVector(Size, Size, 1.0)));

        // Warmth 0 gives a bluish (0.65, 0.78, 1.0), 1 a warm (1.0, 0.9, 0.75), before Strength
        // (1.2 to 2.6) and Brightness.
        const float Warmth = F4;
        const float Strength = 1.2f + 1.4f * F5;
        const float Custom[6] = {(0.65f + 0.35f * Warmth) * Strength * P.Brightness,
                                 (0.78f + 0.12f * Warmth) * Strength * P.Brightness,
                                 (1.0f - 0.25f * Warmth) * Strength * P.Brightness,
                                 0.4f + 0.6f * F6,
                                 0.0f,    // shape: dot
                                 0.3f};   // softness
        Stars->SetCustomData(Index, Custom);
    }
    Stars->MarkRenderStateDirty();
    return Stars;
}
