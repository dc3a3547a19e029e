// The dream shift: its length and envelope by strength, the streak count, the bridge over a scene
// change, what its overlay paints, and its sound with the fallback cue.
#include "Overlays/MorvekDreamShift.h"
#include "Overlays/MorvekDreamShiftOverlay.h"
#include "Overlays/MorvekPixelLook.h"
#include "Support/MorvekAudioTestFixture.h"
#include "Support/MorvekFxTestSupport.h"

namespace
{
// Drives a shift by hand with no engine running, so no scene change can interfere with its clock.
// The tests that need a scene change or sound use the flow and audio fixtures further down.
class DreamShiftTest : public ::testing::Test
{
protected:
    void SetUp() override { Shift = NewObject<UMorvekDreamShift>(); }
    void TearDown() override
    {
        Shift->Deinitialize();
        Shift->MarkAsGarbage();
    }
    // Ticks in 0.01 s steps until the clock reaches Seconds.
    void RunTo(float Seconds)
    {
        // The loop also ends when the shift does. RunTo(1.0f) on a shift of 0.8 s relies on that,
        // since the clock need not ever reach the requested time.
        while (Shift->bActive && Shift->Clock < Seconds - 1e-4f)
            Shift->TickShift(0.01f);
    }
    UMorvekDreamShift* Shift = nullptr;
};
}

// At strength 1 the shift lasts 0.8 s: it rises for 0.05 s, stays full until 0.3 of its length,
// which is 0.24 s, and then eases out to 0 at the end.
TEST_F(DreamShiftTest, LengthAndEnvelopeFollowTheStrength)
{
    Shift->Begin(1.0f, false);
    EXPECT_TRUE(Shift->bActive);
    EXPECT_FLOAT_EQ(Shift->GetLength(), 0.8f);
    EXPECT_FLOAT_EQ(Shift->GetEnvelope(), 0.0f);
    Shift->TickShift(0.025f);
    EXPECT_NEAR(Shift->GetEnvelope(), 0.5f, 1e-5f);   // the rise over 0.05 s
    RunTo(0.23f);
    EXPECT_FLOAT_EQ(Shift->GetEnvelope(), 1.0f);      // full until 0.24 s
    // The ease out runs from 0.24 s to 0.8 s, so its middle is 0.24 + 0.56 / 2 = 0.52 s.
    RunTo(0.52f);
    EXPECT_NEAR(Shift->GetEnvelope(), 0.5f, 0.02f);   // half way through the ease out
    RunTo(0.8f);
    EXPECT_FALSE(Shift->bActive);
    EXPECT_FLOAT_EQ(Shift->GetEnvelope(), 0.0f);

    Shift->Begin(0.0f, false);   // strength 0 is 0.05
    EXPECT_FLOAT_EQ(Shift->Strength, 0.05f);
    EXPECT_NEAR(Shift->GetLength(), 0.496f, 1e-6f);
    // Strength is cut to 1.5, yet the length is the same 0.8 s as at strength 1: above that, more
    // strength no longer makes the shift longer.
    Shift->Begin(3.0f, false);
    EXPECT_FLOAT_EQ(Shift->Strength, 1.5f);
    EXPECT_FLOAT_EQ(Shift->GetLength(), 0.8f);
}

TEST_F(DreamShiftTest, StreaksRiseWithStrengthFromFiveToSixteen)
{
    struct FCase { float Strength; int32 Streaks; };
    // The strengths 0 and 3 lie outside the accepted range and must give the same count as its
    // ends, 0.05 and 1.5.
    const FCase Cases[] = {{0.0f, 5}, {0.05f, 5}, {0.5f, 9}, {1.0f, 12}, {1.5f, 16}, {3.0f, 16}};
    for (const FCase& C : Cases)
        EXPECT_EQ(SMorvekDreamShiftOverlay::StreakCount(C.Strength), C.Streaks) << C.Strength;
}

