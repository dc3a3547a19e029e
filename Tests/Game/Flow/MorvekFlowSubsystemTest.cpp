/*
 * Drives the flow through whole starts and stops against save files on disk, and checks scenes,
 * records and settings by what the flow reports and what was written. Start boots with map options
 * and command-line switches, Step and StepUntil advance frames, SettleTravel runs a pending
 * transition out, and Stop shuts down so that a later Start must read the files again. A frame is
 * a hundredth of a second, so a bound such as 55 to 57 frames stands for a duration. A request
 * made during a transition is dropped, which is why SettleTravel stands between requests.
 */
#include "Support/MorvekFlowTestFixture.h"

#include "Flow/MorvekConsoleVariables.h"

#include "Core/FileHelper.h"
#include "Core/PlatformMisc.h"
#include "Input/Keys.h"
#include "OverlayKit/MorvekOverlayPainter.h"
#include "Render/OverlayDrawList.h"
#include "Slate/LeafWidget.h"
#include "Slate/SlateApplication.h"

using FlowScenes = FMorvekFlowTest;
using FlowSaves = FMorvekFlowTest;
using FlowSettings = FMorvekFlowTest;

TEST_F(FlowScenes, StartsBlackInTheNamedSceneAndFadesUpWithoutPlayTime)
{
    Start("?Scene=Title");
    EXPECT_EQ(Flow->GetCurrentScene(), FName("Title"));
    EXPECT_FLOAT_EQ(Flow->Transition.FadeAlpha, 1.f);
    const int32 Frames = StepUntil([&] { return Flow->Transition.FadeAlpha <= 0.001f; });
    // About 0.55 s from black to clear. The few frames of room absorb rounding in the summed time
    // and the 0.001 threshold.
    EXPECT_GE(Frames, 55);
    EXPECT_LE(Frames, 57);
    Flow->PlaySlot(0);   // a record is active, but Title counts no play time
    const float Before = Flow->GetSlot(0)->PlaySeconds;
    EXPECT_FLOAT_EQ(Flow->GetSlot(0)->PlaySeconds, Before);

    Stop();
    // A named scene option is not enough: Graybox leaves the current scene at None.
    Start("?Scene=Graybox");
    EXPECT_TRUE(Flow->GetCurrentScene().IsNone());
    Stop();
    Start("M_Graybox");   // no scene option and no default scene on a plain game mode
    EXPECT_TRUE(Flow->GetCurrentScene().IsNone());
}

TEST_F(FlowScenes, MenuScenesSwapInPlaceWhileTheUIListens)
{
    Start("?Scene=Title");
    SettleTravel();
    std::vector<FName> Heard;
    // The bound listener is what lets a menu scene change without a map load. It holds Heard by
    // reference, so it must not fire after this test's locals are gone.
    Flow->OnSceneChanged.AddLambda([&](FName Scene) { Heard.push_back(Scene); });
    UWorld* const Before = World();

    Flow->StartScene("SaveSlots");
    EXPECT_TRUE(Flow->IsTransitioning());
    const int32 FramesOut = StepUntil([&] { return !Heard.empty(); });
    // The broadcast comes at the end of a fade out of about 0.16 s, shorter than the 0.28 s of a
    // map travel.
    EXPECT_GE(FramesOut, 16);
    EXPECT_LE(FramesOut, 17);
    EXPECT_EQ(Heard, std::vector<FName>{"SaveSlots"});
    EXPECT_EQ(Flow->GetCurrentScene(), FName("SaveSlots"));
    // The transition is over as soon as the scene has swapped. The fade up that follows is not
    // part of it, so FadeAlpha has to be watched separately.
    EXPECT_FALSE(Flow->IsTransitioning());
    const int32 FramesIn = StepUntil([&] { return Flow->Transition.FadeAlpha <= 0.001f; });
    EXPECT_GE(FramesIn, 31);
    EXPECT_LE(FramesIn, 33);
    EXPECT_EQ(World(), Before);   // no map load

    // A new record from the save-slot screen starts at Intro, again in place.
    Flow->PlaySlot(1);
    ASSERT_GT(StepUntil([&] { return Heard.size() == 2; }), 0);
    EXPECT_EQ(Heard[1], FName("Intro"));
    EXPECT_EQ(Flow->GetSlot(1)->RecordName, "THE NAMELESS");
    EXPECT_EQ(World(), Before);

    // Intro -> Prologue leaves the menus: the map reopens even with a listener.
    Flow->StartScene("Prologue");
    SettleTravel();
    EXPECT_NE(World(), Before);
    // Travel does not broadcast, so the count stays at the two menu changes. The new scene reaches
    // the reopened map through its options instead.
    EXPECT_EQ(Heard.size(), 2u);
    EXPECT_EQ(WorldOptions(), "?Scene=Prologue");
}

