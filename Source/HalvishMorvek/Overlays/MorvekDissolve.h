#pragma once
// UMorvekDissolve: breaks the whole screen apart. Three uses:
// - DissolveScreen: freezes the next rendered frame (no UI), holds it over the screen, runs the
//   caller's world change in the very frame the picture arrives, then shatters the held picture
//   so the changed world shows through;
// - Play: breaks coloured pieces over the live picture;
// - Cover: a solid colour over the screen until the next Play, Stop or frozen frame.
// SMorvekDissolveOverlay (z-order 5) paints it from this state. A screenshot that never comes
// costs at most WaitLimitSeconds before the world change runs as a plain cut. Once per game
// instance, a second after start, one screenshot is taken and thrown away so the capture path is
// warm before the first real dissolve, and the overlay with its shard fields is made then
// ("MorvekNoPreload" skips both).
// Game thread only.

#include "CoreMinimal.h"
#include "Overlays/MorvekOverlayHost.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector2D.h"
#include "Framework/GameInstanceSubsystem.h"

#include <functional>
#include <memory>
#include <vector>

class SMorvekDissolveOverlay;

enum class EMorvekDissolveStyle : uint8
{
    Ash = 0,
    Paper = 1,
    Shards = 2,
    BreakFog = 3,
};
MORVEK_ENUM(EMorvekDissolveStyle, Ash, Paper, Shards, BreakFog)

class UMorvekDissolve : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekDissolve, UGameInstanceSubsystem)
public:
    static constexpr int32 ZOrder = 5;
    static constexpr float WaitLimitSeconds = 0.5f;
    static constexpr float WarmupDelaySeconds = 1.0f;

    UMorvekDissolve();

    [[nodiscard]] static UMorvekDissolve* Get(const UObject* WorldContext);

    // Center is in screen fractions (x right, y down); a non-zero Direction breaks from the line
    // through Center along it instead of from the point. Style: EMorvekDissolveStyle as a byte
    // (other values paint as Ash). Without the subsystem OnWorldChange runs at once.
    static void DissolveScreen(const UObject* WorldContext, float Seconds, FVector2D InCenter, FVector2D InDirection,
                               std::function<void()> OnWorldChange, uint8 InStyle);
    // Pieces in InColor's red, green and blue (its alpha is not used).
    static void Play(const UObject* WorldContext, const FLinearColor& InColor, float Seconds, FVector2D InCenter,
                     FVector2D InDirection, uint8 InStyle);
    static void Cover(const UObject* WorldContext, const FLinearColor& InColor);
    static void Stop(const UObject* WorldContext);
    // Share clamped to 0.02..0.7, used by the next Play or DissolveScreen only.
    static void SetNextCrackShare(const UObject* WorldContext, float Share);

    // The same operations on this subsystem.
    void StartDissolveScreen(float Seconds, FVector2D InCenter, FVector2D InDirection, std::function<void()> OnWorldChange,
                             uint8 InStyle);
    void StartPlay(const FLinearColor& InColor, float Seconds, FVector2D InCenter, FVector2D InDirection, uint8 InStyle);
    void StartCover(const FLinearColor& InColor);
    void StopAll();
    void SetNextCrackShareValue(float Share);

    // Running: Elapsed / Duration (0..1); otherwise 0 under a cover, 1 when idle.
    [[nodiscard]] float GetProgress() const;
    // Ends the frame wait: the listener goes, and the pending world change runs when bRunCallback
    // (it is dropped either way).
    void Finish(bool bRunCallback);
    // The screenshot listener (warm-up and real frames alike).
    void HandleScreenshot(int32 Width, int32 Height, const std::vector<FColor>& Pixels);
    // One frame of the service (the core ticker calls it); always true.
    bool TickDissolve(float DeltaTime);

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // ---- Reflected settings ----
    float SpreadShare = 0.62f;   // Ash: share of the time over which pieces start, centre first
    float Drift = 0.07f;         // Ash: drift in picture heights by the end of a piece's flight
    FLinearColor FogColor = FLinearColor(0.5f, 0.4f, 0.92f, 1.0f);    // BreakFog puffs, first colour
    FLinearColor FogColorB = FLinearColor(0.92f, 0.42f, 0.7f, 1.0f);  // and second (mixed at random)
    float FogStrength = 0.17f;
    float CrackShare = 0.12f;    // Shards: share of the time spent cracking
    bool bFixedEye = false;      // hold the picture at FixedEye instead of its sway
    FVector2D FixedEye = FVector2D(0.0, 0.0);
    FLinearColor EdgeColor = FLinearColor(0.62f, 0.68f, 0.84f, 0.92f);  // Ash seams

    // ---- Run-time state (read by the overlay, the breakout and the self-tests) ----
    std::vector<FColor> FramePixels;   // the frozen frame, BGRA, rows from the top, until the overlay has it
    int32 FrameWidth = 0;
    int32 FrameHeight = 0;
    int32 FrameSerial = 0;             // +1 per frame taken
    FLinearColor Color = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);   // cover and pieces without a picture; alpha 1
    FVector2D Center = FVector2D(0.5, 0.5);
    FVector2D Direction = FVector2D(0.0, 0.0);
    float Duration = 1.2f;
    float Elapsed = 0.0f;
    int32 DissolveCount = 0;           // +1 per Play and DissolveScreen
    bool bCover = false;
    bool bRunning = false;
    bool bHasFrame = false;
    uint8 Style = 0;
    float CrackShareNow = 0.12f;
    float NextCrackShare = -1.0f;      // -1: no override
    bool bWaitingForFrame = false;
    bool bWarmupDone = false;
    bool bWarmupPending = false;
    float WarmupClock = 0.0f;
    float WaitClock = 0.0f;

    [[nodiscard]] bool IsListening() const { return bListening; }
    [[nodiscard]] bool HasPendingWorldChange() const { return bool(PendingWorldChange); }
    [[nodiscard]] std::shared_ptr<SMorvekDissolveOverlay> GetOverlay() const;

private:
    void EnsureOverlay();
    void Listen();
    void StopListening();
    void RequestFrame();
    [[nodiscard]] bool IsWorldAtFullSpeed() const;
    static float ClampDuration(float Seconds) { return Seconds > 0.05f ? Seconds : 0.05f; }
    void TakeCrackShare();

    FMorvekOverlayHost OverlayHost;
    // The screenshot listener: answers to our requests reach HandleScreenshot only while set.
    bool bListening = false;
    std::function<void()> PendingWorldChange;
};
