#pragma once
// AMorvekPlayerCharacter: the player's pawn. A character (capsule 34 x 88 cm, character movement)
// that owns the pieces of play: camera, reality switch, sword and defence, health, super move, 2D
// sprite, a placeholder figure of basic shapes and a first-person sword. It builds its own input
// (nine actions and the context "IMC_MorvekDefault"), runs the classic movement layer in its Tick
// (buffered jump, coyote time, jump cut, distance-based dash, wall slide and wall jump, dash
// strike), and answers what the rest of the game asks: dead, facing, view, side-view weight,
// invulnerable, dashing.
//
// A movement profile (UMorvekMovementProfile, made at BeginPlay) writes the movement numbers and
// may switch on the exact model, which then moves the character and keeps the shared movement
// facts (dashing, dash progress, wall sliding, wall normal, wall-jump count, last dash time).
//
// World times are the world's seconds as floats; a time long past reads -1000, a missing one -1.
// Lengths in cm, speeds in cm/s, angles in degrees. Game thread only.

#include "CoreMinimal.h"
#include "Framework/Character.h"
#include "Framework/TimerHandle.h"
#include "Player/MorvekCombatOwner.h"
#include "Player/MorvekSwordArc.h"
#include "Player/RealityMode.h"

#include <vector>

class UCameraComponent;
class UCombatComponent;
class UGhostHealthComponent;
class UInputAction;
class UInputMappingContext;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UMorvekMovementProfile;
class UMorvekPlayerSprite;
class UMorvekSuperMove;
class URealityComponent;
class USceneComponent;
class UStaticMesh;
class UStaticMeshComponent;
struct FInputActionValue;

class AMorvekPlayerCharacter : public ACharacter, public IMorvekCombatOwner
{
    MORVEK_CLASS(AMorvekPlayerCharacter, ACharacter)
public:
    AMorvekPlayerCharacter();

    // ---- Components ----
    TObjectPtr<UCameraComponent> Camera;   // a UMorvekCameraComponent
    TObjectPtr<URealityComponent> Reality;
    TObjectPtr<UCombatComponent> Combat;
    TObjectPtr<UGhostHealthComponent> Health;
    TObjectPtr<UStaticMeshComponent> BodyMesh;
    TObjectPtr<UStaticMeshComponent> HeadMesh;
    TObjectPtr<UStaticMeshComponent> ScarfMesh;
    TObjectPtr<USceneComponent> SwordPivot;
    TObjectPtr<UStaticMeshComponent> SwordMesh;
    TObjectPtr<USceneComponent> FirstPersonSwordPivot;
    TObjectPtr<UStaticMeshComponent> FirstPersonSwordMesh;
    TObjectPtr<UMorvekPlayerSprite> Sprite;
    TObjectPtr<UMorvekSuperMove> SuperMove;
    TObjectPtr<UMaterialInstanceDynamic> SwordMaterial;
    TObjectPtr<UMaterialInstanceDynamic> FirstPersonSwordMaterial;

    // ---- Sword look (MorvekPlayerCharacterSword.cpp; reflected) ----
    FMorvekSwordPose FirstPersonRest{FVector(55.0, 26.0, -29.0), FRotator(0.0, 0.0, -30.0)};
    FMorvekSwordPose FirstPersonGuard{FVector(48.0, 16.0, -22.0), FRotator(-5.0, 0.0, -68.0)};
    FMorvekSwordPose FirstPersonSuperRaise{FVector(52.0, 6.0, -30.0), FRotator(10.0, 0.0, -3.0)};
    FMorvekSwordPose FirstPersonDeflectKick{FVector(10.0, -4.0, 5.0), FRotator(-18.0, 0.0, -14.0)};
    // Ground combo swings use arcs 0..n-2, swings in the air the last one.
    std::vector<FMorvekSwordArc> FirstPersonArcs = DefaultFirstPersonArcs();
    float BobStrideCm = 115.0f;
    float BobDipCm = 1.2f;
    float BobSwayCm = 0.8f;
    float BobRollDegrees = 1.5f;
    float BobMinSpeed = 150.0f;           // cm/s
    float BobBlendRate = 8.0f;            // 1/s
    float LandDipPerFallSpeed = 0.0025f;  // cm per cm/s of fall speed
    float LandDipMaxCm = 3.0f;
    float LandDipSeconds = 0.08f;

