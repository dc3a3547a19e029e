// The effects director: its tick gate and order, the view it hands the field, the edges it reads
// off a fake player and boss, the tally of every named effect, the side-view mute, spark counts and
// the telegraph kind of an attack.

#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxTuning.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "OverlayKit/MorvekScreenFeedback.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Support/CombatTestTypes.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/Paths.h"
#include "Framework/GameEngine.h"
#include "Framework/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

// The fixture runs a real director in a real world but feeds it by hand. The lambdas set as
// sources read the members View, Bosses, bHasPlayer and ArtPixel, so a test edits those, calls
// Tick and reads the tallies or the field.
class VfxDirectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sources are one shared set reached through Get(), so the set found here is kept and
        // TearDown puts it back; otherwise later tests in the process would run on this fixture's
        // lambdas.
        SavedSources = FMorvekVfxSources::Get();
        World = UWorld::CreateWorld(EWorldType::Game, nullptr, FURL("/Game/Test/Maps/M_VfxDirector"));
        World->BeginPlay();
        Director = UMorvekVfxDirector::Get(World);
        ASSERT_NE(Director, nullptr);
        Player = World->SpawnActor<ATestCombatPlayer>(FVector(0.0, 0.0, 100.0), FRotator());
        ASSERT_NE(Player, nullptr);

        View.Pawn = Player;
        // Without this flag the director treats the player as absent, and no test would get past
        // its tick gate.
        View.bHasBegunPlay = true;
        View.Combat = Player->Combat;
        View.Reality = Player->Reality;
        View.Health = Player->Health;
        View.Location = FVector(0.0, 0.0, 100.0);
        View.CameraLocation = FVector(-600.0, 0.0, 100.0);   // 3D, behind the player
        Player->Reality->RealityBlend = 1.0f;
        FMorvekVfxSources& Sources = FMorvekVfxSources::Get();
        // The lambda captures the fixture and copies View when it is called, so a change made
        // between two ticks is seen at the next one. Returning false stands for a world without a
        // player.
        Sources.Player = [this](UWorld&, FMorvekVfxPlayerView& Out) {
            if (!bHasPlayer)
                return false;
            Out = View;
            return true;
        };
        Sources.Bosses = [this](UWorld&, std::vector<FMorvekVfxBossView>& Out) { Out = Bosses; };
        Sources.ViewportSize = [] { return FIntPoint(1280, 720); };
        Sources.ArtPixelSize = [this](UWorld&) { return ArtPixel; };
    }

    void TearDown() override
    {
        // The sources go back first, because the lambdas hold a pointer to this fixture and must
        // not be reachable while the world is taken down or after the fixture is gone.
        FMorvekVfxSources::Get() = SavedSources;
        if (World)
            World->DestroyWorld(EEndPlayReason::Quit, true);
        CollectGarbage();
    }

    // Ticks the director directly, not the world, in steps of 0.01 s. Times in the tests follow
    // from that: 50 frames are 0.5 s.
    void Tick(int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I)
            Director->Tick(0.01f);
    }
    // The tallies add up over the whole test, so a check either compares with a count taken before
    // or expects the running total.
    [[nodiscard]] int32 Count(const char* Name) const { return Director->GetEffectCount(FName(Name)); }
    // Counts the particles that live on between ticks; the quads added for a single frame are in
    // FrameQuads and not in this number. The field may not exist yet, which counts as 0.
    [[nodiscard]] size_t Live() const { return Director->Field ? Director->Field->Particles.size() : 0; }

    // A boss actor (any actor serves the views) with a view of her in front of the player.
    FMorvekVfxBossView& AddBoss()
    {
        // The returned reference points into Bosses, so it holds just until the vector grows or is
        // cleared; longer tests go through Bosses[0] instead.
        FMorvekVfxBossView B;
        B.Boss = World->SpawnActor<ATestProp>(FVector(400.0, 0.0, 100.0), FRotator());
        B.Location = FVector(400.0, 0.0, 100.0);
        B.Forward = FVector(-1.0, 0.0, 0.0);
        B.Health = 100.0f;
        B.MaxHP = 100.0f;
        Bosses.push_back(B);
        return Bosses.back();
    }

    FMorvekVfxSources SavedSources;
    TObjectPtr<UWorld> World;   // reads null once a test has destroyed the world
    UMorvekVfxDirector* Director = nullptr;
    ATestCombatPlayer* Player = nullptr;
    FMorvekVfxPlayerView View;
    std::vector<FMorvekVfxBossView> Bosses;
    bool bHasPlayer = true;
    float ArtPixel = 1.0f;
};

