#pragma once
// UMorvekDreamShift: the full-screen beat that signals a change of reality. A shift darkens the
// screen, bursts horizontal light streaks and the turning ribbons over it, flashes, punches the
// field of view, may crack the screen's edge, and plays its sound. Its length is
// Seconds x (0.6 + 0.4 x strength): full to 30 %, then fading out. A scene change that begins
// within BridgeWindowSeconds of the shift's start is bridged: the shift holds at full veil until
// the change is over and then fades out, so the change happens behind it.
// SMorvekDreamShiftOverlay paints it above every other overlay (z-order 10001).
// Game thread only.

#include "CoreMinimal.h"
#include "Overlays/MorvekOverlayHost.h"
#include "Framework/GameInstanceSubsystem.h"

#include <memory>

class SMorvekDreamShiftOverlay;

class UMorvekDreamShift : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekDreamShift, UGameInstanceSubsystem)
public:
    static constexpr int32 ZOrder = 10001;

    UMorvekDreamShift();

    [[nodiscard]] static UMorvekDreamShift* Get(const UObject* WorldContext);

    // Counts the request; bFull plays a whole shift (with an edge crack when bCrack), otherwise
    // only a small colour split. Both play "reality_dream_shift", or FallbackCue when that plays
    // nothing.
    static void PlayShift(const UObject* WorldContext, float InStrength, bool bFull, bool bCrack);
    // Counts and plays a whole shift with an edge crack, without sound.
    static void PlayShiftWithCrack(const UObject* WorldContext, float InStrength);

    void RequestShift(float InStrength, bool bFull, bool bCrack);
    // Starts a shift at Clock 0 with a new seed, whatever runs (does not count it).
    void Begin(float InStrength, bool bCrack);
    // One frame (the core ticker calls it); always true.
    bool TickShift(float DeltaTime);

    // Max(Seconds, 0.1) x (0.6 + 0.4 x strength limited to 0..1).
    [[nodiscard]] float GetLength() const;
    // 0 idle, 1 while bridging; rises over 0.05 s, holds to 30 % of the length, then eases out.
    [[nodiscard]] float GetEnvelope() const;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // ---- Reflected ----
    float Seconds = 0.8f;             // base length (at least 0.1 where used)
    float Darken = 0.55f;             // veil opacity at full envelope and strength 1
    float Flash = 0.65f;              // opening flash at strength 1
    float RibbonBrightness = 0.9f;
    float RibbonWiggle = 0.9f;
    float RibbonTurnRate = 2.5f;      // ribbon time per second of the shift
    float BridgeWindowSeconds = 1.5f;
    FName FallbackCue = FName("reality_cut_full");

    // ---- Run-time state ----
    bool bActive = false;
    bool bBridging = false;
    float Clock = 1000.0f;            // seconds since the shift began
    float Strength = 1.0f;            // 0.05..1.5
    int32 RibbonSeed = 0;
    int32 ShiftCount = 0;             // every request

    [[nodiscard]] std::shared_ptr<SMorvekDreamShiftOverlay> GetOverlay() const;

private:
    void EnsureOverlay();
    void PlaySound();

    FMorvekOverlayHost OverlayHost;
};
