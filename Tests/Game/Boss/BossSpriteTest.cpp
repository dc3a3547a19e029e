// The boss sprite's data rules (loading, frame timing, time expressions), its animation choice
// (generated steps on the attack clock, plain states) and, in a world, its cards and crab legs.

#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSprite.h"
#include "Boss/MorvekBossSpriteData.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Support/MorvekFxTestSupport.h"
#include "Support/PlayerTestTypes.h"

#include "Assets/AssetPaths.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// With no "Attacks" entry here, a row without steps of its own falls to generated ones.
// StrikeFrames says the blow in sweep_a1 lands on frame 2, which the strike checks below expect.
const char* const FixtureData = R"({"CmPerPixel": 4, "Base": {"Idle": "idle"}, "StrikeFrames": {"sweep_a1": 2}})";

// Animations named by the cases below; one page, cells everywhere.
FString FixtureFrames(const char* HopFrames = "10")
{
    // Writes one animation with exactly as many cells as frames. At 10 fps a frame lasts 0.1 s.
    // Extra is pasted straight after the rate, so it must bring its own leading comma or the JSON
    // breaks.
    auto Anim = [](const char* Name, int32 Frames, const char* Extra = "") {
        FString Cells;
        for (int32 I = 0; I < Frames; ++I)
            Cells += Printf("%s{\"Page\": 0, \"W\": 8, \"H\": 8}", I ? ", " : "");
        return Printf("{\"Name\": \"%s\", \"Frames\": %d, \"Fps\": 10%s, \"Cells\": [%s]}", Name, Frames, Extra, Cells.c_str());
    };
    // The c_str() pointers belong to temporaries that live until this whole expression ends, so
    // the text is built before they go. Each animation must have its own %s in the format.
    return Printf(R"({"Pages": ["/Game/Fixture/Page"], "Animations": [%s, %s, %s, %s, %s, %s, %s, %s]})",
                  Anim("idle", 4, ", \"Loop\": true").c_str(), Anim("sweep_a1", 5).c_str(), Anim("sweep_recover", 3).c_str(),
                  Anim("fall", 8).c_str(), Anim("defeated", 2).c_str(), Printf("%s", Anim("hop_air", std::atoi(HopFrames)).c_str()).c_str(),
                  Anim("walk", 6, ", \"Loop\": true").c_str(), Anim("dash", 3).c_str());
}

// Loads fixture data into the process-wide cache and lets the next reader load the real files.
struct FFixtureSprite
{
    // A constructor cannot use ASSERT, which returns, so a failed load is recorded here and the
    // test carries on.
    explicit FFixtureSprite(const char* HopFrames = "10") { EXPECT_TRUE(LoadBossSpriteDataFromText(FixtureData, FixtureFrames(HopFrames))); }
    ~FFixtureSprite() { GetBossSpriteCache().bLoadTried = false; }
};

// Builds a row with two axe blows whose windup ends on the first one. Every row made here has the
// id "sprite_test", so two rows with different times look the same to anything that goes by the
// id.
FAttackTiming TwoHits(float First, float Second)
{
    FAttackTiming Row;
    Row.AttackID = "sprite_test";
    Row.WindupSeconds = First;
    for (float T : {First, Second})
    {
        FAttackHit Hit;
        Hit.TimeSeconds = T;
        Hit.Weapon = "AxeRight";
        Row.Hits.push_back(Hit);
    }
    return Row;
}

// Returns the one shared animation, which the next call overwrites: use the result before calling
// again.
const FMorvekBossSpriteAnim& MakeAnim(int32 Frames, float Fps, std::vector<float> Durations)
{
    static FMorvekBossSpriteAnim Anim;
    // Starts from defaults so that nothing set by the previous case stays behind.
    Anim = FMorvekBossSpriteAnim();
    Anim.Frames = Frames;
    Anim.Fps = Fps;
    Anim.Durations = std::move(Durations);
    return Anim;
}
}

