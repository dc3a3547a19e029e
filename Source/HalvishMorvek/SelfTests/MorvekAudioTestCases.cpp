// The audio test's cases that need no scene: they play real cues, all in one frame, and read the
// audio's pick memory, play counts and settings back.

#include "SelfTests/MorvekAudioTest.h"

#include "Audio/MorvekAudio.h"
#include "Dialogue/MorvekDialogueSubsystem.h"

#include "Assets/PackageName.h"
#include "Core/Strings.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
// Plays Cue Count times in a row and returns the file picked after each play (-1 when none).
std::vector<int32> PlayRun(UMorvekAudio& Audio, const UWorld* World, const char* Cue, int32 Count)
{
    std::vector<int32> Picks;
    for (int32 I = 0; I < Count; ++I)
    {
        Audio.PlayCue(World, FName(Cue));
        // Read after every single play, because the pick memory keeps just the latest index.
        Picks.push_back(UMorvekAudioTest::LastPickOf(&Audio, FName(Cue)));
    }
    return Picks;
}

// "1231": each pick + 1 as a digit.
FString Digits(const std::vector<int32>& Picks)
{
    // Indices 0, 1, 2, 0 become "1231". A cue that was never picked has index -1 and shows as "0",
    // which matches none of the expected strings.
    FString Out;
    for (const int32 Pick : Picks)
        Out += std::to_string(Pick + 1);
    return Out;
}

// A plain function with the signature ListMissing expects, so its address can be passed as Known.
bool PackageExists(const FString& Path)
{
    return FPackageName::DoesPackageExist(Path);
}

// Limits a voice option to the two sets, 0 and 1, which also keeps "1 - Option" in
// RunDialogueCases within them.
int32 ClampOption(int32 Option)
{
    return std::clamp(Option, 0, 1);
}
}

const std::vector<FString>& UMorvekAudioTest::GetRequiredCues()
{
    // Built on the first call and kept, so the returned reference stays valid. A cue the game
    // starts to ask for has to be added here to be covered by the table check.
    static const std::vector<FString> Cues = {
        "player_footstep", "player_jump", "player_land", "player_dash", "player_sword_swing", "player_sword_hit_shell",
        "player_sword_hit_flesh", "player_sword_hit_dummy", "player_parry_perfect", "player_guard_block", "player_hurt",
        "player_death", "reality_cut_start", "reality_cut_whoosh", "reality_cut_commit", "reality_dream_shift",
        "boss_axe_windup", "boss_axe_windup_short", "boss_axe_swing", "boss_axe_slam", "boss_stagger", "boss_hurt",
        "boss_defeated", "boss_phase_two", "music_title_loop", "music_void_loop", "music_dining_loop", "music_tutorial_loop",
        "music_boss_p1_loop", "music_boss_p2_loop", "music_false_victory", "music_credits_loop", "music_death_screen_loop",
        "music_breakout", "boss_portrait_copies", "world_storm_sea_loop", "world_wind_loop", "world_void_hum_loop",
        "world_clock_tick", "world_wave_crash", "world_thunder", "ui_menu_move", "ui_menu_select", "ui_back",
        "breakout_crack", "breakout_shatter", "breakout_tear", "breakout_constellation", "breakout_crab_reveal",
        "breakout_dissolve", "breakout_space_loop", "music_breakout", "breakout_fog_in", "breakout_shards_assemble",
        "breakout_shard_lock", "breakout_fog_part", "ending_break", "ending_crab_pop", "ui_slot_dissolve",
    };
    return Cues;
}

