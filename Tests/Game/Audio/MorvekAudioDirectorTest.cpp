// The audio director against a fake player, boss, table and cinematic: scene loops, edge-detected
// cues, the phase-two crossfade, the dining mix and the breakout bed.

#include "Support/MorvekAudioTestFixture.h"

#include "Player/CombatComponent.h"
#include "Player/RealityComponent.h"
#include "Support/CombatTestTypes.h"

#include "Framework/Pawn.h"

namespace
{
// Builds the table from three lists of names. Cues of a group share one sound file, so the tests
// tell them apart by play counts and loop levels, not by which file is heard. A cue that a new
// test counts has to be listed here first.
FString DirectorTable()
{
    FString Rows;
    const char* Loops[] = {"world_storm_sea_loop", "world_wind_loop", "world_void_hum_loop", "breakout_space_loop"};
    const char* MusicLoops[] = {"music_boss_p1_loop", "music_boss_p2_loop", "music_void_loop", "music_dining_loop",
                                "music_breakout", "music_tutorial_loop", "music_title_loop"};
    const char* Shots[] = {"player_sword_swing", "player_sword_hit_shell", "player_sword_hit_flesh", "player_sword_hit_dummy",
                           "player_parry_perfect", "player_guard_block", "player_hurt", "player_dash", "player_jump",
                           "player_land", "player_footstep", "player_death", "boss_axe_windup", "boss_axe_windup_short",
                           "boss_axe_swing", "boss_axe_slam", "boss_stagger", "boss_defeated", "boss_hurt", "boss_phase_two",
                           "reality_cut_start", "reality_cut_whoosh", "reality_cut_commit", "reality_dream_shift"};
    for (const char* Cue : Loops)
        Rows += Printf("{\"CueID\": \"%s\", \"Files\": [\"/Game/MorvekDemo/Audio/D/loop\"]},", Cue);
    // The Music category is the one difference from the rows of the world loops.
    for (const char* Cue : MusicLoops)
        Rows += Printf("{\"CueID\": \"%s\", \"Category\": \"Music\", \"Files\": [\"/Game/MorvekDemo/Audio/D/loop\"]},", Cue);
    for (const char* Cue : Shots)
        Rows += Printf("{\"CueID\": \"%s\", \"Files\": [\"/Game/MorvekDemo/Audio/D/shot\"], \"Spatialized\": true},", Cue);
    // Each row ends in a comma, and JSON allows none after the last.
    Rows.pop_back();
    return "{\"cues\": [" + Rows + "]}";
}
}

// The director asks FMorvekAudioDirectorSources for the state of the game, and this fixture
// answers from its own members. A test changes a member and runs a frame; the director then
// compares what it sees with the frame before.
class MorvekAudioDirectorTest : public FMorvekAudioTest
{
protected:
    void SetUp() override
    {
        FMorvekAudioTest::SetUp();
        WriteSound("D/loop", 0.5, true);
        WriteSound("D/shot", 0.1);
        FMorvekAudioDirectorSources& Sources = FMorvekAudioDirectorSources::Get();
        // The lambdas capture the fixture and copy its members when called, so a change made
        // between two frames is seen at the next one. They are valid only as long as the fixture
        // lives.
        Sources.SceneName = [this](UWorld&, FString& Out)
        {
            Out = Scene;
            return true;
        };
        Sources.Player = [this](UWorld&, FMorvekAudioPlayerView& Out)
        {
            Out = Player;
            // Until SpawnPlayer has run there is no pawn, and the director is told that there is
            // no player, whatever the other fields hold.
            return Player.Pawn != nullptr;
        };
        Sources.Bosses = [this](UWorld&, std::vector<FMorvekAudioBossView>& Out) { Out = Bosses; };
        Sources.Breakout = [this](UWorld&, FMorvekAudioBreakoutView& Out)
        {
            Out = Breakout;
            return bBreakout;
        };
        Sources.DinnerTable = [this](UWorld&) -> AActor* { return Table; };
    }

