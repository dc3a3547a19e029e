/*
 * Mixes game sounds on top of an IAudioBackend: volume, fades, distance loudness, panning and
 * pause are worked out here, and the back end only receives the resulting numbers. Play fills a
 * slot in Voices and returns a handle made of slot and serial, which Find checks on later calls.
 * Setters change the slot and PushParams forwards what differs from the last sent values. Ending a
 * voice silences it at once, but its slot and finished callback wait for Update, which must run
 * once per frame. Update also moves fades on, drives the back end and writes the recording.
 */
#include "Audio/AudioDevice.h"

#include "Audio/AudioLog.h"

#include <algorithm>
#include <cmath>

namespace
{
// The lower bound keeps the rate above zero, as the back end requires, even when a caller passes 0
// or a negative pitch.
constexpr float MinPitch = 0.01f;
constexpr float MaxPitch = 8.0f;
// Below this distance a spatial sound is centred rather than panned.
constexpr double CentreDistance = 1.0;

float ClampGain(float Gain)
{
    return std::clamp(Gain, 0.0f, 1.0f);
}
}

// One slot of the voice table. It is free while bInUse is false, live while only bInUse is set,
// and ended but awaiting Update while bEnded is set too. Slots are reused, so a reset has to carry
// Serial over.
struct FAudioDevice::FVoice
{
    uint32 Serial = 1;
    bool bInUse = false;
    bool bEnded = false;     // stopped, finished callback not yet delivered
    bool bHeld = false;      // held by the game pause
    std::shared_ptr<const FSoundData> Sound;
    FAudioPlayParams Params;
    uint32 BackendKey = 0;
    FFinishedCallback OnFinished;

    float Volume = 1.0f;
    float Pitch = 1.0f;
    // The fade's own factor, kept apart from Volume so that SetVolume during a fade neither
    // disturbs the fade nor is overwritten by it.
    float Level = 1.0f;
    float FadeFrom = 1.0f;
    float FadeTarget = 1.0f;
    double FadeElapsed = 0.0;
    double FadeDuration = 0.0;
    bool bFading = false;
    bool bStopAtFadeEnd = false;

    // A sound that is not spatial keeps these defaults, so it plays centred with no distance loss.
    float Attenuation = 1.0f;
    FVector Pan = FVector(0.0, 0.0, 0.0);

    // What the back end was last given, so unchanged values are not sent again.
    float SentGain = -1.0f;
    float SentPitch = -1.0f;
    FVector SentPan = FVector(0.0, 0.0, 0.0);
    bool bSentHeld = false;

    // Only the product is capped, so a Volume above 1 can make up for distance: 2.0 * 1.0 * 0.25
    // gives 0.5, while 2.0 at full level and attenuation gives 1.0.
    [[nodiscard]] float GetGain() const { return ClampGain(Volume * Level * Attenuation); }
};

FAudioDevice::FAudioDevice(const FAudioDeviceSettings& InSettings)
    : Settings(InSettings)
{
    if (!Settings.bNullBackend)
    {
        Backend = CreateOpenALAudioBackend(Settings.bRenderInGameTime);
        if (!Backend)
            UE_LOG(LogAudio, Display, "No audio output device opened; sound is off (null back end)");
    }
    // Reached when the null back end was asked for and when no output opened. The other methods
    // use Backend without checking it.
    if (!Backend)
        Backend = CreateNullAudioBackend();
    UE_LOG(LogAudio, Log, "Audio device: %s back end", Backend->GetName());
}

FAudioDevice::FAudioDevice(std::unique_ptr<IAudioBackend> InBackend, const FAudioDeviceSettings& InSettings)
    : Backend(std::move(InBackend))
    , Settings(InSettings)
{
    if (!Backend)
        Backend = CreateNullAudioBackend();
}

// The recording is closed first because StopRecording still needs the back end. Finished callbacks
// that are still waiting are dropped without being called.
FAudioDevice::~FAudioDevice()
{
    if (IsRecording())
        StopRecording();
    for (FVoice& Voice : Voices)
        if (Voice.bInUse && Voice.BackendKey)
            Backend->StopVoice(Voice.BackendKey);
    Voices.clear();
    Backend.reset();
}

