#pragma once
// SMorvekUIHUD: the in-play heads-up display at z-order 10: the player's health bar with its ghost
// part, twinkles, moon gauge and "Recovering", the toast, the dream vignette, the boss bar with
// its damage trail, phase notches, posture line and PARRY prompt, the defence outcome word with
// the screen shake, the Show hitboxes overlay and the 3D crosshair. Painted in code every frame:
// on the kit's 384 x 216 pixel canvas when the UI kit is present, else with plain boxes and engine
// text in local units (1920 x 1080). Takes no input.
//
// Clocks: the UI clock (platform seconds, runs while paused) drives every animation except the
// outcome word and the shake, which run on the player's world time (they stop while paused). The
// UI director writes TrackedPlayer, FlowService, TwinkleCount and the toast; it and the dialogue
// box read BossBarRect, bBossBarShown, BossBarVisibility, BossBarTopBlend, WebBarBottom, HudLeft
// and PaintScale. Files: MorvekUIHUD.cpp (frame, player state), MorvekUIHUDBossBar.cpp,
// MorvekUIHUDCombat.cpp (outcome word, shake, crosshair), MorvekUIHUDHitboxes.cpp. Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/Box2f.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"
#include "Core/Math/Vector2f.h"
#include "Player/DefenseOutcome.h"
#include "Slate/LeafWidget.h"

#include <vector>

class AMorvekBoss;
class AMorvekPlayerCharacter;
class APlayerController;
class FMorvekUIKit;
class FMorvekUIPainter;
class FMorvekUIPixelCanvas;
class UMorvekFlowSubsystem;
struct FLinearColor;
struct FSlateFontInfo;

class SMorvekUIHUD : public SLeafWidget
{
public:
    explicit SMorvekUIHUD(UMorvekFlowSubsystem* InFlow);

    FString BossName = "MORVEK, THE QUILLOW";
    float BossBarRangeCm = 3200.f;
    float OutcomeWordSeconds = 0.9f;
    int32 HudLeft = 4;                  // art pixels
    int32 HudTop = 3;
    int32 BossBarBottomMargin = 5;
    int32 BossBarGap = 6;
    int32 BossBarTopMargin = 5;
    float BossBarMoveRate = 3.f;        // blend per second
    float BossBarTopHoldSeconds = 2.5f;
    int32 TwinkleCount = 0;
    TWeakObjectPtr<AMorvekPlayerCharacter> TrackedPlayer;
    TWeakObjectPtr<UMorvekFlowSubsystem> FlowService;
    // A toast shows while the text is not empty for 2.2 s from ToastTime (UI clock); see ShowToast.
    FString ToastText;
    double ToastTime = -1000.0;

    mutable double LastPaintTime = 0.0;
    mutable float LastSecureHP = -1.f;
    mutable double StruckTime = -1000.0;
    mutable int32 LastTwinkleCount = 0;
    mutable double TwinkleRiseTime = -1000.0;
    mutable float BossBarVisibility = 0.f;
    mutable float BossTrailShare = 1.f;
    mutable float BossBarTopBlend = 0.f;   // 0 at the bottom, 1 at the top
    mutable bool bBossBarAtTop = false;    // the top flag: the bar is sent to the top
    mutable double BossBarHoldUntil = -1000.0;
    mutable float WebTrailShare = 1.f;
    mutable float WebLastHealth = 1.f;
    mutable double WebDrainHoldTime = 0.0;
    mutable double WebBarStartTime = -1.0;
    mutable float WebBarBottom = 0.f;      // local units; 0 unless a web style painted this frame
    mutable bool bBossBarShown = false;
    mutable FBox2f BossBarRect;
    mutable float PaintScale = 1.f;
    mutable int32 HitboxOutlines = 0;      // polylines drawn this frame
    mutable int32 HitboxZones = 0;         // attack zones drawn this frame
    mutable int32 HitboxBodies = 0;        // body outlines (capsules, the player's cross) drawn this frame
    mutable int32 HitboxSwordBoxes = 0;    // sword boxes drawn since the HUD was made

    // A new player: forget the health and boss-bar memory of the last one.
    void ResetPlayerState();
    // Shows Text as the toast from Now (UI clock), restarting its 2.2 s.
    void ShowToast(const FString& Text, double Now);

