// SMorvekUIHUD's boss bar: finding the boss, easing the bar in and out and between its bottom and
// top places, the kit bar with its trail, notches, posture line and "Open", the PARRY prompt, and
// the plain bar without the kit.

#include "UI/MorvekUIHUD.h"

#include "Boss/MorvekBoss.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/Math/MathUtility.h"
#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
// The fill starts 8 pixels inside the picture and ends 8 before its right edge: 8 + 166 + 8 = 182.
// Shares are turned into pixels of BarFill, positions into pixels of BarWidth.
constexpr int32 BarWidth = 182;
constexpr int32 BarFill = 166;

FLinearColor Hex(int32 Rgb, float A = 1.f)
{
    return FMorvekUIPainter::HexColor(Rgb, A);
}

// A missing player or component reads as 0, so a caller takes its branch for blends below 0.5.
float ShiftBlendOf(const AMorvekPlayerCharacter* Player)
{
    const URealityComponent* Reality = Player ? Player->Reality.Get() : nullptr;
    return Reality ? Reality->GetShiftBlend() : 0.f;
}

struct FBossBarPictures
{
    FName Empty, Full, Trail;
    // True when the Empty picture already carries the lettering. PaintBossBar then draws it whole;
    // otherwise it leaves out the top 11 rows and writes BossName there.
    bool bNameInPicture = false;
};

// Names are matched without regard to case. A name that matches neither lettered set still gets
// the long set's frame, with the flag false so that its own name is written as text.
FBossBarPictures PicturesFor(const FString& Name)
{
    static const FName ShortEmpty("hud/boss_bar/the_quillow_empty"), ShortFull("hud/boss_bar/the_quillow_full"),
        ShortTrail("hud/boss_bar/the_quillow_hit_trail");
    static const FName LongEmpty("hud/boss_bar/morvek_the_quillow_empty"), LongFull("hud/boss_bar/morvek_the_quillow_full"),
        LongTrail("hud/boss_bar/morvek_the_quillow_hit_trail");
    if (Str::EqualsIgnoreCase(Name, "THE QUILLOW"))
        return {ShortEmpty, ShortFull, ShortTrail, true};
    return {LongEmpty, LongFull, LongTrail, Str::EqualsIgnoreCase(Name, "MORVEK, THE QUILLOW")};
}
}

void SMorvekUIHUD::BossBarPixels(float Share, float TrailShare, int32& OutFilled, int32& OutTrailEnd)
{
    OutFilled = Share > 0.f ? std::clamp(FMath::RoundToInt(float(BarFill) * Share), 1, BarFill) : 0;
    OutTrailEnd = std::max(OutFilled, std::min(FMath::RoundToInt(float(BarFill) * TrailShare), BarFill));
}

// Finds the boss and also advances the easing of visibility and trail by Dt, although it is const.
// Both PaintBossBar and PaintBossStateFallback call it, so a frame should run just one of them, or
// everything eases at double speed. False means there is nothing to draw; OutBoss may still be set
// then.
bool SMorvekUIHUD::FindBossActor(float Dt, AMorvekBoss*& OutBoss, float& OutShare) const
{
    OutBoss = nullptr;
    OutShare = 1.f;
    const AMorvekPlayerCharacter* P = TrackedPlayer.Get();
    UWorld* World = P ? P->GetWorld() : nullptr;
    // The first boss that is neither harmless nor dead wins, in the iterator's order; further ones
    // get no bar.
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
        // The floor of 1 under MaxHP keeps the division defined when it is zero.
        OutShare = std::clamp(OutBoss->HP / std::max(OutBoss->MaxHP, 1.f), 0.f, 1.f);
        Target = 1.f;
        const UMorvekFlowSubsystem* F = FlowService.Get();
        // Outside the Boss scene an unhurt boss stays without a bar until the player is nearer
        // than BossBarRangeCm. Once its share falls below 0.999 the bar shows at every distance. A
        // missing flow service counts as being outside that scene.
        if ((!F || F->GetCurrentScene() != FName("Boss")) && OutShare >= 0.999f &&
            FVector::Dist(P->GetActorLocation(), OutBoss->GetActorLocation()) >= BossBarRangeCm)
            Target = 0.f;
    }
    const float Diff = Target - BossBarVisibility;
    // Moves at 2.5 per second, so a full fade takes 0.4 seconds. Within 0.0001 of the target the
    // value snaps to it, which lets it settle exactly on 0 or 1.
    BossBarVisibility = Diff * Diff < 1e-8f ? Target : BossBarVisibility + std::clamp(Diff, -2.5f * Dt, 2.5f * Dt);
    // Without a boss there is no health to draw, so the bar goes at once; the ease out is seen
    // only while a boss is still found.
    if (!OutBoss || BossBarVisibility <= 0.01f)
    {
        const float Rest = OutBoss ? OutShare : 1.f;
        // While nothing is drawn the trails follow the health, so a bar that appears later does
        // not replay old damage. The negative start time makes PaintWebBossBar restart its sheet
        // animations.
        BossTrailShare = WebTrailShare = WebLastHealth = Rest;
        WebBarStartTime = -1.0;
        return false;
    }
    // Healing lifts the trail at once; damage lets it sink by 0.3 of the bar per second. After a
    // blow from 1.0 to 0.7 it takes one second to catch up.
    BossTrailShare = OutShare >= BossTrailShare ? OutShare : std::max(BossTrailShare - 0.3f * Dt, OutShare);
    return true;
}

