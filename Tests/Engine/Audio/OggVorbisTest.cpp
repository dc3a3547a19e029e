// Ogg Vorbis decoding, fed a tiny stream built here: no encoder is installed, and a hand-made
// stream stays reviewable. The stream has the smallest legal setup (one two-entry codebook, a
// floor 1 with no partitions, an empty residue, one mapping, one short-block mode) and audio
// packets whose channels are all marked unused, so it decodes to silence of a known length.

#include "Audio/SoundDecoder.h"
#include "AudioTestUtils.h"

#include <gtest/gtest.h>

using namespace AudioTest;

namespace
{
// Vorbis packs fields least significant bit first.
class FBitWriter
{
public:
    void Put(uint32 Value, int32 Bits)
    {
        for (int32 I = 0; I < Bits; ++I)
        {
            if (Used % 8 == 0)
                Bytes.push_back(0);
            if ((Value >> I) & 1)
                Bytes.back() |= uint8(1 << (Used % 8));
            ++Used;
        }
    }
    void PutBytes(const char* Text)
    {
        for (; *Text; ++Text)
            Put(uint8(*Text), 8);
    }
    std::vector<uint8> Bytes;

private:
    int64 Used = 0;
};

std::vector<uint8> IdentificationHeader(int32 Channels, uint32 Rate)
{
    FBitWriter W;
    W.Put(1, 8);
    W.PutBytes("vorbis");
    W.Put(0, 32);          // version
    W.Put(uint32(Channels), 8);
    W.Put(Rate, 32);
    W.Put(0, 32);
    W.Put(64000, 32);      // nominal bit rate
    W.Put(0, 32);
    W.Put(8, 4);           // short block 256
    W.Put(8, 4);           // long block 256
    W.Put(1, 1);           // framing
    return W.Bytes;
}

std::vector<uint8> CommentHeader()
{
    FBitWriter W;
    W.Put(3, 8);
    W.PutBytes("vorbis");
    W.Put(4, 32);
    W.PutBytes("test");
    W.Put(0, 32);          // no user comments
    W.Put(1, 1);
    return W.Bytes;
}

std::vector<uint8> SetupHeader()
{
    FBitWriter W;
    W.Put(5, 8);
    W.PutBytes("vorbis");
    W.Put(0, 8);           // one codebook
    W.Put(0x564342, 24);   // sync
    W.Put(1, 16);          // dimensions
    W.Put(2, 24);          // entries
    W.Put(0, 1);           // not ordered
    W.Put(0, 1);           // not sparse
    W.Put(0, 5);           // entry 0: length 1
    W.Put(0, 5);           // entry 1: length 1
    W.Put(0, 4);           // no lookup
    W.Put(0, 6);           // one time-domain entry...
    W.Put(0, 16);          // ...of zero
    W.Put(0, 6);           // one floor
    W.Put(1, 16);          // floor type 1
    W.Put(0, 5);           // no partitions
    W.Put(0, 2);           // multiplier 1
    W.Put(7, 4);           // range bits
    W.Put(0, 6);           // one residue
    W.Put(0, 16);          // type 0
    W.Put(0, 24);          // begin
    W.Put(0, 24);          // end
    W.Put(15, 24);         // partition size 16
    W.Put(0, 6);           // one classification
    W.Put(0, 8);           // class book 0
    W.Put(0, 3);           // no cascade bits
    W.Put(0, 1);
    W.Put(0, 6);           // one mapping
    W.Put(0, 16);          // type 0
    W.Put(0, 1);           // one submap
    W.Put(0, 1);           // no coupling
    W.Put(0, 2);           // reserved
    W.Put(0, 8);           // submap: time (unused)
    W.Put(0, 8);           // floor 0
    W.Put(0, 8);           // residue 0
    W.Put(0, 6);           // one mode
    W.Put(0, 1);           // short blocks
    W.Put(0, 16);
    W.Put(0, 16);
    W.Put(0, 8);           // mapping 0
    W.Put(1, 1);           // framing
    return W.Bytes;
}

uint32 OggCrc(const std::vector<uint8>& Page)
{
    uint32 Crc = 0;
    for (uint8 B : Page)
    {
        Crc ^= uint32(B) << 24;
        for (int32 I = 0; I < 8; ++I)
            Crc = (Crc & 0x80000000u) ? (Crc << 1) ^ 0x04C11DB7u : Crc << 1;
    }
    return Crc;
}

void AppendPage(std::vector<uint8>& Out, const std::vector<std::vector<uint8>>& Packets, uint8 Flags,
                int64 Granule, uint32 Sequence)
{
    std::vector<uint8> Page = {'O', 'g', 'g', 'S', 0, Flags};
    for (int32 I = 0; I < 8; ++I)
        Page.push_back(uint8(uint64(Granule) >> (8 * I)));
    for (uint32 V : {0x4D4Fu /*serial*/, Sequence, 0u /*crc*/})
        for (int32 I = 0; I < 4; ++I)
            Page.push_back(uint8(V >> (8 * I)));
    std::vector<uint8> Lacing;
    for (const auto& P : Packets)
    {
        size_t Left = P.size();
        for (; Left >= 255; Left -= 255)
            Lacing.push_back(255);
        Lacing.push_back(uint8(Left));
    }
    Page.push_back(uint8(Lacing.size()));
    Page.insert(Page.end(), Lacing.begin(), Lacing.end());
    for (const auto& P : Packets)
        Page.insert(Page.end(), P.begin(), P.end());
    const uint32 Crc = OggCrc(Page);
    for (int32 I = 0; I < 4; ++I)
        Page[22 + I] = uint8(Crc >> (8 * I));
    Out.insert(Out.end(), Page.begin(), Page.end());
}

// Silence: AudioPackets short blocks, trimmed to Frames by the last page's granule position.
std::vector<uint8> MakeSilentVorbis(int32 Channels, uint32 Rate, int32 AudioPackets, int64 Frames)
{
    std::vector<uint8> Out;
    AppendPage(Out, {IdentificationHeader(Channels, Rate)}, 0x02, 0, 0);
    AppendPage(Out, {CommentHeader(), SetupHeader()}, 0x00, 0, 1);
    // Each audio packet: audio type bit 0, then one "floor unused" bit per channel.
    const std::vector<std::vector<uint8>> Audio(size_t(AudioPackets), std::vector<uint8>{0x00});
    AppendPage(Out, Audio, 0x04, Frames, 2);
    return Out;
}
}

