#pragma once
// UMorvekAttackShapes: glowing warning shapes (boxes, discs, spheres, fans of spokes, rings of
// segments) drawn one frame at a time from a pool of mesh components. Each frame the owner calls
// BeginFrame, then any number of Show* operations, then EndFrame; whatever was not asked for again
// is hidden at EndFrame. The pool only grows: a slot is matched by its mesh and reused frame after
// frame, so the steady state creates nothing.
//
// Colours are linear RGBA: RGB is multiplied by Brightness, A is the opacity. Lengths in cm, angles
// in degrees, world space. Game thread only.
//
// LoadAttackMaterial: the packaged attack telegraph material (or its reflection variant), else the
// engine's basic shape material; loaded without a warning.

#include "CoreMinimal.h"
#include "Framework/SceneComponent.h"

#include <vector>

class UMaterialInstanceDynamic;
class UMaterialInterface;
class UStaticMesh;
class UStaticMeshComponent;

enum class EAttackShapeMesh : uint8 { Cube, Cylinder, Sphere };
MORVEK_ENUM(EAttackShapeMesh, Cube, Cylinder, Sphere)

[[nodiscard]] UMaterialInterface* LoadAttackMaterial(bool bReflection);

class UMorvekAttackShapes : public USceneComponent
{
    MORVEK_CLASS(UMorvekAttackShapes, USceneComponent)
public:
    UMorvekAttackShapes();

    float Brightness = 1.4f;
    std::vector<TObjectPtr<UStaticMeshComponent>> Components;   // one per slot, slot order
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> Materials;
    TObjectPtr<UStaticMesh> CubeMesh;       // 100 cm cube
    TObjectPtr<UStaticMesh> CylinderMesh;   // 100 cm across, 100 cm tall
    TObjectPtr<UStaticMesh> SphereMesh;     // 100 cm across
    TObjectPtr<UMaterialInterface> TelegraphMaterial;   // found when the first slot is made

    struct FSlot
    {
        EAttackShapeMesh MeshKind = EAttackShapeMesh::Cube;
        bool bUsedThisFrame = false;
        bool bVisible = false;
    };
    std::vector<FSlot> Slots;
    bool bMaterialsReady = false;

    void BeginFrame();
    void EndFrame();
    // A slot of that mesh for this frame: the first unused one, else a new one. -1 without an owner.
    int32 AcquireSlot(EAttackShapeMesh Kind);
    void PlaceSlot(int32 Slot, const FVector& Location, const FQuat& Rotation, const FVector& Scale, const FLinearColor& Colour);

    void ShowBox(const FVector& Location, const FQuat& Rotation, const FVector& SizeCm, const FLinearColor& Colour);
    void ShowDisc(const FVector& Location, float RadiusCm, float HeightCm, const FLinearColor& Colour);
    void ShowSphere(const FVector& Location, float RadiusCm, const FLinearColor& Colour);
    // Count spokes from Apex out to RadiusCm across SpanDegrees centred on YawDegrees.
    void ShowFan(const FVector& Apex, float YawDegrees, float RadiusCm, float SpanDegrees, float HeightCm, const FLinearColor& Colour,
                 int32 Count);
    // Segments boxes around Axis; dashed rings leave gaps. With LaneClipCm > 0 only the segments
    // within that distance of y = LaneY are drawn (the part of a floor ring the side view shows).
    void ShowRing(const FVector& Centre, const FVector& Axis, float RadiusCm, float ThicknessCm, float HeightCm,
                  const FLinearColor& Colour, int32 Segments, bool bDashed, float LaneY = 0.0f, float LaneClipCm = 0.0f);

    // Slots visible now (tests, benchmarks).
    [[nodiscard]] int32 CountVisible() const;
};