TEST_F(VfxDirectorTest, WithoutAPlayerNothingTicksAndRecordsWait)
{
    bHasPlayer = false;
    AMorvekVfxField* Field = Director->GetField();
    ASSERT_NE(Field, nullptr);
    EXPECT_EQ(Director->GetField(), Field) << "one field per world";
    // With a lifetime of 1 s the particle would survive the five ticks (0.05 s) even if it were
    // simulated, so it is the unchanged age that shows it was left alone.
    FMorvekVfxParticle P;
    P.Lifetime = 1.0f;
    Field->AddParticle(P);
    Field->AddFrameQuad(P);
    Tick(5);
    EXPECT_EQ(Field->Particles.size(), 1u);
    EXPECT_EQ(Field->Particles[0].Age, 0.0f) << "not simulated without a player";
    EXPECT_EQ(Field->FrameQuads.size(), 1u);
    EXPECT_FALSE(Director->bWarmedUp);

    // The second half of the gate: the source now reports a player, but one that has not begun
    // play, and the director must still not warm up.
    View.bHasBegunPlay = false;
    bHasPlayer = true;
    Tick();
    EXPECT_FALSE(Director->bWarmedUp) << "a player that has not begun play does not count";
}

TEST_F(VfxDirectorTest, FirstTickWarmsUpThenFieldDrawsWhatTheFrameAdded)
{
    Tick();
    ASSERT_TRUE(Director->bWarmedUp);
    AMorvekVfxField* Field = Director->Field.Get();
    ASSERT_NE(Field, nullptr);
    // The warm-up leaves two particles, one ordinary and one soft-only. Their lifetime outlasts
    // the next tick, so a count that stays at 2 means no second warm-up added more.
    ASSERT_EQ(Field->Particles.size(), 2u);
    EXPECT_FALSE(Field->Particles[0].bSoftOnly);
    EXPECT_TRUE(Field->Particles[1].bSoftOnly);
    EXPECT_FLOAT_EQ(Field->Particles[0].StartColor.A, 0.004f);
    Tick();
    EXPECT_EQ(Field->Particles.size(), 2u) << "the warm-up is done once";

    // Order: the boss's telegraph (frame quads added in the boss step) is drawn by the same tick.
    FMorvekVfxBossView& Boss = AddBoss();
    Boss.State = EMorvekVfxBossState::Windup;
    Boss.bHasRow = true;
    Boss.Row.AttackID = "B01_overhead";
    Boss.Row.DrawWarningShapes = false;
    Boss.SecondsToFirstHit = 0.5f;
    Tick();
    EXPECT_EQ(Director->TelegraphsThisFrame, 1);
    // The telegraph was counted in this tick, yet its quads are already gone: the field ran after
    // the boss step, drew them and emptied the list. With the order reversed they would still be
    // waiting here, and the glow count below would lack them.
    EXPECT_TRUE(Field->FrameQuads.empty());
    EXPECT_GT(Field->LastGlowCount, 20);
    Bosses.clear();
    Tick();
    EXPECT_EQ(Director->TelegraphsThisFrame, 0) << "reset at every tick";
}

TEST_F(VfxDirectorTest, ViewWeightsAndArtPixelScale)
{
    // 3D with the camera 60 cm from the eyes: fully first person.
    View.CameraLocation = View.Location + FVector(-60.0, 0.0, 64.0);
    // Four art pixels against 640, half the fake viewport's width of 1280, give the 0.00625
    // expected below.
    ArtPixel = 4.0f;
    Tick();
    EXPECT_FLOAT_EQ(Director->SideWeight, 0.0f);
    EXPECT_FLOAT_EQ(Director->FirstPersonWeight, 1.0f);
    EXPECT_NEAR(Director->LastView.ArtPixelScale, 0.00625f, 1e-6);
    EXPECT_FLOAT_EQ(Director->LastView.TowardCamera, 0.0f);

    // Now the camera is 320 cm behind the eyes at the same height, far enough for the first-person
    // weight to fall from 1 to 0.
    View.CameraLocation = View.Location + FVector(-320.0, 0.0, 64.0);
    Tick();
    EXPECT_FLOAT_EQ(Director->FirstPersonWeight, 0.0f);

    // The side view: every quad drawn 450 cm nearer, no first-person weight.
    Player->Reality->RealityBlend = 0.0f;
    // The camera returns to the distance that gave full first person in 3D, so the weight of 0
    // below comes from the side view and not from the distance.
    View.CameraLocation = View.Location + FVector(-60.0, 0.0, 64.0);
    Tick();
    EXPECT_FLOAT_EQ(Director->SideWeight, 1.0f);
    EXPECT_FLOAT_EQ(Director->FirstPersonWeight, 0.0f);
    EXPECT_FLOAT_EQ(Director->LastView.TowardCamera, 450.0f);
}

