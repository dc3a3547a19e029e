// The shipped cue table (Content/Data/audio_cues.json) against the generated sounds and the names
// and pick rules the game's code and self-tests rely on.

#include "Support/MorvekAudioTestFixture.h"

#include "Assets/LoadObject.h"
#include "Assets/PackageName.h"
#include "Assets/SoundBase.h"
#include "Audio/SoundData.h"
#include "Core/Paths.h"
#include "Json/Json.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Game/MorvekGameMode.h"

#include <set>

// The game's tests read the sounds made at build time, as the game does.
#ifdef MORVEK_GENERATED_CONTENT_DIR
[[maybe_unused]] static const bool GeneratedContentRootAdded =
    (FAssetPaths::AddContentRoot(MORVEK_GENERATED_CONTENT_DIR), true);
#endif

namespace
{
// Every cue name the code asks for by name.
const char* const CodeCueNames[] = {
    "world_storm_sea_loop", "world_wind_loop", "world_void_hum_loop", "music_boss_p1_loop", "music_boss_p2_loop",
    "music_void_loop", "music_dining_loop", "music_breakout", "breakout_space_loop", "music_tutorial_loop", "music_title_loop",
    "player_sword_swing", "player_sword_hit_shell", "player_sword_hit_flesh", "player_sword_hit_dummy", "player_parry_perfect",
    "player_guard_block", "player_hurt", "player_dash", "player_jump", "player_land", "player_footstep", "player_death",
    "boss_axe_windup", "boss_axe_windup_short", "boss_axe_swing", "boss_axe_slam", "boss_stagger", "boss_defeated", "boss_hurt",
    "boss_phase_two", "reality_cut_start", "reality_cut_whoosh", "reality_cut_commit", "reality_dream_shift", "reality_cut_full",
    "breakout_crack", "breakout_crack_single", "reality_glint_triple", "Dream.Heal.Pickup", "world_exit_door_open",
    "world_mirror_crack", "world_crab_creak", "world_crab_step", "void_crack", "fork_dish_tap_note1", "fork_dish_tap_note2",
    "fork_dish_tap_note3", "player_super_ready", "player_super_raise", "player_super_strike", "player_super_shot",
    "player_super_empty", "player_super_hit", "ranged_burst", "player_wall_slide", "player_wall_jump", "boss_axe_clash",
    "crab_small_skitter", "crab_small_snap", "crab_small_die", "arena_claw_lift", "arena_claw_rise", "arena_claw_slam",
    "arena_claw_strike", "arena_claw_mark", "arena_wave_rise", "arena_wave_crash", "arena_wave_recede", "world_wave_crash",
    "world_thunder", "boss_shield_block", "ui_menu_move", "ui_menu_select", "ui_back", "ui_error", "ui_save_slot_select",
    "ui_start_game", "ui_pause", "ui_resume", "ui_slot_dissolve", "ui_contract_open", "ui_contract_line", "ui_contract_renew",
    "ui_contract_refuse", "ui_contract_quit", "reality_glitch_tick", "motif_three_note_boss", "music_false_victory",
    "music_death_screen_loop", "assemble_fog_in", "assemble_shards_in", "breakout_shard_lock", "reality_repair", "boss_dash",
    "breakout_fog_part", "breakout_shatter", "breakout_tear", "breakout_constellation", "breakout_crab_reveal",
    "breakout_dissolve", "world_mirror_shatter", "motif_three_note", "ending_crab_pop", "ending_break", "reality_time_hold",
    "Dream.Boulder.Break", "Dream.Charger.Brake", "Dream.Charger.Dash", "Dream.Charger.Windup", "Dream.Crab.Alert",
    "Dream.Crab.Clank", "Dream.Crab.Defeat", "Dream.Crab.Hit", "Dream.Crab.Pinch", "Dream.Crab.Stunned", "Dream.Crab.Swipe",
    "Dream.Crab.Windup", "Dream.LeafCrab.Burst", "Dream.LeafCrab.Shed", "Dream.LeafCrab.Swing", "Dream.LeafCrab.Wake",
    "Dream.LeafCrab.Windup", "Dream.Rock.Hit", "Dream.Rock.Shake", "Dream.Rock.Shatter", "Dream.Shells.Crunch",
    "void_hit_wood", "void_hit_metal", "void_hit_glass", "void_hit_ceramic", "void_hit_cloth", "void_hit_paper",
    "void_hit_stone", "void_hit_slice", "void_hit_shatter", "void_hit_break", "void_hit_reform", "void_hit_reform_lock",
    "void_candle_out", "void_lantern_light", "world_clock_tick", "credits_word_appear", "credits_word_cut",
    "credits_word_pieces_land", "music_credits_loop", "breakout_star", "boss_portrait_copies", "breakout_fog_in",
    "breakout_shards_assemble", "motif_note_1", "motif_note_2", "motif_note_3", "motif_note_4_resolved", "boss_shockwave",
};
}

