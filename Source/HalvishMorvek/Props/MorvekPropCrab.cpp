/*
 * Moves a crab between SideA and SideB, lifting the player onto its back, carrying them across and
 * setting them down at the far drop point, or crossing empty to fetch them. Tick runs one step per
 * frame for the current state; the step places the actor, may change the yaw and sets flags in
 * Pose, and the gait, claws, lights and eyes are updated afterwards. StateSeconds times lifts and
 * lowers, while Progress measures a crossing from 0 to 1. Lifting and lowering each have three
 * variants, picked by GetClawMode. Hold and Release mark when the crab, not the movement
 * component, decides where the player is.
 */
#include "Props/MorvekPropCrab.h"

#include "Audio/MorvekAudio.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekPropBrokenGlass.h"

#include "Core/Math/MathUtility.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/LightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekPropCrab, CLASS_None)
{
    MORVEK_PROPERTY(SideA);
    MORVEK_PROPERTY(SideB);
    MORVEK_PROPERTY(DropA);
    MORVEK_PROPERTY(DropB);
    MORVEK_PROPERTY(TriggerRadius);
    MORVEK_PROPERTY(TriggerSideStretch);
    MORVEK_PROPERTY(LiftSeconds);
    MORVEK_PROPERTY(LowerSeconds);
    MORVEK_PROPERTY(WalkSpeed);
    MORVEK_PROPERTY(FetchDelaySeconds);
    MORVEK_PROPERTY(HoldOffset);
    MORVEK_PROPERTY(ArtHoldOffset);
    MORVEK_PROPERTY(ArtLiftTipDegrees);
    MORVEK_PROPERTY(GripLocal);
    MORVEK_PROPERTY(RearDegrees);
    MORVEK_PROPERTY(ArtLiftSeconds);
    MORVEK_PROPERTY(ArtLowerSeconds);
    MORVEK_PROPERTY(ClawSlotA);
    MORVEK_PROPERTY(ClawSlotB);
    MORVEK_PROPERTY(ShoulderA);
    MORVEK_PROPERTY(ShoulderB);
    MORVEK_PROPERTY(ClawLiftDegrees);
    MORVEK_PROPERTY(BackSpot);
    MORVEK_PROPERTY(ClawOpenDegrees);
    MORVEK_PROPERTY(ClawLiftSeconds);
    MORVEK_PROPERTY(ClawLowerSeconds);
    MORVEK_PROPERTY(WakeDistance);
    MORVEK_PROPERTY(EyeColor);
    MORVEK_PROPERTY(EyeOffset);
    MORVEK_PROPERTY(EyeGlowSize);
    MORVEK_PROPERTY(FallDepth);
    MORVEK_PROPERTY(FallDistance);
    MORVEK_PROPERTY(CrackShowSeconds);
    MORVEK_PROPERTY(PutBackSeconds);
    MORVEK_PROPERTY(StepSoundSeconds);
    MORVEK_PROPERTY(ShellColor);
    MORVEK_PROPERTY(AppearAfterSeconds);
    MORVEK_PROPERTY(AppearMarginDegrees);
    MORVEK_PROPERTY(AppearRadius);
    MORVEK_PROPERTY(Body);
    MORVEK_PROPERTY(LegPivots);
    MORVEK_PROPERTY(ClawShoulders);
    MORVEK_PROPERTY(ClawArms);
    MORVEK_PROPERTY(ClawPincers);
    MORVEK_PROPERTY(EyeStalks);
    MORVEK_PROPERTY(ClawParts);
    MORVEK_PROPERTY(Eyes);
    MORVEK_PROPERTY(BodyLights);
    MORVEK_PROPERTY(SolidCore);
    MORVEK_PROPERTY(RealClawPivots);
}

