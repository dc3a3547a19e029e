// Loops, their levels and fades, the bus volumes along the volume chain, and the music pitch.

#include "Support/MorvekAudioTestFixture.h"

namespace
{
// Drives the audio object through its loop, bus and pitch calls with short generated sounds, then
// reads back both its own records and the voices the device is playing. This table supplies the
// cues; SetUp writes their files and starts the game before a test body runs. Tests let time pass
// with Frames, 0.01 s a frame, so a fade can be checked partway and again after its end. A voice's
// Volume is its own factor, while its Level is the part that bus, duck and loop level move, so the
// two are checked apart.
const char* const LoopTable = R"({
  "cues": [
    {"CueID": "music_a", "Category": "Music", "Volume": 0.8, "Files": ["/Game/MorvekDemo/Audio/L/music_a"]},
    {"CueID": "music_b", "Category": "music", "Files": ["/Game/MorvekDemo/Audio/L/music_b"]},
    {"CueID": "bed", "Category": "Ambience", "Volume": 0.5, "Files": ["/Game/MorvekDemo/Audio/L/bed"]},
    {"CueID": "death", "Category": "Music", "Files": ["/Game/MorvekDemo/Audio/L/death"]},
    {"CueID": "sting", "Category": "Music", "Volume": 0.6, "Files": ["/Game/MorvekDemo/Audio/L/sting"]},
    {"CueID": "hit", "Volume": 0.5, "Files": ["/Game/MorvekDemo/Audio/L/hit"]},
    {"CueID": "placed", "Volume": 0.5, "Spatialized": true, "Files": ["/Game/MorvekDemo/Audio/L/hit"]}
  ]})";
}

// In the table music_b spells its category in lower case and still follows the music bus, while
// bed, hit and placed follow the effects bus, whether their category is another word or left out.
class MorvekAudioLoops : public FMorvekAudioTest
{
protected:
    void SetUp() override
    {
        FMorvekAudioTest::SetUp();
        // These four are 0.5 s long and written with the loop flag. The one-shots lack it, and the
        // 3 s of sting keep it playing through the waits of the volume test.
        for (const char* Name : {"L/music_a", "L/music_b", "L/bed", "L/death"})
            WriteSound(Name, 0.5, true);
        WriteSound("L/sting", 3.0);
        WriteSound("L/hit", 0.3);
        StartWith(LoopTable);
    }

    // Uses find because indexing the map would add an entry for a loop that is not running. Null
    // means the audio no longer tracks the loop, even if its voice is still fading out.
    UAudioComponent* Loop(const char* CueID)
    {
        const auto It = Audio->Loops.find(FName(CueID));
        return It == Audio->Loops.end() ? nullptr : It->second.Get();
    }
    float Level(const char* CueID) { return VoiceOf(Loop(CueID)).Level; }
};

TEST_F(MorvekAudioLoops, LoopStartsOnceAndKeepsPlayingPastItsEnd)
{
    Audio->StartLoop(World(), FName("music_a"), 0.0f);
    UAudioComponent* First = Loop("music_a");
    ASSERT_NE(First, nullptr);
    Audio->SetLoopLevel(FName("music_a"), 0.5f, 0.0f);
    // The same cue in another case, with a 2 s fade. A restart would show as a new component, a
    // play count of 2 and a lost level of 0.5.
    Audio->StartLoop(World(), FName("MUSIC_A"), 2.0f);
    EXPECT_EQ(Loop("music_a"), First);
    EXPECT_EQ(Audio->GetPlayCount(FName("music_a")), 1);
    Frames(120);   // more than twice the sound's length
    EXPECT_TRUE(First->IsPlaying());
    EXPECT_TRUE(VoiceOf(First).bLooping);
    EXPECT_NEAR(Level("music_a"), 0.5f, 1e-5f);
    // The component's own factor is the cue's volume; the level carries bus and loop level.
    EXPECT_NEAR(VoiceOf(First).Volume, 0.8f, 1e-5f);
}