// Moves BossBarTopBlend linearly towards the chosen place and returns how strongly to draw the
// bar: full at both ends, zero at 0.5, where callers switch the position. A blend of 0.25 gives
// 0.5 * 1.5 = 0.75, smoothed to about 0.84; up to 1/6 the strength stays 1. Each call takes a
// step, so call it once per paint.
float SMorvekUIHUD::StepBossBarBlend(float Dt) const
{
    const float Target = bBossBarAtTop ? 1.f : 0.f;
    const float Diff = Target - BossBarTopBlend;
    const float Step = BossBarMoveRate * Dt;
    BossBarTopBlend = Diff * Diff < 1e-8f ? Target : BossBarTopBlend + std::clamp(Diff, -Step, Step);
    return FMath::SmoothStep(0.f, 1.f, std::fabs(2.f * BossBarTopBlend - 1.f) * 1.5f);
}

// Decides bBossBarAtTop, the target StepBossBarBlend eases to, so it has to run before that.
// BarTopRow is the top row of the bar's bottom place in Canvas rows, even while the bar is at the
// top, because the question is whether that place is free.
void SMorvekUIHUD::UpdateBossBarTop(const FMorvekUIPixelCanvas& Canvas, const AMorvekBoss& Boss, double Now, int32 BarTopRow) const
{
    const AMorvekPlayerCharacter* Player = TrackedPlayer.Get();
    if (!Player || ShiftBlendOf(Player) >= 0.5f)
    {
        // The 3D view keeps the bar at the bottom.
        bBossBarAtTop = false;
        // BossBarHoldUntil is left as it was, so a return to the side view before it runs out
        // sends the bar up again.
        return;
    }
    const APlayerController* PC = Player->GetController<APlayerController>();
    if (PC)
    {
        // Someone standing behind the bottom bar sends it to the top for a while.
        const FIntPoint Viewport(int32(ScreenSize.X), int32(ScreenSize.Y));
        const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
        const double HalfHeight = Capsule ? Capsule->GetUnscaledCapsuleHalfHeight() * Player->GetActorScale3D().Z : 0.0;
        FVector Origin, Extent;
        Boss.GetActorBounds(true, Origin, Extent);
        double YMax = 0.0;
        // Tests the player's feet and the underside of the boss's colliding bounds, and keeps
        // whichever is lower on the screen. A point that can't be projected is left out; with
        // none, YMax stays 0.
        for (const FVector& Point : {Player->GetActorLocation() - FVector(0.0, 0.0, HalfHeight), Origin - FVector(0.0, 0.0, Extent.Z)})
        {
            FVector2D Screen;
            if (PC->ProjectWorldLocationToScreen(Point, Viewport, Screen))
                YMax = std::max(YMax, Screen.Y);
        }
        // Canvas row to local units, then by PaintScale to screen pixels, the space the projected
        // points are in.
        const double Z = Canvas.ToLocal(0.f, float(BarTopRow)).Y * PaintScale;
        const double Hs = ScreenSize.Y;
        // The wider margin at the top stops the bar from flickering between places. On a 1080
        // pixel high screen a figure sends it up from within about 16 pixels above the bar's row,
        // but must rise about 76 pixels above that row before the hold stops being renewed.
        const double Margin = bBossBarAtTop ? 0.07 : 0.015;
        // A lowest point 1.2 screen heights down or further is too far off the screen to count.
        // Each frame with an overlap pushes the end of the hold back.
        if (YMax > Z - Margin * Hs && YMax < 1.2 * Hs)
            BossBarHoldUntil = Now + BossBarTopHoldSeconds;
    }
    bBossBarAtTop = Now < BossBarHoldUntil;
}

