#pragma once
// AMorvekPropActor: what the scenes assemble almost everything from. A movable "Root", shape parts
// (the engine's 100 cm basic shapes scaled from centimetres and coloured, with or without blocking
// collision), pivots parts hang on, swings that rock pivots, lights, glow cards, and an optional
// visual slot whose packaged mesh or skinned figure replaces the shape parts at begin-play (they
// stay hidden, and keep colliding, from then on). Builders spawn bare props with SpawnPropActor and fill them in.
//
// Locations and rotations are relative to the parent component (Root when none is given), sizes
// in centimetres, colours linear. Every part, pivot, light and slot component is owned by the prop
// and registered at once. The part-wide setters act on Parts only: glow cards, blockers and slot
// meshes are not in it and keep their own look.

#include "CoreMinimal.h"
#include "Core/Math/Box.h"
#include "Framework/Actor.h"

#include <vector>

class UMaterialInstanceDynamic;
class UMaterialInterface;
class UPointLightComponent;
class USceneComponent;
class USkeletalMeshComponent;
class USpotLightComponent;
class UStaticMesh;
class UStaticMeshComponent;
class UWorld;

enum class EMorvekPropShape : uint8
{
    Cube,
    Sphere,
    Cylinder,
    Cone,
    Plane,
};
MORVEK_ENUM(EMorvekPropShape, Cube, Sphere, Cylinder, Cone, Plane)

// One rocking pivot: relative rotation = BaseRotation + sin((t + Phase) * 2 pi / PeriodSeconds) * Amplitude,
// t being the world's game time (so swings stop while the game is paused).
struct FMorvekPropSwing
{
    MORVEK_STRUCT(FMorvekPropSwing)

    TObjectPtr<USceneComponent> Pivot;
    FRotator BaseRotation = FRotator(0.0, 0.0, 0.0);   // the pivot's rotation when the swing was added
    FRotator Amplitude = FRotator(0.0, 0.0, 0.0);      // degrees at the sine's peak, per axis
    float PeriodSeconds = 1.0f;                        // never below 0.05
    float Phase = 0.0f;                                // seconds added to the world time
};

class AMorvekPropActor : public AActor
{
    MORVEK_CLASS(AMorvekPropActor, AActor)
public:
    AMorvekPropActor();

    // ---- Reflected state ----
    FName VisualSlot;                                   // None: shapes only
    TObjectPtr<USceneComponent> Root;
    std::vector<TObjectPtr<UStaticMeshComponent>> Parts;   // shape parts in the order added
    TObjectPtr<UStaticMeshComponent> SlotMesh;          // made when the slot is a static mesh
    TObjectPtr<USkeletalMeshComponent> SlotFigure;      // made when the slot is a skinned mesh
    std::vector<FMorvekPropSwing> Swings;
    TObjectPtr<UStaticMesh> CubeMesh;
    TObjectPtr<UStaticMesh> SphereMesh;
    TObjectPtr<UStaticMesh> CylinderMesh;
    TObjectPtr<UStaticMesh> ConeMesh;
    TObjectPtr<UStaticMesh> PlaneMesh;
    TObjectPtr<UMaterialInterface> ShapeMaterial;       // every part's material; vector "Color"
    // Set before begin-play, for a slot mesh that only reshapes the parts: it is fitted to their box
    // (GetSlotFitBox) and wears the first part's material, lighting channels and shadow, and the
    // part-wide setters reach it too, so textures and colour ramps laid on the parts keep showing.
    bool bSlotMeshWearsPartsLook = false;

