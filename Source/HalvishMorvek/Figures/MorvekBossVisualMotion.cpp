// UMorvekBossVisual's frame: the body clip, her motion, the head and arms, the umbrella, the
// axes and the legs. Values marked "unless shifting" hold still while the player's view turns
// between 2D and 3D.

#include "Figures/MorvekBossVisual.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBoss.h"
#include "Core/Math/MathUtility.h"
#include "Figures/MorvekLookAnimInstance.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Turns the boss's state, the running attack and the umbrella pose into one frame of transforms,
// visibility and materials. TickComponent fills a fresh FFrame and hands it through the steps in a
// fixed order, because later steps read what earlier ones stored: the attack timeline drives the
// strike lift and the axe glow, the top's spin feeds the umbrella's angle, and the blended pose
// sets the figure's size. Values that must last between frames, such as SpinAngle, StrikeLift and
// the smoothed lean, are members.
constexpr double DegToRad = std::numbers::pi / 180.0;

float WrapDegrees(float A)
{
    // The result lies from -180 up to but not including 180: 270 becomes -90, and 180 becomes
    // -180. fmod keeps the sign of its input, so a negative remainder needs another full turn:
    // -200 gives -20, then 340, then 160.
    A = std::fmod(A + 180.0f, 360.0f);
    if (A < 0.0f)
        A += 360.0f;
    return A - 180.0f;
}

FQuat Yaw(double Degrees) { return FQuat(FVector(0, 0, 1), Degrees * DegToRad); }
}

void UMorvekBossVisual::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    UMorvekFigureVisual::TickComponent(DeltaTime, TickType, ThisTickFunction);
    FFrame Frame;
    Frame.Boss = Cast<AMorvekBoss>(GetOwner());
    if (!Frame.Boss || !bReady || !Body)
        return;
    Frame.Dt = DeltaTime;
    if (UWorld* World = GetWorld())
        if (auto* Controller = World->GetFirstPlayerController<APlayerController>())
            Frame.Player = Cast<AMorvekPlayerCharacter>(Controller->GetPawn());
    // Without a player or a reality component no shift is assumed, so the smoothed values keep
    // running.
    Frame.bShifting = Frame.Player && Frame.Player->Reality && Frame.Player->Reality->bShifting;
    Frame.bGiant = Frame.Boss->IsGiantShown();
    AMorvekBoss& Boss = *Frame.Boss;

    // 1, 2: the figure's root and lighting channels.
    if (VisualRoot && VisualRoot->IsVisible() == Frame.bGiant)
        VisualRoot->SetVisibility(!Frame.bGiant, true);
    if (!bLightingChannelsSet)
    {
        // The channels are set once, on the first tick that gets this far, and parts that don't
        // exist are passed over.
        bLightingChannelsSet = true;
        for (UPrimitiveComponent* P : {static_cast<UPrimitiveComponent*>(Body.Get()), static_cast<UPrimitiveComponent*>(AxeRight.Get()),
                                       static_cast<UPrimitiveComponent*>(AxeLeft.Get()), static_cast<UPrimitiveComponent*>(Canopy.Get()),
                                       static_cast<UPrimitiveComponent*>(CanopyPole.Get())})
            if (P)
                P->SetLightingChannels(true, true, false);
    }
    // 3: the lights stay between her and the camera.
    const FVector B = Boss.GetActorLocation();
    if (Frame.Player && Frame.Player->Camera)
    {
        const FVector D = (Frame.Player->Camera->GetComponentLocation() - B).GetSafeNormal();
        // A camera sitting exactly on her has no direction, so X is used, the same value FFrame
        // starts with when there is no camera.
        Frame.ToCamera = D.IsNearlyZero() ? FVector(1, 0, 0) : D;
    }
    if (Frame.Player && KeyLight && RimLight)
    {
        // S points sideways from the line to the camera. With ToCamera (1, 0, 0) it is (0, 1, 0),
        // which puts the key light at (330, 170, 230) and the rim light at (-300, -120, 330) from
        // her.
        const FVector S = FVector::CrossProduct(FVector(0, 0, 1), Frame.ToCamera);
        KeyLight->SetWorldLocation(B + Frame.ToCamera * 330.0 + S * 170.0 + FVector(0, 0, 230));
        RimLight->SetWorldLocation(B - Frame.ToCamera * 300.0 - S * 120.0 + FVector(0, 0, 330));
        KeyLight->SetVisibility(!Frame.bGiant);
        RimLight->SetVisibility(!Frame.bGiant);
    }
    // 4: the state clock.
    if (uint8(Boss.State) != LastBossState)
    {
        // PoseBody reads StateSeconds for the stagger and defeat clips, so the restart must come
        // before it for those clips to open at their start.
        LastBossState = uint8(Boss.State);
        StateSeconds = 0.0f;
    }
    else if (!Frame.bShifting)
        StateSeconds += DeltaTime;

    PoseBody(Frame);           // 5
    // Must come before BlendUmbrellaPose, which takes the top's spin into SpinAngle.
    ReadTop(Frame);
    BlendUmbrellaPose(Frame);  // 6
    UpdateTopLight(Frame);
    // 7: the figure's share of the pose.
    Frame.F = std::clamp(CurrentUmbrellaPose.Figure, 0.0f, 1.0f);
    Frame.bShown = Frame.F > 0.04f && !Frame.bGiant;
    // The floor of 0.01 keeps the scale off zero, which would leave the transform without an
    // inverse; below a share of 0.04 she is hidden anyway.
    Body->SetRelativeScale3D(BodyRestScale * std::max(Frame.F, 0.01f));
    // The change is passed on to attached children, so UpdateAxes has to follow and give each axe
    // its own visibility.
    if (Body->IsVisible() != Frame.bShown)
        Body->SetVisibility(Frame.bShown, true);
    UpdateAxes(Frame);         // 8
    PlaceBody(Frame);          // 9
    MoveRoot(Frame);           // 10
    // StrikeLift is read by UpdateUmbrella and UpdateLegs, so it is brought up to date ahead of
    // both.
    UpdateStrikeLift(Frame);   // 11
    UpdateUmbrella(Frame);     // 12
    UpdateAxeGlow(Frame);      // 13
    DrawWhirlRings(Frame);     // 14
    UpdateStrikeCrack(Frame);
    UpdateLegs(Frame);         // 15
}