void UMorvekAudioTest::RunCases()
{
    UWorld* World = GetWorld();
    UMorvekAudio* Audio = UMorvekAudio::Get(World);
    // Everything below uses the audio directly, so without it this one failing line is all that
    // the cases record.
    Check(Audio != nullptr, "audio system exists");
    if (!Audio)
        return;

    // The list is built twice, once for the verdict and once as the detail, so a failing line
    // names the cues that are absent.
    Check(ListMissing(GetRequiredCues(), [Audio](const FString& Cue) { return Audio->HasCue(FName(Cue)); }).empty(),
          "every cue the game asks for is in audio_cues.json",
          ListMissing(GetRequiredCues(), [Audio](const FString& Cue) { return Audio->HasCue(FName(Cue)); }));

    // Measured before the runs below fill every voice of the device in this frame, which would
    // refuse the first request as well; recorded in its place further down.
    const bool bDreamShiftExists = Audio->HasCue(FName("reality_dream_shift"));
    bool bDreamShiftOnce = false;
    if (bDreamShiftExists)
    {
        // The comparison is relative because the cue may have played earlier. From a count of 3,
        // only 4 passes: 5 means both requests sounded, 3 that neither did.
        const int32 Before = Audio->GetPlayCount(FName("reality_dream_shift"));
        Audio->PlayCue(World, FName("reality_dream_shift"));
        Audio->PlayCue(World, FName("reality_dream_shift"));
        bDreamShiftOnce = Audio->GetPlayCount(FName("reality_dream_shift")) == Before + 1;
    }

    // The fourth play shows the wrap from the third sound back to the first. It also leaves index
    // 0 as the last pick, which the parry check after the pause builds on.
    const FString Parries = Digits(PlayRun(*Audio, World, "player_parry_perfect", 4));
    Check(Parries == "1231", "a quick run of parries plays sounds 1, 2, 3, 1", Parries);

    for (const char* Cue : {"player_guard_block", "player_dash", "player_land"})
    {
        bool bAlternates = true;
        // Starting from -1 lets either sound come first. After that 0, 1, 0, 1 passes, while 0, 0,
        // a third file or a missing pick fails the cue for good.
        int32 Before = -1;
        for (const int32 Pick : PlayRun(*Audio, World, Cue, 8))
        {
            bAlternates = bAlternates && (Pick == 0 || Pick == 1) && Pick != Before;
            Before = Pick;
        }
        Check(bAlternates, Printf("%s alternates between its two sounds", Cue));
    }

    // No order is expected of these cues, only that no file follows itself and that at least three
    // turn up, hence the long run. A first pick of -1 equals the starting value and so fails as a
    // repeat.
    for (const char* Cue : {"player_sword_swing", "player_sword_hit_shell", "player_sword_hit_flesh"})
    {
        bool bNoRepeat = true;
        int32 Before = -1;
        std::set<int32> Files;
        for (const int32 Pick : PlayRun(*Audio, World, Cue, 60))
        {
            bNoRepeat = bNoRepeat && Pick != Before;
            Before = Pick;
            if (Pick >= 0)
                Files.insert(Pick);
        }
        Check(bNoRepeat && Files.size() >= 3, Printf("%s varies and never repeats", Cue), Printf("%d different sounds", int32(Files.size())));
    }

    // Six plays of five notes, so the last digit shows the wrap back to the first.
    const FString Stars = Digits(PlayRun(*Audio, World, "breakout_star", 6));
    Check(Stars == "123451", "the five stars play their notes in order", Stars);

    // The default of -1 lies far from 8.7, so an absent cue or mark fails the check.
    Check(std::abs(Audio->GetCueMark(FName("music_breakout"), FName("Crab"), -1.0f) - 8.7f) <= 0.01f,
          "music_breakout carries the beat times it was written to");

    const std::vector<FString> Versions = {
        "/Game/MorvekDemo/Audio/Music/music_breakout_03", "/Game/MorvekDemo/Audio/Music/music_breakout_esc_a",
        "/Game/MorvekDemo/Audio/Music/music_breakout_esc_b", "/Game/MorvekDemo/Audio/Music/music_breakout_esc_c"};
    const FString MissingVersions = ListMissing(Versions, &PackageExists);
    Check(MissingVersions.empty(), "every version of the break-apart's music is imported", MissingVersions);

    const int32 Fixed = FixedIndexOf(Audio, FName("music_breakout"));
    // The parry cue is the counterexample: it has files but does not pick "Fixed", so the helper
    // must answer -1 for it.
    Check(Fixed >= 0 && FixedIndexOf(Audio, FName("player_parry_perfect")) == -1,
          "music_breakout names the version that plays (PickMode Fixed)", Printf("PickIndex %d", Fixed));

    // Both volumes are kept so that they can be put back after the check.
    const float Music = Audio->MusicVolume;
    const float Effects = Audio->EffectsVolume;
    // Two different values show that setting one leaves the other alone, and 1.7 must come back as
    // 1.0. The tolerance is finer than the spacing of floats near 0.4, so in effect the values
    // must match exactly.
    Audio->SetMusicVolume(0.4f);
    Audio->SetEffectsVolume(1.7f);
    Check(std::abs(Audio->MusicVolume - 0.4f) <= 1e-8f && std::abs(Audio->EffectsVolume - 1.0f) <= 1e-8f,
          "music and effects volumes are set separately and kept inside 0..1");
    Audio->SetMusicVolume(Music);
    Audio->SetEffectsVolume(Effects);

    // An absent mark reads as -1 and breaks the chain below, which wants the fanfare cut before
    // the break and both between 5 and 15 s.
    const float Break = Audio->GetCueMark(FName("music_false_victory"), FName("Break"), -1.0f);
    const float Fanfare = Audio->GetCueMark(FName("music_false_victory"), FName("FanfareCut"), -1.0f);
    Check(5.0f < Fanfare && Fanfare < Break && Break < 15.0f, "music_false_victory carries its break time",
          Printf("fanfare cut %.3f s, break %.3f s", Fanfare, Break));

    // An exact comparison works here because the default is expected back unchanged.
    Check(Audio->GetCueMark(FName("music_false_victory"), FName("NoSuchMark"), -7.0f) == -7.0f, "an unknown mark returns the default");

    // Without the cue no line is added here; the table check above has already reported it as
    // absent.
    if (bDreamShiftExists)
        Check(bDreamShiftOnce, "two dream-shift requests at once make one sound");

    // Set 0 selects the "turbo" folder and prefix, the dot in the line's name becomes an
    // underscore and the take number ends the path. Letter case is ignored.
    const FString First = UMorvekAudio::MakeVoiceSetPath(0, FName("Boss.Wave"), 1);
    Check(Str::EqualsIgnoreCase(First, "/Game/MorvekDemo/Audio/VoiceTurbo/vo_turbo_boss_wave_1"), "voice file name, first voice", First);
    const FString Second = UMorvekAudio::MakeVoiceSetPath(1, FName("Child.Mirror"), 0);
    Check(Str::EqualsIgnoreCase(Second, "/Game/MorvekDemo/Audio/VoiceBase/vo_base_child_mirror_0"), "voice file name, second voice", Second);

    const int32 Option = Audio->GetVoiceOption();
    // 2 is one past the last set, so it must be stored as 1. The earlier option is put back before
    // the dialogue cases, which read it as their starting point.
    Audio->SetVoiceOption(2);
    Check(Audio->GetVoiceOption() == 1, "voice option is kept inside its range");
    Audio->SetVoiceOption(ClampOption(Option));

    RunDialogueCases(*Audio);
}

