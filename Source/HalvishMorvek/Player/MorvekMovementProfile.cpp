/*
 * Puts a movement profile to work on the player and acts as the exact model's link to the world.
 * ApplyProfile copies the numbers from the shared table into the character movement and the
 * player, then picks one of two modes. TickComponent applies again when the selected index
 * changes, then either steps the exact model or adjusts gravity and caps the fall. The methods
 * from Is3D on are the host side of the exact model: they read or write the player, its movement
 * and the world, and give neutral answers or do nothing when no player is there.
 */
#include "Player/MorvekMovementProfile.h"

#include "Player/CombatComponent.h"
#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Controller.h"
#include "Framework/World.h"
#include "Framework/WorldSettings.h"
#include "Audio/MorvekAudio.h"
#include "Flow/MorvekConsoleVariables.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekSuperMove.h"
#include "Player/SwordHittable.h"

MORVEK_IMPLEMENT_CLASS(UMorvekMovementProfile, CLASS_None) {}

namespace
{
// Shared by the whole process, so only the first apply on a real player looks at the command line.
// ResetAutoTestRuleForTests clears it.
bool GAutoTestRuleDone = false;

FMorvekMovementProfileTable& Table()
{
    return FMorvekMovementProfileTable::Get();
}

// World gravity as a positive number, never below 1 because callers divide by it. Without a world
// or its settings it is 980.
float GravityMagnitude(const UWorld* World)
{
    const AWorldSettings* Settings = World ? World->GetWorldSettings() : nullptr;
    return FMath::Max(1.0f, Settings ? FMath::Abs(Settings->GetGravityZ()) : 980.0f);
}

// The tag counts on the actor or on the component that was hit, so one component of a larger actor
// can be marked by itself.
bool HasNoWallKickTag(const FHitResult& Hit)
{
    static const FName Tag("NoWallKick");
    const AActor* Actor = Hit.GetActor();
    const UPrimitiveComponent* Component = Hit.GetComponent();
    return (Actor && Actor->ActorHasTag(Tag)) || (Component && Component->ComponentHasTag(Tag));
}
}

// The exact model is handed this object as its host, so its questions and commands come back
// through the overrides below.
UMorvekMovementProfile::UMorvekMovementProfile() : FMorvekExactMovement(this)
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_PostPhysics;
}

// The cast gives null for an owner of another class, and the null checks in the methods below rest
// on that.
AMorvekPlayerCharacter* UMorvekMovementProfile::GetPlayer() const
{
    return Cast<AMorvekPlayerCharacter>(GetOwner());
}

// ---- Selection and the file ------------------------------------------------------------------

void UMorvekMovementProfile::EnsureForActor(AActor* Owner)
{
    if (!Owner)
        return;
    UMorvekMovementProfile* Profile = FindMovementProfile(Owner);
    if (!Profile)
    {
        Profile = NewObject<UMorvekMovementProfile>(Owner, FName("MovementProfile"));
        Profile->RegisterComponent();
    }
    // Applied to a component that already existed as well, so calling this again puts the selected
    // profile on afresh.
    Profile->ApplyProfile();
}

UMorvekMovementProfile* UMorvekMovementProfile::FindMovementProfile(const AActor* Actor)
{
    return Actor ? Actor->FindComponentByClass<UMorvekMovementProfile>() : nullptr;
}

const FMorvekMovementProfileTable& UMorvekMovementProfile::LoadProfiles()
{
    // Each call compares the file's time stamp first, so a changed file is picked up the next time
    // a profile is applied and not in between.
    Table().RefreshFromFile(FMorvekMovementProfileTable::GetDefaultPath());
    return Table();
}

// Only the console variable changes here. The numbers follow when TickComponent finds that the
// index differs from AppliedIndex.
void UMorvekMovementProfile::SelectProfileByName(FName Name)
{
    for (int32 Index = 0; Index < 3; ++Index)
        if (Name == FName(ProfileNames[Index]))
        {
            CVarMorvekMovementProfile->Set(Index, ECVF_SetByCode);
            return;
        }
}

int32 UMorvekMovementProfile::GetSelectedIndex()
{
    // The result indexes ProfileNames, so it must stay in range: 7 becomes 2 and -1 becomes 0.
    // AppliedIndex starts at -1, which this never returns, so a component that was never applied
    // counts as out of date.
    return FMath::Clamp(CVarMorvekMovementProfile.GetValueOnGameThread(), 0, 2);
}