// Starts the game, loads the cue table into the audio object and holds its rows against what the
// code, the generated sounds and the dialogue data need. The tests look rows up by name through
// Cue, or walk Audio->Cues to check the table as a whole. Tests that need generated sounds or
// voices are compiled only when the build defines the matching macro. The voice tests read
// dialogue.json themselves and build each recording's path from voice set, line and take. A
// separate fixture at the end plays the title scene and follows its music through a level change.
class MorvekAudioContent : public FMorvekAudioTest
{
protected:
    void SetUp() override
    {
        FMorvekAudioTest::SetUp();
        Start();
        Audio = UMorvekAudio::Get(Engine->GetGameInstance());
        ASSERT_NE(Audio, nullptr);
        Audio->LoadCues();
        // An empty table would let the loops over its rows pass without checking anything, so the
        // setup fails here instead.
        ASSERT_FALSE(Audio->Cues.empty());
    }
    // Returns a reference, so a missing row yields a static empty cue that outlives the call. The
    // failure is recorded with the name and the caller's remaining checks still run without a null
    // to follow.
    const FMorvekAudioCue& Cue(const char* CueID)
    {
        const FMorvekAudioCue* Row = Audio->FindCue(FName(CueID));
        EXPECT_NE(Row, nullptr) << CueID;
        static const FMorvekAudioCue Empty;
        return Row ? *Row : Empty;
    }
};

TEST_F(MorvekAudioContent, EveryCueTheCodeNamesHasARow)
{
    // Names are gathered rather than failed one at a time, so a single run lists each cue that
    // lacks a row.
    FString Missing;
    for (const char* Name : CodeCueNames)
        if (!Audio->HasCue(FName(Name)))
            Missing += FString(Name) + " ";
    EXPECT_EQ(Missing, "");
    // Ids are compared in lower case, so two rows that differ only in case, such as UI_Back and
    // ui_back, count as duplicates. The insert reports false for the second one.
    std::set<FString> Seen;
    for (const FMorvekAudioCue& Row : Audio->Cues)
        EXPECT_TRUE(Seen.insert(Str::ToLower(Row.CueID)).second) << "second row for " << Row.CueID;
}

#ifdef MORVEK_GENERATED_CONTENT_DIR
TEST_F(MorvekAudioContent, EveryFileOfEveryRowIsAGeneratedSound)
{
    FString Missing;
    for (const FMorvekAudioCue& Row : Audio->Cues)
    {
        // A row without files would add nothing to Missing and slip through, hence the separate
        // check.
        EXPECT_FALSE(Row.Files.empty()) << Row.CueID;
        for (const FString& File : Row.Files)
            if (!FPackageName::DoesPackageExist(File))
                Missing += File + " ";
    }
    EXPECT_EQ(Missing, "");

    // Loops are made as loops; everything else plays once.
    for (const FMorvekAudioCue& Row : Audio->Cues)
    {
        // One sound is picked per row by the row's own rule, and its loop flag and length are
        // checked. The asserts come first because the lines after them dereference the sound and
        // its data.
        USoundBase* Sound = Audio->PickCueSound(Row, World());
        ASSERT_NE(Sound, nullptr) << Row.CueID;
        ASSERT_NE(Sound->GetSoundData(), nullptr) << Row.CueID;
        EXPECT_EQ(Sound->GetSoundData()->bLooping, Row.Looping) << Row.CueID;
        EXPECT_GT(Sound->GetDuration(), 0.05f) << Row.CueID;
    }
}
#endif

