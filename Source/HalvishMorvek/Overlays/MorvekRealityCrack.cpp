/*
 * Turns a request for a crack into glass, sound and a set of randomly wandering lines. The static
 * calls find the subsystem and forward to the two makers; both run BeginCrack first, because it
 * resets the clock, limits the times, measures the aspect and raises CrackCount, which they then
 * read. The ticker moves Clock forward, and growth and fade are worked out from Clock whenever the
 * overlay asks. There is one set of Lines, so a new crack replaces the lines of the one still
 * showing, and an empty set means idle.
 */
#include "Overlays/MorvekRealityCrack.h"

#include "Overlays/MorvekFxCues.h"
#include "Overlays/MorvekRealityCrackOverlay.h"
#include "Props/MorvekPropBrokenGlass.h"
#include "Scenes/MorvekGameViewport.h"

#include "Core/Math/MathUtility.h"
#include "Core/Ticker.h"

#include <bit>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(UMorvekRealityCrack, CLASS_None)
{
    MORVEK_PROPERTY(FadeSeconds);
    MORVEK_PROPERTY(bDrawLines);
}

namespace
{
constexpr float TwoPi = 6.2831853f;
}

UMorvekRealityCrack::UMorvekRealityCrack() = default;

UMorvekRealityCrack* UMorvekRealityCrack::Get(const UObject* WorldContext)
{
    return GetGameInstanceSubsystem<UMorvekRealityCrack>(WorldContext);
}

void UMorvekRealityCrack::CrackSingle(const UObject* WorldContext, FVector2D ScreenPoint, float InGrowSeconds,
                                      float InHoldSeconds, bool bOnTop, bool bSound)
{
    if (UMorvekRealityCrack* Crack = Get(WorldContext))
        Crack->MakeSingleCrack(WorldContext, ScreenPoint, InGrowSeconds, InHoldSeconds, bOnTop, bSound);
}

void UMorvekRealityCrack::CrackScreen(const UObject* WorldContext, float InGrowSeconds, float InHoldSeconds, bool bOnTop,
                                      bool bSound)
{
    if (UMorvekRealityCrack* Crack = Get(WorldContext))
        Crack->MakeScreenCrack(WorldContext, InGrowSeconds, InHoldSeconds, bOnTop, bSound);
}

float UMorvekRealityCrack::Draw(uint32& State)
{
    // The unsigned product wraps modulo 2^32, which the generator relies on.
    State = State * 196314165u + 907633515u;
    // The top 23 bits become the mantissa of a float in [1, 2), so the result is at least 0 and
    // stays below 1. Top bits 0x400000, for example, read as 1.5 and give 0.5.
    return std::bit_cast<float>(0x3F800000u | (State >> 9)) - 1.0f;
}

void UMorvekRealityCrack::AddWalkLine(uint32& State, const FVector2f& Start, float StartAngle, float Length, int32 Segments,
                                      float InWidth, float InDelay, float Jitter)
{
    FMorvekCrackLine Line;
    Line.Delay = InDelay;
    Line.Width = InWidth;
    // A negative count must not reach size_t, where it would become a huge reservation. With no
    // segments the line keeps its start point alone, and the overlay skips it.
    Line.Points.reserve(size_t(std::max(Segments, 0)) + 1);
    Line.Points.push_back(Start);
    float Angle = StartAngle;
    const float Step = Length / float(std::max(Segments, 1));
    FVector2f At = Start;
    for (int32 I = 0; I < Segments; ++I)
    {
        const float Turn = Draw(State);
        // The turn lies within Jitter radians either way and adds to the previous angle, so the
        // line wanders instead of shaking about StartAngle. A draw of 0.75 with Jitter 0.3 turns
        // it by +0.15.
        Angle = float(double(Angle) + (double(Turn) * 2.0 - 1.0) * double(Jitter));
        // Each segment is 0.7 to 1.3 steps long, so Length is the average path length, not the
        // distance reached.
        const float Factor = 0.7f + 0.6f * Draw(State);
        At = FVector2f(At.X + std::cos(Angle) * Step * Factor, At.Y + std::sin(Angle) * Step * Factor);
        Line.Points.push_back(At);
    }
    Lines.push_back(std::move(Line));
}