namespace
{
float Smooth(float X)
{
    // The clamp lets callers pass a phase that has not begun or is already over: StepCrossing
    // passes negative values for the first half of the way and gets 0.
    const float T = FMath::Clamp(X, 0.0f, 1.0f);
    return T * T * (3.0f - 2.0f * T);
}

// Share of a phase: 1 at once for a length of 0 or less.
float PhaseTime(float Seconds, float Length)
{
    return Length <= 0.0f ? 1.0f : FMath::Clamp(Seconds / Length, 0.0f, 1.0f);
}

double Turn(double From, double To, double Alpha)
{
    // Goes the short way round: from 170 to -170 at Alpha 0.5 gives 180, not 0. The result can
    // leave the -180..180 range, reaching 190 at Alpha 1 in that case.
    return From + FMath::FindDeltaAngleDegrees(From, To) * Alpha;
}

double HalfHeightOf(const AMorvekPlayerCharacter* Player)
{
    return Player ? double(Player->GetScaledCapsuleHalfHeight()) : 88.0;
}

void Teleport(AMorvekPlayerCharacter* Player, const FVector& Location)
{
    // No sweep, so geometry between the old and new place does not stop the player.
    Player->SetActorLocation(Location, false, nullptr, ETeleportType::TeleportPhysics);
}

bool IsFree(const AMorvekPlayerCharacter* Player)
{
    // Player must not be null. Being held by anyone counts as not free, this crab included.
    return !Player->GetHolder() && !Player->IsDead() && !Player->IsInputBlocked();
}
}

AMorvekPropCrab::AMorvekPropCrab()
{
    VisualSlot = FName("Void.Crab");
    PrimaryActorTick.bStartWithTickEnabled = true;
}

void AMorvekPropCrab::BeginPlay()
{
    SetActorLocation(SideA);
    // The body is built before Super::BeginPlay so that the visual slot is applied to an actor
    // that already has its parts.
    BuildBody();
    Super::BeginPlay();   // applies the visual slot
    SetActorRotation(FRotator(0.0, GetSideYaw(false), 0.0));
    if (AppearAfterSeconds > 0.0f)
    {
        // While bAppeared is false, Tick stops after UpdateAppear, so a hidden crab neither walks
        // nor grabs.
        bAppeared = false;
        AppearTime = -1.0f;
        SetActorHiddenInGame(true);
        SetActorEnableCollision(false);
    }
}

void AMorvekPropCrab::AddBodyLight(ULightComponent* Light, float Intensity)
{
    if (!Light)
        return;
    // The two arrays run in parallel, index for index, so they must grow together. The intensity
    // is stored because the light itself is set to 0 just below.
    BodyLights.push_back(Light);
    BodyLightIntensities.push_back(Intensity);
    Light->SetIntensity(0.0f);
    Light->SetVisibility(false, true);
}

AMorvekPropCrab::EClawMode AMorvekPropCrab::GetClawMode() const
{
    if (!bSlotApplied)
        return EClawMode::Shape;
    // Exactly two pivots select the real claws; any other count falls back to Art. The mode is
    // worked out afresh on each call, not stored.
    return RealClawPivots.size() == 2 ? EClawMode::RealClaws : EClawMode::Art;
}

float AMorvekPropCrab::GetSideYaw(bool bSideB) const
{
    const FVector D = bSideB ? DropB - SideB : DropA - SideA;
    // With the drop point within one unit of the side there is no usable direction, so the yaw is
    // 0. Otherwise it points from the side to its drop: a drop straight along +Y gives 90.
    if (D.SizeSquared2D() <= 1.0)
        return 0.0f;
    return float(FMath::RadiansToDegrees(std::atan2(D.Y, D.X)));
}

FVector AMorvekPropCrab::GetArcPoint(const FVector& From, const FVector& To, float Alpha)
{
    // Quadratic Bezier curve whose control point sits 210 above the higher end. The curve passes
    // below it: between two ends of equal height the top is 105 up, at Alpha 0.5.
    const FVector Control((From.X + To.X) * 0.5, (From.Y + To.Y) * 0.5, FMath::Max(From.Z, To.Z) + 210.0);
    const double A = Alpha;
    return From * ((1.0 - A) * (1.0 - A)) + Control * (2.0 * A * (1.0 - A)) + To * (A * A);
}

void AMorvekPropCrab::PlayCrabCue(FName Cue)
{
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCueAtLocation(this, Cue, GetActorLocation() + FVector(0.0, 0.0, 150.0));
}