TEST_F(VfxDirectorTest, EveryOneShotCountsItsOwnName)
{
    // One tick comes first so that the warm-up's particles are already in the field and the 3D
    // weights are set. No tick follows in the loop, so particles cannot expire between the two
    // readings of Live().
    Tick();
    const FVector P(300.0, 0.0, 100.0);
    const FVector D(1.0, 0.0, 0.0);
    struct FCase
    {
        const char* Name;
        std::function<void()> Play;
    };
    const FCase Cases[] = {
        {"BossDeath", [&] { Director->PlayBossDeath(P, 120.0f); }},
        {"BossHit", [&] { Director->PlayBossHit(Player, P, D); }},
        {"Evade", [&] { Director->PlayEvade(Player); }},
        {"Footstep", [&] { Director->PlayFootstep(P, D); }},
        {"Guard", [&] { Director->PlayGuard(P, D); }},
        {"JumpDust", [&] { Director->PlayJumpDust(P); }},
        {"LandDust", [&] { Director->PlayLandDust(P, 1.0f); }},
        {"PerfectParry", [&] { Director->PlayPerfectParry(P, D); }},
        {"PlayerHit", [&] { Director->PlayPlayerHit(P, D); }},
        {"Shockwave", [&] { Director->PlayShockwave(P, 320.0f); }},
        {"SweepSlash", [&] { Director->PlaySweepSlash(P, D, 300.0f, 120.0f); }},
        {"SwordHit", [&] { Director->PlaySwordHit(P, D); }},
        {"SuperImpact", [&] { Director->PlaySuperImpact(Player, nullptr, P, D); }},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        const size_t Before = Live();
        // The change is compared, not the total, so a case still holds if an earlier effect had
        // booked the same name.
        const int32 CountBefore = Count(C.Name);
        C.Play();
        EXPECT_EQ(Count(C.Name), CountBefore + 1);
        EXPECT_GT(Live(), Before) << "draws in 3D";
    }
    // The jump dust case ran before the land dust case, so a total of 1 is the land dust's own.
    EXPECT_EQ(Count("LandDust"), 1) << "the jump dust is not booked as land dust";
    const size_t Before = Live();
    Director->SuperShotTrail(Player, P, P + D * 50.0, D, 150.0f, 0.1f, false);
    EXPECT_GT(Live() + Director->Field->FrameQuads.size(), Before);
}

TEST_F(VfxDirectorTest, SideViewMutesWebEffectsButNotTheShockwave)
{
    // The blend has to be set before the tick, because the mute follows the weight the director
    // took at its last tick. The same holds for the way back to 3D at the end.
    Player->Reality->RealityBlend = 0.0f;
    Tick();
    ASSERT_TRUE(Director->ShouldMuteWebEffects());
    const size_t Before = Live();
    Director->PlayPerfectParry(FVector(100.0, 0.0, 100.0), FVector(1.0, 0.0, 0.0));
    // A muted effect is still booked under its name; it just adds no particles.
    EXPECT_EQ(Live(), Before);
    EXPECT_EQ(Count("PerfectParry"), 1);
    EXPECT_FALSE(Director->Field->bMuted) << "the mute is given back";
    // The shockwave goes through the same field straight after a muted effect. Had the mute stayed
    // on, its particles would be dropped as well.
    Director->PlayShockwave(FVector(100.0, 0.0, 0.0), 300.0f);
    EXPECT_GT(Live(), Before);

    Player->Reality->RealityBlend = 1.0f;
    Tick();
    EXPECT_FALSE(Director->ShouldMuteWebEffects());
}

TEST_F(VfxDirectorTest, SparkCountsFollowDensity)
{
    EXPECT_EQ(Director->GetBurstCount(28), 28);
    EXPECT_EQ(Director->GetBurstCount(1), 1);
    // A burst has at least one spark, so a request for 0 gives 1; the other counts pass through
    // unchanged at this tuning.
    EXPECT_EQ(Director->GetBurstCount(0), 1);
    EXPECT_EQ(Director->GetBurstCount(7), 7);
}

