// UMorvekBossVisual's effects: the umbrella flying as her spinning top with its light and motion
// blur, the whirl rings around her axes while she spins, and the strike crack that pops up toward
// the camera just before a blow lands in 3D. Quads are frame quads of the effects field and are
// skipped while the field has no materials.

#include "Figures/MorvekBossVisual.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Boss/MorvekBoss.h"
#include "Core/Math/MathUtility.h"
#include "Effects/MorvekVfxField.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Builds on two things the main tick has already done: the frame's inputs are gathered and, for
// all but the top's light, the figure is already in place. ReadTop comes first and stores the
// spinning top's position, opening and size in FFrame, and the light and the umbrella's flight
// then work from those fields. The whirl rings and the strike crack instead measure the live axes
// and the head bone, so they need this frame's final transforms. TopLean is the smoothed value
// kept here between frames.
constexpr double DegToRad = std::numbers::pi / 180.0;

FQuat Pitch(double Degrees) { return FQuat(FRotator(Degrees, 0.0, 0.0)); }

// A frame quad with its own rotation (a flat ring of the blur and the whirl).
FMorvekVfxParticle FlatRing(const FVector& At, const FQuat& Rotation, double Size, float Softness, const FLinearColor& Colour)
{
    FMorvekVfxParticle Q;
    Q.Location = At;
    Q.Rotation = Rotation;
    Q.Facing = EMorvekVfxFacing::Fixed;
    Q.Shape = EMorvekVfxShape::Ring;
    Q.StartSize = FVector2D(Size, Size);
    Q.EndSize = Q.StartSize;
    // Start and end values match in both size and colour, so the ring looks the same at whatever
    // age it is drawn.
    Q.StartColor = Colour;
    Q.EndColor = Colour;
    Q.Softness = Softness;
    Q.HaloShare = 0.2f;
    return Q;
}

FVector CameraLocation(const AMorvekPlayerCharacter& Player)
{
    // A player without a camera still gives a usable point, the actor's own location.
    return Player.Camera ? Player.Camera->GetComponentLocation() : Player.GetActorLocation();
}
}

void UMorvekBossVisual::ReadTop(FFrame& Frame)
{
    Frame.bTopOut = Frame.Boss->GetTopState(Frame.TopLocation, Frame.TopVelocity, Frame.TopOpen, Frame.TopSpin, Frame.TopLeanDegrees);
    // Later steps multiply by TopOpen even when no top is out, so it has to be 0 then, whatever
    // the call left in it.
    if (!Frame.bTopOut)
        Frame.TopOpen = 0.0f;
    // Size counts only as far as the top has opened: with Size 3 and TopOpen 0.5 the factor is 1 +
    // 2 × 0.5 = 2. At TopOpen 0 it is 1, so the umbrella leaves her without a jump in size.
    Frame.TopScale = Frame.bTopOut ? 1.0f + (Frame.Boss->TopState.Top.Size - 1.0f) * Frame.TopOpen : 1.0f;
}

void UMorvekBossVisual::UpdateTopLight(FFrame& Frame)
{
    if (!TopLight)
        return;
    const bool bOn = Frame.bTopOut && Frame.TopOpen > 0.05f && !Frame.bGiant;
    if (TopLight->IsVisible() != bOn)
        TopLight->SetVisibility(bOn);
    if (!bOn)
        return;
    TopLight->SetIntensity(Frame.TopOpen * TopLightCandelas);
    // The light rides above the top by the scaled canopy height plus 60 cm; with the default
    // heights and TopScale 1 that is 90 + 60 = 150 cm.
    TopLight->SetWorldLocation(Frame.TopLocation + FVector(0.0, 0.0, (CanopyTopZ - CanopyBottomZ) * Frame.TopScale + 60.0));
}