void UMorvekBossVisual::PoseBody(FFrame& Frame)
{
    AMorvekBoss& Boss = *Frame.Boss;
    switch (Boss.State)
    {
    case EBossState::Windup:
    case EBossState::Active:
    case EBossState::Recovery:
    {
        // The boss is told whether this attack has a clip of its own. The clip is then looked up
        // again by the timeline's id, since that is the attack to be shown.
        const FMorvekClip* Row = FindOrLoadAttackClip(Boss.CurrentAttack.AttackID);
        Frame.bHaveTimeline = Boss.GetAnimTimeline(Timeline, Row != nullptr);
        if (!Frame.bHaveTimeline)
            return;   // keeps last frame's pose
        const FMorvekClip* Clip = FindOrLoadAttackClip(Timeline.AttackId);
        // She idles until the telegraph starts. An attack with neither hits nor a clip idles
        // throughout, as DefaultAttack would have no strike to line up with.
        if (Timeline.TimeSeconds < Timeline.TelegraphStartSeconds || (Timeline.HitTimes.empty() && !Clip))
        {
            PlayClip(FName("Idle"), Idle, 1.0f, true);
            return;
        }
        const FMorvekClip& C = Clip ? *Clip : DefaultAttack;
        ShowClipFrame(FName(Timeline.AttackId), C, WarpClipTime(Timeline, C));
        return;
    }
    // The clock is capped at the clip's end, so she holds the last frame for as long as the state
    // lasts: a clip from 0.5 to 2.0 s shows 2.0 after three seconds.
    case EBossState::Staggered: ShowClipFrame(FName("Stagger"), Stagger, std::min(StateSeconds + Stagger.Start, Stagger.End)); return;
    case EBossState::Dead: ShowClipFrame(FName("Defeat"), Defeat, std::min(StateSeconds + Defeat.Start, Defeat.End)); return;
    default: PlayClip(FName("Idle"), Idle, 1.0f, true); return;
    }
}

