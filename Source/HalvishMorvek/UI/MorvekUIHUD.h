#pragma once
// SMorvekUIHUD: the in-play heads-up display at z-order 10: the player's health segments with
// their ghost part, the struck flash and "RECOVERING", and the boss bar with its damage trail and
// posture line. Painted in code every frame in local units (1920 x 1080); takes no input.
//
// Clocks: the UI clock (platform seconds, runs while paused) drives every animation here. The UI
// director writes TrackedPlayer, FlowService and TwinkleCount; it and the dialogue box read
// BossBarRect, bBossBarShown, BossBarVisibility, BossBarTopBlend and WebBarBottom. Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/Box2f.h"
#include "Core/Math/Vector2f.h"
#include "Slate/LeafWidget.h"

class AMorvekBoss;
class AMorvekPlayerCharacter;
class FMorvekUIPainter;
class UMorvekFlowSubsystem;

class SMorvekUIHUD : public SLeafWidget
{
public:
    explicit SMorvekUIHUD(UMorvekFlowSubsystem* InFlow);

    FString BossName = "MORVEK, THE QUILLOW";
    float BossBarRangeCm = 3200.f;
    int32 HudLeft = 4;
    int32 HudTop = 3;
    int32 TwinkleCount = 0;
    TWeakObjectPtr<AMorvekPlayerCharacter> TrackedPlayer;
    TWeakObjectPtr<UMorvekFlowSubsystem> FlowService;
    FString ToastText;
    double ToastTime = -1000.0;

    mutable double LastPaintTime = 0.0;
    mutable float LastSecureHP = -1.f;
    mutable double StruckTime = -1000.0;
    mutable float BossBarVisibility = 0.f;
    mutable float BossTrailShare = 1.f;
    mutable float BossBarTopBlend = 0.f;
    mutable float WebBarBottom = 0.f;
    mutable bool bBossBarShown = false;
    mutable FBox2f BossBarRect;
    mutable float PaintScale = 1.f;

    // A new player: forget the health and boss-bar memory of the last one.
    void ResetPlayerState();

    // ---- Numbers the painting uses (also for tests) ----
    // Pixels of the 80-pixel health bar: filled (secure) and the end of the ghost span.
    static void HealthBarPixels(float MaxHP, float SecureHP, float GhostHP, bool bDead, int32& OutFilled, int32& OutGhostEnd);
    // Finds the first boss that is neither harmless nor dead, eases the bar's visibility and trail
    // over Dt seconds; true when there is a boss and the bar is visible. OutShare is its health share.
    bool FindBossActor(float Dt, AMorvekBoss*& OutBoss, float& OutShare) const;

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;
    FVector2D ComputeDesiredSize(float) const override { return FVector2D(1920.0, 1080.0); }

private:
    void PaintPlayerStateFallback(FMorvekUIPainter& Painter, double Now) const;
    void PaintBossStateFallback(FMorvekUIPainter& Painter, const FVector2f& Size, double Now, float Dt) const;
};
