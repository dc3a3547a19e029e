/*
 * Checks the HUD's toast, outcome word, boss bars and hitbox overlay, the placing of the dialogue
 * box around the bars, and the motes and shake of the contract screen. The timing and layout
 * formulas are called directly on fixed numbers with no flow; the other tests run in the fixture's
 * room, with a HUD built by the test and handed the player. Those tests set health, combat stamps
 * or the HUD's own fields, paint, and read back what the paint counted or published. A HUD carries
 * its bar state and counters from one paint to the next, so the order and number of paints matter.
 * Combat outcomes are stamped in world time, toasts and the bar's drain in platform time.
 */
#include "Support/UIDirectorTestSupport.h"

#include "Boss/MorvekBoss.h"
#include "Player/CombatComponent.h"
#include "UI/MorvekUIContractScreen.h"
#include "UI/MorvekUIDialogue.h"
#include "UI/MorvekUIHUD.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/PlatformTime.h"
#include "Framework/ActorIterator.h"
#include "Framework/World.h"
#include "Slate/Geometry.h"
#include "Slate/SlateWindowElementList.h"

#include <gtest/gtest.h>

#include <memory>

using MorvekUIHUD = FUIDirectorTest;

namespace
{
// Empties List first, so its count afterwards is that of this one paint. Hud is const here, yet
// painting still updates its counters and bar state, so an extra call can change what a test
// reads.
int32 Paint(const SMorvekUIHUD& Hud, FSlateWindowElementList& List)
{
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    List.Reset();
    return Hud.OnPaint(FPaintArgs(), Geometry, FSlateRect(), List, 0, FWidgetStyle(), true);
}
}