void UMorvekBossVisual::BlendUmbrellaPose(FFrame& Frame)
{
    FUmbrellaPose Target;
    if (UMorvekAttackData* Data = UMorvekAttackData::Get(this))
        Data->FindUmbrellaPose(Frame.Boss->GetUmbrellaPoseName(), Target);
    if (!Frame.bShifting)
    {
        // A shorter BlendSeconds gives a faster blend: 0.5 s gives a rate of 8. The 0.02 floor
        // caps the rate at 200 and avoids dividing by zero.
        const float Rate = 4.0f / std::max(Target.BlendSeconds, 0.02f);
        FUmbrellaPose& P = CurrentUmbrellaPose;
        // The first of each pair is a pointer into CurrentUmbrellaPose, so the loop writes
        // straight to the member. A new pose value that should blend needs its own pair here.
        for (auto [Current, Goal] : {std::pair{&P.ForwardCm, Target.ForwardCm}, std::pair{&P.RightCm, Target.RightCm},
                                     std::pair{&P.UpCm, Target.UpCm}, std::pair{&P.TiltDegrees, Target.TiltDegrees},
                                     std::pair{&P.Open, Target.Open}, std::pair{&P.Size, Target.Size},
                                     std::pair{&P.SpinDegreesPerSec, Target.SpinDegreesPerSec}, std::pair{&P.Figure, Target.Figure},
                                     std::pair{&P.FigureLiftCm, Target.FigureLiftCm}, std::pair{&P.ArmsOut, Target.ArmsOut}})
            *Current = MorvekBlendToward(*Current, Goal, Rate, Frame.Dt);
        P.Untouchable = Target.Untouchable;
    }
    // A flag can't be blended, and it is taken over even during a shift.
    CurrentUmbrellaPose.SpinFigure = Target.SpinFigure;
    if (!Frame.bShifting)
    {
        const float TopSpin = Frame.bTopOut ? Frame.TopSpin : 0.0f;
        // The faster of the top's and the pose's spin wins. The remainder keeps the angle small
        // without a visible jump: 350 plus 30 degrees becomes 20.
        SpinAngle = std::fmod(SpinAngle + std::max(TopSpin, CurrentUmbrellaPose.SpinDegreesPerSec) * Frame.Dt, 360.0f);
    }
}

void UMorvekBossVisual::PlaceBody(FFrame& Frame)
{
    // Read in the body's own space, so moving or turning the actor doesn't count as drift.
    const FVector H = Body->GetBoneLocation(FName("Hips"), true);
    if (!bHipsCaptured && Frame.Boss->State == EBossState::Idle && Body->GetBoneIndex(FName("Hips")) != INDEX_NONE)
    {
        // Taken once, while she idles and only if the bone exists; until then the clip's drift is
        // left in.
        HipsRest = H;
        bHipsCaptured = true;
    }
    FVector Location = BodyRestLocation + FVector(0.0, 0.0, CurrentUmbrellaPose.FigureLiftCm);
    if (bHipsCaptured)
    {
        const FVector Scale = Body->GetRelativeScale3D();
        const FVector Drift((H.X - HipsRest.X) * Scale.X, (H.Y - HipsRest.Y) * Scale.Y, 0.0);
        // Clips that walk the hips away would carry her off her actor, so the horizontal drift is
        // taken back and the vertical motion kept. Bone space is unscaled: 20 cm of drift at a
        // body scale of 0.5 moves her back 10 cm.
        Location -= FQuat(Body->GetRelativeRotation()).RotateVector(Drift);
    }
    Body->SetRelativeLocation(Location);
}