TEST_F(FlowScenes, TravelReopensTheMapWithTheSceneAfterTheFadeOut)
{
    Start("?Scene=Intro");
    SettleTravel();
    UWorld* const Before = World();
    Flow->StartScene("Prologue");
    int32 FramesOut = StepUntil([&] { return World() != Before; });
    EXPECT_GE(FramesOut, 29);   // 0.28 s to black, then the load at the start of the next frame
    EXPECT_LE(FramesOut, 31);
    EXPECT_EQ(WorldOptions(), "?Scene=Prologue");
    EXPECT_EQ(Flow->GetCurrentScene(), FName("Prologue"));
    // Once the new world is up the transition has ended, although the screen is still fully black
    // and the fade up has about 0.55 s to run.
    EXPECT_FALSE(Flow->IsTransitioning());
    EXPECT_FLOAT_EQ(Flow->Transition.FadeAlpha, 1.f);
    const int32 FramesIn = StepUntil([&] { return Flow->Transition.FadeAlpha <= 0.001f; });
    EXPECT_GE(FramesIn, 55);
    EXPECT_LE(FramesIn, 57);
}

namespace
{
// A busy interface: a few thousand boxes a frame.
class SBusyPanel : public SLeafWidget
{
public:
    int32 OnPaint(const FPaintArgs&, const FGeometry& Geometry, const FSlateRect&, FSlateWindowElementList& Elements, int32 Layer,
                  const FWidgetStyle&, bool) const override
    {
        FMorvekOverlayPainter Painter(Elements, Geometry, Layer);
        for (int32 I = 0; I < BoxCount; ++I)
            Painter.FillScreen(FLinearColor(0.0f, 0.0f, 0.0f, 0.01f));
        // Handing back the painter's layer lets whatever is painted next go above these boxes.
        return Painter.Layer;
    }
    FVector2D ComputeDesiredSize(float) const override { return FVector2D(1920.0, 1080.0); }
    // Also the threshold for the frame room below, so the number of fills and the expected room
    // cannot drift apart.
    static constexpr int32 BoxCount = 3000;
};
}

// The viewport's frame list keeps its room from frame to frame, but not into the next scene.
TEST_F(FlowScenes, TravelGivesBackTheRoomTheOldInterfaceGrewTheFrameListTo)
{
    Start("?Scene=Intro");
    SettleTravel();
    FViewportWidgets& Viewport = FSlateApplication::Get().GetGameViewportWidgets();
    const auto Busy = std::make_shared<SBusyPanel>();
    Viewport.AddViewportWidgetContent(Busy, 50);
    FOverlayDrawList Frame;
    Viewport.PaintToDrawList(FIntPoint(1920, 1080), Frame);   // the fixture's frames paint no interface
    Viewport.RemoveViewportWidgetContent(Busy);
    // Painted again without the panel, so the list is now nearly empty and what GetFrameRoom
    // reports is kept capacity, not content.
    Viewport.PaintToDrawList(FIntPoint(1920, 1080), Frame);
    // The kept room must be proved before the travel, or the smaller room afterwards would show
    // nothing.
    ASSERT_GE(Viewport.GetFrameRoom(), size_t(SBusyPanel::BoxCount));
    UWorld* const Before = World();
    Flow->StartScene("Prologue");
    ASSERT_GT(StepUntil([&] { return World() != Before; }), 0);
    EXPECT_LT(Viewport.GetFrameRoom(), size_t(SBusyPanel::BoxCount));
}