    // Scene has to be set before StartWith, because the director chooses its loops by that name
    // when the world starts. The one frame gives the director its first tick. The pointer is
    // fetched anew since each call makes a new world.
    void Begin(const char* InScene)
    {
        Scene = InScene;
        StartWith(DirectorTable());
        Frames(1);
        Director = GetWorldSubsystem<UMorvekAudioDirector>(World());
        // A failed ASSERT leaves this function only; the calling test runs on.
        ASSERT_NE(Director, nullptr);
    }

    // Fills in the pawn alone, so values a test has put into Player beforehand are what the
    // director sees first.
    APawn* SpawnPlayer()
    {
        Player.Pawn = World()->SpawnActor<APawn>();
        return Player.Pawn;
    }
    // Bosses are addressed by the order of spawning: Bosses[0] is the first. Health is out of a
    // MaxHP of 100, so it reads as a percentage.
    AActor* SpawnBoss(float Health, bool bHarmless = false)
    {
        FMorvekAudioBossView Boss;
        Boss.Boss = World()->SpawnActor<AActor>();
        Boss.Health = Health;
        Boss.MaxHP = 100.0f;
        Boss.bHarmless = bHarmless;
        Bosses.push_back(Boss);
        return Boss.Boss;
    }
    int32 Count(const char* CueID) const { return Audio->GetPlayCount(FName(CueID)); }
    float LoopLevel(const char* CueID) { return Audio->LoopLevels[FName(CueID)]; }

    // A scene that starts no loops, so tests of single cues are not mixed up with scene sound.
    FString Scene = "Graybox";
    FMorvekAudioPlayerView Player;
    std::vector<FMorvekAudioBossView> Bosses;
    FMorvekAudioBreakoutView Breakout;
    bool bBreakout = false;
    AActor* Table = nullptr;
    UMorvekAudioDirector* Director = nullptr;
};

TEST_F(MorvekAudioDirectorTest, EachSceneStartsItsLoops)
{
    struct FCase
    {
        const char* Scene;
        std::vector<const char*> Loops;
        std::vector<const char*> Silent;
    };
    // Loops lists all that must run and Silent those among them that start at level 0. A silent
    // loop already runs, so bringing it in later takes a level change and no new start. Names
    // match without regard to case, as "boss" shows.
    const FCase Cases[] = {
        {"boss", {"world_storm_sea_loop", "world_wind_loop", "music_boss_p1_loop", "music_boss_p2_loop"}, {"music_boss_p2_loop"}},
        {"Void", {"world_void_hum_loop", "music_void_loop", "music_dining_loop"}, {"music_dining_loop"}},
        {"Breakout", {"music_breakout", "breakout_space_loop"}, {"breakout_space_loop"}},
        {"Dream", {"world_wind_loop", "music_tutorial_loop"}, {}},
        {"Title", {"music_title_loop"}, {}},
        {"Credits", {}, {}},
        {"Graybox", {}, {}},
    };
    for (const FCase& Case : Cases)
    {
        // Play counts start afresh with each world: world_wind_loop runs in Boss and again in
        // Dream, yet its count is expected to be 1 there.
        Begin(Case.Scene);
        // The equal size rules out loops that are not on the list; the checks below cover those
        // that are.
        EXPECT_EQ(Audio->Loops.size(), Case.Loops.size()) << Case.Scene;
        for (const char* Loop : Case.Loops)
        {
            ASSERT_EQ(Audio->Loops.count(FName(Loop)), 1u) << Case.Scene << " " << Loop;
            // The string_view makes find compare the text; two const char pointers would be
            // compared by address.
            const bool bSilent = std::find(Case.Silent.begin(), Case.Silent.end(), std::string_view(Loop)) != Case.Silent.end();
            EXPECT_FLOAT_EQ(LoopLevel(Loop), bSilent ? 0.0f : 1.0f) << Loop;
            EXPECT_TRUE(Audio->Loops[FName(Loop)]->IsPlaying()) << Loop;
        }
        Frames(5);
        // Five more frames must not start the first loop again. A scene without loops has no first
        // entry, so the title music stands in and must not have played.
        EXPECT_EQ(Count(Case.Loops.empty() ? "music_title_loop" : Case.Loops[0]), Case.Loops.empty() ? 0 : 1) << Case.Scene;
    }
}