void AMorvekPropCrab::Hold(AMorvekPlayerCharacter* Player)
{
    // Takes the player without asking who holds them, so callers check first: Grab runs for a free
    // player only, and Tick ends a carry when someone else holds the player. With movement off,
    // gravity and input no longer compete with Teleport.
    Player->SetHolder(this);
    if (UCharacterMovementComponent* Move = Player->GetCharacterMovement())
    {
        Move->StopMovementImmediately();
        Move->SetMovementMode(MOVE_None);
    }
}

void AMorvekPropCrab::Release(AMorvekPlayerCharacter* Player)
{
    // A hold that belongs to someone else is left alone. Falling mode lets the player land by
    // themselves on whatever is below, and the zeroed velocity stops them from flying off.
    if (Player->GetHolder() == this)
        Player->SetHolder(nullptr);
    if (UCharacterMovementComponent* Move = Player->GetCharacterMovement())
    {
        Move->SetMovementMode(MOVE_Falling);
        Move->Velocity = FVector::ZeroVector;
    }
}

int32 AMorvekPropCrab::GetCarryPhase() const
{
    if (State != EMorvekCrabState::Lifting)
        return 0;
    return GetClawMode() == EClawMode::RealClaws ? 2 : 1;
}

void AMorvekPropCrab::PutPlayerOnBack(AMorvekPlayerCharacter* Player)
{
    if (!Player)
        return;
    // Teleport comes first, so that the fall begun by Release starts above the shell.
    Teleport(Player, GetBackPoint(Player));
    Release(Player);
}

bool AMorvekPropCrab::UpdateAppear(float DeltaSeconds)
{
    AppearTimer += DeltaSeconds;
    if (AppearTimer < AppearAfterSeconds)
        return false;
    UWorld* World = GetWorld();
    APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    const APlayerCameraManager* Camera = Controller ? Controller->GetPlayerCameraManager() : nullptr;
    // Before its first update the manager has no view to hide from.
    if (!Camera || !Camera->HasCameraCache())
        return false;
    const FVector P = Camera->GetCameraLocation();
    const FVector F = Camera->GetCameraRotation().Vector();
    // The crab is treated as a sphere of AppearRadius around a point 330 above its origin. A
    // camera inside that sphere cannot miss it, so the check below gives up there.
    const FVector Q = GetActorLocation() + FVector(0.0, 0.0, 330.0);
    const double T = (Q - P).Size();
    if (T <= AppearRadius)
        return false;
    const double Angle = FMath::RadiansToDegrees(std::acos(FMath::Clamp(FVector::DotProduct(F, (Q - P) / T), -1.0, 1.0)));
    // The whole sphere must lie outside the view cone, not just its centre. With a field of view
    // of 90, a radius of 500 and a distance of 1000, that is 45 + 30 degrees plus the margin.
    const double Needed = Camera->GetFOVAngle() * 0.5 +
                          FMath::RadiansToDegrees(std::asin(FMath::Min(AppearRadius / T, 1.0))) + AppearMarginDegrees;
    if (Angle < Needed)
        return false;
    bAppeared = true;
    AppearTime = float(World->GetTimeSeconds());
    SetActorHiddenInGame(false);
    SetActorEnableCollision(true);
    return true;
}

