// The dissolve service: the screenshot handshake and its world change, the clock, the crack share
// override, the warm-up frame, and what its overlay paints for a cover and each style.
#include "Overlays/MorvekDissolve.h"
#include "Overlays/MorvekDissolveOverlay.h"
#include "Support/MorvekFxTestSupport.h"

#include "Core/CommandLine.h"

namespace
{
// Holds one service per test and moves its clock by hand, so time passes just when a test asks for
// it. Tests that need a renderer make an FMorvekFxViewport in their own body; it is destroyed
// before TearDown runs, so the service is then deinitialized with no renderer registered.
class DissolveTest : public ::testing::Test
{
protected:
    void SetUp() override { Dissolve = NewObject<UMorvekDissolve>(); }
    void TearDown() override
    {
        // Deinitialize comes before the object is marked as garbage. The shutdown test has already
        // called it once by then, so the service has to accept a second call.
        Dissolve->Deinitialize();
        Dissolve->MarkAsGarbage();
        // The command line is shared by the whole process; without this reset the switch set in
        // NoPreloadSkipsTheWarmup would reach the tests that run after it.
        FCommandLine::Set("");
    }
    // Plays Seconds in slices of Step. The margin of 1e-4 absorbs the rounding that builds up in
    // T, which could otherwise add a tick: 0.5 s in steps of 0.01 gives 50 ticks, because T is
    // then about 0.5 and no longer below 0.4999.
    void Tick(float Seconds, float Step = 0.01f)
    {
        for (float T = 0.0f; T < Seconds - 1e-4f; T += Step)
            Dissolve->TickDissolve(Step);
    }
    // Makes a world change that does nothing but count its runs. The counter is captured by
    // reference, so it has to live for as long as the service may still run the callback.
    std::function<void()> Count(int32& Calls)
    {
        return [&Calls] { ++Calls; };
    }

    UMorvekDissolve* Dissolve = nullptr;
};
}

// Follows one dissolve from request to end. Starting it just asks for a screenshot; the world
// change waits for that frame, so the held picture still shows the old scene while the new one is
// set up behind it.
TEST_F(DissolveTest, FrozenFrameRunsTheWorldChangeInTheFrameItArrivesThenShatters)
{
    // The renderer has to be registered before the dissolve starts, or there is nobody to take the
    // screenshot request.
    FMorvekFxViewport Viewport;
    int32 Calls = 0;
    Dissolve->StartDissolveScreen(0.0f, FVector2D(0.5, 0.42), FVector2D(0, 0), Count(Calls), 2);
    EXPECT_TRUE(Dissolve->bWaitingForFrame);
    EXPECT_FLOAT_EQ(Dissolve->Duration, 0.05f);   // 0 s is raised to 0.05 s
    EXPECT_EQ(Dissolve->DissolveCount, 1);
    EXPECT_FLOAT_EQ(Dissolve->GetProgress(), 1.0f);   // nothing new is painted while waiting
    EXPECT_EQ(Calls, 0);
    ASSERT_TRUE(Viewport.Renderer.IsScreenshotPending());

    Viewport.Render();   // the frame arrives: world change, held picture, clock at 0
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(Dissolve->bWaitingForFrame);
    EXPECT_FALSE(Dissolve->IsListening());
    EXPECT_TRUE(Dissolve->bRunning);
    EXPECT_TRUE(Dissolve->bHasFrame);
    EXPECT_EQ(Dissolve->FrameSerial, 1);
    EXPECT_EQ(Dissolve->FrameWidth, 1920);
    // One colour per pixel, 2,073,600 in all; a shorter buffer would be refused, as a later test
    // shows.
    EXPECT_EQ(Dissolve->FramePixels.size(), size_t(1920 * 1080));
    EXPECT_FLOAT_EQ(Dissolve->GetProgress(), 0.0f);

    Dissolve->TickDissolve(0.025f);
    // Progress is the clock divided by the raised length: 0.025 / 0.05 = 0.5. The second tick
    // brings it to 0.05 and ends the play.
    EXPECT_NEAR(Dissolve->GetProgress(), 0.5f, 1e-5f);
    Dissolve->TickDissolve(0.025f);
    EXPECT_FALSE(Dissolve->bRunning);
    EXPECT_TRUE(Dissolve->FramePixels.empty());   // released when done
    EXPECT_FLOAT_EQ(Dissolve->GetProgress(), 1.0f);
    // Ending the play must not run the world change a second time.
    EXPECT_EQ(Calls, 1);
}