TEST_F(MorvekAudioDirectorTest, FirstTickResetsTheMusicPitch)
{
    // Begin is not used because it already runs the first frame, and the pitch has to be set
    // before that.
    StartWith(DirectorTable());
    Audio->MusicPitch = 0.65f;
    Audio->MusicPitchTarget = 0.65f;
    Frames(1);
    // The pitch itself must be back at 1 after a single frame, not only its target.
    EXPECT_FLOAT_EQ(Audio->MusicPitch, 1.0f);
}

TEST_F(MorvekAudioDirectorTest, BossPhaseTwoCrossfadesTheMusic)
{
    Begin("Boss");
    // Full health on the first frame becomes the value that later losses are measured against.
    SpawnBoss(100.0f);
    Frames(1);
    EXPECT_EQ(Count("boss_hurt"), 0);   // the first sight is no loss

    // 50 of 100 counts as phase two, so the limit itself belongs to the second phase.
    Bosses[0].Health = 50.0f;   // exactly half
    Frames(1);
    EXPECT_TRUE(Director->bPhaseTwo);
    // LoopLevel reads the target, which switches within one frame; the voices get there over the
    // crossfade and are checked further down.
    EXPECT_FLOAT_EQ(LoopLevel("music_boss_p1_loop"), 0.0f);
    EXPECT_FLOAT_EQ(LoopLevel("music_boss_p2_loop"), 1.0f);
    EXPECT_EQ(Count("boss_phase_two"), 1);
    EXPECT_EQ(Count("boss_hurt"), 1);
    Frames(255);   // the 2.5 s crossfade
    EXPECT_NEAR(VoiceOf(Audio->Loops[FName("music_boss_p2_loop")]).Level, 1.0f, 1e-4f);
    // The faded track keeps its voice and rests at 0.001, not at its target of 0. The tolerance of
    // 0.0001 is narrow enough to tell the two apart.
    EXPECT_NEAR(VoiceOf(Audio->Loops[FName("music_boss_p1_loop")]).Level, 0.001f, 1e-4f);

    // A further loss inside phase two is no new crossing, so the phase cue stays at one.
    Bosses[0].Health = 40.0f;
    Frames(1);
    EXPECT_EQ(Count("boss_phase_two"), 1);
    Bosses[0].Health = 60.0f;   // healed above half: back
    Frames(1);
    EXPECT_FALSE(Director->bPhaseTwo);
    EXPECT_FLOAT_EQ(LoopLevel("music_boss_p1_loop"), 1.0f);
    // At 30 of 100 a living boss would be in phase two. Health and state change before the same
    // frame, so the dead state has to win over the health.
    Bosses[0].Health = 30.0f;
    Bosses[0].State = EMorvekBossSoundPhase::Dead;   // dying is no second phase
    Frames(1);
    EXPECT_FALSE(Director->bPhaseTwo);
    EXPECT_EQ(Count("boss_defeated"), 1);
}

