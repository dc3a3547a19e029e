// The OpenAL Soft back end. All OpenAL use of the engine is in this file.
//
// Voices play on the default output device. While the mix is recorded, a second, loopback
// device (ALC_SOFT_loopback) mirrors every voice and is rendered into memory by the frame's
// delta, so the recording follows game time whatever the output does; during that time the
// loopback copy is what decides when a voice has ended.
// Rendering in game time, the "output" is itself a loopback device rendered (and dropped) by
// each Update's delta; a recording then simply keeps what it renders.
//
// A long sound streams (see OpenALStreamAboveBytes): each of its voices queues StreamBuffers
// buffers of a quarter second, in order from where it starts and wrapping to the sound's start for
// a loop, and each Update puts the played ones back refilled. Rendering into memory, the mix is
// rendered in steps no longer than every stream has queued, refilling in between, so the mixer
// reads the same samples across a buffer boundary or a loop point as it would from one buffer.
//
// Loudness is computed by the device (distance attenuation included); here every source is
// listener-relative with no distance model, placed one unit away in the direction it is heard
// from, so OpenAL only pans. Our axes (X forward, Y right, Z up) map to OpenAL's right-handed
// ones as x = right, y = up, z = -forward.

#include "Audio/AudioBackend.h"
#include "Audio/AudioLog.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
constexpr int32 OutputContext = 0;
constexpr int32 LoopbackContext = 1;
constexpr int32 NumContexts = 2;
constexpr int32 CaptureRate = 48000;
// No effect sends: nothing here uses effects, and each of OpenAL's voices keeps room for every
// send it may have (0.75 MB a context for the default two); the dry mix is the same sample for sample.
constexpr ALCint NoSends[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
constexpr size_t StreamBuffers = 4;
constexpr int32 StreamBuffersPerSecond = 4;
// Frames the mixer may read past a source's position (its resampler's reach), which must already be
// queued when a step of the mix is rendered.
constexpr int64 StreamMargin = 128;
// The most frames OpenAL Soft (1.19) mixes at once within a render call.
constexpr int64 MixPieceFrames = 2048;

struct FALContext
{
    ALCdevice* Device = nullptr;
    ALCcontext* Context = nullptr;
    struct FBuffer
    {
        std::weak_ptr<const FSoundData> Sound;
        ALuint Id = 0;
    };
    std::unordered_map<const FSoundData*, FBuffer> Buffers;
};

// The buffers a streamed voice has queued on one context's source.
struct FALStream
{
    struct FQueued
    {
        ALuint Id = 0;
        int64 Start = 0;    // first frame of the sound it holds
        int64 Frames = 0;
    };
    std::deque<FQueued> Queued;   // in the source's queue order
    std::vector<ALuint> Spare;    // played and taken off the queue, to be refilled
    int64 Next = 0;               // the frame the next buffer starts at
    bool bEndQueued = false;      // a one-shot's last frames are queued: nothing more comes
    bool bRanDry = false;         // reported once: the output played everything queued
};

struct FALVoice
{
    FBackendVoiceDesc Desc;
    double Duration = 0.0;
    std::array<ALuint, NumContexts> Sources{};
    bool bPendingPlay = true;   // made this frame; played at the next Update
    bool bPastEnd = false;      // a one-shot asked to start beyond its end: no source, ends at once
    bool bStreamed = false;
    int64 BufferFrames = 0;     // frames per streamed buffer
    std::array<FALStream, NumContexts> Streams;
};

// Seconds into a queue that starts at frame First which OpenAL turns into the same frame and
// fraction (its 12 fractional bits) as Frame. A sample offset would drop the fraction.
double SecondsInQueue(double Frame, int64 First, int32 Rate)
{
    constexpr double FractionOne = 4096.0;
    const double Target = Frame - double(First);   // exact: First is whole and no larger
    const double TargetWhole = std::floor(Target);
    const double TargetFraction = std::floor((Target - TargetWhole) * FractionOne);
    double Seconds = Target / double(Rate);
    for (int32 Try = 0; Try < 8; ++Try)
    {
        const double Made = Seconds * double(Rate);
        const double Whole = std::floor(Made);
        const double Fraction = std::floor((Made - Whole) * FractionOne);
        if (Whole == TargetWhole && Fraction == TargetFraction)
            break;
        const bool bLow = Whole < TargetWhole || (Whole == TargetWhole && Fraction < TargetFraction);
        Seconds = std::nextafter(Seconds, bLow ? 1e30 : 0.0);
    }
    return Seconds;
}

void SetSourcePan(ALuint Source, const FVector& Pan)
{
    alSource3f(Source, AL_POSITION, float(Pan.Y), float(Pan.Z), float(-Pan.X));
}

class FOpenALAudioBackend final : public IAudioBackend
{
public:
    static std::unique_ptr<FOpenALAudioBackend> Create(bool bRenderInGameTime, int64 StreamAboveBytes);
    ~FOpenALAudioBackend() override;

    [[nodiscard]] const char* GetName() const override { return "OpenAL"; }
    [[nodiscard]] bool IsNull() const override { return false; }

    uint32 StartVoice(const FBackendVoiceDesc& Desc) override;
    void StopVoice(uint32 Key) override;
    void SetVoiceGain(uint32 Key, float Gain) override;
    void SetVoicePitch(uint32 Key, float Pitch) override;
    void SetVoicePan(uint32 Key, const FVector& Direction) override;
    void SetVoicePaused(uint32 Key, bool bPaused) override;
    [[nodiscard]] bool IsVoiceDone(uint32 Key) const override;
    [[nodiscard]] double GetVoiceTime(uint32 Key) const override;
    void SetMasterGain(float Gain) override;
    void Update(double DeltaSeconds) override;
    bool BeginCapture(int32& OutNumChannels, int32& OutSampleRate) override;
    void RenderCapture(std::span<int16> Out) override;
    void EndCapture() override;

private:
    void Use(int32 C) const;
    [[nodiscard]] bool IsLive(int32 C) const { return Contexts[C].Context != nullptr; }
    // The context whose copy of the voice decides its state.
    [[nodiscard]] int32 AuthorityOf(const FALVoice& Voice) const
    {
        return IsLive(LoopbackContext) && Voice.Sources[LoopbackContext] ? LoopbackContext : OutputContext;
    }
    ALuint GetBuffer(int32 C, const std::shared_ptr<const FSoundData>& Sound);
    ALuint MakeSource(int32 C, FALVoice& Voice, double Offset);
    void DeleteSource(int32 C, FALVoice& Voice);
    void DeleteSources(FALVoice& Voice);
    // Takes the played buffers off a streamed voice's queue and queues the next ones. False when
    // OpenAL refuses a buffer.
    bool Refill(int32 C, FALVoice& Voice);
    // Refills every stream of the context and restarts one the output played dry.
    void RefillStreams(int32 C);
    // Frames of the sound (with the mixer's fraction) where a streamed source is; ahead: the
    // queued frames not yet played.
    double StreamPosition(const FALVoice& Voice, int32 C, double* OutAhead = nullptr) const;
    // Output frames the context can render before a stream reaches the end of its queue.
    [[nodiscard]] int64 StreamableFrames(int32 C) const;
    // Renders Frames of a loopback context's mix, refilling the streams as it goes.
    void RenderMix(int32 C, int16* Out, int64 Frames);
    [[nodiscard]] bool IsFinishedIn(const FALVoice& Voice, int32 C, ALint State) const;
    void ReleaseContext(int32 C);
    void SweepBuffers();
    [[nodiscard]] ALint GetState(const FALVoice& Voice) const;
    [[nodiscard]] double TimeIn(const FALVoice& Voice, int32 C) const;
    template <typename F>
    void ForEachSource(uint32 Key, F&& Apply);

    std::array<FALContext, NumContexts> Contexts;
    mutable int32 Current = -1;
    std::unordered_map<uint32, FALVoice> Voices;
    uint32 NextKey = 1;
    float MasterGain = 1.0f;
    int32 FramesSinceSweep = 0;

    bool LoadLoopbackFunctions();
    ALCdevice* OpenLoopback(ALCcontext*& OutContext);
    void LoadOffsetFunctions();

    LPALCLOOPBACKOPENDEVICESOFT LoopbackOpen = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT IsFormatSupported = nullptr;
    LPALCRENDERSAMPLESSOFT RenderSamples = nullptr;
    // Sample offsets with their fraction (AL_SOFT_source_latency); whole frames without it.
    LPALSOURCEDSOFT SourceDouble = nullptr;
    LPALGETSOURCEDSOFT GetSourceDouble = nullptr;

    int64 StreamAboveBytes = OpenALStreamAboveBytes;

    bool bOutputIsLoopback = false;   // rendering in game time
    bool bCaptureFromOutput = false;  // recording keeps what the output renders
    double OutputSeconds = 0.0;
    int64 OutputFrames = 0;
    std::vector<int16> Scratch;
};

bool FOpenALAudioBackend::LoadLoopbackFunctions()
{
    if (RenderSamples)
        return true;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
    {
        UE_LOG(LogAudio, Warning, "OpenAL: no loopback rendering (ALC_SOFT_loopback)");
        return false;
    }
    LoopbackOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    IsFormatSupported =
        reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    RenderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!LoopbackOpen || !IsFormatSupported || !RenderSamples)
    {
        UE_LOG(LogAudio, Warning, "OpenAL: loopback functions missing");
        RenderSamples = nullptr;
        return false;
    }
    return true;
}

