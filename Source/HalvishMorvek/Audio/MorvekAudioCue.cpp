/*
 * Registers the fields of the sound records under the names the JSON converter matches to keys,
 * and sorts cues into music and effects; a setting missing from these lists would not be filled
 * from the cue table.
 */
#include "Audio/MorvekAudioCue.h"

MORVEK_IMPLEMENT_STRUCT(FMorvekAudioCue)
{
    MORVEK_PROPERTY(CueID);
    MORVEK_PROPERTY(Category);
    MORVEK_PROPERTY(Files);
    MORVEK_PROPERTY(Volume);
    MORVEK_PROPERTY(PitchVariance);
    MORVEK_PROPERTY(Looping);
    MORVEK_PROPERTY(Spatialized);
    MORVEK_PROPERTY(PickMode);
    MORVEK_PROPERTY(PickIndex);
    MORVEK_PROPERTY(SequenceResetSeconds);
    MORVEK_PROPERTY(MinGapSeconds);
    MORVEK_PROPERTY(Marks);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekAudioDirectorSettings)
{
    MORVEK_PROPERTY(DiningFullDistance);
    MORVEK_PROPERTY(DiningSilentDistance);
    MORVEK_PROPERTY(DiningVoidMusicLevel);
    MORVEK_PROPERTY(CutUsesDreamShift);
    MORVEK_PROPERTY(VoiceMusicLevel);
    MORVEK_PROPERTY(QuietMusicLevel);
    MORVEK_PROPERTY(QuietEffectsLevel);
    MORVEK_PROPERTY(VoiceGain);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekAudioPickState)
{
    MORVEK_PROPERTY(LastIndex);
    MORVEK_PROPERTY(LastPlaySeconds);
}

// Decides the bus for one-shots and loops alike; an empty or misspelt category falls to the
// effects.
bool FMorvekAudioCue::IsMusic() const
{
    return Str::EqualsIgnoreCase(Category, "Music");
}
