/*
 * Runs the player: builds its components, takes commands and input, and moves it every frame in
 * the classic mode. Commands mostly leave state behind, such as MoveInput, a buffered jump or a
 * started dash, and Tick turns that into velocity before the movement update integrates it. The
 * state is largely points in world time that are compared with the present. With bExactMovement
 * set, button presses and launches go to the movement profile component instead, and Tick only
 * keeps the facing, the dash strike and the sword visuals going.
 */
#include "Player/MorvekPlayerCharacter.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Player/CombatComponent.h"
#include "Player/ContractClauses.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Player/GhostHealthComponent.h"
#include "Input/InputAction.h"
#include "Input/InputMappingContext.h"
#include "Audio/MorvekAudio.h"
#include "Player/MorvekCameraComponent.h"
#include "Player/MorvekMovementProfile.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/MorvekSuperMove.h"
#include "Player/RealityComponent.h"
#include "Player/SwordHittable.h"

// At Verbose, one line for each move the player makes and where it starts and ends, so a run
// driven through a real window (or an input script) can be checked from its output.
DEFINE_LOG_CATEGORY_STATIC(LogMorvekPlayer);

MORVEK_IMPLEMENT_CLASS(AMorvekPlayerCharacter, CLASS_None)
{
    MORVEK_PROPERTY(Camera);
    MORVEK_PROPERTY(Reality);
    MORVEK_PROPERTY(Combat);
    MORVEK_PROPERTY(Health);
    MORVEK_PROPERTY(BodyMesh);
    MORVEK_PROPERTY(HeadMesh);
    MORVEK_PROPERTY(ScarfMesh);
    MORVEK_PROPERTY(SwordPivot);
    MORVEK_PROPERTY(SwordMesh);
    MORVEK_PROPERTY(FirstPersonSwordPivot);
    MORVEK_PROPERTY(FirstPersonRest);
    MORVEK_PROPERTY(FirstPersonGuard);
    MORVEK_PROPERTY(FirstPersonSuperRaise);
    MORVEK_PROPERTY(FirstPersonDeflectKick);
    MORVEK_PROPERTY(FirstPersonArcs);
    MORVEK_PROPERTY(BobStrideCm);
    MORVEK_PROPERTY(BobDipCm);
    MORVEK_PROPERTY(BobSwayCm);
    MORVEK_PROPERTY(BobRollDegrees);
    MORVEK_PROPERTY(BobMinSpeed);
    MORVEK_PROPERTY(BobBlendRate);
    MORVEK_PROPERTY(LandDipPerFallSpeed);
    MORVEK_PROPERTY(LandDipMaxCm);
    MORVEK_PROPERTY(LandDipSeconds);
    MORVEK_PROPERTY(FirstPersonSwordMesh);
    MORVEK_PROPERTY(Sprite);
    MORVEK_PROPERTY(SuperMove);
    MORVEK_PROPERTY(JumpBufferSeconds);
    MORVEK_PROPERTY(CoyoteSeconds);
    MORVEK_PROPERTY(JumpCutMultiplier);
    MORVEK_PROPERTY(DashSeconds);
    MORVEK_PROPERTY(DashSpeed);
    MORVEK_PROPERTY(DashStartSpeedShare);
    MORVEK_PROPERTY(DashEndSpeedShare);
    MORVEK_PROPERTY(DashIFrameStartSeconds);
    MORVEK_PROPERTY(DashIFrameSeconds);
    MORVEK_PROPERTY(DashCooldownSeconds);
    MORVEK_PROPERTY(DashStrikeDamage);
    MORVEK_PROPERTY(DashStrikeSelfDamage);
    MORVEK_PROPERTY(DashStrikeReachCm);
    MORVEK_PROPERTY(WallSlideSpeed);
    MORVEK_PROPERTY(WallReach);
    MORVEK_PROPERTY(WallJumpAwaySpeed);
    MORVEK_PROPERTY(WallJumpUpSpeed);
    MORVEK_PROPERTY(WallJumpLockSeconds);
    MORVEK_PROPERTY(WallCoyoteSeconds);
    MORVEK_PROPERTY(LookSensitivity);
    MORVEK_PROPERTY(bArrowKeyLook);
    MORVEK_PROPERTY(ArrowLookDegreesPerSecond);
    MORVEK_PROPERTY(RespawnDelaySeconds);
    MORVEK_PROPERTY(bManualCutEnabled);
    MORVEK_PROPERTY(bCutKeyEnabled);
    MORVEK_PROPERTY(SwordMaterial);
    MORVEK_PROPERTY(FirstPersonSwordMaterial);
    MORVEK_PROPERTY(MappingContext);
    MORVEK_PROPERTY(MoveAction);
    MORVEK_PROPERTY(LookAction);
    MORVEK_PROPERTY(JumpAction);
    MORVEK_PROPERTY(DashAction);
    MORVEK_PROPERTY(AttackAction);
    MORVEK_PROPERTY(ParryAction);
    MORVEK_PROPERTY(CutAction);
    MORVEK_PROPERTY(ViewAction);
    MORVEK_PROPERTY(SuperAction);
}

namespace
{
// A window's edge is widened by this much (s), so an elapsed time equal to a duration stored as a
// float (0.8f is a hair above 0.8) still counts as reaching it.
constexpr double WindowSlackSeconds = 1e-6;
// The evade window's edges are taken this much (s) early, as the parry's are widened: a blow's
// contact instant is worked out from float clocks, and one that falls on an edge must land on the
// same side of it at every step size (on the start: evaded; on the end: not).
constexpr double EvadeEdgeSlackSeconds = 1e-4;

struct FPartAssets
{
    UStaticMesh* Cylinder = nullptr;
    UStaticMesh* Sphere = nullptr;
    UStaticMesh* Cube = nullptr;
    UMaterialInterface* Material = nullptr;
};

// Looked up once per process and shared by every player.
const FPartAssets& GetPartAssets()
{
    // Filled on the first call only. An asset that fails to load then stays null for the rest of
    // the process, and CreatePartMesh leaves it out.
    static const FPartAssets Assets = [] {
        FPartAssets A;
        A.Cylinder = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cylinder.Cylinder"));
        A.Sphere = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Sphere.Sphere"));
        A.Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"));
        A.Material = LoadObject<UMaterialInterface>(nullptr, TEXT("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial"));
        return A;
    }();
    return Assets;
}

// The side view knows two directions only: yaw 0 towards +X and yaw 180 towards -X. A facing of
// exactly 0 counts as +X.
FRotator SideRotation(float Facing)
{
    return FRotator(0.0, Facing >= 0.0f ? 0.0 : 180.0, 0.0);
}
}

