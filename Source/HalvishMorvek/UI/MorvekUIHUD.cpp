#include "UI/MorvekUIHUD.h"

#include "Boss/MorvekBoss.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "UI/MorvekUIPainter.h"

#include "Core/PlatformTime.h"
#include "Framework/ActorIterator.h"
#include "Framework/World.h"
#include "Slate/Geometry.h"

#include <algorithm>
#include <cmath>

namespace
{
int32 Near(float X)
{
    return int32(std::floor(X + 0.5f));
}

float Smooth01(float X)
{
    X = std::clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}

FLinearColor Hex(int32 Rgb, float A = 1.f)
{
    return FMorvekUIPainter::HexColor(Rgb, A);
}
}

SMorvekUIHUD::SMorvekUIHUD(UMorvekFlowSubsystem* InFlow) : FlowService(InFlow)
{
}

void SMorvekUIHUD::ResetPlayerState()
{
    LastSecureHP = -1.f;
    StruckTime = -1000.0;
    BossBarVisibility = 0.f;
    BossTrailShare = 1.f;
}

void SMorvekUIHUD::HealthBarPixels(float MaxHP, float SecureHP, float GhostHP, bool bDead, int32& OutFilled, int32& OutGhostEnd)
{
    const float M = std::max(MaxHP, 1.f);
    OutFilled = (bDead || SecureHP <= 0.f) ? 0 : std::clamp(Near(80.f * SecureHP / M), 1, 80);
    OutGhostEnd = bDead ? 0 : std::max(OutFilled, std::min(Near(80.f * (SecureHP + GhostHP) / M), 80));
}

bool SMorvekUIHUD::FindBossActor(float Dt, AMorvekBoss*& OutBoss, float& OutShare) const
{
    OutBoss = nullptr;
    OutShare = 1.f;
    const AMorvekPlayerCharacter* P = TrackedPlayer.Get();
    UWorld* World = P ? P->GetWorld() : nullptr;
    if (World)
        for (TActorIterator<AMorvekBoss> It(World); It; ++It)
            if (!It->bHarmless && It->GetState() != EBossState::Dead)
            {
                OutBoss = *It;
                break;
            }
    float Target = 0.f;
    if (OutBoss)
    {
        OutShare = std::clamp(OutBoss->HP / std::max(OutBoss->MaxHP, 1.f), 0.f, 1.f);
        Target = 1.f;
        const UMorvekFlowSubsystem* F = FlowService.Get();
        if ((!F || F->GetCurrentScene() != FName("Boss")) && OutShare >= 0.999f &&
            FVector::Dist(P->GetActorLocation(), OutBoss->GetActorLocation()) >= BossBarRangeCm)
            Target = 0.f;
    }
    const float Diff = Target - BossBarVisibility;
    BossBarVisibility = Diff * Diff < 1e-8f ? Target : BossBarVisibility + std::clamp(Diff, -2.5f * Dt, 2.5f * Dt);
    if (!OutBoss)
    {
        BossTrailShare = 1.f;
        return false;
    }
    if (BossBarVisibility <= 0.01f)
    {
        BossTrailShare = OutShare;
        return false;
    }
    BossTrailShare = OutShare >= BossTrailShare ? OutShare : std::max(BossTrailShare - 0.3f * Dt, OutShare);
    return true;
}

int32 SMorvekUIHUD::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&, FSlateWindowElementList& OutDrawElements,
                            int32 LayerId, const FWidgetStyle&, bool) const
{
    const AMorvekPlayerCharacter* P = TrackedPlayer.Get();
    if (!P || !P->GetWorld())
        return LayerId;
    const double Now = FPlatformTime::Seconds();
    const float Dt = std::clamp(float(Now - LastPaintTime), 0.f, 0.1f);
    LastPaintTime = Now;
    FMorvekUIPainter Painter(OutDrawElements, AllottedGeometry, LayerId);
    PaintScale = AllottedGeometry.Scale;
    bBossBarShown = false;
    // The kit's HUD pictures are not drawn yet: the plain look serves with or without the kit.
    PaintPlayerStateFallback(Painter, Now);
    PaintBossStateFallback(Painter, AllottedGeometry.GetLocalSize(), Now, Dt);
    return Painter.Layer;
}