// Steps the shared state in a set order: find the boss, choose the place, step the blend, then
// draw with the results. BossBarRect and bBossBarShown are written from what was drawn, and the
// parry prompt comes last so that it lies over the bar.
void SMorvekUIHUD::PaintBossBar(FMorvekUIPixelCanvas& Canvas, double Now, float Dt) const
{
    AMorvekBoss* Boss = nullptr;
    float A = 1.f;
    if (!FindBossActor(Dt, Boss, A))
        return;
    const int32 W = Canvas.VisibleWidth, H = Canvas.VisibleHeight;
    // The kit picture is 22 rows high, so this leaves BossBarBottomMargin rows free beneath it.
    const int32 BottomY = H - BossBarBottomMargin - 22;
    const UMorvekFlowSubsystem* Flow = FlowService.Get();
    // Without a flow service the style is 0, the kit bar.
    const int32 Style = Flow ? Flow->GetBossBarStyle() : 0;
    if (Style == 1 || Style == 2)
    {
        FMorvekUIPixelCanvas Web(Canvas.Painter, Canvas.Kit, Canvas.Painter->Geometry, 480, 270);
        // The web bar's top in the 384 canvas's rows, for the same overlap test.
        const float WebTop = Web.ToLocal(0.f, float(Web.VisibleHeight - 31)).Y;
        // At rest PaintWebBossBar puts its title at row H5 - 270 + 239, which is the 31 rows above
        // the bottom used for WebTop. The floor rounds to the higher row.
        UpdateBossBarTop(Canvas, *Boss, Now, int32(std::floor((WebTop - Canvas.LocalOriginY) / Canvas.UnitsPerArtPixel)));
        const float Strength = StepBossBarBlend(Dt);
        WebBarBottom = 0.f;
        // The place flips at a blend of 0.5, where Strength is close to zero, so the jump between
        // bottom and top is not seen.
        BossBarRect = PaintWebBossBar(Web, Canvas, *Boss, A, BossBarTopBlend >= 0.5f, Strength * BossBarVisibility, Now, Dt, Style == 2);
        bBossBarShown = Strength * BossBarVisibility > 0.5f;
        PaintParryPrompt(Canvas, *Boss, Now);
        return;
    }
    // The 11 rows above the bar belong to it as well: "Open" is written there while it is at the
    // bottom.
    UpdateBossBarTop(Canvas, *Boss, Now, BottomY - 11);
    const float Strength = StepBossBarBlend(Dt);
    // Zero stands for the kit bar; PaintWebBossBar is what fills in a height.
    WebBarBottom = 0.f;
    const bool bTop = BossBarTopBlend >= 0.5f;

    const FBossBarPictures Set = PicturesFor(BossName);
    // At the top the bar is centred unless that would bring its left edge closer than HudLeft +
    // BossBarGap + 126 (217 - 91); then it moves right to clear the HUD on the left.
    const int32 X = bTop ? std::max(HudLeft + BossBarGap + 217, W / 2) - 91 : W / 2 - 91;
    const int32 Y = bTop ? BossBarTopMargin : BottomY;
    const int32 Cx = X + 91;
    const float Shown = Strength * BossBarVisibility;
    Canvas.Opacity = Shown;
    const FLinearColor Cream = Hex(0xFFF4D0), Gold = Hex(0xE8B850), Ink = Hex(0x1B2656);
    if (Set.bNameInPicture)
        Canvas.DrawPicture(Set.Empty, X, Y);
    else
    {
        Canvas.DrawSubPicture(Set.Empty, FIntRect(0, 11, BarWidth, 22), X, Y + 11);
        Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, BossName, Cx, Y, Cream, 0);
    }

    int32 N = 0, M = 0;
    BossBarPixels(A, BossTrailShare, N, M);
    // The source columns and rows match the target's offsets from X and Y, so the fill lies
    // exactly in the frame's slot however much of it is cut off.
    if (N > 0)
        Canvas.DrawSubPicture(Set.Full, FIntRect(8, 14, 8 + N, 17), X + 8, Y + 14);
    // One column of the trail picture is stretched across the lost part, so its look does not
    // depend on where the trail begins.
    if (M > N)
        Canvas.DrawSubPictureScaled(Set.Trail, FIntRect(112, 14, 113, 17), X + 8 + N, Y + 14, M - N, 3);

    std::vector<float> Thresholds;
    Boss->GetPhaseThresholds(Thresholds);
    for (float P : Thresholds)
    {
        // Kept between 1 and 165 so that the notch and its three pixel caps stay off the ends of
        // the fill. A threshold of 0.5 lands on 83.
        const int32 K = std::clamp(FMath::RoundToInt(float(BarFill) * P), 1, BarFill - 1);
        // Gold means the threshold is still ahead; a share exactly on it counts as passed.
        const FLinearColor& C = A > P ? Gold : Ink;
        Canvas.FillRect(X + 8 + K, Y + 12, 1, 7, C);
        Canvas.FillRect(X + 7 + K, Y + 12, 3, 1, C);
        Canvas.FillRect(X + 7 + K, Y + 18, 3, 1, C);
    }

    const bool bStaggered = Boss->GetState() == EBossState::Staggered;
    // The time is wrapped before it becomes a float, since a large value would lose the fraction
    // the sine needs. The pulse runs between 0.6 and 1.
    const float Pulse = 0.8f + 0.2f * std::sin(float(std::fmod(Now, 100.0)) * 14.f);
    // A stagger shows the line full whatever Posture holds at that moment.
    const float Q = bStaggered ? 1.f : std::clamp(Boss->Posture, 0.f, 1.f);
    Canvas.FillRect(Cx - 60, Y + 20, 120, 1, Ink);
    // Half the lit width, as the line grows from its middle to both sides: a posture of 0.5 gives
    // 30, so 60 of the 120 pixels.
    const int32 K = FMath::RoundToInt(60.f * Q);
    if (K > 0)
        Canvas.FillRect(Cx - K, Y + 20, 2 * K, 1, bStaggered ? Hex(0xFFF4D0, Pulse) : Gold);
    if (bStaggered)
    {
        Canvas.Opacity = Shown * Pulse;
        // The word goes above the bar at the bottom and below it at the top, so it doesn't run off
        // the screen's edge.
        Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, "Open", Cx, bTop ? Y + 22 : Y - 11, Gold, 0);
    }
    Canvas.Opacity = 1.f;
    // The rectangle takes in the 11 rows for "Open" even when the word isn't drawn, so its height
    // does not jump when a stagger starts.
    const int32 TopRow = bTop ? Y : Y - 11;
    BossBarRect = FBox2f(Canvas.ToLocal(float(X), float(TopRow)), Canvas.ToLocal(float(X + BarWidth), float(TopRow + 33)));
    bBossBarShown = Shown > 0.5f;
    PaintParryPrompt(Canvas, *Boss, Now);
}