// The second argument chooses between a small and a full shift. A small one just raises the count;
// a full one also starts the overlay effect.
TEST_F(DreamShiftTest, SmallShiftCountsButStartsNothingAndANewBeginRestarts)
{
    Shift->RequestShift(1.0f, false, false);
    EXPECT_EQ(Shift->ShiftCount, 1);
    EXPECT_FALSE(Shift->bActive);
    Shift->RequestShift(1.0f, true, false);
    EXPECT_EQ(Shift->ShiftCount, 2);
    EXPECT_TRUE(Shift->bActive);
    // The seed is the shift count times 7919 plus a part from 0 to 9999, so for the second shift
    // it lies between 15838 and 25837.
    EXPECT_GE(Shift->RibbonSeed, 2 * 7919);
    EXPECT_LE(Shift->RibbonSeed, 9999 + 2 * 7919);
    RunTo(0.5f);
    Shift->Begin(1.0f, false);
    EXPECT_FLOAT_EQ(Shift->Clock, 0.0f);
}

TEST_F(DreamShiftTest, OverlayPaintsAboveEverythingOnlyWhileAShiftShows)
{
    FMorvekFxViewport Viewport;
    Shift->Begin(1.0f, false);
    ASSERT_NE(Shift->GetOverlay(), nullptr);
    EXPECT_EQ(FSlateApplication::Get().GetGameViewportWidgets().GetZOrder(Shift->GetOverlay().get()), 10001);
    // At clock 0 the envelope is 0 and there would be nothing to see; after 0.02 s it is 0.02 /
    // 0.05 = 0.4.
    Shift->TickShift(0.02f);
    EXPECT_GT(FMorvekFxViewport::CountElements(10001), 12);   // veil, twelve streaks, ribbons, flash
    RunTo(0.8f);
    EXPECT_EQ(FMorvekFxViewport::CountElements(10001), 0);
}

// ReleaseUnshownPictures serves as the probe: it drops cached pictures that nobody holds and
// returns their number. It must find none while the shift runs and exactly one after the end.
TEST_F(DreamShiftTest, TheRibbonsPictureIsHeldOnlyWhileAShiftRuns)
{
    FMorvekFxViewport Viewport;
    FMorvekOverlayImage::ReleaseUnshownPictures();   // what earlier cases left in the cache
    Shift->Begin(1.0f, false);
    ASSERT_NE(Shift->GetOverlay(), nullptr);
    ASSERT_TRUE(Shift->GetOverlay()->HoldsPictures());
    EXPECT_EQ(FMorvekOverlayImage::ReleaseUnshownPictures(), 0);   // a travel during the shift keeps it
    RunTo(1.0f);   // past its end
    ASSERT_FALSE(Shift->bActive);
    EXPECT_FALSE(Shift->GetOverlay()->HoldsPictures());
    EXPECT_EQ(FMorvekOverlayImage::ReleaseUnshownPictures(), 1);   // the overlay stays; its picture goes
    // The picture was released a moment ago, so a new shift has to fetch it again.
    Shift->Begin(1.0f, false);
    EXPECT_TRUE(Shift->GetOverlay()->HoldsPictures());
    Shift->TickShift(0.02f);
    EXPECT_GT(FMorvekFxViewport::CountElements(10001), 12);
}

using DreamShiftFlowTest = FMorvekFlowTest;

// While a scene change is under way the envelope is held at 1, so the cut stays hidden. Once the
// change is over, the clock is set to the start of the ease out, and the shift fades over the new
// scene.
TEST_F(DreamShiftFlowTest, SceneChangeStartingDuringTheShiftIsBridgedAndTheShiftFadesAfterIt)
{
    Start("?Scene=Void");
    SettleTravel();
    UMorvekDreamShift* Shift = UMorvekDreamShift::Get(Engine->GetGameInstance());
    ASSERT_NE(Shift, nullptr);
    Shift->Begin(1.0f, false);
    Step(10);
    Flow->StartScene("Dream");
    ASSERT_TRUE(Flow->IsTransitioning());
    // The shift notices the scene change in its own tick, so one frame has to pass before the flag
    // can be read. The same holds after the change, before the flag is down again.
    Step();
    EXPECT_TRUE(Shift->bBridging);
    EXPECT_FLOAT_EQ(Shift->GetEnvelope(), 1.0f);
    ASSERT_GT(StepUntil([&] { return !Flow->IsTransitioning(); }), 0);
    EXPECT_TRUE(Shift->bActive);
    Step();
    EXPECT_FALSE(Shift->bBridging);
    // 0.3 * 0.8 = 0.24 s. The tolerance leaves room for the one frame that has run since.
    EXPECT_NEAR(Shift->Clock, 0.3f * Shift->GetLength(), 0.011f);   // resumes where the fade-out begins
    ASSERT_GT(StepUntil([&] { return !Shift->bActive; }), 0);

    // A change after the shift has ended is not bridged.
    SettleTravel();
    Flow->StartScene("Void");
    Step(3);
    EXPECT_FALSE(Shift->bBridging);
    EXPECT_FALSE(Shift->bActive);
}

