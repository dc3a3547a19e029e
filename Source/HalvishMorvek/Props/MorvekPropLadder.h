#pragma once
// AMorvekPropLadder: a climbable ladder of two rails and rungs. In the 3D view the player mounts
// it by pushing into it from the front, climbs with the forward input, jumps off backwards, steps
// off at the bottom or is carried over the top. While climbing the ladder holds the player (its
// Holder) and owns its position; the player's own movement is off. Ladder frame: +X is the front
// where the climber stands, Y across, Z up from the base. A slot mesh wears the rails' look (their
// material, lighting and colour, also when set later) so the scenes' wood and colour ramps reach it.

#include "CoreMinimal.h"
#include "Props/MorvekPropActor.h"

class AMorvekPlayerCharacter;

class AMorvekPropLadder : public AMorvekPropActor
{
    MORVEK_CLASS(AMorvekPropLadder, AMorvekPropActor)
public:
    AMorvekPropLadder();

    float Height = 470.0f;
    float Width = 72.0f;                  // across both rails
    float RailWidth = 16.0f;
    float RailDepth = 6.0f;               // rungs are 0.7 of it
    float RungSpacing = 36.0f;
    FLinearColor Color = FLinearColor(0.02f, 0.02f, 0.025f, 1.0f);
    float ClimbSpeed = 280.0f;            // cm/s at full input
    float MountDepth = 70.0f;             // how far in front of the rails the player may mount
    float TopExitForward = 70.0f;         // how far behind the ladder the top exit ends
    float TopExitSeconds = 0.42f;
    float RemountDelaySeconds = 0.5f;
    float TopReachCm = 90.0f;             // the top exit starts this far below the top
    float HandsAboveFeet = 150.0f;
    float ReachArcCm = 9.0f;

    // Where a scene or a test puts the player to climb.
    [[nodiscard]] FVector GetMountPoint() const;
    // World grip points of the climber's hands and feet; false (outputs untouched) when nobody climbs.
    bool GetClimbLimbTargets(FVector& HandA, FVector& HandB, FVector& FootA, FVector& FootB) const;
    [[nodiscard]] int32 GetNumRungs() const;

    // The rails' box: a slot mesh is stretched to the ladder's own height and width, never to the
    // shapes a scene hangs on it (the tutorial's trunks).
    [[nodiscard]] FBox GetSlotFitBox() const override;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    bool bClimbing = false;
    bool bExiting = false;
    float ExitElapsed = 0.0f;
    FVector ExitFrom = FVector::ZeroVector;
    FVector ExitTo = FVector::ZeroVector;
    float ClimbDistance = 0.0f;           // the climber's feet above the base, 0..Height
    float LastExitTime = -1000.0f;
    int32 ExitCount = 0;

private:
    void Build();
    [[nodiscard]] FVector ToWorld(const FVector& Local) const;
    [[nodiscard]] bool CanMount(const AMorvekPlayerCharacter* Player, double& OutFeet) const;
    void StartClimb(AMorvekPlayerCharacter* Player, double Feet);
    void Climb(AMorvekPlayerCharacter* Player, float DeltaSeconds);
    void EndClimb(AMorvekPlayerCharacter* Player, const FVector& Velocity);
};
