/*
 * Keeps a clock per voice instead of mixing sound. StartVoice stores a copy of the description
 * under a new key, the setters edit that copy, and Update moves the clocks on and marks one-shots
 * that reach their end. A finished voice stays in the map until StopVoice erases it.
 */
#include "Audio/NullAudioBackend.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<IAudioBackend> CreateNullAudioBackend()
{
    return std::make_unique<FNullAudioBackend>();
}

uint32 FNullAudioBackend::StartVoice(const FBackendVoiceDesc& Desc)
{
    if (!Desc.Sound || !Desc.Sound->IsValid())
        return 0;
    FVoice Voice;
    Voice.Desc = Desc;
    Voice.Duration = Desc.Sound->GetDuration();
    Voice.Time = std::max(0.0, Desc.StartTime);
    // A loop may start beyond its length: 7 s into a 3 s sound begins at 1 s. A one-shot keeps the
    // excess and ends at the next Update.
    if (Desc.bLooping)
        Voice.Time = std::fmod(Voice.Time, Voice.Duration);
    const uint32 Key = NextKey++;
    // Skips 0 when the counter wraps, because StartVoice returns 0 for failure.
    if (NextKey == 0)
        NextKey = 1;
    Voices.emplace(Key, std::move(Voice));
    return Key;
}

void FNullAudioBackend::StopVoice(uint32 Key)
{
    Voices.erase(Key);
}

void FNullAudioBackend::SetVoiceGain(uint32 Key, float Gain)
{
    if (auto It = Voices.find(Key); It != Voices.end())
        It->second.Desc.Gain = Gain;
}

void FNullAudioBackend::SetVoicePitch(uint32 Key, float Pitch)
{
    if (auto It = Voices.find(Key); It != Voices.end())
        It->second.Desc.Pitch = Pitch;
}

void FNullAudioBackend::SetVoicePan(uint32 Key, const FVector& Direction)
{
    if (auto It = Voices.find(Key); It != Voices.end())
        It->second.Desc.Pan = Direction;
}

void FNullAudioBackend::SetVoicePaused(uint32 Key, bool bPaused)
{
    if (auto It = Voices.find(Key); It != Voices.end())
        It->second.Desc.bPaused = bPaused;
}

bool FNullAudioBackend::IsVoiceDone(uint32 Key) const
{
    auto It = Voices.find(Key);
    // A key already stopped, or never given out, reads as done.
    return It == Voices.end() || It->second.bDone;
}

double FNullAudioBackend::GetVoiceTime(uint32 Key) const
{
    auto It = Voices.find(Key);
    return It == Voices.end() ? 0.0 : It->second.Time;
}

void FNullAudioBackend::Update(double DeltaSeconds)
{
    for (auto& [Key, Voice] : Voices)
    {
        if (Voice.bDone)
            continue;
        // A voice made this frame starts now and plays this frame's share, as a mixer would.
        if (!Voice.Desc.bLooping && Voice.Time >= Voice.Duration)
        {
            // Tested before the pause, so a one-shot started past its end finishes even while
            // paused.
            Voice.bDone = true;
            continue;
        }
        if (Voice.Desc.bPaused)
            continue;
        // A negative delta counts as zero. At pitch 2, a 0.1 s delta moves the clock 0.2 s.
        Voice.Time += std::max(0.0, DeltaSeconds) * double(Voice.Desc.Pitch);
        if (Voice.Desc.bLooping)
            Voice.Time = std::fmod(Voice.Time, Voice.Duration);
        else if (Voice.Time >= Voice.Duration)
        {
            // Drops the overshoot, so GetVoiceTime reports exactly the duration.
            Voice.Time = Voice.Duration;
            Voice.bDone = true;
        }
    }
}

std::vector<FBackendVoiceDesc> FNullAudioBackend::GetVoiceDescs() const
{
    std::vector<FBackendVoiceDesc> Result;
    for (const auto& [Key, Voice] : Voices)
        Result.push_back(Voice.Desc);
    return Result;
}

bool FNullAudioBackend::BeginCapture(int32& OutNumChannels, int32& OutSampleRate)
{
    OutNumChannels = 2;
    OutSampleRate = 48000;
    return true;
}

void FNullAudioBackend::RenderCapture(std::span<int16> Out)
{
    // Rendering leaves the clocks alone; only Update advances them.
    std::fill(Out.begin(), Out.end(), int16(0));
}