TEST_F(MorvekAudioContent, PickRulesTheGameReliesOn)
{
    // Parries in quick succession climb through three sounds; a 2 s pause starts them over.
    EXPECT_TRUE(Str::EqualsIgnoreCase(Cue("player_parry_perfect").PickMode, "Sequence"));
    EXPECT_EQ(Cue("player_parry_perfect").Files.size(), 3u);
    // The reset must be shorter than the 2 s pause: with a reset of 1.5 s, a parry 2 s after the
    // last one begins again at the first sound.
    EXPECT_LT(Cue("player_parry_perfect").SequenceResetSeconds, 2.0f);
    // The five stars play their notes in order.
    EXPECT_TRUE(Str::EqualsIgnoreCase(Cue("breakout_star").PickMode, "Sequence"));
    EXPECT_EQ(Cue("breakout_star").Files.size(), 5u);
    // Two-sound cues alternate; the sword's sounds vary among three or more.
    for (const char* Name : {"player_guard_block", "player_dash", "player_land"})
    {
        EXPECT_EQ(Cue(Name).Files.size(), 2u) << Name;
        // An empty PickMode means the row names no rule and takes the default way of picking.
        EXPECT_TRUE(Cue(Name).PickMode.empty()) << Name;
    }
    for (const char* Name : {"player_sword_swing", "player_sword_hit_shell", "player_sword_hit_flesh"})
    {
        EXPECT_GE(Cue(Name).Files.size(), 3u) << Name;
        EXPECT_TRUE(Cue(Name).PickMode.empty()) << Name;
    }
    // The break-apart plays the version the data names; its crab arrives on the beat.
    EXPECT_TRUE(Str::EqualsIgnoreCase(Cue("music_breakout").PickMode, "Fixed"));
    // The last argument is returned when the mark is missing. It is -1, far outside the tolerance
    // around 8.7, so an absent mark fails just as a misplaced one does.
    EXPECT_NEAR(Audio->GetCueMark(FName("music_breakout"), FName("Crab"), -1.0f), 8.7f, 0.01f);
    const float FanfareCut = Audio->GetCueMark(FName("music_false_victory"), FName("FanfareCut"), -1.0f);
    const float Break = Audio->GetCueMark(FName("music_false_victory"), FName("Break"), -1.0f);
    // The chained order also bounds both marks: the cut comes after 5 s, the break after the cut
    // and before 15 s. A missing mark reads -1 and breaks the chain.
    EXPECT_TRUE(5.0f < FanfareCut && FanfareCut < Break && Break < 15.0f) << FanfareCut << " " << Break;
    // The music box may start at the cut itself but not before it, and the peak likewise may fall
    // on the break.
    EXPECT_GE(Audio->GetCueMark(FName("music_false_victory"), FName("MusicBox"), -1.0f), FanfareCut);
    EXPECT_GE(Audio->GetCueMark(FName("music_false_victory"), FName("BreakPeak"), -1.0f), Break);
    // Two dream shifts in one frame sound once.
    EXPECT_GT(Cue("reality_dream_shift").MinGapSeconds, 0.0f);
    // Music is on the music bus, nothing else is.
    for (const FMorvekAudioCue& Row : Audio->Cues)
        EXPECT_EQ(Row.IsMusic(), Str::StartsWith(Row.CueID, "music_")) << Row.CueID;
}

#ifdef MORVEK_VOICES_GENERATED
// Walks the dialogue lines, their takes and both voice sets, and asks for a recording of each
// combination. A line with three options needs 3 * 2 = 6 files.
TEST_F(MorvekAudioContent, EveryDialogueOptionIsVoicedInBothSets)
{
    FJsonValue Dialogue;
    ASSERT_TRUE(FJson::ParseFile(FPaths::Combine(FPaths::ProjectContentDir(), "Data/dialogue.json"), Dialogue));
    FString Missing;
    int32 Recordings = 0;
    for (const FJsonValue& Line : *FJson::TryGetArray(Dialogue, "lines"))
    {
        const FName Key(FJson::GetString(Line, "Id"));
        const FJsonValue* Options = FJson::TryGetArray(Line, "Options");
        // Options is null for a line without that array, and the loop then ends before its first
        // pass.
        for (int32 Take = 0; Options && Take < int32(Options->size()); ++Take)
            for (int32 Option : {0, 1})
            {
                const FString Path = UMorvekAudio::MakeVoiceSetPath(Option, Key, Take);
                Recordings += FPackageName::DoesPackageExist(Path) ? 1 : 0;
                if (!FPackageName::DoesPackageExist(Path))
                    Missing += Path + " ";
            }
    }
    EXPECT_EQ(Missing, "");
    // If no line had any options, Missing would stay empty and the test would pass on nothing. At
    // least one recording has to be found.
    EXPECT_GT(Recordings, 0);
}