TEST_F(VfxDirectorTest, PlayerEdgesFireOncePerChange)
{
    Tick();   // the player is tracked: nothing fires for what came before
    UCombatComponent* Combat = Player->Combat;

    // The director compares the hit counter with the value it saw last tick, so a rise of 2 is one
    // edge, and an unchanged counter on the next tick is none.
    Combat->SwordHitCount += 2;
    Tick();
    EXPECT_EQ(Count("SwordHit"), 1) << "two things struck in one frame: one effect";
    Tick();
    EXPECT_EQ(Count("SwordHit"), 1);

    struct FOutcome
    {
        EDefenseOutcome Outcome;
        float Damage;
        const char* Effect;   // null: nothing plays
    };
    const FOutcome Outcomes[] = {
        {EDefenseOutcome::Perfect, 0.0f, "PerfectParry"},
        {EDefenseOutcome::Guarded, 1.0f, "Guard"},
        {EDefenseOutcome::Evaded, 0.0f, "Evade"},
        {EDefenseOutcome::Hit, 2.0f, "PlayerHit"},
        {EDefenseOutcome::Hit, 0.0f, nullptr},
    };
    // A new outcome is known by its time stamp. Each row gets its own, from 1 to 5, so the two Hit
    // rows in succession count as two outcomes, and the second shows that a hit without damage
    // plays nothing.
    float Stamp = 1.0f;
    for (const FOutcome& O : Outcomes)
    {
        SCOPED_TRACE(int32(O.Outcome));
        const int32 HitsBefore = Count("PlayerHit");
        Combat->LastOutcome = O.Outcome;
        Combat->LastOutcomeDamage = O.Damage;
        Combat->LastOutcomeTime = Stamp++;
        // A null name must not reach Count, which builds an FName from it; such a row is checked
        // through the PlayerHit tally instead.
        const int32 Before = O.Effect ? Count(O.Effect) : 0;
        Tick();
        if (O.Effect)
        {
            EXPECT_EQ(Count(O.Effect), Before + 1);
        }
        else
        {
            EXPECT_EQ(Count("PlayerHit"), HitsBefore);
        }
        Tick();
    }

    // A dash started on the ground: "Dash" counts, its land-dust routine does not.
    View.bDashing = true;
    View.Velocity = FVector(1200.0, 0.0, 0.0);
    // The dash flag stays up for three ticks, but the effect belongs to its rise and counts once.
    Tick(3);
    EXPECT_EQ(Count("Dash"), 1);
    EXPECT_EQ(Count("LandDust"), 0);
    View.bDashing = false;
    View.Velocity = FVector(0.0, 0.0, 0.0);
    Tick();

    // A wall jump books its dust as "WallJump".
    View.WallJumpCount = 1;
    Tick();
    EXPECT_EQ(Count("WallJump"), 1);
    EXPECT_EQ(Count("JumpDust"), 0);

    // A fall of 0.5 s lands with dust; a hop of 0.1 s does not.
    View.bOnGround = false;
    View.Velocity = FVector(0.0, 0.0, -1800.0);
    Tick(50);
    View.bOnGround = true;
    Tick();
    EXPECT_EQ(Count("LandDust"), 1);
    View.bOnGround = false;
    // The velocity is still the 1800 cm/s fall from before, so it is the short time in the air,
    // 0.1 s against 0.5 s, that keeps the landing without dust and the total at 1.
    Tick(10);
    View.bOnGround = true;
    Tick();
    EXPECT_EQ(Count("LandDust"), 1);
}

TEST_F(VfxDirectorTest, RunningPuffsFootstepsByDistance)
{
    Tick();
    View.Velocity = FVector(400.0, 0.0, 0.0);
    // First puff after 40 % of 120 cm: 48 cm, 0.12 s at 400 cm/s; then every 120 cm (0.3 s).
    Tick(11);
    // After 11 ticks the player has run 44 cm, short of the first puff at 48 cm; two more ticks
    // bring him to 52 cm.
    EXPECT_EQ(Count("Footstep"), 0);
    Tick(2);
    EXPECT_EQ(Count("Footstep"), 1);
    // 43 ticks make 172 cm. The second puff is due at 48 + 120 = 168 cm and the third not before
    // 288 cm, so the total is exactly 2.
    Tick(30);
    EXPECT_EQ(Count("Footstep"), 2);
    View.Velocity = FVector(150.0, 0.0, 0.0);
    // One second at this speed covers 150 cm, more than a full stride of 120 cm, so a puff would
    // show here if slow walking were counted.
    Tick(100);
    EXPECT_EQ(Count("Footstep"), 2) << "150 cm/s is not running";
}