TEST_F(MorvekAudioLoops, StartLevelAndFadeIn)
{
    Audio->StartLoop(World(), FName("music_a"), 0.0f);
    EXPECT_NEAR(Level("music_a"), 1.0f, 1e-5f);

    Audio->SetEffectsVolume(0.4f);
    Audio->StartLoop(World(), FName("bed"), 0.0f);
    EXPECT_NEAR(Level("bed"), 0.4f, 1e-5f);   // at once

    Audio->SetMusicVolume(0.6f);
    Audio->StartLoop(World(), FName("music_b"), 1.0f);
    // The fade climbs from 0 to the bus volume, not to 1: after 50 frames, half of the 1 s, the
    // level is half of 0.6, and 110 frames are past the end.
    EXPECT_NEAR(Level("music_b"), 0.0f, 1e-5f);
    Frames(50);
    EXPECT_NEAR(Level("music_b"), 0.3f, 0.02f);
    Frames(60);
    EXPECT_NEAR(Level("music_b"), 0.6f, 1e-4f);
}

TEST_F(MorvekAudioLoops, LevelsClampAndNeverSilenceALoop)
{
    Audio->StartLoop(World(), FName("bed"), 0.0f);
    Audio->SetLoopLevel(FName("bed"), 1.7f, 0.0f);
    EXPECT_FLOAT_EQ(Audio->LoopLevels[FName("bed")], 1.0f);
    Audio->SetLoopLevel(FName("bed"), -1.0f, 0.0f);
    EXPECT_FLOAT_EQ(Audio->LoopLevels[FName("bed")], 0.0f);
    // The recorded level may be 0, but the voice is held at a floor of 0.001, where it goes on
    // playing.
    Frames(80);
    EXPECT_TRUE(Loop("bed")->IsPlaying());
    EXPECT_NEAR(Level("bed"), 0.001f, 1e-6f);

    // A level for a loop that is not running is ignored.
    Audio->SetLoopLevel(FName("music_b"), 0.3f, 0.0f);
    // Counted, not indexed, since indexing would create the very entry that must not exist.
    EXPECT_EQ(Audio->LoopLevels.count(FName("music_b")), 0u);

    // Music at 0: loops still start, at the floor.
    Audio->SetMusicVolume(0.0f);
    Audio->StartLoop(World(), FName("music_a"), 0.0f);
    EXPECT_NEAR(Level("music_a"), 0.001f, 1e-6f);
}

TEST_F(MorvekAudioLoops, VolumeChainOfEveryKindOfSound)
{
    Audio->SetMusicVolume(0.5f);
    Audio->SetEffectsVolume(0.8f);
    Audio->EffectsDuck = 0.5f;
    Audio->MusicDuck = 0.6f;

    // Picks a voice by its properties, as the name is not enough: hit and placed share one file,
    // and sting is played twice. The ASSERT macros return without a value and cannot be used in a
    // lambda that returns one, hence ADD_FAILURE and an empty voice.
    auto Find = [](const char* Sound, auto Pred)
    {
        for (const FAudioVoiceInfo& Voice : VoicesOf(Sound))
            if (Pred(Voice))
                return Voice;
        ADD_FAILURE() << "no such voice of " << Sound;
        return FAudioVoiceInfo();
    };
    auto Flat = [](const FAudioVoiceInfo& V) { return !V.bSpatial; };
    auto Placed = [](const FAudioVoiceInfo& V) { return V.bSpatial; };

    ASSERT_TRUE(Audio->PlayCue(World(), FName("hit")));
    EXPECT_NEAR(Find("L/hit", Flat).Volume, 0.5f * 1.0f * 0.5f * 0.8f, 1e-5f);   // duck x master x cue x bus
    EXPECT_TRUE(Find("L/hit", Flat).bUISound);
    ASSERT_TRUE(Audio->PlayCueAtLocation(World(), FName("placed"), FVector(500, 0, 0)));
    EXPECT_NEAR(Find("L/hit", Placed).Volume, 0.5f * 0.5f * 0.8f, 1e-5f);

    // A music one-shot: the component holds master x cue, its level the music bus with its duck,
    // following later changes of the bus; one played without a place by PlayCueAtLocation is not
    // tracked and carries the bus in its own volume.
    auto Tracked = [](const FAudioVoiceInfo& V) { return std::fabs(V.Volume - 0.6f) < 1e-5f; };
    // The two sting voices differ in their own factor: master 1 x cue 0.6 = 0.6 for the tracked
    // one, and that times the bus of 0.5 = 0.3 for the other. The music duck is not in the second,
    // or it would be 0.18.
    auto Untracked = [](const FAudioVoiceInfo& V) { return std::fabs(V.Volume - 0.3f) < 1e-5f; };
    ASSERT_TRUE(Audio->PlayCue(World(), FName("sting")));
    EXPECT_NEAR(Find("L/sting", Tracked).Level, 0.3f, 1e-5f);
    ASSERT_TRUE(Audio->PlayCueAtLocation(World(), FName("sting"), FVector(0, 0, 0)));
    EXPECT_NEAR(Find("L/sting", Untracked).Level, 1.0f, 1e-5f);
    // The tracked level goes from 0.5 x 0.6 = 0.3 to 1.0 x 0.6 = 0.6, and 15 frames outlast the
    // 0.1 s move. The untracked voice keeps its factor of 0.3, so its predicate still finds it.
    Audio->SetMusicVolume(1.0f);
    Frames(15);
    ASSERT_EQ(VoicesOf("L/sting").size(), 2u);
    EXPECT_NEAR(Find("L/sting", Tracked).Level, 0.6f, 1e-4f);
    EXPECT_NEAR(Find("L/sting", Untracked).Level, 1.0f, 1e-5f);

    // Loops: level x bus x duck.
    Audio->StartLoop(World(), FName("music_a"), 0.0f);
    Audio->StartLoop(World(), FName("bed"), 0.0f);
    Audio->SetLoopLevel(FName("music_a"), 0.5f, 0.0f);
    EXPECT_NEAR(Audio->GetLoopVolume(FName("music_a")), 0.5f * 1.0f * 0.6f, 1e-6f);
    EXPECT_NEAR(Audio->GetLoopVolume(FName("bed")), 0.8f * 0.5f, 1e-6f);
    // A name not in the table counts as an effect.
    EXPECT_NEAR(Audio->GetLoopVolume(FName("unknown")), 0.8f * 0.5f, 1e-6f);
}

