#pragma once
// AMorvekBreakoutStage: the filmed set of the breakout, built once by the scene and posed every
// frame by Update for the scene's clock (no clock of its own, so a skip needs nothing special).
// Two places stand 400 m apart under one actor, seen through its own camera: the stair at the
// origin (broken ruin steps and arch slabs, 70 motes and cool lights; a stair of dark boxes
// without the ruin meshes) that comes apart after the break, and space at (0, 40000, 0): a star
// field and fog layers that fade and swirl in after the tear, and the crystal crab with its
// glowing eyes and five small worlds on golden rings, the camera pulling back during the crab beat.
// Which place shows is the scene's business; where the camera is, Update decides.
// Missing meshes, materials and pictures fall back to plainer looks (logged once a process).

#include "CoreMinimal.h"
#include "Props/MorvekPropActor.h"

#include "Core/Math/Quat.h"

#include <vector>

class UCameraComponent;
class UInstancedStaticMeshComponent;
class UMaterialInstanceDynamic;
class UStaticMesh;
class UStaticMeshComponent;
class UTexture;

class AMorvekBreakoutStage : public AMorvekPropActor
{
    MORVEK_CLASS(AMorvekBreakoutStage, AMorvekPropActor)
public:
    AMorvekBreakoutStage();

    void BuildRuins();
    void BuildCrab();
    void BuildSky();
    // The static mesh of visual slot Slot, else the packaged mesh at Path; null when neither loads.
    [[nodiscard]] UStaticMesh* FindMesh(FName Slot, const TCHAR* Path) const;
    // A dynamic instance of the material at Path owned by the stage and kept in Materials; null when missing.
    UMaterialInstanceDynamic* MakeMaterial(const TCHAR* Path);
    // The picture UI/<Picture>.jpg or .png on the panel material glowing by Glow; null without
    // the picture (a file that does not load ends the search) or the panel material.
    UMaterialInstanceDynamic* MakeImageMaterial(const FString& Picture, float Glow);
    // A pivot under Parent at Location and Rotation holding Mesh scaled by Scale, its bounds
    // centre on the pivot; no collision, no shadow. Returns the pivot (null without a mesh).
    USceneComponent* AddMeshPart(UStaticMesh* Mesh, USceneComponent* Parent, const FVector& Location, const FRotator& Rotation,
                                 const FVector& Scale);
    // Poses everything for the scene clock Time and its beat times (seconds).
    void Update(float Time, float BreakSeconds, float TearSeconds, float ConstellationSeconds, float CrabSeconds,
                float CrackSeconds, float BlackSeconds);

    // A movable point light under Parent (candelas, cm, sRGB colour), source radius 40, no shadows.
    void AddLight(USceneComponent* Parent, const FVector& Location, float Intensity, float Radius, const FLinearColor& Colour);
    void AddPiece(USceneComponent* Pivot, const FVector& Drift, const FRotator& Spin);
    // The orbit point of a world at angle A (radians), in CrabRoot space.
    [[nodiscard]] FVector OrbitPoint(int32 World, float Angle) const;

    // ---- Tunables (reflected) ----
    float StairScale = 8.5f;                         // uniform scale of a ruin step (the left side mirrored)
    int32 StairPieces = 5;                           // steps, each a left and a right piece
    int32 ArchSlabs = 11;
    float StairYaw = 90.0f;                          // degrees
    float ArchYaw = 90.0f;                           // degrees
    float CrabWidth = 1700.0f;                       // cm, the crab's larger horizontal extent
    float CrabYaw = 90.0f;                           // degrees
    FVector EyeOffset = FVector(0.17, 0.06, 0.74);   // fractions of CrabWidth (X, Y) and CrabHeight (Z)
    float FacetSize = 95.0f;                         // cm, the crystal's "CellSize"
    float CrystalGlow = 0.75f;
    float ShellTop = 0.76f;                          // share of CrabHeight
    float DomeBack = 0.09f;                          // share of CrabWidth
    int32 FogSheets = 6;
    float FogDensity = 1.0f;
    float FogSpeed = 1.0f;
    float SkyFadeSeconds = 1.3f;
    float StarSpreadSeconds = 1.4f;
    float SwirlSeconds = 3.4f;
    float SwirlDegrees = 62.0f;
    float ExposureBias = 0.0f;
    TObjectPtr<UCameraComponent> Camera;
    TObjectPtr<USceneComponent> StairsRoot;
    TObjectPtr<USceneComponent> SpaceRoot;
    TObjectPtr<USceneComponent> CrabRoot;
    TObjectPtr<USceneComponent> CrabBody;
    TObjectPtr<UInstancedStaticMeshComponent> Rings;
    std::vector<TObjectPtr<UTexture>> Textures;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> Materials;
    std::vector<TObjectPtr<UStaticMeshComponent>> Eyes;

    struct FPiece
    {
        TWeakObjectPtr<USceneComponent> Pivot;
        FVector Home = FVector::ZeroVector;
        FRotator HomeRotation = FRotator::ZeroRotator;
        FVector Drift = FVector::ZeroVector;   // cm/s
        FRotator Spin = FRotator::ZeroRotator; // degrees/s
    };
    struct FMote
    {
        TWeakObjectPtr<UStaticMeshComponent> Card;
        FVector Home = FVector::ZeroVector;
        float Phase = 0.0f;
        float Speed = 0.0f;
    };
    struct FWorldOrbit
    {
        TWeakObjectPtr<USceneComponent> Pivot;
        float Radius = 0.0f;   // cm; 0 for the world inside the shell
        float Speed = 0.0f;    // rad/s
        float Phase = 0.0f;
        float Tilt = 0.0f;     // degrees
        float Height = 0.0f;   // cm
    };
    struct FFogLayer
    {
        TWeakObjectPtr<UStaticMeshComponent> Mesh;
        TWeakObjectPtr<UMaterialInstanceDynamic> Material;
        FVector Home = FVector::ZeroVector;   // in SpaceRoot space
        float Swirl = 0.0f;                   // signed: neighbours turn opposite ways
        float Speed = 0.0f;
        float Alpha = 0.0f;
        float Phase = 0.0f;                   // radians
        float Delay = 0.0f;                   // seconds after the tear
        FQuat BaseRotation = FQuat::Identity;
    };

    // ---- Built state ----
    std::vector<FVector> EyeScales;
    std::vector<FPiece> Pieces;
    std::vector<FMote> Motes;
    std::vector<FWorldOrbit> WorldOrbits;
    std::vector<FFogLayer> FogLayers;
    bool bHasStars = false;
    TWeakObjectPtr<UInstancedStaticMeshComponent> Stars;
    std::vector<float> StarBrightness;
    std::vector<float> StarDelays;
    float SkyDimmest = 1.0f;
    float SkyBrightest = 0.0f;
    float SkySwirl = 1.0f;
    FVector RingCentre = FVector::ZeroVector;
    FVector StairEnd = FVector(2600.0, 0.0, 1200.0);
    float CrabHeight = 600.0f;
    bool bCrabMesh = false;
    bool bCrystal = false;
    bool bRuinMeshes = false;
    bool bCrabShown = false;
    bool bStairsShown = true;

    static constexpr double SpaceY = 40000.0;

    // The stair of dark boxes that stands in without the ruin meshes (needs StairsRoot).
    void BuildBoxStair();

private:
    void BuildRuinStair(UStaticMesh* Stair, UStaticMesh* Arch);
    void BuildRings();
    void BuildFog();
    void UpdateFog(float T, float A, float F, float Out, float Motion, float Constellation, float Crab, float Crack);
};