void SMorvekUIHUD::PaintPlayerStateFallback(FMorvekUIPainter& Painter, double Now) const
{
    const AMorvekPlayerCharacter* Player = TrackedPlayer.Get();
    const UGhostHealthComponent* Health = Player ? Player->Health.Get() : nullptr;
    if (!Health)
        return;
    const float M = std::max(Health->MaxHP, 1.f), S = Health->SecureHP, G = Health->GhostHP;
    const bool bDead = Health->bDead;
    if (LastSecureHP >= 0.f && S < LastSecureHP - 0.01f)
        StruckTime = Now;
    LastSecureHP = S;
    const float Flash = std::pow(1.f - std::clamp(float(Now - StruckTime) * 3.3333f, 0.f, 1.f), 2.f);
    const int32 N = std::clamp(Near(M), 1, 20);
    const float Seg = M / float(N);
    const float Pulse = std::sin(float(std::fmod(Now, 100.0)) * 5.f);

    Painter.DrawGlowBand(FVector2f(73.f + 21.f * N, 62.f), FVector2f(167.f + 21.f * N, 58.f), Hex(0x07050C, 0.7f));
    Painter.DrawDiamond(FVector2f(70.f, 62.f), 20.f, Hex(0x07050C, 0.85f));
    Painter.DrawDiamondOutline(FVector2f(70.f, 62.f), 20.f, Hex(0xD8B161), 1.5f);
    Painter.DrawDiamond(FVector2f(70.f, 62.f), 9.f, bDead ? Hex(0x5A4E6C) : Hex(0xD43A52));
    for (int32 I = 0; I < N; ++I)
    {
        const float X = 106.f + 42.f * I;
        const float Mf = std::clamp((S - I * Seg) / Seg, 0.f, 1.f);
        const float O = std::clamp((S + G - I * Seg) / Seg, 0.f, 1.f);
        const float K = O - Mf;
        Painter.FillBox(FVector2f(X, 50.f), FVector2f(36.f, 24.f), Hex(0x1C1526, 0.94f));
        if (O < 0.5f)
            Painter.DrawPolyline({FVector2f(X + 29.f, 55.f), FVector2f(X + 7.f, 69.f)}, Hex(0x5A4E6C, 0.9f), 1.4f);
        if (Mf > 0.f)
        {
            Painter.DrawGradientV(FVector2f(X, 50.f), FVector2f(36.f * Mf, 24.f), Hex(0xF0647A), Hex(0xD43A52));
            Painter.FillBox(FVector2f(X, 50.f), FVector2f(36.f * Mf, 2.f), Hex(0xFFC2CC, 0.6f));
        }
        if (K > 0.001f)
        {
            const float GX = X + 36.f * Mf;
            Painter.FillBox(FVector2f(GX, 50.f), FVector2f(36.f * K, 24.f), Hex(0x0E2A36, 0.85f));
            Painter.FillBox(FVector2f(GX, 50.f), FVector2f(36.f * K, 24.f), Hex(0x7FE3F5, 0.35f + 0.13f * Pulse));
            Painter.FillBox(FVector2f(GX, 50.f), FVector2f(36.f * K, 2.5f), Hex(0x7FE3F5));
            Painter.FillBox(FVector2f(GX, 71.5f), FVector2f(36.f * K, 2.5f), Hex(0x7FE3F5));
            if (K > 0.5f)
                Painter.DrawDiamond(FVector2f(GX + 18.f * K, 62.f), 4.25f + 1.25f * Pulse, Hex(0x7FE3F5, 0.9f));
        }
        const FLinearColor Outline = Mf >= 0.5f ? Hex(0x8C6F3A, 0.95f) : K > 0.25f ? Hex(0x7FE3F5) : Hex(0x5A4E6C, 0.75f);
        Painter.DrawBoxOutline(FVector2f(X - 1.5f, 48.5f), FVector2f(39.f, 27.f), Outline, 1.5f);
        if (Flash > 0.01f)
            Painter.FillBox(FVector2f(X, 50.f), FVector2f(36.f, 24.f), Hex(0xECEEF6, 0.65f * Flash));
    }
    if (G > 0.01f && !bDead)
        Painter.DrawShadowedLabel("RECOVERING", FMorvekUIPainter::EngineFont(19.f, FName("Medium"), 420), FVector2f(106.f, 84.f),
                                  Hex(0x7FE3F5, 0.75f + 0.2f * Pulse));
}