AMorvekPlayerCharacter::AMorvekPlayerCharacter()
{
    PrimaryActorTick.bCanEverTick = true;
    GetCapsuleComponent()->InitCapsuleSize(34.0f, 88.0f);
    bUseControllerRotationPitch = false;
    bUseControllerRotationYaw = false;
    bUseControllerRotationRoll = false;

    UCharacterMovementComponent* Move = GetCharacterMovement();
    Move->bOrientRotationToMovement = false;
    // Starting values only. BeginPlay applies the movement profile, which overwrites those it has
    // a key for.
    Move->MaxWalkSpeed = 600.0f;
    Move->MaxAcceleration = 2500.0f;
    Move->BrakingDecelerationWalking = 3000.0f;
    Move->GroundFriction = 8.0f;
    Move->JumpZVelocity = 620.0f;
    Move->GravityScale = 1.58f;
    Move->AirControl = 0.8f;

    USceneComponent* Root = GetCapsuleComponent();
    UMorvekCameraComponent* MorvekCamera = CreateDefaultSubobject<UMorvekCameraComponent>("Camera");
    MorvekCamera->SetupAttachment(Root);
    // Attached to the capsule but placed in world space, so the player's steps and turns don't
    // drag the camera along.
    MorvekCamera->SetUsingAbsoluteLocation(true);
    MorvekCamera->SetUsingAbsoluteRotation(true);
    MorvekCamera->bUsePawnControlRotation = false;   // the reality component places it
    Camera = MorvekCamera;
    Reality = CreateDefaultSubobject<URealityComponent>("Reality");
    Combat = CreateDefaultSubobject<UCombatComponent>("Combat");
    Health = CreateDefaultSubobject<UGhostHealthComponent>("Health");

    const FPartAssets& Assets = GetPartAssets();
    BodyMesh = CreatePartMesh("BodyMesh", Root, Assets.Cylinder, Assets.Material);
    BodyMesh->SetRelativeLocation(FVector(0.0, 0.0, -30.0));
    BodyMesh->SetRelativeScale3D(FVector(0.5, 0.5, 1.1));
    HeadMesh = CreatePartMesh("HeadMesh", BodyMesh, Assets.Sphere, Assets.Material);
    // The body is scaled to 0.5, 0.5 and 1.1, which the head would otherwise inherit: its 0.75
    // would come out as 0.375 wide and 0.825 high.
    HeadMesh->SetUsingAbsoluteScale(true);
    HeadMesh->SetRelativeLocation(FVector(0.0, 0.0, 80.0));
    HeadMesh->SetRelativeScale3D(FVector(0.75, 0.75, 0.75));
    ScarfMesh = CreatePartMesh("ScarfMesh", BodyMesh, Assets.Cube, Assets.Material);
    ScarfMesh->SetUsingAbsoluteScale(true);
    ScarfMesh->SetRelativeLocation(FVector(-45.0, 0.0, 45.0));
    ScarfMesh->SetRelativeScale3D(FVector(0.7, 0.5, 0.12));
    SwordPivot = CreateDefaultSubobject<USceneComponent>("SwordPivot");
    SwordPivot->SetupAttachment(Root);
    SwordPivot->SetRelativeLocation(FVector(30.0, 30.0, 10.0));
    SwordMesh = CreatePartMesh("SwordMesh", SwordPivot, Assets.Cube, Assets.Material);
    SwordMesh->SetRelativeLocation(FVector(0.0, 0.0, 60.0));
    SwordMesh->SetRelativeScale3D(FVector(0.08, 0.2, 1.2));
    FirstPersonSwordPivot = CreateDefaultSubobject<USceneComponent>("FirstPersonSwordPivot");
    FirstPersonSwordPivot->SetupAttachment(MorvekCamera);
    FirstPersonSwordPivot->SetRelativeLocation(FVector(55.0, 26.0, -29.0));
    FirstPersonSwordMesh = CreatePartMesh("FirstPersonSwordMesh", FirstPersonSwordPivot, Assets.Cube, Assets.Material);
    FirstPersonSwordMesh->SetRelativeLocation(FVector(0.0, 0.0, 35.0));
    FirstPersonSwordMesh->SetRelativeScale3D(FVector(0.04, 0.1, 0.7));
    FirstPersonSwordMesh->SetCastShadow(false);
    // Hidden together with its children until SetFirstPersonView shows it.
    FirstPersonSwordMesh->SetVisibility(false, true);
    Sprite = CreateDefaultSubobject<UMorvekPlayerSprite>("Sprite");
    Sprite->SetupAttachment(Root);
    SuperMove = CreateDefaultSubobject<UMorvekSuperMove>("SuperMove");
}

// For use in the constructor only, since it makes default subobjects. A null mesh or material is
// skipped, and the part then exists without it.
UStaticMeshComponent* AMorvekPlayerCharacter::CreatePartMesh(FName Name, USceneComponent* Parent, UStaticMesh* Mesh,
                                                             UMaterialInterface* Material)
{
    UStaticMeshComponent* Part = CreateDefaultSubobject<UStaticMeshComponent>(Name);
    Part->SetupAttachment(Parent);
    if (Mesh)
        Part->SetStaticMesh(Mesh);
    if (Material)
        Part->SetMaterial(0, Material);
    // The parts are for show. The capsule alone stands for the player in movement and hits.
    Part->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Part->SetGenerateOverlapEvents(false);
    return Part;
}

// ---- Static ------------------------------------------------------------------------------------