TEST_F(VfxDirectorTest, BossEdgesPlayTheirEffectsAndFirstSightReplaysNothing)
{
    FMorvekVfxBossView& Boss = AddBoss();
    Boss.State = EMorvekVfxBossState::Staggered;
    Boss.bShieldUp = true;
    Boss.Health = 50.0f;
    // The first tick with a boss just records her state. She is already staggered, shielded and at
    // half health, and none of that may play as if it had happened now.
    Tick();
    EXPECT_EQ(Count("Stagger"), 0);
    EXPECT_EQ(Count("Shockwave"), 0);
    EXPECT_EQ(Count("BossHit"), 0);

    // Back to a neutral state for one tick, so that the stagger and the shield have a rise to be
    // seen next. The health stays at 50, and its drop to 40 is the hit.
    Bosses[0].State = EMorvekVfxBossState::Idle;
    Bosses[0].bShieldUp = false;
    Tick();
    Bosses[0].State = EMorvekVfxBossState::Staggered;
    Bosses[0].bShieldUp = true;
    Bosses[0].Health = 40.0f;
    Bosses[0].bTimeHold = true;
    Tick();
    EXPECT_EQ(Count("Stagger"), 1);
    EXPECT_EQ(Count("Shockwave"), 1);
    EXPECT_EQ(Count("BossHit"), 1);
    EXPECT_EQ(Count("Evade"), 0);
    Bosses[0].bTimeHold = false;
    Bosses[0].State = EMorvekVfxBossState::Dead;
    Tick();
    EXPECT_EQ(Count("Evade"), 1) << "the end of her time hold";
    EXPECT_EQ(Count("BossDeath"), 1);

    // Impacts of the running row play once each, a new attack's list from its start.
    Bosses[0].State = EMorvekVfxBossState::Active;
    Bosses[0].bHasRow = true;
    Bosses[0].Row.Hits.resize(2);
    // The row's two hits lead to different effects, which lets the tallies tell them apart: the
    // ring shape plays a shockwave, the sweeping motion a slash.
    Bosses[0].Row.Hits[0].Shape = "Ring";
    Bosses[0].Row.Hits[1].Motion = "Sweep";
    Bosses[0].Impacts = {0};
    Tick();
    EXPECT_EQ(Count("Shockwave"), 2);
    // Impacts lists the hits that have landed so far. Entry 0 was played last tick and stays
    // silent, entry 1 plays its slash, and 7 lies beyond the row's two hits.
    Bosses[0].Impacts = {0, 1, 7};   // an index outside the row is ignored
    Tick();
    EXPECT_EQ(Count("SweepSlash"), 1);
    EXPECT_EQ(Count("Shockwave"), 2);
    // A changed generation marks a new attack, so hit 0 plays again although the same index was
    // played before. Without it the list {0} would look like one already dealt with.
    Bosses[0].ImpactGeneration = 1;
    Bosses[0].Impacts = {0};
    Tick();
    EXPECT_EQ(Count("Shockwave"), 3);

    // A boss that is gone loses her track.
    ASSERT_EQ(Director->BossTracks.size(), 1u);
    // The actor is destroyed and her view withdrawn together, as when a boss leaves the level; the
    // director must then drop what it remembered about her.
    Bosses[0].Boss->Destroy();
    Bosses.clear();
    Tick();
    EXPECT_TRUE(Director->BossTracks.empty());
}

TEST_F(VfxDirectorTest, TelegraphIsHiddenByDataOrFollowsItsKind)
{
    FMorvekVfxBossView& Boss = AddBoss();
    Boss.State = EMorvekVfxBossState::Windup;
    Boss.bHasRow = true;
    Boss.Row.DrawWarningShapes = true;   // the boss draws her own warning shapes
    Tick();
    EXPECT_EQ(Director->TelegraphsThisFrame, 0);
    Bosses[0].Row.DrawWarningShapes = false;
    // The second switch is tried with the first one off, so each is shown to hide the telegraph by
    // itself.
    Bosses[0].bDrawHitWarnings = false;
    Tick();
    EXPECT_EQ(Director->TelegraphsThisFrame, 0);
    Bosses[0].bDrawHitWarnings = true;
    Tick();
    EXPECT_EQ(Director->TelegraphsThisFrame, 1);
}

TEST(VfxTelegraphKind, StringsMapToKindsElseTheNameDecides)
{
    FAttackTiming Overhead;
    Overhead.AttackID = "B02_overhead_chop";
    FAttackTiming Sweep;
    Sweep.AttackID = "B05_sweep";
    Sweep.AttackName = "Overhead sweep";   // a horizontal word wins over a vertical one
    // Neither this attack nor the next has a telling word in its name, so the cone decides: 120
    // degrees reads as horizontal, 90 as vertical.
    FAttackTiming Wide;
    Wide.AttackID = "B09";
    Wide.FacingConeDegrees = 120.0f;
    FAttackTiming Narrow;
    Narrow.AttackID = "B10";
    Narrow.FacingConeDegrees = 90.0f;

    struct FCase
    {
        const char* Kind;
        const FAttackTiming* Row;
        bool bShown;
        bool bVertical;
    };
    // The rows follow the order of decision: "None" hides in either case of letters, a known kind
    // overrides the name (Slam on a sweep is vertical), and an empty or unknown kind falls back to
    // the name and then to the cone.
    const FCase Cases[] = {
        {"None", &Overhead, false, false},
        {"none", &Sweep, false, false},
        {"Slam", &Sweep, true, true},
        {"SWEEP", &Overhead, true, false},
        {"", &Overhead, true, true},
        {"Zigzag", &Sweep, true, false},
        {"", &Wide, true, false},
        {"", &Narrow, true, true},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(testing::Message() << "'" << C.Kind << "' " << C.Row->AttackID);
        // The output starts as the opposite of the expected value, so a call that shows the
        // telegraph but forgets to write it fails.
        bool bVertical = !C.bVertical;
        EXPECT_EQ(UMorvekVfxDirector::ResolveTelegraphKind(C.Kind, *C.Row, bVertical), C.bShown);
        if (C.bShown)
        {
            EXPECT_EQ(bVertical, C.bVertical);
        }
    }
}