    // ---- Sword look state ----
    FVector FirstPersonSwordLocation = FVector(55.0, 26.0, -29.0);
    FQuat FirstPersonSwordRotation = FQuat::Identity;
    bool bFirstPersonSwordPlaced = false;
    int32 LastSwingSerial = -1;
    int32 CurrentArcIndex = 0;
    FVector BobOffset = FVector::ZeroVector;
    FQuat BobRotation = FQuat::Identity;
    float BobDistance = 90.0f;
    int32 BobStep = 0;
    float BobWeight = 0.0f;
    bool bWasOnGround = true;
    float BobAirSeconds = 0.0f;
    float LastFallSpeed = 0.0f;
    float LandDipStart = -1000.0f;
    float LandDipDepth = 0.0f;

    [[nodiscard]] static std::vector<FMorvekSwordArc> DefaultFirstPersonArcs();
    // The first-person sword's target pose this frame and the rate (1/s) it is eased toward it at.
    [[nodiscard]] FMorvekSwordPose GetFirstPersonSwordPose(float& OutRate);
    // The last step of Tick: the first-person sword eased to its pose with the walk bob and
    // landing dip, and the placeholder sword's tilt and colour.
    void UpdateSwordVisuals(float DeltaSeconds);
    void UpdateFirstPersonBob(float DeltaSeconds);

    // ---- Tunables (reflected) ----
    float JumpBufferSeconds = 0.12f;
    float CoyoteSeconds = 0.1f;
    float JumpCutMultiplier = 0.45f;
    float DashSeconds = 0.18f;
    float DashSpeed = 1350.0f;
    float DashStartSpeedShare = 1.5f;     // of DashSpeed at the start of a dash
    float DashEndSpeedShare = 0.6f;       // at its end
    float DashIFrameStartSeconds = 0.03f; // from the profile; a dash evades for its whole length
    float DashIFrameSeconds = 0.1f;
    float DashCooldownSeconds = 0.8f;     // from one dash start to the next
    float DashStrikeDamage = 0.5f;
    float DashStrikeSelfDamage = 0.3f;    // all of it recoverable
    float DashStrikeReachCm = 25.0f;
    float WallSlideSpeed = 230.0f;
    float WallReach = 10.0f;
    float WallJumpAwaySpeed = 560.0f;
    float WallJumpUpSpeed = 640.0f;
    float WallJumpLockSeconds = 0.16f;
    float WallCoyoteSeconds = 0.12f;
    float LookSensitivity = 0.25f;
    bool bArrowKeyLook = false;           // refreshed every frame from the profile setting
    float ArrowLookDegreesPerSecond = 110.0f;
    float RespawnDelaySeconds = 1.5f;
    bool bManualCutEnabled = true;
    bool bCutKeyEnabled = false;

    // ---- State (polled by the sprite, figures, directors and self-tests) ----
    float SuperGauge = 0.0f;              // 0..1
    FVector2D MoveInput = FVector2D(0.0, 0.0);   // X right, Y forward (up in the side view), length <= 1
    float Facing = 1.0f;                  // side view: +1 looks along +X, -1 along -X
    bool bExactMovement = false;          // written by the movement profile
    // World times are kept in double precision so a press exactly on a window's edge counts the
    // same at every frame rate.
    double JumpBufferedUntil = -1.0;
    double LastGroundedTime = -1000.0;
    double LandedTime = -1.0;             // world time of a landing not yet seen by Tick, else -1
    bool bJumpedSinceGrounded = false;
    bool bDashing = false;
    float DashElapsed = 0.0f;
    std::vector<TWeakObjectPtr<AActor>> DashStruckActors;
    bool bDashStrikeArmed = false;
    int32 DashStrikeCount = 0;
    double LastDashTime = -1000.0;
    double DashEvadeUntil = -1000.0;      // world time the running dash stops evading
    // World time the movement mode last became None (a freeze, a hold); a player stopped from the
    // start counts as stopped always.
    double MovementStoppedAt = -1000.0;
    FVector DashDirection = FVector(1.0, 0.0, 0.0);
    float SavedGravityScale = 1.0f;
    float SavedBrakingDeceleration = 0.0f;
    float SavedBrakingDecelerationFalling = 0.0f;
    float SavedGroundFriction = 0.0f;
    float DashDistanceLeftCm = 0.0f;
    FVector SpawnLocation = FVector::ZeroVector;
    FTimerHandle RespawnTimer;
    bool bFrozen = false;
    // The actor steering the player (a ladder, a cinematic): set and cleared by the holder itself.
    TWeakObjectPtr<AActor> Holder;
    bool bWallSliding = false;
    FVector WallNormal = FVector::ZeroVector;
    double LastWallTime = -1000.0;
    double WallJumpLockUntil = -1000.0;
    int32 WallJumpCount = 0;
    bool bFirstPersonView = false;