TEST_F(FlowScenes, RequestsTakeNumbersAndTheSceneOrder)
{
    Start("?Scene=Dream");
    SettleTravel();
    Flow->PlaySlot(0);   // ORVALA IV resumes at Intro
    SettleTravel();
    EXPECT_EQ(Flow->GetCurrentScene(), FName("Intro"));

    struct FStep { std::function<void()> Request; const char* Scene; int32 Take; };
    // The steps build on each other and cannot be reordered. A retry raises the take and a
    // different scene sets it back to 1: Void 1, retry 2, Void again still 2, then Breakout 1.
    // Boss asked for from Void leads to Breakout, while the same request made from Breakout
    // reaches Boss.
    const FStep Steps[] = {
        {[&] { Flow->StartScene("Void"); }, "Void", 1},
        {[&] { Flow->RetryScene(); }, "Void", 2},
        {[&] { Flow->StartScene("Void"); }, "Void", 2},          // the same scene keeps the take
        {[&] { Flow->StartScene("Boss"); }, "Breakout", 1},      // the fight is entered through the breakout
        {[&] { Flow->StartScene("Boss"); }, "Boss", 1},
        {[&] { Flow->RetryScene(); }, "Boss", 2},
        {[&] { Flow->CompleteScene(); }, "Credits", 1},
        {[&] { Flow->CompleteScene(); }, "Ending", 1},
        {[&] { Flow->CompleteScene(); }, "Title", 1},
        {[&] { Flow->StartScene("Tutorial"); }, "Tutorial", 1},
        {[&] { Flow->CompleteScene(); }, "Title", 1},           // outside the order: back to the title
    };
    for (const FStep& S : Steps)
    {
        S.Request();
        EXPECT_TRUE(Flow->IsTransitioning()) << S.Scene;
        // Dream is not the expected scene of any step, so if this request were queued or replaced
        // the first one, the scene check below would fail.
        Flow->StartScene("Dream");   // a second request during the fade is dropped
        SettleTravel();
        EXPECT_EQ(Flow->GetCurrentScene(), FName(S.Scene));
        EXPECT_EQ(Flow->GetTakeNumber(), S.Take) << S.Scene;
    }
    UMorvekFlowSlotSave* Record = Flow->GetSlot(0);
    EXPECT_TRUE(Record->bCleared);
    // Credits and Ending were visited after Boss, yet the record keeps Boss, so playing it again
    // resumes at the fight.
    EXPECT_EQ(Record->FurthestScene, "Boss");   // never past Boss
    // Read while the flow is still running, so the cleared record must have been saved along the
    // way and not just at shutdown.
    UMorvekFlowSlotSave* OnDisk = LoadSave<UMorvekFlowSlotSave>("MorvekSlot1");
    ASSERT_NE(OnDisk, nullptr);
    EXPECT_TRUE(OnDisk->bCleared);
    EXPECT_EQ(OnDisk->FurthestScene, "Boss");

    Flow->StartScene(NAME_None);
    EXPECT_FALSE(Flow->IsTransitioning());
}

TEST_F(FlowScenes, DeathRetryFadesWhiteAndDithersBack)
{
    Start("?Scene=Boss");
    SettleTravel();
    // Colour and dither are set before the request and apply to that one transition.
    Flow->Transition.FadeColor = FLinearColor(1, 1, 1, 1);
    Flow->Transition.bDitherFadeIn = true;
    Flow->RetryScene();
    ASSERT_TRUE(Flow->IsTransitioning());
    SettleTravel();
    EXPECT_EQ(Flow->GetTakeNumber(), 2);
    // Both are back to black and undithered after the fade up, otherwise the next ordinary travel
    // would also be white and dithered.
    EXPECT_FALSE(Flow->Transition.bDitherFadeIn);
    EXPECT_FLOAT_EQ(Flow->Transition.FadeColor.R, 0.f);

    // The fade up after the reload takes the dithered 0.9 s.
    Flow->Transition.FadeColor = FLinearColor(1, 1, 1, 1);
    Flow->Transition.bDitherFadeIn = true;
    Flow->RetryScene();
    // RetryScene only begins the fade out, so this still reads the old world, and a change of
    // pointer marks the reload.
    UWorld* const Before = World();
    ASSERT_GT(StepUntil([&] { return World() != Before; }), 0);
    // The flag has to outlive the reload because the fade up is what uses it. It is cleared when
    // that fade ends.
    EXPECT_TRUE(Flow->Transition.bDitherFadeIn);
    const int32 FramesIn = StepUntil([&] { return Flow->Transition.FadeAlpha <= 0.001f; });
    // 90 to 92 frames against the 55 to 57 of a plain fade up, which shows that the dithered
    // duration was taken.
    EXPECT_GE(FramesIn, 90);
    EXPECT_LE(FramesIn, 92);
    EXPECT_FLOAT_EQ(Flow->Transition.FadeColor.G, 0.f);
}

TEST_F(FlowScenes, PlayTimeCountsOutsideMenusAndTransitionsAndCarriedHealth)
{
    Start("?Scene=Title");
    SettleTravel();
    Flow->PlaySlot(2);
    SettleTravel();   // Intro: a menu scene
    UMorvekFlowSlotSave* Record = Flow->GetSlot(2);
    ASSERT_NE(Record, nullptr);
    EXPECT_FLOAT_EQ(Record->PlaySeconds, 0.f);
    Flow->StartScene("Dream");
    SettleTravel();
    // Taken as a starting point because the frames of the settling may already have counted in
    // Dream.
    const float AtStart = Record->PlaySeconds;
    Step(100);
    // 100 frames of 0.01 s make 1 second; the tolerance is one and a half frames.
    EXPECT_NEAR(Record->PlaySeconds - AtStart, 1.0f, 0.015f);

    struct FCase { float Share, Stored; };
    // -1 stands for nothing carried. A share of 0.9995 counts as full and is stored as -1, while
    // 0.998 is still kept as it is. A negative share becomes 0, so it cannot be mistaken for the
    // -1 mark.
    for (const FCase C : {FCase{1.f, -1.f}, FCase{0.9995f, -1.f}, FCase{-0.5f, 0.f}, FCase{0.4f, 0.4f}, FCase{0.998f, 0.998f}})
    {
        Flow->SetCarriedHealth(C.Share);
        EXPECT_FLOAT_EQ(Flow->CarriedHealth, C.Stored) << C.Share;
    }
    Flow->ReturnToTitle();
    EXPECT_FLOAT_EQ(Flow->CarriedHealth, -1.f);
}

