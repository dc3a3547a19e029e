#pragma once
// Streams 16-bit PCM into a WAV file. The samples go to "<Path>.tmp"; Close writes the final
// sizes into the header and renames the file to Path, so an interrupted recording never leaves a
// half-written file under the final name. Missing parent folders are made.

#include "Core/CoreTypes.h"

#include <cstdio>
#include <span>

class FWavWriter
{
public:
    FWavWriter() = default;
    ~FWavWriter();   // an open file is abandoned (the temporary file is removed)
    FWavWriter(const FWavWriter&) = delete;
    FWavWriter& operator=(const FWavWriter&) = delete;

    bool Open(const FString& Path, int32 NumChannels, int32 SampleRate);
    // Interleaved samples; the count should be a multiple of the channel count.
    bool Append(std::span<const int16> Samples);
    // Finishes the header and moves the file into place. False when nothing was open or a write failed.
    bool Close();
    // Drops the recording and its temporary file.
    void Abandon();

    [[nodiscard]] bool IsOpen() const { return File != nullptr; }
    [[nodiscard]] int64 GetNumFrames() const { return NumChannels > 0 ? DataBytes / (2 * NumChannels) : 0; }
    [[nodiscard]] int32 GetSampleRate() const { return SampleRate; }
    [[nodiscard]] int32 GetNumChannels() const { return NumChannels; }

private:
    std::FILE* File = nullptr;
    FString FinalPath;
    FString TempPath;
    int32 NumChannels = 0;
    int32 SampleRate = 0;
    int64 DataBytes = 0;
    bool bFailed = false;
};