namespace
{
// The real game in its gray-box room, null render at 60 fps, in a Saved folder of its own.
struct FGrayboxGame
{
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // within one process share the path in turn, since the destructor removes it.
    std::filesystem::path Root = std::filesystem::temp_directory_path() / ("MorvekVfxGame_" + std::to_string(::getpid()));
    UGameEngine* Engine = nullptr;

    // The saved folder, command line and clock are set before Init so that the engine starts from
    // them and not from what an earlier test left. Returns whether the engine came up.
    bool Start()
    {
        std::filesystem::create_directories(Root);
        FPaths::SetSavedDir(Root.string());
        FCommandLine::Set("");
        FApp::ResetClock();
        Engine = NewObject<UGameEngine>();
        FEngineStartupOptions Options;
        Options.bNullRender = true;
        Options.bNoSound = true;
        Options.FixedFPS = 60.0;
        Options.URL = "?Graybox";
        return Engine->Init(Options);
    }
    // Cleaning up in the destructor also covers a test that leaves early on a failed ASSERT. The
    // engine shuts down before its saved folder is deleted.
    ~FGrayboxGame()
    {
        if (Engine)
        {
            Engine->Shutdown();
            Engine->MarkAsGarbage();
            CollectGarbage();
        }
        FPaths::SetSavedDir("");
        FApp::ResetClock();
        std::filesystem::remove_all(Root);
    }
};
}

TEST(VfxDirectorGame, TheGrayBoxPlayerDrivesTheDirector)
{
    // The director finds the player character and warms up.
    FGrayboxGame Game;
    ASSERT_TRUE(Game.Start());
    // Half a second of game time at 60 fps, for the player to be in place and the director to have
    // ticked with him.
    for (int32 I = 0; I < 30; ++I)
        Game.Engine->Tick();
    UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(Game.Engine->GetWorld());
    ASSERT_NE(Director, nullptr);
    EXPECT_TRUE(Director->bWarmedUp);
    ASSERT_NE(Director->Field.Get(), nullptr);
    EXPECT_TRUE(Director->Field->HasMaterials());
}

// The side view's swing is drawn by the sprite's slash card: the default sources tell the
// director when it shows and where the sprite's blade tip is.
TEST(VfxDirectorGame, TheSpritesSlashCardAndTipReachThePlayerView)
{
    FGrayboxGame Game;
    ASSERT_TRUE(Game.Start());
    for (int32 I = 0; I < 30; ++I)
        Game.Engine->Tick();
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(Game.Engine->GetWorld());
    ASSERT_NE(Player, nullptr);
    UMorvekPlayerSprite* Sprite = Player->Sprite.Get();
    ASSERT_TRUE(Sprite && Sprite->IsSheetLoaded());
    // A fresh default set is asked directly, so the test checks what the sources report without
    // going through the director.
    const FMorvekVfxSources Sources = FMorvekVfxSources::MakeDefault();
    for (const bool bShowing : {true, false})
    {
        Sprite->bSlashVisible = bShowing;
        // The tip height differs between the passes, 150 and then 90, so a value left from the
        // first cannot pass in the second. No engine tick runs between writing and reading that
        // could move the tip. The tip is reported with the card hidden too.
        Sprite->TipPosition = FVector(12.0, 0.0, bShowing ? 150.0 : 90.0);
        FMorvekVfxPlayerView View;
        ASSERT_TRUE(Sources.Player(*Game.Engine->GetWorld(), View));
        EXPECT_EQ(View.bSlashCardShowing, bShowing);
        EXPECT_EQ(View.SpriteSwordTip, Sprite->TipPosition);
    }
}