void UMorvekBossVisual::MoveRoot(FFrame& Frame)
{
    // AimHeadAndArms uses Frame.Player without a check of its own and relies on this one.
    if (!VisualRoot || !Frame.Player)
        return;
    AMorvekBoss& Boss = *Frame.Boss;
    const float Dt = Frame.Dt;
    // in the side view she turns toward the camera.
    const USceneComponent* Root = Boss.GetRootComponent();
    const FVector Right = Root ? Root->GetRightVector() : FVector(0, 1, 0);
    const float ShiftBlend = Frame.Player->Reality ? Frame.Player->Reality->GetShiftBlend() : 1.0f;
    // The turn goes to whichever side the camera is on and fades as the view becomes 3D: at
    // ShiftBlend 0.25 it is 50 × 0.75 = 37.5 degrees.
    const float Turn = (FVector::DotProduct(Frame.ToCamera, Right) >= 0.0 ? 1.0f : -1.0f) * SideViewTurnDegrees * (1.0f - ShiftBlend);
    // lean into her speed, stretch with her climb.
    const FVector L = Boss.GetActorLocation();
    float LeanTarget = 0.0f, StretchTarget = 0.0f;
    if (bHaveLastLocation && Dt > 0.0001f && !Frame.bShifting)
    {
        const FVector V = (L - LastLocation) / double(Dt);
        // The limit is 6000 cm/s squared. A faster move counts as a teleport, which should not
        // throw her into a full lean.
        if (V.SizeSquared() < 36000000.0)
        {
            // 700 cm/s forward is half of 1400 and gives a target of 7 degrees; backward speed
            // leans her the other way.
            LeanTarget = std::clamp(float(FVector::DotProduct(V, Boss.GetActorForwardVector()) / 1400.0), -1.0f, 1.0f) * MotionLeanDegrees;
            StretchTarget = std::clamp(float(V.Z / 2200.0), -1.0f, 1.0f) * MotionStretch;
        }
    }
    // Stored even when the speed was not used, so the next difference spans one frame and not the
    // whole pause.
    LastLocation = L;
    bHaveLastLocation = true;
    LeanSmoothed = MorvekBlendToward(LeanSmoothed, LeanTarget, 10.0f, Dt);
    StretchSmoothed = MorvekBlendToward(StretchSmoothed, StretchTarget, 12.0f, Dt);
    // the whole figure spins with the umbrella, and unwinds after.
    if (CurrentUmbrellaPose.SpinFigure)
        FigureSpin = SpinAngle;
    else if (!Frame.bShifting)
    {
        // Wrapping first makes her unwind the short way: 350 becomes -10, so she turns back 10
        // degrees instead of nearly a full circle.
        FigureSpin = WrapDegrees(FigureSpin);
        // The step is capped at the whole remaining angle, so a long frame ends at 0 and doesn't
        // swing past it.
        FigureSpin -= std::min(14.0f * Dt, 1.0f) * FigureSpin;
        if (FigureSpin * FigureSpin < 1e-8f)
            FigureSpin = 0.0f;
    }
    // flinch away from a blow.
    FVector FlinchDir(1, 0, 0);
    const float Flinch = Boss.GetFlinch(FlinchDir);
    const FVector Lf = Root ? Root->GetComponentQuat().UnrotateVector(FlinchDir) : FlinchDir;
    // The axis lies flat and square to the push, so the turn tips her top in the push direction. A
    // vertical push has no such axis and falls back to Y.
    FVector Axis = FVector::CrossProduct(FVector(0, 0, 1), Lf).GetSafeNormal();
    if (Axis.IsNearlyZero())
        Axis = FVector(0, 1, 0);
    const FQuat FlinchTurn(Axis, double(Flinch * FlinchDegrees) * DegToRad);
    // A flinch of 0.5 moves her 19 cm and tips her 7 degrees.
    FlinchOffset = Lf * double(Flinch * FlinchCm);
    // a slow weight shift while she stands.
    const bool bShift = Boss.State == EBossState::Idle && Boss.LiftCm <= 0.0f && !Boss.IsMoving();
    if (!Frame.bShifting)
    {
        WeightShiftClock += Dt;
        // The sway fades in slowly at rate 2 and out quickly at 9, so it is soon gone once she
        // moves or attacks.
        WeightShiftWeight = MorvekBlendToward(WeightShiftWeight, bShift ? 1.0f : 0.0f, bShift ? 2.0f : 9.0f, Dt);
    }
    const float W = std::sin(WeightShiftClock * 2.0f * float(std::numbers::pi) / std::max(WeightShiftSeconds, 0.1f)) * WeightShiftWeight;
    // Added on top of the flinch, so it must follow the assignment above.
    FlinchOffset.Y += W * WeightShiftCm;
    const FQuat Roll(FVector(1, 0, 0), double(W * WeightShiftDegrees) * DegToRad);
    const FQuat Lean(FVector(0, 1, 0), double(-LeanSmoothed) * DegToRad);
    // rightmost first: yaw, lean, roll, flinch.
    VisualRoot->SetRelativeRotation((FlinchTurn * Roll * FQuat(FRotator(-LeanSmoothed, 0.0, 0.0)) * Yaw(Turn + FigureSpin)).Rotator());
    (void)Lean;
    // Runs after the root's rotation is set, because the head angles are measured from the root's
    // new yaw.
    AimHeadAndArms(Frame);   // 10.7
    // a crouch squashes her, feet kept on the floor.
    CrouchSmoothed = MorvekBlendToward(CrouchSmoothed, Boss.GetCrouchAmount(), 28.0f, Dt);
    const float Q = CrouchSquash, S = StretchSmoothed, K = CrouchSmoothed;
    // This equals (1 + QK / 2) × (1 - S / 2), so she widens as she crouches and narrows as she
    // stretches. A full crouch with Q 0.2 gives 1.1 across and 0.8 in height; a stretch of 0.12
    // alone gives 0.94 and 1.12.
    const float XY = (Q * 0.5f - Q * S * 0.25f) * K + (1.0f - S * 0.5f);
    VisualRoot->SetRelativeScale3D(FVector(XY, XY, (1.0f - Q * K) * (1.0f + S)));
    const UCapsuleComponent* Capsule = Boss.Capsule.Get();
    const float HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0f;
    // Scaling about the middle would lift her feet by this amount: with a half height of 100 cm
    // and a full crouch, 20 cm.
    VisualRoot->SetRelativeLocation(FlinchOffset - FVector(0.0, 0.0, HalfHeight * Q * K));
}

