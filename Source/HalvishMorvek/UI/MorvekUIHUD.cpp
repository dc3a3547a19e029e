/*
 * Paints the in-play HUD each frame from the tracked player's state. OnPaint refreshes the shared
 * timing and scale first, then draws in layers: vignette and toast, outcome word and hitboxes, the
 * shaken player and boss parts, and last the crosshair. With a kit, the parts go through a pixel
 * canvas; without one, fallback painters draw plain shapes. Painting is const, so what must be
 * remembered between frames, such as the last health or the time of a hit, sits in mutable fields
 * that ResetPlayerState partly clears.
 */
#include "UI/MorvekUIHUD.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/Math/MathUtility.h"
#include "Core/PlatformTime.h"
#include "Framework/World.h"
#include "Slate/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace
{
// On a 1920 x 1080 layout one canvas pixel is 5 local units, as 1920 / 384 = 1080 / 216 = 5.
constexpr int32 CanvasWidth = 384;
constexpr int32 CanvasHeight = 216;

FLinearColor Hex(int32 Rgb, float A = 1.f)
{
    return FMorvekUIPainter::HexColor(Rgb, A);
}

// The picture names are function statics, so each is built on first use and not again every frame.
const FName& BarEmpty()
{
    static const FName N("hud/06_moonglass/parts/bar_health_00");
    return N;
}

const FName& BarFull()
{
    static const FName N("hud/06_moonglass/parts/bar_health_10");
    return N;
}

const FName& BarAmber()
{
    static const FName N("hud/06_moonglass/parts/bar_struck_amber");
    return N;
}

// The moon gauge's 17 phases and the full moon with its twinkles, named once.
const std::array<FName, 18>& MoonGaugeNames()
{
    static const std::array<FName, 18> Names = [] {
        std::array<FName, 18> Out;
        char Buffer[64];
        for (int32 I = 0; I <= 16; ++I)
        {
            std::snprintf(Buffer, sizeof(Buffer), "hud/parts/moon_gauge/phase_%02d", I);
            Out[size_t(I)] = FName(Buffer);
        }
        Out[17] = FName("hud/parts/moon_gauge/full_all_twinkles");
        return Out;
    }();
    return Names;
}
}

SMorvekUIHUD::SMorvekUIHUD(UMorvekFlowSubsystem* InFlow) : FlowService(InFlow)
{
}

void SMorvekUIHUD::ResetPlayerState()
{
    // A negative value means no health seen yet, so the next reading is only stored and starts no
    // flash. The twinkle memory is not cleared here.
    LastSecureHP = -1.f;
    StruckTime = -1000.0;
    BossBarVisibility = 0.f;
    BossTrailShare = 1.f;
}

void SMorvekUIHUD::ShowToast(const FString& Text, double Now)
{
    ToastText = Text;
    ToastTime = Now;
}

void SMorvekUIHUD::HealthBarPixels(float MaxHP, float SecureHP, float GhostHP, bool bDead, int32& OutFilled, int32& OutGhostEnd)
{
    // Raising the maximum to 1 keeps the divisions below from dividing by zero.
    const float M = std::max(MaxHP, 1.f);
    // Any secure health above zero keeps at least one pixel lit. With MaxHP 5, SecureHP 3 and
    // GhostHP 1, the fill is 80 * 3 / 5 = 48 pixels and the ghost span ends at 64.
    OutFilled = (bDead || SecureHP <= 0.f) ? 0 : std::clamp(FMath::RoundToInt(80.f * SecureHP / M), 1, 80);
    OutGhostEnd = bDead ? 0 : std::max(OutFilled, std::min(FMath::RoundToInt(80.f * (SecureHP + GhostHP) / M), 80));
}

float SMorvekUIHUD::ToastAlpha(double A)
{
    if (A < 0.0 || A >= 2.2)
        return 0.f;
    const float Af = float(A);
    // The factors are 1 / 0.6 and 1 / 0.12. At 0.06 s the rise gives about 0.5; at 1.9 s the fall
    // is halfway and also gives about 0.5.
    return (1.f - FMath::SmoothStep(0.f, 1.f, (Af - 1.6f) * 1.6667f)) * std::min(Af * 8.3333f, 1.f);
}

int32 SMorvekUIHUD::MoonGaugeIndex(float Gauge)
{
    const float V = std::clamp(Gauge, 0.f, 1.f);
    // The 0.01 absorbs float error just under a step: 0.4999 gives 7.998 + 0.01 and so index 8,
    // not 7. Index 16 still needs a practically full gauge, since 0.99 gives 15.
    return std::clamp(int32(std::floor(16.f * V + 0.01f)), 0, 16);
}