TEST(OggVorbis, DecodesAHandMadeStream)
{
    struct FCase { int32 Channels; uint32 Rate; int32 Packets; int64 Frames; };
    for (const FCase& C : {FCase{1, 22050, 9, 1024}, FCase{2, 44100, 9, 1000}})
    {
        const std::vector<uint8> Ogg = MakeSilentVorbis(C.Channels, C.Rate, C.Packets, C.Frames);
        FSoundData Sound;
        ASSERT_TRUE(FSoundDecoder::Decode(Ogg, Sound, "silence.ogg")) << C.Channels;
        EXPECT_EQ(Sound.NumChannels, C.Channels);
        EXPECT_EQ(Sound.SampleRate, int32(C.Rate));
        EXPECT_EQ(Sound.GetNumFrames(), C.Frames);
        EXPECT_TRUE(std::all_of(Sound.Samples.begin(), Sound.Samples.end(), [](int16 S) { return S == 0; }));
    }
}

TEST(OggVorbis, RejectsBrokenStreams)
{
    const std::vector<uint8> Good = MakeSilentVorbis(1, 22050, 9, 1024);
    std::vector<uint8> BadSetup = Good;
    // Break the codebook sync pattern inside the setup header.
    const auto Sync = std::search(BadSetup.begin(), BadSetup.end(), "\x42\x43\x56", "\x42\x43\x56" + 3);
    ASSERT_NE(Sync, BadSetup.end());
    *Sync = 0x00;

    // The audio page is the last "OggS"; the setup header ends just before it.
    const char Capture[] = "OggS";
    const auto SetupEnd = std::find_end(Good.begin(), Good.end(), Capture, Capture + 4);

    struct FCase { const char* Name; std::vector<uint8> Data; };
    const FCase Cases[] = {
        {"cut in the setup header", std::vector<uint8>(Good.begin(), SetupEnd - 5)},
        {"headers only", std::vector<uint8>(Good.begin(), SetupEnd)},
        {"broken codebook", BadSetup},
        {"three channels", MakeSilentVorbis(3, 22050, 9, 1024)},
        {"no audio", MakeSilentVorbis(1, 22050, 0, 0)},
    };
    for (const FCase& C : Cases)
    {
        FWarningCapture Log;
        FSoundData Sound;
        EXPECT_FALSE(FSoundDecoder::DecodeOggVorbis(C.Data, Sound, C.Name)) << C.Name;
        EXPECT_FALSE(Sound.IsValid()) << C.Name;
        EXPECT_FALSE(Log.Warnings.empty()) << C.Name;
    }
}