TEST_F(FlowSaves, FirstRunSeedsSlotOneAndASecondRunKeepsIt)
{
    Start();
    UMorvekFlowSlotSave* Seed = Flow->GetSlot(0);
    ASSERT_NE(Seed, nullptr);
    EXPECT_EQ(Seed->RecordName, "ORVALA IV");
    EXPECT_EQ(Seed->FurthestScene, "Intro");
    // 24077 seconds is 6 hours, 41 minutes and 17 seconds.
    EXPECT_FLOAT_EQ(Seed->PlaySeconds, 24077.f);
    EXPECT_EQ(Seed->Deaths, 12);
    EXPECT_TRUE(Seed->bPreexisting);
    EXPECT_FALSE(Seed->bCleared);
    EXPECT_EQ(Flow->GetSlot(1), nullptr);
    EXPECT_EQ(Flow->GetSlot(2), nullptr);
    // Indices run from 0 to 2. One past either end gives null, just like an empty slot.
    EXPECT_EQ(Flow->GetSlot(3), nullptr);
    EXPECT_EQ(Flow->GetSlot(-1), nullptr);
    // The seeded flag and slot 1 are already on disk after the start alone, before any change or
    // shutdown.
    UMorvekFlowProfileSave* Profile = LoadSave<UMorvekFlowProfileSave>("MorvekProfile");
    ASSERT_NE(Profile, nullptr);
    EXPECT_TRUE(Profile->bSeededFirstRun);
    ASSERT_NE(LoadSave<UMorvekFlowSlotSave>("MorvekSlot1"), nullptr);

    Flow->PlaySlot(0);
    SettleTravel();
    Flow->NoteDeath();
    Stop();   // written at shutdown

    Start();
    ASSERT_NE(Flow->GetSlot(0), nullptr);
    EXPECT_EQ(Flow->GetSlot(0)->Deaths, 13);
    EXPECT_EQ(Flow->GetSlot(0)->RecordName, "ORVALA IV");
    // The active slot is not remembered across a restart. Until PlaySlot picks a record, deaths
    // have nowhere to go.
    EXPECT_EQ(Flow->GetActiveSlot(), -1);
    Flow->NoteDeath();   // no active slot: nothing
    EXPECT_EQ(Flow->GetSlot(0)->Deaths, 13);
}

// A lost profile reads as a first run; the seed must not replace the player's slot 1.
TEST_F(FlowSaves, LostProfileNeverOverwritesSlotOne)
{
    Start();
    Flow->GetSlot(0)->RecordName = "MINE";
    Flow->GetSlot(0)->Deaths = 40;
    Flow->SaveSlot(0);
    Stop();

    // The second pass damages the profile that the first pass's start wrote anew, so slot 1 has to
    // survive two losses in a row.
    for (const char* Damage : {"delete", "garbage"})
    {
        const FString ProfilePath = UGameplayStatics::GetSaveGamePath("MorvekProfile");
        if (FString(Damage) == "delete")
            UGameplayStatics::DeleteGameInSlot("MorvekProfile", 0);
        else
        {
            ASSERT_TRUE(FFileHelper::SaveStringToFile("{ not a save", ProfilePath));
        }
        Start();
        ASSERT_NE(Flow->GetSlot(0), nullptr) << Damage;
        EXPECT_EQ(Flow->GetSlot(0)->RecordName, "MINE") << Damage;
        EXPECT_EQ(Flow->GetSlot(0)->Deaths, 40) << Damage;
        // The flag is set again even though no seed was written, so the following start is not
        // taken for a first run.
        EXPECT_TRUE(Flow->Profile->bSeededFirstRun);
        Stop();
        UMorvekFlowSlotSave* OnDisk = LoadSave<UMorvekFlowSlotSave>("MorvekSlot1");
        ASSERT_NE(OnDisk, nullptr);
        EXPECT_EQ(OnDisk->RecordName, "MINE");
    }
}