AMorvekPlayerCharacter* AMorvekPlayerCharacter::Get(const UObject* WorldContext)
{
    // Goes by the pawn of the first player controller, so this is null while that controller has
    // no pawn or one of another class.
    const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    const APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    return Controller ? Cast<AMorvekPlayerCharacter>(Controller->GetPawn()) : nullptr;
}

// How much of the side view shows, from 1 (all of it) to 0. Without a player or a reality
// component it counts as full side view.
float AMorvekPlayerCharacter::GetSideViewWeight(const UObject* WorldContext)
{
    const AMorvekPlayerCharacter* Player = Get(WorldContext);
    if (!Player || !Player->Reality)
        return 1.0f;
    const float B = Player->Reality->GetShiftBlend();
    // The sprite's own fade, computed from this frame's blend so it never lags its tick.
    if (Player->Sprite && Player->Sprite->IsSheetLoaded())
        return Player->Sprite->ComputeFade(B);
    // Written as a negation so that a blend that isn't a number also ends here.
    if (!(B >= 0.1f))
        return 1.0f;
    if (B >= 0.45f)
        return 0.0f;
    // A smooth step down between blends 0.1 and 0.45, with no jump at either end. At 0.275, T is
    // 0.5 and the weight is 1 - (0.75 - 0.25) = 0.5.
    const float T = (B - 0.1f) / 0.35f;
    return 1.0f - (3.0f * T * T - 2.0f * T * T * T);
}

// ---- Queries -----------------------------------------------------------------------------------

double AMorvekPlayerCharacter::GetWorldTime() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetTimeSeconds() : 0.0;
}

ERealityMode AMorvekPlayerCharacter::GetRealityMode() const
{
    return Reality ? Reality->Mode : ERealityMode::Side2D;
}

bool AMorvekPlayerCharacter::IsSideView() const
{
    return GetRealityMode() == ERealityMode::Side2D;
}

bool AMorvekPlayerCharacter::IsShifting() const
{
    return Reality && Reality->bShifting;
}

bool AMorvekPlayerCharacter::IsHeld() const
{
    return Holder.IsValid();
}

bool AMorvekPlayerCharacter::IsSuperRunning() const
{
    return SuperMove && SuperMove->SuperPhase != ESuperPhase::None;
}

// In 3D this is the full view direction, pitch included, so it can point up or down. In the side
// view it is flat along X.
FVector AMorvekPlayerCharacter::GetFacingVector() const
{
    if (!IsSideView())
        return GetController() ? APawn::GetControlRotation().Vector() : FVector(1.0, 0.0, 0.0);
    return FVector(Facing, 0.0, 0.0);
}

bool AMorvekPlayerCharacter::IsDead() const
{
    return Health && Health->bDead;
}

bool AMorvekPlayerCharacter::IsInputBlocked() const
{
    return IsShifting() || IsDead() || IsHeld();
}

// Covers the grace after a cut and two phases of the super move. Dash evasion isn't part of it and
// is asked for separately, through IsDashEvadingAt.
bool AMorvekPlayerCharacter::IsInvulnerable() const
{
    if (Reality && Reality->IsInCutGrace())
        return true;
    return SuperMove && (SuperMove->SuperPhase == ESuperPhase::Raise || SuperMove->SuperPhase == ESuperPhase::Strike);
}

// Asks about a given instant, which needn't be now. The window includes its start and excludes its
// end, both taken 0.0001 s early: for a dash from 2.0 to 2.16, a blow at 1.99995 is evaded and one
// at 2.16 lands.
bool AMorvekPlayerCharacter::IsDashEvadingAt(double WorldSeconds) const
{
    const UCharacterMovementComponent* Move = GetCharacterMovement();
    // A player whose movement is switched off now still evades a blow whose instant came before
    // the stop.
    const bool bFreeAt = Move && (Move->MovementMode != MOVE_None || WorldSeconds < MovementStoppedAt - EvadeEdgeSlackSeconds);
    return *GetClauseFlag(1) != 0 && WorldSeconds >= LastDashTime - EvadeEdgeSlackSeconds &&
           WorldSeconds < DashEvadeUntil - EvadeEdgeSlackSeconds && bFreeAt;
}

// Can shorten the window but never lengthen it, nor end it before the dash began. For a window of
// 2.0 to 2.16, a cut at 2.05 ends it there, one at 3.0 changes nothing and one at 1.9 leaves it
// empty at 2.0.
void AMorvekPlayerCharacter::EndDashEvadeAt(double WorldSeconds)
{
    DashEvadeUntil = FMath::Min(DashEvadeUntil, FMath::Max(WorldSeconds, LastDashTime));
}

void AMorvekPlayerCharacter::OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode)
{
    Super::OnMovementModeChanged(PrevMovementMode, PreviousCustomMode);
    const UCharacterMovementComponent* Move = GetCharacterMovement();
    // Only the change into None counts. A repeated None must not move the stop to a later time.
    if (Move && Move->MovementMode == MOVE_None && PrevMovementMode != MOVE_None)
    {
        MovementStoppedAt = GetWorldTime();
        // A stop ends the evade at once: one that is over before the next movement tick would
        // otherwise leave the dash, and its evade, running at a low frame rate only.
        EndDashEvadeAt(MovementStoppedAt);
    }
}

// In exact mode bDashing is set only when the model mirrors its facts, so the profile's own flag
// covers the time between the press and that.
bool AMorvekPlayerCharacter::IsDashingOrStarting() const
{
    if (bDashing)
        return true;
    const UMorvekMovementProfile* Profile = bExactMovement ? GetMovementProfile() : nullptr;
    return Profile && Profile->bDashNotedAtPress;
}

bool AMorvekPlayerCharacter::IsSuperActive() const
{
    return IsSuperRunning();
}

// The exact dash is measured by time, the classic one by distance, since its speed can change on
// the way. At speed 1000 for 0.16 s the dash is 160 cm long, and with 40 cm left the progress is
// 0.75.
float AMorvekPlayerCharacter::GetDashProgress() const
{
    if (!bDashing)
        return 0.0f;
    if (bExactMovement)
        return DashSeconds > 0.0001f ? FMath::Clamp(DashElapsed / DashSeconds, 0.0f, 1.0f) : 0.0f;
    const float Distance = DashSpeed * DashSeconds;
    return Distance > 0.0001f ? FMath::Clamp(1.0f - DashDistanceLeftCm / Distance, 0.0f, 1.0f) : 0.0f;
}

