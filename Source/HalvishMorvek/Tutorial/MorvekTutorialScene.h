#pragma once
// AMorvekTutorialScene: the "Tutorial" scene, an island stage filmed through a film camera's lens.
// The set is laid out around that lens, which stands at (0, LensDistance, LensHeight) and looks
// along -Y at a stage in the plane Y ~ 0: the 2D view of the tutorial is the view through it.
// Behind the lens lie the island, the ladders, the landing and the catwalk, seen once the mirror
// on the stage has been struck often enough to turn the world into 3D (the picture rolls a quarter
// turn as the tripod falls, holds, cranes up and back, and dives into the player's own camera).
//
// World space in cm, X along the stage (negative is left seen from the lens), Z up; rotations are
// (pitch, yaw, roll) in degrees. Building: MorvekTutorialScene.cpp (stage, island, rig),
// MorvekTutorialSceneForest.cpp (water course, forest), MorvekTutorialSceneLights.cpp; play:
// MorvekTutorialScenePlay.cpp. Every reference below may be null (a failed spawn).

#include "Scenes/MorvekSceneBuilder.h"
#include "Player/RealityMode.h"

#include <vector>

class AMorvekPlayerCharacter;
class AMorvekPropActor;
class AMorvekPropDoor;
class AMorvekPropLadder;
class AMorvekPropMirror;
class AMorvekPropWater;
class UDirectionalLightComponent;
class UMaterialInstanceDynamic;
class UPointLightComponent;
class URealityComponent;
class USceneComponent;
class USpotLightComponent;
class UStaticMeshComponent;
class UWorld;

class AMorvekTutorialScene : public AMorvekSceneBuilder
{
    MORVEK_CLASS(AMorvekTutorialScene, AMorvekSceneBuilder)
public:
    AMorvekTutorialScene();

    // ---- Reflected tuning ----
    float LensDistance = 2000.0f;         // Y of the lens
    float LensHeight = 170.0f;            // Z of the lens
    float LensTanHalfFOV = 0.475f;
    float BarEdge = 0.75f;                // share of the lens's half width where the ladders stand
    float LadderDistance = 100.0f;        // ladders in front of the lens
    float LadderToeInDegrees = 24.0f;
    float TurnEndYaw = 89.9f;             // control yaw when the turn starts
    float TurnRollSeconds = 0.95f;
    float TurnHoldSeconds = 0.4f;
    float TurnCraneSeconds = 1.1f;
    float TurnDiveSeconds = 1.7f;
    float TurnRollDegrees = 90.0f;
    FVector CraneOffset = FVector(0.0, 380.0, 330.0);   // from the lens, where the crane ends
    float CranePitchDegrees = -23.0f;
    float CraneFOV = 96.0f;
    int32 MirrorHitsToTurn = 2;
    float MirrorZoom = 4.2f;
    float ChildLineDistance = 420.0f;     // |X| from the mirror
    FVector TripodFallenOffset = FVector(30.0, 40.0, 34.0);
    FVector RecLampSpot = FVector(-22.0, 23.0, 182.5);
    float HintDelaySeconds = 20.0f;
    FName NextScene = FName("Void");

    TObjectPtr<AMorvekPropMirror> Mirror;
    std::vector<TObjectPtr<AMorvekPropLadder>> Ladders;   // a failed spawn leaves a null entry
    TObjectPtr<AMorvekPropDoor> Door;
    TObjectPtr<AMorvekPropWater> Water;
    TObjectPtr<AMorvekPropActor> Tripod;
    TObjectPtr<USceneComponent> TripodHead;
    TObjectPtr<UStaticMeshComponent> RecLamp;
    TObjectPtr<UPointLightComponent> RecLight;
    TObjectPtr<UPointLightComponent> FallenLight;
    TObjectPtr<AMorvekPropActor> Hint;
    TObjectPtr<USpotLightComponent> WorkLight;
    TObjectPtr<AMorvekPropActor> LightRig;
    TObjectPtr<UPointLightComponent> CatwalkLight;
    TObjectPtr<UDirectionalLightComponent> BackstageFill;
    TObjectPtr<UMaterialInstanceDynamic> WorkLampGlow;
    TObjectPtr<UMaterialInstanceDynamic> StageLampGlow;
    TObjectPtr<USpotLightComponent> StageLight;
    TObjectPtr<UStaticMeshComponent> RecGlow;
    std::vector<TObjectPtr<UStaticMeshComponent>> BarTrunks;

    // ---- Filled while building (pawn-centre points, 92 cm above the floor they stand on) ----
    std::vector<FVector> WalkRoute;
    std::vector<FVector> JumpFrom;
    std::vector<FVector> JumpTo;
    FVector LandingPoint = FVector::ZeroVector;
    FVector StageLampBase = FVector::ZeroVector;   // feet of the two lamp stands
    FVector WorkLampBase = FVector::ZeroVector;
    int32 PlatformCount = 0;                       // course platforms built