// The player plays effect cards all through a scene: a card played again lets go of the material
// of its last effect, so a long scene holds one material a card, not one for every play.
TEST(VfxDirectorGame, EffectCardsPlayedAgainAndAgainHoldOneMaterialACard)
{
    FGrayboxGame Game;
    ASSERT_TRUE(Game.Start());
    Game.Engine->Tick();
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(Game.Engine->GetWorld());
    ASSERT_NE(Player, nullptr);
    UMorvekPlayerSprite* Sprite = Player->Sprite.Get();
    ASSERT_TRUE(Sprite && Sprite->IsSheetLoaded());
    const std::vector<FName> Effects = Sprite->GetEffectNames();
    ASSERT_FALSE(Effects.empty());
    // Counts the dynamic materials owned by the sprite. One that a card has let go of still counts
    // until garbage is collected, which is why Play collects before returning.
    const auto Materials = [Sprite] {
        int32 Count = 0;
        for (const UObject* Inner : Sprite->GetInners())
            Count += Inner->IsA<UMaterialInstanceDynamic>() ? 1 : 0;
        return Count;
    };
    const auto Play = [&](int32 Times) {
        // The plays walk through the effect names in turn and start over at the end, so a card
        // reused may have to change to another effect. A return of 0 would mean that nothing was
        // played.
        for (int32 I = 0; I < Times; ++I)
            EXPECT_NE(Sprite->PlayEffectCard(Effects[size_t(I) % Effects.size()], FVector::ZeroVector, 1.0f, FVector::ZeroVector), 0);
        CollectGarbage();
    };
    Play(UMorvekPlayerSprite::MaxEffectCards * 2);   // every card made and played over
    const int32 Held = Materials();
    // Three more rounds over cards that all exist already: if replaying kept old materials, the
    // count would rise above Held.
    Play(UMorvekPlayerSprite::MaxEffectCards * 3);
    EXPECT_EQ(Materials(), Held);
    // The other side of the rule: collection must not take a material still in use, so each card's
    // own must be alive and be the one its mesh shows.
    for (const FMorvekSpriteFxCard& Card : Sprite->EffectCards)
        EXPECT_TRUE(IsValid(Card.Material.Get()) && Card.Card->GetMaterial(0) == Card.Material.Get());
}

namespace
{
// Records the screen reactions the director asks for, one line each.
struct FRecordingFeedback : IMorvekScreenFeedback
{
    std::vector<FString> Calls;
    // Four significant digits hide float noise, so 0.35f prints as 0.35. Values below 5e-7 in size
    // become a plain 0; a negated direction (1, 0, 0) holds -0.0, which would otherwise print as
    // "-0" and break the comparison.
    static FString Num(double V) { return Printf("%.4g", std::abs(V) < 5e-7 ? 0.0 : V); }
    void Flash(float Amount, float Seconds) override { Calls.push_back("Flash " + Num(Amount) + " " + Num(Seconds)); }
    void Tint(const FLinearColor& C, float Amount, float Seconds) override
    {
        Calls.push_back("Tint " + Num(C.R) + "," + Num(C.G) + "," + Num(C.B) + " " + Num(Amount) + " " + Num(Seconds));
    }
    void HitFlash(float Amount, float Seconds) override { Calls.push_back("HitFlash " + Num(Amount) + " " + Num(Seconds)); }
    void FovPunch(float Degrees, float Seconds) override { Calls.push_back("FovPunch " + Num(Degrees) + " " + Num(Seconds)); }
    void CameraKick(const FVector& D, float Amount) override
    {
        Calls.push_back("CameraKick " + Num(D.X) + "," + Num(D.Y) + "," + Num(D.Z) + " " + Num(Amount));
    }
};
}