TEST(BossSpriteData, FrameAtWalksDurationsThenTheFrameRate)
{
    struct FCase
    {
        int32 Frames;
        float Fps;
        std::vector<float> Durations;
        float Time;
        bool bLoop;
        float Speed;
        int32 Frame;
    };
    // With three frames at 8 fps and a first duration of 0.5 s, the frames end at 0.5, 0.625 and
    // 0.75 s. So 0.63 s is frame 2, a looped 0.80 s wraps to 0.05 s and frame 0, and 0.30 s at
    // double speed reads as 0.6 s, frame 1.
    const FCase Cases[] = {
        {3, 8.0f, {0.5f}, 0.49f, false, 1.0f, 0},
        {3, 8.0f, {0.5f}, 0.51f, false, 1.0f, 1},
        {3, 8.0f, {0.5f}, 0.63f, false, 1.0f, 2},
        {3, 8.0f, {0.5f}, 0.80f, false, 1.0f, 2},    // holds the last frame
        {3, 8.0f, {0.5f}, 0.80f, true, 1.0f, 0},     // restarts after 0.75 s
        {3, 8.0f, {0.5f}, 0.30f, false, 2.0f, 1},    // double speed
        {2, 0.0f, {}, 9.9f, false, 1.0f, 0},         // the 0.1 fps floor: 10 s a frame
        {2, 0.0f, {}, 10.1f, false, 1.0f, 1},
        {0, 8.0f, {}, 5.0f, true, 1.0f, 0},          // no frames counts one
        {3, 8.0f, {-1.0f, 0.2f}, 0.1f, false, 1.0f, 1},   // a negative duration lasts nothing
        {3, 8.0f, {0.5f}, -3.0f, false, 1.0f, 0},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(MakeAnim(C.Frames, C.Fps, C.Durations).FrameAt(C.Time, C.bLoop, C.Speed), C.Frame)
            << C.Frames << " frames at " << C.Time << " s" << (C.bLoop ? " looping" : "");
}

// Each text is read against a segment ending at 2.0 s, with 9.0 as the answer for text that cannot
// be read, so a 9 in the table means the default came back.
TEST(BossSpriteData, TimeExpressionsOnTheRowClock)
{
    const FAttackTiming Row = TwoHits(0.6f, 1.1f);
    FAttackTiming NoHits;
    NoHits.WindupSeconds = 0.7f;
    struct FCase
    {
        const char* Text;
        const FAttackTiming& Row;
        float Seconds;
    };
    // A hit number past the last takes the last hit (1.1), or the windup (0.7) when the row has
    // none. "tail:" runs from the last hit to the end: 1.1 + 0.5 x 0.9 = 1.55. An unreadable
    // offset is dropped and leaves the hit time, while an unreadable name gives the default.
    // Spaces are ignored and negative times are kept.
    const FCase Cases[] = {
        {"", Row, 9.0f},          {"start", Row, 0.0f},        {"END-0.3", Row, 1.7f},     {"lock", Row, 0.6f},
        {"hit0+0.2", Row, 0.8f},  {"hit1-0.08", Row, 1.02f},   {"hit5", Row, 1.1f},        {"hit5", NoHits, 0.7f},
        {"tail:1", Row, 2.0f},    {"tail:0", Row, 1.1f},       {"tail:0.5", Row, 1.55f},   {" -0.5 ", Row, -0.5f},
        {"1.25", Row, 1.25f},     {"abc", Row, 9.0f},          {"hit1+x", Row, 1.1f},      {"hitx", Row, 9.0f},
        {"1.2.3", Row, 9.0f},
    };
    for (const FCase& C : Cases)
        EXPECT_NEAR(ParseSpriteTime(C.Text, C.Row, 2.0f, 9.0f), C.Seconds, 1e-5f) << "\"" << C.Text << "\"";
    // Here the last hit at 3.0 s lies after the 2.0 s end, so the start of the tail is held to the
    // end.
    FAttackTiming Late = TwoHits(0.6f, 3.0f);
    EXPECT_NEAR(ParseSpriteTime("tail:0", Late, 2.0f, 9.0f), 2.0f, 1e-5f);   // never past the end
}

TEST(BossSpriteData, ValidOnlyWithAnIdleAndAPage)
{
    struct FCase
    {
        const char* Name;
        const char* Data;
        const char* Frames;
        bool bValid;
    };
    const FCase Cases[] = {
        {"idle in any case", "{}", R"({"Pages": ["/Game/P"], "Animations": [{"Name": "IDLE"}]})", true},
        {"no idle", "{}", R"({"Pages": ["/Game/P"], "Animations": [{"Name": "walk"}]})", false},
        {"no page", "{}", R"({"Animations": [{"Name": "idle"}]})", false},
        {"truncated frames", "{}", R"({"Pages": ["/Game/P"], "Animations": [{"Name": "idle")", false},
        {"data not an object", "[1, 2]", R"({"Pages": ["/Game/P"], "Animations": [{"Name": "idle"}]})", false},
        {"mistyped frames", "{}", R"({"Pages": "/Game/P", "Animations": [{"Name": "idle"}]})", false},
    };
    for (const FCase& C : Cases)
    {
        // The valid case runs first, so the failing ones also show that a bad load clears the flag
        // left by a good one.
        EXPECT_EQ(LoadBossSpriteDataFromText(C.Data, C.Frames), C.bValid) << C.Name;
        EXPECT_EQ(GetBossSpriteCache().bValid, C.bValid) << C.Name;
    }
    // Of two equal names the later one is found.
    ASSERT_TRUE(LoadBossSpriteDataFromText("{}", R"({"Pages": ["/Game/P"], "Animations": [{"Name": "Idle", "Frames": 2}, {"Name": "idle", "Frames": 5}]})"));
    // Names are matched without regard to case, so "Idle" and "idle" count as the same name here.
    ASSERT_NE(FindBossSpriteAnim("IDLE"), nullptr);
    EXPECT_EQ(FindBossSpriteAnim("IDLE")->Frames, 5);
    // Without this the next reader in the process would go on using these small test texts.
    GetBossSpriteCache().bLoadTried = false;
}

TEST(BossSpriteChoice, GeneratedStepsStrikeEachBlowOnItsImpact)
{
    FFixtureSprite Fixture;
    // Hits at 0.6 and 1.1 s give five generated steps, numbered 0 to 4: idle, blow, idle, blow,
    // recovery. Each blow starts 0.08 s before its impact, and the first gives way to idle 0.2 s
    // after it.
    const FAttackTiming Row = TwoHits(0.6f, 1.1f);
    EXPECT_EQ(GetBossSpriteAttackSource(Row), "fallback");
    // No world or boss is needed, since the choice is made from the row, the time and the cached
    // data.
    UMorvekBossSprite* Sprite = NewObject<UMorvekBossSprite>();
    struct FCase
    {
        float Time;
        const char* Anim;
        int32 Step;
        bool bOnStrike;
    };
    // Idle loop to 0.52, the blow with its strike frame from 0.6, idle from 0.8, the second blow
    // from 1.02 striking at 1.1, then the recovery until the segment's end.
    const FCase Cases[] = {{0.30f, "idle", 0, false},  {0.53f, "sweep_a1", 1, false}, {0.60f, "sweep_a1", 1, true},
                           {0.85f, "idle", 2, false},  {1.05f, "sweep_a1", 3, false}, {1.10f, "sweep_a1", 3, true},
                           {1.40f, "sweep_recover", 4, false}, {2.5f, "sweep_recover", 4, false}};
    // The segment ends at 2.0 s, so the last case at 2.5 s checks that the recovery is held beyond
    // the end.
    for (const FCase& C : Cases)
    {
        FMorvekBossSpriteChoice Choice;
        ASSERT_TRUE(Sprite->PickAttackFrame(Row, C.Time, 2.0f, Choice, -1.0f)) << C.Time;
        ASSERT_NE(Choice.Anim, nullptr);
        EXPECT_EQ(Choice.Anim->Name, C.Anim) << C.Time;
        EXPECT_EQ(Choice.Step, C.Step) << C.Time;
        EXPECT_EQ(Choice.bOnStrikeFrame, C.bOnStrike) << C.Time;
        EXPECT_EQ(Choice.SourceLabel, "fallback") << C.Time;
        if (C.bOnStrike)
        {
            EXPECT_EQ(Choice.Frame, 2) << C.Time;
        }
    }

    // Two blows 0.01 s apart make one pair of steps.
    EXPECT_EQ(UMorvekBossSprite::MakeFallbackSteps(TwoHits(0.6f, 0.61f)).Steps.size(), 3u);
    // A strike frame of 0 shows frame 0 up to the strike, already on the strike frame.
    FMorvekBossSpriteAttack Own;
    // A step list stored under the row's id is used ahead of the generated steps, and the source
    // label changes from "fallback" to "own".
    Own.Steps.resize(1);
    Own.Steps[0].Anim = "sweep_a1";
    Own.Steps[0].Strike = "0.5";
    Own.Steps[0].StrikeFrame = 0;
    GetBossSpriteCache().Data.Attacks["own_row"] = Own;
    FAttackTiming OwnRow = Row;
    OwnRow.AttackID = "own_row";
    FMorvekBossSpriteChoice Choice;
    ASSERT_TRUE(Sprite->PickAttackFrame(OwnRow, 0.2f, 1.0f, Choice, -1.0f));
    EXPECT_EQ(Choice.Frame, 0);
    EXPECT_TRUE(Choice.bOnStrikeFrame);
    EXPECT_EQ(Choice.SourceLabel, "own");
    // A step ending before the previous one has no length and is passed over.
    Own.Steps = {Own.Steps[0], Own.Steps[0]};
    // The steps now end at 0.4, 0.2 and 1.0 s. The second would start at 0.4 and end before that,
    // so 0.45 s belongs to the third, index 2.
    Own.Steps[0].To = "0.4";
    Own.Steps[0].Strike.clear();
    Own.Steps[1].To = "0.2";
    Own.Steps[1].Anim = "fall";
    Own.Steps[1].Strike.clear();
    // Copying an element of the same vector is allowed in push_back even when it has to grow. The
    // copy brings the cleared strike with it.
    Own.Steps.push_back(Own.Steps[1]);
    Own.Steps[2].Anim = "walk";
    Own.Steps[2].To = "end";
    // The cache holds its own copy, so the changed steps have to be stored again.
    GetBossSpriteCache().Data.Attacks["own_row"] = Own;
    ASSERT_TRUE(Sprite->PickAttackFrame(OwnRow, 0.45f, 1.0f, Choice, -1.0f));
    EXPECT_EQ(Choice.Step, 2);
}

TEST(BossSpriteChoice, GeneratedStepsFollowTheAttackDataAfterAReload)
{
    FFixtureSprite Fixture;
    // The row cache is shared by all sprites, so a known revision is set first in case an earlier
    // test left steps under the same id.
    UMorvekBossSprite::RefreshRowCache(1);
    UMorvekBossSprite* Sprite = NewObject<UMorvekBossSprite>();
    FMorvekBossSpriteChoice Choice;
    ASSERT_TRUE(Sprite->PickAttackFrame(TwoHits(0.6f, 1.1f), 0.6f, 2.0f, Choice, -1.0f));
    EXPECT_TRUE(Choice.bOnStrikeFrame);
    // The row is retuned in play: its blow moves to 0.9 s.
    UMorvekBossSprite::RefreshRowCache(2);
    // The id is unchanged but the blow has moved. By the old steps 0.9 s would fall in the idle
    // between the blows, so striking here shows that the steps were made anew.
    ASSERT_TRUE(Sprite->PickAttackFrame(TwoHits(0.9f, 1.4f), 0.9f, 2.0f, Choice, -1.0f));
    EXPECT_TRUE(Choice.bOnStrikeFrame);
    EXPECT_EQ(Choice.Anim->Name, "sweep_a1");
}

namespace
{
// A boss 400 cm from the player in the side view, choosing nothing on her own.
struct FSpriteWorld : FPlayerTestWorld
{
    FSpriteWorld() : FPlayerTestWorld(1.0 / 60.0)
    {
#ifdef MORVEK_GENERATED_CONTENT_DIR
        FAssetPaths::AddContentRoot(MORVEK_GENERATED_CONTENT_DIR);
#endif
        SpawnPlayer();
        // Turned 180 degrees she faces the player. X is 401 and not 400 so that the snap to the 4
        // cm grid can be seen in the drawing test.
        Boss = World->SpawnActor<AMorvekBoss>(FVector(401.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0));
        Boss->bAutoAttack = false;
        Boss->bSpeaks = false;
        // The cast gives null when the component is absent, so tests check Sprite before using it.
        Sprite = Cast<UMorvekBossSprite>(Boss->FindComponentByClass(UMorvekBossSprite::StaticClass()));
        Tick(2);
    }
    // Tests change the shared cache in place, and this keeps their edits from reaching the next
    // reader.
    ~FSpriteWorld() { GetBossSpriteCache().bLoadTried = false; }
    AMorvekBoss* Boss = nullptr;
    UMorvekBossSprite* Sprite = nullptr;
};
}

TEST(BossSpriteChoice, PlainStatesPickTheirFrames)
{
    // The world comes first because its opening ticks may load the real sheets, and the fixture
    // must be the last to fill the cache.
    FSpriteWorld W;
    ASSERT_NE(W.Sprite, nullptr);
    FFixtureSprite Fixture;
    UMorvekBossSprite& S = *W.Sprite;
    AMorvekBoss& Boss = *W.Boss;
    FMorvekBossSpriteChoice Choice;

    // Dead for 0.8 s with an 8-frame fall shows frame 4; after 1.6 s the defeat starts at 0.
    Boss.State = EBossState::Dead;
    // The fall is stretched over 1.6 s whatever its frame rate: 0.8 / 1.6 x 8 = 4. At the
    // fixture's 10 fps all eight frames would already be over.
    S.SeenStateSeconds = 0.8f;
    S.SelectBaseAnim(Boss, 0.0f, Choice);
    EXPECT_EQ(Choice.Anim->Name, "fall");
    EXPECT_EQ(Choice.Frame, 4);
    S.SeenStateSeconds = 1.61f;
    S.SelectBaseAnim(Boss, 0.0f, Choice);
    EXPECT_EQ(Choice.Anim->Name, "defeated");
    EXPECT_EQ(Choice.Frame, 0);

    // A hop 130 cm high: rising frame 2, falling frame 7.
    Boss.State = EBossState::Idle;
    // The direction comes from comparing this lift with the last one: 130 after 100 rises, 130
    // after 160 falls. The same height therefore gives two different frames.
    Boss.LiftCm = 130.0f;
    S.LastLiftCm = 100.0f;
    S.SelectBaseAnim(Boss, 0.0f, Choice);
    EXPECT_EQ(Choice.Frame, 2);
    S.LastLiftCm = 160.0f;
    S.SelectBaseAnim(Boss, 0.0f, Choice);
    EXPECT_EQ(Choice.Frame, 7);
    // Back on the ground, so that the speed and not the hop decides the next choices.
    Boss.LiftCm = 0.0f;

    // The walk plays at half speed at 100 cm/s (the floor), double at 720 cm/s; 2000 cm/s dashes.
    S.SecondsSinceLanding = 10.0f;
    // A landing and a dash ten seconds ago are too old to affect the walk cases.
    S.SecondsSinceDash = 10.0f;
    struct FWalk
    {
        float Speed;
        const char* Anim;
        float Rate;
    };
    for (const FWalk& Walk : {FWalk{100.0f, "walk", 0.5f}, FWalk{720.0f, "walk", 2.0f}, FWalk{2000.0f, "dash", 1.0f}})
    {
        S.SmoothedSpeed = Walk.Speed;
        // Forgetting the last animation makes the next call start its clock from zero. The call
        // after it then advances by 0.1 s, which gives 0.05 s at half rate and 0.2 s at double.
        S.LastBaseAnim.clear();
        S.SelectBaseAnim(Boss, 0.0f, Choice);
        EXPECT_EQ(Choice.Anim->Name, Walk.Anim) << Walk.Speed;
        S.SelectBaseAnim(Boss, 0.1f, Choice);
        if (Str::EqualsIgnoreCase(Walk.Anim, "walk"))
        {
            EXPECT_NEAR(S.BaseAnimSeconds, 0.1f * Walk.Rate, 1e-5f) << Walk.Speed;
        }
    }

    // With the legs out and BaseLegs naming a missing animation, the Base entry is used.
    GetBossSpriteCache().Data.BaseLegs["Idle"] = "idle_legs";
    Boss.bLegsOut = true;
    // The loop above left her at dash speed, and she must stand still for the idle entry to be
    // looked up.
    S.SmoothedSpeed = 0.0f;
    S.SelectBaseAnim(Boss, 0.0f, Choice);
    EXPECT_EQ(Choice.Anim->Name, "idle");
    Boss.bLegsOut = false;
}

TEST(BossSpriteChoice, AOneFrameHopNeverAsksForAMissingFrame)
{
    FSpriteWorld W;
    ASSERT_NE(W.Sprite, nullptr);
    // With one frame the only valid index is 0, while the ten-frame hop reaches frame 7 on the way
    // down.
    FFixtureSprite Fixture("1");
    FMorvekBossSpriteChoice Choice;
    W.Boss->LiftCm = 130.0f;
    W.Sprite->LastLiftCm = 200.0f;    // falling, above 60 cm
    W.Sprite->SelectBaseAnim(*W.Boss, 0.0f, Choice);
    ASSERT_NE(Choice.Anim, nullptr);
    EXPECT_EQ(Choice.Anim->Name, "hop_air");
    EXPECT_EQ(Choice.Frame, 0);
    W.Boss->LiftCm = 0.0f;
}

TEST(BossSpriteChoice, ForcedAnimationsAndTheAttackTimeline)
{
    FSpriteWorld W;
    ASSERT_NE(W.Sprite, nullptr);
    FFixtureSprite Fixture;
    FMorvekBossSpriteChoice Choice;
    // An unknown forced name is passed over and the normal choice is made, so a mistyped name does
    // not leave her without a picture.
    W.Sprite->ForcedAnim = "nothing";
    W.Sprite->Choose(*W.Boss, 0.0f, Choice);
    EXPECT_EQ(Choice.SourceLabel, "base");
    W.Sprite->ForcedAnim = "idle";
    // Far past the end on purpose: idle has four frames, so the forced frame is held to 3.
    W.Sprite->ForcedFrame = 99;
    W.Sprite->Choose(*W.Boss, 0.0f, Choice);
    EXPECT_EQ(Choice.SourceLabel, "forced");
    EXPECT_EQ(Choice.Frame, 3);
    // A forced animation wins over everything else and would hide the attack chosen further down.
    W.Sprite->ForcedAnim.clear();

    FMorvekBossAnimTimeline Timeline;
    // With no attack running there is no timeline to give.
    EXPECT_FALSE(W.Boss->GetAnimTimeline(Timeline, false));
    FAttackTiming Row = TwoHits(0.6f, 1.1f);
    for (FAttackHit& Hit : Row.Hits)
        Hit.TelegraphSeconds = 0.4f;
    W.Boss->StartAttack(Row);
    W.TickUntil([&] { return W.Boss->AttackClock >= 0.3f; });
    ASSERT_TRUE(W.Boss->GetAnimTimeline(Timeline, false));
    EXPECT_EQ(Timeline.AttackId, "sprite_test");
    EXPECT_NEAR(Timeline.TimeSeconds, W.Boss->AttackClock, 1e-5f);
    ASSERT_EQ(Timeline.HitTimes.size(), 2u);
    // The first telegraph opens 0.4 s before the hit at 0.6 s, so at 0.2 s on the clock. A clock
    // of 0.3 s gives (0.3 - 0.2) / 0.4 = 0.25.
    EXPECT_NEAR(Timeline.TelegraphProgress, (W.Boss->AttackClock - 0.2f) / 0.4f, 1e-4f);
    W.Sprite->Choose(*W.Boss, 0.0f, Choice);
    EXPECT_EQ(Choice.SourceLabel, "fallback");
    // The clock has just passed 0.3 s, still before the first blow's step at 0.52 s.
    EXPECT_EQ(Choice.Anim->Name, "idle");
}

TEST(BossSpriteDrawing, TheSideViewDrawsCardsOnThePixelGridAndHidesTheShapeBody)
{
    FSpriteWorld W;
    ASSERT_NE(W.Sprite, nullptr);
    ASSERT_TRUE(W.Sprite->bReady) << "the shipped sheets load from the build's content";
    W.Tick(3);
    EXPECT_GE(W.Sprite->CountVisibleCards(), 1);
    EXPECT_TRUE(W.Sprite->IsDrawingFrame());
    EXPECT_EQ(W.Sprite->Anchor.X, 400.0);        // 401 cm snaps to the 4 cm grid
    ASSERT_NE(W.Boss->BodyMesh, nullptr);
    EXPECT_TRUE(W.Boss->BodyMesh->bHiddenInGame);
    // The hidden shape body still casts the shadow, which the flat cards do not replace.
    EXPECT_TRUE(W.Boss->BodyMesh->bCastHiddenShadow);

    // Losing health flashes the body for HitFlashSeconds.
    W.Boss->HP -= 1.0f;
    W.Tick();
    EXPECT_GT(W.Sprite->FlashSeconds, 0.0f);
    // Ten ticks are about 0.17 s, longer than the flash. The timer stops at exactly zero, which is
    // why an exact comparison works.
    W.Tick(10);
    EXPECT_EQ(W.Sprite->FlashSeconds, 0.0f);

    // Suppressed (the training dummy): no cards, the shape body back.
    W.Boss->bHarmless = true;
    W.Tick(2);
    EXPECT_EQ(W.Sprite->CountVisibleCards(), 0);
    EXPECT_FALSE(W.Boss->BodyMesh->bHiddenInGame);
}

TEST(BossSpriteDrawing, ASuppressedSpriteGivesTheSideViewToHerFigureAndTakesItBack)
{
    struct FCase
    {
        const char* What;
        std::function<void(FSpriteWorld&, bool)> Set;
    };
    const FCase Cases[] = {
        {"a capture that turns her", [](FSpriteWorld& W, bool bOn) { W.Sprite->bShowFigure = bOn; }},
        {"the training dummy", [](FSpriteWorld& W, bool bOn) { W.Boss->bHarmless = bOn; }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        // A new world for each case, so one way of suppressing her cannot affect the other.
        FSpriteWorld W;
        ASSERT_TRUE(W.Sprite && W.Sprite->bReady);
        W.Tick(3);
        ASSERT_GE(W.Sprite->CountVisibleCards(), 1);
        ASSERT_TRUE(W.Sprite->bFigureHidden);
        Case.Set(W, true);
        W.Tick(2);
        EXPECT_EQ(W.Sprite->CountVisibleCards(), 0);
        EXPECT_FALSE(W.Sprite->IsDrawingFrame());
        EXPECT_FALSE(W.Sprite->bFigureHidden);
        EXPECT_FALSE(W.Boss->BodyMesh->bHiddenInGame);
        Case.Set(W, false);
        W.Tick(2);
        EXPECT_GE(W.Sprite->CountVisibleCards(), 1);
        EXPECT_TRUE(W.Sprite->bFigureHidden);
    }
}

TEST(BossSpriteDrawing, CrabLegsGrowCountAndHang)
{
    FSpriteWorld W;
    ASSERT_TRUE(W.Sprite && W.Sprite->bReady);
    W.Boss->bLegsOut = true;
    W.Tick();
    const int32 Cards = W.Sprite->CountVisibleCards();
    EXPECT_EQ(int32(W.Sprite->Legs.size()), 8);
    EXPECT_EQ(Cards, 1 + 2 * 8);           // body, then a thigh and a shin a leg
    // One tick is a sixtieth of a second, so the legs have barely begun to grow, yet all their
    // cards are already counted as visible.
    EXPECT_LT(W.Sprite->LegsGrow, 0.1f);
    W.Tick(20);
    EXPECT_EQ(W.Sprite->LegsGrow, 1.0f);
    // Once grown and settled, standing still, no foot steps.
    W.Tick(30);
    // A negative StepProgress means the foot is planted. Each tick is checked, because a short
    // step between two samples would otherwise be missed.
    for (int32 I = 0; I < 30; ++I)
    {
        W.Tick();
        for (const FMorvekBossSpriteLeg& Leg : W.Sprite->Legs)
            ASSERT_LT(Leg.StepProgress, 0.0f) << I;
    }

    struct FCount
    {
        int32 PerSide;
        size_t Legs;
    };
    // The number per side is held between 1 and 6: 9 gives 12 legs in all and 0 gives 2.
    for (const FCount& C : {FCount{9, 12u}, FCount{0, 2u}})
    {
        // The leg count is read from the cache again on each tick, so a change rebuilds the legs
        // while they are out.
        GetBossSpriteCache().Data.LegsPerSide = C.PerSide;
        W.Tick();
        EXPECT_EQ(W.Sprite->Legs.size(), C.Legs) << C.PerSide;
    }
    GetBossSpriteCache().Data.LegsPerSide = 4;

    // Lifted above the legs' reach, every leg hangs and none steps.
    W.Boss->LiftCm = 600.0f;
    W.Tick();
    for (const FMorvekBossSpriteLeg& Leg : W.Sprite->Legs)
        EXPECT_LT(Leg.StepProgress, 0.0f);
    W.Boss->LiftCm = 0.0f;

    // Legs of no length draw nothing.
    GetBossSpriteCache().Data.LegUpper = 0.0f;
    // Only the body card is left, though the legs are still switched on.
    W.Tick();
    EXPECT_EQ(W.Sprite->CountVisibleCards(), 1);
    GetBossSpriteCache().Data.LegUpper = 52.0f;

    W.Boss->bLegsOut = false;
    W.Tick();
    EXPECT_TRUE(W.Sprite->Legs.empty());
}

TEST(BossSpriteDrawing, TheSnapCutRunsFromHerDrawnAxeToHerHand)
{
    // Declared before the world, so it is there when the boss spawns and is destroyed after her.
    FMorvekFxViewport Viewport;
    FSpriteWorld W;
    ASSERT_TRUE(W.Sprite && W.Sprite->bReady);
    FAttackTiming Row = TwoHits(0.9f, 1.2f);
    Row.SnapCut = true;
    Row.SnapReality = "Side2D";
    Row.SnapSeconds = 0.2f;
    W.Boss->StartAttack(Row);
    // Starting the attack does not set the cut line yet. It is placed later, by the time the snap
    // is done.
    EXPECT_FALSE(W.Boss->bCutLineStart);
    // The wait can also run out of ticks, so the condition is asserted again below.
    W.TickUntil([&] { return W.Boss->bSnapDone; }, 200);
    ASSERT_TRUE(W.Boss->bSnapDone);
    ASSERT_TRUE(W.Boss->bCutLineStart);
    EXPECT_TRUE(W.Boss->bCutLineEnd);
    FVector Axe, Hand;
    ASSERT_TRUE(W.Sprite->GetWeaponSegment(Axe, Hand));
    // The boss stands right of the player, who is in the middle of the view.
    EXPECT_GT(W.Boss->CutLineStart.X, 0.5);
    // The line's ends are fractions of the view, with 0.5 in the middle, so a start between 0.5
    // and 1 is on her side and still on screen.
    EXPECT_LT(W.Boss->CutLineStart.X, 1.0);
    EXPECT_GT(W.Boss->CutLineStart.Y, 0.0);
    EXPECT_LT(W.Boss->CutLineStart.Y, 1.0);
    EXPECT_NE(W.Boss->CutLineStart, W.Boss->CutLineEnd);
}
