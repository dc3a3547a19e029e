#pragma once
// AWorldSettings: per-world settings; one is spawned first in every world. Holds the global time
// dilation, which scales every tick delta and the world's game time and timers.

#include "Framework/Actor.h"

class AWorldSettings : public AActor
{
    MORVEK_CLASS(AWorldSettings, AActor)
public:
    static constexpr float MinGlobalTimeDilation = 0.0001f;
    static constexpr float MaxGlobalTimeDilation = 20.0f;

    AWorldSettings();

    // 1 = normal speed. Set through SetTimeDilation (clamped to [Min, Max]GlobalTimeDilation).
    float TimeDilation = 1.0f;

    // Returns the value actually stored.
    float SetTimeDilation(float NewTimeDilation);
    [[nodiscard]] float GetEffectiveTimeDilation() const { return TimeDilation; }

    // cm/s² along Z (negative: down); character movement scales it by its GravityScale.
    float GlobalGravityZ = -980.0f;
    [[nodiscard]] float GetGravityZ() const { return GlobalGravityZ; }
};