using DreamShiftSoundTest = FMorvekAudioTest;

// Both sound files exist but the first table lists just the fallback, so the choice depends on the
// cue table and not on the files.
TEST_F(DreamShiftSoundTest, MissingShiftCuePlaysTheFallback)
{
    WriteSound("SFX/Reality/reality_cut_full");
    WriteSound("SFX/Reality/reality_dream_shift");
    StartWith(R"({"cues": [{"CueID": "reality_cut_full", "Files": ["/Game/MorvekDemo/Audio/SFX/Reality/reality_cut_full"]}]})",
              "?Scene=Void");
    UMorvekDreamShift::PlayShift(Engine->GetGameInstance(), 1.0f, false, false);
    EXPECT_EQ(Audio->GetPlayCount("reality_cut_full"), 1);

    ASSERT_TRUE(Audio->ParseCueTable(R"({"cues": [
        {"CueID": "reality_dream_shift", "Files": ["/Game/MorvekDemo/Audio/SFX/Reality/reality_dream_shift"]},
        {"CueID": "reality_cut_full", "Files": ["/Game/MorvekDemo/Audio/SFX/Reality/reality_cut_full"]}]})"));
    UMorvekDreamShift::PlayShift(Engine->GetGameInstance(), 1.0f, true, true);
    EXPECT_EQ(Audio->GetPlayCount("reality_dream_shift"), 1);
    // Still 1 from the first shift: with its own cue in the table, the shift does not play the
    // fallback as well.
    EXPECT_EQ(Audio->GetPlayCount("reality_cut_full"), 1);
    EXPECT_EQ(UMorvekDreamShift::Get(Engine->GetGameInstance())->ShiftCount, 2);
    // The full shift also flashed and punched through the pixel look.
    UMorvekPixelLook* Look = UMorvekPixelLook::Get(World());
    ASSERT_NE(Look, nullptr);
    EXPECT_NEAR(Look->FlashAmount, 0.012f, 1e-6f);
    EXPECT_FLOAT_EQ(Look->PunchDegrees, 3.0f);
}

TEST_F(DreamShiftTest, ShiftFlashesAndStreaksInAnOffscreenFrame)
{
    FMorvekFxOffscreen Offscreen;
    if (!Offscreen.Ok())
        GTEST_SKIP() << "no OpenGL context available";
    Shift->Begin(1.0f, false);
    Shift->TickShift(0.02f);
    const FImage Flash = Offscreen.Shoot();
    // The flash has to brighten more than half of the 57600 pixels.
    EXPECT_GT(FMorvekFxOffscreen::Count(Flash, [](const FImagePixel& P) { return P.B > 120 && P.R > 100; }), 320 * 180 / 2);
    RunTo(0.3f);   // past the flash: dark veil with coloured streaks
    const FImage Streaks = Offscreen.Shoot();
    // The three channels must add up to more than 30, which keeps the nearly black veil out of the
    // count. Over 200 such pixels show that streaks are there; fewer than half the frame shows
    // that the flash is gone.
    const int32 Lit = FMorvekFxOffscreen::Count(Streaks, [](const FImagePixel& P) { return int32(P.R) + P.G + P.B > 30; });
    EXPECT_GT(Lit, 200);
    EXPECT_LT(Lit, 320 * 180 / 2);
}