ALCdevice* FOpenALAudioBackend::OpenLoopback(ALCcontext*& OutContext)
{
    OutContext = nullptr;
    if (!LoadLoopbackFunctions())
        return nullptr;
    ALCdevice* Device = LoopbackOpen(nullptr);
    if (!Device)
    {
        UE_LOG(LogAudio, Warning, "OpenAL: cannot open a loopback device");
        return nullptr;
    }
    if (!IsFormatSupported(Device, CaptureRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT))
    {
        UE_LOG(LogAudio, Warning, "OpenAL: loopback cannot render 16-bit stereo at %d Hz", CaptureRate);
        alcCloseDevice(Device);
        return nullptr;
    }
    const ALCint Attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, CaptureRate, ALC_MAX_AUXILIARY_SENDS, 0, 0};
    OutContext = alcCreateContext(Device, Attributes);
    if (!OutContext)
    {
        UE_LOG(LogAudio, Warning, "OpenAL: cannot create a loopback context");
        alcCloseDevice(Device);
        return nullptr;
    }
    return Device;
}

void FOpenALAudioBackend::LoadOffsetFunctions()
{
    if (!alIsExtensionPresent("AL_SOFT_source_latency"))
        return;
    SourceDouble = reinterpret_cast<LPALSOURCEDSOFT>(alGetProcAddress("alSourcedSOFT"));
    GetSourceDouble = reinterpret_cast<LPALGETSOURCEDSOFT>(alGetProcAddress("alGetSourcedSOFT"));
    if (!SourceDouble || !GetSourceDouble)
    {
        SourceDouble = nullptr;
        GetSourceDouble = nullptr;
    }
}

