#pragma once
// AMorvekBreakoutStage: the filmed set of the breakout, built once by the scene and posed every
// frame by Update for the scene's clock (no clock of its own, so a skip needs nothing special).
// Two places stand 400 m apart under one actor, seen through its own camera: the stair at the
// origin (a stair of dark boxes, 70 motes and cool lights) that comes apart after the break, and
// space at (0, 40000, 0): a star field that fades and swirls in after the tear, and the crab with
// its glowing eyes and five small worlds, the camera pulling back during the crab beat.
// Which place shows is the scene's business; where the camera is, Update decides.

#include "CoreMinimal.h"
#include "Props/MorvekPropActor.h"

#include <vector>

class UCameraComponent;
class UInstancedStaticMeshComponent;
class UStaticMeshComponent;

class AMorvekBreakoutStage : public AMorvekPropActor
{
    MORVEK_CLASS(AMorvekBreakoutStage, AMorvekPropActor)
public:
    AMorvekBreakoutStage();

    void BuildRuins();
    void BuildCrab();
    void BuildSky();
    // Poses everything for the scene clock Time and its beat times (seconds).
    void Update(float Time, float BreakSeconds, float TearSeconds, float ConstellationSeconds, float CrabSeconds,
                float CrackSeconds, float BlackSeconds);

    // A movable point light under Parent (candelas, cm, sRGB colour), source radius 40, no shadows.
    void AddLight(USceneComponent* Parent, const FVector& Location, float Intensity, float Radius, const FLinearColor& Colour);
    void AddPiece(USceneComponent* Pivot, const FVector& Drift, const FRotator& Spin);
    // The orbit point of a world at angle A (radians), in CrabRoot space.
    [[nodiscard]] FVector OrbitPoint(int32 World, float Angle) const;

    // ---- Tunables (reflected) ----
    int32 StairPieces = 5;
    float CrabWidth = 1700.0f;                       // cm, the crab's larger horizontal extent
    FVector EyeOffset = FVector(0.17, 0.06, 0.74);   // fractions of CrabWidth (X, Y) and CrabHeight (Z)
    float ShellTop = 0.76f;
    float DomeBack = 0.09f;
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

    // ---- Built state ----
    std::vector<FVector> EyeScales;
    std::vector<FPiece> Pieces;
    std::vector<FMote> Motes;
    std::vector<FWorldOrbit> WorldOrbits;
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

private:
    void BuildBoxStair();
};