// The pixels kept on the service are just a hand-over. The first paint turns them into the
// overlay's texture, after which the copy of 1920 * 1080 * 4 bytes, about 8 MB, is let go while
// the dissolve is still running.
TEST_F(DissolveTest, TheFrozenFrameIsHeldOnceTheOverlayHasItsPicture)
{
    FMorvekFxViewport Viewport;
    Dissolve->StartDissolveScreen(1.0f, FVector2D(0.5, 0.5), FVector2D(0, 0), nullptr, 2);
    Viewport.Render();   // the frame arrives
    ASSERT_TRUE(Dissolve->bHasFrame);
    EXPECT_EQ(Dissolve->FramePixels.size(), size_t(1920 * 1080));
    // Counting paints the viewport's widgets, so this line is also what makes the overlay take its
    // picture. The checks on the texture and on the emptied pixels depend on it having run.
    EXPECT_GT(FMorvekFxViewport::CountElements(Dissolve->ZOrder), 0);   // the overlay paints it
    const std::shared_ptr<SMorvekDissolveOverlay> Overlay = Dissolve->GetOverlay();
    ASSERT_NE(Overlay, nullptr);
    EXPECT_TRUE(Overlay->GetPicture().HasTexture());
    EXPECT_EQ(Overlay->GetPicture().PixelSize, FIntPoint(1920, 1080));
    EXPECT_TRUE(Dissolve->FramePixels.empty());
    // The second paint happens with the pixels already gone, so it has to work from the texture
    // alone.
    EXPECT_GT(FMorvekFxViewport::CountElements(Dissolve->ZOrder), 0);   // and keeps painting it
    EXPECT_TRUE(Overlay->GetPicture().HasTexture());
    EXPECT_TRUE(Dissolve->bRunning);
}

// A newer call replaces one that is still waiting, but the replaced world change is not lost: it
// runs at once inside the second call, so First is 1 before any frame is rendered. Style and
// length come from the second call.
TEST_F(DissolveTest, SecondCallInOneFrameRunsTheFirstWorldChangeAndPaintsOnlyTheSecond)
{
    FMorvekFxViewport Viewport;
    int32 First = 0, Second = 0;
    Dissolve->StartDissolveScreen(1.0f, FVector2D(0.5, 0.45), FVector2D(0, 0), Count(First), 1);
    Dissolve->StartDissolveScreen(2.0f, FVector2D(0.5, 0.6), FVector2D(0, 0), Count(Second), 2);
    EXPECT_EQ(First, 1);
    EXPECT_EQ(Second, 0);
    EXPECT_EQ(Dissolve->Style, 2);
    EXPECT_FLOAT_EQ(Dissolve->Duration, 2.0f);
    Viewport.Render();
    EXPECT_EQ(Second, 1);
    EXPECT_EQ(Dissolve->FrameSerial, 1);
    Viewport.Render();   // the first call's request: no longer awaited, no second frame taken
    EXPECT_EQ(Dissolve->FrameSerial, 1);
    EXPECT_EQ(First + Second, 2);
}