// The pointer is borrowed and does not keep the kit alive, so it is fetched anew for each paint.
FMorvekUIKit* SMorvekUIHUD::GetPresentKit() const
{
    UMorvekFlowSubsystem* Flow = FlowService.Get();
    if (!Flow)
        return nullptr;
    FMorvekUIKit* Kit = Flow->GetUIKit().get();
    return Kit && Kit->IsKitPresent() ? Kit : nullptr;
}

int32 SMorvekUIHUD::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&, FSlateWindowElementList& OutDrawElements,
                            int32 LayerId, const FWidgetStyle&, bool) const
{
    const AMorvekPlayerCharacter* P = TrackedPlayer.Get();
    const UWorld* World = P ? P->GetWorld() : nullptr;
    if (!World)
        return LayerId;
    const double Now = FPlatformTime::Seconds();
    // The cap stops the boss bar from jumping after a long stall, or on the first paint, when
    // LastPaintTime is still 0.
    const float Dt = std::clamp(float(Now - LastPaintTime), 0.f, 0.1f);
    LastPaintTime = Now;
    const float WorldTime = World->GetTimeSeconds();
    const FVector2f Size = AllottedGeometry.GetLocalSize();
    ScreenSize = Size * AllottedGeometry.Scale;
    PaintScale = AllottedGeometry.Scale;   // the overlay's projection below needs it already
    FMorvekUIPainter Painter(OutDrawElements, AllottedGeometry, LayerId);
    const UMorvekFlowSubsystem* Flow = FlowService.Get();
    const bool bReduced = Flow && Flow->IsReducedEffects();
    FMorvekUIKit* Kit = GetPresentKit();
    if (Kit)
    {
        FMorvekUIPixelCanvas Canvas(&Painter, Kit, AllottedGeometry, CanvasWidth, CanvasHeight);
        // Flow needs no null test here, because GetPresentKit returns a kit only when the flow is
        // alive.
        if (Flow->IsDreamVignetteEnabled())
            PaintDreamVignette(Canvas, Now, bReduced);
        PaintToast(Canvas, Now);
    }
    PaintOutcomeWord(Painter, Size, WorldTime);
    PaintHitboxes(Painter);
    // From here on drawing is shifted by the shake. The vignette, toast, outcome word and hitboxes
    // come earlier so that they hold still.
    Painter.Origin = ComputeShakeOffset(WorldTime, Now);
    // Cleared every paint, so a bar shown in the last frame is not reported for this one.
    bBossBarShown = false;
    if (Kit)
    {
        FMorvekUIPixelCanvas Canvas(&Painter, Kit, AllottedGeometry, CanvasWidth, CanvasHeight);
        PaintPlayerState(Canvas, Now, bReduced);
        PaintBossBar(Canvas, Now, Dt);
    }
    else
    {
        PaintPlayerStateFallback(Painter, Now);
        PaintBossStateFallback(Painter, Size, Now, Dt);
    }
    // The crosshair marks the aim, so the shake is removed before it is drawn.
    Painter.Origin = FVector2f::ZeroVector;
    PaintCrosshair(Painter, Size);
    return Painter.Layer;
}

void SMorvekUIHUD::PaintToast(FMorvekUIPixelCanvas& Canvas, double Now) const
{
    const double A = Now - ToastTime;
    if (ToastText.empty() || A < 0.0 || A >= 2.2)
        return;
    static const FName Plate("ui/plates/01_gilded_veil/w200");
    const int32 W = Canvas.VisibleWidth;
    const int32 U = Canvas.MeasureText(EMorvekUIFont::SerifWhite, ToastText);
    Canvas.Opacity = ToastAlpha(A);
    // 18 pixels of plate lie on each side of the text, and the width is made even so that it
    // centres exactly. A 51-pixel text on a 384-pixel canvas gives 87, cut to 86, and a left edge
    // of 192 - 43 = 149.
    Canvas.DrawThreeSlice(Plate, W / 2 - (U + 36) / 2, 44, (U + 36) & ~1);
    Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, ToastText, W / 2, 45, Hex(0xFFF4D0), 0);
    Canvas.Opacity = 1.f;
}