    // ---- Static ----
    // The player pawn of player 0 in the context's world, when it is one of these.
    [[nodiscard]] static AMorvekPlayerCharacter* Get(const UObject* WorldContext);
    // 1 = pure side view .. 0 = 3D: the sprite's own fade once its sheet is loaded, else
    // 1 - smoothstep of the shift blend between 0.1 and 0.45. 1 without a player.
    [[nodiscard]] static float GetSideViewWeight(const UObject* WorldContext);

    // ---- Queries ----
    [[nodiscard]] ERealityMode GetRealityMode() const override;
    [[nodiscard]] FVector GetFacingVector() const override;
    [[nodiscard]] bool IsDead() const override;
    // Shifting, dead, or held by a live holder.
    [[nodiscard]] bool IsInputBlocked() const override;
    // The cut grace, or the super move's raise or strike.
    [[nodiscard]] bool IsInvulnerable() const override;
    // Clause II in force, the dash's window open, and the player free to move: a player stopped in
    // place (frozen, held by a ladder or a crab) is not dashing, and the stop ends the dash's start.
    // IsDashEvadingAt answers as things stood at WorldSeconds: the window runs from the dash's start
    // to its duration's end or to the instant it was cut short (a jump, a launch, a freeze, stopped
    // movement), and a stop that began after WorldSeconds does not count. The clause is read now
    // (it changes only at the contract, never in a fight). IsDashEvading reads it at the world's time.
    [[nodiscard]] bool IsDashEvadingAt(double WorldSeconds) const override;
    [[nodiscard]] bool IsDashEvading() const { return IsDashEvadingAt(GetWorldTime()); }
    // Closes the dash's evade window at WorldSeconds if it was open later (never before its start);
    // a blow judged later by its contact instant still finds the window as it stood then.
    void EndDashEvadeAt(double WorldSeconds);
    [[nodiscard]] bool IsSuperActive() const;
    [[nodiscard]] bool IsDashing() const { return bDashing; }
    // Dashing, or a dash the exact model started at its press whose first step is still to come.
    [[nodiscard]] bool IsDashingOrStarting() const;
    [[nodiscard]] float GetDashProgress() const;
    // Seconds the classic dash takes to cover its distance, its speed falling linearly with the
    // covered share from DashStartSpeedShare to DashEndSpeedShare times DashSpeed.
    [[nodiscard]] double GetClassicDashSeconds() const;
    [[nodiscard]] FVector GetWallContactPoint() const;
    [[nodiscard]] float GetScaledCapsuleRadius() const;
    [[nodiscard]] float GetSuperGauge() const { return SuperGauge; }
    void SetSuperGauge(float Value) { SuperGauge = Value; }
    [[nodiscard]] float GetFacing() const override { return Facing; }
    [[nodiscard]] FVector2D GetMoveInput() const override { return MoveInput; }
    [[nodiscard]] bool IsWallSliding() const { return bWallSliding; }
    [[nodiscard]] const FVector& GetWallNormal() const { return WallNormal; }
    [[nodiscard]] int32 GetWallJumpCount() const { return WallJumpCount; }
    [[nodiscard]] int32 GetDashStrikeCount() const { return DashStrikeCount; }
    [[nodiscard]] bool IsFrozen() const { return bFrozen; }
    [[nodiscard]] AActor* GetHolder() const { return Holder.Get(); }
    void SetHolder(AActor* NewHolder) { Holder = NewHolder; }
    [[nodiscard]] UMorvekMovementProfile* GetMovementProfile() const;