// Losing the picture must not lose the world change, or the game would be stuck in the old scene.
// The cases are a frame that does not arrive within 0.5 s, a picture that is too narrow, and a
// buffer shorter than its stated size.
TEST_F(DissolveTest, WorldChangeStillRunsWhenTheFrameNeverComesOrIsUnusable)
{
    int32 Calls = 0;
    Dissolve->StartCover(FLinearColor(0, 0, 0, 1));
    Dissolve->StartDissolveScreen(1.0f, FVector2D(0.5, 0.5), FVector2D(0, 0), Count(Calls), 0);   // no renderer
    // Fifty ticks bring the wait to the limit without crossing it, so the change is still pending;
    // the next 0.02 s goes past it.
    Tick(0.5f);
    EXPECT_EQ(Calls, 0);
    Dissolve->TickDissolve(0.02f);   // past 0.5 s: a plain cut
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(Dissolve->bWaitingForFrame);
    EXPECT_FALSE(Dissolve->bRunning);
    EXPECT_TRUE(Dissolve->bCover);   // the cover stays up

    Dissolve->StartDissolveScreen(1.0f, FVector2D(0.5, 0.5), FVector2D(0, 0), Count(Calls), 0);
    // The picture is handed in directly, without a renderer. 7 * 100 is exactly the 700 pixels
    // given, so the width is the sole reason to refuse it.
    Dissolve->HandleScreenshot(7, 100, std::vector<FColor>(700));   // too narrow
    EXPECT_EQ(Calls, 2);
    EXPECT_FALSE(Dissolve->bRunning);
    EXPECT_EQ(Dissolve->FrameSerial, 0);

    Dissolve->StartDissolveScreen(1.0f, FVector2D(0.5, 0.5), FVector2D(0, 0), Count(Calls), 0);
    // 16 * 16 needs 256 pixels and gets 255, one short.
    Dissolve->HandleScreenshot(16, 16, std::vector<FColor>(255));   // too few pixels
    EXPECT_EQ(Calls, 3);
    EXPECT_FALSE(Dissolve->bHasFrame);
}

// There are two ways to end a wait. StopAll runs the pending change at once, because the game goes
// on and still needs it; Deinitialize discards it, so no callback runs into a game that is
// closing.
TEST_F(DissolveTest, StopRunsAnAwaitedWorldChangeAndShutdownDropsIt)
{
    int32 Calls = 0;
    Dissolve->StartDissolveScreen(1.0f, FVector2D(0.5, 0.5), FVector2D(0, 0), Count(Calls), 0);
    Dissolve->StopAll();
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(Dissolve->bWaitingForFrame);

    Dissolve->StartDissolveScreen(1.0f, FVector2D(0.5, 0.5), FVector2D(0, 0), Count(Calls), 0);
    Dissolve->Deinitialize();
    // Still 1, the run made by StopAll: the second change was dropped without a call.
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(Dissolve->HasPendingWorldChange());
}

// Progress reads 1 both before anything has started and after a play has ended, so 1 means that
// nothing is covered and 0 that the screen is fully covered.
TEST_F(DissolveTest, ProgressReadsOneIdleZeroCoveredAndRisesWhilePlaying)
{
    EXPECT_FLOAT_EQ(Dissolve->GetProgress(), 1.0f);
    Dissolve->StartCover(FLinearColor(0.2f, 0.3f, 0.4f, 0.0f));
    EXPECT_FLOAT_EQ(Dissolve->GetProgress(), 0.0f);
    EXPECT_FLOAT_EQ(Dissolve->Color.A, 1.0f);   // the colour's alpha is not used

    // A play takes over from the cover without a screenshot: the cover flag is cleared, no frame
    // is held, and the pieces are drawn in the plain colour.
    Dissolve->StartPlay(FLinearColor(0, 0, 0, 1), 1.3f, FVector2D(0.5, 0.5), FVector2D(0, 0), 0);
    EXPECT_FALSE(Dissolve->bCover);
    EXPECT_TRUE(Dissolve->bRunning);
    EXPECT_FALSE(Dissolve->bHasFrame);
    Tick(0.65f);
    // 0.65 / 1.3 = 0.5. The tolerance of 0.01 is a little more than one tick, which moves progress
    // by 0.01 / 1.3, about 0.008.
    EXPECT_NEAR(Dissolve->GetProgress(), 0.5f, 0.01f);
    Tick(0.7f);
    EXPECT_FALSE(Dissolve->bRunning);
    // The cover is not counted as a dissolve; the play is.
    EXPECT_EQ(Dissolve->DissolveCount, 1);
}

