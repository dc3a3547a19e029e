#pragma once
// AMorvekPropCrab: the giant ferry crab of the void. It stands at one of two side points either
// side of a gap, facing that side's drop point (away from the gap). A player who walks up to it
// is grabbed, put on its back, carried across (the crab turns about on the way) and set down at
// the far drop point; a player waiting on the far half is fetched. A fall off its back while it
// walks cracks the picture and puts the player back on. It may stay out of sight until a delay has
// passed and the camera looks away; its body lights come up while it is busy or the player is near.
//
// Three looks: the shape crab (basic shapes, always built), the art crab (the "Void.Crab" slot
// mesh on the body pivot; it rears up to lift and lower the player) and the art crab with both
// real claws ("Void.Crab.ClawA" and "Void.Crab.ClawB"; they lift the player over the shell).
//
// While it moves the player by hand the crab is the player's Holder. Body space: the pivot Body
// at (0, 0, 330) on Root, X forward, Y across, Z up; lengths in cm, angles in degrees, colours
// linear. Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/Vector2D.h"
#include "Props/MorvekCrabState.h"
#include "Props/MorvekPropActor.h"

#include <vector>

class AMorvekPlayerCharacter;
class ULightComponent;

class AMorvekPropCrab : public AMorvekPropActor
{
    MORVEK_CLASS(AMorvekPropCrab, AMorvekPropActor)
public:
    AMorvekPropCrab();

    // ---- Reflected (world points unless said; offsets in body space) ----
    FVector SideA = FVector(0.0, 0.0, 0.0);
    FVector SideB = FVector(0.0, 1600.0, 0.0);
    FVector DropA = FVector(0.0, -520.0, 0.0);      // the crab at A faces from SideA toward it
    FVector DropB = FVector(0.0, 2120.0, 0.0);
    float TriggerRadius = 400.0f;                   // half size of the grab box along the crab
    float TriggerSideStretch = 1.2f;                // the box reaches this much further across it
    float LiftSeconds = 1.3f;                       // shape crab
    float LowerSeconds = 1.2f;
    float WalkSpeed = 380.0f;                       // cm/s
    float FetchDelaySeconds = 2.5f;
    FVector HoldOffset = FVector(150.0, 0.0, 520.0);     // declared only
    FVector ArtHoldOffset = FVector(0.0, 0.0, 470.0);    // declared only
    float ArtLiftTipDegrees = 14.0f;                     // declared only
    FVector GripLocal = FVector(279.0, 0.0, -257.5);     // where the crab grips the player
    float RearDegrees = 24.0f;                      // how far the art crab rears up
    float ArtLiftSeconds = 2.2f;
    float ArtLowerSeconds = 2.0f;
    FName ClawSlotA = FName("Void.Crab.ClawA");
    FName ClawSlotB = FName("Void.Crab.ClawB");
    FVector ShoulderA = FVector(124.1, -203.7, -124.0);
    FVector ShoulderB = FVector(130.9, 194.5, -129.4);
    float ClawLiftDegrees = 150.0f;
    FVector2D BackSpot = FVector2D(20.0, 0.0);      // body XY where the player sits on the back
    float ClawOpenDegrees = 16.0f;
    float ClawLiftSeconds = 2.8f;
    float ClawLowerSeconds = 2.8f;
    float WakeDistance = 1250.0f;                   // horizontal
    FLinearColor EyeColor = FLinearColor(1.0f, 0.8f, 0.35f, 1.0f);
    FVector EyeOffset = FVector(176.0, 60.0, -22.0);   // Y mirrored for the second eye
    float EyeGlowSize = 40.0f;
    float FallDepth = 120.0f;                       // below the back point: fallen
    float FallDistance = 560.0f;                    // horizontally from the back point: fallen
    float CrackShowSeconds = 1.5f;
    float PutBackSeconds = 0.3f;
    float StepSoundSeconds = 0.3f;
    FLinearColor ShellColor = FLinearColor(0.75f, 0.2f, 0.12f, 1.0f);
    float AppearAfterSeconds = 0.0f;                // above 0: hidden until then and out of view
    float AppearMarginDegrees = 10.0f;
    float AppearRadius = 650.0f;
    TObjectPtr<USceneComponent> Body;
    std::vector<TObjectPtr<USceneComponent>> LegPivots;        // 8: side -Y first, back to front
    std::vector<TObjectPtr<USceneComponent>> ClawShoulders;    // 2: -Y first
    std::vector<TObjectPtr<UStaticMeshComponent>> ClawArms;
    std::vector<TObjectPtr<UStaticMeshComponent>> ClawPincers;
    std::vector<TObjectPtr<USceneComponent>> EyeStalks;
    std::vector<TObjectPtr<UStaticMeshComponent>> ClawParts;   // declared; stays empty
    std::vector<TObjectPtr<UStaticMeshComponent>> Eyes;        // glow cards, outside Parts
    std::vector<TObjectPtr<ULightComponent>> BodyLights;
    TObjectPtr<UStaticMeshComponent> SolidCore;                // invisible blocking box
    std::vector<TObjectPtr<USceneComponent>> RealClawPivots;   // none or exactly two