    // ---- Commands ----
    void PlaceAt(const FVector& Location, float FacingX);
    void SetFacing(float X) override;
    void SetFrozen(bool bFreeze);
    void SetMoveInput(const FVector2D& Value);
    void ApplyViewMode(bool b3D);
    void Respawn();
    // Hides the third-person figure and shows the first-person sword (and back).
    void SetFirstPersonView(bool bFirstPerson);
    // The shape body stands in for the 3D figure: hidden in first person and while the loaded
    // sprite draws the player (its fade at or above 0.5).
    void UpdateShapeBodyVisibility();

    // ---- Input (Parts bound by SetupPlayerInputComponent; public so scenes and tests drive them) ----
    void SetupInput();
    // A mapping context of the character's default keys over actions of its own (named as the
    // character's), owned by Outer: what a character would map, for checks made while none is
    // alive (the title's key bindings, a profile being loaded).
    [[nodiscard]] static UInputMappingContext* MakeDefaultMappingContext(UObject* Outer);
    void OnMoveAction(const FInputActionValue& Value);
    void OnMoveCompleted(const FInputActionValue& Value);
    void OnLookAction(const FInputActionValue& Value);
    void Look(const FVector2D& Value);
    void PressJump();
    void ReleaseJump();
    void PressDash();
    void ReleaseDash();
    void PressAttack();
    void PressParry();
    void ReleaseParry();
    void OnCutAction();
    void PressCut();
    bool ToggleThirdPerson();
    void PressSuper();
    void UpdateArrowLook(float DeltaSeconds);
    [[nodiscard]] UInputMappingContext* GetMappingContext() const { return MappingContext; }

    // ---- Movement layer ----
    void UpdateWallSlide(float DeltaSeconds, bool bAllowed);
    void DashStrike();

    // ---- Engine ----
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void Tick(float DeltaSeconds) override;
    void OnLanded(const FHitResult& Hit) override;
    void OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode) override;
    void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
    void LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride) override;

    // ---- IMorvekCombatOwner ----
    [[nodiscard]] bool IsMovingOnGround() const override;
    [[nodiscard]] FVector GetVelocity() const override { return ACharacter::GetVelocity(); }
    [[nodiscard]] float GetScaledCapsuleHalfHeight() const override;
    using APawn::GetControlRotation;
    bool GetControlRotation(FRotator& OutRotation) const override;
    void SetControlRotation(const FRotator& NewRotation) override;
    void LaunchPogo(const FVector& Velocity) override;
    void StartRecoil(float Speed, float Seconds) override;
    void ApplyViewMode(ERealityMode Mode) override { ApplyViewMode(Mode != ERealityMode::Side2D); }
    void AddSuperHitCharge() override;
    void AddSuperParryCharge() override;

private:
    TObjectPtr<UInputMappingContext> MappingContext;
    TObjectPtr<UInputAction> MoveAction;
    TObjectPtr<UInputAction> LookAction;
    TObjectPtr<UInputAction> JumpAction;
    TObjectPtr<UInputAction> DashAction;
    TObjectPtr<UInputAction> AttackAction;
    TObjectPtr<UInputAction> ParryAction;
    TObjectPtr<UInputAction> CutAction;
    TObjectPtr<UInputAction> ViewAction;
    TObjectPtr<UInputAction> SuperAction;

    UStaticMeshComponent* CreatePartMesh(FName Name, USceneComponent* Parent, UStaticMesh* Mesh, UMaterialInterface* Material);
    void OnDeath();
    void EndDash();
    [[nodiscard]] double GetWorldTime() const;
    [[nodiscard]] bool IsHeld() const;
    [[nodiscard]] bool IsSuperRunning() const;
    [[nodiscard]] bool IsShifting() const;
    [[nodiscard]] bool IsSideView() const;
    // Forward and right of the control rotation's yaw alone.
    void GetYawAxes(FVector& OutForward, FVector& OutRight) const;
};
