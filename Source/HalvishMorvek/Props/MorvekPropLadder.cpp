/*
 * Carries a first-person player up and down a ladder by setting his position directly. Tick()
 * waits until CanMount() accepts him, StartClimb() takes him over from the movement component, and
 * Climb() then moves ClimbDistance, the height of his feet above the ladder's base, until he steps
 * off the bottom, jumps or glides over the top. Those three ways out go through EndClimb(), which
 * hands him back and starts the remount delay. GetClimbLimbTargets() derives hand and foot
 * positions from the same ClimbDistance, so the limbs keep pace with the body.
 */
#include "Props/MorvekPropLadder.h"

#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Core/Math/RotationMatrix.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekPropLadder, CLASS_None)
{
    MORVEK_PROPERTY(Height);
    MORVEK_PROPERTY(Width);
    MORVEK_PROPERTY(RailWidth);
    MORVEK_PROPERTY(RailDepth);
    MORVEK_PROPERTY(RungSpacing);
    MORVEK_PROPERTY(Color);
    MORVEK_PROPERTY(ClimbSpeed);
    MORVEK_PROPERTY(MountDepth);
    MORVEK_PROPERTY(TopExitForward);
    MORVEK_PROPERTY(TopExitSeconds);
    MORVEK_PROPERTY(RemountDelaySeconds);
    MORVEK_PROPERTY(TopReachCm);
    MORVEK_PROPERTY(HandsAboveFeet);
    MORVEK_PROPERTY(ReachArcCm);
}

namespace
{
struct FCapsuleSize
{
    double Radius = 0.0;
    double HalfHeight = 0.0;
};

// World-size radius and half height, the radius following the smaller horizontal scale. Both stay
// 0 without a capsule.
FCapsuleSize CapsuleOf(const AMorvekPlayerCharacter* Player)
{
    FCapsuleSize Out;
    if (const UCapsuleComponent* C = Player->GetCapsuleComponent())
    {
        const FVector S = C->GetComponentScale();
        Out.Radius = C->GetUnscaledCapsuleRadius() * FMath::Min(S.X, S.Y);
        Out.HalfHeight = C->GetUnscaledCapsuleHalfHeight() * S.Z;
    }
    return Out;
}

float WorldTime(const UWorld* World)
{
    return World ? float(World->GetTimeSeconds()) : 0.0f;
}
}

AMorvekPropLadder::AMorvekPropLadder()
{
    PrimaryActorTick.bStartWithTickEnabled = true;
    bSlotMeshWearsPartsLook = true;
}

// The same volume as the blocker in Build(): centred across the ladder, with its base at the
// actor's origin.
FBox AMorvekPropLadder::GetSlotFitBox() const
{
    return FBox(FVector(-RailDepth * 0.5, -Width * 0.5, 0.0), FVector(RailDepth * 0.5, Width * 0.5, Height));
}

int32 AMorvekPropLadder::GetNumRungs() const
{
    // Works out as Height / RungSpacing rounded down: 300 / 35 gives 16.64, rounded to 17, halved
    // to 8. The spacing counts as at least 10, which also rules out a division by zero, and there
    // is at least one rung.
    const int32 R = int32(std::lround(2.0 * Height / FMath::Max(RungSpacing, 10.0f) - 0.5));
    return FMath::Max(1, R >> 1);
}

void AMorvekPropLadder::Build()
{
    for (const double Side : {-1.0, 1.0})
        AddShape(EMorvekPropShape::Cube, FVector(0, Side * (Width - RailWidth) / 2, Height / 2), FRotator(),
                 FVector(RailDepth, RailWidth, Height), Color, false);
    for (int32 I = 0; I < GetNumRungs(); ++I)
        AddShape(EMorvekPropShape::Cube, FVector(0, 0, (I + 0.6) * RungSpacing), FRotator(),
                 FVector(0.7 * RailDepth, Width - 2 * RailWidth, 4), Color, false);
    // One box over the whole ladder, gaps between the rungs included.
    AddBlocker(FVector(0, 0, Height / 2), FVector(RailDepth, Width, Height));
}

void AMorvekPropLadder::BeginPlay()
{
    Build();
    Super::BeginPlay();
}

FVector AMorvekPropLadder::ToWorld(const FVector& Local) const
{
    return FTransform(GetActorQuat(), GetActorLocation()).TransformPositionNoScale(Local);
}

FVector AMorvekPropLadder::GetMountPoint() const
{
    // For a capsule of radius 34 this lies half of MountDepth inside the far limit that CanMount()
    // sets.
    return ToWorld(FVector((RailDepth + MountDepth) / 2 + 34, 0, 0));
}