    // ---- Run-time (read by the self-tests) ----
    EMorvekCrabState State = EMorvekCrabState::Idle;
    float StateSeconds = 0.0f;
    bool bAtSideB = false;
    bool bArmed = true;
    float FetchSeconds = 0.0f;
    float Progress = 0.0f;                          // 0..1 along the crossing
    float PutBackTimer = 0.0f;
    int32 FallCount = 0;
    int32 CarryCount = 0;
    int32 ClawSide = 0;                             // the shape claw that reaches for the player
    FVector StartLocation = FVector::ZeroVector;
    FVector GripLocation = FVector::ZeroVector;
    FVector GrabLocation = FVector::ZeroVector;
    FVector ArcStart = FVector::ZeroVector;
    FVector GripOffset = FVector::ZeroVector;
    bool bGripOffsetSet = false;
    bool bArcStarted = false;
    float StartYaw = 0.0f;
    float TargetYaw = 0.0f;
    float RearAngle = 0.0f;
    float LowerArcAlpha = 0.0f;
    float Wake = 0.0f;                              // 0..1
    float ClawLift = 0.0f;                          // real claws' pitch
    float ClawOpen = 0.0f;                          // 0..1
    std::vector<float> BodyLightIntensities;        // parallel to BodyLights
    bool bShellCollision = false;                   // the art mesh is the walkable shell
    float WalkBlend = 0.0f;
    float GaitPhase = 0.0f;                         // radians
    float StepTimer = 0.0f;
    bool bAppeared = true;
    float AppearTimer = 0.0f;
    float AppearTime = -1.0f;                       // world seconds of appearing

    // ---- Body (MorvekPropCrabBody.cpp) ----
    // Builds the shape crab once; BeginPlay calls it before the visual slot is applied.
    void BuildBody();
    // Body when it exists, so the art crab rears and bobs with the body.
    [[nodiscard]] USceneComponent* GetSlotParent() const override;
    // The art material, the walkable shell and the real claw pair.
    void OnVisualSlotApplied() override;
    // Body-space height of the visible shell at body XY: the art mesh's own triangles under a
    // vertical trace when it is the shell, else 40 (the solid core's top).
    [[nodiscard]] float GetShellTop(const FVector2D& BodyXY) const;
    // World centre for the player standing 4 cm above the shell at BackSpot.
    [[nodiscard]] FVector GetBackPoint(const AMorvekPlayerCharacter* Player) const;
    // Body-space grip point of the real claws pitched up by LiftDegrees about the shoulders' mid X/Z.
    [[nodiscard]] FVector GetClawGrip(float LiftDegrees) const;
    // World centre for the player in the real claws: feet 3 cm above the root level at lift 0,
    // 4 cm above the shell under the grip at full lift.
    [[nodiscard]] FVector GetClawCarryPoint(const AMorvekPlayerCharacter* Player, float LiftDegrees) const;
    // 2 while the real claws lift the player over the shell, 1 during any other lift, else 0.
    [[nodiscard]] int32 GetCarryPhase() const;
    // Facing yaw at a side (toward its drop point); 0 when the drop point is within 1 cm.
    [[nodiscard]] float GetSideYaw(bool bSideB) const;
    // Quadratic curve from From to To over a control point 210 cm above the higher end.
    [[nodiscard]] static FVector GetArcPoint(const FVector& From, const FVector& To, float Alpha);
    // A cue at the crab, 150 cm above its root.
    void PlayCrabCue(FName Cue);
    // Teleports the player onto the back and lets it fall (Holder cleared when it was this crab).
    void PutPlayerOnBack(AMorvekPlayerCharacter* Player);
    // Turns shape claw Index toward Target and stretches its arm to reach it (90..900 cm).
    void AimClaw(int32 Index, const FVector& Target, float DeltaSeconds);
    // Legs, body bob, rear and roll, and the step sound.
    void AnimateGait(float DeltaSeconds, bool bWalking);

    // Registers a light the scene built: hidden at intensity 0 until the crab wakes.
    void AddBodyLight(ULightComponent* Light, float Intensity);

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

private:
    enum class EClawMode : uint8
    {
        Shape,
        Art,
        RealClaws,
    };
    // What this tick's state step asks of the body animation.
    struct FTickPose
    {
        bool bClawPoseSet = false;    // ClawLift and ClawOpen came from a table
        bool bClawCarry = false;      // the player rides in the real claws
        bool bArtHold = false;        // the art crab holds the player at its grip
    };

    [[nodiscard]] EClawMode GetClawMode() const;
    [[nodiscard]] bool UpdateAppear(float DeltaSeconds);
    void StepIdle(AMorvekPlayerCharacter* Player, float DeltaSeconds);
    void Grab(AMorvekPlayerCharacter* Player);
    void StepLifting(AMorvekPlayerCharacter* Player, double& Yaw);
    void StepCrossing(AMorvekPlayerCharacter* Player, float DeltaSeconds, double& Yaw, bool& bWalking);
    void StepLowering(AMorvekPlayerCharacter* Player);
    void Hold(AMorvekPlayerCharacter* Player);
    void Release(AMorvekPlayerCharacter* Player);

    // Per-tick animation after the state step (MorvekPropCrabBody.cpp).
    [[nodiscard]] FTransform GetBodyTransform() const;
    void PoseRealClaws(AMorvekPlayerCharacter* Player, float DeltaSeconds);
    void HoldAtArtGrip(AMorvekPlayerCharacter* Player);
    void AimShapeClaws(const AMorvekPlayerCharacter* Player, float DeltaSeconds);
    void UpdateWake(const AMorvekPlayerCharacter* Player, float DeltaSeconds);
    void UpdateLightsAndEyes();
    void TurnEyeStalks(const AMorvekPlayerCharacter* Player, float DeltaSeconds);

    FTickPose Pose;
};
