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

private:
    std::shared_ptr<const FSoundData> Data;
};