// How long the classic dash really takes when its speed runs evenly over the distance from the
// start share to the end share. With shares 1.5 and 0.5 the factor is ln(3), about 1.10, so a
// DashSeconds of 0.16 takes about 0.176 s.
double AMorvekPlayerCharacter::GetClassicDashSeconds() const
{
    // The floor of 0.1, also used in Tick, keeps the logarithm and the divisions defined. Equal
    // shares would give 0 / 0 in the general formula, hence the separate case below.
    const double Start = FMath::Max(DashStartSpeedShare, 0.1f);
    const double End = FMath::Max(DashEndSpeedShare, 0.1f);
    // dx/dt = DashSpeed x share(x / distance), integrated over the distance DashSpeed x DashSeconds.
    const double Factor = FMath::Abs(End - Start) < 1e-6 ? 1.0 / Start : std::log(End / Start) / (End - Start);
    return double(DashSeconds) * Factor;
}

float AMorvekPlayerCharacter::GetScaledCapsuleRadius() const
{
    const UCapsuleComponent* Capsule = GetCapsuleComponent();
    if (!Capsule)
        return 0.0f;
    const FVector Scale = Capsule->GetComponentScale();
    return Capsule->GetUnscaledCapsuleRadius() * float(FMath::Min(Scale.X, Scale.Y));
}

float AMorvekPlayerCharacter::GetScaledCapsuleHalfHeight() const
{
    const UCapsuleComponent* Capsule = GetCapsuleComponent();
    return Capsule ? Capsule->GetUnscaledCapsuleHalfHeight() * float(Capsule->GetComponentScale().Z) : 0.0f;
}

// The normal points away from the wall, so going one radius against it reaches the wall's surface:
// with a normal of (-1, 0, 0) and radius 34, that is 34 cm towards +X.
FVector AMorvekPlayerCharacter::GetWallContactPoint() const
{
    return GetActorLocation() - WallNormal * double(GetScaledCapsuleRadius());
}

UMorvekMovementProfile* AMorvekPlayerCharacter::GetMovementProfile() const
{
    return UMorvekMovementProfile::FindMovementProfile(this);
}

bool AMorvekPlayerCharacter::IsMovingOnGround() const
{
    const UCharacterMovementComponent* Move = GetCharacterMovement();
    return Move && Move->IsMovingOnGround();
}

bool AMorvekPlayerCharacter::GetControlRotation(FRotator& OutRotation) const
{
    if (!GetController())
        return false;
    OutRotation = APawn::GetControlRotation();
    return true;
}

void AMorvekPlayerCharacter::SetControlRotation(const FRotator& NewRotation)
{
    if (AController* C = GetController())
        C->SetControlRotation(NewRotation);
}

// Uses the yaw alone, so looking up or down doesn't slow the walk. Yaw 0 gives forward +X and
// right +Y, yaw 90 gives forward +Y and right -X. Without a controller the yaw is 0.
void AMorvekPlayerCharacter::GetYawAxes(FVector& OutForward, FVector& OutRight) const
{
    const double Yaw = GetController() ? APawn::GetControlRotation().Yaw : 0.0;
    const double R = FMath::DegreesToRadians(Yaw);
    OutForward = FVector(std::cos(R), std::sin(R), 0.0);
    OutRight = FVector(-std::sin(R), std::cos(R), 0.0);
}

// ---- Commands ----------------------------------------------------------------------------------

void AMorvekPlayerCharacter::SetFacing(float X)
{
    Facing = X >= 0.0f ? 1.0f : -1.0f;
}

void AMorvekPlayerCharacter::SetMoveInput(const FVector2D& Value)
{
    // Only input longer than 1 is shortened: (1, 1) becomes about (0.71, 0.71), so diagonals
    // aren't faster, while a half-tilted stick keeps its 0.5.
    MoveInput = Value.SizeSquared() > 1.0 ? Value.GetSafeNormal() : Value;
}

void AMorvekPlayerCharacter::PlaceAt(const FVector& Location, float FacingX)
{
    // Comes first, because the rotation below and ApplyViewMode both go by Facing.
    SetFacing(FacingX);
    const FRotator Rotation = SideRotation(Facing);
    SetActorLocationAndRotation(Location, Rotation, false, nullptr, ETeleportType::TeleportPhysics);
    if (UCharacterMovementComponent* Move = GetCharacterMovement())
        Move->Velocity = FVector::ZeroVector;
    if (AController* C = GetController())
        C->SetControlRotation(Rotation);
    // Must follow the move: in the side view it lays the movement plane through the place where
    // the player now stands.
    ApplyViewMode(!IsSideView());
}

void AMorvekPlayerCharacter::ApplyViewMode(bool b3D)
{
    UCharacterMovementComponent* Move = GetCharacterMovement();
    if (b3D)
    {
        if (Move)
            Move->SetPlaneConstraintEnabled(false);
        // The body turns with the view in 3D; in the side view its yaw comes from Facing alone.
        bUseControllerRotationYaw = true;
        return;
    }
    if (Move)
    {
        Move->SetPlaneConstraintNormal(FVector(0.0, 1.0, 0.0));
        const USceneComponent* Root = GetRootComponent();
        // Whatever Y the player has at this moment becomes the plane it is held to, leaving X and
        // Z free.
        Move->SetPlaneConstraintOrigin(Root ? Root->GetComponentLocation() : FVector::ZeroVector);
        Move->SetPlaneConstraintEnabled(true);
        // Sideways speed left over from 3D would push against the plane.
        Move->Velocity.Y = 0.0;
    }
    bUseControllerRotationYaw = false;
    SetActorRotation(SideRotation(Facing));
}

