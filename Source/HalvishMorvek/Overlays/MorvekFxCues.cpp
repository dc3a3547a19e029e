/*
 * Passes cue requests and play-count queries to the audio service; without the service a request
 * is dropped and the count reads 0.
 */
#include "Overlays/MorvekFxCues.h"

#include "Audio/MorvekAudio.h"

void FMorvekFxCues::Play(const UObject* WorldContext, FName Cue)
{
    if (UMorvekAudio* Audio = UMorvekAudio::Get(WorldContext))
        Audio->PlayCue(WorldContext, Cue);
}

int32 FMorvekFxCues::GetPlayCount(const UObject* WorldContext, FName Cue)
{
    const UMorvekAudio* Audio = UMorvekAudio::Get(WorldContext);
    return Audio ? Audio->GetPlayCount(Cue) : 0;
}
