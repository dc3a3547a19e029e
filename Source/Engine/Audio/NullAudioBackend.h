#pragma once
// The silent back end, chosen with -NoSound and whenever no output device opens. Each voice's
// play position advances with the frame delta times its pitch, so sounds end, loop and report
// their playback time exactly as they would when heard; tests therefore see real behaviour.
// A recording made with it is silence of the right length.

#include "Audio/AudioBackend.h"

#include <unordered_map>
#include <vector>

class FNullAudioBackend final : public IAudioBackend
{
public:
    [[nodiscard]] const char* GetName() const override { return "Null"; }
    [[nodiscard]] bool IsNull() const override { return true; }

    uint32 StartVoice(const FBackendVoiceDesc& Desc) override;
    void StopVoice(uint32 Key) override;
    void SetVoiceGain(uint32 Key, float Gain) override;
    void SetVoicePitch(uint32 Key, float Pitch) override;
    void SetVoicePan(uint32 Key, const FVector& Direction) override;
    void SetVoicePaused(uint32 Key, bool bPaused) override;
    [[nodiscard]] bool IsVoiceDone(uint32 Key) const override;
    [[nodiscard]] double GetVoiceTime(uint32 Key) const override;
    void SetMasterGain(float Gain) override { MasterGain = Gain; }
    void Update(double DeltaSeconds) override;
    bool BeginCapture(int32& OutNumChannels, int32& OutSampleRate) override;
    void RenderCapture(std::span<int16> Out) override;
    void EndCapture() override {}

    // What each live voice was last given, for tests.
    [[nodiscard]] std::vector<FBackendVoiceDesc> GetVoiceDescs() const;
    [[nodiscard]] int32 NumVoices() const { return int32(Voices.size()); }
    [[nodiscard]] float GetMasterGain() const { return MasterGain; }

private:
    struct FVoice
    {
        FBackendVoiceDesc Desc;
        double Time = 0.0;
        double Duration = 0.0;
        bool bDone = false;
    };
    std::unordered_map<uint32, FVoice> Voices;
    uint32 NextKey = 1;
    float MasterGain = 1.0f;
};