void AMorvekPropCrab::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!bAppeared && !UpdateAppear(DeltaSeconds))
        return;

    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    StateSeconds += DeltaSeconds;

    // The lift and lower steps use Player without a null check and assume the crab still holds
    // them, so this test has to stay ahead of the switch.
    if ((State == EMorvekCrabState::Lifting || State == EMorvekCrabState::Lowering) &&
        (!Player || Player->IsDead() || Player->GetHolder() != this))
    {
        State = EMorvekCrabState::Idle;
        StateSeconds = 0.0f;
    }

    const FVector Here = bAtSideB ? SideB : SideA;
    if (State == EMorvekCrabState::Idle)
    {
        // A lift that was broken off can leave the crab away from its side and reared up; idling
        // walks it back and lowers it at 40 degrees per second.
        SetActorLocation(FMath::VInterpConstantTo(GetActorLocation(), Here, DeltaSeconds, WalkSpeed));
        RearAngle = float(FMath::FInterpConstantTo(RearAngle, 0.0, DeltaSeconds, 40.0));
    }
    // During a carry the player normally has no holder, so only a different holder ends it.
    // Progress is kept, and the crab finishes the crossing empty.
    if (State == EMorvekCrabState::Carrying && (!Player || Player->IsDead() || (Player->GetHolder() && Player->GetHolder() != this)))
        State = EMorvekCrabState::Fetching;

    // Cleared each tick, so a step must set its flags again for as long as it wants them.
    Pose = FTickPose();
    double Yaw = GetSideYaw(bAtSideB);
    bool bWalking = false;
    switch (State)
    {
    case EMorvekCrabState::Idle:
        if (Player)
            StepIdle(Player, DeltaSeconds);
        break;
    case EMorvekCrabState::Lifting:
        StepLifting(Player, Yaw);
        break;
    case EMorvekCrabState::Carrying:
    case EMorvekCrabState::Fetching:
        StepCrossing(Player, DeltaSeconds, Yaw, bWalking);
        break;
    case EMorvekCrabState::Lowering:
        StepLowering(Player);
        break;
    }
    SetActorRotation(FRotator(0.0, Yaw, 0.0));

    AnimateGait(DeltaSeconds, bWalking);
    UpdateWake(Player, DeltaSeconds);
    PoseRealClaws(Player, DeltaSeconds);
    HoldAtArtGrip(Player);
    AimShapeClaws(Player, DeltaSeconds);
    UpdateLightsAndEyes();
    TurnEyeStalks(Player, DeltaSeconds);
}

void AMorvekPropCrab::StepIdle(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    const FVector P = Player->GetActorLocation();
    const FVector Local = GetActorTransform().InverseTransformPositionNoScale(P);
    // A box in the crab's own frame, stretched along Y and ignoring height: with a radius of 100
    // and a stretch of 2 it reaches 100 to the front and back and 200 to either side.
    const double Zone = FMath::Max(std::abs(Local.X), std::abs(Local.Y) / double(TriggerSideStretch));

    const FVector Across = SideB - SideA;
    const FVector FromA = P - SideA;
    // The player's place along the line between the sides, 0 at SideA and 1 at SideB. The floor of
    // 1 avoids a division by zero when the sides coincide.
    const double S = (FromA.X * Across.X + FromA.Y * Across.Y) / FMath::Max(Across.SizeSquared2D(), 1.0);
    const bool bFarHalf = S > 0.5;

    // Lowering disarms the crab, so a player just set down is not grabbed again until they have
    // moved 60 past the trigger.
    if (!bArmed && Zone > TriggerRadius + 60.0f)
        bArmed = true;

    const bool bFreeOnGround = IsFree(Player) && Player->IsMovingOnGround();
    const FVector There = bAtSideB ? SideA : SideB;
    // The crab sets out only for a player on the other half who stands clear of its arrival spot.
    // The wait must be unbroken: one tick without these conditions resets FetchSeconds.
    if (bFreeOnGround && bFarHalf != bAtSideB && FVector::Dist2D(P, There) > TriggerRadius + 100.0f)
    {
        FetchSeconds += DeltaSeconds;
        if (FetchSeconds >= FetchDelaySeconds)
        {
            State = EMorvekCrabState::Fetching;
            FetchSeconds = 0.0f;
            Progress = 0.0f;
            StateSeconds = 0.0f;
        }
    }
    else
    {
        FetchSeconds = 0.0f;
    }

    // State is tested again because the fetch above may have started in this same tick.
    if (State == EMorvekCrabState::Idle && bArmed && bFreeOnGround && Zone < TriggerRadius)
        Grab(Player);
}