void UMorvekMovementProfile::ResetAutoTestRuleForTests()
{
    GAutoTestRuleDone = false;
}

// A key that the file lacks and one whose value was refused on reading look the same here: both
// give Default.
float UMorvekMovementProfile::GetValue(const FString& Key, float Default) const
{
    const auto It = ProfileValues.find(Key);
    return It == ProfileValues.end() ? Default : It->second;
}

// Runs in a fixed order: choose the index, fetch the numbers, write the classic values, then, for
// an exact profile, zero the movement's own forces over them. Most keys fall back to the field's
// present value, so a missing key leaves that field as it is.
void UMorvekMovementProfile::ApplyProfile()
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (!Player)
        return;

    if (!GAutoTestRuleDone)
    {
        // Set before the test, so the rule gets one chance per process and can't override a
        // profile chosen later.
        GAutoTestRuleDone = true;
        const FString& Line = FCommandLine::Get();
        // An auto-test run gets index 1, unless the command line mentions the console variable
        // itself.
        if (FParse::Param(Line, "MorvekAutoTest") && !Str::Contains(Line, "morvek.Movement.Profile", true))
            CVarMorvekMovementProfile->Set(1, ECVF_SetByCode);
    }

    // Recorded before the lookup. If the table has no such profile, the earlier numbers and mode
    // stay in force, and the tick doesn't try again until the selected index changes.
    AppliedIndex = GetSelectedIndex();
    SelectedProfileName = FName(ProfileNames[AppliedIndex]);

    const FMorvekProfileValues* Values = LoadProfiles().Find(SelectedProfileName);
    if (!Values)
        return;
    // A copy, because the next read of the file clears the table that Values points into.
    ProfileValues = *Values;

    UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    const bool bWillBeExact = GetValue("exact", 0.0f) > 0.5f;
    if (Move)
    {
        Move->bUseSeparateBrakingFriction = true;
        Move->FallingLateralFriction = 0.0f;
        Move->MaxWalkSpeed = GetValue("runSpeed", Move->MaxWalkSpeed);
        // Must be written before AirControl, which is worked out as a share of it.
        Move->MaxAcceleration = GetValue("groundAccel", Move->MaxAcceleration);
        Move->BrakingDecelerationWalking = GetValue("groundDecel", Move->BrakingDecelerationWalking);
        Move->GroundFriction = GetValue("groundFriction", Move->GroundFriction);
        // The profile gives air acceleration as an absolute number, the movement wants a share of
        // MaxAcceleration. With groundAccel 2500 and airAccel 2000 the share is 0.8; anything
        // above groundAccel is held at 1. A missing key gives the present share back.
        Move->AirControl = FMath::Clamp(GetValue("airAccel", Move->MaxAcceleration * Move->AirControl) /
                                            FMath::Max(Move->MaxAcceleration, 1.0f),
                                        0.0f, 1.0f);
        Move->BrakingDecelerationFalling = GetValue("airDecel", Move->BrakingDecelerationFalling);
        Move->JumpZVelocity = GetValue("jumpVel", Move->JumpZVelocity);
        // A running dash holds gravity at zero and EndDash puts the saved scale back, so gravity
        // is left alone until then.
        if (!Player->bDashing)
        {
            const float H = GravityMagnitude(GetWorld());
            // Turns an acceleration into a multiple of world gravity: 1960 in a world of 980 gives
            // a scale of 2. UpdateClassicGravity swaps in the rising value later.
            Move->GravityScale = GetValue("gravityDown", H * Move->GravityScale) / H;
        }
    }
    Player->JumpCutMultiplier = GetValue("jumpCut", Player->JumpCutMultiplier);
    Player->CoyoteSeconds = GetValue("coyote", Player->CoyoteSeconds);
    Player->JumpBufferSeconds = GetValue("jumpBuffer", Player->JumpBufferSeconds);
    Player->DashSpeed = GetValue("dashSpeed", Player->DashSpeed);
    Player->DashSeconds = GetValue("dashTime", Player->DashSeconds);
    Player->DashCooldownSeconds = GetValue("dashCooldown", Player->DashCooldownSeconds);
    Player->DashIFrameStartSeconds = GetValue("dashIFrameStart", Player->DashIFrameStartSeconds);
    Player->DashIFrameSeconds = GetValue("dashIFrames", Player->DashIFrameSeconds);
    // From here on the fallbacks are fixed numbers and not the player's present values, so a
    // profile without these keys doesn't inherit them from the profile before it.
    Player->WallJumpAwaySpeed = GetValue("wallJumpVx", 560.0f);
    Player->WallJumpUpSpeed = GetValue("wallJumpVy", 640.0f);
    Player->WallJumpLockSeconds = GetValue("wallJumpLock", 0.16f);
    Player->WallSlideSpeed = GetValue("wallSlide", 230.0f);
    Player->WallCoyoteSeconds = GetValue("wallCoyote", 0.12f);
    Player->DashStartSpeedShare = GetValue("dashStartShare", 1.0f);
    Player->DashEndSpeedShare = GetValue("dashEndShare", 1.0f);

    // The two flags must agree: this component's tick goes by bExact, the player's Tick and button
    // handling by bExactMovement.
    bExact = bWillBeExact;
    Player->bExactMovement = bExact;

    if (!Move)
        return;
    if (!bExact)
    {
        // The tick order is needed in exact mode only, so it is taken off again here.
        Move->RemoveTickPrerequisiteComponent(this);
        return;
    }
    // A classic dash isn't carried over. From now on this flag is written from the exact model's
    // facts in MirrorFacts.
    Player->bDashing = false;
    Move->bUseSeparateBrakingFriction = false;
    // With no acceleration, friction, braking or gravity, and a speed limit far out of reach, the
    // movement update leaves the velocity it is given alone. A force left on here would act a
    // second time on top of the exact model's own.
    Move->MaxWalkSpeed = 100000.0f;
    Move->MaxAcceleration = 0.0f;
    Move->BrakingDecelerationWalking = 0.0f;
    Move->BrakingDecelerationFalling = 0.0f;
    Move->GroundFriction = 0.0f;
    Move->AirControl = 0.0f;
    Move->FallingLateralFriction = 0.0f;
    Move->GravityScale = 0.0f;
    // The movement has to tick after this component, or it would carry out the velocity of the
    // frame before.
    Move->AddTickPrerequisiteComponent(this);
    ResetState();
}

