#pragma once
// AMorvekBossSupperStage: for the length of an attack whose row has Stage "Dining" the player and
// the boss are carried to a dining room far from the arena; a huge fork hovers over the table,
// aims at the player's spot, stabs down at each blow and lifts again; afterwards everybody is put
// back exactly where they were. The fight subsystem spawns it and calls Begin; it ends when the
// boss goes Idle or Dead, when she or the player is gone, or when it is destroyed, and removes
// itself 0.1 s later. Lengths in cm, times in seconds. Game thread only.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Render/PostProcessSettings.h"

class AMorvekBoss;
class AMorvekDiningRoom;
class AMorvekPlayerCharacter;
class UMorvekSupper2D;
class USceneComponent;
class UStaticMeshComponent;

class AMorvekBossSupperStage : public AActor
{
    MORVEK_CLASS(AMorvekBossSupperStage, AActor)
public:
    AMorvekBossSupperStage();

    // ---- Reflected ----
    FVector RoomLocation = FVector(150000.0, 0.0, 40000.0);
    float PlayerLaneX = -500.0f;
    float BossAhead = 300.0f;
    float ForkHoverHeight = 650.0f;
    float ForkReadyHeight = 320.0f;
    float ForkStabSeconds = 0.12f;
    float ForkStuckSeconds = 0.25f;
    float ForkLiftSeconds = 0.45f;
    float ForkFollowSpeed = 7.0f;       // 1/s; 0 or less: no easing
    float TableWarningScale = 0.45f;
    float FlashAmount = 0.95f;
    float FlashSeconds = 0.5f;
    TObjectPtr<USceneComponent> ForkPivot;       // root; its world location is the fork's top
    TObjectPtr<UStaticMeshComponent> ForkMesh;
    TObjectPtr<AMorvekDiningRoom> Room;
    TObjectPtr<UMorvekSupper2D> Supper2D;

    // ---- State ----
    bool bBegun = false;
    bool bEnded = false;
    TWeakObjectPtr<AMorvekBoss> Boss;
    TWeakObjectPtr<AMorvekPlayerCharacter> Player;
    FVector SavedPlayerLocation = FVector::ZeroVector;
    float SavedPlayerFacing = 1.0f;
    FRotator SavedControlRotation = FRotator::ZeroRotator;
    FTransform SavedBossTransform;
    FPostProcessSettings SavedPostProcess;
    float SavedSidePivotHeight = 0.0f;
    float SavedSideNearClipMargin = 0.0f;
    float SavedFloorWarningScale = 1.0f;
    double ForkX = 0.0;
    double ForkY = 0.0;
    double ForkTip = 0.0;
    FVector ForkAim = FVector::ZeroVector;
    double ForkLength = 800.0;
    int32 FollowedHit = -1;
    double StabStartHeight = -1.0;

    // Starts the stage once; nothing when either is missing.
    void Begin(AMorvekBoss* InBoss, AMorvekPlayerCharacter* InPlayer);
    // Puts everything back, once; also when the stage is destroyed while running.
    void End();
    [[nodiscard]] bool HasEnded() const { return bEnded; }
    // One step of the fork for the boss's state and attack clock (public for tests).
    void UpdateFork(AMorvekBoss& InBoss, AMorvekPlayerCharacter& InPlayer, float DeltaSeconds);

    void Tick(float DeltaSeconds) override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
    void PlayStartEffects();
    void UnlockHitCentres(AMorvekBoss& InBoss) const;
    void RemoveSoon();
    bool bEnding = false;                        // inside EndPlay: do not ask for removal
};