const char* FAudioDevice::GetBackendName() const
{
    return Backend->GetName();
}

bool FAudioDevice::IsNullBackend() const
{
    return Backend->IsNull();
}

// ---- Voices --------------------------------------------------------------------------------------

FAudioVoiceHandle FAudioDevice::Play(const std::shared_ptr<const FSoundData>& Sound, const FAudioPlayParams& Params)
{
    if (!Sound || !Sound->IsValid())
    {
        UE_LOG(LogAudio, Warning, "Play: no usable sound (%s)", Sound ? Sound->SourcePath.c_str() : "null");
        return {};
    }
    // NumActive counts live voices only. Ended voices that still hold a slot are not included, so
    // Voices can grow past MaxVoices: with a limit of 32, stopping 32 and playing 32 more before
    // the next Update uses 64 slots.
    if (NumActive >= Settings.MaxVoices)
    {
        // One line per full spell, not one per refused sound: a game that outruns its sounds
        // (a fast fixed step) would otherwise log every frame.
        if (DroppedWhileFull++ == 0)
            UE_LOG(LogAudio, Warning, "Play: all %d voices busy, %s dropped", Settings.MaxVoices, Sound->SourcePath.c_str());
        return {};
    }

    uint32 Index;
    if (!FreeSlots.empty())
    {
        Index = FreeSlots.back();
        FreeSlots.pop_back();
    }
    else
    {
        Index = uint32(Voices.size());
        Voices.emplace_back();
    }
    FVoice& Voice = Voices[Index];
    // The serial outlives the reset. Starting again from 1 could make an old handle to this slot
    // match the new voice.
    const uint32 Serial = Voice.Serial;
    Voice = FVoice{};
    Voice.Serial = Serial;
    Voice.Sound = Sound;
    Voice.Params = Params;
    // A sound whose file marks it as a loop always loops.
    Voice.Params.bLooping = Params.bLooping || Sound->bLooping;
    Voice.Volume = std::max(0.0f, Params.Volume);
    Voice.Pitch = std::clamp(Params.Pitch, MinPitch, MaxPitch);
    // A sound started during the game pause is held from the outset and begins when the pause is
    // lifted; UI sounds play regardless.
    Voice.bHeld = bGamePaused && !Params.bUISound;
    if (Params.bSpatial)
        RefreshSpatial(Voice);

    FBackendVoiceDesc Desc;
    Desc.Sound = Sound;
    Desc.StartTime = std::max(0.0, Params.StartTime);
    Desc.bLooping = Voice.Params.bLooping;
    Desc.Gain = Voice.GetGain();
    Desc.Pitch = Voice.Pitch;
    Desc.Pan = Voice.Pan;
    Desc.bPaused = Voice.bHeld;
    Voice.BackendKey = Backend->StartVoice(Desc);
    if (!Voice.BackendKey)
    {
        UE_LOG(LogAudio, Warning, "Play: the %s back end could not start %s", Backend->GetName(), Sound->SourcePath.c_str());
        // No handle was given out for this attempt, so the slot goes back with its serial
        // unchanged. bInUse and NumActive have not been touched yet.
        Voice = FVoice{};
        Voice.Serial = Serial;
        FreeSlots.push_back(Index);
        return {};
    }
    // Records what the descriptor already delivered, so the next PushParams sends only real
    // changes.
    Voice.SentGain = Desc.Gain;
    Voice.SentPitch = Desc.Pitch;
    Voice.SentPan = Desc.Pan;
    Voice.bSentHeld = Desc.bPaused;
    Voice.bInUse = true;
    ++NumActive;
    ++PlayCounts[Sound->SourcePath];
    // Ids are the slot index plus one, which leaves Id 0 for the empty handle returned on failure.
    return FAudioVoiceHandle{Index + 1, Serial};
}

// Resolves a handle to a live voice. Null for the empty handle, a voice that has ended even if its
// slot is not yet freed, or a slot since passed to another sound, whose serial differs.
FAudioDevice::FVoice* FAudioDevice::Find(FAudioVoiceHandle Handle)
{
    if (Handle.Id == 0 || Handle.Id > Voices.size())
        return nullptr;
    FVoice& Voice = Voices[Handle.Id - 1];
    return Voice.bInUse && !Voice.bEnded && Voice.Serial == Handle.Serial ? &Voice : nullptr;
}

