#pragma once
// UMorvekRealityCrack: cracks the picture of the world. CrackSingle puts a star of cracks at a
// screen point; CrackScreen runs cracks in from the edges and corners toward the middle. Each
// crack spawns a broken-glass post-process prop (AMorvekPropBrokenGlass, the visible crack),
// plays its sound and records crack lines that grow over GrowSeconds, hold for HoldSeconds and
// fade over FadeSeconds. SMorvekRealityCrackOverlay draws the lines only when bDrawLines is set;
// it lies at z-order 7 (below the UI), or 70 for a crack asked to lie above the UI.
// The lines are seeded from CrackCount, so the same crack number always gives the same lines.
// Game thread only.

#include "CoreMinimal.h"
#include "Overlays/MorvekOverlayHost.h"
#include "Core/Math/Vector2D.h"
#include "Core/Math/Vector2f.h"
#include "Framework/GameInstanceSubsystem.h"

#include <memory>
#include <vector>

class SMorvekRealityCrackOverlay;

// One crack line: points in aspect units (x 0..Aspect across the screen, y 0..1 down), the share
// of the growth after which it starts, and its weight (at 1080 rows its dark core is 1.6 x Width
// pixels thick).
struct FMorvekCrackLine
{
    std::vector<FVector2f> Points;
    float Delay = 0.0f;
    float Width = 1.0f;
};

class UMorvekRealityCrack : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekRealityCrack, UGameInstanceSubsystem)
public:
    static constexpr int32 ZOrderBelowUI = 7;
    static constexpr int32 ZOrderAboveUI = 70;

    UMorvekRealityCrack();

    [[nodiscard]] static UMorvekRealityCrack* Get(const UObject* WorldContext);

    // ScreenPoint in screen fractions (clamped to 0..1). Nothing without the subsystem.
    static void CrackSingle(const UObject* WorldContext, FVector2D ScreenPoint, float InGrowSeconds, float InHoldSeconds,
                            bool bOnTop, bool bSound);
    static void CrackScreen(const UObject* WorldContext, float InGrowSeconds, float InHoldSeconds, bool bOnTop, bool bSound);

    // The same on this subsystem; WorldContext places the glass prop (none: no prop).
    void MakeSingleCrack(const UObject* WorldContext, FVector2D ScreenPoint, float InGrowSeconds, float InHoldSeconds,
                         bool bOnTop, bool bSound);
    void MakeScreenCrack(const UObject* WorldContext, float InGrowSeconds, float InHoldSeconds, bool bOnTop, bool bSound);

    // One frame (the core ticker calls it); the lines go once the crack has faded. Always true.
    bool TickCrack(float DeltaTime);

    // The crack's fade: 1 until the hold ends, then down to 0 over FadeSeconds.
    [[nodiscard]] float GetFade() const;
    // The crack's growth 0..1.
    [[nodiscard]] float GetGrowth() const;
    [[nodiscard]] bool IsShowing() const { return !Lines.empty() && Clock < GrowSeconds + HoldSeconds + FadeSeconds; }

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // ---- Reflected ----
    float FadeSeconds = 0.35f;   // after the hold; also added to the glass prop's life
    bool bDrawLines = false;     // the overlay draws the lines (by default the glass alone shows)

    // ---- Run-time state (the self-tests read it) ----
    std::vector<FMorvekCrackLine> Lines;
    float Clock = 0.0f;
    float GrowSeconds = 0.5f;
    float HoldSeconds = 0.8f;
    float Aspect = 16.0f / 9.0f;   // viewport width / height at the last crack
    int32 CrackCount = 0;

    [[nodiscard]] std::shared_ptr<SMorvekRealityCrackOverlay> GetOverlay() const;
    [[nodiscard]] int32 GetOverlayZOrder() const { return OverlayHost.GetZOrder(); }

    // Appends a random-walk line of Segments segments from Start (state: the shard fields'
    // generator, advanced by two draws a segment).
    void AddWalkLine(uint32& State, const FVector2f& Start, float StartAngle, float Length, int32 Segments, float InWidth,
                     float InDelay, float Jitter);
    // The generator's next draw in 0..1 (state * 196314165 + 907633515, top 23 bits as a mantissa).
    static float Draw(uint32& State);

private:
    void BeginCrack(float InGrowSeconds, float InHoldSeconds, bool bOnTop);
    void EnsureOverlay(int32 ZOrder);

    FMorvekOverlayHost OverlayHost;
};
