#include "Cinematics/MorvekBreakoutStage.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "Props/MorvekRuntimeMaterials.h"

#include "Core/Math/MathUtility.h"
#include "Core/Math/Quat.h"
#include "Core/Math/RandomStream.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/InstancedStaticMeshComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float Pi = 3.14159265f;

float Clamp01(float X)
{
    return FMath::Clamp(X, 0.0f, 1.0f);
}

float Smooth(float X)
{
    return X * X * (3.0f - 2.0f * X);
}

struct FWorldRow
{
    float Size;     // cm; 0 means 0.34 x CrabWidth (the world inside the shell)
    float Radius;
    float Speed;
    float Phase;
    float Tilt;
    float Height;   // cm; the shell world's comes from ShellTop
};
const FWorldRow WorldRows[] = {
    {0.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0.0f},
    {330.0f, 1250.0f, 0.22f, 0.6f, 10.0f, 150.0f},
    {430.0f, 1520.0f, -0.16f, 2.4f, -7.0f, -60.0f},
    {300.0f, 1130.0f, 0.27f, 3.9f, 16.0f, 270.0f},
    {390.0f, 1400.0f, -0.2f, 5.2f, -12.0f, 50.0f},
};
}

AMorvekBreakoutStage::AMorvekBreakoutStage()
{
    Camera = CreateDefaultSubobject<UCameraComponent>("Camera");
    Camera->SetupAttachment(Root);
    Camera->SetFieldOfView(62.0f);
    Camera->SetConstraintAspectRatio(false);
}

void AMorvekBreakoutStage::AddLight(USceneComponent* Parent, const FVector& Location, float Intensity, float Radius,
                                    const FLinearColor& Colour)
{
    UPointLightComponent* Light = NewObject<UPointLightComponent>(this);
    Light->SetMobility(EComponentMobility::Movable);
    Light->SetupAttachment(Parent ? Parent : Root.Get());
    Light->SetRelativeLocation(Location);
    Light->SetIntensityUnits(ELightUnits::Candelas);
    Light->SetIntensity(Intensity);
    Light->SetAttenuationRadius(Radius);
    Light->SetSourceRadius(40.0f);
    Light->SetLightColor(Colour, true);
    Light->SetCastShadows(false);
    Light->RegisterComponent();
}

void AMorvekBreakoutStage::AddPiece(USceneComponent* Pivot, const FVector& Drift, const FRotator& Spin)
{
    if (!Pivot)
        return;
    Pieces.push_back({Pivot, Pivot->GetRelativeLocation(), Pivot->GetRelativeRotation(), Drift, Spin});
}

void AMorvekBreakoutStage::BuildRuins()
{
    StairsRoot = AddPivot(FVector::ZeroVector);
    // The packaged ruin meshes are not part of the game yet: the stair is built of boxes.
    BuildBoxStair();

    FRandomStream Stream(7);
    auto R = [&Stream](float A) { return A * Stream.GetFraction(); };
    const float L = float(StairEnd.X), H = float(StairEnd.Z);
    for (int32 I = 0; I < 70; ++I)
    {
        const FVector Home(R(L + 500.0f) - 500.0f, R(3000.0f) - 1500.0f, R(H + 420.0f) + 80.0f);
        const float Size = R(17.0f) + 9.0f;
        const float Intensity = R(2.0f) + 1.2f;
        UStaticMeshComponent* Card = AddGlowCard(Home, FVector2D(Size, Size), FLinearColor(0.82f, 0.80f, 1.0f, 1.0f), Intensity,
                                                 1.0f, false, true, StairsRoot);
        const float Phase = R(6.28f), Speed = R(0.55f) + 0.25f;
        if (Card)
            Motes.push_back({Card, Home, Phase, Speed});
    }
}