const FAudioDevice::FVoice* FAudioDevice::Find(FAudioVoiceHandle Handle) const
{
    return const_cast<FAudioDevice*>(this)->Find(Handle);
}

// Ends a voice once; later calls on it do nothing. The handle stops resolving and the place under
// MaxVoices opens immediately, while Update frees the slot and delivers the callback.
void FAudioDevice::EndVoice(FVoice& Voice)
{
    if (Voice.bEnded)
        return;
    if (Voice.BackendKey)
        Backend->StopVoice(Voice.BackendKey);
    Voice.BackendKey = 0;
    Voice.bEnded = true;
    // The slot waits for the next update to call back, but its samples are free now: a map load
    // releases the sounds no voice holds right after it ends the old scene's voices.
    Voice.Sound.reset();
    --NumActive;
    // The first refusal was logged in Play, so with 5 dropped sounds this reports the other 4.
    if (DroppedWhileFull > 1)
        UE_LOG(LogAudio, Warning, "Play: %d more sounds dropped while all voices were busy", DroppedWhileFull - 1);
    DroppedWhileFull = 0;
}

void FAudioDevice::Stop(FAudioVoiceHandle Handle)
{
    if (FVoice* Voice = Find(Handle))
        EndVoice(*Voice);
}

void FAudioDevice::SetVolume(FAudioVoiceHandle Handle, float Volume)
{
    if (FVoice* Voice = Find(Handle))
    {
        Voice->Volume = std::max(0.0f, Volume);
        PushParams(*Voice);
    }
}

void FAudioDevice::SetPitch(FAudioVoiceHandle Handle, float Pitch)
{
    if (FVoice* Voice = Find(Handle))
    {
        Voice->Pitch = std::clamp(Pitch, MinPitch, MaxPitch);
        PushParams(*Voice);
    }
}

// Fades from the level reached so far, so replacing a running fade makes no jump: a fade from 0 to
// 1 interrupted at 0.5 continues from 0.5. Ignored once the voice is fading out to stop. Zero or
// negative Seconds sets the level at once.
void FAudioDevice::FadeTo(FAudioVoiceHandle Handle, float Level, float Seconds)
{
    FVoice* Voice = Find(Handle);
    if (!Voice || Voice->bStopAtFadeEnd)
        return;
    Level = std::max(0.0f, Level);
    if (Seconds <= 0.0f)
    {
        Voice->Level = Level;
        Voice->bFading = false;
    }
    else
    {
        Voice->FadeFrom = Voice->Level;
        Voice->FadeTarget = Level;
        Voice->FadeElapsed = 0.0;
        Voice->FadeDuration = Seconds;
        Voice->bFading = true;
    }
    PushParams(*Voice);
}

void FAudioDevice::FadeIn(FAudioVoiceHandle Handle, float Seconds, float Level)
{
    FVoice* Voice = Find(Handle);
    if (!Voice || Voice->bStopAtFadeEnd)
        return;
    // Must come before FadeTo, which takes the current level as its starting point.
    Voice->Level = 0.0f;
    Voice->bFading = false;
    FadeTo(Handle, Level, Seconds);
}

void FAudioDevice::FadeOutAndStop(FAudioVoiceHandle Handle, float Seconds)
{
    FVoice* Voice = Find(Handle);
    if (!Voice)
        return;
    // Tested ahead of bStopAtFadeEnd, so a voice already fading out can still be cut off at once.
    if (Seconds <= 0.0f)
    {
        EndVoice(*Voice);
        return;
    }
    if (Voice->bStopAtFadeEnd)
        return;   // already on its way out; keep the earlier, running fade
    FadeTo(Handle, 0.0f, Seconds);
    // Set after FadeTo, which returns early when it finds this flag and would never start the
    // fade.
    Voice->bStopAtFadeEnd = true;
}

// Replaces any earlier callback. It is called from Update however the voice ends, including
// through Stop. False means the voice has already ended, and the callback will not be called.
bool FAudioDevice::SetFinishedCallback(FAudioVoiceHandle Handle, FFinishedCallback Callback)
{
    FVoice* Voice = Find(Handle);
    if (!Voice)
        return false;
    Voice->OnFinished = std::move(Callback);
    return true;
}