// Draws on its own 480 by 270 canvas; Small, the caller's canvas, serves only to find the row
// under the HUD. It keeps its own trail with a pause before draining, apart from BossTrailShare.
// FindBossActor resets that state while no bar shows. Returns the bar's bounds in local units.
FBox2f SMorvekUIHUD::PaintWebBossBar(FMorvekUIPixelCanvas& Canvas, const FMorvekUIPixelCanvas& Small, const AMorvekBoss& Boss, float A,
                                     bool bTop, float S, double Now, float Dt, bool bOurLettering) const
{
    static const FName Frame("hud/web_boss_bar/frame_full"), Empty("hud/web_boss_bar/fill_empty"), Drain("hud/web_boss_bar/drain"),
        Fill("hud/web_boss_bar/fill"), Shimmer("hud/web_boss_bar/fill_shimmer"), Specks("hud/web_boss_bar/fill_specks"),
        GemLit("hud/web_boss_bar/gem_lit"), GemDim("hud/web_boss_bar/gem_dim"), Crescent("hud/web_boss_bar/crescent"),
        Sparkle("hud/web_boss_bar/sparkle"), Rule("hud/web_boss_bar/title_rule"), RuleBlank("hud/web_boss_bar/title_rule_blank");
    if (WebBarStartTime < 0.0)
        WebBarStartTime = Now;
    // A blow starts a 0.45 second wait, and a further blow starts it again. From 1.0 to 0.7 the
    // trail stands for 0.45 seconds, then drains for about 0.67.
    if (A < WebLastHealth - 0.0001f)
        WebDrainHoldTime = Now + 0.45;
    if (A >= WebTrailShare)
        WebTrailShare = A;
    else if (Now >= WebDrainHoldTime)
        WebTrailShare = std::max(WebTrailShare - 0.45f * Dt, A);
    // Stored after the comparison above, which needs the health of the previous paint.
    WebLastHealth = A;

    const int32 H5 = Canvas.VisibleHeight, Cx = Canvas.VisibleWidth / 2;
    // The row HudTop + 40 of the small canvas, converted to this one and rounded down the screen
    // so as not to touch what is above. Taking off 239 makes the title, drawn at V + 239, start
    // there.
    const int32 U = int32(std::ceil((float(HudTop + 40) * Small.UnitsPerArtPixel + Small.LocalOriginY - Canvas.LocalOriginY) / Canvas.UnitsPerArtPixel)) - 239;
    const float T = FMath::SmoothStep(0.f, 1.f, S);
    // The layout is written for 270 rows, so H5 - 270 sets it on the bottom edge of a taller
    // canvas. While fading in, the bar also slides up by its last 8 rows.
    const int32 V = (bTop ? U : H5 - 270) + FMath::RoundToInt(8.f * (1.f - T));
    // Measured from the top place even when the bar is drawn at the bottom.
    WebBarBottom = float(U + 265) * Canvas.UnitsPerArtPixel + Canvas.LocalOriginY;
    Canvas.Opacity = T;
    Canvas.DrawPicture(Frame, Cx - 223, V + 253);
    Canvas.DrawPicture(Empty, Cx - 220, V + 256);
    // Unlike BossBarPixels this has no minimum of one pixel: a share of 0.001 gives 0 and draws no
    // fill.
    const int32 J = std::min(FMath::RoundToInt(440.f * A), 440), K = std::max(J, std::min(FMath::RoundToInt(440.f * WebTrailShare), 440));
    if (J < K)
        Canvas.DrawSubPicture(Drain, FIntRect(J, 0, K, 6), Cx - 220 + J, V + 256);
    const double Tau = std::max(Now - WebBarStartTime, 0.0);
    // The frame of a sheet's table for Tau; null when the table has none.
    const auto FrameOf = [Tau](FName Sheet) -> const FIntRect* {
        const FMorvekSheetFrames& Table = FMorvekUIKit::GetSheetFrames(Sheet);
        if (Table.Frames.empty() || Table.TotalSeconds <= 0.0)
            return nullptr;
        const double At = std::fmod(Tau, Table.TotalSeconds);
        for (size_t I = 0; I < Table.Frames.size(); ++I)
            if (Table.FrameEnds[I] > At)
                return &Table.Frames[I];
        return &Table.Frames.back();
    };
    if (J > 0)
    {
        Canvas.DrawSubPicture(Fill, FIntRect(0, 0, J, 6), Cx - 220, V + 256);
        static const FName ShimmerKey("fill_shimmer"), SpecksKey("fill_specks");
        // The sheet's picture and its frame table go by different names, hence the pairs. Both
        // overlays are cut to J pixels so that they end with the fill.
        for (const auto& [Sheet, Key] : {std::pair{Shimmer, ShimmerKey}, std::pair{Specks, SpecksKey}})
            if (const FIntRect* R = FrameOf(Key))
                Canvas.DrawSubPicture(Sheet, FIntRect(R->Min.X, R->Min.Y, R->Min.X + J, R->Max.Y), Cx - 220, V + 256);
    }
    std::vector<float> Thresholds;
    Boss.GetPhaseThresholds(Thresholds);
    // A boss without thresholds gets gems at the thirds here, whereas the kit bar then shows no
    // notches.
    if (Thresholds.empty())
        Thresholds = {2.f / 3.f, 1.f / 3.f};
    for (float P : Thresholds)
    {
        // Clamped so that the gem, drawn 4 pixels left of its mark, stays on the bar. Two thirds
        // gives 293, and the gem is lit while the fill is at least 293 pixels long.
        const int32 R = std::clamp(FMath::RoundToInt(440.f * P), 4, 436);
        Canvas.DrawPicture(R - 1 < J ? GemLit : GemDim, Cx + R - 224, V + 255);
    }
    Canvas.DrawPicture(Crescent, Cx - 231, V + 255);
    static const FName SparkleKey("sparkle");
    if (const FIntRect* R = FrameOf(SparkleKey); R && R->Width() > 0 && R->Height() > 0)
        Canvas.DrawSubPicture(Sparkle, *R, Cx + 223, V + 255);
    const int32 Yt = V + 239;
    if (!bOurLettering)
        Canvas.DrawPicture(Rule, Cx - 220, Yt);
    else
    {
        const FString Name = Str::ToUpper(BossName);
        const int32 Tw = Canvas.MeasureText(EMorvekUIFont::SerifWhite, Name);
        // Half of what the name needs beyond the 104 pixels already free. The two inner pieces
        // below lose G pixels each, opening a gap of 103 + 2G: a name 150 wide gives G = 23 and a
        // gap of 149. The limit of 50 keeps a stub of both pieces; an empty name leaves the rule
        // at its narrowest gap.
        const int32 G = Name.empty() ? 0 : std::clamp((Tw - 104) / 2, 0, 50);
        Canvas.DrawSubPicture(RuleBlank, FIntRect(0, 0, 100, 11), Cx - 220, Yt);
        Canvas.DrawSubPicture(RuleBlank, FIntRect(100 + G, 0, 168, 11), Cx - 120, Yt);
        Canvas.DrawSubPicture(RuleBlank, FIntRect(271, 0, 341 - G, 11), Cx + 51 + G, Yt);
        Canvas.DrawSubPicture(RuleBlank, FIntRect(341, 0, 441, 11), Cx + 121, Yt);
        Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, Name, Cx, Yt, Hex(0xF2C86A), 0);
    }
    Canvas.Opacity = 1.f;
    return FBox2f(Canvas.ToLocal(float(Cx - 231), float(Yt)), Canvas.ToLocal(float(Cx + 232), float(Yt + 26)));
}

