#pragma once
// USoundBase: anything the audio calls can play. The decoded samples are shared with every
// voice that plays them (pass GetSoundData() to FAudioDevice::Play).

#include "Object/Object.h"

#include <memory>

struct FSoundData;

class USoundBase : public UObject
{
    MORVEK_CLASS(USoundBase, UObject)
public:
    // Length in seconds at pitch 1; 0 when there is nothing to play.
    [[nodiscard]] virtual float GetDuration() const { return 0.0f; }
    // Null when there is nothing to play.
    [[nodiscard]] virtual std::shared_ptr<const FSoundData> GetSoundData() const { return nullptr; }
};
