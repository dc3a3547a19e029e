// The pixel-sprite component on a test sheet: sheet selection, clip timing and rates, events of
// skipped frames, non-looping ends, phase-driven frames, rects, and where the card is placed.

#include "Props/MorvekDreamSprite.h"
#include "Props/MorvekDreamSpriteData.h"
#include "Support/PropTestContent.h"
#include "Support/PropTestWorld.h"

#include "Assets/Material.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Actor.h"
#include "Framework/SceneComponent.h"

#include <utility>
#include <vector>

namespace
{
// Drives one sprite component on an actor through sheet choice, playback and placement, using this
// catalog in place of the shipped one. SetSheet picks a sheet and starts its first clip, PlayClip
// switches clips, and ticks advance the frame, fire clip events and place the card. The tests read
// the frame, the recorded events, the transform and the material parameters. The sheets after the
// first each lack something that SetSheet needs.
const char* const TestCatalog = R"({
    "Glints": [{"Sheet": "testcrab", "X": 20, "Y": 9}],
    "Sheets": [{"Name": "testcrab", "Texture": "/Game/MorvekDemo/Art/PropTest/T_TestCrab.T_TestCrab",
                "SheetWidth": 128, "SheetHeight": 64, "FrameWidth": 32, "FrameHeight": 32, "PivotX": 12, "PivotY": 30,
                "Clips": [
                    {"Name": "idle", "DurationsMs": [100, 100, 100], "Events": [{"Frame": 0, "Name": "start"}]},
                    {"Name": "walk", "Row": 1, "Col0": 0, "DurationsMs": [100, 100, 100, 100],
                     "Events": [{"Frame": 1, "Name": "step1"}, {"Frame": 2, "Name": "step2"}, {"Frame": 0, "Name": "loop"},
                                {"Frame": 2, "Name": "step2b"}]},
                    {"Name": "pop", "Col0": 32, "DurationsMs": [50, 50], "Loop": false},
                    {"Name": "windup", "DurationsMs": [100, 100, 200, 200], "Phases": [1, 3]}
                ],
                "Rects": [{"Name": "attack", "Rect": [10, 20, 8, 8]},
                          {"Name": "attack", "Clip": "walk", "Frame": 1, "Rect": [0, 0, 4, 4]}]},
               {"Name": "nopicture", "Texture": "/Game/MorvekDemo/Art/PropTest/T_None.T_None",
                "Clips": [{"Name": "idle", "DurationsMs": [100]}]},
               {"Name": "escape", "Texture": "/Game/MorvekDemo/../../tmp/T_TestCrab.T_TestCrab",
                "Clips": [{"Name": "idle", "DurationsMs": [100]}]},
               {"Name": "noclips", "Texture": "/Game/MorvekDemo/Art/PropTest/T_TestCrab.T_TestCrab"}]
})";
}

class DreamSprite : public FPropTestWorld
{
protected:
    void SetUp() override
    {
        FPropTestWorld::SetUp();
        // The picture has to exist before a sheet is chosen, and its size matches SheetWidth and
        // SheetHeight in the test catalog.
        Content.WritePng("Art/PropTest/T_TestCrab.png", 128, 64);
        FMorvekDreamSpriteData Data;
        ASSERT_TRUE(ParseDreamSpriteCatalog(TestCatalog, Data));
        // This replaces the catalog that other code looks sheets up in, so TearDown has to reset
        // it or the test sheets would leak into later tests.
        SetDreamSpriteCatalog(std::move(Data));
        Owner = World->SpawnActor<AActor>();
        USceneComponent* Root = NewObject<USceneComponent>(Owner);
        Owner->SetRootComponent(Root);
        Root->RegisterComponent();
        Sprite = NewObject<UMorvekDreamSprite>(Owner);
        Sprite->SetupAttachment(Root);
        Sprite->RegisterComponent();
        // Bound before any sheet is set, so the event of the first clip's frame 0 is recorded too.
        Sprite->OnClipEvent.AddLambda([this](FName Clip, FName Event) { Events.emplace_back(Clip, Event); });
    }
    void TearDown() override
    {
        ResetDreamSpriteCatalog();
        FPropTestWorld::TearDown();
    }

    // Ticks the component directly, so only the sprite moves on, by exactly the time given.
    void Tick(float Seconds) { Sprite->TickComponent(Seconds, LEVELTICK_All, nullptr); }

    std::vector<FName> EventNames() const
    {
        std::vector<FName> Out;
        for (const auto& E : Events)
            Out.push_back(E.second);
        return Out;
    }