void UMorvekBossVisual::AimHeadAndArms(FFrame& Frame)
{
    auto* Look = Cast<UMorvekLookAnimInstance>(Body->GetAnimInstance());
    if (!Look)
        return;
    AMorvekBoss& Boss = *Frame.Boss;
    Look->ArmsOutWeight = std::clamp(CurrentUmbrellaPose.ArmsOut, 0.0f, 1.0f);
    Look->ArmsOutDegrees = WhirlTiltDegrees;
    const float RootYaw = float(VisualRoot->GetComponentRotation().Yaw);
    bool bLook = false;
    float YawTarget = 0.0f, PitchTarget = 0.0f;
    // When any of these fails the targets stay 0, so the head eases back to the front instead of
    // snapping.
    if (Boss.State != EBossState::Staggered && Boss.State != EBossState::Dead && !Boss.IsUntouchablePose() &&
        !Frame.Player->IsDead() && !CurrentUmbrellaPose.SpinFigure)
    {
        const FVector Hd = Body->GetBoneLocation(FName("Head"));
        const FRotator Dir = (Frame.Player->GetActorLocation() + FVector(0, 0, 40) - Hd).Rotation();
        const float Y = WrapDegrees(float(Dir.Yaw) - RootYaw);
        // A player up to 125 degrees off is followed as far as the limits allow, so at 100 degrees
        // the head stays at 72. Further behind her she gives up looking.
        if (std::abs(Y) < 125.0f)
        {
            YawTarget = std::clamp(Y, -HeadYawLimit, HeadYawLimit);
            PitchTarget = std::clamp(WrapDegrees(float(Dir.Pitch)), -HeadPitchLimit, HeadPitchLimit);
            bLook = true;
        }
    }
    if (!Frame.bShifting)
    {
        HeadYaw = MorvekBlendToward(HeadYaw, YawTarget, HeadTurnSpeed, Frame.Dt);
        HeadPitch = MorvekBlendToward(HeadPitch, PitchTarget, HeadTurnSpeed, Frame.Dt);
        const float Goal = bLook ? 1.0f : 0.0f;
        // The weight moves in a straight line at 3 per second, taking a third of a second from
        // none to full.
        LookWeight = LookWeight + std::clamp(Goal - LookWeight, -3.0f * Frame.Dt, 3.0f * Frame.Dt);
    }
    const FVector WorldDir = FRotator(HeadPitch, RootYaw + HeadYaw, 0.0).Vector();
    // The yaw is kept relative to the root and only now made a world direction, then brought into
    // the body's space, so the head turns along with her.
    Look->LookDirection = Body->GetComponentQuat().UnrotateVector(WorldDir);
    Look->LookWeight = LookWeight;
}