    // ---- Numbers the painting uses (also for tests) ----
    // Pixels of the 80-pixel health bar: filled (secure) and the end of the ghost span.
    static void HealthBarPixels(float MaxHP, float SecureHP, float GhostHP, bool bDead, int32& OutFilled, int32& OutGhostEnd);
    // Pixels of the 166-pixel boss bar: filled and the end of the damage trail.
    static void BossBarPixels(float Share, float TrailShare, int32& OutFilled, int32& OutTrailEnd);
    // Toast opacity A seconds after it was set: in over 0.12 s, out between 1.6 s and 2.2 s; 0 outside.
    [[nodiscard]] static float ToastAlpha(double A);
    // Strength of the outcome word T seconds (world time) into a word of D seconds.
    [[nodiscard]] static float OutcomeWordStrength(float T, float D);
    // Shake amplitude in local units T seconds after an outcome: 3 Perfect, 4 Guarded, 10 Hit, fading
    // over 0.3 s; 0 for the other outcomes and outside 0..0.3 s.
    [[nodiscard]] static float ShakeAmplitude(EDefenseOutcome Outcome, float T);
    // Moon gauge picture index (0..16) of a super gauge share.
    [[nodiscard]] static int32 MoonGaugeIndex(float Gauge);
    // Finds the first boss that is neither harmless nor dead, eases the bar's visibility and trail
    // over Dt seconds; true when there is a boss and the bar is visible. OutShare is its health share.
    bool FindBossActor(float Dt, AMorvekBoss*& OutBoss, float& OutShare) const;
    // Moves BossBarTopBlend toward the top flag at BossBarMoveRate over Dt; returns the bar's
    // strength (full at either end, 0 halfway).
    float StepBossBarBlend(float Dt) const;

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;
    FVector2D ComputeDesiredSize(float) const override { return FVector2D(1920.0, 1080.0); }

private:
    // ---- MorvekUIHUD.cpp ----
    void PaintToast(FMorvekUIPixelCanvas& Canvas, double Now) const;
    void PaintDreamVignette(FMorvekUIPixelCanvas& Canvas, double Now, bool bReduced) const;
    void UpdateStruckTime(float SecureHP, double Now) const;
    void PaintPlayerState(FMorvekUIPixelCanvas& Canvas, double Now, bool bReduced) const;
    void PaintPlayerStateFallback(FMorvekUIPainter& Painter, double Now) const;

    // ---- MorvekUIHUDBossBar.cpp ----
    void PaintBossBar(FMorvekUIPixelCanvas& Canvas, double Now, float Dt) const;
    void UpdateBossBarTop(const FMorvekUIPixelCanvas& Canvas, const AMorvekBoss& Boss, double Now, int32 BarTopLocal) const;
    void PaintBossStateFallback(FMorvekUIPainter& Painter, const FVector2f& Size, double Now, float Dt) const;
    void PaintParryPrompt(FMorvekUIPixelCanvas& Canvas, const AMorvekBoss& Boss, double Now) const;
    // The web bar on a 480 x 270 canvas (the 384 canvas Small gives its place under the player
    // cluster); returns the bar's rectangle in local units.
    FBox2f PaintWebBossBar(FMorvekUIPixelCanvas& Canvas, const FMorvekUIPixelCanvas& Small, const AMorvekBoss& Boss, float Share, bool bTop,
                           float Strength, double Now, float Dt, bool bOurLettering) const;

    // ---- MorvekUIHUDCombat.cpp ----
    void PaintOutcomeWord(FMorvekUIPainter& Painter, const FVector2f& Size, float WorldTime) const;
    FVector2f DrawOutcomeText(FMorvekUIPainter& Painter, const FVector2f& Centre, std::string_view Word, float PixelFactor,
                              const FSlateFontInfo& FallbackFont, const FLinearColor& Colour) const;
    [[nodiscard]] FVector2f ComputeShakeOffset(float WorldTime, double Now) const;
    void PaintCrosshair(FMorvekUIPainter& Painter, const FVector2f& Size) const;

    // ---- MorvekUIHUDHitboxes.cpp ----
    void PaintHitboxes(FMorvekUIPainter& Painter) const;
    bool DrawWorldPolyline(FMorvekUIPainter& Painter, const std::vector<FVector>& Points, const FLinearColor& Colour, bool bClosed) const;
    bool DrawCapsuleOutline(FMorvekUIPainter& Painter, const FVector& Centre, float Radius, float HalfHeight, const FLinearColor& Colour) const;
    bool DrawWorldCircle(FMorvekUIPainter& Painter, const FVector& Centre, float Radius, float Z, const FLinearColor& Colour) const;
    void PaintBossZones(FMorvekUIPainter& Painter, const AMorvekBoss& Boss, bool bSideView) const;

    // The kit when the flow has one whose pictures were found; else null.
    [[nodiscard]] FMorvekUIKit* GetPresentKit() const;
    // The player's controller's projection of World into the widget's local units (false behind
    // the camera or without a controller and camera).
    bool ProjectToLocal(const FVector& World, FVector2f& OutLocal) const;

    mutable FVector HitboxRight = FVector(0.0, 1.0, 0.0);   // the camera's right vector this frame
    mutable FVector2f ScreenSize = FVector2f(1920.f, 1080.f);   // device pixels of the last paint
};