void UMorvekRealityCrack::BeginCrack(float InGrowSeconds, float InHoldSeconds, bool bOnTop)
{
    EnsureOverlay(bOnTop ? ZOrderAboveUI : ZOrderBelowUI);
    Lines.clear();
    Clock = 0.0f;
    Aspect = 16.0f / 9.0f;
    // The floor of 0.05 s keeps GetGrowth's division sound when a caller passes zero or a negative
    // time.
    GrowSeconds = InGrowSeconds > 0.05f ? InGrowSeconds : 0.05f;
    HoldSeconds = InHoldSeconds > 0.0f ? InHoldSeconds : 0.0f;
    if (FMorvekGameViewport::Exists())
    {
        const FIntPoint Size = FMorvekGameViewport::GetSize();
        // A viewport without a usable height leaves the 16:9 value set above.
        if (Size.Y > 1)
            Aspect = float(Size.X) / float(Size.Y);
    }
    // Raised before the makers build their seed, so the first crack after start-up uses 1: 2020
    // for a single crack, 1040 for a screen crack.
    ++CrackCount;
}

void UMorvekRealityCrack::MakeSingleCrack(const UObject* WorldContext, FVector2D ScreenPoint, float InGrowSeconds,
                                          float InHoldSeconds, bool bOnTop, bool bSound)
{
    BeginCrack(InGrowSeconds, InHoldSeconds, bOnTop);
    const FVector2D P(FMath::Clamp(ScreenPoint.X, 0.0, 1.0), FMath::Clamp(ScreenPoint.Y, 0.0, 1.0));
    // Uses the limited times rather than the arguments, so the glass is given the same life as the
    // lines: 0.5 + 0.8 + 0.35 = 1.65 s for a growth of 0.5 and a hold of 0.8.
    AMorvekPropBrokenGlass::SpawnGlass(WorldContext, GrowSeconds + HoldSeconds + FadeSeconds, P, 0.15f);

    uint32 State = uint32(CrackCount) * 17u + 2003u;
    // Scaling x by the aspect makes one unit equally long on both axes, so angles and lengths are
    // not stretched. At 16:9 the screen centre becomes (0.889, 0.5).
    const FVector2f Z(float(P.X) * Aspect, float(P.Y));
    FVector2f Ring[9];
    for (int32 I = 0; I < 9; ++I)
    {
        // Separate declarators are evaluated left to right. As arguments of one call the draws
        // could run in any order, and the same seed could give different lines.
        const float D1 = Draw(State), D2 = Draw(State), D3 = Draw(State), D4 = Draw(State);
        // Arms stand 40 degrees apart and shift by at most 12, so neighbours start at least 16
        // degrees apart and keep their order around the star.
        const float Angle = float(I) * TwoPi / 9.0f + (D1 * 3.7699115f - 1.8849558f) / 9.0f;   // +-pi/15
        AddWalkLine(State, Z, Angle, 0.12f + 0.18f * D4, 6, 2.0f + 1.2f * D3, 0.25f * D2, 0.3f);
        const float E = Draw(State);
        const float R = 0.035f + 0.02f * E;
        Ring[I] = FVector2f(Z.X + std::cos(Angle) * R, Z.Y + std::sin(Angle) * R);
    }
    for (int32 I = 0; I < 9; ++I)
    {
        // About three in four chords between neighbouring arms are kept, which leaves a broken
        // ring; the modulo below joins the last arm to the first.
        if (Draw(State) >= 0.75f)
            continue;
        FMorvekCrackLine Line;
        Line.Points = {Ring[I], Ring[(I + 1) % 9]};
        Line.Delay = 0.35f;
        Line.Width = 1.6f;
        Lines.push_back(std::move(Line));
    }
    if (bSound)
        FMorvekFxCues::Play(this, "breakout_crack_single");
}

