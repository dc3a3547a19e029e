/*
 * Runs the shift between the side view and 3D as a small state machine. RequestShift opens a
 * shift, TickComponent advances its clock and derives RealityBlend from it, and FinishShift
 * commits the new Mode and stamps the time from which both cooldown and grace are measured.
 * SetModeImmediate bypasses that path and leaves the stamp alone. The lane pull runs before
 * UpdateView in each tick, so the camera is placed from the corrected position.
 */
#include "Player/RealityComponent.h"

#include "Framework/Actor.h"
#include "Framework/World.h"
#include "Player/MorvekCombatOwner.h"

namespace
{
// Does not clamp, so callers must pass 0..1. An input of 0.25 gives 2.5 * 0.0625 = 0.15625.
float SmoothStep01(float X)
{
    return (3.0f - 2.0f * X) * X * X;
}
}

MORVEK_IMPLEMENT_CLASS(URealityComponent, CLASS_None)
{
    MORVEK_PROPERTY(CutDurationSeconds);
    MORVEK_PROPERTY(PostCutGraceSeconds);
    MORVEK_PROPERTY(CutCooldownSeconds);
    MORVEK_PROPERTY(EntryPitchDegrees);
    MORVEK_PROPERTY(SideYaw);
    MORVEK_PROPERTY(SideDistance);
    MORVEK_PROPERTY(SideFOV);
    MORVEK_PROPERTY(SidePivotHeight);
    MORVEK_PROPERTY(SideFocusRange);
    MORVEK_PROPERTY(SideFocusMaxLead);
    MORVEK_PROPERTY(SideFocusPivotHeight);
    MORVEK_PROPERTY(SideFocusMargin);
    MORVEK_PROPERTY(SideFocusMaxWidth);
    MORVEK_PROPERTY(bSnapSideWidthToSprite);
    MORVEK_PROPERTY(SideNearClipMargin);
    MORVEK_PROPERTY(FirstPersonFOV);
    MORVEK_PROPERTY(EyeHeight);
    MORVEK_PROPERTY(bThirdPerson);
    MORVEK_PROPERTY(ThirdPersonDistance);
    MORVEK_PROPERTY(ThirdPersonPivotHeight);
    MORVEK_PROPERTY(ThirdPersonSideOffset);
    MORVEK_PROPERTY(ThirdPersonFOV);
    MORVEK_PROPERTY(bSnapSideViewToArtPixels);
    MORVEK_PROPERTY(bSmoothSideFollow);
}

URealityComponent::URealityComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_PostPhysics;
}

float URealityComponent::GetWorldTime() const
{
    const UWorld* World = GetWorld();
    return World ? float(World->GetTimeSeconds()) : 0.0f;
}

IMorvekCombatOwner* URealityComponent::GetOwnerPlayer() const
{
    return Cast<IMorvekCombatOwner>(GetOwner());
}

bool URealityComponent::RequestShift(ERealityMode Target)
{
    IMorvekCombatOwner* Player = GetOwnerPlayer();
    // LastShiftEndTime starts at -1000, so the cooldown does not hold back a first shift at world
    // time 0.
    if (!Player || !GetWorld() || bShifting || Target == Mode || GetWorldTime() - LastShiftEndTime < CutCooldownSeconds)
        return false;

    // Counted before the broadcast, so the start and finish events of one shift carry the same
    // number.
    ++ShiftCount;
    FromMode = Mode;
    ToMode = Target;
    bShifting = true;
    ShiftSeconds = 0.0f;

    FRotator Control;
    // Without a control rotation the shift still goes ahead; only the view and facing stay
    // untouched.
    if (Player->GetControlRotation(Control))
    {
        if (Target == ERealityMode::FirstPerson3D)
        {
            // The 3D view opens looking the way the side-view character faced.
            Player->SetControlRotation(FRotator(EntryPitchDegrees, Player->GetFacing() >= 0.0f ? 0.0 : 180.0, 0.0));
        }
        else
        {
            // The side view keeps the way the player looked, unless it looked across the lane.
            const double D = Control.Vector().X;
            // D is the X part of a unit vector. Yaw 60 at level pitch gives 0.5 and sets the
            // facing, while yaw 85 gives about 0.09 and leaves it as it was; a steep pitch shrinks
            // D in the same way.
            if (FMath::Abs(D) > 0.2)
                Player->SetFacing(D >= 0.0 ? 1.0f : -1.0f);
        }
    }

    OnShiftStarted.Broadcast(FromMode, ToMode, ShiftCount);
    return true;
}

bool URealityComponent::ToggleMode()
{
    return RequestShift(Mode == ERealityMode::Side2D ? ERealityMode::FirstPerson3D : ERealityMode::Side2D);
}

void URealityComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);

    if (bShifting)
    {
        ShiftSeconds += DeltaTime;
        const float Duration = CutDurationSeconds;
        // The test on Duration also avoids dividing by zero. With 0.9 s, 0.45 s elapsed gives 0.5.
        const float E = Duration > 0.0f ? FMath::Clamp(ShiftSeconds / Duration, 0.0f, 1.0f) : 1.0f;
        if (ToMode == ERealityMode::FirstPerson3D)
        {
            RealityBlend = E;
            if (E >= 1.0f)
                FinishShift();
        }
        else
        {
            RealityBlend = 1.0f - E;
            // The final frame skips the partial pull because FinishShift snaps the player all the
            // way.
            if (E >= 1.0f)
                FinishShift();
            else
                SnapToLane(GetSnapBlend(DeltaTime));
        }
    }
    else if (Mode == ERealityMode::Side2D)
    {
        // Outside a shift the lane is enforced every tick, undoing any sideways drift within the
        // capture region.
        SnapToLane(1.0f);
    }
    UpdateView(DeltaTime);
}