// Puts back what PressDash saved and lets the player run on in the dash's direction at walking
// speed. It doesn't touch the evade window, so a caller that breaks a dash off early has to end
// that as well.
void AMorvekPlayerCharacter::EndDash()
{
    UCharacterMovementComponent* Move = GetCharacterMovement();
    bDashing = false;
    if (!Move)
        return;
    Move->GravityScale = SavedGravityScale;
    Move->BrakingDecelerationWalking = SavedBrakingDeceleration;
    Move->BrakingDecelerationFalling = SavedBrakingDecelerationFalling;
    Move->GroundFriction = SavedGroundFriction;
    Move->Velocity = DashDirection * double(Move->MaxWalkSpeed);
}

void AMorvekPlayerCharacter::SetFrozen(bool bFreeze)
{
    // A second freeze or thaw does nothing, so the movement mode isn't set again under a player
    // who is already moving.
    if (bFreeze == bFrozen)
        return;
    bFrozen = bFreeze;
    UCharacterMovementComponent* Move = GetCharacterMovement();
    if (!bFreeze)
    {
        // Falling, whatever the mode was before: the movement update then finds the floor, if
        // there is one.
        if (Move)
            Move->SetMovementMode(MOVE_Falling);
        return;
    }
    if (bDashing)
    {
        // Has to come before the stop below, because it sets a running velocity that
        // StopMovementImmediately then clears.
        EndDash();
        EndDashEvadeAt(GetWorldTime());
    }
    // Otherwise a jump pressed just before the freeze could go off after it.
    JumpBufferedUntil = -1.0;
    if (Move)
    {
        Move->StopMovementImmediately();
        Move->DisableMovement();
    }
}

void AMorvekPlayerCharacter::OnDeath()
{
    // The last stick position would otherwise stay in force, as the input is held until it is set
    // anew.
    MoveInput = FVector2D(0.0, 0.0);
    if (UWorld* World = GetWorld())
        World->GetTimerManager().SetTimer(RespawnTimer, this, &AMorvekPlayerCharacter::Respawn, RespawnDelaySeconds, false);
}

void AMorvekPlayerCharacter::Respawn()
{
    if (bFrozen)
    {
        bFrozen = false;
        if (UCharacterMovementComponent* Move = GetCharacterMovement())
            Move->SetMovementMode(MOVE_Falling);
    }
    if (Health)
        Health->HealFull();
    // The mode must be set before PlaceAt, which picks the view from the present mode. Here that
    // ties the movement plane to the spawn point.
    if (Reality)
        Reality->SetModeImmediate(ERealityMode::Side2D);
    PlaceAt(SpawnLocation, 1.0f);
}

void AMorvekPlayerCharacter::SetFirstPersonView(bool bFirstPerson)
{
    bFirstPersonView = bFirstPerson;
    UpdateShapeBodyVisibility();
    if (FirstPersonSwordMesh)
        FirstPersonSwordMesh->SetVisibility(bFirstPerson, true);
}

// The simple shapes stand in for the sprite: they show in the outside view while no sheet is
// loaded or the sprite's fade is below one half.
void AMorvekPlayerCharacter::UpdateShapeBodyVisibility()
{
    const bool bSpriteDraws = Sprite && Sprite->IsSheetLoaded() && Sprite->Fade >= 0.5f;
    const bool bShow = !bFirstPersonView && !bSpriteDraws;
    for (UStaticMeshComponent* Part : {BodyMesh.Get(), HeadMesh.Get(), ScarfMesh.Get(), SwordMesh.Get()})
        if (Part && Part->GetVisibleFlag() != bShow)
            Part->SetVisibility(bShow);
}

// ---- Engine ------------------------------------------------------------------------------------

void AMorvekPlayerCharacter::BeginPlay()
{
    Super::BeginPlay();

    // Each part gets a material instance of its own, since all of them share one base material and
    // colouring that would colour everything.
    const FLinearColor Gold(1.0f, 0.72f, 0.05f, 1.0f);
    for (UStaticMeshComponent* Part : {BodyMesh.Get(), HeadMesh.Get()})
        if (Part)
            if (UMaterialInstanceDynamic* M = Part->CreateDynamicMaterialInstance(0))
                M->SetVectorParameterValue(FName("Color"), Gold);
    if (ScarfMesh)
        if (UMaterialInstanceDynamic* M = ScarfMesh->CreateDynamicMaterialInstance(0))
            M->SetVectorParameterValue(FName("Color"), FLinearColor(0.7f, 0.03f, 0.05f, 1.0f));
    if (SwordMesh)
        SwordMaterial = SwordMesh->CreateDynamicMaterialInstance(0);
    if (FirstPersonSwordMesh)
        FirstPersonSwordMaterial = FirstPersonSwordMesh->CreateDynamicMaterialInstance(0);

    const USceneComponent* Root = GetRootComponent();
    // Taken once here; Respawn brings the player back to this point.
    SpawnLocation = Root ? Root->GetComponentLocation() : FVector::ZeroVector;

    UMorvekMovementProfile::EnsureForActor(this);

    if (Health)
        Health->OnDied.AddUObject(this, &AMorvekPlayerCharacter::OnDeath);
    UE_LOG(LogMorvekPlayer, Verbose, "Player starts at (%.3f, %.3f, %.3f)", SpawnLocation.X, SpawnLocation.Y, SpawnLocation.Z);
}

void AMorvekPlayerCharacter::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    const FVector At = GetActorLocation();
    UE_LOG(LogMorvekPlayer, Verbose, "Player ends at (%.3f, %.3f, %.3f)", At.X, At.Y, At.Z);
    Super::EndPlay(EndPlayReason);
}