void UMorvekMovementProfile::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (!Player)
        return;
    // Without numbers there is nothing to simulate. Another attempt is made only when the index
    // changes, so an absent file isn't looked for every frame.
    if (ProfileValues.empty())
    {
        if (GetSelectedIndex() != AppliedIndex)
            ApplyProfile();
        return;
    }
    // A new profile waits for the dash to end, because EndDash writes back the gravity, braking
    // and friction saved at its start and would undo the new numbers.
    if (GetSelectedIndex() != AppliedIndex && !Player->bDashing)
        ApplyProfile();
    if (bExact)
    {
        SimulateExact(DeltaTime);
        return;
    }
    // False means that something else holds the player, such as a dash or the super move, and then
    // the fall isn't capped either. True also guarantees that the movement component exists, which
    // the lines below rely on.
    if (!UpdateClassicGravity())
        return;
    UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    // Written as a positive speed: with 900, a fall of -1200 becomes -900. Zero or a missing key
    // means no cap.
    const float MaxFall = GetValue("maxFall", 0.0f);
    if (MaxFall > 0.0f && Move->Velocity.Z < -MaxFall)
        Move->Velocity.Z = -MaxFall;
}

bool UMorvekMovementProfile::UpdateClassicGravity()
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    UCharacterMovementComponent* Move = Player ? Player->GetCharacterMovement() : nullptr;
    // The dash and the super move's hold keep gravity at zero themselves.
    if (bExact || ProfileValues.empty() || !Move || Player->bDashing || Move->MovementMode == MOVE_None ||
        (Player->SuperMove && Player->SuperMove->bHoldingMovement))
        return false;
    // A launch waiting for the movement update replaces the velocity it integrates.
    const FVector& Launch = Move->GetPendingLaunchVelocity();
    // A zero launch vector means that none is waiting. With a launch of 700 pending during a fall
    // of -300, the player counts as rising.
    const double Rising = Launch.IsZero() ? Move->Velocity.Z : Launch.Z;
    const float H = GravityMagnitude(GetWorld());
    // Exactly zero counts as not rising. A missing key gives H / H, a scale of 1, which is plain
    // world gravity.
    Move->GravityScale = GetValue(Rising > 0.0 ? "gravityUp" : "gravityDown", H) / H;
    return true;
}