std::unique_ptr<FOpenALAudioBackend> FOpenALAudioBackend::Create(bool bRenderInGameTime, int64 StreamAboveBytes)
{
    if (bRenderInGameTime)
    {
        auto Backend = std::unique_ptr<FOpenALAudioBackend>(new FOpenALAudioBackend());
        Backend->StreamAboveBytes = StreamAboveBytes;
        ALCcontext* Context = nullptr;
        ALCdevice* Device = Backend->OpenLoopback(Context);
        if (!Device)
            return nullptr;
        Backend->Contexts[OutputContext].Device = Device;
        Backend->Contexts[OutputContext].Context = Context;
        Backend->bOutputIsLoopback = true;
        Backend->Use(OutputContext);
        Backend->LoadOffsetFunctions();
        alDistanceModel(AL_NONE);
        UE_LOG(LogAudio, Log, "OpenAL: mixing in memory by game time, %d Hz", CaptureRate);
        return Backend;
    }

    ALCdevice* Device = alcOpenDevice(nullptr);
    if (!Device)
    {
        UE_LOG(LogAudio, Log, "OpenAL: no output device opens");
        return nullptr;
    }
    ALCcontext* Context = alcCreateContext(Device, NoSends);
    if (!Context || !alcMakeContextCurrent(Context))
    {
        UE_LOG(LogAudio, Warning, "OpenAL: cannot create a context on %s", alcGetString(Device, ALC_DEVICE_SPECIFIER));
        if (Context)
            alcDestroyContext(Context);
        alcCloseDevice(Device);
        return nullptr;
    }
    alDistanceModel(AL_NONE);
    UE_LOG(LogAudio, Log, "OpenAL: output on %s", alcGetString(Device, ALC_DEVICE_SPECIFIER));

    auto Backend = std::unique_ptr<FOpenALAudioBackend>(new FOpenALAudioBackend());
    Backend->StreamAboveBytes = StreamAboveBytes;
    Backend->Contexts[OutputContext].Device = Device;
    Backend->Contexts[OutputContext].Context = Context;
    Backend->Current = OutputContext;
    Backend->LoadOffsetFunctions();
    return Backend;
}

FOpenALAudioBackend::~FOpenALAudioBackend()
{
    for (auto& [Key, Voice] : Voices)
        DeleteSources(Voice);
    Voices.clear();
    ReleaseContext(LoopbackContext);
    ReleaseContext(OutputContext);
}

void FOpenALAudioBackend::Use(int32 C) const
{
    if (Current != C)
    {
        alcMakeContextCurrent(Contexts[C].Context);
        Current = C;
    }
}