// The override works once and is kept between 0.02 and 0.7. The next play takes it, and the play
// after that falls back to CrackShare.
TEST_F(DissolveTest, NextCrackShareIsClampedAndUsedOnce)
{
    Dissolve->SetNextCrackShareValue(0.9f);
    EXPECT_FLOAT_EQ(Dissolve->NextCrackShare, 0.7f);
    Dissolve->StartPlay(FLinearColor(0, 0, 0, 1), 1.0f, FVector2D(0.5, 0.5), FVector2D(0, 0), 2);
    EXPECT_FLOAT_EQ(Dissolve->CrackShareNow, 0.7f);
    Dissolve->StartPlay(FLinearColor(0, 0, 0, 1), 1.0f, FVector2D(0.5, 0.5), FVector2D(0, 0), 2);
    EXPECT_FLOAT_EQ(Dissolve->CrackShareNow, Dissolve->CrackShare);
    Dissolve->SetNextCrackShareValue(0.0f);
    EXPECT_FLOAT_EQ(Dissolve->NextCrackShare, 0.02f);
}

// Nobody asks for a dissolve here: ticking alone starts the warm-up. It builds the overlay with
// its shard fields and requests one screenshot whose pixels are not kept.
TEST_F(DissolveTest, WarmupTakesOneFrameAfterASecondAndThrowsItAway)
{
    FMorvekFxViewport Viewport;
    // A hundred ticks reach one second and must not start it yet; the five that follow do.
    Tick(1.0f);
    EXPECT_FALSE(Viewport.Renderer.IsScreenshotPending());
    EXPECT_EQ(Dissolve->GetOverlay(), nullptr);
    Tick(0.05f);
    EXPECT_TRUE(Dissolve->bWarmupDone);
    ASSERT_TRUE(Viewport.Renderer.IsScreenshotPending());
    // Made with the warm-up, in the first scene, not in whichever scene dissolves first.
    ASSERT_NE(Dissolve->GetOverlay(), nullptr) << "the overlay waits for the first dissolve";
    EXPECT_GT(Dissolve->GetOverlay()->GetGridFine().NumTriangles(), 0);
    EXPECT_GT(Dissolve->GetOverlay()->GetRadial().NumTriangles(), 0);
    // The service listens from its request until the frame has been served, then lets go, so a
    // later screenshot is not taken for its own.
    EXPECT_TRUE(Dissolve->IsListening());
    Viewport.Render();
    EXPECT_FALSE(Dissolve->IsListening());
    EXPECT_FALSE(Dissolve->bWarmupPending);
    EXPECT_FALSE(Dissolve->bRunning);
    // The serial counts frames taken for a dissolve, and the warm-up's frame is not one of them.
    EXPECT_EQ(Dissolve->FrameSerial, 0);
    Tick(3.0f);
    EXPECT_FALSE(Viewport.Renderer.IsScreenshotPending());   // once per game instance
}

TEST_F(DissolveTest, NoPreloadSkipsTheWarmup)
{
    FMorvekFxViewport Viewport;
    // The switch has to be in place before the warm-up falls due. It marks the warm-up as done
    // without building the overlay or asking for a frame.
    FCommandLine::Set("-MorvekNoPreload");
    Tick(3.0f);
    EXPECT_TRUE(Dissolve->bWarmupDone);
    EXPECT_FALSE(Viewport.Renderer.IsScreenshotPending());
    EXPECT_EQ(Dissolve->GetOverlay(), nullptr);
}