TEST_F(MorvekAudioLoops, BusSettersClampAndMoveOnlyTheirLoops)
{
    Audio->StartLoop(World(), FName("music_a"), 0.0f);
    Audio->StartLoop(World(), FName("bed"), 0.0f);
    Audio->SetMusicVolume(2.0f);
    EXPECT_FLOAT_EQ(Audio->MusicVolume, 1.0f);
    Audio->SetEffectsVolume(-3.0f);
    EXPECT_FLOAT_EQ(Audio->EffectsVolume, 0.0f);
    // Back to 1 and settled within 15 frames, so that the bed can be shown to stay put while the
    // music moves.
    Audio->SetEffectsVolume(1.0f);
    Frames(15);

    Audio->SetMusicVolume(0.5f);
    Frames(5);
    EXPECT_NEAR(Level("music_a"), 0.75f, 0.02f);   // halfway through the 0.1 s move
    Frames(10);
    EXPECT_NEAR(Level("music_a"), 0.5f, 1e-4f);
    EXPECT_NEAR(Level("bed"), 1.0f, 1e-5f);
    Audio->SetVoiceVolume(7.0f);
    EXPECT_FLOAT_EQ(Audio->VoiceVolume, 1.0f);
}

TEST_F(MorvekAudioLoops, QuietAllButOneAndRestore)
{
    Audio->StartLoop(World(), FName("music_a"), 0.0f);
    Audio->StartLoop(World(), FName("bed"), 0.0f);
    Audio->StartLoop(World(), FName("death"), 0.0f);
    Audio->SetLoopLevel(FName("bed"), 0.7f, 0.0f);

    Audio->QuietLoopsExcept(FName("death"), 0.0f, 0.8f);
    // Had this call saved again, the restore below would bring back quiet levels instead of 1.0
    // and 0.7.
    Audio->QuietLoopsExcept(FName("death"), 0.5f, 0.0f);   // a second call keeps the first saved levels
    Frames(90);
    EXPECT_FLOAT_EQ(Audio->LoopLevels[FName("music_a")], 0.0f);
    EXPECT_NEAR(Level("music_a"), 0.001f, 1e-5f);
    EXPECT_NEAR(Level("death"), 1.0f, 1e-5f);

    Audio->RestoreLoopLevels(0.0f);
    EXPECT_TRUE(Audio->SavedLoopLevels.empty());
    EXPECT_FLOAT_EQ(Audio->LoopLevels[FName("music_a")], 1.0f);
    EXPECT_FLOAT_EQ(Audio->LoopLevels[FName("bed")], 0.7f);

    // Stopping the loops while levels are saved: the restore must not create entries for loops
    // that are gone.
    Audio->QuietLoopsExcept(FName("death"), 0.0f, 0.0f);
    Audio->StopAllLoops(0.0f);
    Audio->RestoreLoopLevels(0.0f);
    EXPECT_TRUE(Audio->Loops.empty());
    EXPECT_TRUE(Audio->LoopLevels.empty());
}