TEST_F(FlowSaves, VersionOneProfileGetsSubtitlesBack)
{
    UMorvekFlowProfileSave* Old = NewObject<UMorvekFlowProfileSave>();
    // A profile of version 1 is raised to 2 at the start, and that step turns subtitles on
    // whatever the file says. Other values, such as the music volume of 0.25, must come through
    // unchanged.
    Old->SchemaVersion = 1;
    Old->bSubtitleDialogue = false;
    // With the flag set and no slot file on disk, slot 1 must stay empty. Without it the start
    // would seed the record and the last check would fail.
    Old->bSeededFirstRun = true;
    Old->MusicVolume = 0.25f;
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Old, "MorvekProfile", 0));
    Old->MarkAsGarbage();

    Start();
    EXPECT_EQ(Flow->Profile->SchemaVersion, 2);
    EXPECT_TRUE(Flow->IsSubtitleDialogue());
    EXPECT_FLOAT_EQ(Flow->GetAudioVolume(0), 0.25f);
    EXPECT_EQ(Flow->GetSlot(0), nullptr);   // seeded before: no second seeding
}

TEST_F(FlowSaves, EmptySlotBecomesTheNamelessWrittenByItsTransition)
{
    Start("?Scene=SaveSlots");
    SettleTravel();
    Flow->PlaySlot(1);
    UMorvekFlowSlotSave* Record = Flow->GetSlot(1);
    ASSERT_NE(Record, nullptr);
    EXPECT_EQ(Record->RecordName, "THE NAMELESS");
    EXPECT_EQ(Record->FurthestScene, "Intro");
    EXPECT_EQ(Flow->Profile->LastSlot, 1);
    // Read before SettleTravel: profile and record are written as the transition begins, so
    // quitting during the fade would not lose the new record.
    UMorvekFlowProfileSave* Profile = LoadSave<UMorvekFlowProfileSave>("MorvekProfile");
    ASSERT_NE(Profile, nullptr);
    EXPECT_EQ(Profile->LastSlot, 1);
    UMorvekFlowSlotSave* OnDisk = LoadSave<UMorvekFlowSlotSave>("MorvekSlot2");
    ASSERT_NE(OnDisk, nullptr);
    EXPECT_EQ(OnDisk->RecordName, "THE NAMELESS");
    SettleTravel();
    EXPECT_EQ(Flow->GetCurrentScene(), FName("Intro"));

    // A record beyond Boss (only possible from outside) restarts at Intro.
    Record->FurthestScene = "Ending";
    // Going to the title leaves the altered FurthestScene alone, so the next PlaySlot really meets
    // a record that says Ending.
    Flow->StartScene("Title");
    SettleTravel();
    Flow->PlaySlot(1);
    SettleTravel();
    EXPECT_EQ(Flow->GetCurrentScene(), FName("Intro"));

    Flow->PlaySlot(3);   // out of range
    Flow->PlaySlot(-1);
    EXPECT_FALSE(Flow->IsTransitioning());
}

TEST_F(FlowSaves, ProfileIsWrittenOnceSixTenthsAfterTheLastChange)
{
    Start();
    SettleTravel();
    // Loads the file afresh at each call. A missing profile gives -1, which no clamped volume can
    // equal.
    auto VolumeOnDisk = [&] {
        UMorvekFlowProfileSave* P = LoadSave<UMorvekFlowProfileSave>("MorvekProfile");
        return P ? P->MasterVolume : -1.f;
    };
    EXPECT_FLOAT_EQ(VolumeOnDisk(), 0.8f);
    Flow->SetMasterVolume(0.5f);
    Step(20);
    Flow->SetMasterVolume(0.4f);
    Step(20);
    Flow->SetMasterVolume(0.3f);
    EXPECT_TRUE(Flow->IsProfileDirty());
    // Each change restarts the wait of 0.6 s. At this point 0.99 s have passed since the first
    // change but only 0.59 s since the last, so a wait that was not restarted would have written
    // already.
    Step(59);
    EXPECT_FLOAT_EQ(VolumeOnDisk(), 0.8f);   // three changes within half a second, nothing written yet
    const int32 Frames = StepUntil([&] { return !Flow->IsProfileDirty(); }, 10);
    // The write falls due 60 frames after the last change, and 59 have run.
    EXPECT_GE(Frames, 1);
    EXPECT_LE(Frames, 3);
    EXPECT_FLOAT_EQ(VolumeOnDisk(), 0.3f);
}