    FPropTestContent Content{"sprites"};
    AActor* Owner = nullptr;
    UMorvekDreamSprite* Sprite = nullptr;
    // Clip name first, event name second, in the order fired; tests clear it to drop what starting
    // a clip has fired.
    std::vector<std::pair<FName, FName>> Events;
};

TEST_F(DreamSprite, SheetsWithoutPictureOrClipsFailAndStayHidden)
{
    EXPECT_FALSE(Sprite->GetVisibleFlag());
    // One name is not in the catalog, one has a texture that was never written, one has a path
    // that climbs out of the content folder, and one has a good texture but no clips.
    for (const char* Sheet : {"unknown", "nopicture", "escape", "noclips"})
    {
        EXPECT_FALSE(Sprite->SetSheet(Sheet)) << Sheet;
        EXPECT_EQ(Sprite->GetSheet(), nullptr) << Sheet;
        EXPECT_FALSE(Sprite->GetVisibleFlag()) << Sheet;
    }
    // With no sheet set there is no clip to find, so the frame stays at -1.
    Sprite->PlayClip("idle", true);
    Tick(0.1f);
    EXPECT_EQ(Sprite->CurrentFrame, -1);
}

TEST_F(DreamSprite, SetSheetMakesTheMaterialAndStartsTheFirstClip)
{
    ASSERT_TRUE(Sprite->SetSheet("TESTCRAB"));
    ASSERT_NE(Sprite->Material, nullptr);
    EXPECT_EQ(Sprite->GetMaterial(0), Sprite->Material.Get());
    EXPECT_EQ(Sprite->Material->GetBaseMaterial()->GetName(), "M_MorvekPlayer_Sprite");
    FLinearColor Size;
    ASSERT_TRUE(Sprite->Material->GetVectorParameterValue("SheetSize", Size));
    EXPECT_EQ(Size, FLinearColor(128, 64, 0, 0));
    EXPECT_EQ(Sprite->CurrentClip, FName("idle"));
    EXPECT_EQ(Sprite->CurrentFrame, 0);
    // Frame 0's event fires as the clip starts, before any tick.
    EXPECT_EQ(EventNames(), std::vector<FName>{"start"});
    EXPECT_TRUE(Sprite->HasClip("Walk"));
    EXPECT_FALSE(Sprite->HasClip("fly"));

    // A second sheet keeps the same material instance.
    UMaterialInstanceDynamic* First = Sprite->Material;
    ASSERT_TRUE(Sprite->SetSheet("testcrab"));
    EXPECT_EQ(Sprite->Material.Get(), First);

    FIntPoint Glint;
    ASSERT_TRUE(FindDreamSpriteGlint("TestCrab", Glint));
    EXPECT_EQ(Glint, FIntPoint(20, 9));
    EXPECT_FALSE(FindDreamSpriteGlint("gull", Glint));
}

TEST_F(DreamSprite, SecondsStretchTheClipAndUnknownClipsAreIgnored)
{
    ASSERT_TRUE(Sprite->SetSheet("testcrab"));
    Sprite->PlayClip("idle", true, 0.15f);   // 0.3 s of frames in 0.15 s: 50 ms each
    Tick(0.04f);
    EXPECT_EQ(Sprite->CurrentFrame, 0);
    Tick(0.02f);    // 0.06 s: 0.12 s of clip time
    EXPECT_EQ(Sprite->CurrentFrame, 1);
    // Twice the speed makes 0.11 s into 0.22 s of clip time, inside the third frame's 0.2 to 0.3
    // s.
    Tick(0.05f);    // 0.11 s
    EXPECT_EQ(Sprite->CurrentFrame, 2);
    Tick(0.05f);    // 0.16 s: wrapped
    EXPECT_EQ(Sprite->CurrentFrame, 0);

    // Even with a restart asked for, an unknown name leaves the running clip alone.
    Sprite->PlayClip("fly", true);
    EXPECT_EQ(Sprite->CurrentClip, FName("idle"));

    // The same clip again without a restart keeps its place and takes the new rate.
    Tick(0.04f);
    // Clip time is now about 0.02 + 0.08 = 0.1 s, right on the edge between frames 0 and 1, so the
    // check compares with the frame read here and not with a fixed number.
    const int32 Frame = Sprite->CurrentFrame;
    Sprite->PlayClip("idle", false, -1.0f);
    EXPECT_EQ(Sprite->CurrentFrame, Frame);
}

