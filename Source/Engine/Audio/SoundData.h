#pragma once
// A sound ready to play: interleaved signed 16-bit PCM, mono or stereo. Sounds are loaded once
// (see FSoundCache) and shared, read-only, by every voice that plays them. A file already stored
// as 16-bit PCM is not copied: its samples are read where the file is mapped (File), so a loaded
// sound takes room in the process only once something reads it.

#include "Core/CoreTypes.h"
#include "Core/MappedFile.h"

#include <memory>
#include <span>
#include <vector>

struct FSoundData
{
    FString SourcePath;             // the file it was read from; identifies the sound in bookkeeping
    int32 NumChannels = 0;          // 1 or 2
    int32 SampleRate = 0;           // frames per second
    std::vector<int16> Samples;     // decoded samples, frame after frame; empty when File holds them
    std::shared_ptr<const FMappedFile> File;   // the mapped file FileSamples points into
    std::span<const int16> FileSamples;
    bool bLooping = false;          // the file marks the whole sound as a loop (a WAV sampler loop)

    // NumFrames() * NumChannels values, frame after frame, wherever they are held.
    [[nodiscard]] std::span<const int16> GetSamples() const
    {
        return File ? FileSamples : std::span<const int16>(Samples);
    }
    [[nodiscard]] int64 GetNumFrames() const
    {
        return NumChannels > 0 ? int64(GetSamples().size()) / NumChannels : 0;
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