TEST_F(DissolveTest, OverlayPaintsACoverAndEachStyleButNothingWhenIdle)
{
    FMorvekFxViewport Viewport;
    Dissolve->StartCover(FLinearColor(0, 0, 0, 1));
    ASSERT_NE(Dissolve->GetOverlay(), nullptr);
    // The counts below look at z-order 5 alone, so they mean something just because the overlay is
    // registered there.
    EXPECT_EQ(FSlateApplication::Get().GetGameViewportWidgets().GetZOrder(Dissolve->GetOverlay().get()), 5);
    // Input has to pass through to whatever lies under the effect.
    EXPECT_FALSE(Dissolve->GetOverlay()->IsHitTestVisible());
    EXPECT_EQ(FMorvekFxViewport::CountElements(5), 1);   // one black fill

    Dissolve->StopAll();
    EXPECT_EQ(FMorvekFxViewport::CountElements(5), 0);

    int32 Counts[5] = {};
    const uint8 Styles[5] = {0, 1, 2, 3, 7};
    for (int32 I = 0; I < 5; ++I)
    {
        // Starting again replaces the play that is still running, so no stop is needed between
        // styles. Each one is looked at 0.3 s into its one second.
        Dissolve->StartPlay(FLinearColor(0, 0, 0, 1), 1.0f, FVector2D(0.5, 0.5), FVector2D(0, 0), Styles[I]);
        Tick(0.3f);
        Counts[I] = FMorvekFxViewport::CountElements(5);
        EXPECT_GT(Counts[I], 0) << "style " << int32(Styles[I]);
    }
    // The two counts can be compared because both plays had the same colour, length, centre and
    // clock; 7 lies outside the known styles 0 to 3.
    EXPECT_EQ(Counts[4], Counts[0]);   // an unknown style paints as Ash

    // A frozen frame becomes the overlay's picture once per serial.
    int32 Calls = 0;
    Dissolve->StartDissolveScreen(1.0f, FVector2D(0.5, 0.5), FVector2D(0, 0), Count(Calls), 2);
    Viewport.Render();
    EXPECT_GT(FMorvekFxViewport::CountElements(5), 0);
    EXPECT_TRUE(Dissolve->GetOverlay()->GetPicture().HasTexture());
    EXPECT_EQ(Dissolve->GetOverlay()->GetPicture().PixelSize, FIntPoint(1920, 1080));
    // Over, the frozen frame is never shown again: its texture goes with the frame's pixels.
    Tick(1.1f);
    EXPECT_FALSE(Dissolve->bRunning);
    // No paint is made between the last tick and this check, so the texture must go when the play
    // ends and not at some later paint.
    EXPECT_FALSE(Dissolve->GetOverlay()->GetPicture().HasTexture());
}

TEST_F(DissolveTest, OverlayFieldsAreBuiltOnceWithTheirShapes)
{
    FMorvekFxViewport Viewport;
    Dissolve->StartCover(FLinearColor(0, 0, 0, 1));
    const SMorvekDissolveOverlay& Overlay = *Dissolve->GetOverlay();
    // 30 x 17 cells of two triangles give 1020 pieces. The clustered grid joins its triangles into
    // just 6.
    EXPECT_EQ(Overlay.GetGridFine().Shards.size(), size_t(30 * 17 * 2));   // every triangle its own piece
    EXPECT_EQ(Overlay.GetGridClustered().Shards.size(), size_t(6));
    EXPECT_FALSE(Overlay.GetRadial().Shards.empty());
}

// Counts real pixels, so it needs an OpenGL context and skips itself without one.
TEST_F(DissolveTest, EachStyleShowsItsPiecesInAnOffscreenFrame)
{
    FMorvekFxOffscreen Offscreen;
    if (!Offscreen.Ok())
        GTEST_SKIP() << "no OpenGL context available";
    Dissolve->bWarmupDone = true;   // its screenshot would take the place of ours
    const int32 All = 320 * 180;
    // Red must be strong and well above blue. The cover colour has full red and no blue, so it
    // passes by a wide margin, while black fails on the first test.
    auto Orange = [](const FImagePixel& P) { return P.R > 150 && P.R > P.B + 60; };
    Dissolve->StartCover(FLinearColor(1.0f, 0.35f, 0.0f, 1.0f));
    EXPECT_GT(FMorvekFxOffscreen::Count(Offscreen.Shoot(), Orange), All * 99 / 100);   // a solid cover

    for (uint8 Style = 0; Style < 4; ++Style)
    {
        Dissolve->StartPlay(FLinearColor(1.0f, 0.35f, 0.0f, 1.0f), 1.0f, FVector2D(0.5, 0.5), FVector2D(0, 0), Style);
        Tick(0.4f);
        // At 0.4 of the play a style must be partly broken up: more than 2880 of the 57600 pixels
        // are still orange, and fewer than 56448.
        const int32 Pieces = FMorvekFxOffscreen::Count(Offscreen.Shoot(), Orange);
        EXPECT_GT(Pieces, All / 20) << "style " << int32(Style);      // pieces still show
        EXPECT_LT(Pieces, All * 98 / 100) << "style " << int32(Style); // and the picture shows through
    }
    Dissolve->StopAll();
    // With the overlay stopped no orange is left, which shows that the pixels counted above came
    // from it and not from the scene.
    EXPECT_EQ(FMorvekFxOffscreen::Count(Offscreen.Shoot(), Orange), 0);
}
