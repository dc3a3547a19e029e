#pragma once
// USoundWave: one decoded sound file (WAV or Ogg Vorbis under Content/), made by the asset loader.

#include "Assets/SoundBase.h"

class USoundWave : public USoundBase
{
    MORVEK_CLASS(USoundWave, USoundBase)
public:
    float GetDuration() const override;
    std::shared_ptr<const FSoundData> GetSoundData() const override { return Data; }

    void SetSoundData(std::shared_ptr<const FSoundData> InData) { Data = std::move(InData); }
    // True while anything besides this wave holds the decoded samples: a voice playing them
    // (voices keep their sound's data alive, so the count is the voices' reference).
    [[nodiscard]] bool IsSoundDataShared() const { return Data.use_count() > 1; }

private:
    std::shared_ptr<const FSoundData> Data;
};