void AMorvekBreakoutStage::BuildBoxStair()
{
    FRandomStream Stream(7);
    auto R = [&Stream](float A) { return A * Stream.GetFraction(); };
    for (int32 I = 0; I < 30; ++I)
        for (const float G : {-1.0f, 1.0f})
        {
            const float Outer = G * (575.0f - 10.172414f * float(I));
            const float Inner = 150.0f * std::sin(0.42f * float(I)) + 60.0f * std::sin(1.3f * float(I)) + G * (2.5f * float(I) + 7.0f);
            const float Width = std::abs(Outer - Inner);
            if (Width < 40.0f)
                continue;
            USceneComponent* Pivot = AddPivot(FVector(95.0 * I, (Outer + Inner) / 2.0, 44.0 * I), StairsRoot);
            AddShape(EMorvekPropShape::Cube, FVector::ZeroVector, FRotator::ZeroRotator, FVector(98.0, Width, 46.0),
                     FLinearColor(0.03f, 0.027f, 0.04f, 1.0f), false, Pivot);
            const FVector Drift(R(8.0f) - 4.0f, G * (0.9f * float(I) + 6.0f), R(16.0f) - 10.0f);
            const FRotator Spin(R(1.2f) - 0.6f, R(1.2f) - 0.6f, R(1.2f) - 0.6f);
            AddPiece(Pivot, Drift, Spin);
        }
    StairEnd = FVector(2850.0, 0.0, 1320.0);
    AddLight(StairsRoot, FVector(3450, 0, 2520), 7000.0f, 9000.0f, FLinearColor(0.72f, 0.66f, 1.0f));
    AddLight(StairsRoot, FVector(1200, -1300, 1700), 3500.0f, 5000.0f, FLinearColor(0.50f, 0.42f, 0.95f));
    AddLight(StairsRoot, FVector(-700, 500, 700), 500.0f, 3000.0f, FLinearColor(0.60f, 0.55f, 0.90f));
}

void AMorvekBreakoutStage::BuildCrab()
{
    SpaceRoot = AddPivot(FVector(0.0, SpaceY, 0.0));
    CrabRoot = AddPivot(FVector(0.0, SpaceY, 0.0));
    CrabBody = AddPivot(FVector::ZeroVector, CrabRoot);
    BuildSky();

    // The arena's crab mesh is not part of the game yet: the crab is a purple dome.
    AddShape(EMorvekPropShape::Sphere, FVector(0.0, 0.0, 0.2 * CrabWidth), FRotator::ZeroRotator,
             FVector(0.7, 1.0, 0.4) * double(CrabWidth), FLinearColor(0.2f, 0.08f, 0.35f, 1.0f), false, CrabBody);
    CrabHeight = 0.4f * CrabWidth;

    for (const float Side : {-1.0f, 1.0f})
    {
        const FVector P(-EyeOffset.X * CrabWidth, Side * EyeOffset.Y * CrabWidth, EyeOffset.Z * CrabHeight);
        const auto AddEye = [this](UStaticMeshComponent* Card)
        {
            if (!Card)
                return;
            Eyes.push_back(Card);
            EyeScales.push_back(Card->GetRelativeScale3D());
        };
        AddEye(AddGlowCard(P, FVector2D(120, 86), FLinearColor(1.0f, 0.40f, 0.32f, 1.0f), 3.0f, 1.0f, false, true, CrabBody));
        AddEye(AddGlowCard(P - FVector(4, 0, 0), FVector2D(44, 30), FLinearColor(1.0f, 0.86f, 0.62f, 1.0f), 10.0f, 1.0f, false,
                           true, CrabBody));
        AddLight(CrabBody, P - FVector(60, 0, 0), 60.0f, 400.0f, FLinearColor(1.0f, 0.45f, 0.30f));
    }
    RingCentre = FVector(0.0, 0.0, 0.9 * CrabHeight);

    for (int32 I = 0; I < int32(std::size(WorldRows)); ++I)
    {
        const FWorldRow& Row = WorldRows[I];
        FWorldOrbit Orbit;
        Orbit.Radius = Row.Radius;
        Orbit.Speed = Row.Speed;
        Orbit.Phase = Row.Phase;
        Orbit.Tilt = Row.Tilt;
        Orbit.Height = I == 0 ? (ShellTop - 0.9f) * CrabHeight : Row.Height;
        WorldOrbits.push_back(Orbit);
        USceneComponent* Pivot = AddPivot(OrbitPoint(I, Row.Phase), I == 0 ? CrabBody.Get() : CrabRoot.Get());
        const double Size = I == 0 ? 0.34 * CrabWidth : Row.Size;
        if (UStaticMeshComponent* Ball = AddShape(EMorvekPropShape::Sphere, FVector::ZeroVector, FRotator::ZeroRotator,
                                                  FVector(Size), FLinearColor(0.4f, 0.3f, 0.6f, 1.0f), false, Pivot))
            Ball->SetCastShadow(false);
        WorldOrbits.back().Pivot = Pivot;
    }

    AddLight(CrabRoot, FVector(-1900, -1100, 1900), 1700.0f, 8000.0f, FLinearColor(1.0f, 0.80f, 0.50f));
    AddLight(CrabRoot, FVector(1700, 1700, 1500), 3200.0f, 8000.0f, FLinearColor(0.85f, 0.30f, 1.0f));
    AddLight(CrabRoot, FVector(1700, -1700, 700), 4200.0f, 8000.0f, FLinearColor(0.50f, 0.30f, 1.0f));
    AddLight(CrabRoot, FVector(-1500, 600, 150), 700.0f, 5000.0f, FLinearColor(0.50f, 0.25f, 1.0f));
}

