#pragma once
// Decoding of sound files into FSoundData. Accepted: RIFF WAVE with PCM 8-bit, PCM 16-bit or
// IEEE float 32-bit samples (the plain and the extensible format tags), and Ogg Vorbis; mono or
// stereo only. The format is recognised by the data's signature, not by the file name.
// Failures log a warning under LogAudio and return false with Out left empty.

#include "Audio/SoundData.h"
#include "Core/CoreTypes.h"

#include <span>

class FSoundDecoder
{
public:
    static bool DecodeWav(std::span<const uint8> Data, FSoundData& Out, const char* DebugName = "memory");
    static bool DecodeOggVorbis(std::span<const uint8> Data, FSoundData& Out, const char* DebugName = "memory");
    // WAV or Ogg Vorbis by signature.
    static bool Decode(std::span<const uint8> Data, FSoundData& Out, const char* DebugName = "memory");
    // Loads a file; Out.SourcePath is set to Path. A 16-bit PCM WAV is mapped, not copied: its
    // samples are read from the file's pages (Out.File), which cost memory only once read.
    static bool LoadFromFile(const FString& Path, FSoundData& Out);
};