void AMorvekPropCrab::Grab(AMorvekPlayerCharacter* Player)
{
    GrabLocation = Player->GetActorLocation();
    const FVector Local = GetActorTransform().InverseTransformPositionNoScale(GrabLocation);
    ClawSide = Local.Y >= 0.0 ? 1 : 0;
    StartLocation = GetActorLocation();
    StartYaw = float(GetActorRotation().Yaw);
    const FVector Dir = (GrabLocation - StartLocation).GetSafeNormal(1e-8);
    TargetYaw = Dir.IsNearlyZero(1e-4) ? StartYaw : float(FMath::RadiansToDegrees(std::atan2(Dir.Y, Dir.X)));
    const double YawRad = FMath::DegreesToRadians(double(TargetYaw));
    // Where the crab must stand, at its own height, for its grip to be over the player. Facing yaw
    // 0 with GripLocal.X of 200 and the player at X 500, that is X 300.
    GripLocation = FVector(GrabLocation.X, GrabLocation.Y, StartLocation.Z) -
                   FVector(std::cos(YawRad), std::sin(YawRad), 0.0) * GripLocal.X;
    bGripOffsetSet = false;
    bArcStarted = false;
    Hold(Player);
    PlayCrabCue("world_crab_creak");
    State = EMorvekCrabState::Lifting;
    StateSeconds = 0.0f;
}

void AMorvekPropCrab::StepLifting(AMorvekPlayerCharacter* Player, double& Yaw)
{
    const EClawMode Mode = GetClawMode();
    if (Mode == EClawMode::Shape)
    {
        const float T = PhaseTime(StateSeconds, LiftSeconds);
        Teleport(Player, GetArcPoint(GrabLocation, GetBackPoint(Player), Smooth(T)));
    }
    else if (Mode == EClawMode::Art)
    {
        const float T = PhaseTime(StateSeconds, ArtLiftSeconds);
        // The bands are step in, rear up, then back off. With ArtLiftSeconds of 2 they end at 0.6
        // s, 1.24 s and 2 s. Each divisor is the width of its band, so a moved limit needs its
        // divisor changed too, or the motion jumps.
        if (T < 0.3f)
        {
            const float A = Smooth(T / 0.3f);
            SetActorLocation(StartLocation + (GripLocation - StartLocation) * double(A));
            Yaw = Turn(StartYaw, TargetYaw, A);
            RearAngle = 0.0f;
            Teleport(Player, GrabLocation);
        }
        else if (T < 0.62f)
        {
            SetActorLocation(GripLocation);
            Yaw = TargetYaw;
            RearAngle = Smooth((T - 0.3f) / 0.32f) * RearDegrees;
            Pose.bArtHold = true;
            bArcStarted = false;
        }
        else
        {
            const float U = Smooth((T - 0.62f) / 0.38f);
            SetActorLocation(GripLocation + (StartLocation - GripLocation) * double(U));
            Yaw = Turn(TargetYaw, StartYaw, U);
            RearAngle = (1.0f - U) * RearDegrees;
            // The arc starts from wherever the reared hold left the player, recorded once; reading
            // it every tick would make the curve chase itself.
            if (!bArcStarted)
            {
                ArcStart = Player->GetActorLocation();
                bArcStarted = true;
            }
            Teleport(Player, GetArcPoint(ArcStart, GetBackPoint(Player), U));
        }
    }
    else
    {
        const float T = PhaseTime(StateSeconds, ClawLiftSeconds);
        Pose.bClawPoseSet = true;
        // Four bands: step in while opening the claws, close them, raise them while backing off,
        // then open them over the shell. As above, limits and divisors belong together.
        if (T < 0.2f)
        {
            const float A = Smooth(5.0f * T);
            SetActorLocation(StartLocation + (GripLocation - StartLocation) * double(A));
            Yaw = Turn(StartYaw, TargetYaw, A);
            ClawLift = 0.0f;
            ClawOpen = A;
            Teleport(Player, GrabLocation);
        }
        else if (T < 0.32f)
        {
            SetActorLocation(GripLocation);
            Yaw = TargetYaw;
            ClawLift = 0.0f;
            ClawOpen = 1.0f - Smooth((T - 0.2f) / 0.12f);
            Teleport(Player, GrabLocation);
        }
        else if (T < 0.86f)
        {
            const float U = Smooth((T - 0.32f) / 0.54f);
            SetActorLocation(GripLocation + (StartLocation - GripLocation) * double(U));
            Yaw = Turn(TargetYaw, StartYaw, U);
            ClawLift = U * ClawLiftDegrees;
            ClawOpen = 0.0f;
            Pose.bClawCarry = true;
        }
        else
        {
            SetActorLocation(StartLocation);
            Yaw = StartYaw;
            ClawLift = ClawLiftDegrees;
            ClawOpen = Smooth((T - 0.86f) / 0.14f);
            Pose.bClawCarry = true;
        }
    }

    const float Length = Mode == EClawMode::Shape ? LiftSeconds : Mode == EClawMode::Art ? ArtLiftSeconds : ClawLiftSeconds;
    // The phase is clamped to 1, so the branch above has already put the crab in its final pose
    // before the state changes.
    if (PhaseTime(StateSeconds, Length) < 1.0f)
        return;
    if (Mode == EClawMode::RealClaws)
    {
        // Let go from the open claws: the player drops onto the shell.
        Pose.bClawCarry = false;
        Release(Player);
    }
    else
    {
        RearAngle = 0.0f;
        PutPlayerOnBack(Player);
    }
    // Zero also tells StepCrossing that the walk has not begun, which lets it wait for the player
    // to land.
    Progress = 0.0f;
    State = EMorvekCrabState::Carrying;
    StateSeconds = 0.0f;
}