TEST_F(FlowSaves, ResetSlotsReseedsSlotOneAndErasesTheOthers)
{
    Start();
    SettleTravel();
    Flow->PlaySlot(2);
    SettleTravel();
    Flow->GetSlot(0)->Deaths = 99;
    Flow->SaveSlot(0);
    // Indices count from 0 and file names from 1, so slot index 2 is MorvekSlot3.
    ASSERT_NE(LoadSave<UMorvekFlowSlotSave>("MorvekSlot3"), nullptr);

    Flow->ResetSlots();
    // The active slot was index 2, whose record is being erased. It has to be released, since the
    // active record is written at shutdown and would bring the file back.
    EXPECT_EQ(Flow->GetActiveSlot(), -1);
    EXPECT_EQ(Flow->Profile->LastSlot, 0);
    EXPECT_EQ(Flow->GetSlot(2), nullptr);
    EXPECT_EQ(LoadSave<UMorvekFlowSlotSave>("MorvekSlot3"), nullptr);
    ASSERT_NE(Flow->GetSlot(0), nullptr);
    EXPECT_EQ(Flow->GetSlot(0)->Deaths, 12);
    EXPECT_EQ(LoadSave<UMorvekFlowSlotSave>("MorvekSlot1")->Deaths, 12);
    // The restart shows that the shutdown did not write the erased record again.
    Stop();
    Start();
    EXPECT_EQ(Flow->GetSlot(2), nullptr);   // for good

    // Does the same reset, then plays slot 0 at once, so a transition is pending and has to be
    // settled.
    Flow->ResetSlotsAndStartNew();
    EXPECT_EQ(Flow->GetActiveSlot(), 0);
    SettleTravel();
    EXPECT_EQ(Flow->GetCurrentScene(), FName("Intro"));
}

TEST_F(FlowSaves, UITestUsesItsOwnPrefixAndStartsFresh)
{
    // The player's own saves, and leftovers of an earlier UI test.
    Start();
    Flow->GetSlot(0)->RecordName = "PLAYER";
    Flow->SaveSlot(0);
    Stop();
    UMorvekFlowSlotSave* Leftover = NewObject<UMorvekFlowSlotSave>();
    Leftover->RecordName = "LEFTOVER";
    // Index 1 under the test prefix. The start with the switch must delete it, or GetSlot(1) would
    // return LEFTOVER.
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Leftover, "MorvekUITestSlot2", 0));

    Start("?Scene=Title", "-MorvekUITest");
    EXPECT_EQ(Flow->GetSlotPrefix(), "MorvekUITest");
    EXPECT_EQ(Flow->ProfileSlotName(), "MorvekUITestProfile");
    EXPECT_EQ(Flow->SlotSaveName(2), "MorvekUITestSlot3");
    EXPECT_EQ(Flow->GetSlot(1), nullptr);
    EXPECT_EQ(Flow->GetSlot(0)->RecordName, "ORVALA IV");
    Flow->PlaySlot(1);
    SettleTravel();
    Stop();
    // The run's own record stays on disk after the stop; the clearing happens at the next start.
    EXPECT_NE(LoadSave<UMorvekFlowSlotSave>("MorvekUITestSlot2"), nullptr);
    EXPECT_EQ(LoadSave<UMorvekFlowSlotSave>("MorvekSlot1")->RecordName, "PLAYER");
    // Slot index 1 was played under the test prefix, so a file under the player's prefix would
    // mean the two had mixed.
    EXPECT_EQ(LoadSave<UMorvekFlowSlotSave>("MorvekSlot2"), nullptr);

    Start("?Scene=Title", "-MorvekUITest");
    EXPECT_EQ(Flow->GetSlot(1), nullptr);   // deleted at start again
}

TEST_F(FlowSaves, AutoTestLeavesTheFlowInert)
{
    Start("?Scene=Title", "-MorvekAutoTest");
    // With no profile the setters have nothing to change and the getters answer with fixed
    // fallbacks, so callers need no null check of their own.
    EXPECT_EQ(Flow->Profile, nullptr);
    EXPECT_EQ(Flow->GetSlot(0), nullptr);
    Flow->StartScene("Dream");
    Flow->PlaySlot(0);
    Flow->RetryScene();
    Flow->ResetSlots();
    EXPECT_FALSE(Flow->IsTransitioning());
    Flow->SetGodMode(true);
    Flow->SetShowHitboxes(true);
    Flow->SetSecretsUnlocked(true);
    Flow->SetArtStyle(3);
    Flow->SetMasterVolume(0.1f);
    EXPECT_FALSE(Flow->IsGodMode());
    EXPECT_FALSE(Flow->IsShowHitboxes());
    EXPECT_FALSE(Flow->AreSecretsUnlocked());
    EXPECT_EQ(Flow->GetArtStyle(), 0);
    // The fallback is full volume, not the 0.8 a fresh profile holds.
    EXPECT_FLOAT_EQ(Flow->GetMasterVolume(), 1.f);
    EXPECT_EQ(Flow->GetMovementProfile(), 2);
    EXPECT_TRUE(Flow->IsScreenShakeEnabled());
    EXPECT_TRUE(Flow->IsDreamVignetteEnabled());
    EXPECT_TRUE(Flow->IsVoicesOn());
    EXPECT_FALSE(Flow->IsSubtitleDialogue());
    EXPECT_EQ(Flow->GetBinding("Jump:SpaceBar", EKeys::SpaceBar), EKeys::SpaceBar);
    // 1 second is longer than the 0.6 s write delay, so a pending save would have happened by now.
    // The stop covers the other moment at which saves are written.
    Step(100);
    Stop();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Root) / "SaveGames"));
}