// ---- The exact model's host: the player, its movement and the world ----------------------------

bool UMorvekMovementProfile::Is3D() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    return Player && Player->GetRealityMode() != ERealityMode::Side2D;
}

FVector2D UMorvekMovementProfile::GetMoveInput() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    return Player ? Player->MoveInput : FVector2D(0.0, 0.0);
}

// OutYaw is written only on success; without a player or a controller it keeps the caller's value.
bool UMorvekMovementProfile::GetControlYaw(double& OutYaw) const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    FRotator Control;
    if (!Player || !Player->GetControlRotation(Control))
        return false;
    OutYaw = Control.Yaw;
    return true;
}

FVector UMorvekMovementProfile::GetForwardVector() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    const USceneComponent* Root = Player ? Player->GetRootComponent() : nullptr;
    return Root ? Root->GetForwardVector() : FVector(1.0, 0.0, 0.0);
}

float UMorvekMovementProfile::GetFacing() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    return Player ? Player->Facing : 1.0f;
}

// Stores the number as given, unlike the player's own SetFacing, which turns any value into 1 or
// -1, so pass one of those two.
void UMorvekMovementProfile::SetFacing(float NewFacing)
{
    if (AMorvekPlayerCharacter* Player = GetPlayer())
        Player->Facing = NewFacing;
}

bool UMorvekMovementProfile::IsBusy() const
{
    // No player counts as busy. IsInputBlocked covers shifting, death and being held, and the
    // frozen state is added here. The super move isn't part of it and has its own query,
    // IsSuperRunning.
    const AMorvekPlayerCharacter* Player = GetPlayer();
    return !Player || Player->IsInputBlocked() || Player->bFrozen;
}

ESwordState UMorvekMovementProfile::GetSwordState() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    return Player && Player->Combat ? Player->Combat->SwordState : ESwordState::Idle;
}

bool UMorvekMovementProfile::IsGuarding() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    const UCombatComponent* Combat = Player ? Player->Combat.Get() : nullptr;
    if (!Combat)
        return false;
    const float SincePress = Combat->GetTimeSinceParryPress();
    // A quick tap still guards for the whole perfect parry window: with a window of 0.15 s, a
    // button let go after 0.05 s guards until 0.15 s. A negative time since the press doesn't
    // count.
    return Combat->bParryHeld || (SincePress >= 0.0f && SincePress < Combat->PerfectParryWindowSeconds);
}

bool UMorvekMovementProfile::IsSuperRunning() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    return Player && Player->IsSuperActive();
}

void UMorvekMovementProfile::CancelAttack()
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (Player && Player->Combat)
        Player->Combat->CancelAttack();
}

float UMorvekMovementProfile::GetTimeDilation() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    return Player ? Player->CustomTimeDilation : 1.0f;
}

bool UMorvekMovementProfile::IsMovementEnabled() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    const UCharacterMovementComponent* Move = Player ? Player->GetCharacterMovement() : nullptr;
    return Move && Move->MovementMode != MOVE_None;
}

bool UMorvekMovementProfile::IsMovingOnGround() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    const UCharacterMovementComponent* Move = Player ? Player->GetCharacterMovement() : nullptr;
    return Move && Move->IsMovingOnGround();
}

bool UMorvekMovementProfile::IsFalling() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    const UCharacterMovementComponent* Move = Player ? Player->GetCharacterMovement() : nullptr;
    return Move && Move->IsFalling();
}

void UMorvekMovementProfile::SetFalling()
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (UCharacterMovementComponent* Move = Player ? Player->GetCharacterMovement() : nullptr)
        Move->SetMovementMode(MOVE_Falling);
}

void UMorvekMovementProfile::SetWalking()
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (UCharacterMovementComponent* Move = Player ? Player->GetCharacterMovement() : nullptr)
        Move->SetMovementMode(MOVE_Walking);
}

FVector UMorvekMovementProfile::GetMovementVelocity() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    const UCharacterMovementComponent* Move = Player ? Player->GetCharacterMovement() : nullptr;
    return Move ? Move->Velocity : FVector::ZeroVector;
}

// Takes effect in the same frame, because in exact mode the movement ticks after this component.
void UMorvekMovementProfile::SetMovementVelocity(const FVector& Velocity)
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (UCharacterMovementComponent* Move = Player ? Player->GetCharacterMovement() : nullptr)
        Move->Velocity = Velocity;
}