void SMorvekUIHUD::PaintDreamVignette(FMorvekUIPixelCanvas& Canvas, double Now, bool bReduced) const
{
    static const FName Mist("ui/vignette_mist");
    // The strength swings between 0.72 and 1, about once in 9 s; reduced effects hold it at the
    // middle. The fmod keeps the float argument small, as a large clock value would lose
    // precision.
    const float S = bReduced ? 0.86f : 0.86f + 0.14f * std::sin(float(std::fmod(Now, 600.0)) * 0.7f);
    const FIntPoint PictureSize = Canvas.GetPictureSize(Mist);
    if (PictureSize.X <= 0 || PictureSize.Y <= 0 || S <= 0.f)
        return;
    const int32 W = Canvas.VisibleWidth, H = Canvas.VisibleHeight;
    const FLinearColor Edge = Hex(0xE4DCC6, S * 208.f / 255.f);
    // One-pixel strips just outside the visible canvas carry the mist's colour outwards. The top
    // and bottom strips include the corners and the side strips stop short of them, so no corner
    // is blended twice.
    Canvas.FillRect(-1, -1, W + 2, 1, Edge);
    Canvas.FillRect(-1, H, W + 2, 1, Edge);
    Canvas.FillRect(-1, 0, 1, H, Edge);
    Canvas.FillRect(W, 0, 1, H, Edge);
    Canvas.DrawCornerPicture(Mist, S);
}

void SMorvekUIHUD::UpdateStruckTime(float SecureHP, double Now) const
{
    // Only a drop of more than 0.01 since the last paint counts as a hit; healing and rounding
    // noise do not.
    if (LastSecureHP >= 0.f && SecureHP < LastSecureHP - 0.01f)
        StruckTime = Now;
    LastSecureHP = SecureHP;
}

void SMorvekUIHUD::PaintPlayerState(FMorvekUIPixelCanvas& Canvas, double Now, bool bReduced) const
{
    const AMorvekPlayerCharacter* Player = TrackedPlayer.Get();
    const UGhostHealthComponent* Health = Player ? Player->Health.Get() : nullptr;
    if (!Health)
        return;
    const int32 X0 = HudLeft, Y0 = HudTop;
    const float S = Health->SecureHP, G = Health->GhostHP;
    const bool bDead = Health->bDead;
    UpdateStruckTime(S, Now);
    // Falls from 1 to 0 over 0.3 s along a square curve: 0.15 s after a hit it is 0.25.
    const float Flash = bReduced ? 0.f : std::pow(1.f - std::clamp(float(Now - StruckTime) * 3.3333f, 0.f, 1.f), 2.f);

    // Health bar: the frame with its empty bar, the secure fill, then the amber ghost span.
    Canvas.DrawPicture(BarEmpty(), X0 + 31, Y0 + 15);
    int32 N = 0, Ghost = 0;
    HealthBarPixels(Health->MaxHP, S, G, bDead, N, Ghost);
    const int32 FillX = X0 + 36, FillY = Y0 + 26;
    if (N > 0)
    {
        // Source and target line up with the empty frame: the frame sits at X0 + 31, Y0 + 15, so
        // its pixel 5, 11 is X0 + 36, Y0 + 26. Moving one offset alone would slide the fill out of
        // the frame.
        Canvas.DrawSubPicture(BarFull(), FIntRect(5, 11, 5 + N, 18), FillX, FillY);
        Canvas.DrawSubPicture(BarFull(), FIntRect(86, 11, 89, 18), X0 + 117, FillY);
    }
    if (Ghost > N)
    {
        // A single source column is stretched over the ghost span, which wipes out detail; the
        // loop below puts back the column drawn at every 16th pixel. With N 48 and Ghost 64 only
        // the one at 48 is redrawn.
        Canvas.DrawSubPictureScaled(BarAmber(), FIntRect(46, 11, 47, 18), FillX + N, FillY, Ghost - N, 7);
        for (int32 X : {16, 32, 48, 64})
            if (N <= X && X < Ghost)
                Canvas.DrawSubPicture(BarAmber(), FIntRect(53, 11, 54, 18), FillX + X, FillY);
        if (!bReduced)
            Canvas.FillRect(FillX + N, FillY, Ghost - N, 7, Hex(0xFFF4D0, (std::sin(float(std::fmod(Now, 100.0)) * 5.f) + 1.f) * 0.15f));
    }
    if (Flash > 0.01f)
        Canvas.FillRect(FillX, FillY, 80, 7, FLinearColor(1.f, 1.f, 1.f, 0.65f * Flash));

    // Twinkles: a new one glints for 0.6 s; with all three each glints 0.2 s every 1.5 s, staggered.
    static const FName Socket("hud/parts/sprites/twinkle_socket_empty");
    static const FName Full("hud/parts/sprites/twinkle_full");
    static const FName Glint("hud/parts/sprites/twinkle_full_glint");
    const int32 Twinkles = std::clamp(TwinkleCount, 0, 3);
    // Only a rise starts the glint; losing twinkles just lowers the memory, so gaining one again
    // glints anew.
    if (Twinkles > LastTwinkleCount)
        TwinkleRiseTime = Now;
    LastTwinkleCount = Twinkles;
    for (int32 I = 0; I < 3; ++I)
    {
        // The 0.25 s offset makes the three glint one after another from right to left: in each
        // 1.5 s round, index 2 starts at 1.0 s, index 1 at 1.25 s and index 0 at 1.5 s.
        const bool bGlint = !bReduced && I < Twinkles &&
                            ((I == Twinkles - 1 && Now - TwinkleRiseTime < 0.6) || (Twinkles == 3 && std::fmod(Now + 0.25 * I, 1.5) < 0.2));
        Canvas.DrawPicture(I >= Twinkles ? Socket : bGlint ? Glint : Full, X0 + 60 + 12 * I, Y0 + 14);
    }

    const int32 Moon = MoonGaugeIndex(Player->GetSuperGauge());
    // A full gauge swaps between pictures 16 and 17 every 0.45 s; reduced effects keep it on 16.
    const bool bFullTwinkles = Moon == 16 && !bReduced && std::fmod(Now, 0.9) < 0.45;
    Canvas.DrawPicture(MoonGaugeNames()[size_t(bFullTwinkles ? 17 : Moon)], X0 + 4, Y0 + 5);

    if (G > 0.01f && !bDead)
    {
        Canvas.Opacity = bReduced ? 0.9f : 0.8f + 0.2f * std::sin(float(std::fmod(Now, 100.0)) * 5.f);
        Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, "Recovering", X0 + 37, Y0 + 37, Hex(0xFFD884));
        // The boss bar is painted on this same canvas next and would otherwise inherit the pulsing
        // opacity.
        Canvas.Opacity = 1.f;
    }
}