bool FAudioDevice::IsPlaying(FAudioVoiceHandle Handle) const
{
    return Find(Handle) != nullptr;
}

double FAudioDevice::GetPlaybackTime(FAudioVoiceHandle Handle) const
{
    const FVoice* Voice = Find(Handle);
    return Voice ? Backend->GetVoiceTime(Voice->BackendKey) : 0.0;
}

// Finished callbacks still arrive, at the next Update.
void FAudioDevice::StopAll()
{
    for (FVoice& Voice : Voices)
        if (Voice.bInUse)
            EndVoice(Voice);
}

void FAudioDevice::FlushForMapChange()
{
    for (FVoice& Voice : Voices)
        if (Voice.bInUse && !Voice.Params.bPersistAcrossMapLoad)
            EndVoice(Voice);
}

// ---- Listener, volume, pause ---------------------------------------------------------------------

void FAudioDevice::SetListener(const FVector& Location, const FVector& Forward, const FVector& Up)
{
    ListenerLocation = Location;
    const double ForwardSize = Forward.Size();
    // With a zero Forward, or an Up parallel to it, no right axis can be derived, so the previous
    // axes stay while the location still moves. Looking along (0, 0, 1) with Up (0, 0, 1) leaves U
    // at zero, for example.
    if (ForwardSize > 1e-6)
    {
        const FVector F = Forward / ForwardSize;
        FVector U = Up - F * (Up | F);   // keep Up square to Forward
        const double UpSize = U.Size();
        if (UpSize > 1e-6)
        {
            U /= UpSize;
            ListenerForward = F;
            ListenerUp = U;
            ListenerRight = U ^ F;   // left-handed: Z ^ X = Y
        }
    }
    for (FVoice& Voice : Voices)
        if (Voice.bInUse && !Voice.bEnded && Voice.Params.bSpatial)
        {
            RefreshSpatial(Voice);
            PushParams(Voice);
        }
}

// Applied by the back end over the whole mix, so it is not part of a voice's gain or of the Gain
// in FAudioVoiceInfo.
void FAudioDevice::SetMasterVolume(float Volume)
{
    MasterVolume = std::clamp(Volume, 0.0f, 1.0f);
    Backend->SetMasterGain(MasterVolume);
}

// Holds or resumes the voices that are not UI sounds. Update does not advance the fade of a held
// voice, so a fade picks up where it stopped.
void FAudioDevice::SetPaused(bool bPaused)
{
    bGamePaused = bPaused;
    for (FVoice& Voice : Voices)
        if (Voice.bInUse && !Voice.bEnded && !Voice.Params.bUISound)
        {
            Voice.bHeld = bPaused;
            PushParams(Voice);
        }
}

// ---- Frame update ------------------------------------------------------------------------------

void FAudioDevice::RefreshSpatial(FVoice& Voice)
{
    // The offset projected on the listener's axes and divided by its length gives a unit
    // direction: a sound 300 units straight ahead pans to (1, 0, 0). The centre case also avoids
    // dividing by zero.
    const FVector Offset = Voice.Params.Location - ListenerLocation;
    const double Distance = Offset.Size();
    Voice.Attenuation = GetAttenuationGain(Distance, Voice.Params.AttenuationInnerRadius, Voice.Params.AttenuationFalloffDistance);
    if (Distance < CentreDistance)
        Voice.Pan = FVector(0.0, 0.0, 0.0);
    else
        Voice.Pan = FVector(Offset | ListenerForward, Offset | ListenerRight, Offset | ListenerUp) / Distance;
}

// Exact comparison is enough, since each Sent value is a copy of the one last passed on. Does
// nothing for a voice without a back end key, such as an ended one.
void FAudioDevice::PushParams(FVoice& Voice)
{
    if (!Voice.BackendKey)
        return;
    const float Gain = Voice.GetGain();
    if (Gain != Voice.SentGain)
    {
        Backend->SetVoiceGain(Voice.BackendKey, Gain);
        Voice.SentGain = Gain;
    }
    if (Voice.Pitch != Voice.SentPitch)
    {
        Backend->SetVoicePitch(Voice.BackendKey, Voice.Pitch);
        Voice.SentPitch = Voice.Pitch;
    }
    if (Voice.Pan != Voice.SentPan)
    {
        Backend->SetVoicePan(Voice.BackendKey, Voice.Pan);
        Voice.SentPan = Voice.Pan;
    }
    if (Voice.bHeld != Voice.bSentHeld)
    {
        Backend->SetVoicePaused(Voice.BackendKey, Voice.bHeld);
        Voice.bSentHeld = Voice.bHeld;
    }
}