void UMorvekBossVisual::FlyUmbrella(FFrame& Frame, const FQuat& Tilt, const FVector& Posed, float Scale)
{
    const float Open = Frame.TopOpen;
    if (!Frame.bShifting)
    {
        const FVector Heading = FVector(Frame.TopVelocity.X, Frame.TopVelocity.Y, 0.0).GetSafeNormal();
        // The vector's length is the lean in degrees and its direction the heading. Smoothing both
        // as one vector lets a reversal pass through upright, and a top without horizontal speed
        // eases back to no lean.
        TopLean = FMath::VInterpTo(TopLean, Heading * double(Frame.TopLeanDegrees), Frame.Dt, 4.0);
    }
    // Her posed umbrella in world space, without her spin: where the flight starts from.
    const USceneComponent* Base = VisualRoot ? VisualRoot.Get() : Frame.Boss->GetRootComponent();
    const FTransform BaseWorld = Base ? Base->GetComponentTransform() : FTransform::Identity;
    // Only yaw is kept from the root's rotation, less FigureSpin, so her whirl, lean and flinch
    // don't swing the umbrella while it is leaving or returning.
    const FTransform Frame0(FRotator(0.0, BaseWorld.GetRotation().Rotator().Yaw - FigureSpin, 0.0), BaseWorld.GetLocation(),
                            BaseWorld.GetScale3D());
    const FTransform Posed0 = FTransform(Tilt, Posed, FVector::OneVector) * Frame0;
    const FQuat R0 = Posed0.GetRotation();
    const FVector X0 = Posed0.GetLocation();
    // Upright, flipped canopy-down as it opens, leaning into its travel.
    const double LeanSize = TopLean.Size();
    const FQuat Lean = LeanSize <= 0.01 ? FQuat::Identity
                                        : FQuat(FVector::CrossProduct(TopLean, FVector(0, 0, 1)).GetSafeNormal(), LeanSize * Open * DegToRad);
    const FQuat Upright(FRotator(0.0, R0.Rotator().Yaw, 0.0));
    // Rightmost first: flip, then turn, then lean. Near Open 0 this is the posed rotation R0, and
    // at Open 1 it equals Hanging, so both ends of the flight join smoothly.
    const FQuat Flying = Lean * FQuat::Slerp(R0, Upright, Open) * Pitch(-180.0 * Open);
    const FQuat Hanging = Lean * Upright * Pitch(-180.0);
    // Solves for the root position that puts the canopy's tip on TopLocation. Flipped and without
    // lean at Scale 1, the root sits CanopyTopZ, 420 cm by default, above that point.
    const FVector OnTop = Frame.TopLocation - Hanging.RotateVector(FVector(0.0, 0.0, double(Scale) * CanopyTopZ));
    const FVector At = FMath::Lerp(X0, OnTop, double(Open));
    UmbrellaRoot->SetWorldLocationAndRotation(At, Flying);

    // Motion blur: three rings down the spinning canopy, brighter the faster it spins.
    AMorvekVfxField* Field = Frame.Boss->GetReadyVfxField();
    // Full strength is reached at 400 degrees per second (400 × 0.0025 = 1), then scaled by the
    // opening and TopBlurOpacity.
    const float I = std::clamp(Frame.TopSpin * 0.0025f, 0.0f, 1.0f) * Open * TopBlurOpacity;
    if (!Field || I <= 0.01f)
        return;
    for (int32 K = 0; K < 3; ++K)
    {
        // With the default sizes at Scale 1 the rings lie at 330, 357 and 384 cm along the
        // umbrella's own axis and measure about 478, 322 and 184 cm, following the canopy's taper.
        const double Height = ((CanopyTopZ - CanopyBottomZ) * 0.3 * K + CanopyBottomZ) * Scale;
        const double Size = CanopyRadius * 2.0 * Scale * (1.0 - 0.3 * K) * (K == 0 ? 1.04 : 1.0);
        const FLinearColor Colour = K == 0 ? FLinearColor(1.6f, 1.1f, 0.45f, I) : FLinearColor(0.75f, 0.5f, 1.4f, 0.7f * I);
        FMorvekVfxParticle Q = FlatRing(At + Flying.RotateVector(FVector(0.0, 0.0, Height)), Flying, Size, K == 0 ? 0.07f : 0.12f, Colour);
        Q.HaloShare = 0.25f;
        Field->AddFrameQuad(Q);
    }
}

void UMorvekBossVisual::DrawWhirlRings(FFrame& Frame)
{
    const FUmbrellaPose& P = CurrentUmbrellaPose;
    // Both the arms and the spin must be up: ArmsOut 0.5 gives 0.5, 300 degrees per second gives
    // 0.5, and W is their product, 0.25.
    const float W = std::clamp((P.ArmsOut - 0.2f) / 0.6f, 0.0f, 1.0f) * std::clamp(P.SpinDegreesPerSec / 600.0f, 0.0f, 1.0f);
    if (W <= 0.02f || !P.SpinFigure || !Frame.bShown)
        return;
    AMorvekVfxField* Field = Frame.Boss->GetReadyVfxField();
    if (!Field)
        return;
    const FVector B = Frame.Boss->GetActorLocation();
    for (auto [Axe, Colour] : {std::pair{AxeRight.Get(), FLinearColor(1.7f, 1.15f, 0.45f, WhirlRingOpacity * W)},
                               std::pair{AxeLeft.Get(), FLinearColor(0.8f, 0.5f, 1.5f, 0.8f * WhirlRingOpacity * W)}})
    {
        // A thrown axe is hidden by UpdateAxes and must not leave a ring around her.
        if (!Axe || !Axe->IsVisible())
            continue;
        const FVector C = Axe->GetBounds().Origin;
        // The radius reaches past the axe's centre towards its edge: 150 cm out with a 100 cm
        // bounding sphere gives 150 + 45 = 195 cm.
        const double R = FVector::Dist2D(B, C) + 0.45 * Axe->GetBounds().SphereRadius;
        const FVector At(B.X, B.Y, C.Z);
        Field->AddFrameQuad(FlatRing(At, FQuat::Identity, 2.0 * R, 0.09f, Colour));
        Field->AddFrameQuad(FlatRing(At, FQuat::Identity, 1.68 * R, 0.05f, Colour));
    }
}