TEST_F(MorvekAudioDirectorTest, BossStateChangesPlayOnce)
{
    Begin("Graybox");
    SpawnBoss(100.0f);
    struct FCase
    {
        EMorvekBossSoundPhase State;
        float Windup;
        std::vector<const char*> Cues;
    };
    // The rows build on one another, since a cue comes from the change against the row before.
    // Windup appears twice to show the choice by length: 0.75 s takes the long cue and 0.5 s the
    // short one.
    const FCase Cases[] = {
        {EMorvekBossSoundPhase::Windup, 0.75f, {"boss_axe_windup"}},
        {EMorvekBossSoundPhase::Active, 0.0f, {"boss_axe_swing", "boss_axe_slam"}},
        {EMorvekBossSoundPhase::Recovery, 0.0f, {}},
        {EMorvekBossSoundPhase::Windup, 0.5f, {"boss_axe_windup_short"}},
        {EMorvekBossSoundPhase::Staggered, 0.0f, {"boss_stagger"}},
        {EMorvekBossSoundPhase::Idle, 0.0f, {}},
    };
    const char* Watched[] = {"boss_axe_windup", "boss_axe_windup_short", "boss_axe_swing", "boss_axe_slam", "boss_stagger"};
    // No frame has run since the boss was spawned, so she is first seen already winding up, and
    // that must sound too.
    for (const FCase& Case : Cases)
    {
        // Counts add up over the whole test, so each row is judged by the difference. Windup, for
        // example, still stands at 1 from the first row when the fourth row runs.
        std::map<FString, int32> Before;
        for (const char* Cue : Watched)
            Before[Cue] = Count(Cue);
        Bosses[0].State = Case.State;
        Bosses[0].WindupSeconds = Case.Windup;
        Frames(3);   // a state held over frames plays once
        for (const char* Cue : Watched)
        {
            // Each watched cue is checked, not only the expected ones, so a wrong extra cue fails
            // as well.
            const bool bExpected = std::find(Case.Cues.begin(), Case.Cues.end(), std::string_view(Cue)) != Case.Cues.end();
            EXPECT_EQ(Count(Cue) - Before[Cue], bExpected ? 1 : 0) << Cue;
        }
    }
}

TEST_F(MorvekAudioDirectorTest, SwordHitsSoundByWhatWasStruck)
{
    Begin("Boss");
    SpawnPlayer();
    Player.Location = FVector(0, 0, 0);
    // A facing along Y makes the expected point (0, 150, 0), which a fixed offset along X would
    // miss.
    Player.Facing = FVector(0, 1, 0);
    SpawnBoss(100.0f);
    SpawnBoss(100.0f, true);
    // This frame records both healths and the hit count of 0; without it the first hit would count
    // as something from before the player was seen.
    Frames(1);

    // Nothing of the boss lost: the shell sound, 150 cm in front of the player.
    Player.SwordHitCount = 1;
    Frames(1);
    EXPECT_EQ(Count("player_sword_hit_shell"), 1);
    EXPECT_EQ(Director->PendingCueLocation, FVector(0, 150, 0));

    // The training dummy loses health: the dummy sound, no hurt, no music change.
    Player.SwordHitCount = 2;
    // 10 of 100 would mean phase two for a real boss; bHarmless keeps the dummy out of both the
    // hurt cue and the music. Hit count and health change before the same frame, because the sound
    // is chosen by who lost health as the hit came in.
    Bosses[1].Health = 10.0f;
    Frames(1);
    EXPECT_EQ(Count("player_sword_hit_dummy"), 1);
    // Still 1: a hit makes one sound, chosen by its target.
    EXPECT_EQ(Count("player_sword_hit_shell"), 1);
    EXPECT_EQ(Count("boss_hurt"), 0);
    EXPECT_FALSE(Director->bPhaseTwo);

    // The boss loses health: flesh, and her hurt sound.
    Player.SwordHitCount = 3;
    Bosses[0].Health = 90.0f;
    Frames(1);
    EXPECT_EQ(Count("player_sword_hit_flesh"), 1);
    EXPECT_EQ(Count("boss_hurt"), 1);
}