void UMorvekBossVisual::UpdateStrikeLift(FFrame& Frame)
{
    const float P = Frame.bHaveTimeline ? Timeline.TelegraphProgress : 0.0f;
    const float Diff = P - StrikeLift;
    if (Diff * Diff < 1e-8f)
        StrikeLift = P;
    else
        StrikeLift += Diff * std::min(Frame.Dt * (Diff > 0.0f ? 6.0f : 14.0f), 1.0f);
    const bool bOverhead = Frame.bHaveTimeline && Timeline.bOverhead && P > 0.0f;
    OverheadBlend = MorvekBlendToward(OverheadBlend, bOverhead ? 1.0f : 0.0f, bOverhead ? 5.0f : 7.0f, Frame.Dt);
}

void UMorvekBossVisual::UpdateUmbrella(FFrame& Frame)
{
    if (!Canopy || !UmbrellaRoot)
        return;
    const FUmbrellaPose& P = CurrentUmbrellaPose;
    const float O = MorvekSmoothStep(OverheadBlend);
    const bool bVisible = P.Size > 0.03f && !Frame.bGiant;
    if (UmbrellaRoot->IsVisible() != bVisible)
        UmbrellaRoot->SetVisibility(bVisible, true);
    // While the top is out the umbrella is placed in world space, so it leaves her spin and turn.
    const bool bFlying = Frame.bTopOut && Frame.TopOpen > 0.0f;
    if (bFlying != bUmbrellaFlying)
    {
        // Position and rotation change their space here, and the umbrella is placed anew below in
        // the same tick, so old numbers are not shown in the wrong space.
        bUmbrellaFlying = bFlying;
        UmbrellaRoot->SetUsingAbsoluteLocation(bFlying);
        UmbrellaRoot->SetUsingAbsoluteRotation(bFlying);
    }
    const FQuat Tilt(FRotator(O * CanopyTiltDegrees - P.TiltDegrees, 0.0, 0.0));
    const FVector Posed = UmbrellaRootRest + FVector(P.ForwardCm, P.RightCm, P.UpCm);
    if (!bFlying)
    {
        UmbrellaRoot->SetRelativeLocation(Posed);
        UmbrellaRoot->SetRelativeRotation(Tilt.Rotator());
    }
    const float G = std::max(Frame.TopScale * P.Size, 0.01f);
    UmbrellaRoot->SetRelativeScale3D(FVector(G, G, G));
    // Set in world scale, so her squash and stretch don't reach the pole.
    if (CanopyPole)
        CanopyPole->SetWorldScale3D(FVector(0.16, 0.16, 4.2) * G);
    if (bFlying)
        FlyUmbrella(Frame, Tilt, Posed, G);
    else if (!Frame.bShifting)
        TopLean = FVector::ZeroVector;
    const UWorld* World = GetWorld();
    const float T = World ? float(World->GetTimeSeconds()) : 0.0f;
    // The stretch as a share of its maximum, from -1 to 1, becomes up to 45 cm against her
    // vertical motion, so the canopy trails behind. No stretch tuning means no trailing and no
    // division by zero.
    const float S = MotionStretch <= 0.0001f ? 0.0f : StretchSmoothed * -45.0f / MotionStretch;
    // A normal wind-up pulls the canopy down by up to 40 cm; an overhead one cancels that and
    // raises it by CanopyLiftCm.
    const float Bob = 14.0f * std::sin(0.9f * T) - 40.0f * StrikeLift * (1.0f - O) + O * CanopyLiftCm + S;
    // The bob fades as the top opens, because FlyUmbrella places the tip from the canopy's rest
    // height.
    Canopy->SetRelativeLocation(CanopyRestLocation + FVector(0.0, 0.0, Bob * (1.0f - Frame.TopOpen)));
    Canopy->SetRelativeRotation((Yaw(SpinAngle) * FQuat(CanopyRestRotation)).Rotator());
    // Below 1 the canopy narrows and grows taller like a folded umbrella: at 0.05 its height is 1
    // + 0.6 × 0.95 = 1.57 times the rest height. Above 1 only its width grows.
    const float N = std::clamp(P.Open, 0.05f, 3.0f);
    Canopy->SetRelativeScale3D(FVector(CanopyRestScale.X * N, CanopyRestScale.Y * N,
                                       CanopyRestScale.Z * (1.0f + 0.6f * std::max(1.0f - N, 0.0f))));
}