void UMorvekBossVisual::UpdateStrikeCrack(FFrame& Frame)
{
    if (!StrikeCrack)
        return;
    const float L = Frame.Boss->GetHitLeadTime(StrikeCueLeadSeconds);
    const AMorvekPlayerCharacter* Player = Frame.Player;
    // L is negative when no cue is due and otherwise serves as the cue's age in seconds. A
    // ShiftBlend above 0.5 means the view is mostly 3D.
    const bool bShow = L >= 0.0f && Player && Player->Reality && Player->Reality->GetShiftBlend() > 0.5f && Frame.bShown &&
                       !bSuppressStrikeCrack;
    if (StrikeCrack->IsVisible() != bShow)
        StrikeCrack->SetVisibility(bShow);
    if (!bShow)
        return;
    // Between her head and the camera, raised, facing the camera upright.
    const FVector Camera = CameraLocation(*Player);
    const FVector Head = Body->GetBoneLocation(FName("Head"));
    FVector Toward(Camera.X - Head.X, Camera.Y - Head.Y, 0.0);
    // A camera straight above her head leaves no horizontal direction, so X stands in.
    Toward = Toward.SizeSquared() < 1e-8 ? FVector(1, 0, 0) : Toward.GetSafeNormal();
    const FVector Pc = Head + Toward * double(StrikeCrackForwardCm) + FVector(0.0, 0.0, StrikeCrackRaiseCm);
    const FQuat Facing = FQuat(FRotator(0.0, (Camera - Pc).Rotation().Yaw, 0.0)) * FQuat(StrikeCrackRestRotation);
    StrikeCrack->SetWorldLocationAndRotation(Pc, Facing);
    // It pops up 30 % oversized and settles within 0.16 s.
    const float A = std::clamp(L / 0.06f, 0.0f, 1.0f);
    const float Pop = 1.0f - std::clamp(L / 0.16f, 0.0f, 1.0f);
    const float Pp = Pop * Pop;
    // This is (0.25 + 0.75 A) × (1 + 0.3 Pp) multiplied out: 0.325 at L = 0, about 1.12 at 0.06 s
    // and 1 from 0.16 s on, all times StrikeCrackSize.
    StrikeCrack->SetWorldScale3D(StrikeCrackRestScale * double((0.75f * A + 0.25f + Pp * (0.225f * A + 0.075f)) * StrikeCrackSize));
    if (StrikeCrackGlow)
    {
        const UWorld* World = GetWorld();
        const float T = World ? float(World->GetTimeSeconds()) : 0.0f;
        // An opening flash brightens the colour by 80 % and fades out over 0.12 s, while G keeps
        // red and green pulsing.
        const float F = 0.8f * (1.0f - std::clamp(L / 0.12f, 0.0f, 1.0f));
        const float G = std::sin(9.0f * T);
        StrikeCrackGlow->SetVectorParameterValue(
            "Color", FLinearColor((0.252f + 0.168f * G) * (1.0f + F), (0.6048f + 0.4032f * G) * (1.0f + F), 1.162f * (1.0f + F), 1.0f));
        StrikeCrackGlow->SetScalarParameterValue("Opacity", 0.35f + 0.3f * F);
    }
    if (AMorvekVfxField* Field = Frame.Boss->GetReadyVfxField())
    {
        FMorvekVfxParticle Spark;
        // Placed 20 cm behind the crack as seen from the camera, so the disc forms a backdrop
        // instead of covering it.
        Spark.Location = Pc - (Camera - Pc).GetSafeNormal() * 20.0;
        const double Size = (175.0 - 50.0 * A) * StrikeCrackSize;
        Spark.StartSize = FVector2D(Size, Size);
        Spark.EndSize = Spark.StartSize;
        Spark.StartColor = FLinearColor(0.3f, 0.72f, 0.83f, 0.18f + 0.054f * Pp);
        Spark.EndColor = Spark.StartColor;
        Spark.Softness = 0.15f;
        Spark.HaloShare = 0.5f;
        Spark.Shape = EMorvekVfxShape::Disc;
        Field->AddFrameQuad(Spark);
    }
}