void AMorvekBreakoutStage::BuildSky()
{
    FMorvekStarFieldParams Params;
    Params.Center = FVector(0.0, 0.0, 500.0);
    Params.RadiusCm = 15000.0f;
    Params.Count = 520;
    Params.Seed = 2026;
    Params.MinPitchDegrees = -70.0f;
    Params.MaxPitchDegrees = 86.0f;
    Params.MinSize = 60.0f;
    Params.MaxSize = 210.0f;
    Params.Brightness = 1.0f;
    UInstancedStaticMeshComponent* Field = AddStarField(this, SpaceRoot, Params);
    bHasStars = Field != nullptr;
    Stars = Field;
    if (!Field)
        return;
    FRandomStream Delays(77);
    const int32 Count = Field->GetInstanceCount();
    for (int32 I = 0; I < Count; ++I)
    {
        StarBrightness.push_back(Field->GetNumCustomDataFloats() > 3 ? Field->GetCustomDataValue(I, 3) : 1.0f);
        StarDelays.push_back(std::max(StarSpreadSeconds, 0.0f) * Delays.GetFraction());
        Field->SetCustomDataValue(I, 3, 0.0f, I == Count - 1);
    }
}

FVector AMorvekBreakoutStage::OrbitPoint(int32 World, float Angle) const
{
    if (World < 0 || World >= int32(WorldOrbits.size()))
        return FVector::ZeroVector;
    const FWorldOrbit& O = WorldOrbits[World];
    const float Tilt = O.Tilt * Pi / 180.0f;
    const double Back = O.Radius > 0.0f ? 0.0 : double(DomeBack * CrabWidth);
    return FVector(std::cos(Tilt) * std::sin(Angle) * O.Radius + RingCentre.X + Back, std::cos(Angle) * O.Radius + RingCentre.Y,
                   std::sin(Tilt) * std::sin(Angle) * O.Radius + O.Height + RingCentre.Z);
}