TEST_F(MorvekAudioDirectorTest, PlayerEdges)
{
    Begin("Graybox");
    // A watched pawn's counters from before it was seen never sound.
    Player.SwordHitCount = 5;
    Player.LastOutcomeTime = 3.0f;
    Player.LastOutcome = EDefenseOutcome::Perfect;
    // The pawn appears after the counters are set, so its first frame takes 5 hits and the outcome
    // at 3.0 as the starting point instead of as news.
    SpawnPlayer();
    Frames(1);
    EXPECT_EQ(Count("player_sword_hit_shell"), 0);
    EXPECT_EQ(Count("player_parry_perfect"), 0);

    // Sword: every new swing sounds once, whether or not a frame saw its first phase.
    for (int32 Swings : {0, 1, 1, 2, 3, 3})
    {
        Player.SwingCount = Swings;
        Frames(1);
    }
    // The list rises three times (0 to 1, 1 to 2, 2 to 3); the repeated 1 and 3 are frames without
    // a new swing.
    EXPECT_EQ(Count("player_sword_swing"), 3);

    // Defence outcomes by their time stamp.
    struct FOutcome
    {
        EDefenseOutcome Outcome;
        float Damage;
        const char* Cue;
    };
    // A hit without damage and an evaded attack make no sound. Two hits stand in a row on purpose:
    // the outcome is the same, so the time stamp must show that the second is new.
    const FOutcome Outcomes[] = {{EDefenseOutcome::Perfect, 0, "player_parry_perfect"}, {EDefenseOutcome::Guarded, 1, "player_guard_block"},
                                 {EDefenseOutcome::Hit, 10, "player_hurt"}, {EDefenseOutcome::Hit, 0, nullptr},
                                 {EDefenseOutcome::Evaded, 0, nullptr}};
    for (const FOutcome& O : Outcomes)
    {
        const int32 Hurt = Count("player_hurt"), Parry = Count("player_parry_perfect"), Guard = Count("player_guard_block");
        Player.LastOutcome = O.Outcome;
        Player.LastOutcomeDamage = O.Damage;
        Player.LastOutcomeTime += 1.0f;
        // The second frame sees the same time stamp and must not repeat the cue.
        Frames(2);
        // The sum over the three cues must rise by one at most, and the check below names the cue
        // that rose; together they rule out a wrong or doubled sound.
        const int32 Total = Count("player_hurt") - Hurt + Count("player_parry_perfect") - Parry + Count("player_guard_block") - Guard;
        EXPECT_EQ(Total, O.Cue ? 1 : 0);
        if (O.Cue)
        {
            const std::string_view Cue(O.Cue);
            EXPECT_EQ(Count(O.Cue), (Cue == "player_hurt" ? Hurt : Cue == "player_guard_block" ? Guard : Parry) + 1);
        }
    }

    // A jump made during a dash is silent; the dash sounds once.
    Player.bDashing = true;
    Player.bOnGround = false;
    Player.Velocity = FVector(0, 0, 400);
    Frames(3);
    EXPECT_EQ(Count("player_dash"), 1);
    EXPECT_EQ(Count("player_jump"), 0);
    Player.bDashing = false;
    Player.bOnGround = true;
    Player.Velocity = FVector(0, 0, 0);
    // A frame on the ground ends the dash and the flight, so the next take-off is a fresh edge.
    // This landing comes after 0.03 s and is covered by the count of 0 below.
    Frames(1);
    // A real jump.
    Player.bOnGround = false;
    Player.Velocity = FVector(0, 0, 400);
    Frames(1);
    EXPECT_EQ(Count("player_jump"), 1);
    // Landing after 0.1 s in the air is silent, after 0.2 s it is heard.
    Frames(9);
    Player.bOnGround = true;
    Frames(1);
    EXPECT_EQ(Count("player_land"), 0);
    Player.bOnGround = false;
    // Zero upward speed makes this a fall from a ledge rather than a jump. Twenty frames give the
    // 0.2 s after which a landing is heard.
    Player.Velocity = FVector(0, 0, 0);
    Frames(20);
    Player.bOnGround = true;
    Frames(1);
    EXPECT_EQ(Count("player_land"), 1);

    // Death once.
    Player.bDead = true;
    // bDead stays true over three frames; only the change sounds.
    Frames(3);
    EXPECT_EQ(Count("player_death"), 1);
}