void AMorvekPropCrab::StepCrossing(AMorvekPlayerCharacter* Player, float DeltaSeconds, double& Yaw, bool& bWalking)
{
    const bool bCarrying = State == EMorvekCrabState::Carrying;
    const FVector Here = bAtSideB ? SideB : SideA;
    const FVector There = bAtSideB ? SideA : SideB;
    const double D = FMath::Max((SideB - SideA).Size(), 1.0);

    // A carry starts once the player has landed on the back, or after 1.2 s whatever happens.
    bool bWait = false;
    // A fetch does not wait, and neither does a crossing already under way, as Progress is then
    // above 0.
    if (bCarrying && Progress <= 0.0f && Player && PutBackTimer <= 0.0f && StateSeconds < 1.2f)
        bWait = !(Player->IsMovingOnGround() && StateSeconds >= 0.25f);
    if (!bWait)
    {
        const double Dist = Progress * D;
        // Slows down within 150 of either end. At the very end the speed is 0.22 of WalkSpeed,
        // which gets the crab off the mark from Progress 0; 75 away U is 0.5 and the share is
        // 0.61.
        const double U = FMath::Clamp(FMath::Min(Dist, D - Dist) / 150.0, 0.0, 1.0);
        const double Speed = (0.22 + 0.78 * (3.0 * U * U - 2.0 * U * U * U)) * WalkSpeed;
        Progress = float(FMath::Min(Progress + Speed * DeltaSeconds / D, 1.0));
        bWalking = true;
    }
    SetActorLocation(Here + (There - Here) * double(Progress));
    const double L = GetSideYaw(bAtSideB);
    const double M = GetSideYaw(!bAtSideB);
    // Turning starts halfway across and is complete at Progress 0.92, so the crab arrives already
    // facing the new drop point.
    Yaw = Turn(L, M, Smooth((Progress - 0.5f) / 0.42f));

    if (bCarrying && Player)
    {
        // After a fall the player hangs in place while this runs down, and the crab keeps walking.
        // They are then put on the back where it is by that time.
        if (PutBackTimer > 0.0f)
        {
            PutBackTimer -= DeltaSeconds;
            if (PutBackTimer <= 0.0f)
                PutPlayerOnBack(Player);
        }
        else
        {
            const FVector Back = GetBackPoint(Player);
            const FVector P = Player->GetActorLocation();
            // Measured after the crab has moved this tick, against the current back point, so
            // being left behind counts as a fall as well as dropping down.
            if (P.Z < Back.Z - FallDepth || FVector::Dist2D(P, Back) > FallDistance)
            {
                ++FallCount;
                AMorvekPropBrokenGlass::SpawnGlass(this, CrackShowSeconds, FVector2D(0.5, 0.56), 1.0f);
                if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
                {
                    Audio->PlayCue(this, "void_crack");
                    Audio->PlayCue(this, "world_mirror_crack");
                }
                Hold(Player);
                PutBackTimer = PutBackSeconds;
            }
        }
    }

    if (Progress < 1.0f)
        return;
    // From here on the far side is the crab's own side. Progress stays at 1; the start of a fetch
    // and the end of a lift each set it back to 0.
    bAtSideB = !bAtSideB;
    Yaw = M;
    if (bCarrying && Player)
    {
        // Cancels a put-back still pending on arrival. Lowering then starts from wherever the
        // player is, which is why GrabLocation is taken again.
        PutBackTimer = 0.0f;
        GrabLocation = Player->GetActorLocation();
        ClawSide = 0;
        bGripOffsetSet = false;
        Hold(Player);
        PlayCrabCue("world_crab_creak");
        State = EMorvekCrabState::Lowering;
    }
    else
    {
        State = EMorvekCrabState::Idle;
    }
    StateSeconds = 0.0f;
}