void AMorvekBreakoutStage::Update(float T, float Break, float Tear, float, float Crab, float Crack, float Black)
{
    const float F = std::max(SkyFadeSeconds, 0.05f);
    const float A = T - Tear;
    const float Out = 1.0f - Smooth(Clamp01((T - (Black - 1.6f)) / 1.3f));
    SkyDimmest = 1.0f;
    SkyBrightest = 0.0f;
    const FVector SwirlAxis = FVector(1500.0, -330.0, 0.62 * CrabHeight + 60.0 - 900.0).GetSafeNormal();
    SkySwirl = std::pow(1.0f - Clamp01(A / std::max(SwirlSeconds, 0.1f)), 3.0f);
    const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    const float Motion = Flow && Flow->IsReducedEffects() ? 0.0f : 1.0f;

    if (UInstancedStaticMeshComponent* Field = Stars.Get())
    {
        Field->SetRelativeLocation(-SwirlAxis * double(7000.0f * SkySwirl * Motion));
        Field->SetRelativeRotation(FQuat(SwirlAxis, double(SwirlDegrees * SkySwirl * Motion) * Pi / 180.0).Rotator());
        // Star values change only in the fade-in window and the final fade: write them only then.
        const bool bChanging = (A > -0.1f && A < F + StarSpreadSeconds + 0.2f) || Out < 1.0f;
        const int32 Count = std::min<int32>(Field->GetInstanceCount(), int32(StarDelays.size()));
        for (int32 I = 0; I < Count; ++I)
        {
            const float Fade = Smooth(Clamp01((A - StarDelays[I]) / F)) * Out;
            SkyDimmest = std::min(SkyDimmest, Fade);
            SkyBrightest = std::max(SkyBrightest, Fade);
            if (bChanging)
                Field->SetCustomDataValue(I, 3, Fade * StarBrightness[I], I == Count - 1);
        }
    }

    const float G = std::max(T - Break, 0.0f);
    for (const FPiece& Piece : Pieces)
        if (USceneComponent* Pivot = Piece.Pivot.Get())
        {
            const FRotator Turned(Piece.HomeRotation.Pitch + G * Piece.Spin.Pitch, Piece.HomeRotation.Yaw + G * Piece.Spin.Yaw,
                                  Piece.HomeRotation.Roll + G * Piece.Spin.Roll);
            Pivot->SetRelativeLocationAndRotation(Piece.Home + Piece.Drift * double(G * (1.0f + 0.25f * G)), Turned);
        }

    if (bStairsShown)
        for (const FMote& Mote : Motes)
            if (UStaticMeshComponent* Card = Mote.Card.Get())
            {
                const float M = T * Mote.Speed, Angle = M + Mote.Phase;
                Card->SetRelativeLocation(Mote.Home + FVector(12.0 * std::sin(0.7f * Angle), 26.0 * std::sin(Angle),
                                                              34.0 * std::sin(0.45f * Angle + 1.0f) + 9.0 * M));
            }

    if (USceneComponent* Body = CrabBody)
    {
        Body->SetRelativeScale3D(FVector(1.0 + 0.012 * std::sin(1.7f * T)));
        Body->SetRelativeLocationAndRotation(FVector(0.0, 0.0, 14.0 * std::sin(0.85f * T)), FRotator(0.0, 0.0, 0.8 * std::sin(0.6f * T)));
    }
    for (size_t I = 0; I < Eyes.size() && I < EyeScales.size(); ++I)
        if (UStaticMeshComponent* Eye = Eyes[I])
            Eye->SetRelativeScale3D(EyeScales[I] * (1.0 + 0.18 * std::sin(3.1f * T)));
    for (int32 I = 0; I < int32(WorldOrbits.size()); ++I)
        if (USceneComponent* Pivot = WorldOrbits[I].Pivot.Get())
            Pivot->SetRelativeLocationAndRotation(OrbitPoint(I, WorldOrbits[I].Speed * T + WorldOrbits[I].Phase),
                                                  FRotator(0.0, 180.0 + 250.0 * WorldOrbits[I].Speed * T, 0.0));

    if (UCameraComponent* View = Camera)
    {
        FVector From, To;
        if (bStairsShown)
        {
            const float S = Smooth(Clamp01(T / std::max(Tear, 0.1f)));
            From = FVector(-900.0 + 420.0 * S, 70.0, 300.0 + 110.0 * S);
            To = FVector(0.55 * StairEnd.X, 0.0, 0.62 * StairEnd.Z);
        }
        else
        {
            const float S = Smooth(Clamp01((T - Crab) / std::max(Crack - Crab, 0.1f)));
            From = FVector(-(1500.0 + 1250.0 * S), SpaceY + 330.0 - 750.0 * S + 30.0 * std::sin(0.4f * T), 900.0 - 380.0 * S);
            To = FVector(0.0, SpaceY, 0.62 * CrabHeight + 60.0);
        }
        View->SetRelativeLocationAndRotation(From, (To - From).Rotation());
    }
}

MORVEK_IMPLEMENT_CLASS(AMorvekBreakoutStage, CLASS_None)
{
    MORVEK_PROPERTY(StairPieces);
    MORVEK_PROPERTY(CrabWidth);
    MORVEK_PROPERTY(EyeOffset);
    MORVEK_PROPERTY(ShellTop);
    MORVEK_PROPERTY(DomeBack);
    MORVEK_PROPERTY(SkyFadeSeconds);
    MORVEK_PROPERTY(StarSpreadSeconds);
    MORVEK_PROPERTY(SwirlSeconds);
    MORVEK_PROPERTY(SwirlDegrees);
    MORVEK_PROPERTY(ExposureBias);
    MORVEK_PROPERTY(Camera);
    MORVEK_PROPERTY(StairsRoot);
    MORVEK_PROPERTY(SpaceRoot);
    MORVEK_PROPERTY(CrabRoot);
    MORVEK_PROPERTY(CrabBody);
    MORVEK_PROPERTY(Eyes);
}