void AMorvekPlayerCharacter::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);

    UCharacterMovementComponent* Move = GetCharacterMovement();
    const double Now = GetWorldTime();
    const bool bOnGround = Move && Move->IsMovingOnGround();
    // A landing happens in the movement update after last frame's Tick: the jump buffer is held
    // against the landing's time, so a press counts the same at every frame rate.
    const double JumpTime = bOnGround && LandedTime >= 0.0 ? FMath::Min(LandedTime, Now) : Now;
    // Used up at once, so a landing counts for the first Tick after it only.
    LandedTime = -1.0;

    UpdateArrowLook(DeltaSeconds);

    if (bOnGround)
    {
        LastGroundedTime = Now;
        bJumpedSinceGrounded = false;
    }

    // Wider than IsInputBlocked: frozen and the super move hold the character too.
    const bool bBlocked = IsShifting() || IsDead() || IsHeld() || bFrozen || IsSuperRunning();
    // After a wall jump, steering and wall sliding stay off until this time, so holding the stick
    // towards the wall doesn't pull the player straight back.
    const bool bLockOver = Now >= WallJumpLockUntil - WindowSlackSeconds;
    const bool bSide = IsSideView();

    // In exact mode the profile component steers, jumps and dashes. Going on would apply the
    // classic rules to the same velocity.
    if (bExactMovement)
    {
        if (bSide)
            SetActorRotation(SideRotation(Facing));
        DashStrike();
        UpdateSwordVisuals(DeltaSeconds);
        return;
    }

    if (!bBlocked && !bDashing)
    {
        if (bSide)
        {
            // Facing changes only with real input and outside the lock, so a wall jump keeps the
            // player turned away from the wall.
            if (bLockOver && FMath::Abs(MoveInput.X) > 0.1)
            {
                Facing = MoveInput.X > 0.0 ? 1.0f : -1.0f;
                AddMovementInput(FVector(1.0, 0.0, 0.0), float(MoveInput.X));
            }
            SetActorRotation(SideRotation(Facing));
        }
        else if (bLockOver)
        {
            FVector Forward, Right;
            GetYawAxes(Forward, Right);
            AddMovementInput(Forward, float(MoveInput.Y));
            AddMovementInput(Right, float(MoveInput.X));
        }
    }

    // Called even when sliding isn't allowed, because the call is also what clears bWallSliding.
    UpdateWallSlide(DeltaSeconds, !bBlocked && !bDashing && bLockOver);

    // With a press good until 1.10, a landing at 1.095 and this Tick at 1.11, the jump still
    // happens, since the landing's time is what counts.
    if (!bBlocked && !bDashing && JumpTime <= JumpBufferedUntil + WindowSlackSeconds && Move)
    {
        // The grace after walking off an edge holds only if no jump was made since the ground;
        // otherwise a jump could be followed by another in the air.
        const bool bCoyote = !bJumpedSinceGrounded && Now - LastGroundedTime <= CoyoteSeconds + WindowSlackSeconds;
        if (bOnGround || bCoyote)
        {
            // Only the vertical speed is replaced, so the run carries on through the jump.
            Move->Velocity.Z = Move->JumpZVelocity;
            Move->SetMovementMode(MOVE_Falling);
            bJumpedSinceGrounded = true;
            // Uses up the press, so one press gives one jump.
            JumpBufferedUntil = -1.0;
            const FVector At = GetActorLocation();
            UE_LOG(LogMorvekPlayer, Verbose, "Player jumps at (%.3f, %.3f, %.3f)", At.X, At.Y, At.Z);
        }
        else if (Now - LastWallTime <= WallCoyoteSeconds + WindowSlackSeconds)
        {
            // Replaces the whole velocity, so the fall before it doesn't weaken the jump. With a
            // normal of (-1, 0, 0), 560 away and 640 up, it becomes (-560, 0, 640).
            Move->Velocity = FVector(WallNormal.X * WallJumpAwaySpeed, WallNormal.Y * WallJumpAwaySpeed,
                                     WallJumpUpSpeed + WallNormal.Z * WallJumpAwaySpeed);
            Move->SetMovementMode(MOVE_Falling);
            WallJumpLockUntil = Now + WallJumpLockSeconds;
            // The lock covers the take-off frame too: this frame's steering toward the wall is dropped.
            ConsumeMovementInputVector();
            ++WallJumpCount;
            UE_LOG(LogMorvekPlayer, Verbose, "Player wall-jumps");
            // Lets ReleaseJump cut this jump short too and rules out the edge grace.
            bJumpedSinceGrounded = true;
            JumpBufferedUntil = -1.0;
            bWallSliding = false;
            if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
                Audio->PlayCueAtLocation(this, FName("player_wall_jump"), GetWallContactPoint());
            // The contact is spent, so a second press can't kick off the same wall from the air.
            LastWallTime = -1000.0;
            if (bSide && FMath::Abs(WallNormal.X) > 0.3)
                Facing = WallNormal.X > 0.0 ? 1.0f : -1.0f;
        }
    }

    if (bDashing && Move)
    {
        // The dash is counted in distance, not time, so it covers DashSpeed x DashSeconds at every
        // frame rate.
        if (DashDistanceLeftCm > 0.0001f)
        {
            const float P = GetDashProgress();
            const float Share = FMath::Max(DashStartSpeedShare + (DashEndSpeedShare - DashStartSpeedShare) * P, 0.1f);
            // The last step is cut to what is left: with 8 cm to go and a frame of 0.02 s, a full
            // step of 20 cm becomes 8 cm and the speed 400.
            const float Step = FMath::Min(Share * DashSpeed * DeltaSeconds, DashDistanceLeftCm);
            const float Speed = Step / FMath::Max(DeltaSeconds, 0.0001f);
            Move->Velocity = DashDirection * double(Speed);
            DashElapsed += DeltaSeconds;
            DashDistanceLeftCm -= Step;
        }
        else
        {
            // Ends one Tick after the last step was set, so the movement update has carried that
            // step out before the velocity changes.
            EndDash();
        }
    }

    // Gravity for the velocity the movement update is about to integrate (a take-off rises).
    if (UMorvekMovementProfile* Profile = GetMovementProfile())
        Profile->UpdateClassicGravity();

    DashStrike();
    UpdateSwordVisuals(DeltaSeconds);
}

void AMorvekPlayerCharacter::OnLanded(const FHitResult& Hit)
{
    Super::OnLanded(Hit);
    LandedTime = GetWorldTime();
}

