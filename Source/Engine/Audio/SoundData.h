#pragma once
// A sound decoded into memory: interleaved signed 16-bit PCM, mono or stereo. Sounds are decoded
// once (see FSoundCache) and shared, read-only, by every voice that plays them.

#include "Core/CoreTypes.h"

#include <vector>

struct FSoundData
{
    FString SourcePath;             // the file it was read from; identifies the sound in bookkeeping
    int32 NumChannels = 0;          // 1 or 2
    int32 SampleRate = 0;           // frames per second
    std::vector<int16> Samples;     // NumFrames() * NumChannels values, frame after frame
    bool bLooping = false;          // the file marks the whole sound as a loop (a WAV sampler loop)

    [[nodiscard]] int64 GetNumFrames() const
    {
        return NumChannels > 0 ? int64(Samples.size()) / NumChannels : 0;
    }
    // Length in seconds at pitch 1; 0 for an empty or invalid sound.
    [[nodiscard]] double GetDuration() const
    {
        return SampleRate > 0 ? double(GetNumFrames()) / double(SampleRate) : 0.0;
    }
    [[nodiscard]] bool IsValid() const
    {
        return (NumChannels == 1 || NumChannels == 2) && SampleRate > 0 && GetNumFrames() > 0;
    }
};
