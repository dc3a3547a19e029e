/*
 * Runs the shift as a small clock-driven state machine. A request raises ShiftCount; a full one
 * then goes through Begin, which shows the overlay and restarts Clock, while a lesser one only
 * asks the pixel look for a flash. From there the core ticker drives TickShift, which advances
 * Clock, bridges scene changes and ends the shift, and the overlay reads the result through
 * GetEnvelope. The ticker is registered in Initialize; without it a started shift would stay
 * active.
 */
#include "Overlays/MorvekDreamShift.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "Overlays/MorvekDreamShiftOverlay.h"
#include "Overlays/MorvekFxCues.h"
#include "Overlays/MorvekPixelLook.h"
#include "Props/MorvekPropBrokenGlass.h"

#include "Core/Math/MathUtility.h"
#include "Core/Ticker.h"

MORVEK_IMPLEMENT_CLASS(UMorvekDreamShift, CLASS_None)
{
    MORVEK_PROPERTY(Seconds);
    MORVEK_PROPERTY(Darken);
    MORVEK_PROPERTY(Flash);
    MORVEK_PROPERTY(RibbonBrightness);
    MORVEK_PROPERTY(RibbonWiggle);
    MORVEK_PROPERTY(RibbonTurnRate);
    MORVEK_PROPERTY(BridgeWindowSeconds);
    MORVEK_PROPERTY(FallbackCue);
}

namespace
{
const FName ShiftCue("reality_dream_shift");
}

UMorvekDreamShift::UMorvekDreamShift() = default;

UMorvekDreamShift* UMorvekDreamShift::Get(const UObject* WorldContext)
{
    return GetGameInstanceSubsystem<UMorvekDreamShift>(WorldContext);
}

void UMorvekDreamShift::PlayShift(const UObject* WorldContext, float InStrength, bool bFull, bool bCrack)
{
    if (UMorvekDreamShift* Shift = Get(WorldContext))
        Shift->RequestShift(InStrength, bFull, bCrack);
}

void UMorvekDreamShift::PlayShiftWithCrack(const UObject* WorldContext, float InStrength)
{
    if (UMorvekDreamShift* Shift = Get(WorldContext))
    {
        // Counted before Begin, because Begin mixes ShiftCount into the ribbon seed.
        ++Shift->ShiftCount;
        Shift->Begin(InStrength, true);
    }
}

void UMorvekDreamShift::RequestShift(float InStrength, bool bFull, bool bCrack)
{
    ++ShiftCount;
    if (bFull)
        Begin(InStrength, bCrack);
    else if (UMorvekPixelLook* Look = UMorvekPixelLook::Get(this))
        Look->Flash(FMath::Clamp(InStrength, 0.05f, 1.5f) * 0.012f, 0.45f);
    PlaySound();
}

void UMorvekDreamShift::PlaySound()
{
    // Play reports nothing back, so the cue's play count before and after tells whether it
    // sounded; an unchanged count brings in the fallback.
    const int32 Before = FMorvekFxCues::GetPlayCount(this, ShiftCue);
    FMorvekFxCues::Play(this, ShiftCue);
    if (FMorvekFxCues::GetPlayCount(this, ShiftCue) == Before && !FallbackCue.IsNone())
        FMorvekFxCues::Play(this, FallbackCue);   // missing, cooling down or silent
}

void UMorvekDreamShift::Begin(float InStrength, bool bCrack)
{
    EnsureOverlay();
    Clock = 0.0f;
    bActive = true;
    Strength = FMath::Clamp(InStrength, 0.05f, 1.5f);
    // A draw of 32767 gives 10000, so the result is capped at 9999. The count then moves the seed
    // by 7919 per request, so two neighbouring requests that draw the same number still differ.
    const int32 R = std::min(int32(float(FMath::Rand15()) / 32767.0f * 10000.0f), 9999);
    RibbonSeed = R + ShiftCount * 7919;
    if (UMorvekPixelLook* Look = UMorvekPixelLook::Get(this))
    {
        Look->Flash(Strength * 0.012f, 0.45f);
        Look->FovPunch(Strength * 3.0f, 0.35f);
    }
    if (bCrack)
        AMorvekPropBrokenGlass::SpawnEdgeGlass(this, Strength * 0.4f + 0.45f, std::min(Strength, 1.0f) * 0.08f + 0.16f);
}

float UMorvekDreamShift::GetLength() const
{
    // With Seconds 0.8, strength 1 gives 0.8 s and 0.05 gives 0.496 s; strength above 1 adds no
    // length.
    return std::max(Seconds, 0.1f) * (0.6f + 0.4f * FMath::Clamp(Strength, 0.0f, 1.0f));
}

float UMorvekDreamShift::GetEnvelope() const
{
    if (!bActive)
        return 0.0f;
    if (bBridging)
        return 1.0f;
    if (Clock < 0.05f)
        return Clock * 20.0f;
    const float L = GetLength();
    if (Clock < 0.3f * L)
        return 1.0f;
    // At Seconds 0.8 and strength 1 the fade runs from 0.24 s to 0.8 s; at 0.52 s X is 0.5 and so
    // is the envelope.
    const float X = FMath::Clamp((Clock - 0.3f * L) / std::max(0.7f * L, 0.01f), 0.0f, 1.0f);
    return 1.0f - X * X * (3.0f - 2.0f * X);
}

bool UMorvekDreamShift::TickShift(float DeltaTime)
{
    if (!bActive)
        return true;
    const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    const bool bTransitioning = Flow && Flow->IsTransitioning();
    const float L = GetLength();
    // A long frame counts as 0.1 s at most, so a hitch uses up little of the shift.
    const float Dt = FMath::Clamp(DeltaTime, 0.0f, 0.1f);
    // The clock still runs while bridging, which keeps the overlay's streaks and ribbons moving
    // although the envelope stays at 1.
    if (bBridging)
    {
        if (bTransitioning)
            Clock += Dt;
        else
        {
            bBridging = false;
            Clock = 0.3f * L;   // resume where the fade-out begins
        }
    }
    else if (bTransitioning && Clock <= BridgeWindowSeconds)
        bBridging = true;
    else
    {
        Clock += Dt;
        if (Clock >= L)
        {
            bActive = false;
            if (const std::shared_ptr<SMorvekDreamShiftOverlay> Overlay = GetOverlay())
                Overlay->HoldPictures(false);
        }
    }
    return true;
}

void UMorvekDreamShift::EnsureOverlay()
{
    OverlayHost.Show<SMorvekDreamShiftOverlay>(this, ZOrder);
    if (const std::shared_ptr<SMorvekDreamShiftOverlay> Overlay = GetOverlay())
        Overlay->HoldPictures(true);
}

std::shared_ptr<SMorvekDreamShiftOverlay> UMorvekDreamShift::GetOverlay() const
{
    return OverlayHost.Get<SMorvekDreamShiftOverlay>();
}

void UMorvekDreamShift::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    OverlayHost.StartTicking(FTickerDelegate::CreateUObject(this, &UMorvekDreamShift::TickShift));
}

void UMorvekDreamShift::Deinitialize()
{
    OverlayHost.Stop();
    Super::Deinitialize();
}