ALuint FOpenALAudioBackend::GetBuffer(int32 C, const std::shared_ptr<const FSoundData>& Sound)
{
    FALContext& Ctx = Contexts[C];
    auto It = Ctx.Buffers.find(Sound.get());
    if (It != Ctx.Buffers.end())
    {
        if (It->second.Sound.lock() == Sound)
            return It->second.Id;
        // Another sound now lives at this address; the old buffer is unused.
        alDeleteBuffers(1, &It->second.Id);
        Ctx.Buffers.erase(It);
    }
    alGetError();
    ALuint Id = 0;
    alGenBuffers(1, &Id);
    const ALenum Format = Sound->NumChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    const std::span<const int16> Samples = Sound->GetSamples();
    alBufferData(Id, Format, Samples.data(), ALsizei(Samples.size_bytes()), Sound->SampleRate);
    if (alGetError() != AL_NO_ERROR)
    {
        UE_LOG(LogAudio, Warning, "OpenAL: cannot make a buffer for %s", Sound->SourcePath.c_str());
        if (Id)
            alDeleteBuffers(1, &Id);
        return 0;
    }
    // OpenAL keeps its own copy: the file's pages just read need not stay with the process.
    if (Sound->File)
        Sound->File->ReleaseResident();
    Ctx.Buffers.emplace(Sound.get(), FALContext::FBuffer{Sound, Id});
    return Id;
}