TEST_F(DreamSprite, SkippedFramesFireTheirEventsInOrder)
{
    ASSERT_TRUE(Sprite->SetSheet("testcrab"));
    Sprite->PlayClip("walk", true);
    // Drops the start event of idle and the loop event that walk fired on its own frame 0.
    Events.clear();
    Tick(0.25f);   // frame 0 -> 2: frames 1 and 2 reached
    EXPECT_EQ(Sprite->CurrentFrame, 2);
    // Events come by frame, and those of one frame in catalog order, so step2 precedes step2b
    // although loop stands between them in the file.
    EXPECT_EQ(EventNames(), (std::vector<FName>{"step1", "step2", "step2b"}));
    for (const auto& E : Events)
        EXPECT_EQ(E.first, FName("walk"));
    Events.clear();
    Tick(0.1f);    // 0.35 s: frame 3, no events
    EXPECT_TRUE(Events.empty());
    // 0.45 s less one round of 0.4 s leaves 0.05 s, so frame 0 is reached again and its event
    // fires once more.
    Tick(0.1f);    // 0.45 s: wrapped to frame 0
    EXPECT_EQ(Sprite->CurrentFrame, 0);
    EXPECT_EQ(EventNames(), std::vector<FName>{"loop"});
}

TEST_F(DreamSprite, NonLoopingClipHoldsItsLastFrame)
{
    ASSERT_TRUE(Sprite->SetSheet("testcrab"));
    Sprite->PlayClip("pop", true);
    Tick(0.3f);
    EXPECT_TRUE(Sprite->bClipFinished);
    EXPECT_EQ(Sprite->CurrentFrame, 1);
    Tick(1.0f);
    EXPECT_EQ(Sprite->CurrentFrame, 1);
    // Without a restart a finished clip stays finished; only the call with true below starts it
    // over.
    Sprite->PlayClip("pop", false);
    EXPECT_TRUE(Sprite->bClipFinished);
    EXPECT_EQ(Sprite->CurrentFrame, 1);
    Sprite->PlayClip("pop", true);
    EXPECT_FALSE(Sprite->bClipFinished);
    EXPECT_EQ(Sprite->CurrentFrame, 0);
}

TEST_F(DreamSprite, PhasesPickTheFrameAndHoldItForATick)
{
    ASSERT_TRUE(Sprite->SetSheet("testcrab"));
    Sprite->PlayClip("windup", true);
    struct FCase
    {
        int32 Phase;
        float Fraction;
        int32 Frame;
    };
    // Phase 1 holds frames 1..3 lasting 0.1, 0.2, 0.2 s.
    const FCase Cases[] = {{0, 0.5f, 0}, {1, 0.0f, 1}, {1, 0.19f, 1}, {1, 0.21f, 2}, {1, 0.61f, 3}, {1, 5.0f, 3}, {7, 0.5f, 3},
                           {-1, 0.5f, 0}};
    // Phases lists frame counts: one frame for phase 0, three for phase 1. Fraction 0.21 of phase
    // 1's 0.5 s is 0.105 s, just past frame 1's 0.1 s, so frame 2 shows. A fraction over 1 stops
    // at the phase's last frame. Phase 7 gives the clip's last frame whatever the fraction, and a
    // negative phase gives frame 0.
    for (const FCase& C : Cases)
    {
        Sprite->SetPhaseProgress(C.Phase, C.Fraction);
        EXPECT_EQ(Sprite->CurrentFrame, C.Frame) << C.Phase << " " << C.Fraction;
    }
    // Frame 1 begins at 0.1 s, so without the hold the next half second would carry the clip out
    // of it.
    Sprite->SetPhaseProgress(1, 0.0f);
    Tick(0.5f);    // held: the clip's time does not move in this tick
    EXPECT_EQ(Sprite->CurrentFrame, 1);

    Sprite->PlayClip("idle", true);   // no phases: nothing happens
    Sprite->SetPhaseProgress(0, 0.9f);
    EXPECT_EQ(Sprite->CurrentFrame, 0);
}

TEST_F(DreamSprite, RectsFollowTheClipAndBecomeCentimetres)
{
    ASSERT_TRUE(Sprite->SetSheet("testcrab"));
    FIntRect Rect;
    // Idle has no attack rect of its own, so the one without a clip applies; frame 1 of walk has
    // one, which wins further down.
    ASSERT_TRUE(Sprite->FindRect("attack", Rect));
    EXPECT_EQ(Rect, FIntRect(10, 20, 18, 28));
    Sprite->PlayClip("walk", true);
    Tick(0.15f);
    ASSERT_TRUE(Sprite->FindRect("attack", Rect));
    EXPECT_EQ(Rect, FIntRect(0, 0, 4, 4));

    FVector2D H, V;
    // Measured from the pivot (12, 30) at 4 cm a pixel, with height counted upward: across (10 -
    // 12) * 4 = -8 to (18 - 12) * 4 = 24, up (30 - 28) * 4 = 8 to (30 - 20) * 4 = 40. The padding
    // of 2 pixels adds 8 cm on each side.
    Sprite->RectToLocal(FIntRect(10, 20, 18, 28), H, V, 2.0f);
    EXPECT_EQ(H, FVector2D(-16, 32));
    EXPECT_EQ(V, FVector2D(0, 48));
    Sprite->Magnify = 0.5f;
    // Half the magnification and no padding halve the bare ranges: -8 to 24 becomes -4 to 12, and
    // 8 to 40 becomes 4 to 20.
    Sprite->RectToLocalCm(FIntRect(10, 20, 18, 28), H, V, 0.0f);
    EXPECT_EQ(H, FVector2D(-4, 12));
    EXPECT_EQ(V, FVector2D(4, 20));
}