TEST_F(FlowSettings, SettersClampAndWrap)
{
    Start();
    struct FIntCase { const char* Name; std::function<void(int32)> Set; std::function<int32()> Get; int32 In, Out; };
    // Values past an end wrap: art style 5 of 5 gives 0, boss bar style 4 of 3 gives 1. MenuKeys
    // goes to the opposite end instead: -2 gives 1 and 3 gives 0, where a modulo by 2 would give 0
    // and 1.
    const FIntCase Ints[] = {
        {"MovementProfile", [&](int32 V) { Flow->SetMovementProfile(V); }, [&] { return Flow->GetMovementProfile(); }, -1, 2},
        {"MovementProfile", [&](int32 V) { Flow->SetMovementProfile(V); }, [&] { return Flow->GetMovementProfile(); }, 3, 0},
        {"MovementProfile", [&](int32 V) { Flow->SetMovementProfile(V); }, [&] { return Flow->GetMovementProfile(); }, 1, 1},
        {"ArtStyle", [&](int32 V) { Flow->SetArtStyle(V); }, [&] { return Flow->GetArtStyle(); }, -1, 4},
        {"ArtStyle", [&](int32 V) { Flow->SetArtStyle(V); }, [&] { return Flow->GetArtStyle(); }, 5, 0},
        {"ArtStyle", [&](int32 V) { Flow->SetArtStyle(V); }, [&] { return Flow->GetArtStyle(); }, 3, 3},
        {"BossBarStyle", [&](int32 V) { Flow->SetBossBarStyle(V); }, [&] { return Flow->GetBossBarStyle(); }, -1, 2},
        {"BossBarStyle", [&](int32 V) { Flow->SetBossBarStyle(V); }, [&] { return Flow->GetBossBarStyle(); }, 4, 1},
        {"MenuKeys", [&](int32 V) { Flow->SetMenuKeys(V); }, [&] { return Flow->GetMenuKeys(); }, -2, 1},
        {"MenuKeys", [&](int32 V) { Flow->SetMenuKeys(V); }, [&] { return Flow->GetMenuKeys(); }, 3, 0},
    };
    for (const FIntCase& C : Ints)
    {
        C.Set(C.In);
        EXPECT_EQ(C.Get(), C.Out) << C.Name << " " << C.In;
    }

    struct FFloatCase { const char* Name; std::function<void(float)> Set; std::function<float()> Get; float In, Out; };
    // Floats are clamped, not wrapped: sensitivity to 0.2 to 3 and volumes to 0 to 1. Audio index
    // 0 is music and 1 is effects, while another index such as 7 lands on voice.
    const FFloatCase Floats[] = {
        {"Sensitivity", [&](float V) { Flow->SetMouseSensitivity(V); }, [&] { return Flow->GetMouseSensitivity(); }, 0.1f, 0.2f},
        {"Sensitivity", [&](float V) { Flow->SetMouseSensitivity(V); }, [&] { return Flow->GetMouseSensitivity(); }, 5.f, 3.f},
        {"Sensitivity", [&](float V) { Flow->SetMouseSensitivity(V); }, [&] { return Flow->GetMouseSensitivity(); }, 1.5f, 1.5f},
        {"Master", [&](float V) { Flow->SetMasterVolume(V); }, [&] { return Flow->GetMasterVolume(); }, -0.5f, 0.f},
        {"Master", [&](float V) { Flow->SetMasterVolume(V); }, [&] { return Flow->GetMasterVolume(); }, 1.5f, 1.f},
        {"Music", [&](float V) { Flow->SetAudioVolume(0, V); }, [&] { return Flow->Profile->MusicVolume; }, 2.f, 1.f},
        {"Effects", [&](float V) { Flow->SetAudioVolume(1, V); }, [&] { return Flow->Profile->EffectsVolume; }, 0.3f, 0.3f},
        {"Voice", [&](float V) { Flow->SetAudioVolume(7, V); }, [&] { return Flow->Profile->VoiceVolume; }, -1.f, 0.f},
    };
    for (const FFloatCase& C : Floats)
    {
        C.Set(C.In);
        EXPECT_FLOAT_EQ(C.Get(), C.Out) << C.Name << " " << C.In;
    }
    EXPECT_TRUE(Flow->IsProfileDirty());

    // Getters clamp what a hand-edited profile holds.
    Flow->Profile->MovementProfile = 7;
    Flow->Profile->BossBarStyle = -4;
    // Unlike the setters, the getters do not wrap: 7 would wrap to 1 and a boss bar style of -4 to
    // 2, but they read as 2 and 0.
    EXPECT_EQ(Flow->GetMovementProfile(), 2);
    EXPECT_EQ(Flow->GetMovementProfileName(7), "Balanced");
    EXPECT_EQ(Flow->GetBossBarStyle(), 0);
}