ALuint FOpenALAudioBackend::MakeSource(int32 C, FALVoice& Voice, double Offset)
{
    Use(C);
    const ALuint Buffer = Voice.bStreamed ? 0 : GetBuffer(C, Voice.Desc.Sound);
    if (!Voice.bStreamed && !Buffer)
        return 0;
    alGetError();
    ALuint Source = 0;
    alGenSources(1, &Source);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    if (!Voice.bStreamed)
        alSourcei(Source, AL_BUFFER, ALint(Buffer));
    // A stream loops by queueing the sound's start after its end.
    alSourcei(Source, AL_LOOPING, Voice.Desc.bLooping && !Voice.bStreamed ? AL_TRUE : AL_FALSE);
    alSourcei(Source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(Source, AL_GAIN, Voice.Desc.Gain);
    alSourcef(Source, AL_PITCH, Voice.Desc.Pitch);
    SetSourcePan(Source, Voice.Desc.Pan);
    if (!Voice.bStreamed)
    {
        if (Offset > 0.0)
            alSourcef(Source, AL_SEC_OFFSET, float(Offset));
    }
    else
    {
        // The queue starts at the buffer that holds the offset, and the source at the offset's
        // frame within it: the frame and fraction OpenAL makes of the same offset in one buffer.
        const FSoundData& Sound = *Voice.Desc.Sound;
        const double Frame = Offset > 0.0 ? double(float(Offset)) * double(Sound.SampleRate) : 0.0;
        const int64 Whole = std::clamp<int64>(int64(Frame), 0, Sound.GetNumFrames() - 1);
        FALStream& Stream = Voice.Streams[C];
        Stream = FALStream{};
        const int64 First = Whole - Whole % Voice.BufferFrames;
        Stream.Next = First;
        Voice.Sources[C] = Source;
        if (!Refill(C, Voice))
        {
            DeleteSource(C, Voice);
            return 0;
        }
        if (Offset > 0.0)
        {
            if (SourceDouble)
                SourceDouble(Source, AL_SEC_OFFSET, SecondsInQueue(Frame, First, Sound.SampleRate));
            else
                alSourcei(Source, AL_SAMPLE_OFFSET, ALint(Whole - First));
        }
    }
    if (alGetError() != AL_NO_ERROR)
    {
        Voice.Sources[C] = Source;
        DeleteSource(C, Voice);
        return 0;
    }
    return Source;
}

void FOpenALAudioBackend::DeleteSource(int32 C, FALVoice& Voice)
{
    if (!Voice.Sources[C])
        return;
    Use(C);
    alSourceStop(Voice.Sources[C]);
    alDeleteSources(1, &Voice.Sources[C]);
    Voice.Sources[C] = 0;
    // A deleted source lets go of its queue, so its buffers can go too.
    FALStream& Stream = Voice.Streams[C];
    for (const FALStream::FQueued& Queued : Stream.Queued)
        alDeleteBuffers(1, &Queued.Id);
    if (!Stream.Spare.empty())
        alDeleteBuffers(ALsizei(Stream.Spare.size()), Stream.Spare.data());
    Stream = FALStream{};
}

void FOpenALAudioBackend::DeleteSources(FALVoice& Voice)
{
    for (int32 C = 0; C < NumContexts; ++C)
        if (IsLive(C))
            DeleteSource(C, Voice);
}

bool FOpenALAudioBackend::Refill(int32 C, FALVoice& Voice)
{
    const ALuint Source = Voice.Sources[C];
    FALStream& Stream = Voice.Streams[C];
    Use(C);
    ALint Processed = 0;
    alGetSourcei(Source, AL_BUFFERS_PROCESSED, &Processed);
    for (; Processed > 0 && !Stream.Queued.empty(); --Processed)
    {
        ALuint Id = 0;
        alSourceUnqueueBuffers(Source, 1, &Id);
        Stream.Queued.pop_front();
        Stream.Spare.push_back(Id);
    }

    const FSoundData& Sound = *Voice.Desc.Sound;
    const int64 NumFrames = Sound.GetNumFrames();
    const std::span<const int16> Samples = Sound.GetSamples();
    const ALenum Format = Sound.NumChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    bool bRead = false;
    bool bOk = true;
    alGetError();
    while (Stream.Queued.size() < StreamBuffers && !Stream.bEndQueued)
    {
        if (Stream.Next >= NumFrames)
            Stream.Next = 0;   // only a loop gets here
        const int64 Frames = std::min(Voice.BufferFrames - Stream.Next % Voice.BufferFrames, NumFrames - Stream.Next);
        ALuint Id = 0;
        if (!Stream.Spare.empty())
        {
            Id = Stream.Spare.back();
            Stream.Spare.pop_back();
        }
        else
            alGenBuffers(1, &Id);
        alBufferData(Id, Format, Samples.data() + Stream.Next * Sound.NumChannels,
                     ALsizei(Frames * Sound.NumChannels * ALsizei(sizeof(int16))), Sound.SampleRate);
        if (Id)
            alSourceQueueBuffers(Source, 1, &Id);
        if (alGetError() != AL_NO_ERROR)
        {
            UE_LOG(LogAudio, Warning, "OpenAL: cannot queue more of %s", Sound.SourcePath.c_str());
            if (Id)
                alDeleteBuffers(1, &Id);
            Stream.bEndQueued = true;   // it plays out what it has
            bOk = false;
            break;
        }
        bRead = true;
        Stream.Queued.push_back(FALStream::FQueued{Id, Stream.Next, Frames});
        Stream.Next += Frames;
        Stream.bEndQueued = !Voice.Desc.bLooping && Stream.Next >= NumFrames;
    }
    // The pages just copied need not stay with the process; the next buffer reads its own.
    if (bRead && Sound.File)
        Sound.File->ReleaseResident();
    return bOk;
}

void FOpenALAudioBackend::RefillStreams(int32 C)
{
    for (auto& [Key, Voice] : Voices)
    {
        if (!Voice.bStreamed || !Voice.Sources[C])
            continue;
        FALStream& Stream = Voice.Streams[C];
        Use(C);
        ALint State = AL_STOPPED;
        alGetSourcei(Voice.Sources[C], AL_SOURCE_STATE, &State);
        if (State != AL_STOPPED || Stream.bEndQueued)
        {
            Refill(C, Voice);
            continue;
        }
        if (Voice.bPendingPlay || Voice.Desc.bPaused)
            continue;   // goes on once it may play again
        // The game stalled for longer than the queue lasts: go on from where the stream got to,
        // with the stall's gap. Everything queued was played, so it all comes off first.
        if (!Stream.bRanDry)
            UE_LOG(LogAudio, Log, "OpenAL: %s played all it had queued; the frame came too late", Voice.Desc.Sound->SourcePath.c_str());
        Stream.bRanDry = true;
        ALint Queued = 0;
        alGetSourcei(Voice.Sources[C], AL_BUFFERS_QUEUED, &Queued);
        for (; Queued > 0; --Queued)
        {
            ALuint Id = 0;
            alSourceUnqueueBuffers(Voice.Sources[C], 1, &Id);
            Stream.Spare.push_back(Id);
        }
        Stream.Queued.clear();
        Refill(C, Voice);
        alSourcePlay(Voice.Sources[C]);
    }
}

double FOpenALAudioBackend::StreamPosition(const FALVoice& Voice, int32 C, double* OutAhead) const
{
    const FALStream& Stream = Voice.Streams[C];
    Use(C);
    double Offset = 0.0;
    if (GetSourceDouble)
        GetSourceDouble(Voice.Sources[C], AL_SAMPLE_OFFSET, &Offset);
    else
    {
        ALint Whole = 0;
        alGetSourcei(Voice.Sources[C], AL_SAMPLE_OFFSET, &Whole);
        Offset = Whole;
    }
    // The offset counts from the head of the queue, played buffers still on it included.
    double Ahead = -Offset;
    double Position = double(Stream.Next);
    bool bFound = false;
    for (const FALStream::FQueued& Queued : Stream.Queued)
    {
        Ahead += double(Queued.Frames);
        if (!bFound && Offset < double(Queued.Frames))
        {
            Position = double(Queued.Start) + Offset;
            bFound = true;
        }
        else if (!bFound)
            Offset -= double(Queued.Frames);
    }
    if (OutAhead)
        *OutAhead = std::max(0.0, Ahead);
    return Position;
}

int64 FOpenALAudioBackend::StreamableFrames(int32 C) const
{
    int64 Most = std::numeric_limits<int64>::max();
    for (const auto& [Key, Voice] : Voices)
    {
        if (!Voice.bStreamed || !Voice.Sources[C] || Voice.Streams[C].bEndQueued)
            continue;
        ALint State = AL_STOPPED;
        Use(C);
        alGetSourcei(Voice.Sources[C], AL_SOURCE_STATE, &State);
        if (State != AL_PLAYING)
            continue;
        double Ahead = 0.0;
        StreamPosition(Voice, C, &Ahead);
        const double Rate = double(Voice.Desc.Sound->SampleRate) * std::max(0.01f, Voice.Desc.Pitch);
        Most = std::min(Most, int64((Ahead - double(StreamMargin)) * CaptureRate / Rate));
    }
    return std::max<int64>(Most, 64);
}

void FOpenALAudioBackend::RenderMix(int32 C, int16* Out, int64 Frames)
{
    while (Frames > 0)
    {
        RefillStreams(C);
        // OpenAL Soft mixes a render call in pieces of MixPieceFrames from its start, and a
        // shorter piece rounds a little differently: a call is cut only where a piece ends.
        int64 Step = std::min(Frames, StreamableFrames(C));
        if (Step < Frames && Step >= MixPieceFrames)
            Step -= Step % MixPieceFrames;
        RenderSamples(Contexts[C].Device, Out, ALCsizei(Step));
        Out += Step * 2;
        Frames -= Step;
    }
}

bool FOpenALAudioBackend::IsFinishedIn(const FALVoice& Voice, int32 C, ALint State) const
{
    // A stream that stopped with more to come ran dry and is restarted at the next refill.
    return State == AL_STOPPED && (!Voice.bStreamed || Voice.Streams[C].bEndQueued);
}

void FOpenALAudioBackend::ReleaseContext(int32 C)
{
    FALContext& Ctx = Contexts[C];
    if (!Ctx.Context)
        return;
    Use(C);
    for (auto& [Key, Voice] : Voices)
        DeleteSource(C, Voice);
    for (auto& [Sound, Buffer] : Ctx.Buffers)
        alDeleteBuffers(1, &Buffer.Id);
    Ctx.Buffers.clear();
    alcMakeContextCurrent(nullptr);
    Current = -1;
    alcDestroyContext(Ctx.Context);
    alcCloseDevice(Ctx.Device);
    Ctx = FALContext{};
    if (C != OutputContext && IsLive(OutputContext))
        Use(OutputContext);
}

void FOpenALAudioBackend::SweepBuffers()
{
    // A buffer is OpenAL's own copy of the samples, so it goes once no voice plays it, even while
    // the sound itself stays loaded: the preload keeps every effect and voice for the whole game,
    // and each one played would otherwise stay copied. A sound played again is copied again from
    // its samples, which are the same.
    std::unordered_set<const FSoundData*> Playing;
    for (int32 C = 0; C < NumContexts; ++C)
    {
        if (!IsLive(C))
            continue;
        Use(C);
        Playing.clear();
        for (const auto& [Key, Voice] : Voices)
            if (Voice.Sources[C])
                Playing.insert(Voice.Desc.Sound.get());
        for (auto It = Contexts[C].Buffers.begin(); It != Contexts[C].Buffers.end();)
        {
            if (It->second.Sound.expired() || !Playing.contains(It->first))
            {
                alDeleteBuffers(1, &It->second.Id);
                It = Contexts[C].Buffers.erase(It);
            }
            else
                ++It;
        }
    }
}

uint32 FOpenALAudioBackend::StartVoice(const FBackendVoiceDesc& Desc)
{
    if (!Desc.Sound || !Desc.Sound->IsValid())
        return 0;
    FALVoice Voice;
    Voice.Desc = Desc;
    Voice.Duration = Desc.Sound->GetDuration();
    double Offset = std::max(0.0, Desc.StartTime);
    if (Desc.bLooping)
        Offset = std::fmod(Offset, Voice.Duration);
    Voice.Desc.StartTime = Offset;
    Voice.bPastEnd = !Desc.bLooping && Offset >= Voice.Duration;
    Voice.bStreamed = int64(Desc.Sound->GetSamples().size_bytes()) > StreamAboveBytes;
    Voice.BufferFrames = std::max<int64>(Desc.Sound->SampleRate / StreamBuffersPerSecond, 256);

    if (!Voice.bPastEnd)
        for (int32 C = 0; C < NumContexts; ++C)
        {
            if (!IsLive(C))
                continue;
            Voice.Sources[C] = MakeSource(C, Voice, Offset);
            if (!Voice.Sources[C])
            {
                DeleteSources(Voice);
                return 0;
            }
        }

    const uint32 Key = NextKey++;
    if (NextKey == 0)
        NextKey = 1;
    Voices.emplace(Key, std::move(Voice));
    return Key;
}

void FOpenALAudioBackend::StopVoice(uint32 Key)
{
    auto It = Voices.find(Key);
    if (It == Voices.end())
        return;
    DeleteSources(It->second);
    Voices.erase(It);
}

template <typename F>
void FOpenALAudioBackend::ForEachSource(uint32 Key, F&& Apply)
{
    auto It = Voices.find(Key);
    if (It == Voices.end())
        return;
    for (int32 C = 0; C < NumContexts; ++C)
        if (It->second.Sources[C])
        {
            Use(C);
            Apply(It->second, It->second.Sources[C]);
        }
}

void FOpenALAudioBackend::SetVoiceGain(uint32 Key, float Gain)
{
    if (auto It = Voices.find(Key); It != Voices.end())
        It->second.Desc.Gain = Gain;
    ForEachSource(Key, [Gain](FALVoice&, ALuint Source) { alSourcef(Source, AL_GAIN, Gain); });
}

void FOpenALAudioBackend::SetVoicePitch(uint32 Key, float Pitch)
{
    if (auto It = Voices.find(Key); It != Voices.end())
        It->second.Desc.Pitch = Pitch;
    ForEachSource(Key, [Pitch](FALVoice&, ALuint Source) { alSourcef(Source, AL_PITCH, Pitch); });
}

void FOpenALAudioBackend::SetVoicePan(uint32 Key, const FVector& Direction)
{
    if (auto It = Voices.find(Key); It != Voices.end())
        It->second.Desc.Pan = Direction;
    ForEachSource(Key, [&Direction](FALVoice&, ALuint Source) { SetSourcePan(Source, Direction); });
}

void FOpenALAudioBackend::SetVoicePaused(uint32 Key, bool bPaused)
{
    auto It = Voices.find(Key);
    if (It == Voices.end() || It->second.Desc.bPaused == bPaused)
        return;
    It->second.Desc.bPaused = bPaused;
    if (It->second.bPendingPlay)
        return;   // Update plays it, or leaves it waiting
    ForEachSource(Key, [bPaused](FALVoice&, ALuint Source) {
        ALint State = AL_STOPPED;
        alGetSourcei(Source, AL_SOURCE_STATE, &State);
        if (bPaused && State == AL_PLAYING)
            alSourcePause(Source);
        else if (!bPaused && (State == AL_PAUSED || State == AL_INITIAL))
            alSourcePlay(Source);   // never on a stopped source: that would restart it
    });
}

ALint FOpenALAudioBackend::GetState(const FALVoice& Voice) const
{
    const int32 C = AuthorityOf(Voice);
    if (!Voice.Sources[C])
        return AL_STOPPED;
    Use(C);
    ALint State = AL_STOPPED;
    alGetSourcei(Voice.Sources[C], AL_SOURCE_STATE, &State);
    return State;
}

bool FOpenALAudioBackend::IsVoiceDone(uint32 Key) const
{
    auto It = Voices.find(Key);
    if (It == Voices.end())
        return true;
    const FALVoice& Voice = It->second;
    if (Voice.bPendingPlay)
        return false;
    return Voice.bPastEnd || IsFinishedIn(Voice, AuthorityOf(Voice), GetState(Voice));
}

double FOpenALAudioBackend::TimeIn(const FALVoice& Voice, int32 C) const
{
    if (Voice.bPastEnd)
        return Voice.Duration;
    if (Voice.bPendingPlay || !Voice.Sources[C])
        return Voice.Desc.StartTime;
    Use(C);
    ALint State = AL_STOPPED;
    alGetSourcei(Voice.Sources[C], AL_SOURCE_STATE, &State);
    if (State == AL_INITIAL)
        return Voice.Desc.StartTime;
    if (IsFinishedIn(Voice, C, State))
        return Voice.Duration;
    if (Voice.bStreamed)
    {
        // Ran dry, it goes on from where its queue ends.
        const double Frame = State == AL_STOPPED ? double(Voice.Streams[C].Next % Voice.Desc.Sound->GetNumFrames())
                                                 : StreamPosition(Voice, C);
        return Frame / double(Voice.Desc.Sound->SampleRate);
    }
    ALfloat Seconds = 0.0f;
    alGetSourcef(Voice.Sources[C], AL_SEC_OFFSET, &Seconds);
    return Seconds;
}

double FOpenALAudioBackend::GetVoiceTime(uint32 Key) const
{
    auto It = Voices.find(Key);
    return It == Voices.end() ? 0.0 : TimeIn(It->second, AuthorityOf(It->second));
}

void FOpenALAudioBackend::SetMasterGain(float Gain)
{
    MasterGain = Gain;
    for (int32 C = 0; C < NumContexts; ++C)
        if (IsLive(C))
        {
            Use(C);
            alListenerf(AL_GAIN, Gain);
        }
}

void FOpenALAudioBackend::Update(double DeltaSeconds)
{
    for (auto& [Key, Voice] : Voices)
    {
        if (!Voice.bPendingPlay)
            continue;
        Voice.bPendingPlay = false;
        if (Voice.Desc.bPaused)
            continue;
        for (int32 C = 0; C < NumContexts; ++C)
            if (Voice.Sources[C])
            {
                Use(C);
                alSourcePlay(Voice.Sources[C]);
            }
    }
    // The output device plays on its own clock; a loopback one refills as it renders.
    if (!bOutputIsLoopback)
        RefillStreams(OutputContext);
    if (++FramesSinceSweep >= 120)
    {
        FramesSinceSweep = 0;
        SweepBuffers();
    }

    // Rendering in game time: this frame's share of the mix, dropped unless recorded (then
    // RenderCapture renders it instead, so the voices advance once).
    OutputSeconds += std::max(0.0, DeltaSeconds);
    const int64 Target = std::llround(OutputSeconds * CaptureRate);
    if (bOutputIsLoopback && !bCaptureFromOutput && Target > OutputFrames)
    {
        Scratch.resize(size_t(Target - OutputFrames) * 2);
        RenderMix(OutputContext, Scratch.data(), Target - OutputFrames);
    }
    OutputFrames = Target;
}

bool FOpenALAudioBackend::BeginCapture(int32& OutNumChannels, int32& OutSampleRate)
{
    if (IsLive(LoopbackContext) || bCaptureFromOutput)
        return false;
    OutNumChannels = 2;
    OutSampleRate = CaptureRate;
    if (bOutputIsLoopback)
    {
        bCaptureFromOutput = true;
        return true;
    }
    ALCcontext* Context = nullptr;
    ALCdevice* Device = OpenLoopback(Context);
    if (!Device)
        return false;
    Contexts[LoopbackContext].Device = Device;
    Contexts[LoopbackContext].Context = Context;
    Current = -1;
    Use(LoopbackContext);
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, MasterGain);

    // Mirror what plays now, from where the output has got to.
    for (auto& [Key, Voice] : Voices)
    {
        if (Voice.bPastEnd || !Voice.Sources[OutputContext])
            continue;
        const ALint State = Voice.bPendingPlay ? AL_INITIAL : GetState(Voice);
        const bool bWasPlaying = State == AL_PLAYING || (State == AL_STOPPED && !Voice.Desc.bPaused);
        const bool bStopped = IsFinishedIn(Voice, OutputContext, State);
        if (bStopped)
            continue;
        const double Offset = TimeIn(Voice, OutputContext);
        Voice.Sources[LoopbackContext] = MakeSource(LoopbackContext, Voice, Offset);
        if (Voice.Sources[LoopbackContext] && bWasPlaying)
        {
            Use(LoopbackContext);
            alSourcePlay(Voice.Sources[LoopbackContext]);
        }
    }
    return true;
}

void FOpenALAudioBackend::RenderCapture(std::span<int16> Out)
{
    const int32 C = bCaptureFromOutput ? OutputContext : LoopbackContext;
    if (!IsLive(C) || !RenderSamples)
    {
        std::fill(Out.begin(), Out.end(), int16(0));
        return;
    }
    RenderMix(C, Out.data(), int64(Out.size() / 2));
}

void FOpenALAudioBackend::EndCapture()
{
    bCaptureFromOutput = false;
    ReleaseContext(LoopbackContext);
}
}

std::unique_ptr<IAudioBackend> CreateOpenALAudioBackend(bool bRenderInGameTime, int64 StreamAboveBytes)
{
    return FOpenALAudioBackend::Create(bRenderInGameTime, StreamAboveBytes);
}