void UMorvekAudioTest::RunDialogueCases(UMorvekAudio& Audio)
{
    UWorld* World = GetWorld();
    UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(World);
    if (!Dialogue)
    {
        Check(false, "dialogue system exists");
        return;
    }
    // Each entry is a line and a take number. Six entries in two sets make 12 paths, the first one
    // ending in vo_turbo_boss_wave_0.
    const std::pair<const char*, int32> Lines[] = {{"Boss.Wave", 0},         {"Boss.Wave", 1},       {"Boss.Low", 0},
                                                   {"Boss.FalseVictory", 0}, {"Mother.Passing", 0}, {"Child.Mirror", 0}};
    std::vector<FString> Paths;
    for (const int32 Set : {0, 1})
        for (const auto& [Line, Take] : Lines)
            Paths.push_back(UMorvekAudio::MakeVoiceSetPath(Set, FName(Line), Take));
    const FString Missing = ListMissing(Paths, &PackageExists);
    Check(Missing.empty(), "both voice sets have their recordings", Missing);

    const int32 Option = ClampOption(Audio.GetVoiceOption());
    // Both counters are read before the line is played, since earlier lines may already have
    // raised them.
    const int32 Heard = Audio.LinesHeard;
    const int32 Started = Audio.VoiceLinesPlayed;
    const bool bPlayed = Dialogue->PlayLine(World, FName("Boss.Wave"), true);
    Check(bPlayed && Audio.LinesHeard == Heard + 1, "a spoken line reaches the voice player");
    // Kept apart from the check above: a line that was heard but did not raise this counter points
    // to its recording, not to the dialogue system.
    Check(Audio.VoiceLinesPlayed == Started + 1, "the line's recording was found and started");

    // Switches to the other set: 0 becomes 1 and 1 becomes 0.
    Audio.SetVoiceOption(1 - Option);
    // Counted afresh, because the first line has already raised the counter.
    const int32 StartedOther = Audio.VoiceLinesPlayed;
    Dialogue->PlayLine(World, FName("Child.Mirror"), true);
    Check(Audio.VoiceLinesPlayed == StartedOther + 1, "the other voice set speaks too");
    // The option is restored and the line cleared, so that neither carries over into the stages
    // that follow.
    Audio.SetVoiceOption(Option);
    Dialogue->ClearLine();
}
