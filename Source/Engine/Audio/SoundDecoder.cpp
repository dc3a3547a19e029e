#include "Audio/SoundDecoder.h"

#include "Audio/AudioLog.h"
#include "Core/MappedFile.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace
{
constexpr uint16 FormatPcm = 1;
constexpr uint16 FormatFloat = 3;
constexpr uint16 FormatExtensible = 0xFFFE;
constexpr int32 MinSampleRate = 1000;
constexpr int32 MaxSampleRate = 384000;

uint16 ReadU16(const uint8* P) { return uint16(P[0] | (P[1] << 8)); }
uint32 ReadU32(const uint8* P) { return uint32(P[0]) | (uint32(P[1]) << 8) | (uint32(P[2]) << 16) | (uint32(P[3]) << 24); }
bool HasTag(const uint8* P, const char* Tag) { return std::memcmp(P, Tag, 4) == 0; }

int16 FloatToPcm16(float V)
{
    if (!(V == V))   // NaN
        return 0;
    V = std::clamp(V, -1.0f, 1.0f);
    return int16(std::lround(V * 32767.0f));
}

bool IsSupportedLayout(int32 Channels, int32 Rate)
{
    return (Channels == 1 || Channels == 2) && Rate >= MinSampleRate && Rate <= MaxSampleRate;
}

// Where a WAV file's samples are and how they are stored, from its chunks.
struct FWavLayout
{
    uint16 Channels = 0;
    uint32 SampleRate = 0;
    size_t BytesPerSample = 0;   // 1: unsigned 8-bit, 2: signed 16-bit, 4: float 32-bit
    bool bLoopMarked = false;
    size_t SampleOffset = 0;     // from the start of the file
    size_t NumValues = 0;        // whole frames only, times the channel count
};

// Reads the chunks from Head, the first bytes of a FileSize-byte file (all of it, or enough to
// reach the data chunk); the samples themselves are not read. When Head ends before the data
// chunk does begin, bOutNeedMore is set and nothing is logged.
bool ParseWav(std::span<const uint8> Head, size_t FileSize, FWavLayout& Layout, const char* DebugName, bool& bOutNeedMore)
{
    bOutNeedMore = false;
    if (FileSize >= 12 && Head.size() < 12)
    {
        bOutNeedMore = true;
        return false;
    }
    if (FileSize < 12 || !HasTag(Head.data(), "RIFF") || !HasTag(Head.data() + 8, "WAVE"))
    {
        UE_LOG(LogAudio, Warning, "%s: not a RIFF WAVE file", DebugName);
        return false;
    }

    bool bHaveFormat = false;
    uint16 Format = 0, Channels = 0, BitsPerSample = 0, BlockAlign = 0;
    uint32 SampleRate = 0;
    size_t SampleOffset = 0;
    size_t SampleBytes = 0;
    bool bLoopMarked = false;

    // Walk the chunks; sizes are checked against what is really there, so a lying header
    // cannot read past the buffer.
    size_t Pos = 12;
    // True when the first Bytes of the chunk's contents lie beyond Head.
    auto BeyondHead = [&](size_t Bytes) { return Pos + 8 + Bytes > Head.size(); };
    while (Pos + 8 <= FileSize)
    {
        if (BeyondHead(0))
        {
            bOutNeedMore = true;
            return false;
        }
        const uint8* Chunk = Head.data() + Pos;
        const size_t Size = ReadU32(Chunk + 4);
        const size_t Available = FileSize - Pos - 8;
        if (HasTag(Chunk, "fmt "))
        {
            if (Size < 16 || Size > Available)
            {
                UE_LOG(LogAudio, Warning, "%s: truncated format chunk", DebugName);
                return false;
            }
            if (BeyondHead(std::min<size_t>(Size, 40)))
            {
                bOutNeedMore = true;
                return false;
            }
            const uint8* F = Chunk + 8;
            Format = ReadU16(F);
            Channels = ReadU16(F + 2);
            SampleRate = ReadU32(F + 4);
            BlockAlign = ReadU16(F + 12);
            BitsPerSample = ReadU16(F + 14);
            if (Format == FormatExtensible)
            {
                // The real format is the first two bytes of the sub-format GUID.
                if (Size < 40)
                {
                    UE_LOG(LogAudio, Warning, "%s: truncated extensible format chunk", DebugName);
                    return false;
                }
                Format = ReadU16(F + 24);
            }
            bHaveFormat = true;
        }
        else if (HasTag(Chunk, "smpl"))
        {
            // Sampler chunk: 36 bytes of header, the loop count at 28; any loop marks the sound
            // as one that loops as a whole.
            if (Size >= 36 && Size <= Available && BeyondHead(36))
            {
                bOutNeedMore = true;
                return false;
            }
            bLoopMarked = Size >= 36 && Size <= Available && ReadU32(Chunk + 8 + 28) > 0;
        }
        else if (HasTag(Chunk, "data"))
        {
            if (Size > Available)
            {
                UE_LOG(LogAudio, Warning, "%s: data chunk truncated (%zu of %zu bytes)", DebugName, Available, Size);
                return false;
            }
            SampleOffset = Pos + 8;
            SampleBytes = Size;
            break;
        }
        Pos += 8 + Size + (Size & 1);   // chunks are padded to an even size
    }

    if (!bHaveFormat || !SampleOffset)
    {
        UE_LOG(LogAudio, Warning, "%s: missing %s chunk", DebugName, bHaveFormat ? "data" : "format");
        return false;
    }
    const bool bPcm8 = Format == FormatPcm && BitsPerSample == 8;
    const bool bPcm16 = Format == FormatPcm && BitsPerSample == 16;
    const bool bFloat32 = Format == FormatFloat && BitsPerSample == 32;
    if (!bPcm8 && !bPcm16 && !bFloat32)
    {
        UE_LOG(LogAudio, Warning, "%s: unsupported sample format (tag %u, %u bits)", DebugName, Format, BitsPerSample);
        return false;
    }
    if (!IsSupportedLayout(Channels, int32(std::min<uint32>(SampleRate, INT32_MAX))))
    {
        UE_LOG(LogAudio, Warning, "%s: unsupported layout (%u channels, %u Hz)", DebugName, Channels, SampleRate);
        return false;
    }
    const size_t BytesPerSample = BitsPerSample / 8;
    if (BlockAlign != Channels * BytesPerSample)
    {
        UE_LOG(LogAudio, Warning, "%s: inconsistent block alignment %u", DebugName, BlockAlign);
        return false;
    }

    // A trailing partial frame is dropped.
    Layout.Channels = Channels;
    Layout.SampleRate = SampleRate;
    Layout.BytesPerSample = BytesPerSample;
    Layout.bLoopMarked = bLoopMarked;
    Layout.SampleOffset = SampleOffset;
    Layout.NumValues = SampleBytes / BlockAlign * Channels;
    return true;
}

void FillHeader(const FWavLayout& Layout, FSoundData& Out)
{
    Out.NumChannels = Layout.Channels;
    Out.SampleRate = int32(Layout.SampleRate);
    Out.bLooping = Layout.bLoopMarked;
}

void ConvertWavSamples(const FWavLayout& Layout, std::span<const uint8> File, FSoundData& Out)
{
    Out.Samples.resize(Layout.NumValues);
    for (size_t I = 0; I < Layout.NumValues; ++I)
    {
        const uint8* S = File.data() + Layout.SampleOffset + I * Layout.BytesPerSample;
        if (Layout.BytesPerSample == 1)
            Out.Samples[I] = int16((int32(S[0]) - 128) * 256);
        else if (Layout.BytesPerSample == 2)
            Out.Samples[I] = int16(ReadU16(S));
        else
        {
            const uint32 Bits = ReadU32(S);
            float V;
            std::memcpy(&V, &Bits, sizeof(V));
            Out.Samples[I] = FloatToPcm16(V);
        }
    }
}

// 16-bit samples in the byte order and alignment this machine reads directly (the mapping
// starts on a page).
bool CanReadInPlace(const FWavLayout& Layout)
{
    return std::endian::native == std::endian::little && Layout.BytesPerSample == 2 &&
           Layout.SampleOffset % alignof(int16) == 0;
}

// The first bytes of a file, read through the file rather than a mapping: a read through the
// mapping would bring in the pages around it, which would then count as the process's own.
std::vector<uint8> ReadHead(const FString& Path, size_t Bytes)
{
    std::vector<uint8> Head(Bytes);
    std::ifstream In(Path, std::ios::binary);
    In.read(reinterpret_cast<char*>(Head.data()), std::streamsize(Bytes));
    Head.resize(In ? Bytes : size_t(std::max<std::streamsize>(In.gcount(), 0)));
    return Head;
}
constexpr size_t HeadBytes = 4096;
}