// The order matters: parameters are pushed before the back end's update so new voices start with
// this frame's values, and ends are collected after it. Callbacks come last.
void FAudioDevice::Update(double DeltaSeconds)
{
    DeltaSeconds = std::max(0.0, DeltaSeconds);

    for (FVoice& Voice : Voices)
    {
        if (!Voice.bInUse || Voice.bEnded)
            continue;
        if (Voice.bFading && !Voice.bHeld)
        {
            Voice.FadeElapsed += DeltaSeconds;
            // Durations arrive as floats (0.4f is a hair above 0.4), so finish within a microsecond.
            const double Alpha = Voice.FadeElapsed >= Voice.FadeDuration - 1e-6 ? 1.0 : Voice.FadeElapsed / Voice.FadeDuration;
            // Going from 1 to 0 over 2 seconds, 0.5 seconds in gives an Alpha of 0.25 and a level
            // of 0.75.
            Voice.Level = float(Voice.FadeFrom + (Voice.FadeTarget - Voice.FadeFrom) * Alpha);
            if (Alpha >= 1.0)
            {
                Voice.bFading = false;
                Voice.Level = Voice.FadeTarget;
                if (Voice.bStopAtFadeEnd)
                {
                    EndVoice(Voice);
                    continue;
                }
            }
        }
        if (Voice.Params.bSpatial)
            RefreshSpatial(Voice);
        PushParams(Voice);
    }

    Backend->Update(DeltaSeconds);

    if (IsRecording())
    {
        RecordedSeconds += DeltaSeconds;
        // Rounds the running total rather than each delta, so errors do not add up. At 48000 Hz
        // and 1/144 second per frame, the steps are 333, 334 and 333 frames, exactly 1000 after
        // three.
        const int64 TargetFrames = std::llround(RecordedSeconds * CaptureRate);
        const int64 Frames = TargetFrames - RecordedFrames;
        if (Frames > 0)
        {
            CaptureBuffer.resize(size_t(Frames) * CaptureChannels);
            Backend->RenderCapture(CaptureBuffer);
            Recorder.Append(CaptureBuffer);
            RecordedFrames = TargetFrames;
        }
    }

    // Checked after the capture, because rendering the mix can itself carry a voice to its end.
    for (FVoice& Voice : Voices)
        if (Voice.bInUse && !Voice.bEnded && Backend->IsVoiceDone(Voice.BackendKey))
            EndVoice(Voice);

    // Free the ended slots first, then call back, so callbacks may play and stop freely.
    std::vector<std::pair<FFinishedCallback, FAudioVoiceHandle>> Finished;
    for (uint32 Index = 0; Index < Voices.size(); ++Index)
    {
        FVoice& Voice = Voices[Index];
        if (!Voice.bInUse || !Voice.bEnded)
            continue;
        // The handle carries the old serial, so it tells the callback which voice ended but no
        // longer resolves to one.
        if (Voice.OnFinished)
            Finished.emplace_back(std::move(Voice.OnFinished), FAudioVoiceHandle{Index + 1, Voice.Serial});
        // A new serial makes every handle to the finished voice stale. Wrapping round skips 0.
        const uint32 NextSerial = Voice.Serial + 1 == 0 ? 1 : Voice.Serial + 1;
        Voice = FVoice{};
        Voice.Serial = NextSerial;
        FreeSlots.push_back(Index);
    }
    for (auto& [Callback, Handle] : Finished)
        Callback(Handle);
}

// ---- Recording -----------------------------------------------------------------------------------