TEST(MorvekUIHUDNumbers, ToastOutcomeShakeMoonAndBossBar)
{
    EXPECT_FLOAT_EQ(SMorvekUIHUD::ToastAlpha(-0.01), 0.f);
    EXPECT_NEAR(SMorvekUIHUD::ToastAlpha(0.06), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(SMorvekUIHUD::ToastAlpha(1.0), 1.f);
    EXPECT_NEAR(SMorvekUIHUD::ToastAlpha(1.9), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(SMorvekUIHUD::ToastAlpha(2.2), 0.f);

    // The outcome word fades in within 0.05 s, holds, fades out from 0.495 s and is gone at 0.9 s.
    EXPECT_NEAR(SMorvekUIHUD::OutcomeWordStrength(0.025f, 0.9f), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(SMorvekUIHUD::OutcomeWordStrength(0.05f, 0.9f), 1.f);
    EXPECT_FLOAT_EQ(SMorvekUIHUD::OutcomeWordStrength(0.495f, 0.9f), 1.f);
    EXPECT_LT(SMorvekUIHUD::OutcomeWordStrength(0.7f, 0.9f), 1.f);
    EXPECT_FLOAT_EQ(SMorvekUIHUD::OutcomeWordStrength(0.9f, 0.9f), 0.f);
    EXPECT_FLOAT_EQ(SMorvekUIHUD::OutcomeWordStrength(-0.1f, 0.9f), 0.f);

    struct FShake { EDefenseOutcome Outcome; float T, Amplitude; };
    // The hit values fit a squared fall-off over 0.3 s: at 0.15 s half the time is left, and 10 *
    // 0.5 * 0.5 = 2.5. A time before the outcome gives no shake.
    const FShake Shakes[] = {
        {EDefenseOutcome::Hit, 0.f, 10.f},    {EDefenseOutcome::Perfect, 0.f, 3.f}, {EDefenseOutcome::Guarded, 0.f, 4.f},
        {EDefenseOutcome::Evaded, 0.f, 0.f},  {EDefenseOutcome::None, 0.f, 0.f},    {EDefenseOutcome::Hit, 0.15f, 2.5f},
        {EDefenseOutcome::Hit, 0.3f, 0.f},    {EDefenseOutcome::Hit, -0.01f, 0.f},
    };
    for (const FShake& S : Shakes)
        EXPECT_NEAR(SMorvekUIHUD::ShakeAmplitude(S.Outcome, S.T), S.Amplitude, 1e-3f) << int(S.Outcome) << " at " << S.T;

    EXPECT_EQ(SMorvekUIHUD::MoonGaugeIndex(1.f), 16);
    // The index is rounded down, 0.999 * 16 = 15.98 giving 15, so the last picture is kept for a
    // completely full gauge. Shares below zero are held at 0.
    EXPECT_EQ(SMorvekUIHUD::MoonGaugeIndex(0.999f), 15);
    EXPECT_EQ(SMorvekUIHUD::MoonGaugeIndex(-1.f), 0);

    int32 Filled = 0, Trail = 0;
    SMorvekUIHUD::BossBarPixels(0.5f, 0.6f, Filled, Trail);   // a hit from 60 % to 50 %
    // The numbers fit a bar 166 pixels wide: 0.5 * 166 = 83, and 0.6 * 166 = 99.6 becomes 100. A
    // boss with a sliver of health left still shows one pixel; only zero health empties the bar.
    EXPECT_EQ(Filled, 83);
    EXPECT_EQ(Trail, 100);
    SMorvekUIHUD::BossBarPixels(0.001f, 0.001f, Filled, Trail);
    EXPECT_EQ(Filled, 1);
    SMorvekUIHUD::BossBarPixels(0.f, 0.f, Filled, Trail);
    EXPECT_EQ(Filled, 0);
}

TEST(MorvekUIHUDNumbers, BossBarFadesOutJumpsAndFadesIn)
{
    SMorvekUIHUD Hud(nullptr);
    EXPECT_FLOAT_EQ(Hud.StepBossBarBlend(0.1f), 1.f);   // at the bottom: full strength
    Hud.bBossBarAtTop = true;
    float Strength = 1.f;
    float Lowest = 1.f;
    // Each step moves the blend by 3 * 0.05 = 0.15, so six steps reach 0.9. On the way it passes
    // 0.45 and 0.6, either side of the halfway point where the strength is nil.
    for (int32 I = 0; I < 6; ++I)
    {
        Strength = Hud.StepBossBarBlend(0.05f);
        Lowest = std::min(Lowest, Strength);
    }
    EXPECT_NEAR(Hud.BossBarTopBlend, 0.9f, 1e-5f);   // 3 a second
    EXPECT_LT(Lowest, 0.1f);                         // faded out on the way
    // Three more steps would come to 1.35, so this also checks that the blend stops at 1.
    for (int32 I = 0; I < 3; ++I)
        Strength = Hud.StepBossBarBlend(0.05f);
    EXPECT_FLOAT_EQ(Hud.BossBarTopBlend, 1.f);
    EXPECT_FLOAT_EQ(Strength, 1.f);
    Hud.BossBarTopBlend = 0.5f;
    // A step of no time leaves the blend at 0.5 and just reads the strength there. It has to be
    // nil, because that is where the bar changes edges.
    EXPECT_FLOAT_EQ(Hud.StepBossBarBlend(0.f), 0.f);   // gone halfway
}

TEST(MorvekUIDialogueBox, PlacesItselfClearOfTheBossBar)
{
    auto Hud = std::make_shared<SMorvekUIHUD>(nullptr);
    SMorvekUIDialogue Box(nullptr);
    // Without a player the box sits centred at the bottom.
    EXPECT_EQ(Box.PlaceBox(384, 216, 236, 30, 5.f, 0.f), FIntPoint((384 - 236) / 2, 216 - 30 - 16));
    // The subtitles' box ends 10 rows above the bottom, less the lift; the bar at the bottom starts
    // at its name row, 33 rows above its bottom margin (ours), or at the web bar's title row
    // (31 rows above the bottom of its own 480-pixel canvas). One clear row between them at every
    // screen size, the smallest (one art pixel a screen pixel) too.
    for (const FIntPoint Size : {FIntPoint(640, 360), FIntPoint(960, 540), FIntPoint(1280, 720), FIntPoint(1920, 1080), FIntPoint(2560, 1080)})
        for (const bool bWeb : {false, true})
        {
            SCOPED_TRACE(Printf("%dx%d%s", Size.X, Size.Y, bWeb ? " web bar" : ""));
            FSlateWindowElementList List;
            const FGeometry Geometry = FGeometry::MakeViewportRoot(Size);
            FMorvekUIPainter Painter(List, Geometry, 0);
            const FMorvekUIPixelCanvas Canvas(&Painter, nullptr, Geometry, 384, 216);
            const FMorvekUIPixelCanvas Web(&Painter, nullptr, Geometry, 480, 270);
            // The HUD's bar is set up while the box has no HUD, so the first check shows that the
            // lift depends on the attached HUD and is zero without one.
            Box.Hud = nullptr;
            Hud->bBossBarShown = true;
            Hud->BossBarVisibility = 1.f;
            Hud->BossBarTopBlend = 0.f;
            // A value above zero marks the web bar as the one on screen; zero means our own.
            Hud->WebBarBottom = bWeb ? 1.f : 0.f;
            EXPECT_FLOAT_EQ(Box.SubtitleLift(Canvas), 0.f);
            Box.Hud = Hud;
            // The two canvases have different art pixels, so both edges are compared in local
            // units. At 1920 x 1080 the web bar starts at (270 - 31) * 4 = 956. The box needs a
            // lift of at least 16 rows: its bottom is then at (216 - 10 - 16) * 5 = 950, and one
            // clear row of 5 ends at 955.
            const float BarTop = bWeb ? Web.ToLocal(0.f, float(Web.VisibleHeight - 31)).Y
                                      : Canvas.ToLocal(0.f, float(Canvas.VisibleHeight - Hud->BossBarBottomMargin - 33)).Y;
            const int32 Lift = int32(std::floor(Box.SubtitleLift(Canvas) + 0.5f));
            const float BoxBottom = Canvas.ToLocal(0.f, float(Canvas.VisibleHeight - 10 - Lift)).Y;
            EXPECT_LE(BoxBottom + Canvas.UnitsPerArtPixel, BarTop + 0.01f) << "the subtitles run into the bar at the bottom";
            EXPECT_LE(Lift, 40);
            Hud->BossBarTopBlend = 1.f;
            EXPECT_FLOAT_EQ(Box.SubtitleLift(Canvas), 0.f);   // the bar at the top leaves them down
        }
}

TEST_F(MorvekUIHUD, BoxModeGoesBelowTheBarAtTheTopAndTheWebBar)
{
    auto Hud = std::make_shared<SMorvekUIHUD>(Flow);
    SMorvekUIDialogue Box(Flow);
    Box.Hud = Hud;
    Box.Player = Player;
    const int32 Left = Hud->HudLeft + 134;
    // With a player the box moves to the top and is centred in the space between Left and a margin
    // of 6 columns at the right edge.
    const int32 X = Left + (384 - 236 - Left - 6) / 2;
    EXPECT_EQ(Box.PlaceBox(384, 216, 236, 30, 5.f, 0.f), FIntPoint(X, 11));   // bar at the bottom
    Hud->BossBarVisibility = 1.f;
    Hud->BossBarTopBlend = 1.f;
    EXPECT_EQ(Box.PlaceBox(384, 216, 236, 30, 5.f, 0.f).Y, 49);
    // The fifth argument of PlaceBox is the units per art pixel, so 300 / 5 = 60 and the box
    // starts 4 rows below that, at 64. The web bar's edge takes the place of our bar's, which
    // alone gave 49.
    Hud->WebBarBottom = 5.f * 60.f;   // the web bar's bottom edge at row 60
    EXPECT_EQ(Box.PlaceBox(384, 216, 236, 30, 5.f, 0.f).Y, 64);
    // The top blend and the web bar's edge keep their values, so this shows that an invisible bar
    // moves nothing, whatever else is set.
    Hud->BossBarVisibility = 0.f;     // no bar: back at the top row
    EXPECT_EQ(Box.PlaceBox(384, 216, 236, 30, 5.f, 0.f).Y, 11);
}

TEST_F(MorvekUIHUD, HitboxOverlayCountsWhatItDrawsOnlyWhileOn)
{
    auto Hud = std::make_shared<SMorvekUIHUD>(Flow);
    Hud->TrackedPlayer = Player;
    FSlateWindowElementList List;
    Paint(*Hud, List);
    EXPECT_EQ(Hud->HitboxOutlines, 0);
    Flow->SetShowHitboxes(true);
    ASSERT_TRUE(Flow->IsShowHitboxes());
    Step(1);
    Paint(*Hud, List);
    // The player's capsule and its cross at least, and every living boss's capsule.
    EXPECT_GE(Hud->HitboxOutlines, 3);
    EXPECT_GE(Hud->HitboxBodies, 3);
    const int32 Bodies = Hud->HitboxBodies;
    EXPECT_EQ(Hud->HitboxSwordBoxes, 0);
    // The state is set by hand with no Step before the two paints, so both of them see it Active.
    Player->Combat->SwordState = ESwordState::Active;
    Paint(*Hud, List);
    Paint(*Hud, List);
    EXPECT_EQ(Hud->HitboxSwordBoxes, 2);   // one a frame of the Active state
    EXPECT_EQ(Hud->HitboxBodies, Bodies);  // the sword's box is no body
    EXPECT_GT(Hud->HitboxOutlines, Hud->HitboxBodies);
    Flow->SetShowHitboxes(false);
    Paint(*Hud, List);
    // These three counters start again with each paint and so drop to zero once the overlay is
    // off, unlike the sword box count below.
    EXPECT_EQ(Hud->HitboxOutlines, 0);
    EXPECT_EQ(Hud->HitboxZones, 0);
    EXPECT_EQ(Hud->HitboxBodies, 0);
    EXPECT_EQ(Hud->HitboxSwordBoxes, 2);   // kept since the HUD was made
    Player->Combat->SwordState = ESwordState::Idle;
}

TEST_F(MorvekUIHUD, OutcomeWordAndShakeRunOnWorldTime)
{
    auto Hud = std::make_shared<SMorvekUIHUD>(Flow);
    Hud->TrackedPlayer = Player;
    Hud->BossBarRangeCm = 0.f;   // keeps the unhurt boss's bar away
    FSlateWindowElementList List;
    // The comma runs the paint before the count is read. Quiet is the number of elements with no
    // outcome showing, the baseline for both comparisons below.
    const int32 Quiet = (Paint(*Hud, List), List.Num());
    Player->Combat->LastOutcome = EDefenseOutcome::Perfect;
    Player->Combat->LastOutcomeTime = World()->GetTimeSeconds();
    Paint(*Hud, List);
    EXPECT_GT(List.Num(), Quiet);   // flash, edge fade, band, slashes, word, wings
    // The stamp is moved back instead of stepping the world, so nothing else in the scene changes
    // and the count can be compared exactly with Quiet.
    Player->Combat->LastOutcomeTime = World()->GetTimeSeconds() - 0.9f;
    Paint(*Hud, List);
    EXPECT_EQ(List.Num(), Quiet);   // gone at 0.9 s of world time
    Player->Combat->LastOutcome = EDefenseOutcome::None;
}

TEST_F(MorvekUIHUD, BossBarPublishesItsRectangleAndShowsAtTheBottomFirst)
{
    auto Hud = std::make_shared<SMorvekUIHUD>(Flow);
    Hud->TrackedPlayer = Player;
    // Every boss is hurt, so the bar does not hang on the player's distance as it does for an
    // unhurt one.
    for (TActorIterator<AMorvekBoss> It(World()); It; ++It)
        It->HP = It->MaxHP * 0.5f;
    // Starts the bar fully visible, so a single paint is enough to show it without waiting for a
    // fade.
    Hud->BossBarVisibility = 1.f;
    FSlateWindowElementList List;
    Paint(*Hud, List);
    EXPECT_TRUE(Hud->bBossBarShown);
    EXPECT_TRUE(Hud->BossBarRect.IsValid);
    EXPECT_LT(Hud->BossBarTopBlend, 0.5f);
    // Dated one second back, where ToastAlpha is 1, so the toast is painted at full strength.
    Hud->ShowToast("God mode on", FPlatformTime::Seconds() - 1.0);
    // Read before the next Paint, which empties the list; it is the count of the paint without the
    // toast.
    const int32 Before = List.Num();
    Paint(*Hud, List);
    EXPECT_GE(List.Num(), Before);
}

TEST_F(MorvekUIHUD, ContractMotesKeepTheirCapAndOnlyTheWhitePhaseShakes)
{
    struct FCase { bool bReduced, bShake; size_t Cap; float MaxShake; };
    for (const FCase& C : {FCase{false, true, 34, 3.5f}, FCase{true, true, 14, 1.2f}, FCase{false, false, 34, 0.f}})
    {
        Flow->SetReducedEffects(C.bReduced);
        Flow->SetScreenShakeEnabled(C.bShake);
        SMorvekUIContractScreen::FArguments Args;
        Args.bFirstDeath = false;
        auto Contract = std::make_shared<SMorvekUIContractScreen>(Args, Flow, nullptr);
        // Runs at 60 steps a second until the terms appear, for at most 10 seconds, so a phase
        // that never comes fails the check below instead of hanging the test.
        for (int32 I = 0; I < 600 && Contract->GetPhaseName() != FName("Terms"); ++I)
            Contract->Advance(1.f / 60.f);
        ASSERT_EQ(Contract->GetPhaseName(), FName("Terms"));
        for (int32 I = 0; I < 300; ++I)
        {
            Contract->Advance(1.f / 60.f);
            ASSERT_LE(Contract->Motes.size(), C.Cap);
        }
        EXPECT_GT(Contract->Motes.size(), 0u);
        EXPECT_EQ(Contract->ShakeOffset, FVector2f::ZeroVector);
        Contract->Selected = 3;   // Renew contract: bloom, then white
        Contract->Accept();
        float Largest = 0.f;
        bool bSawWhite = false;
        // The phase is read after each step, so an offset is always judged against the phase that
        // step ended in. Any phase but White must leave the offset at exactly zero, while Largest
        // keeps the widest swing on either axis.
        for (int32 I = 0; I < 300 && Contract->GetPhaseName() != FName("Reveal"); ++I)
        {
            Contract->Advance(1.f / 60.f);
            const bool bWhite = Contract->GetPhaseName() == FName("White");
            bSawWhite |= bWhite;
            if (!bWhite)
            {
                EXPECT_EQ(Contract->ShakeOffset, FVector2f::ZeroVector);
            }
            Largest = std::max({Largest, std::fabs(Contract->ShakeOffset.X), std::fabs(Contract->ShakeOffset.Y)});
        }
        EXPECT_TRUE(bSawWhite);
        // The limit is rounded to whole pixels: 3.5 allows 4, 1.2 allows 1, and with shake
        // switched off nothing may move.
        EXPECT_LE(Largest, std::round(C.MaxShake));
        if (C.MaxShake > 0.f)
        {
            EXPECT_GT(Largest, 0.f);
        }
    }
    // The last case leaves screen shake off, so both settings are put back to the values of the
    // first case.
    Flow->SetReducedEffects(false);
    Flow->SetScreenShakeEnabled(true);
}

TEST_F(MorvekUIHUD, WebBossBarPublishesItsBottomAndTheDrainWaits)
{
    auto Hud = std::make_shared<SMorvekUIHUD>(Flow);
    Hud->TrackedPlayer = Player;
    AMorvekBoss* Boss = nullptr;
    for (TActorIterator<AMorvekBoss> It(World()); It; ++It)
        Boss = *It;
    ASSERT_NE(Boss, nullptr);
    Boss->HP = Boss->MaxHP * 0.6f;
    Hud->BossBarVisibility = 1.f;
    Flow->SetBossBarStyle(1);
    FSlateWindowElementList List;
    // This paint records the boss's health at 60 %, so the next one sees the fall to 50 % as a
    // fresh hit and starts the hold.
    Paint(*Hud, List);
    EXPECT_TRUE(Hud->bBossBarShown);
    EXPECT_GT(Hud->WebBarBottom, 0.f);
    EXPECT_NEAR(Hud->BossBarRect.Max.X - Hud->BossBarRect.Min.X, 463.f * 4.f, 1e-3f);   // 480 columns over 1920 units
    Boss->HP = Boss->MaxHP * 0.5f;
    Paint(*Hud, List);
    EXPECT_FLOAT_EQ(Hud->WebTrailShare, 1.f);   // the drain holds for 0.45 s after each hit
    EXPECT_FLOAT_EQ(Hud->WebLastHealth, 0.5f);
    // Clears the hold so that the drain can run at once. With the last paint set back 0.1 s, the
    // next one takes off 0.1 * 0.45 = 0.045 and leaves the trail at 0.955.
    Hud->WebDrainHoldTime = 0.0;
    Hud->LastPaintTime = FPlatformTime::Seconds() - 0.1;   // a frame of 0.1 s
    Paint(*Hud, List);
    EXPECT_NEAR(Hud->WebTrailShare, 1.f - 0.045f, 1e-3f);   // 0.45 of the bar a second
    Flow->SetBossBarStyle(0);
    Paint(*Hud, List);
    EXPECT_FLOAT_EQ(Hud->WebBarBottom, 0.f);   // our bar clears it
}