bool FSoundDecoder::DecodeWav(std::span<const uint8> Data, FSoundData& Out, const char* DebugName)
{
    Out = FSoundData{};
    FWavLayout Layout;
    bool bNeedMore = false;
    if (!ParseWav(Data, Data.size(), Layout, DebugName, bNeedMore))
        return false;
    FillHeader(Layout, Out);
    ConvertWavSamples(Layout, Data, Out);
    return true;
}

bool FSoundDecoder::DecodeOggVorbis(std::span<const uint8> Data, FSoundData& Out, const char* DebugName)
{
    Out = FSoundData{};
    if (Data.size() < 4 || !HasTag(Data.data(), "OggS") || Data.size() > size_t(INT32_MAX))
    {
        UE_LOG(LogAudio, Warning, "%s: not an Ogg file", DebugName);
        return false;
    }
    int Error = 0;
    stb_vorbis* Vorbis = stb_vorbis_open_memory(Data.data(), int(Data.size()), &Error, nullptr);
    if (!Vorbis)
    {
        UE_LOG(LogAudio, Warning, "%s: cannot open Ogg Vorbis stream (error %d)", DebugName, Error);
        return false;
    }
    const stb_vorbis_info Info = stb_vorbis_get_info(Vorbis);
    if (!IsSupportedLayout(Info.channels, int32(std::min<unsigned>(Info.sample_rate, INT32_MAX))))
    {
        UE_LOG(LogAudio, Warning, "%s: unsupported layout (%d channels, %u Hz)", DebugName, Info.channels, Info.sample_rate);
        stb_vorbis_close(Vorbis);
        return false;
    }

    // Decode in blocks rather than trusting the stream's stated length.
    constexpr int32 BlockFrames = 4096;
    std::vector<int16> Block(size_t(BlockFrames) * Info.channels);
    for (;;)
    {
        const int Frames = stb_vorbis_get_samples_short_interleaved(Vorbis, Info.channels, Block.data(), int(Block.size()));
        if (Frames <= 0)
            break;
        Out.Samples.insert(Out.Samples.end(), Block.begin(), Block.begin() + size_t(Frames) * Info.channels);
    }
    const int EndError = stb_vorbis_get_error(Vorbis);
    stb_vorbis_close(Vorbis);

    if (Out.Samples.empty())
    {
        UE_LOG(LogAudio, Warning, "%s: Ogg Vorbis stream has no audio (error %d)", DebugName, EndError);
        Out = FSoundData{};
        return false;
    }
    Out.NumChannels = Info.channels;
    Out.SampleRate = int32(Info.sample_rate);
    return true;
}

