// The OpenAL Soft back end. All OpenAL use of the engine is in this file.
//
// Voices play on the default output device. While the mix is recorded, a second, loopback
// device (ALC_SOFT_loopback) mirrors every voice and is rendered into memory by the frame's
// delta, so the recording follows game time whatever the output does; during that time the
// loopback copy is what decides when a voice has ended.
// Rendering in game time, the "output" is itself a loopback device rendered (and dropped) by
// each Update's delta; a recording then simply keeps what it renders.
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

struct FALVoice
{
    FBackendVoiceDesc Desc;
    double Duration = 0.0;
    std::array<ALuint, NumContexts> Sources{};
    bool bPendingPlay = true;   // made this frame; played at the next Update
    bool bPastEnd = false;      // a one-shot asked to start beyond its end: no source, ends at once
};

void SetSourcePan(ALuint Source, const FVector& Pan)
{
    alSource3f(Source, AL_POSITION, float(Pan.Y), float(Pan.Z), float(-Pan.X));
}

class FOpenALAudioBackend final : public IAudioBackend
{
public:
    static std::unique_ptr<FOpenALAudioBackend> Create(bool bRenderInGameTime);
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
    ALuint MakeSource(int32 C, const FALVoice& Voice, double Offset);
    void DeleteSources(FALVoice& Voice);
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

    LPALCLOOPBACKOPENDEVICESOFT LoopbackOpen = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT IsFormatSupported = nullptr;
    LPALCRENDERSAMPLESSOFT RenderSamples = nullptr;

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

std::unique_ptr<FOpenALAudioBackend> FOpenALAudioBackend::Create(bool bRenderInGameTime)
{
    if (bRenderInGameTime)
    {
        auto Backend = std::unique_ptr<FOpenALAudioBackend>(new FOpenALAudioBackend());
        ALCcontext* Context = nullptr;
        ALCdevice* Device = Backend->OpenLoopback(Context);
        if (!Device)
            return nullptr;
        Backend->Contexts[OutputContext].Device = Device;
        Backend->Contexts[OutputContext].Context = Context;
        Backend->bOutputIsLoopback = true;
        Backend->Use(OutputContext);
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
    Backend->Contexts[OutputContext].Device = Device;
    Backend->Contexts[OutputContext].Context = Context;
    Backend->Current = OutputContext;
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

ALuint FOpenALAudioBackend::MakeSource(int32 C, const FALVoice& Voice, double Offset)
{
    Use(C);
    const ALuint Buffer = GetBuffer(C, Voice.Desc.Sound);
    if (!Buffer)
        return 0;
    alGetError();
    ALuint Source = 0;
    alGenSources(1, &Source);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    alSourcei(Source, AL_BUFFER, ALint(Buffer));
    alSourcei(Source, AL_LOOPING, Voice.Desc.bLooping ? AL_TRUE : AL_FALSE);
    alSourcei(Source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(Source, AL_GAIN, Voice.Desc.Gain);
    alSourcef(Source, AL_PITCH, Voice.Desc.Pitch);
    SetSourcePan(Source, Voice.Desc.Pan);
    if (Offset > 0.0)
        alSourcef(Source, AL_SEC_OFFSET, float(Offset));
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteSources(1, &Source);
        return 0;
    }
    return Source;
}

void FOpenALAudioBackend::DeleteSources(FALVoice& Voice)
{
    for (int32 C = 0; C < NumContexts; ++C)
        if (Voice.Sources[C] && IsLive(C))
        {
            Use(C);
            alSourceStop(Voice.Sources[C]);
            alDeleteSources(1, &Voice.Sources[C]);
            Voice.Sources[C] = 0;
        }
}

void FOpenALAudioBackend::ReleaseContext(int32 C)
{
    FALContext& Ctx = Contexts[C];
    if (!Ctx.Context)
        return;
    Use(C);
    for (auto& [Key, Voice] : Voices)
        if (Voice.Sources[C])
        {
            alSourceStop(Voice.Sources[C]);
            alDeleteSources(1, &Voice.Sources[C]);
            Voice.Sources[C] = 0;
        }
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
    return Voice.bPastEnd || GetState(Voice) == AL_STOPPED;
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
    if (State == AL_STOPPED)
        return Voice.Duration;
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
        RenderSamples(Contexts[OutputContext].Device, Scratch.data(), ALCsizei(Target - OutputFrames));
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
        const bool bWasPlaying = !Voice.bPendingPlay && GetState(Voice) == AL_PLAYING;
        const bool bStopped = !Voice.bPendingPlay && GetState(Voice) == AL_STOPPED;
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
    RenderSamples(Contexts[C].Device, Out.data(), ALCsizei(Out.size() / 2));
}

void FOpenALAudioBackend::EndCapture()
{
    bCaptureFromOutput = false;
    ReleaseContext(LoopbackContext);
}
}

std::unique_ptr<IAudioBackend> CreateOpenALAudioBackend(bool bRenderInGameTime)
{
    return FOpenALAudioBackend::Create(bRenderInGameTime);
}