// A voice that outlasts its line would speak on after the subtitle is gone.
TEST_F(MorvekAudioContent, EveryVoiceEndsWithinItsLine)
{
    FJsonValue Dialogue;
    ASSERT_TRUE(FJson::ParseFile(FPaths::Combine(FPaths::ProjectContentDir(), "Data/dialogue.json"), Dialogue));
    int32 Checked = 0;
    for (const FJsonValue& Line : *FJson::TryGetArray(Dialogue, "lines"))
    {
        const FName Key(FJson::GetString(Line, "Id"));
        const FJsonValue* Options = FJson::TryGetArray(Line, "Options");
        const FJsonValue* OptionSeconds = FJson::TryGetArray(Line, "OptionSeconds");
        for (int32 Take = 0; Options && Take < int32(Options->size()); ++Take)
        {
            // A line without its own Seconds is taken to last 2.6 s.
            double Seconds = FJson::GetNumber(Line, "Seconds", 2.6);
            double OwnSeconds = 0.0;
            // A take's own time replaces the line's only if the entry exists, is a number and is
            // above zero. With Seconds 3.0 and OptionSeconds [0, 4.2], take 0 keeps 3.0, take 1
            // gets 4.2 and take 2, past the end of the list, keeps 3.0.
            if (OptionSeconds && Take < int32(OptionSeconds->size()) && FJson::AsNumber((*OptionSeconds)[size_t(Take)], OwnSeconds) &&
                OwnSeconds > 0.0)
                Seconds = OwnSeconds;
            for (int32 Option : {0, 1})
            {
                const FString Path = UMorvekAudio::MakeVoiceSetPath(Option, Key, Take);
                USoundBase* Sound = LoadObject<USoundBase>(nullptr, Path);
                ASSERT_NE(Sound, nullptr) << Path;
                // The extra millisecond absorbs rounding, so a voice cut exactly to its line's
                // length still passes.
                EXPECT_LE(Sound->GetDuration(), Seconds + 1e-3) << Path;
                ++Checked;
            }
        }
    }
    EXPECT_GT(Checked, 0);
}

// Plays one line in each voice set and checks by the path of the sound that the recording came
// from that set.
TEST_F(MorvekAudioContent, DialogueLinesAreSpokenInTheChosenSet)
{
    UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(World());
    ASSERT_NE(Dialogue, nullptr);
    for (int32 Option : {0, 1})
    {
        Audio->SetVoiceOption(Option);
        // The counters are compared as differences because they keep counting across both passes.
        // Both must rise by one, so a line that is heard but plays no voice fails.
        const int32 Heard = Audio->LinesHeard;
        const int32 Played = Audio->VoiceLinesPlayed;
        ASSERT_TRUE(Dialogue->PlayLine(World(), FName(Option ? "Child.Mirror" : "Boss.Wave"), true));
        EXPECT_EQ(Audio->LinesHeard, Heard + 1);
        EXPECT_EQ(Audio->VoiceLinesPlayed, Played + 1);
        ASSERT_NE(Audio->VoiceSound, nullptr);
        // Set 0 is expected under voiceturbo and set 1 under voicebase. The path is lowered first,
        // so the case used in the folder names does not matter.
        EXPECT_NE(Str::ToLower(Audio->VoiceSound->GetPathName()).find(Option ? "voicebase" : "voiceturbo"), FString::npos);
        // Ends the line, so the second pass does not begin with the first one still up.
        Dialogue->ClearLine();
    }
    // Goes back to set 0, as the last pass leaves set 1 chosen.
    Audio->SetVoiceOption(0);
}
#endif

#ifdef MORVEK_GENERATED_CONTENT_DIR
// Has no setup of its own, because the test must set the director's sources and the game mode
// before it calls Start.
class MorvekAudioScenes : public FMorvekAudioTest
{
};

TEST_F(MorvekAudioScenes, TitleSceneLoopsItsGeneratedMusic)
{
    FMorvekAudioDirectorSources::Get() = FMorvekAudioDirectorSources::MakeDefault();
    FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
    Start("?Scene=Title");
    Frames(2);
    UMorvekAudio* Audio = UMorvekAudio::Get(World());
    ASSERT_NE(Audio, nullptr);
    // The count is asserted before the lookup because operator[] on a missing key would insert an
    // empty entry, which would also upset the size check below.
    ASSERT_EQ(Audio->Loops.count(FName("music_title_loop")), 1u);
    UAudioComponent* Music = Audio->Loops[FName("music_title_loop")];
    EXPECT_TRUE(Music->IsPlaying());
    EXPECT_TRUE(VoiceOf(Music).bLooping);
    // The title music must be the only loop, so no sea, wind or other scene's music runs beneath
    // it.
    EXPECT_EQ(Audio->Loops.size(), 1u);
    // The handle is taken while the title scene is still up. After the level change the component
    // may be gone, but the device can still be asked about the voice.
    const FAudioVoiceHandle Voice = Music->GetVoiceHandle();

    // The gray-box room has no scene music.
    UGameplayStatics::OpenLevel(World(), FName("M_Graybox"), true, "Graybox");
    // Opening a level takes effect on a later tick, so a few frames pass before the result is
    // checked.
    Frames(3);
    // Audio is still used here because it belongs to the game instance, which outlives the level.
    // An empty map shows the loop was dropped, and the device check shows that its voice really
    // stopped.
    EXPECT_TRUE(Audio->Loops.empty());
    EXPECT_FALSE(Device().IsPlaying(Voice));
}
#endif