TEST_F(DreamSprite, CardStandsOnItsPivotSnappedToTheArtGrid)
{
    ASSERT_TRUE(Sprite->SetSheet("testcrab"));
    Owner->SetActorLocation(FVector(5, 7.5, 6));
    Tick(0.01f);
    EXPECT_TRUE(Sprite->GetVisibleFlag());
    EXPECT_FALSE(Sprite->IsFlipped());
    // X and Z snap to the nearest multiple of 4 cm, with 6 / 4 = 1.5 rounding up to 2, so Z is 8;
    // depth Y is not snapped.
    EXPECT_EQ(Sprite->GetLastAnchor(), FVector(4, 7.5, 8));
    // 32 x 32 pixels of 4 cm; pivot (12, 30): the centre lies 16 cm right of and 56 cm above the anchor.
    const FTransform T = Sprite->GetComponentTransform();
    EXPECT_TRUE(T.GetLocation().Equals(FVector(20, 7.5, 64), 1e-6));
    // 32 pixels of 4 cm are 128 cm, so a scale of 1.28 stands for a card 100 cm wide before
    // scaling.
    EXPECT_TRUE(T.GetScale3D().Equals(FVector(1.28, 1.28, 1.0), 1e-6));
    EXPECT_TRUE(T.GetRotation().GetForwardVector().Equals(FVector(1, 0, 0), 1e-6));
    // The card's own Y axis points straight down in the world, which stands it upright with its
    // normal toward +Y.
    EXPECT_TRUE(T.GetRotation().GetRightVector().Equals(FVector(0, 0, -1), 1e-6));
    float Flip = -1.0f;
    ASSERT_TRUE(Sprite->Material->GetScalarParameterValue("Flip", Flip));
    EXPECT_EQ(Flip, 0.0f);

    // Facing left mirrors about the pivot; pixel offsets move with the mirror; toward the camera is +Y.
    Sprite->Facing = -1.0f;
    Sprite->OffsetPixels = FIntPoint(2, 1);
    Sprite->TowardCamera = 6.0f;
    Tick(0.01f);
    EXPECT_TRUE(Sprite->IsFlipped());
    EXPECT_EQ(Sprite->GetLastAnchor(), FVector(-4, 7.5, 12));   // (5 - 8, 6 + 4) snapped
    // The anchor leaves out TowardCamera, which only moves the card itself: 7.5 + 6 = 13.5. The
    // mirror puts the centre 16 cm left of the anchor, not right.
    EXPECT_TRUE(Sprite->GetComponentTransform().GetLocation().Equals(FVector(-4 - 16, 13.5, 12 + 56), 1e-6));
    ASSERT_TRUE(Sprite->Material->GetScalarParameterValue("Flip", Flip));
    EXPECT_EQ(Flip, 1.0f);

    FLinearColor Frame;
    Sprite->PlayClip("walk", true);
    Tick(0.15f);
    ASSERT_TRUE(Sprite->Material->GetVectorParameterValue("Frame", Frame));
    // Left, top, width and height as shares of the sheet: frame 1 in row 1 starts at 32 / 128 and
    // 32 / 64 and covers the same shares.
    EXPECT_EQ(Frame, FLinearColor(0.25f, 0.5f, 0.25f, 0.5f));
}

TEST_F(DreamSprite, OpacityAtTheThresholdHides)
{
    ASSERT_TRUE(Sprite->SetSheet("testcrab"));
    Sprite->Opacity = 0.004f;
    Tick(0.01f);
    EXPECT_FALSE(Sprite->GetVisibleFlag());
    Sprite->Opacity = 0.005f;
    Tick(0.01f);
    EXPECT_TRUE(Sprite->GetVisibleFlag());
    // A hidden owner hides the sprite whatever its opacity; the flag is read after a tick, as with
    // the opacity changes above.
    Owner->SetActorHiddenInGame(true);
    Tick(0.01f);
    EXPECT_FALSE(Sprite->GetVisibleFlag());
}