TEST_F(MorvekAudioDirectorTest, FootstepsAfterTwentyFiveCentimetresThenEveryStride)
{
    Begin("Graybox");
    SpawnPlayer();
    Frames(1);   // standing
    // Location never moves in this test, so the distance must come from speed and frame time: 300
    // cm/s over 0.01 s is 3 cm.
    Player.Velocity = FVector(300, 0, 0);   // 3 cm a frame
    Frames(8);
    EXPECT_EQ(Count("player_footstep"), 0);   // 24 cm
    Frames(1);
    EXPECT_EQ(Count("player_footstep"), 1);   // 27 cm
    // 38 frames add 114 cm, which is not yet a stride; the next one makes 117 cm and sounds. The
    // count starts again at the step itself.
    Frames(38);
    EXPECT_EQ(Count("player_footstep"), 1);   // 114 cm since
    Frames(1);
    EXPECT_EQ(Count("player_footstep"), 2);
    // Slow walking and dashing make no steps.
    Player.Velocity = FVector(100, 100, 0);
    Frames(100);
    Player.Velocity = FVector(600, 0, 0);
    Player.bDashing = true;
    Frames(100);
    EXPECT_EQ(Count("player_footstep"), 2);
}

TEST_F(MorvekAudioDirectorTest, CutCuesFollowTheRealityShift)
{
    Begin("Graybox");
    APawn* Pawn = SpawnPlayer();
    URealityComponent* Reality = NewObject<URealityComponent>(Pawn);
    Player.Reality = Reality;
    // The director finds the component through the player view during a frame, so one has to run
    // before the first broadcast or nobody is listening. The cues then sound inside the broadcast,
    // without a further frame.
    Frames(1);
    Reality->OnShiftStarted.Broadcast(ERealityMode::Side2D, ERealityMode::FirstPerson3D, 1);
    EXPECT_EQ(Count("reality_dream_shift"), 1);
    EXPECT_EQ(Count("reality_cut_start"), 0);
    Reality->OnShiftFinished.Broadcast(ERealityMode::FirstPerson3D, 1);
    EXPECT_EQ(Count("reality_cut_commit"), 1);

    // The setting is read when a shift starts, so a change takes effect without binding again. It
    // chooses between the single dream cue and the pair of start and whoosh.
    Audio->DirectorSettings.CutUsesDreamShift = false;
    Reality->OnShiftStarted.Broadcast(ERealityMode::FirstPerson3D, ERealityMode::Side2D, 2);
    EXPECT_EQ(Count("reality_cut_start"), 1);
    EXPECT_EQ(Count("reality_cut_whoosh"), 1);
}

TEST_F(MorvekAudioDirectorTest, DiningTuneRisesNearTheTable)
{
    Begin("Void");
    Table = World()->SpawnActor<AActor>();
    SpawnPlayer();
    // With the table at the origin the flat distance is 950 cm; counting the height would give
    // about 1073 cm and a lower level.
    Player.Location = FVector(950, 0, 500);   // height does not count
    Frames(1);
    EXPECT_FLOAT_EQ(Director->GetDiningLevel(), 0.25f);
    EXPECT_FLOAT_EQ(LoopLevel("music_dining_loop"), 0.25f);
    // The void music gives way as the dining tune rises, by 0.7 of its level: 1 - 0.7 * 0.25 =
    // 0.825, down to 0.3 at full level.
    EXPECT_FLOAT_EQ(LoopLevel("music_void_loop"), 0.825f);

    Player.Location = FVector(0, 200, 0);   // within full distance
    // Five frames are 0.05 s, still inside the update interval; six more bring it to 0.11 s and
    // the new place is taken up.
    Frames(5);
    EXPECT_FLOAT_EQ(Director->GetDiningLevel(), 0.25f);   // updated at most every 0.1 s
    Frames(6);
    EXPECT_FLOAT_EQ(LoopLevel("music_dining_loop"), 1.0f);
    EXPECT_FLOAT_EQ(LoopLevel("music_void_loop"), 0.3f);
    Player.Location = FVector(3000, 0, 0);
    // Eleven frames again, so that at least one update falls within them.
    Frames(11);
    EXPECT_FLOAT_EQ(LoopLevel("music_dining_loop"), 0.0f);
    EXPECT_FLOAT_EQ(LoopLevel("music_void_loop"), 1.0f);
}