void AMorvekPropCrab::StepLowering(AMorvekPlayerCharacter* Player)
{
    const EClawMode Mode = GetClawMode();
    const FVector Drop = bAtSideB ? DropB : DropA;
    const double Half = HalfHeightOf(Player);
    float Length = LowerSeconds;
    if (Mode == EClawMode::Shape)
    {
        const float T = PhaseTime(StateSeconds, LowerSeconds);
        // The drop point is at floor level and the player is placed by the capsule's centre. With
        // a half height of 88 the arc ends 91 above it, leaving a 3 unit drop after release.
        Teleport(Player, GetArcPoint(GrabLocation, FVector(Drop.X, Drop.Y, Drop.Z + Half + 3.0), Smooth(T)));
    }
    else if (Mode == EClawMode::Art)
    {
        Length = ArtLowerSeconds;
        const float T = PhaseTime(StateSeconds, ArtLowerSeconds);
        GripOffset = FVector(0.0, 0.0, Half - 327.0 - GripLocal.Z);
        bGripOffsetSet = true;
        if (T < 0.42f)
        {
            LowerArcAlpha = Smooth(T / 0.42f);
            RearAngle = LowerArcAlpha * RearDegrees;
            // Read after RearAngle has been set, and afresh each tick, so the arc aims at the
            // grip's present place.
            const FVector Grip = GetBodyTransform().TransformPosition(GripLocal);
            Teleport(Player, GetArcPoint(GrabLocation, Grip + GripOffset, LowerArcAlpha));
        }
        else
        {
            // Back down at T = 0.88; the clamp in Smooth keeps the angle at 0 for the rest.
            RearAngle = (1.0f - Smooth((T - 0.42f) / 0.46f)) * RearDegrees;
            Pose.bArtHold = true;
        }
    }
    else
    {
        Length = ClawLowerSeconds;
        const float T = PhaseTime(StateSeconds, ClawLowerSeconds);
        Pose.bClawPoseSet = true;
        if (T < 0.3f)
        {
            const float H = Smooth(T / 0.3f);
            ClawLift = H * ClawLiftDegrees;
            // Fully open at T = 0.08, well before the player reaches the claws at 0.3. The path
            // below aims at the carry point for fully raised claws, not for their present angle.
            ClawOpen = FMath::Min(12.5f * T, 1.0f);
            Teleport(Player, GrabLocation + (GetClawCarryPoint(Player, ClawLiftDegrees) - GrabLocation) * double(H));
        }
        else if (T < 0.42f)
        {
            ClawLift = ClawLiftDegrees;
            ClawOpen = 1.0f - Smooth((T - 0.3f) / 0.12f);
            Pose.bClawCarry = true;
        }
        else if (T < 0.88f)
        {
            ClawLift = (1.0f - Smooth((T - 0.42f) / 0.46f)) * ClawLiftDegrees;
            ClawOpen = 0.0f;
            Pose.bClawCarry = true;
        }
        else
        {
            ClawLift = 0.0f;
            ClawOpen = Smooth((T - 0.88f) / 0.12f);
            Pose.bClawCarry = true;
        }
    }

    if (PhaseTime(StateSeconds, Length) < 1.0f)
        return;
    // Let go where the last held tick left the player.
    Pose.bArtHold = false;
    Pose.bClawCarry = false;
    RearAngle = 0.0f;
    Release(Player);
    Player->ApplyViewMode(Player->GetRealityMode());
    ++CarryCount;
    // The drop point may lie inside the trigger, where an armed crab would pick the player up
    // again at once.
    bArmed = false;
    State = EMorvekCrabState::Idle;
    StateSeconds = 0.0f;
}