// Stopping a dash through SetFrozen runs the player's EndDash in exact mode too, and that writes
// saved gravity, friction and braking back. Zeroing them here keeps them from acting on the exact
// model's velocity.
void UMorvekMovementProfile::ClearMovementForces()
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (UCharacterMovementComponent* Move = Player ? Player->GetCharacterMovement() : nullptr)
    {
        Move->GravityScale = 0.0f;
        Move->GroundFriction = 0.0f;
        Move->BrakingDecelerationWalking = 0.0f;
    }
}

FVector UMorvekMovementProfile::GetLocation() const
{
    const AActor* Owner = GetOwner();
    return Owner ? Owner->GetActorLocation() : FVector::ZeroVector;
}

// Sweeps a slightly smaller capsule along Direction and reports a wall only if the surface is
// steep, faces the player and belongs to scenery. Direction should have unit length, since it
// scales the sweep and enters the facing test. Each refusal returns a probe that is left at its
// defaults.
FMorvekWallProbe UMorvekMovementProfile::ProbeWall(const FVector2D& Direction, float Distance) const
{
    FMorvekWallProbe Probe;
    const AMorvekPlayerCharacter* Player = GetPlayer();
    const UWorld* World = GetWorld();
    if (!Player || !World || !Player->GetCapsuleComponent())
        return Probe;
    const float Radius = Player->GetScaledCapsuleRadius();
    // Shortened by 8 at each end, so edges at the feet and the head don't pass for walls, but
    // never below the radius, the least a capsule can have. A capsule of 34 by 88 is swept as 33.5
    // by 80.
    const float HalfHeight = FMath::Max(Player->GetScaledCapsuleHalfHeight() - 8.0f, Radius);
    const FVector Start = Player->GetActorLocation();
    const FVector Dir(Direction.X, Direction.Y, 0.0);
    FHitResult Hit;
    static const FName Tag("MorvekWebWall");
    const FCollisionQueryParams Params(Tag, false, Player);
    if (!World->SweepSingleByChannel(Hit, Start, Start + Dir * double(Distance), FQuat::Identity, ECC_Pawn,
                                     FCollisionShape::MakeCapsule(Radius - 0.5f, HalfHeight), Params) ||
        !Hit.bBlockingHit)
        return Probe;
    const FVector2D Horizontal(Hit.ImpactNormal.X, Hit.ImpactNormal.Y);
    AActor* Actor = Hit.GetActor();
    // A normal with Z beyond 0.3 leans more than about 17 degrees from upright. The dot product
    // asks that the wall face the motion: moving along (1, 0), a normal of (-1, 0) gives -1 and
    // passes, while (-0.4, 0.9) gives -0.4 and is refused. Pawns and things the sword can hit
    // aren't walls.
    if (FMath::Abs(Hit.ImpactNormal.Z) > 0.3 || (Horizontal | Direction) > -0.5 || !Actor || Actor->IsA<APawn>() ||
        Actor->Implements<USwordHittable>())
        return Probe;
    Probe.bHit = true;
    Probe.Normal = Horizontal.GetSafeNormal();
    // A tagged wall is still reported, with the flag set, so the exact model can tell it from no
    // wall. The classic UpdateWallSlide ignores such walls altogether.
    Probe.bNoWallKick = HasNoWallKickTag(Hit);
    return Probe;
}

// Looks 3 cm up with a capsule 2 cm slimmer than the player's, so a wall at the side isn't taken
// for a ceiling. The surface must face down, within 60 degrees of straight down.
bool UMorvekMovementProfile::ProbeCeiling() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    const UWorld* World = GetWorld();
    if (!Player || !World || !Player->GetCapsuleComponent())
        return false;
    const FVector Start = Player->GetActorLocation();
    FHitResult Hit;
    static const FName Tag("MorvekWebCeiling");
    const FCollisionQueryParams Params(Tag, false, Player);
    return World->SweepSingleByChannel(Hit, Start, Start + FVector(0.0, 0.0, 3.0), FQuat::Identity, ECC_Pawn,
                                       FCollisionShape::MakeCapsule(Player->GetScaledCapsuleRadius() - 2.0f,
                                                                    Player->GetScaledCapsuleHalfHeight()),
                                       Params) &&
           Hit.bBlockingHit && Hit.ImpactNormal.Z < -0.5;
}