// Places the prompt near the point between player and boss, then pushes it back inside the canvas.
// It does its own fading, so it shows in full even while the bar is fading.
void SMorvekUIHUD::PaintParryPrompt(FMorvekUIPixelCanvas& Canvas, const AMorvekBoss& Boss, double Now) const
{
    const AMorvekPlayerCharacter* Player = TrackedPlayer.Get();
    const APlayerController* PC = Player ? Player->GetController<APlayerController>() : nullptr;
    if (!PC || !Boss.WantsParryPrompt())
        return;
    const int32 W = Canvas.VisibleWidth, H = Canvas.VisibleHeight;
    FVector Toward = Boss.GetActorLocation() - Player->GetActorLocation();
    Toward.Z = 0.0;
    const double Length = Toward.Size();
    // 75 cm from the player towards the boss on the level and 70 cm up. When both stand on the
    // same spot there is no direction, and the test avoids dividing by zero.
    const FVector Point = Player->GetActorLocation() + (Length < 0.0001 ? FVector::ZeroVector : Toward * (75.0 / Length)) + FVector(0.0, 0.0, 70.0);
    FVector2D Screen;
    // The place used when the projection fails: the middle, two thirds of the way down.
    int32 X = W / 2, Y = 2 * H / 3;
    if (PC->ProjectWorldLocationToScreen(Point, FIntPoint(int32(ScreenSize.X), int32(ScreenSize.Y)), Screen))
    {
        // Screen pixels back to local units, then to art pixels. The floor guards against a
        // PaintScale of zero.
        const float Scale = std::max(PaintScale, 0.0001f);
        X = FMath::RoundToInt((float(Screen.X) / Scale - Canvas.LocalOriginX) / Canvas.UnitsPerArtPixel);
        Y = FMath::RoundToInt((float(Screen.Y) / Scale - Canvas.LocalOriginY) / Canvas.UnitsPerArtPixel) + 20;
    }
    // The lower limit is applied last, so on a very low canvas row 30 wins.
    Y = std::max(std::min(Y, H - 54), 30);
    const int32 Tw = Canvas.MeasureText(EMorvekUIFont::SerifWhite, "PARRY");
    // Clearing the lowest bit makes the width even, so L is exactly half and the word sits
    // centred: a text of 31 gives 61, then 60.
    const int32 Pw = (Tw + 30) & ~1, L = Pw / 2;
    X = std::max(L + 4, std::min(X, W - L - 4));
    static const FName Plate("ui/plates/01_gilded_veil/w200");
    Canvas.Opacity = 0.9f + 0.1f * std::sin(float(std::fmod(Now, 100.0)) * 16.f);
    Canvas.DrawThreeSlice(Plate, X - L, Y - 1, Pw);
    Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, "PARRY", X, Y, Hex(0xFFF4D0), 0);
    Canvas.Opacity = 1.f;
}

