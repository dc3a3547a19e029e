// The player's camera: one computation for the side view and the 3D views, blended through a shift.

#include "Framework/Components/CameraComponent.h"
#include "Framework/World.h"
#include "Player/MorvekCameraComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/RealityComponent.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"
#include "Physics/HitResult.h"
#include "Slate/SlateApplication.h"

std::function<FIntPoint()> URealityComponent::ViewportSizeSource = [] {
    return FSlateApplication::IsInitialized() ? FSlateApplication::Get().GetGameViewportWidgets().GetViewportSize() : FIntPoint(0, 0);
};

namespace
{
float Smooth(float X)
{
    return (3.0f - 2.0f * X) * X * X;
}

// The whole number nearest to X, halves up.
int32 Nearest(double X)
{
    return int32(std::floor(X + 0.5));
}

double TanHalf(double FovDegrees)
{
    return std::tan(FMath::DegreesToRadians(FovDegrees) * 0.5);
}

float SpriteCmPerPixel(const AMorvekPlayerCharacter* Player)
{
    return Player && Player->Sprite && Player->Sprite->IsSheetLoaded() ? Player->Sprite->CmPerPixel : 0.0f;
}

// The share (0..1) of the way from Pivot to End a sphere of Radius cm travels on the camera channel
// before a body other than the player's or a pawn's blocks it; 1 when nothing does.
double ProbeCameraArm(const AMorvekPlayerCharacter* Player, const FVector& Pivot, const FVector& End, float Radius)
{
    const UWorld* World = Player->GetWorld();
    const double Length = FVector::Dist(Pivot, End);
    if (!World || Radius <= 0.0f || Length < 1.0)
        return 1.0;
    FCollisionQueryParams Params(FName("MorvekCameraProbe"), false, Player);
    // A pivot that starts inside a body (a low beam) is no reason to crowd the player.
    Params.bFindInitialOverlaps = false;
    FCollisionResponseParams Responses;
    Responses.CollisionResponse.SetResponse(ECC_Pawn, ECR_Ignore);
    FHitResult Hit;
    if (!World->SweepSingleByChannel(Hit, Pivot, End, FQuat::Identity, ECC_Camera, FCollisionShape::MakeSphere(Radius), Params,
                                     Responses) ||
        !Hit.IsValidBlockingHit())
        return 1.0;
    return FMath::Clamp(double(Hit.Distance) / Length, 0.0, 1.0);
}

void SmoothToward(float& Value, float Target, float K, bool bSettle)
{
    if (bSettle || FMath::Square(Target - Value) < 1e-8f)
        Value = Target;
    else
        Value += K * (Target - Value);
}
}

float URealityComponent::GetSideViewWidth() const
{
    return SideViewWidth > 0.0f ? SideViewWidth : float(2.0 * SideDistance * TanHalf(SideFOV));
}

void URealityComponent::SetHeightTarget(float Z, float MaxDrop)
{
    HeightTargetZ = Z;
    bHeightTargetSet = true;
    HeightTargetMaxDrop = FMath::Max(MaxDrop, 0.0f);
}

float URealityComponent::SnapSideViewWidth(float Width)
{
    const float A = SpriteCmPerPixel(Cast<AMorvekPlayerCharacter>(GetOwner()));
    const FIntPoint Viewport = ViewportSizeSource ? ViewportSizeSource() : FIntPoint(0, 0);
    if (bSnapSideWidthToSprite && A > 0.0f && Viewport.X >= 8 && Width > 1.0f)
    {
        const double E = double(A) * Viewport.X;
        const int32 M = FMath::Max(1, int32(std::ceil(E / FMath::Max(double(SideFocusMaxWidth), double(Width)))));
        int32 N = ViewportPixelRatio;
        if (N < 1 || FMath::Abs(E / Width - N) > 0.65)
            N = Nearest(E / Width);
        N = FMath::Max(N, M);
        ViewportPixelRatio = N;
        return float(E / N);
    }
    ViewportPixelRatio = 0;
    return Width;
}