void AMorvekPlayerCharacter::PressDash()
{
    if (bExactMovement)
    {
        // Only the press is passed on. The checks below, such as the cooldown, belong to the
        // classic dash.
        if (UMorvekMovementProfile* Profile = GetMovementProfile())
            Profile->PressButtons(false, true);
        return;
    }
    const double Now = GetWorldTime();
    UCharacterMovementComponent* Move = GetCharacterMovement();
    // The cooldown runs from the dash's start, not its end: with 0.5 s, a dash at 3.0 allows the
    // next at 3.5.
    if (!Move || IsShifting() || IsDead() || IsHeld() || bFrozen || bDashing || IsSuperRunning() ||
        Now - LastDashTime < DashCooldownSeconds - WindowSlackSeconds)
        return;

    if (!IsSideView())
    {
        FVector Forward, Right;
        GetYawAxes(Forward, Right);
        if (FMath::Abs(MoveInput.X) > 0.1 || FMath::Abs(MoveInput.Y) > 0.1)
        {
            const FVector D = Forward * MoveInput.Y + Right * MoveInput.X;
            const double S = D.SizeSquared();
            // Brought to unit length, so a slightly tilted stick dashes as fast and as far as a
            // full one.
            DashDirection = S == 1.0 ? D : (S < 1e-8 ? FVector::ZeroVector : D / std::sqrt(S));
        }
        else
        {
            DashDirection = Forward;
        }
    }
    else
    {
        // Turns the player first, so a dash pressed together with the opposite direction goes the
        // new way.
        if (FMath::Abs(MoveInput.X) > 0.1)
            Facing = MoveInput.X > 0.0 ? 1.0f : -1.0f;
        DashDirection = FVector(Facing, 0.0, 0.0);
    }
    LastDashTime = Now;
    // Uses the time the dash really takes, which differs from DashSeconds when the speed shares
    // aren't 1.
    DashEvadeUntil = Now + GetClassicDashSeconds();
    bDashing = true;
    DashElapsed = 0.0f;
    // Braking in the air too is off for the dash, so an air dash covers the same distance.
    SavedGravityScale = Move->GravityScale;
    SavedBrakingDeceleration = Move->BrakingDecelerationWalking;
    SavedBrakingDecelerationFalling = Move->BrakingDecelerationFalling;
    SavedGroundFriction = Move->GroundFriction;
    // Zeroed only after all four values are saved, or EndDash would put zeros back. With bDashing
    // set, UpdateClassicGravity leaves the zero gravity alone.
    Move->GravityScale = 0.0f;
    Move->BrakingDecelerationWalking = 0.0f;
    Move->BrakingDecelerationFalling = 0.0f;
    Move->GroundFriction = 0.0f;
    DashDistanceLeftCm = DashSpeed * DashSeconds;
    UE_LOG(LogMorvekPlayer, Verbose, "Player dashes towards (%.2f, %.2f)", DashDirection.X, DashDirection.Y);
}

void AMorvekPlayerCharacter::ReleaseJump()
{
    if (bExactMovement)
    {
        if (UMorvekMovementProfile* Profile = GetMovementProfile())
            Profile->ReleaseButtons(true, false);
        return;
    }
    UCharacterMovementComponent* Move = GetCharacterMovement();
    // Cuts only the rise of a jump: with a multiplier of 0.5, a speed of 620 drops to 310. A
    // falling player is left alone, since scaling would slow the fall, and so is one thrown up
    // without having jumped.
    if (Move && bJumpedSinceGrounded && Move->IsFalling() && Move->Velocity.Z > 0.0)
        Move->Velocity.Z *= JumpCutMultiplier;
}

void AMorvekPlayerCharacter::UpdateWallSlide(float DeltaSeconds, bool bAllowed)
{
    // Cleared first, so every early return below means no slide.
    bWallSliding = false;
    UCharacterMovementComponent* Move = GetCharacterMovement();
    const UWorld* World = GetWorld();
    if (!bAllowed || !Move || !World)
        return;
    if (Move->IsMovingOnGround() || Move->MovementMode != MOVE_Falling || Move->Velocity.Z > 0.0)
        return;

    // The direction the player pushes in; a slide needs a push towards the wall. Both views use
    // the same threshold, since 0.09 is 0.3 squared.
    FVector D = FVector::ZeroVector;
    if (IsSideView())
    {
        if (FMath::Abs(MoveInput.X) > 0.3)
            D = FVector(MoveInput.X > 0.0 ? 1.0 : -1.0, 0.0, 0.0);
    }
    else if (MoveInput.SizeSquared() > 0.09)
    {
        FVector Forward, Right;
        GetYawAxes(Forward, Right);
        D = (Right * MoveInput.X + Forward * MoveInput.Y).GetSafeNormal();
    }
    if (D.IsNearlyZero(0.0001))
        return;

    const UCapsuleComponent* Capsule = GetCapsuleComponent();
    // Only the middle of the body is swept: of a half height of 88 it takes 52.8, so a low step or
    // a ledge near the head doesn't start a slide.
    const float HalfHeight = 0.6f * GetScaledCapsuleHalfHeight();
    const FVector Start = GetActorLocation();
    FHitResult Hit;
    static const FName Tag("MorvekWallSlide");
    const FCollisionQueryParams Params(Tag, false, this);
    if (!Capsule || !World->SweepSingleByChannel(Hit, Start, Start + D * double(WallReach), FQuat::Identity, ECC_Pawn,
                                                 FCollisionShape::MakeCapsule(GetScaledCapsuleRadius(), HalfHeight), Params))
        return;
    static const FName NoWallKick("NoWallKick");
    AActor* HitActor = Hit.GetActor();
    const UPrimitiveComponent* HitComponent = Hit.GetComponent();
    // The same tests for steepness and facing as the profile's ProbeWall, but a tagged wall is
    // refused here outright, so it gives neither a slide nor a wall jump.
    if (!Hit.bBlockingHit || FMath::Abs(Hit.ImpactNormal.Z) > 0.3 || (D | Hit.ImpactNormal) > -0.5 || !HitActor ||
        HitActor->IsA<APawn>() || HitActor->Implements<USwordHittable>() || HitActor->ActorHasTag(NoWallKick) ||
        (HitComponent && HitComponent->ComponentHasTag(NoWallKick)))
        return;

    const double Now = GetWorldTime();
    // Has to be read before LastWallTime is renewed below. A break in contact of up to 0.3 s
    // doesn't play the sound again.
    if (Now - LastWallTime > 0.3)
        if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
            Audio->PlayCueAtLocation(this, FName("player_wall_slide"), Hit.ImpactPoint);
    bWallSliding = true;
    const FVector Horizontal(Hit.ImpactNormal.X, Hit.ImpactNormal.Y, 0.0);
    WallNormal = Horizontal.Size() < 0.0001 ? FVector::ZeroVector : Horizontal.GetSafeNormal();
    LastWallTime = Now;

    const float Gravity = Move->GetGravityZ();
    // Leaves room for the gravity the movement update adds next. With a slide speed of 230,
    // gravity -1960 and a frame of 0.02 s, the fall is held at -190.8, and gravity then brings it
    // to -230. A slower fall isn't sped up.
    Move->Velocity.Z = FMath::Max(Move->Velocity.Z, double(-WallSlideSpeed - Gravity * FMath::Max(DeltaSeconds, 0.0f)));
}