// Draws the bar from plain shapes in local units. It follows the shift blend directly instead of
// BossBarTopBlend: at the top below 0.5 and at the bottom from there on, fading to nothing around
// the switch.
void SMorvekUIHUD::PaintBossStateFallback(FMorvekUIPainter& Painter, const FVector2f& Size, double Now, float Dt) const
{
    AMorvekBoss* Boss = nullptr;
    float A = 1.f;
    if (!FindBossActor(Dt, Boss, A))
        return;
    const float B = ShiftBlendOf(TrackedPlayer.Get());
    const float F = FMath::SmoothStep(0.f, 1.f, std::fabs(2.f * B - 1.f) * 1.5f);
    const float Base = Painter.Opacity;
    Painter.Opacity = Base * BossBarVisibility * F;
    const float Wl = Size.X;
    // At most 880 wide, and on a narrower view 100 units are left at either side.
    const float L = std::min(Wl - 200.f, 880.f), X = Wl * 0.5f - L * 0.5f, Y = B >= 0.5f ? Size.Y - 118.f : 104.f;
    const float Lf = std::sin(float(std::fmod(Now, 100.0)) * 14.f);
    Painter.DrawGlowBand(FVector2f(Wl * 0.5f, Y - 6.f), FVector2f(L * 0.5f + 150.f, 66.f), Hex(0x07050C, 0.46f));
    static const FSlateFontInfo NameFont = FMorvekUIPainter::GameFont(21.f, 260);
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
    // Posture shifts the colour from gold to pale as it fills; a stagger pulses in the pale colour
    // instead.
    const FLinearColor Fill = bStaggered ? Hex(0xF6E2A8, 0.8f + 0.2f * Lf) : Gold + (Pale - Gold) * E;
    if (E > 0.f)
        Painter.FillBox(FVector2f(Wl * 0.5f - 0.31f * L * E, Y + 24.f), FVector2f(0.62f * L * E, 4.f), Fill);
    Painter.DrawDiamond(FVector2f(Wl * 0.5f, Y + 26.f), 5.f, bStaggered ? Pale : Hex(0x8C6F3A));
    if (bStaggered)
    {
        static const FSlateFontInfo OpenFont = FMorvekUIPainter::EngineFont(21.f, FName("Bold"), 620);
        Painter.DrawTintedText("OPEN", OpenFont, FVector2f(Wl * 0.5f, Y + 52.f), Hex(0xF6E2A8, 0.8f + 0.2f * Lf), 0.5f, 0.5f);
    }
    // Wide enough for the end diamonds (14 out plus 7) and deep enough for "OPEN", so that it
    // doesn't change with a stagger.
    BossBarRect = FBox2f(FVector2f(X - 21.f, Y - 30.f - NameSize.Y * 0.5f), FVector2f(X + L + 21.f, Y + 70.f));
    bBossBarShown = F * BossBarVisibility > 0.5f;
    // The painter is shared with the caller, so its own opacity is put back instead of 1.
    Painter.Opacity = Base;
}