bool AMorvekPropLadder::CanMount(const AMorvekPlayerCharacter* Player, double& OutFeet) const
{
    const URealityComponent* Reality = Player->Reality.Get();
    if (!Reality || Reality->Mode != ERealityMode::FirstPerson3D || Reality->bShifting || Player->IsDead() || Player->GetHolder())
        return false;
    // Without this pause a player who has just left and still pushes towards the ladder would be
    // caught again at once.
    if (WorldTime(GetWorld()) - LastExitTime < RemountDelaySeconds)
        return false;
    const FVector P = FTransform(GetActorQuat(), GetActorLocation()).InverseTransformPositionNoScale(Player->GetActorLocation());
    const FCapsuleSize C = CapsuleOf(Player);
    // Only the front side counts. The reach grows with the capsule's radius, as it is the centre
    // that is measured.
    if (P.X < 0.0 || P.X > C.Radius + RailDepth / 2 + MountDepth || std::abs(P.Y) > Width / 2 + 12)
        return false;
    OutFeet = P.Z - C.HalfHeight;
    // Feet may be a little below the base, where StartClimb() raises them to 0, but must be at
    // least 60 under the top.
    if (OutFeet < -30.0 || OutFeet > Height - 60.0)
        return false;
    // Only the yaw is used, so looking up or down does not weaken the push.
    const FRotator Yaw(0.0, Player->GetControlRotation().Yaw, 0.0);
    const FQuat Q = Yaw.Quaternion();
    const FVector Wish = Q.GetForwardVector() * Player->MoveInput.Y + Q.GetRightVector() * Player->MoveInput.X;
    // The player has to push towards the ladder, not merely stand at it. Full forward input 45
    // degrees off gives 0.71 and mounts; 60 degrees off gives 0.5 and does not.
    return -FVector::DotProduct(Wish, GetActorForwardVector()) > 0.5;
}

void AMorvekPropLadder::StartClimb(AMorvekPlayerCharacter* Player, double Feet)
{
    ClimbDistance = float(FMath::Clamp(Feet, 0.0, double(Height)));
    bClimbing = true;
    Player->SetHolder(this);
    if (UCharacterMovementComponent* Move = Player->GetCharacterMovement())
    {
        Move->StopMovementImmediately();
        // With movement off, neither gravity nor walking works against the positions that Climb()
        // sets.
        Move->SetMovementMode(MOVE_None);
    }
    // Lets the player look around while his body stays turned to the ladder.
    Player->bUseControllerRotationYaw = false;
    Player->SetActorRotation(FRotator(0.0, (-GetActorForwardVector()).Rotation().Yaw, 0.0));
}

void AMorvekPropLadder::EndClimb(AMorvekPlayerCharacter* Player, const FVector& Velocity)
{
    bClimbing = false;
    bExiting = false;
    LastExitTime = WorldTime(GetWorld());
    // Something else may have taken hold of him meanwhile, and that hold must stay.
    if (Player->GetHolder() == this)
        Player->SetHolder(nullptr);
    const URealityComponent* Reality = Player->Reality.Get();
    Player->bUseControllerRotationYaw = Reality && Reality->Mode == ERealityMode::FirstPerson3D;
    if (UCharacterMovementComponent* Move = Player->GetCharacterMovement())
    {
        // Falling lets the movement component find the floor itself after each way out. The
        // velocity is zero except for a jump.
        Move->SetMovementMode(MOVE_Falling);
        Move->Velocity = Velocity;
    }
}

void AMorvekPropLadder::Climb(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    if (bExiting)
    {
        ExitElapsed += DeltaSeconds;
        const float G = TopExitSeconds <= 0.0f ? 1.0f : FMath::Clamp(ExitElapsed / TopExitSeconds, 0.0f, 1.0f);
        // Eased glide, halfway at G = 0.5. It moves without a sweep, so the ladder's own blocker
        // between the two points cannot stop it. Jump and move input are not read during the
        // glide.
        Player->SetActorLocation(ExitFrom + (ExitTo - ExitFrom) * double((3.0f - 2.0f * G) * G * G), false, nullptr,
                                 ETeleportType::TeleportPhysics);
        if (G >= 1.0f)
        {
            ++ExitCount;
            EndClimb(Player, FVector::ZeroVector);
        }
        return;
    }
    if (WorldTime(GetWorld()) <= Player->JumpBufferedUntil)
    {
        // A jump throws him back off the front, away from the ladder, and upwards.
        EndClimb(Player, GetActorForwardVector() * 260.0 + FVector(0, 0, 220));
        return;
    }
    const float In = FMath::Clamp(float(Player->MoveInput.Y), -1.0f, 1.0f);
    const float D = ClimbDistance + In * ClimbSpeed * DeltaSeconds;
    // Downward input is required, or a climb that starts at height 0 would end before he has
    // moved.
    if (D <= 0.0f && In < 0.0f)
    {
        ClimbDistance = 0.0f;
        EndClimb(Player, FVector::ZeroVector);
        return;
    }
    ClimbDistance = FMath::Clamp(D, 0.0f, Height);
    const FCapsuleSize C = CapsuleOf(Player);
    // The actor's location is the capsule's centre, hence the half height on top of the feet. The
    // radius keeps the capsule 6 clear of the rails.
    const FVector Place = ToWorld(FVector(C.Radius + RailDepth / 2 + 6, 0, ClimbDistance + C.HalfHeight));
    Player->SetActorLocation(Place, false, nullptr, ETeleportType::TeleportPhysics);
    // The glide starts TopReachCm below the top and only while climbing up, so he can rest there
    // without being carried over.
    if (In > 0.0f && ClimbDistance >= FMath::Max(Height - TopReachCm, 0.0f))
    {
        bExiting = true;
        ExitFrom = Place;
        ExitElapsed = 0.0f;
        // Behind the ladder, with the feet 3 above its top.
        ExitTo = ToWorld(FVector(-TopExitForward, 0, Height + C.HalfHeight + 3));
    }
}

