/*
 * Gives tests sound data without needing asset files. MakeTone fills a sound directly, ready to
 * play, while MakeWav wraps raw sample bytes, such as those from Pcm16Bytes, in a header for a
 * decoder to read. FWarningCapture takes over the log's sink while it lives, so use one at a time.
 */
#pragma once
// Small sound fixtures built in code, shared by the audio tests.

#include "Audio/SoundData.h"
#include "Core/Log.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace AudioTest
{
// RIFF WAVE bytes with a format chunk as given and the raw sample bytes.
inline std::vector<uint8> MakeWav(uint16 FormatTag, uint16 Channels, uint32 Rate, uint16 Bits,
                                  const std::vector<uint8>& SampleBytes, bool bExtensible = false)
{
    std::vector<uint8> Out;
    // Copies values in the machine's own byte order, which matches WAV on a little-endian machine.
    auto Put = [&Out](const void* P, size_t N) { Out.insert(Out.end(), (const uint8*)P, (const uint8*)P + N); };
    auto U16 = [&Put](uint16 V) { Put(&V, 2); };
    auto U32 = [&Put](uint32 V) { Put(&V, 4); };
    const uint16 Align = uint16(Channels * Bits / 8);
    const uint32 FmtSize = bExtensible ? 40 : 16;
    Put("RIFF", 4);
    // Counts what follows this field: the WAVE tag, then both chunks with their 8-byte headers.
    // 24000 sample bytes with a plain format chunk give 24036.
    U32(uint32(4 + 8 + FmtSize + 8 + SampleBytes.size()));
    Put("WAVEfmt ", 8);
    U32(FmtSize);
    // In the extensible form the real tag moves to the start of the GUID below.
    U16(bExtensible ? 0xFFFE : FormatTag);
    U16(Channels);
    U32(Rate);
    U32(Rate * Align);
    U16(Align);
    U16(Bits);
    if (bExtensible)
    {
        // Bytes still to come in this chunk: 2 for valid bits, 4 for the speaker mask, 16 for the
        // GUID.
        U16(22);
        U16(Bits);
        U32(Channels == 2 ? 3 : 4);
        U16(FormatTag);
        const uint8 GuidRest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        Put(GuidRest, 14);
    }
    Put("data", 4);
    U32(uint32(SampleBytes.size()));
    Put(SampleBytes.data(), SampleBytes.size());
    return Out;
}

inline std::vector<uint8> Pcm16Bytes(const std::vector<int16>& Samples)
{
    std::vector<uint8> Bytes(Samples.size() * 2);
    std::memcpy(Bytes.data(), Samples.data(), Bytes.size());
    return Bytes;
}

// A sine tone in memory, named Path in the bookkeeping.
inline std::shared_ptr<const FSoundData> MakeTone(const FString& Path, double Seconds, int32 Rate = 8000,
                                                  int32 Channels = 1, double Hz = 440.0, double Amplitude = 0.5)
{
    auto Sound = std::make_shared<FSoundData>();
    Sound->SourcePath = Path;
    Sound->NumChannels = Channels;
    Sound->SampleRate = Rate;
    const int64 Frames = std::llround(Seconds * Rate);
    Sound->Samples.resize(size_t(Frames * Channels));
    // Channels are interleaved and carry the same value. Amplitude must not exceed 1, or the
    // sample no longer fits int16.
    for (int64 F = 0; F < Frames; ++F)
        for (int32 C = 0; C < Channels; ++C)
            Sound->Samples[size_t(F * Channels + C)] =
                int16(std::lround(32767.0 * Amplitude * std::sin(2.0 * M_PI * Hz * double(F) / Rate)));
    return Sound;
}

// Collects warnings while it lives.
struct FWarningCapture
{
    std::vector<FString> Warnings;
    FWarningCapture()
    {
        // The sink keeps this pointer, so the object must stay where it was made.
        MorvekLog::SetSink([this](const FLogCategory&, ELogVerbosity V, const FString& Message) {
            if (V <= ELogVerbosity::Warning)
                Warnings.push_back(Message);
        });
    }
    ~FWarningCapture() { MorvekLog::SetSink({}); }
};
}