    // ---- Parts ----
    // The core part builder: a movable mesh of that shape on Parent, scaled SizeCm / 100, coloured,
    // colliding as "BlockAll" or not at all, never generating overlap events. Added hidden once the
    // visual slot has been applied.
    UStaticMeshComponent* AddShape(EMorvekPropShape Shape, const FVector& Location, const FRotator& Rotation,
                                   const FVector& SizeCm, const FLinearColor& Color, bool bCollide,
                                   USceneComponent* Parent = nullptr);
    UStaticMeshComponent* AddBox(const FVector& Location, const FVector& SizeCm, const FLinearColor& Color, bool bCollide,
                                 USceneComponent* Parent = nullptr);
    UStaticMeshComponent* AddSphere(const FVector& Location, const FVector& SizeCm, const FLinearColor& Color,
                                    bool bCollide, USceneComponent* Parent = nullptr);
    UStaticMeshComponent* AddCylinder(const FVector& Location, float Diameter, float Height, const FLinearColor& Color,
                                      const FRotator& Rotation = FRotator(0.0, 0.0, 0.0), bool bCollide = false,
                                      USceneComponent* Parent = nullptr);
    // Cones never collide.
    UStaticMeshComponent* AddCone(const FVector& Location, float Diameter, float Height, const FLinearColor& Color,
                                  const FRotator& Rotation = FRotator(0.0, 0.0, 0.0), USceneComponent* Parent = nullptr);
    // A box on Root from From to To (its X axis along the line, no roll), Thickness square.
    UStaticMeshComponent* AddBeam(const FVector& From, const FVector& To, float Thickness, const FLinearColor& Color,
                                  bool bCollide);
    // An invisible colliding box, not in Parts.
    UStaticMeshComponent* AddBlocker(const FVector& Location, const FVector& SizeCm, USceneComponent* Parent = nullptr);
    // A plane with an effect material (MakeVfxMaterial), not in Parts and casting no shadow. Flat:
    // lying Size.X by Size.Y; else standing Size.X wide and Size.Y high. Null without the material.
    UStaticMeshComponent* AddGlowCard(const FVector& Location, const FVector2D& Size, const FLinearColor& Color,
                                      float Intensity, float Opacity, bool bFlat, bool bGlow, USceneComponent* Parent = nullptr);
    // An empty movable scene component (a hinge or joint), not in Parts.
    USceneComponent* AddPivot(const FVector& Location, USceneComponent* Parent = nullptr,
                              const FRotator& Rotation = FRotator(0.0, 0.0, 0.0));
    // Lights on Root, movable; intensity in candelas, colour given as sRGB.
    UPointLightComponent* AddPointLight(const FVector& Location, float Intensity, float AttenuationRadius,
                                        const FLinearColor& Color, bool bCastShadows);
    // Inner cone 0.55 x the outer.
    USpotLightComponent* AddSpotLight(const FVector& Location, const FRotator& Rotation, float Intensity,
                                      float OuterConeDegrees, float AttenuationRadius, const FLinearColor& Color,
                                      bool bCastShadows);
    // A packaged mesh from the visual slot table on a pivot of its own (mirrored in Y when asked),
    // without collision, not in Parts. Null, leaving nothing behind, when the slot is unknown or
    // its mesh does not load.
    UStaticMeshComponent* AddSlotMesh(FName Slot, const FVector& Location, const FRotator& Rotation,
                                      USceneComponent* Parent = nullptr, bool bMirrorY = false);
    // Starts rocking Pivot (nothing for null) and switches the prop's tick on.
    void AddSwing(USceneComponent* Pivot, const FRotator& Amplitude, float PeriodSeconds, float Phase);

    [[nodiscard]] UStaticMesh* GetShapeMesh(EMorvekPropShape Shape) const;

    // ---- Part-wide setters ----
    void SetPartsColor(const FLinearColor& Color);
    void SetPartsLighting(bool bChannel0, bool bChannel1, bool bChannel2, bool bCastShadow);
    // Null changes nothing.
    void SetPartsMaterial(UMaterialInterface* Material);
    // One surface material (MakeSurfaceMaterial, no glow) on every part; null and nothing changed
    // when it cannot be made.
    UMaterialInstanceDynamic* ApplySurfaceMaterial(const TCHAR* TexturePath, float TileSize, const FLinearColor& Tint,
                                                   float Roughness);

    // ---- Visual slot ----
    // Stores the slot; once play has begun it is applied at once.
    void SetVisualSlot(FName Slot);
    // Replaces the shape parts by the slot's mesh, once; a slot that does not resolve leaves the
    // shapes and may be tried again. A skinned mesh becomes SlotFigure, looping the clip of the
    // slot named VisualSlot + ".Anim" when there is one (its reference pose otherwise).
    void ApplyVisualSlot();
    [[nodiscard]] bool IsSlotApplied() const { return bSlotApplied; }

    // The component a slot mesh hangs on (Root here).
    [[nodiscard]] virtual USceneComponent* GetSlotParent() const;
    // Called once when the slot has replaced the shape parts.
    virtual void OnVisualSlotApplied() {}
    // The box, in Root's space (cm), a slot mesh wearing the parts' look is stretched to fill: the
    // shape parts' bounds here. Invalid when there are no parts (the mesh keeps its row's place).
    [[nodiscard]] virtual FBox GetSlotFitBox() const;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

protected:
    // A registered, movable mesh component owned by the prop on Parent (Root when null).
    UStaticMeshComponent* MakeMeshComponent(USceneComponent* Parent);
    // Fits the loaded SlotMesh to GetSlotFitBox (when it hangs on Root) and gives it the first
    // part's material, lighting channels and shadow.
    void WearPartsLook();

    bool bSlotApplied = false;
};

// Spawns one empty prop (Root only) at Location and Rotation, always (never refused for
// overlaps), with no owner or instigator. During a build the prop begins play with the world, so a
// slot set right after the spawn is applied then. Null without a world.
AMorvekPropActor* SpawnPropActor(UWorld* World, const FVector& Location, const FRotator& Rotation);

// Colours a mesh through a dynamic instance of its material 0 (made from the current material
// when it is not one already): vectors "Color" and "Tint". Nothing for a null mesh.
void SetMeshColor(UStaticMeshComponent* Mesh, const FLinearColor& Color);