TEST_F(MorvekAudioDirectorTest, BreakoutBedFollowsTheCinematicAndSkipStopsIt)
{
    Begin("Breakout");
    bBreakout = true;
    // The bed is heard from the tear at 2 s until the dissolve at 10 s. The clock is tried before
    // the tear, exactly on it, and at 10.5 s, between dissolve and black, which shows that the
    // dissolve ends it.
    Breakout.TearSeconds = 2.0f;
    Breakout.DissolveSeconds = 10.0f;
    Breakout.BlackSeconds = 11.0f;
    Breakout.Clock = 1.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(LoopLevel("breakout_space_loop"), 0.0f);
    Breakout.Clock = 2.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(LoopLevel("breakout_space_loop"), 1.0f);
    Breakout.Clock = 10.5f;
    Frames(1);
    EXPECT_FLOAT_EQ(LoopLevel("breakout_space_loop"), 0.0f);
    // Taken before the skip, because the skip empties Loops and the component could not be looked
    // up afterwards.
    UAudioComponent* Music = Audio->Loops[FName("music_breakout")];
    Breakout.bSkipped = true;
    Frames(1);
    EXPECT_TRUE(Audio->Loops.empty());
    EXPECT_FALSE(Director->bBreakoutScene);
    // The skip drops the loops from the map within a frame; the component itself is only required
    // to be silent 0.35 s later.
    Frames(35);
    EXPECT_FALSE(Music->IsPlaying());
}

// At 20 fps a frame (0.05 s) is longer than the swing's first phase (0.045 s): a real combat
// component swinging three times in fixed steps still sounds three swings.
TEST_F(MorvekAudioDirectorTest, EverySwingSoundsAtTwentyFramesASecond)
{
    Scene = "Graybox";
    // Begin is not used, since the world has to run at 20 frames a second. The scene name still
    // comes from the fixture's source, not from the Title option.
    StartWith(DirectorTable(), "?Scene=Title", "", 20.0);
    ATestCombatPlayer* Fighter = World()->SpawnActor<ATestCombatPlayer>(FVector(0.0, 0.0, 100.0), FRotator());
    ASSERT_NE(Fighter, nullptr);
    Player.Pawn = World()->SpawnActor<APawn>();
    // Replaces the fixture's source so that the swing count comes from the real combat component.
    // The lambda refers to locals of this test and must not be called after it ends.
    FMorvekAudioDirectorSources::Get().Player = [&](UWorld&, FMorvekAudioPlayerView& Out) {
        Out = Player;
        Out.SwingCount = Fighter->Combat->SwingCount;
        return true;
    };
    // World and audio device advance by the same 0.05 s, the world first, so that cues started in
    // a step are in the device when it updates.
    auto Frame = [&] {
        Step();
        Device().Update(0.05);
    };
    // Shows the director a count of 0 before the first press, so that the first swing is a rise.
    Frame();
    bool bSawStartup = false;
    for (int32 Swing = 0; Swing < 3; ++Swing)
    {
        Fighter->Combat->OnAttackPressed();
        for (int32 I = 0; I < 12; ++I)   // 0.6 s: the swing runs out before the next press
        {
            Frame();
            bSawStartup = bSawStartup || Fighter->Combat->SwordState == ESwordState::Startup;
        }
    }
    EXPECT_EQ(Fighter->Combat->SwingCount, 3);
    // The first phase lasts 0.045 s and a frame 0.05 s, so it begins and ends between two looks at
    // the state. A cue tied to that state would be missed here, while the swing count still rises.
    EXPECT_FALSE(bSawStartup) << "no frame ends inside the first phase at this rate";
    EXPECT_EQ(Count("player_sword_swing"), 3);
}