void AMorvekPlayerCharacter::DashStrike()
{
    // Disarming between dashes is how the next one is recognised as new.
    if (!bDashing)
    {
        bDashStrikeArmed = false;
        return;
    }
    if (!bDashStrikeArmed)
    {
        bDashStrikeArmed = true;
        // The list lives for one dash, so each actor is struck at most once per dash but can be
        // struck again by the next.
        DashStruckActors.clear();
    }
    const UWorld* World = GetWorld();
    if (!World || IsDead() || *GetClauseFlag(2) == 0)
        return;

    // The kinds that take a dash strike; looked up by name, since they live with the fight and the dream.
    static const UClass* StrikeClasses[3] = {};
    static const char* StrikeClassNames[3] = {"AMorvekBoss", "AMorvekDreamEnemy", "AMorvekBroodCrab"};
    // A class that isn't found is looked for again on the next strike check; one that is found
    // stays cached.
    for (int32 I = 0; I < 3; ++I)
        if (!StrikeClasses[I])
            StrikeClasses[I] = UClass::FindClass(StrikeClassNames[I]);

    std::vector<FOverlapResult> Overlaps;
    const FCollisionQueryParams Params(FName("MorvekDashStrike"), false, this);
    // Searches by object type, so it also finds things that don't block the player. The reach
    // widens the capsule sideways only.
    World->OverlapMultiByObjectType(Overlaps, GetActorLocation(), FQuat::Identity,
                                    FCollisionObjectQueryParams({ECC_WorldStatic, ECC_WorldDynamic, ECC_Pawn}),
                                    FCollisionShape::MakeCapsule(GetScaledCapsuleRadius() + DashStrikeReachCm, GetScaledCapsuleHalfHeight()),
                                    Params);
    for (const FOverlapResult& Overlap : Overlaps)
    {
        AActor* A = Overlap.GetActor();
        if (!A || !A->Implements<USwordHittable>())
            continue;
        bool bKind = false;
        for (const UClass* Class : StrikeClasses)
            bKind = bKind || (Class && A->IsA(Class));
        if (!bKind)
            continue;
        bool bAlready = false;
        // An actor with several overlapping components turns up more than once in the results, and
        // this catches that as well. The weak pointers of destroyed actors match nothing.
        for (const TWeakObjectPtr<AActor>& Struck : DashStruckActors)
            bAlready = bAlready || Struck.Get() == A;
        if (bAlready)
            continue;
        DashStruckActors.emplace_back(A);
        ++DashStrikeCount;
        if (ISwordHittable* Hittable = Cast<ISwordHittable>(A))
            Hittable->OnSwordHit(this, DashStrikeDamage);
        // Paid once for each actor struck, so a dash through two of them costs it twice.
        if (DashStrikeSelfDamage > 0.0f && Health)
            Health->ApplyDamage(DashStrikeSelfDamage, 1.0f, false);
    }
}

void AMorvekPlayerCharacter::LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride)
{
    UMorvekMovementProfile* Profile = GetMovementProfile();
    const UCharacterMovementComponent* Move = GetCharacterMovement();
    // The exact model sets the velocity itself, so a launch given to the character movement would
    // be lost; it has to go to the model. With movement switched off, the normal path below is
    // taken.
    if (bExactMovement && Profile && Profile->bExact && Move && Move->MovementMode != MOVE_None)
    {
        FVector V = LaunchVelocity;
        // Without the override the launch adds to the model's present speed: 200 on top of 300
        // gives 500. The vertical part is handled the same way below.
        if (!bXYOverride)
        {
            V.X += Profile->Velocity2D.X;
            V.Y += Profile->Velocity2D.Y;
        }
        if (!bZOverride)
            V.Z += Profile->VerticalSpeed;
        Profile->Launch(V, bXYOverride ? 0.25f : 0.0f);
        // The base class isn't called on this path, so the notification is sent from here, with
        // the caller's own arguments.
        OnLaunched(LaunchVelocity, bXYOverride, bZOverride);
        return;
    }
    ACharacter::LaunchCharacter(LaunchVelocity, bXYOverride, bZOverride);
}

// Replaces the velocity outright in classic mode, so the height of the bounce doesn't depend on
// how fast the player was falling. The exact model takes the vertical and the horizontal part
// separately.
void AMorvekPlayerCharacter::LaunchPogo(const FVector& Velocity)
{
    if (bExactMovement)
    {
        if (UMorvekMovementProfile* Profile = GetMovementProfile())
            Profile->PogoLaunch(float(Velocity.Z), FVector2D(Velocity.X, Velocity.Y));
        return;
    }
    if (UCharacterMovementComponent* Move = GetCharacterMovement())
    {
        Move->Velocity = Velocity;
        Move->SetMovementMode(MOVE_Falling);
    }
}

void AMorvekPlayerCharacter::StartRecoil(float Speed, float Seconds)
{
    if (UMorvekMovementProfile* Profile = GetMovementProfile())
        Profile->StartRecoil(Speed, Seconds);
}

void AMorvekPlayerCharacter::AddSuperHitCharge()
{
    if (SuperMove)
        SuperMove->AddHitCharge();
}

void AMorvekPlayerCharacter::AddSuperParryCharge()
{
    if (SuperMove)
        SuperMove->AddPerfectParryCharge();
}
