#pragma once
// What FAudioDevice asks of a sound output. Two implementations: OpenAL Soft (real output, and
// the mix rendered into memory for recording) and a null back end that only keeps time.
// The device does every volume, fade, attenuation and pause decision; a back end plays voices
// with the final gain, pitch and pan direction it is given. Game thread only.

#include "Audio/SoundData.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"

#include <memory>
#include <span>

struct FBackendVoiceDesc
{
    std::shared_ptr<const FSoundData> Sound;   // valid sound, kept alive while the voice lives
    double StartTime = 0.0;                    // seconds into the sound; wrapped for a loop
    bool bLooping = false;
    float Gain = 1.0f;                         // final gain 0..1
    float Pitch = 1.0f;                        // playback rate factor, > 0
    // Direction of the sound seen from the listener (X forward, Y right, Z up, unit length), or
    // zero for a centred sound. Only panning follows it; distance loudness is already in Gain.
    FVector Pan = FVector(0.0, 0.0, 0.0);
    bool bPaused = false;
};

class IAudioBackend
{
public:
    virtual ~IAudioBackend() = default;

    [[nodiscard]] virtual const char* GetName() const = 0;
    [[nodiscard]] virtual bool IsNull() const = 0;

    // Prepares a voice, which starts sounding at the next Update so that parameters set in the
    // same frame (a fade-in) apply from its first sample. Returns a key > 0, or 0 when the
    // voice cannot be made (out of sources, bad sound).
    virtual uint32 StartVoice(const FBackendVoiceDesc& Desc) = 0;
    // Silences and forgets the voice; its key is invalid afterwards.
    virtual void StopVoice(uint32 Key) = 0;
    virtual void SetVoiceGain(uint32 Key, float Gain) = 0;
    virtual void SetVoicePitch(uint32 Key, float Pitch) = 0;
    virtual void SetVoicePan(uint32 Key, const FVector& Direction) = 0;
    virtual void SetVoicePaused(uint32 Key, bool bPaused) = 0;
    // True once a voice that does not loop has played to its end.
    [[nodiscard]] virtual bool IsVoiceDone(uint32 Key) const = 0;
    // Seconds into the sound (wrapping for a loop).
    [[nodiscard]] virtual double GetVoiceTime(uint32 Key) const = 0;

    // The primary output volume, 0..1, applied on top of every voice.
    virtual void SetMasterGain(float Gain) = 0;

    // Once per frame after the frame's voice changes: starts the voices made since the last
    // call; the null back end advances its clocks by DeltaSeconds.
    virtual void Update(double DeltaSeconds) = 0;

    // Recording of the mix. BeginCapture fixes the format of the rendered samples; RenderCapture
    // renders Out.size() / channels frames of the mix after the frame's Update (the voices
    // advance by that much where the mix is rendered in memory); EndCapture releases it.
    virtual bool BeginCapture(int32& OutNumChannels, int32& OutSampleRate) = 0;
    virtual void RenderCapture(std::span<int16> Out) = 0;
    virtual void EndCapture() = 0;
};

// A back end that plays nothing and keeps each voice's clock from the frame deltas.
std::unique_ptr<IAudioBackend> CreateNullAudioBackend();
// A sound whose samples take more than this many bytes (the music and the long ambience loops) is
// streamed: a voice queues a second's worth of short buffers and refills them from the samples as
// they play, instead of OpenAL holding a copy of the whole sound for as long as it plays. Shorter
// sounds are copied whole, once per sound.
inline constexpr int64 OpenALStreamAboveBytes = 512 * 1024;

// OpenAL Soft on the default output device; null when no device opens. With bRenderInGameTime
// the mix is rendered into memory by each Update's delta instead of being heard: voices then
// advance with game time, and no sound card is needed. StreamAboveBytes as above (the largest
// value copies every sound whole).
std::unique_ptr<IAudioBackend> CreateOpenALAudioBackend(bool bRenderInGameTime = false,
                                                        int64 StreamAboveBytes = OpenALStreamAboveBytes);