    // ---- Run-time state of play ----
    TWeakObjectPtr<AMorvekPlayerCharacter> BoundPlayer;
    bool bTurnStarted = false;            // never cleared
    bool bTurning = false;
    bool bTurnDone = false;               // never cleared
    float TurnClock = 0.0f;               // s into the turn
    float TurnRoll = 0.0f;                // degrees of the lens view's roll
    float SavedCutSeconds = 0.9f;         // the player's own cut duration
    float SceneAge = 0.0f;
    float LightsUp = 0.0f;                // 0..1
    float TripodFall = 0.0f;              // 0..1, last applied
    bool bChildLineSaid = false;

    [[nodiscard]] FName GetSceneName() const override { return FName("Tutorial"); }
    // Builds the stage, island, rig, water course, forest and lights; returns the start at
    // (-520, 0, 92) with no rotation, even when every spawn failed.
    FTransform BuildScene() override;

    // An earth block with a grass cap 0.5 cm proud of its top and 4 cm over each side; the block.
    AMorvekPropActor* SpawnForestBlock(UWorld* World, const FVector& Location, const FVector& Size, FName Slot, float Yaw,
                                       float CapHeight);
    // A lamp stand at Base, its head Height up and aimed at AimAt, sized by Scale; the lamp
    // face's glow material (null when it cannot be made).
    UMaterialInstanceDynamic* AddLampStand(UWorld* World, const FVector& Base, float Height, const FVector& AimAt,
                                           float Scale);
    // One course platform in forced perspective toward the lens; OutLanding (also returned) is
    // where a pawn stands on it, filled even when the prop cannot be spawned.
    FVector BuildForestPiece(FVector& OutLanding, UWorld* World, float X, float Top, float Y, float Size);
    void BuildWaterCourse(UWorld* World);
    void BuildForest(UWorld* World);
    void BuildLights(UWorld* World);

    // The lens through the tripod's root: local (-40, 0, LensHeight); without a tripod the lens's place.
    [[nodiscard]] FVector GetLensLocation() const;
    // 2 atan(LensTanHalfFOV) in degrees.
    [[nodiscard]] float GetLensFOV() const;

    void Tick(float DeltaSeconds) override;
    // Gives the pawn the lens's side view, switches its manual cut off and listens to it (each
    // listener once, however often it is bound). A pawn bound after the turn has begun goes
    // straight into 3D with the turn done.
    void BindPlayer(AMorvekPlayerCharacter* Player);
    // The player's camera hook: before the turn the fixed lens view; during it the roll, hold,
    // crane and dive; after it the incoming view is left alone.
    void OverrideLensView(FVector& Location, FRotator& Rotation, float& FieldOfViewDegrees);
    void OnShiftStarted(ERealityMode From, ERealityMode To, int32 ShiftCount);
    void OnShiftFinished(ERealityMode Mode, int32 ShiftCount);
    void OnMirrorStruck(AMorvekPropMirror* StruckMirror, AActor* Striker);

    // The game viewport's width / height; 16:9 without one or with a side below 1. Tests may replace it.
    [[nodiscard]] static float GetViewportAspect();

private:
    void BuildStage(UWorld* World);
    void BuildIsland(UWorld* World);
    void BuildTripod(UWorld* World);
    void BuildRigFrame(UWorld* World);
    // Forest step: a sphere on the canopy prop and two bush meshes on the trunk prop.
    void AddBushBall(const FVector& Centre, const FVector& Size);
    // The forest's generator: the next draw in [0, 1), advancing the state.
    float ForestDraw();
    // The k-th draw from the current state without advancing it.
    [[nodiscard]] float ForestDrawAhead(int32 K) const;
    // A slot mesh on the trunk prop (or Prop when given), no shadow, channels 0 and 1, its pivot scaled.
    UStaticMeshComponent* AddForestMesh(FName Slot, const FVector& Location, const FRotator& Rotation, const FVector& Scale,
                                        AMorvekPropActor* Prop = nullptr, USceneComponent* Parent = nullptr);
    void FinishTurn();
    void ApplyLights(float DeltaSeconds);

    uint32 ForestState = 0;
    TObjectPtr<AMorvekPropActor> CanopyProp;      // during BuildForest only
    TObjectPtr<AMorvekPropActor> TrunkProp;
    TWeakObjectPtr<AMorvekPropMirror> ListenedMirror;
    // The reality component whose cut duration the turn took over, given back when it ends.
    TWeakObjectPtr<URealityComponent> TurnReality;
};
