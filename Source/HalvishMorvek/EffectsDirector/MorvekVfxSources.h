#pragma once
// What the effects director reads of the world each frame, as plain views: the player's state,
// every boss's state and the view's surroundings (viewport size, pixel-look size). The director
// never asks the player or the boss to do anything; it compares these views frame to frame.
//
// Each reading is a replaceable function: tests put fakes in, and the game's types fill in what
// they know where they are defined. The built-in readings, until the boss carries the rest of
// her state:
//  - Player: player pawn 0 of the world when it is an AMorvekPlayerCharacter: its root, capsule,
//    velocity, camera, combat, reality and health components, dash and wall flags, facing, super
//    move and 2D sprite (its sword-tip point and slash card read as absent for now).
//  - Bosses: every AMorvekBoss with its root, capsule, state, health, running row, hit centres,
//    the hits that reached their impact, shield and time hold.
//  - ViewportSize: the game viewport's size, (1280, 720) without one.
//  - ArtPixelSize: the pixel look's art-pixel size in screen pixels, 1 without a pixel look.
//  - ScreenFeedback: the world's pixel look, null without one.

#include "Player/AttackTiming.h"
#include "CoreMinimal.h"

#include <functional>
#include <vector>

class AActor;
class IMorvekScreenFeedback;
class UCombatComponent;
class UGhostHealthComponent;
class URealityComponent;
class UWorld;

// The boss's states as far as the effects go (in the boss's own order).
enum class EMorvekVfxBossState : uint8
{
    Idle,
    Windup,
    Active,
    Recovery,
    Staggered,
    Dead,
};

// The super move's phases as far as the effects go.
enum class EMorvekVfxSuperPhase : uint8
{
    None,
    Raise,
    Strike,
    Shot,
};

struct FMorvekVfxPlayerView
{
    AActor* Pawn = nullptr;                  // null: no player character in the world
    bool bHasBegunPlay = false;
    FVector CameraLocation = FVector(0.0, 0.0, 0.0);
    FQuat CameraRotation = FQuat::Identity;
    float FieldOfView = 90.0f;               // degrees
    UCombatComponent* Combat = nullptr;
    URealityComponent* Reality = nullptr;
    UGhostHealthComponent* Health = nullptr;
    FVector Location = FVector(0.0, 0.0, 0.0);   // root, cm
    FVector Velocity = FVector(0.0, 0.0, 0.0);   // cm/s
    float HalfHeight = 88.0f;                // capsule, scaled
    float CollisionRadius = 34.0f;
    bool bOnGround = true;
    bool bDashing = false;
    bool bWallSliding = false;
    int32 WallJumpCount = 0;
    float FacingSign = 1.0f;
    FVector FacingVector = FVector(1.0, 0.0, 0.0);   // in 3D the forward vector, else (sign, 0, 0)
    FVector WallContactPoint = FVector(0.0, 0.0, 0.0);
    bool bDead = false;
    bool bMeshOwnerNoSee = false;            // the character's mesh is hidden from its own camera
    // The super move (absent: no effects of it).
    bool bHasSuperMove = false;
    EMorvekVfxSuperPhase SuperPhase = EMorvekVfxSuperPhase::None;
    int32 SuperRaiseCount = 0;
    int32 SuperShotCount = 0;
    float SuperRaiseSeconds = 0.6f;
    FVector2D SuperShotStart = FVector2D(60.0, 40.0);   // forward, up (cm)
    float SuperPhaseProgress = 1.0f;
    // The 2D sprite (absent: no sheet loaded).
    bool bSpriteLoaded = false;
    float SpriteSideWeight = 0.0f;
    FVector SpriteSwordTip = FVector(0.0, 0.0, 0.0);
    bool bSlashCardShowing = false;
    // Plays a sprite effect card (name, location, facing); unset without a sprite.
    std::function<void(FName Effect, const FVector& Location, float Facing)> PlayEffectCard;
};

struct FMorvekVfxBossView
{
    AActor* Boss = nullptr;
    EMorvekVfxBossState State = EMorvekVfxBossState::Idle;
    float Health = 0.0f;
    float MaxHP = 1.0f;
    bool bHarmless = false;
    bool bDrawHitWarnings = true;
    float AttackRange = 300.0f;
    float ShieldDistance = 120.0f;
    float HalfHeight = 90.0f;                // capsule, scaled
    float CollisionRadius = 60.0f;
    float FeetZ = 0.0f;
    float RootScaleZ = 1.0f;
    FVector Location = FVector(0.0, 0.0, 0.0);
    FVector Forward = FVector(1.0, 0.0, 0.0);
    bool bHasRow = false;
    FAttackTiming Row;                       // the running attack's row (valid with bHasRow)
    std::vector<FVector> HitCenters;         // GetHitCenter per hit of the row
    std::vector<int32> Impacts;              // indices into Row.Hits of hits that reached impact
    int32 ImpactGeneration = 0;              // one more at each attack start
    bool bShieldUp = false;
    bool bTimeHold = false;
    float SecondsToFirstHit = -1.0f;         // in Windup; -1 otherwise
};

struct FMorvekVfxSources
{
    std::function<bool(UWorld& World, FMorvekVfxPlayerView& OutPlayer)> Player;
    std::function<void(UWorld& World, std::vector<FMorvekVfxBossView>& OutBosses)> Bosses;
    std::function<FIntPoint()> ViewportSize;
    std::function<float(UWorld& World)> ArtPixelSize;
    std::function<IMorvekScreenFeedback*(UWorld& World)> ScreenFeedback;

    // The readings every director uses; a function left empty reads nothing.
    static FMorvekVfxSources& Get();
    static FMorvekVfxSources MakeDefault();
};