void UMorvekBossVisual::UpdateAxes(FFrame& Frame)
{
    AMorvekBoss& Boss = *Frame.Boss;
    for (auto [Axe, Name] : {std::pair{AxeRight.Get(), "AxeRight"}, std::pair{AxeLeft.Get(), "AxeLeft"}})
    {
        if (!Axe)
            continue;
        const bool bShow = Frame.bShown && !Boss.IsProjectileTravelling(Name);
        if (Axe->IsVisible() != bShow)
            Axe->SetVisibility(bShow, true);
    }
    if (!AxeRight || !AxeLeft)
        return;
    if (!bAxeRestCaptured)
    {
        // The grip positions are saved before an offset is ever applied, since they are what the
        // axes return to.
        bAxeRestCaptured = true;
        AxeRightRest = AxeRight->GetRelativeLocation();
        AxeLeftRest = AxeLeft->GetRelativeLocation();
    }
    const bool bOffset = std::abs(HeldAxeOffset.X) > 0.01 || std::abs(HeldAxeOffset.Y) > 0.01 || std::abs(HeldAxeOffset.Z) > 0.01;
    const bool bHeld = bOffset || std::abs(HeldAxeScale - 1.0f) > 1e-8f;
    // The upper axe is picked only as the hold begins, so the effect doesn't jump to the other
    // hand if the axes cross later.
    if (bHeld && !bHeldAxeChosen)
        bRightAxeUpper = AxeRight->GetBounds().Origin.Z >= AxeLeft->GetBounds().Origin.Z;
    bHeldAxeChosen = bHeld;
    const float H = std::max(HeldAxeScale, 0.01f), F = std::max(Frame.F, 0.01f);
    AxeRight->SetWorldScale3D(AxeRightScale * F * (bRightAxeUpper ? H : 1.0f));
    AxeLeft->SetWorldScale3D(AxeLeftScale * F * (bRightAxeUpper ? 1.0f : H));
    // Both axes go back to rest before the offset is added, or it would pile up each frame. The
    // bHeldAxeActive half gives one more pass after the offset ends, to bring the axe home.
    if (bOffset || bHeldAxeActive)
    {
        AxeRight->SetRelativeLocation(AxeRightRest);
        AxeLeft->SetRelativeLocation(AxeLeftRest);
        if (bOffset)
        {
            UStaticMeshComponent* Upper = bRightAxeUpper ? AxeRight.Get() : AxeLeft.Get();
            Upper->SetWorldLocation(Upper->GetComponentLocation() + HeldAxeOffset);
        }
    }
    bHeldAxeActive = bOffset;
}