// Every one-shot with a screen reaction asks the pixel look for it with its numbers, in 3D and in
// the side view, where the muted field keeps none of the particles but the screen still reacts.
TEST_F(VfxDirectorTest, OneShotsCallTheirScreenReactions)
{
    FRecordingFeedback Screen;
    // The director gets a pointer to a local of this test, so it must not tick again after the
    // body ends; TearDown restores the sources before it touches the world.
    FMorvekVfxSources::Get().ScreenFeedback = [&](UWorld&) -> IMorvekScreenFeedback* { return &Screen; };
    const FMorvekVfxTuning& T = Director->GetTuning();
    const FVector P(100.0, 0.0, 120.0);
    const FVector D(1.0, 0.0, 0.0);
    // Built with the recorder's own number format, so the expected text matches whatever colour
    // the tuning holds.
    const FString Pale = FRecordingFeedback::Num(T.SuperPale.R) + "," + FRecordingFeedback::Num(T.SuperPale.G) + "," +
                         FRecordingFeedback::Num(T.SuperPale.B);
    using N = FRecordingFeedback;
    struct FCase
    {
        const char* Name;
        float Blend;   // the reality blend: 1 in 3D, 0 in the side view
        std::function<void()> Fire;
        std::vector<FString> Calls;
    };
    // The lists are compared whole, with order and numbers, and an empty one means that no
    // reaction may be asked for. In the side view the boss hit keeps 35 % of its kick and loses
    // its field-of-view punch, while a dash still calls the punch with 0 degrees. Each dash case
    // lowers the flag again, so the next has a fresh rise.
    const FCase Cases[] = {
        {"PerfectParry 3D", 1.0f, [&] { Director->PlayPerfectParry(P, D); },
         {"Tint 1,0.9,0.62 " + N::Num(T.ParryFlash) + " 0.12", "Flash 0.004 0.16", "CameraKick -1,0,0 1"}},
        {"PerfectParry side", 0.0f, [&] { Director->PlayPerfectParry(P, D); },
         {"Tint 1,0.9,0.62 " + N::Num(T.ParryFlash) + " 0.12", "Flash 0.004 0.16", "CameraKick -1,0,0 1"}},
        {"BossDeath", 1.0f, [&] { Director->PlayBossDeath(P, 90.0f); }, {"Tint 1,0.95,0.85 0.35 0.3"}},
        {"BossHit 3D", 1.0f, [&] { Director->PlayBossHit(nullptr, P, D); },
         {"CameraKick -1,0,-0.5 " + N::Num(T.SwordHitKick), "FovPunch " + N::Num(-T.SwordHitFovPunch) + " 0.14"}},
        {"BossHit side", 0.0f, [&] { Director->PlayBossHit(nullptr, P, D); }, {"CameraKick -1,0,-0.5 " + N::Num(0.35 * T.SwordHitKick)}},
        {"PlayerHit", 1.0f, [&] { Director->PlayPlayerHit(P, D); },
         {"HitFlash " + N::Num(T.HitFlash) + " " + N::Num(T.HitFlashSeconds), "Flash 0.004 0.14"}},
        {"SuperImpact", 1.0f, [&] { Director->PlaySuperImpact(Player, nullptr, P, D); },
         {"Tint " + Pale + " 0.3 0.2", "Flash 0.006 0.22", "CameraKick 1,0,0 1.6"}},
        {"Guard (none)", 1.0f, [&] { Director->PlayGuard(P, D); }, {}},
        {"SwordHit (none)", 1.0f, [&] { Director->PlaySwordHit(P, D); }, {}},
        {"Dash 3D", 1.0f, [&] { View.bDashing = true; Tick(); View.bDashing = false; Tick(); }, {"FovPunch 4 0.24"}},
        {"Dash side", 0.0f, [&] { View.bDashing = true; Tick(); View.bDashing = false; Tick(); }, {"FovPunch 0 0.24"}},
        {"SuperShot", 1.0f, [&] { View.bHasSuperMove = true; ++View.SuperShotCount; Tick(); },
         {"Tint " + Pale + " 0.24 0.18", "FovPunch 5 0.26", "CameraKick -1,0,0.35 1.3"}},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        Player->Reality->RealityBlend = C.Blend;
        Tick(2);   // the director takes the view's weights from its tick
        // Cleared after the two settling ticks, so the list holds just what Fire causes.
        Screen.Calls.clear();
        C.Fire();
        EXPECT_EQ(Screen.Calls, C.Calls);
    }
}

// The built-in reading of the art pixel is the pixel look's size, and the feedback is the look.
TEST_F(VfxDirectorTest, ArtPixelAndFeedbackComeFromThePixelLook)
{
    const FMorvekVfxSources Default = FMorvekVfxSources::MakeDefault();
    UMorvekPixelLook* Look = UMorvekPixelLook::Get(World);
    ASSERT_NE(Look, nullptr);
    EXPECT_EQ(Default.ScreenFeedback(*World), static_cast<IMorvekScreenFeedback*>(Look));
    Look->PixelSize = 1.0f;
    EXPECT_FLOAT_EQ(Default.ArtPixelSize(*World), 1.0f);
    // Just this one source is swapped for the built-in one; the player and the viewport stay fake,
    // so the scale can change through the look's pixel size alone.
    FMorvekVfxSources::Get().ArtPixelSize = Default.ArtPixelSize;
    Tick();
    const float One = Director->LastView.ArtPixelScale;
    Look->PixelSize = 4.0f;
    EXPECT_FLOAT_EQ(Default.ArtPixelSize(*World), 4.0f);
    Tick();
    // The scale grows in proportion to the art pixel: from size 1 to 4 it must become four times
    // the first reading.
    EXPECT_NEAR(Director->LastView.ArtPixelScale, 4.0f * One, 1e-7);
}
