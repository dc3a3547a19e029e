/*
 * Records a WAV file in three stages that share one FILE handle. Open writes a 44-byte header with
 * a data size of zero, Append adds samples behind it and counts their bytes, and Close goes back
 * to the start to write the header again with the real size. The first failure sets bFailed, after
 * which Append refuses more samples and Close removes the temporary file instead of renaming it.
 */
#include "Audio/WavWriter.h"

#include "Audio/AudioLog.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{
// The RIFF size field holds 36 + DataBytes, so this limit of 4294967259 keeps that sum from
// wrapping and makes the cast to uint32 in Close lossless.
constexpr int64 MaxDataBytes = 0xFFFFFFFFll - 36;   // what the 32-bit RIFF sizes can hold

void PutU16(uint8* P, uint32 V) { P[0] = uint8(V); P[1] = uint8(V >> 8); }
void PutU32(uint8* P, uint32 V) { PutU16(P, V & 0xFFFF); PutU16(P + 2, V >> 16); }

void MakeHeader(uint8 (&H)[44], int32 Channels, int32 Rate, uint32 DataBytes)
{
    std::memcpy(H, "RIFF", 4);
    PutU32(H + 4, 36 + DataBytes);
    std::memcpy(H + 8, "WAVEfmt ", 8);
    PutU32(H + 16, 16);
    PutU16(H + 20, 1);   // PCM
    PutU16(H + 22, uint32(Channels));
    PutU32(H + 24, uint32(Rate));
    // Bytes per second: 48000 Hz stereo gives 48000 * 2 * 2 = 192000.
    PutU32(H + 28, uint32(Rate * Channels * 2));
    PutU16(H + 32, uint32(Channels * 2));
    PutU16(H + 34, 16);
    std::memcpy(H + 36, "data", 4);
    PutU32(H + 40, DataBytes);
}
}

FWavWriter::~FWavWriter()
{
    Abandon();
}

bool FWavWriter::Open(const FString& Path, int32 InNumChannels, int32 InSampleRate)
{
    // Runs before the format check, so even a rejected Open drops a recording in progress.
    Abandon();
    if (InNumChannels < 1 || InNumChannels > 2 || InSampleRate <= 0)
    {
        UE_LOG(LogAudio, Warning, "%s: bad recording format (%d channels, %d Hz)", Path.c_str(), InNumChannels, InSampleRate);
        return false;
    }
    namespace fs = std::filesystem;
    // The folder error needs no check of its own: without the folder, fopen fails and logs.
    std::error_code Error;
    const fs::path Target(Path);
    if (Target.has_parent_path())
        fs::create_directories(Target.parent_path(), Error);

    FinalPath = Path;
    TempPath = Path + ".tmp";
    File = std::fopen(TempPath.c_str(), "wb");
    if (!File)
    {
        UE_LOG(LogAudio, Warning, "%s: cannot open for writing", TempPath.c_str());
        return false;
    }
    NumChannels = InNumChannels;
    SampleRate = InSampleRate;
    // Reset here and not in Close, so GetNumFrames still reports the finished recording until the
    // next Open.
    DataBytes = 0;
    bFailed = false;
    uint8 Header[44];
    MakeHeader(Header, NumChannels, SampleRate, 0);
    if (std::fwrite(Header, 1, sizeof(Header), File) != sizeof(Header))
        bFailed = true;
    return true;
}

bool FWavWriter::Append(std::span<const int16> Samples)
{
    if (!File || bFailed)
        return false;
    // Widened to 64 bits so that the sum below cannot wrap before it is compared with the limit.
    const int64 Bytes = int64(Samples.size()) * 2;
    if (DataBytes + Bytes > MaxDataBytes)
    {
        UE_LOG(LogAudio, Warning, "%s: recording reached the WAV size limit", FinalPath.c_str());
        bFailed = true;
        return false;
    }
    // WAV is little-endian, as is every machine this runs on.
    if (std::fwrite(Samples.data(), 2, Samples.size(), File) != Samples.size())
    {
        UE_LOG(LogAudio, Warning, "%s: write failed", TempPath.c_str());
        bFailed = true;
        return false;
    }
    DataBytes += Bytes;
    return true;
}

bool FWavWriter::Close()
{
    if (!File)
        return false;
    uint8 Header[44];
    MakeHeader(Header, NumChannels, SampleRate, uint32(DataBytes));
    bool bOk = !bFailed && std::fseek(File, 0, SEEK_SET) == 0 &&
               std::fwrite(Header, 1, sizeof(Header), File) == sizeof(Header);
    // fclose stands to the left of && so that an earlier failure cannot skip it. Its result counts
    // because buffered samples may reach the disk only here.
    bOk = std::fclose(File) == 0 && bOk;
    File = nullptr;

    std::error_code Error;
    if (bOk)
    {
        // Done after fclose, since Windows may refuse to rename an open file. An existing file at
        // FinalPath is replaced.
        std::filesystem::rename(TempPath, FinalPath, Error);
        bOk = !Error;
    }
    if (!bOk)
    {
        UE_LOG(LogAudio, Warning, "%s: cannot finish recording", FinalPath.c_str());
        std::filesystem::remove(TempPath, Error);
    }
    return bOk;
}

void FWavWriter::Abandon()
{
    // Close clears File, so the destructor leaves a finished recording alone.
    if (!File)
        return;
    std::fclose(File);
    File = nullptr;
    std::error_code Error;
    std::filesystem::remove(TempPath, Error);
}