void UMorvekBossVisual::UpdateAxeGlow(FFrame& Frame)
{
    const float G = Frame.bHaveTimeline ? Timeline.TelegraphProgress : 0.0f;
    const bool bOn = AxeGlow && G > 0.01f && !Frame.bGiant;
    if (bOn)
    {
        const float W = 0.8f + (AxeGlowStrength - 0.8f) * G;
        // The cube holds the whitening back for the last moments: at half progress it is only
        // 0.125, at full progress 1.
        const float G3 = G * G * G;
        AxeGlow->SetVectorParameterValue("Color", FLinearColor(W, (0.6f + 0.35f * G3) * W, (0.08f + 0.72f * G3) * W, W));
        AxeGlow->SetScalarParameterValue("Opacity", 0.25f + 0.5f * G);
    }
    // The overlay is swapped only when the glow turns on or off, while colour and opacity change
    // each frame.
    if (bOn != bAxeGlowOn)
    {
        bAxeGlowOn = bOn;
        for (UStaticMeshComponent* Axe : {AxeRight.Get(), AxeLeft.Get()})
            if (Axe)
                Axe->SetOverlayMaterial(bOn ? AxeGlow.Get() : nullptr);
    }
}

void UMorvekBossVisual::UpdateLegs(FFrame& Frame)
{
    // A negative value means the legs are not out, which leaves A at 0 and hides them.
    const float E = Frame.Boss->GetSecondsSinceLegsOut();
    const UWorld* World = GetWorld();
    const float T = World ? float(World->GetTimeSeconds()) : 0.0f;
    for (size_t I = 0; I < LegPivots.size(); ++I)
    {
        USceneComponent* Pivot = LegPivots[I].Get();
        if (!Pivot)
            continue;
        float A = 0.0f;
        if (E >= 0.0f)
            A = std::clamp((E - float(I) * LegStaggerSeconds) / std::max(LegEmergeSeconds, 0.0001f), 0.0f, 1.0f);
        const bool bShow = A > 0.0f && Frame.bShown;
        if (Pivot->IsVisible() != bShow)
            Pivot->SetVisibility(bShow, true);
        if (!bShow)
            continue;
        const float W = A - 1.0f, R = (1.0f - A) * (1.0f - A);
        // The curve starts at 0, overshoots to about 1.1 near A = 0.58 and settles at 1, so each
        // leg springs out.
        const float Scale = std::max((1.0f + 1.7f * W * W + 2.7f * W * W * W) * Frame.F, 0.01f);
        Pivot->SetRelativeScale3D(FVector(Scale, Scale, Scale));
        // At A = 0.5, R is 0.25, so the leg is still 65 cm under its place; the same R adds 18.75
        // degrees of pitch below.
        Pivot->SetRelativeLocation(FVector(LegOffset.X, LegOffset.Y, LegOffset.Z - R * LegRiseCm));
        // The 0.8 step per leg keeps the sways out of time with each other. Lead flags and rest
        // rotations share the pivots' index, so the three lists must be equally long.
        const float Phi = 0.8f * float(I) + 1.1f * T, Lead = LegLeadFlags[I];
        const FRotator& Rest = LegRestRotations[I];
        // As a strike winds up, a leg with Lead 1 pitches up by as much as 25 degrees and one with
        // Lead 0 goes down by up to 18.
        Pivot->SetRelativeRotation(FRotator(Rest.Pitch + 3.0f * std::sin(Phi) - (1.0f - Lead) * StrikeLift * 18.0f + Lead * 25.0f * StrikeLift + 75.0f * R,
                                            Rest.Yaw + 2.5f * std::sin(0.63f * Phi + 1.0f), Rest.Roll));
    }
}