void URealityComponent::FinishShift()
{
    // Mode, blend, position and end time are all settled before the owner and the listeners are
    // told, so a callback that queries this component sees the finished shift and its grace
    // already running.
    Mode = ToMode;
    bShifting = false;
    RealityBlend = Mode == ERealityMode::FirstPerson3D ? 1.0f : 0.0f;
    if (Mode == ERealityMode::Side2D)
        SnapToLane(1.0f);
    LastShiftEndTime = GetWorldTime();
    if (IMorvekCombatOwner* Player = GetOwnerPlayer())
        Player->ApplyViewMode(Mode);
    OnShiftFinished.Broadcast(Mode, ShiftCount);
}

void URealityComponent::SetModeImmediate(ERealityMode NewMode)
{
    // Remembered now because the flag is cleared before the broadcast that depends on it.
    const bool bWasShifting = bShifting;
    Mode = FromMode = ToMode = NewMode;
    bShifting = false;
    ShiftSeconds = 0.0f;
    RealityBlend = NewMode == ERealityMode::FirstPerson3D ? 1.0f : 0.0f;
    if (NewMode == ERealityMode::Side2D)
        SnapToLane(1.0f);
    if (IMorvekCombatOwner* Player = GetOwnerPlayer())
        Player->ApplyViewMode(NewMode);
    // Listeners pair every start with a finish; LastShiftEndTime stays, so no grace follows.
    if (bWasShifting)
        OnShiftFinished.Broadcast(Mode, ShiftCount);
    UpdateView(0.0f);
}

void URealityComponent::BeginPlay()
{
    Super::BeginPlay();
    // Reapplies the initial Mode to itself so that the blend, the owner's view mode and the camera
    // agree with it from the start.
    SetModeImmediate(Mode);
}

float URealityComponent::GetShiftBlend() const
{
    return SmoothStep01(FMath::Clamp(RealityBlend, 0.0f, 1.0f));
}

bool URealityComponent::IsInCutGrace() const
{
    if (!GetWorld())
        return false;
    return bShifting || GetWorldTime() - LastShiftEndTime < PostCutGraceSeconds;
}

// Each frame moves the player by a share of the offset still left, so the eased curve has to be
// rescaled to that remainder. From T0 0.5 to T1 0.75 the curve goes from 0.5 to 0.84375, and
// 0.34375 / 0.5 = 0.6875: of 100 cm, the 50 left shrink to 15.625, just what the curve leaves. The
// floor on the divisor covers T0 at 1.
float URealityComponent::LanePullShare(float T0, float T1)
{
    const float S0 = SmoothStep01(T0);
    return FMath::Clamp((SmoothStep01(T1) - S0) / FMath::Max(1.0f - S0, 0.0001f), 0.0f, 1.0f);
}

float URealityComponent::GetSnapBlend(float DeltaSeconds) const
{
    if (!bShifting || ToMode != ERealityMode::Side2D || CutDurationSeconds <= 0.0f)
        return 1.0f;
    const float T1 = FMath::Clamp(ShiftSeconds / CutDurationSeconds, 0.0f, 1.0f);
    // TickComponent has already added this frame to ShiftSeconds, so subtracting it gives the
    // frame's start. Calling this before the clock advances would yield the wrong share.
    const float T0 = FMath::Clamp((ShiftSeconds - DeltaSeconds) / CutDurationSeconds, 0.0f, 1.0f);
    return LanePullShare(T0, T1);
}

bool URealityComponent::IsCaptured() const
{
    const AActor* Owner = GetOwner();
    if (!bHasSideLane || !Owner)
        return false;
    const FVector P = Owner->GetActorLocation();
    const double R = SideLaneRadius;
    // The edge counts as inside: with radius 500, an offset of 300 by 400 is still captured.
    // Height is tested separately against the same radius.
    return FMath::Square(P.X - SideLaneAnchor.X) + FMath::Square(P.Y - SideLaneAnchor.Y) <= R * R &&
           FMath::Abs(P.Z - SideLaneAnchor.Z) <= R;
}

void URealityComponent::SnapToLane(float Alpha)
{
    AActor* Owner = GetOwner();
    if (!GetOwnerPlayer() || !Owner || !IsCaptured())
        return;
    FVector P = Owner->GetActorLocation();
    // Already on the lane to within 0.01 cm, so the actor is not moved again every tick.
    if (FMath::Abs(SideLaneY - P.Y) < 0.01)
        return;
    // A full pull assigns the lane value itself, leaving no rounding remainder. Otherwise Y 100
    // with the lane at 0 and Alpha 0.25 becomes 75.
    P.Y = Alpha >= 1.0f ? double(SideLaneY) : P.Y + FMath::Clamp(Alpha, 0.0f, 1.0f) * (SideLaneY - P.Y);
    Owner->SetActorLocation(P);
}

bool URealityComponent::GetLaneAnchor(float& LaneY) const
{
    LaneY = SideLaneY;
    // Follows the conditions SnapToLane checks but does not look at Mode, so it can be true in 3D
    // as well.
    return bHasSideLane && GetOwnerPlayer() && IsCaptured();
}