// Finds where on the way from From to To the player meets ground it can stand on. A sweep that
// starts inside something is no valid hit, and a normal with Z of 0.7 or less, a slope of about 45
// degrees or more, is no floor. OutTime is the fraction of the way, written only on success.
bool UMorvekMovementProfile::ProbeFloor(const FVector& From, const FVector& To, float& OutTime) const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    const UWorld* World = GetWorld();
    if (!Player || !World || !Player->GetCapsuleComponent())
        return false;
    FHitResult Hit;
    static const FName Tag("MorvekWebFloor");
    const FCollisionQueryParams Params(Tag, false, Player);
    if (!World->SweepSingleByChannel(Hit, From, To, FQuat::Identity, ECC_Pawn,
                                     FCollisionShape::MakeCapsule(Player->GetScaledCapsuleRadius() - 1.0f,
                                                                  Player->GetScaledCapsuleHalfHeight()),
                                     Params) ||
        !Hit.IsValidBlockingHit() || Hit.ImpactNormal.Z <= 0.7)
        return false;
    OutTime = Hit.Time;
    return true;
}

void UMorvekMovementProfile::NoteDashStarted()
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    const UWorld* World = GetWorld();
    if (!Player || !World)
        return;
    Player->LastDashTime = World->GetTimeSeconds();
    // The evade window is as long as the dash: started at 10.0 with a dashTime of 0.16 it ends at
    // 10.16. NoteDashCut and ClearDashFacts can only shorten it.
    Player->DashEvadeUntil = Player->LastDashTime + GetValue("dashTime", 0.16f);
}

void UMorvekMovementProfile::NoteWallJump(const FVector2D& Normal)
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (!Player)
        return;
    ++Player->WallJumpCount;
    // Set before the cue below, because GetWallContactPoint works from it.
    Player->WallNormal = FVector(Normal.X, Normal.Y, 0.0);
    // Far in the past, so the wall just left no longer counts as a recent contact.
    Player->LastWallTime = -1000.0;
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCueAtLocation(this, FName("player_wall_jump"), Player->GetWallContactPoint());
}

// Copies the exact model's state into the fields that the classic code uses, so DashStrike,
// GetDashProgress and other readers needn't know which mode runs.
void UMorvekMovementProfile::MirrorFacts(const FFacts& Facts)
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (!Player)
        return;
    Player->bDashing = Facts.bDashing;
    Player->DashElapsed = Facts.DashElapsed;
    if (Facts.bSetDashDirection)
        Player->DashDirection = Facts.DashDirection;
    Player->bWallSliding = Facts.bWallSliding;
    // The normal and the time are written only while sliding, so after the slide they still
    // describe the last contact.
    if (Facts.bWallSliding)
    {
        Player->WallNormal = Facts.WallNormal;
        if (const UWorld* World = GetWorld())
            Player->LastWallTime = World->GetTimeSeconds();
        if (Facts.bSlideBegan)
            if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
                Audio->PlayCueAtLocation(this, FName("player_wall_slide"), Player->GetWallContactPoint());
    }
    if (Facts.bOnGround)
        Player->bJumpedSinceGrounded = false;
}

// The offset lets the model place the cut at an instant inside its step and not just on a frame's
// time.
void UMorvekMovementProfile::NoteDashCut(double SecondsAfterNow)
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    const UWorld* World = GetWorld();
    if (Player && World)
        Player->EndDashEvadeAt(World->GetTimeSeconds() + SecondsAfterNow);
}

void UMorvekMovementProfile::ClearDashFacts(bool bWallSliding)
{
    const UWorld* World = GetWorld();
    if (AMorvekPlayerCharacter* Player = GetPlayer())
    {
        Player->bDashing = false;
        // Without a world the dash's own start is used, which leaves the evade window empty.
        double At = World ? World->GetTimeSeconds() : Player->LastDashTime;
        const UCharacterMovementComponent* Move = Player->GetCharacterMovement();
        // If movement was already switched off, the evade ends at that moment and not at this
        // later call: stopped at 5.00 and called at 5.03, it ends at 5.00.
        if (Move && Move->MovementMode == MOVE_None)
            At = FMath::Min(At, Player->MovementStoppedAt);
        Player->EndDashEvadeAt(At);
        if (bWallSliding)
            Player->bWallSliding = false;
    }
}