void URealityComponent::UpdateView(float Dt)
{
    AMorvekPlayerCharacter* Player = Cast<AMorvekPlayerCharacter>(GetOwner());
    UCameraComponent* Camera = Player ? Player->Camera.Get() : nullptr;
    if (!Camera)
        return;

    const FVector P = Player->GetActorLocation();
    const double H = Player->GetScaledCapsuleHalfHeight();
    const FRotator Control = Player->GetControlRotation();
    const double Pitch = FRotator::NormalizeAxis(Control.Pitch);
    const double Yaw = Control.Yaw;
    const float B = FMath::Clamp(RealityBlend, 0.0f, 1.0f);
    const double W = Smooth(B);
    const bool bSettle = Dt <= 0.0f;

    // Third person eases in and out.
    const float T = bThirdPerson ? 1.0f : 0.0f;
    if (!bSettle && FMath::Square(T - ThirdPersonBlend) >= 1e-8f)
        ThirdPersonBlend += FMath::Clamp(8.0f * Dt, 0.0f, 1.0f) * (T - ThirdPersonBlend);
    else
        ThirdPersonBlend = T;
    const double Tp = ThirdPersonBlend;

    const double Fov3 = FirstPersonFOV + (ThirdPersonFOV - FirstPersonFOV) * Tp;
    const double Pivot3 = EyeHeight + (ThirdPersonPivotHeight - EyeHeight) * Tp;
    // The pure 3D camera is pulled in along its arm to what blocks it; the blend toward the side
    // view then starts from there, so a shift never passes through the wall either.
    ThirdPersonFreeShare = 1.0f;
    if (W > 0.0 && Tp > 0.0)
    {
        const double Yaw3 = FMath::DegreesToRadians(Yaw);
        const FVector Arm = FVector(-std::sin(Yaw3), std::cos(Yaw3), 0.0) * (ThirdPersonSideOffset * Tp) -
                            FRotator(Pitch, Yaw, 0.0).Vector() * (ThirdPersonDistance * Tp);
        const FVector Pivot = P + FVector(0.0, 0.0, Pivot3);
        ThirdPersonFreeShare = float(ProbeCameraArm(Player, Pivot, Pivot + Arm, ThirdPersonProbeRadius));
    }
    const double Free = ThirdPersonFreeShare;
    const double Side3 = ThirdPersonSideOffset * Tp * Free;
    const double Width3 = 2.0 * ThirdPersonDistance * Tp * Free * TanHalf(Fov3);
    const double W0 = 2.0 * SideDistance * TanHalf(SideFOV);

    // Framing a nearby focus target.
    double Wf = W0, Of = 0.0, Kf = 0.0;
    if (const AActor* Target = FocusTarget.Get())
    {
        const double Dx = Target->GetActorLocation().X - P.X;
        if (FMath::Abs(Dx) < SideFocusRange)
        {
            Wf = FMath::Max(FMath::Min(FMath::Abs(Dx) + SideFocusMargin, double(SideFocusMaxWidth)), W0);
            Of = FMath::Clamp(Dx / 2.0, -double(SideFocusMaxLead), double(SideFocusMaxLead));
            Kf = 1.0;
        }
    }

    // A target coming into the framing or leaving it picks the pixel ratios afresh: their hysteresis
    // steadies one framing, and a ratio kept from the width before would leave the view narrower
    // than the framing and, lifted to the reference, the feet at the screen's bottom edge.
    if ((Kf > 0.0) != bFramingTarget)
    {
        bFramingTarget = Kf > 0.0;
        ReferencePixelRatio = 0;
        ViewportPixelRatio = 0;
    }

    // Fitting the width to whole screen pixels per art pixel, on a 1920 reference and the real viewport.
    const bool bOverride = ViewOverride.IsBound();
    double Wr = Wf, Wv = Wf;
    if (!bOverride)
    {
        const float A = SpriteCmPerPixel(Player);
        if (bSnapSideWidthToSprite && A > 0.0f && Wf > 1.0)
        {
            const double E = double(A) * 1920.0;
            const int32 M = FMath::Max(1, int32(std::ceil(E / FMath::Max(double(SideFocusMaxWidth), Wf))));
            int32 N = ReferencePixelRatio;
            if (N < 1 || FMath::Abs(E / Wf - N) > 0.65)
                N = Nearest(E / Wf);
            N = FMath::Max(N, M);
            ReferencePixelRatio = N;
            Wr = E / N;
        }
        else
        {
            ReferencePixelRatio = 0;
        }
        Wv = SnapSideViewWidth(float(Wf));
    }

    const float K = FMath::Clamp(2.5f * Dt, 0.0f, 1.0f);
    SmoothToward(FocusWeight, float(Kf), K, bSettle);
    SmoothToward(FocusOffset, float(Of), K, bSettle);
    if (SideViewWidth <= 0.0f)
        SideViewWidth = float(Wv);
    if (ReferenceWidth <= 0.0f)
        ReferenceWidth = float(Wr);
    SmoothToward(SideViewWidth, float(Wv), K, bSettle);
    SmoothToward(ReferenceWidth, float(Wr), K, bSettle);
    if (FMath::Abs(SideViewWidth - float(Wv)) <= 2.0f)
        SideViewWidth = float(Wv);
    if (FMath::Abs(ReferenceWidth - float(Wr)) <= 2.0f)
        ReferenceWidth = float(Wr);
    const double Width = SideViewWidth > 0.0f ? double(SideViewWidth) : W0;

    const double Hs = SidePivotHeight + (SideFocusPivotHeight - SidePivotHeight) * double(FocusWeight);
    // A screen wider than the reference is raised so the feet stay where they are on screen.
    const double Lift = !bOverride && ReferenceWidth > 1.0f ? (Width / ReferenceWidth - 1.0) * (Hs + H) : 0.0;

    const double Delta = FRotator::NormalizeAxis(Yaw - SideYaw);
    float Fov = float(SideFOV + (Fov3 - SideFOV) * W);
    const double Wi = Width + (Width3 - Width) * W;
    const double D = 0.5 * Wi / TanHalf(Fov);
    const double PivotZ = Hs + (Pivot3 - Hs) * W;
    FRotator Rotation(Pitch * W, SideYaw + Delta * W, 0.0);
    const FVector F = Rotation.Vector();
    const double YawR = FMath::DegreesToRadians(Rotation.Yaw);
    const FVector Rt(-std::sin(YawR), std::cos(YawR), 0.0);
    const double S = Side3 * W;

    // Height target: the side view stays down at the target while the player climbs above it.
    const float TargetBlend = bHeightTargetSet ? 1.0f : 0.0f;
    if (bSettle)
        HeightTargetBlend = TargetBlend;
    else
        HeightTargetBlend += FMath::Clamp(TargetBlend - HeightTargetBlend, -3.0f * Dt, 3.0f * Dt);
    bHeightTargetSet = false;
    const double Dz = P.Z - HeightTargetZ;
    if (Dz > -150.0 && Dz < HeightTargetMaxDrop + 250.0)
        HeightDrop = float(FMath::Clamp(Dz, 0.0, double(HeightTargetMaxDrop)) * Smooth(FMath::Clamp(HeightTargetBlend, 0.0f, 1.0f)) * (1.0 - W));
    else
        HeightDrop = 0.0f;

    FVector Location = P + FVector((1.0 - W) * FocusOffset, 0.0, PivotZ - HeightDrop + (1.0 - W) * Lift) + Rt * S - F * D;

    if (bOverride)
        ViewOverride.Execute(Location, Rotation, Fov);

    // Snap the settled side view to 4 cm art pixels; a scene's own view (the tutorial's lens) is
    // left exactly where and how wide the scene puts it.
    bArtSnapped = false;
    if (bSnapSideViewToArtPixels && !bOverride && Mode == ERealityMode::Side2D && !bShifting && W <= 0.0001 &&
        FMath::Abs(FRotator::NormalizeAxis(Rotation.Pitch)) < 0.05 && FMath::Abs(FRotator::NormalizeAxis(Rotation.Roll)) < 0.05)
    {
        const FIntPoint Viewport = ViewportSizeSource ? ViewportSizeSource() : FIntPoint(0, 0);
        const FVector Forward = Rotation.Vector();
        const double Depth = FMath::Abs((P - Location) | Forward);
        if (Viewport.X >= 8 && Depth > 10.0 && Fov > 1.0f && Fov < 170.0f)
        {
            const double V = Viewport.X;
            const double Q = 4.0 * V / FMath::Max(2.0 * Depth * TanHalf(Fov), 1.0);
            int32 N = ArtPixelRatio;
            if (N < 1 || FMath::Abs(Q - N) > 0.65)
            {
                N = FMath::Max(1, Nearest(Q));
                ArtPixelRatio = N;
            }
            Fov = float(FMath::RadiansToDegrees(2.0 * std::atan(4.0 * V / (N * 2.0 * Depth))));
            const double YawS = FMath::DegreesToRadians(Rotation.Yaw);
            const FVector RightS(-std::sin(YawS), std::cos(YawS), 0.0);
            if (!bSmoothSideFollow)
            {
                const double L = Location | RightS;
                Location += RightS * (Nearest(L / 4.0) * 4.0 - L);
            }
            Location.Z = Nearest(Location.Z / 4.0) * 4.0;
            bArtSnapped = true;
        }
    }

    Camera->SetWorldLocationAndRotation(Location, Rotation);
    Camera->SetFieldOfView(Fov);
    if (UMorvekCameraComponent* MorvekCamera = Cast<UMorvekCameraComponent>(Camera))
        MorvekCamera->NearClipOverride = SideNearClipMargin > 0.0f && W < 0.02 ? float(FMath::Max(D - SideNearClipMargin, 10.0)) : -1.0f;
    Player->SetFirstPersonView(D < 70.0);
}