void SMorvekUIHUD::PaintBossStateFallback(FMorvekUIPainter& Painter, const FVector2f& Size, double Now, float Dt) const
{
    AMorvekBoss* Boss = nullptr;
    float A = 1.f;
    if (!FindBossActor(Dt, Boss, A))
        return;
    // The side view: the bar sits at the top (the 3D view's bottom place comes with the view blend).
    const float F = Smooth01(std::fabs(2.f * BossBarTopBlend - 1.f) * 1.5f);
    const float Base = Painter.Opacity;
    Painter.Opacity = Base * BossBarVisibility * F;
    const float Wl = Size.X;
    const float L = std::min(Wl - 200.f, 880.f), X = Wl * 0.5f - L * 0.5f, Y = 104.f;
    const float Lf = std::sin(float(std::fmod(Now, 100.0)) * 14.f);
    Painter.DrawGlowBand(FVector2f(Wl * 0.5f, Y - 6.f), FVector2f(L * 0.5f + 150.f, 66.f), Hex(0x07050C, 0.46f));
    const FSlateFontInfo NameFont = FMorvekUIPainter::GameFont(21.f, 260);
    const FVector2f NameSize = Painter.DrawShadowedLabel(BossName, NameFont, FVector2f(Wl * 0.5f, Y - 30.f), Hex(0xECEEF6), 0.5f, 0.5f);
    Painter.DrawDiamond(FVector2f(Wl * 0.5f - (NameSize.X * 0.5f + 26.f), Y - 30.f), 4.f, Hex(0xD8B161));
    Painter.DrawDiamond(FVector2f(Wl * 0.5f + (NameSize.X * 0.5f + 26.f), Y - 30.f), 4.f, Hex(0xD8B161));
    Painter.FillBox(FVector2f(X, Y), FVector2f(L, 12.f), Hex(0x1C1526, 0.92f));
    if (BossTrailShare > A)
        Painter.FillBox(FVector2f(X + L * A, Y), FVector2f(L * (BossTrailShare - A), 12.f), Hex(0xD8B161, 0.95f));
    if (A > 0.f)
    {
        Painter.DrawGradientH(FVector2f(X, Y), FVector2f(L * A, 12.f), Hex(0xB7A2EA), Hex(0xECEEF6));
        Painter.FillBox(FVector2f(X, Y), FVector2f(L * A, 2.f), FLinearColor(1.f, 1.f, 1.f, 0.55f));
    }
    Painter.DrawBoxOutline(FVector2f(X - 3.f, Y - 3.f), FVector2f(L + 6.f, 18.f), Hex(0x8C6F3A), 1.f);
    Painter.DrawDiamond(FVector2f(X - 14.f, Y + 6.f), 7.f, Hex(0xD8B161));
    Painter.DrawDiamond(FVector2f(X + L + 14.f, Y + 6.f), 7.f, Hex(0xD8B161));
    const bool bStaggered = Boss->GetState() == EBossState::Staggered;
    const float E = bStaggered ? 1.f : std::clamp(Boss->Posture, 0.f, 1.f);
    Painter.FillBox(FVector2f(Wl * 0.5f - 0.31f * L, Y + 24.f), FVector2f(0.62f * L, 4.f), Hex(0x1C1526, 0.9f));
    const FLinearColor Gold = Hex(0xD8B161), Pale = Hex(0xF6E2A8);
    const FLinearColor Fill = bStaggered ? Hex(0xF6E2A8, 0.8f + 0.2f * Lf) : Gold + (Pale - Gold) * E;
    if (E > 0.f)
        Painter.FillBox(FVector2f(Wl * 0.5f - 0.31f * L * E, Y + 24.f), FVector2f(0.62f * L * E, 4.f), Fill);
    Painter.DrawDiamond(FVector2f(Wl * 0.5f, Y + 26.f), 5.f, bStaggered ? Pale : Hex(0x8C6F3A));
    if (bStaggered)
        Painter.DrawTintedText("OPEN", FMorvekUIPainter::EngineFont(21.f, FName("Bold"), 620), FVector2f(Wl * 0.5f, Y + 52.f),
                               Hex(0xF6E2A8, 0.8f + 0.2f * Lf), 0.5f, 0.5f);
    BossBarRect = FBox2f(FVector2f(X - 21.f, Y - 30.f - NameSize.Y * 0.5f), FVector2f(X + L + 21.f, Y + 70.f));
    bBossBarShown = F * BossBarVisibility > 0.5f;
    Painter.Opacity = Base;
}