void UMorvekRealityCrack::MakeScreenCrack(const UObject* WorldContext, float InGrowSeconds, float InHoldSeconds, bool bOnTop,
                                          bool bSound)
{
    BeginCrack(InGrowSeconds, InHoldSeconds, bOnTop);
    // These two numbers do not come from State, so the glass centre may differ between runs even
    // where the crack lines repeat.
    const float U1 = float(FMath::Rand15()) / 32767.0f;
    const float U2 = float(FMath::Rand15()) / 32767.0f;
    const FVector2D GlassCentre(0.5 + U2 * 0.16 - 0.08, 0.5 + U1 * 0.12 - 0.06);
    if (AMorvekPropBrokenGlass* Glass =
            AMorvekPropBrokenGlass::SpawnGlass(WorldContext, HoldSeconds + GrowSeconds + FadeSeconds, GlassCentre, 0.47619048f))
        Glass->SetEdgeOnly();

    uint32 State = uint32(CrackCount) * 31u + 1009u;
    const float A = Aspect;
    // Corners come first, since the length rule below tells them by index; then two points on the
    // top edge, two on the bottom and one on each side.
    const FVector2f Starts[10] = {{0.0f, 0.0f},      {A, 0.0f},          {0.0f, 1.0f},       {A, 1.0f},
                                  {0.3f * A, 0.0f},  {0.72f * A, 0.0f},  {0.24f * A, 1.0f},  {0.66f * A, 1.0f},
                                  {0.0f, 0.42f},     {A, 0.58f}};
    for (int32 I = 0; I < 10; ++I)
    {
        const FVector2f S = Starts[I];
        const float D1 = Draw(State), D2 = Draw(State), D3 = Draw(State), D4 = Draw(State);
        // Aims at the middle of the screen, give or take 0.45 radians. From the top left corner at
        // 16:9 the direction before the shift is atan2(0.5, 0.889), about 0.51.
        const float Base = std::atan2(0.5f - S.Y, 0.5f * A - S.X) + (0.9f * D1 - 0.45f);
        const float Length = I <= 3 ? 0.325f + 0.2f * D2 : 0.26f + 0.16f * D2;
        const float Delay = 0.35f * D3;
        AddWalkLine(State, S, Base, Length, 7, 2.2f + 1.2f * D4, Delay, 0.38f);
        // Taken as a copy because the next AddWalkLine appends to Lines, which may move its
        // elements. Index 3 exists because a walk of 7 segments has 8 points.
        const FVector2f Fork = Lines.back().Points[3];
        const float Side = Draw(State) >= 0.5f ? 1.0f : -1.0f;
        const float Turn = Side * (0.5f + 0.4f * Draw(State));
        AddWalkLine(State, Fork, Base + Turn, 0.45f * Length, 4, 1.6f, std::min(Delay + 0.3f, 0.8f), 0.4f);
    }
    if (bSound)
        FMorvekFxCues::Play(this, "breakout_crack");
}

float UMorvekRealityCrack::GetFade() const
{
    if (Clock < GrowSeconds + HoldSeconds)
        return 1.0f;
    // The floor on the divisor covers a FadeSeconds of 0. With 0.5 growth, 0.8 hold and 0.35 fade,
    // a Clock of 1.475 gives 0.5.
    return 1.0f - FMath::Clamp((Clock - GrowSeconds - HoldSeconds) / std::max(FadeSeconds, 0.01f), 0.0f, 1.0f);
}

float UMorvekRealityCrack::GetGrowth() const
{
    return GrowSeconds > 0.0f ? FMath::Clamp(Clock / GrowSeconds, 0.0f, 1.0f) : 1.0f;
}

bool UMorvekRealityCrack::TickCrack(float DeltaTime)
{
    // Returning true keeps the ticker calling, so a later crack needs no new registration.
    if (Lines.empty())
        return true;
    // A long frame moves the crack by at most 0.1 s, so a hitch cannot swallow the whole
    // animation.
    Clock += FMath::Clamp(DeltaTime, 0.0f, 0.1f);
    if (Clock >= GrowSeconds + HoldSeconds + FadeSeconds)
        Lines.clear();
    return true;
}

void UMorvekRealityCrack::EnsureOverlay(int32 ZOrder)
{
    OverlayHost.Show<SMorvekRealityCrackOverlay>(this, ZOrder);
}

std::shared_ptr<SMorvekRealityCrackOverlay> UMorvekRealityCrack::GetOverlay() const
{
    return OverlayHost.Get<SMorvekRealityCrackOverlay>();
}

void UMorvekRealityCrack::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    OverlayHost.StartTicking(FTickerDelegate::CreateUObject(this, &UMorvekRealityCrack::TickCrack));
}

void UMorvekRealityCrack::Deinitialize()
{
    // Ticking stops before the base class shuts down, the reverse of the order in Initialize.
    OverlayHost.Stop();
    Super::Deinitialize();
}