bool FAudioDevice::StartRecording(const FString& Path)
{
    if (IsRecording())
    {
        UE_LOG(LogAudio, Warning, "StartRecording: already recording");
        return false;
    }
    if (!Backend->BeginCapture(CaptureChannels, CaptureRate))
    {
        UE_LOG(LogAudio, Warning, "StartRecording: the %s back end cannot render its mix", Backend->GetName());
        return false;
    }
    // Opened second because BeginCapture supplies the channel count and rate. If the file cannot
    // be opened, the capture is ended again so the back end is not left rendering.
    if (!Recorder.Open(Path, CaptureChannels, CaptureRate))
    {
        Backend->EndCapture();
        return false;
    }
    if (Backend->IsNull())
        UE_LOG(LogAudio, Display, "Recording %s with sound off: the file holds silence", Path.c_str());
    RecordedSeconds = 0.0;
    RecordedFrames = 0;
    return true;
}

bool FAudioDevice::StopRecording()
{
    if (!IsRecording())
        return false;
    const bool bOk = Recorder.Close();
    Backend->EndCapture();
    CaptureBuffer.clear();
    CaptureBuffer.shrink_to_fit();
    return bOk;
}

double FAudioDevice::GetRecordedSeconds() const
{
    // Measures the frames rendered, not the time passed, and keeps the last recording's length
    // until a new one starts.
    return CaptureRate > 0 ? double(RecordedFrames) / CaptureRate : 0.0;
}

// ---- Bookkeeping -------------------------------------------------------------------------------

FAudioVoiceInfo FAudioDevice::MakeInfo(const FVoice& Voice, uint32 Index) const
{
    // Expects a live voice, as both callers ensure; an ended one has lost its sound and its back
    // end key.
    FAudioVoiceInfo Info;
    Info.Handle = FAudioVoiceHandle{Index + 1, Voice.Serial};
    Info.SoundPath = Voice.Sound ? Voice.Sound->SourcePath : FString();
    Info.Volume = Voice.Volume;
    Info.Level = Voice.Level;
    Info.Attenuation = Voice.Attenuation;
    Info.Gain = Voice.GetGain();
    Info.Pitch = Voice.Pitch;
    Info.bSpatial = Voice.Params.bSpatial;
    Info.Location = Voice.Params.Location;
    Info.bLooping = Voice.Params.bLooping;
    Info.bUISound = Voice.Params.bUISound;
    Info.bPersistAcrossMapLoad = Voice.Params.bPersistAcrossMapLoad;
    Info.bPaused = Voice.bHeld;
    Info.bStopping = Voice.bStopAtFadeEnd;
    Info.PlaybackTime = Backend->GetVoiceTime(Voice.BackendKey);
    return Info;
}

std::vector<FAudioVoiceInfo> FAudioDevice::GetActiveVoices() const
{
    std::vector<FAudioVoiceInfo> Result;
    Result.reserve(size_t(NumActive));
    for (uint32 Index = 0; Index < Voices.size(); ++Index)
        if (Voices[Index].bInUse && !Voices[Index].bEnded)
            Result.push_back(MakeInfo(Voices[Index], Index));
    return Result;
}

bool FAudioDevice::GetVoiceInfo(FAudioVoiceHandle Handle, FAudioVoiceInfo& Out) const
{
    const FVoice* Voice = Find(Handle);
    if (!Voice)
        return false;
    Out = MakeInfo(*Voice, Handle.Id - 1);
    return true;
}

// Counts successful starts since the device was made, not the voices playing now; refused sounds
// are left out.
int32 FAudioDevice::GetPlayCount(const FString& SoundPath) const
{
    auto It = PlayCounts.find(SoundPath);
    return It == PlayCounts.end() ? 0 : It->second;
}

float FAudioDevice::GetAttenuationGain(double Distance, float InnerRadius, float FalloffDistance)
{
    // Full gain inside the inner radius, then a straight line down to silence. With a radius of
    // 400 and a falloff of 1000, a distance of 900 is 500 beyond and gives 0.5; from 1400 on it is
    // 0.
    const double Beyond = Distance - std::max(0.0f, InnerRadius);
    if (Beyond <= 0.0)
        return 1.0f;
    // Without a falloff distance the sound cuts off right at the inner radius, and the division
    // below is avoided.
    if (FalloffDistance <= 0.0f)
        return 0.0f;
    return float(std::clamp(1.0 - Beyond / FalloffDistance, 0.0, 1.0));
}