TEST_F(MorvekAudioLoops, StopFadesOutThenEnds)
{
    Audio->StartLoop(World(), FName("music_a"), 0.0f);
    Audio->StartLoop(World(), FName("bed"), 0.0f);
    // Taken before the stops, because StopLoop forgets a loop at once while its voice fades on
    // without it.
    UAudioComponent* Music = Loop("music_a");
    UAudioComponent* Bed = Loop("bed");
    Audio->StopLoop(FName("music_a"), 0.5f);
    Audio->StopLoop(FName("bed"), 0.0f);
    EXPECT_EQ(Loop("music_a"), nullptr);
    EXPECT_EQ(Audio->LoopLevels.count(FName("music_a")), 0u);
    Frames(25);
    EXPECT_TRUE(Music->IsPlaying());
    EXPECT_FALSE(Bed->IsPlaying());
    Frames(30);
    EXPECT_FALSE(Music->IsPlaying());
    Audio->StopLoop(FName("music_a"), 0.5f);   // not running: nothing

    // A stopped loop is replaced by the next start.
    Audio->StartLoop(World(), FName("bed"), 0.0f);
    ASSERT_NE(Loop("bed"), nullptr);
    EXPECT_TRUE(Loop("bed")->IsPlaying());
}

TEST_F(MorvekAudioLoops, LevelChangeStopsEveryLoop)
{
    Audio->StartLoop(World(), FName("music_a"), 0.0f);
    UAudioComponent* Music = Loop("music_a");
    ASSERT_NE(Music, nullptr);
    // With the handle the device can be asked later, without going through a component of the
    // world that was left.
    const FAudioVoiceHandle Voice = Music->GetVoiceHandle();
    Audio->MusicDuck = 0.5f;
    UGameplayStatics::OpenLevel(World(), FName("M_Graybox"), true, "Scene=Title");
    Frames(3);
    EXPECT_TRUE(Audio->Loops.empty());
    EXPECT_FALSE(Device().IsPlaying(Voice));
    EXPECT_FLOAT_EQ(Audio->MusicDuck, 1.0f);
}

TEST_F(MorvekAudioLoops, MusicPitchGlidesOnMusicOnly)
{
    Audio->StartLoop(World(), FName("music_a"), 0.0f);
    Audio->StartLoop(World(), FName("bed"), 0.0f);
    // The 5.0 is clamped to 2.0 before the rate is worked out: (2.0 - 1.0) / 2 s = 0.5 a second.
    // From the raw value it would be 2.0 a second.
    Audio->SetMusicPitch(5.0f, 2.0f);
    EXPECT_FLOAT_EQ(Audio->MusicPitchTarget, 2.0f);
    EXPECT_FLOAT_EQ(Audio->MusicPitchRate, 0.5f);
    Audio->TickMusicPitch(1.0f);
    EXPECT_FLOAT_EQ(Audio->MusicPitch, 1.5f);
    // 1.5 + 5 x 0.5 would be 4.0, so this shows that the glide stops at its target.
    Audio->TickMusicPitch(5.0f);
    EXPECT_FLOAT_EQ(Audio->MusicPitch, 2.0f);
    // An update of no length brings the pitch to the voices without moving time on.
    Device().Update(0.0);
    EXPECT_FLOAT_EQ(VoiceOf(Loop("music_a")).Pitch, 2.0f);
    EXPECT_FLOAT_EQ(VoiceOf(Loop("bed")).Pitch, 1.0f);

    Audio->SetMusicPitch(0.1f, 0.0f);   // jumps, clamped
    EXPECT_FLOAT_EQ(Audio->MusicPitch, 0.3f);
    // A music loop started now takes the current pitch.
    Audio->StartLoop(World(), FName("music_b"), 0.0f);
    EXPECT_FLOAT_EQ(VoiceOf(Loop("music_b")).Pitch, 0.3f);
}