void SMorvekUIHUD::PaintPlayerStateFallback(FMorvekUIPainter& Painter, double Now) const
{
    const AMorvekPlayerCharacter* Player = TrackedPlayer.Get();
    const UGhostHealthComponent* Health = Player ? Player->Health.Get() : nullptr;
    if (!Health)
        return;
    const float M = std::max(Health->MaxHP, 1.f), S = Health->SecureHP, G = Health->GhostHP;
    const bool bDead = Health->bDead;
    UpdateStruckTime(S, Now);
    const float Flash = std::pow(1.f - std::clamp(float(Now - StruckTime) * 3.3333f, 0.f, 1.f), 2.f);
    // One cell per point of maximum health, up to 20 cells. MaxHP 5 gives 5 cells of 1 HP; MaxHP
    // 30 gives 20 cells of 1.5 HP.
    const int32 N = std::clamp(FMath::RoundToInt(M), 1, 20);
    const float Seg = M / float(N);
    const float Pulse = std::sin(float(std::fmod(Now, 100.0)) * 5.f);

    Painter.DrawGlowBand(FVector2f(73.f + 21.f * N, 62.f), FVector2f(167.f + 21.f * N, 58.f), Hex(0x07050C, 0.7f));
    Painter.DrawDiamond(FVector2f(70.f, 62.f), 20.f, Hex(0x07050C, 0.85f));
    Painter.DrawDiamondOutline(FVector2f(70.f, 62.f), 20.f, Hex(0xD8B161), 1.5f);
    Painter.DrawDiamond(FVector2f(70.f, 62.f), 9.f, bDead ? Hex(0x5A4E6C) : Hex(0xD43A52));
    for (int32 I = 0; I < N; ++I)
    {
        const float X = 106.f + 42.f * I;
        // Mf is the cell's secure share, O its share with ghost health added, and K the ghost part
        // alone. With 1 HP cells, 2.5 secure and 1 ghost, cell 2 has Mf 0.5 and K 0.5, while cell
        // 3 has Mf 0 and K 0.5.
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
        // Secure health decides first: a cell at least half secure gets the gold outline even if
        // the rest is ghost. In the example above cell 2 is gold and cell 3 takes the ghost
        // colour.
        const FLinearColor Outline = Mf >= 0.5f ? Hex(0x8C6F3A, 0.95f) : K > 0.25f ? Hex(0x7FE3F5) : Hex(0x5A4E6C, 0.75f);
        Painter.DrawBoxOutline(FVector2f(X - 1.5f, 48.5f), FVector2f(39.f, 27.f), Outline, 1.5f);
        if (Flash > 0.01f)
            Painter.FillBox(FVector2f(X, 50.f), FVector2f(36.f, 24.f), Hex(0xECEEF6, 0.65f * Flash));
    }
    if (G > 0.01f && !bDead)
        Painter.DrawShadowedLabel("RECOVERING", FMorvekUIPainter::EngineFont(19.f, FName("Medium"), 420), FVector2f(106.f, 84.f),
                                  Hex(0x7FE3F5, 0.75f + 0.2f * Pulse));
}