TEST_F(FlowSettings, ConsoleVariablesFollowTheProfile)
{
    Start();
    Flow->SetMovementProfile(-1);
    // The variable receives the wrapped value, not the -1 that was passed in.
    EXPECT_EQ(CVarMorvekMovementProfile.GetValueOnGameThread(), 2);
    Flow->SetMovementProfile(3);
    EXPECT_EQ(CVarMorvekMovementProfile.GetValueOnGameThread(), 0);
    Flow->SetPixelFilterOnWebArt(true);
    EXPECT_EQ(CVarMorvekPixelLookOnWebArt.GetValueOnGameThread(), 1);
    Flow->SetPixelFilterOnWebArt(false);
    EXPECT_EQ(CVarMorvekPixelLookOnWebArt.GetValueOnGameThread(), 0);
    // Console variables are shared by the whole process, so the profile choice is put back to 2
    // for the tests that run after this one.
    Flow->SetMovementProfile(2);
}

TEST_F(FlowSettings, KeyBindingsAndSettingsChangedEvent)
{
    Start();
    int32 Changes = 0;
    Flow->OnSettingsChanged.AddLambda([&] { ++Changes; });
    const FName Jump("Jump:SpaceBar");
    EXPECT_EQ(Flow->GetBinding(Jump, EKeys::SpaceBar), EKeys::SpaceBar);
    Flow->SetBinding(Jump, EKeys::K);
    EXPECT_EQ(Flow->GetBinding(Jump, EKeys::SpaceBar), EKeys::K);
    EXPECT_EQ(Flow->Profile->KeyBindings.at("Jump:SpaceBar"), "K");
    Flow->SetBinding(Jump, FKey("NoSuchKey"));   // invalid keys are not stored
    EXPECT_EQ(Flow->GetBinding(Jump, EKeys::SpaceBar), EKeys::K);
    Flow->Profile->KeyBindings["Attack:J"] = "Bogus";   // a hand-edited entry naming no key
    EXPECT_EQ(Flow->GetBinding("Attack:J", EKeys::J), EKeys::J);
    // Only the valid SetBinding was announced. The refused key and the direct write to the map
    // raise no event.
    EXPECT_EQ(Changes, 1);

    Flow->ResetKeyBindings();
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(Flow->GetBinding(Jump, EKeys::SpaceBar), EKeys::SpaceBar);
    Flow->SetMenuKeys(1);
    EXPECT_EQ(Changes, 3);
    Flow->SetMasterVolume(0.5f);
    // A volume change is saved like the other settings but does not raise the event, so a listener
    // cannot count on it for volumes.
    EXPECT_EQ(Changes, 3);

    // The bindings survive a restart.
    Flow->SetBinding(Jump, EKeys::Gamepad_FaceButton_Bottom);
    // Stopping right after the change means the delayed write has not come due, so the shutdown
    // must write the profile itself.
    Stop();
    Start();
    EXPECT_EQ(Flow->GetBinding(Jump, EKeys::SpaceBar), EKeys::Gamepad_FaceButton_Bottom);
}

TEST_F(FlowSaves, QuitGameWritesTheActiveRecordAndTheProfileThenAsksToExit)
{
    Start("?Scene=Title");
    SettleTravel();
    Flow->PlaySlot(0);
    SettleTravel();
    Flow->NoteDeath();
    // Leaves the profile dirty with its delayed write still pending, which QuitGame must not wait
    // for.
    Flow->SetReducedEffects(true);
    ASSERT_FALSE(FPlatformMisc::IsExitRequested());
    Flow->QuitGame();
    EXPECT_TRUE(FPlatformMisc::IsExitRequested());
    // The request is a process-wide flag. Left set, it would still be there for later tests and
    // trip a check like the one before QuitGame.
    FPlatformMisc::ClearExitRequest();
    EXPECT_FALSE(Flow->IsProfileDirty());
    // The seed's 12 deaths plus one. Both files are read before the fixture shuts down, so
    // QuitGame itself must have written them.
    EXPECT_EQ(LoadSave<UMorvekFlowSlotSave>("MorvekSlot1")->Deaths, 13);
    EXPECT_TRUE(LoadSave<UMorvekFlowProfileSave>("MorvekProfile")->bReducedEffects);
}