void AMorvekPropLadder::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (!Player)
        return;
    if (bClimbing)
    {
        if (Player->GetHolder() == this && !Player->IsDead())
        {
            Climb(Player, DeltaSeconds);
            return;
        }
        // Another holder or the player's death breaks off the climb. Only the ladder's own flags
        // are cleared; the player is not touched.
        bClimbing = false;
        bExiting = false;
        return;
    }
    double Feet = 0.0;
    if (CanMount(Player, Feet))
        StartClimb(Player, Feet);
}

bool AMorvekPropLadder::GetClimbLimbTargets(FVector& HandA, FVector& HandB, FVector& FootA, FVector& FootB) const
{
    // The four targets are left unwritten when nobody is climbing.
    if (!bClimbing)
        return false;
    const double S = FMath::Max(RungSpacing, 10.0f);
    const double U = ClimbDistance / (2.0 * S);
    // One cycle covers two rung spacings. In its first half HandA and FootB reach up, in its
    // second HandB and FootA, each by two rungs, so the end of one cycle meets the start of the
    // next without a jump.
    const double Base = 2.0 * std::floor(U);
    const double D = 2.0 * (U - std::floor(U));
    const double E1 = FMath::Clamp(D, 0.0, 1.0);
    const double E2 = FMath::Clamp(D - 1.0, 0.0, 1.0);
    const double S1 = 2.0 * E1 * E1 * (3.0 - 2.0 * E1);
    const double S2 = 2.0 * E2 * E2 * (3.0 - 2.0 * E2);
    const double H = std::floor(HandsAboveFeet / S + 0.5);
    // The centre of the top rung or 4 below the rail tops, whichever is higher.
    const double ZCap = FMath::Max(double(Height) - 4.0, (GetNumRungs() - 0.4) * S);
    const double HandY = FMath::Max(Width / 2.0 - RailWidth - 7.0, 6.0);
    const double FootY = FMath::Max(Width / 2.0 - RailWidth - 12.0, 4.0);
    const double Pi = 3.14159265358979;
    // The sine is 0 while a limb rests and 1 halfway through its reach, which carries the limb
    // outwards by up to ReachArcCm, past the rung between.
    HandA = ToWorld(FVector(RailDepth / 2 + 3 + std::sin(Pi * E1) * ReachArcCm, HandY,
                            FMath::Min((FMath::Max(Base + H + S1 - 0.6, 0.0) + 0.6) * S, ZCap) - 5));
    HandB = ToWorld(FVector(RailDepth / 2 + 3 + std::sin(Pi * E2) * ReachArcCm, -HandY,
                            FMath::Min((FMath::Max(Base + H + S2 + 0.4, 0.0) + 0.6) * S, ZCap) - 5));
    FootA = ToWorld(FVector(RailDepth / 2 + 5 + std::sin(Pi * E2) * ReachArcCm, FootY,
                            FMath::Max(FMath::Min((Base + S2 + 1.6) * S, ZCap) + 4, 0.0)));
    // With spacing 35 and ClimbDistance 87.5, Base is 2, E1 is 0.5 and S1 is 1: FootB is passing
    // rung 3 on its way from rung 2 to 4, while FootA stands on rung 3. Both targets are then 130
    // high, if ZCap allows.
    FootB = ToWorld(FVector(RailDepth / 2 + 5 + std::sin(Pi * E1) * ReachArcCm, -FootY,
                            FMath::Max(FMath::Min((Base + S1 + 0.6) * S, ZCap) + 4, 0.0)));
    return true;
}