bool FSoundDecoder::Decode(std::span<const uint8> Data, FSoundData& Out, const char* DebugName)
{
    if (Data.size() >= 4 && HasTag(Data.data(), "OggS"))
        return DecodeOggVorbis(Data, Out, DebugName);
    return DecodeWav(Data, Out, DebugName);
}

bool FSoundDecoder::LoadFromFile(const FString& Path, FSoundData& Out)
{
    Out = FSoundData{};
    std::shared_ptr<const FMappedFile> File = FMappedFile::Open(Path);
    if (!File)
    {
        UE_LOG(LogAudio, Warning, "%s: cannot read sound file", Path.c_str());
        return false;
    }
    const std::span<const uint8> Bytes = File->GetBytes();
    const std::vector<uint8> Head = ReadHead(Path, std::min(Bytes.size(), HeadBytes));
    if (Head.size() >= 4 && HasTag(Head.data(), "OggS"))
    {
        if (!DecodeOggVorbis(Bytes, Out, Path.c_str()))
            return false;
    }
    else
    {
        FWavLayout Layout;
        bool bNeedMore = false;
        if (!ParseWav(Head, Bytes.size(), Layout, Path.c_str(), bNeedMore) &&
            (!bNeedMore || !ParseWav(Bytes, Bytes.size(), Layout, Path.c_str(), bNeedMore)))
            return false;
        FillHeader(Layout, Out);
        if (CanReadInPlace(Layout))
        {
            // Stored as they are played: the samples stay in the mapped file.
            Out.FileSamples = {reinterpret_cast<const int16*>(Bytes.data() + Layout.SampleOffset), Layout.NumValues};
            Out.File = std::move(File);
        }
        else
            ConvertWavSamples(Layout, Bytes, Out);
    }
    Out.SourcePath = Path;
    return true;
}
