#pragma once
// FGamepadAnalogKeys: turns a gamepad's raw analog readings into the engine's axis keys and the
// digital keys synthesised from them (stick directions, triggers as buttons). Device independent:
// the SDL device feeds it, and tests feed it numbers.
//
// Sticks: a radial dead zone of StickDeadZone (of full deflection) reads as 0, and the rest is
// rescaled so the value still reaches 1 at full deflection; the direction is kept. Triggers have no
// dead zone. A synthesised digital key goes down when its filtered value reaches PressThreshold and
// up again when it falls below ReleaseThreshold; the gap keeps a stick resting near the threshold
// from chattering (a menu would otherwise step on every flicker).

#include "Core/CoreTypes.h"
#include "Input/InputEvent.h"

#include <unordered_map>
#include <vector>

enum class EGamepadAxis : uint8 { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

class FGamepadAnalogKeys
{
public:
    static constexpr float StickDeadZone = 0.25f;
    static constexpr float PressThreshold = 0.5f;
    static constexpr float ReleaseThreshold = 0.35f;

    // Raw value: sticks -1..1 with X right and Y up, triggers 0..1 (clamped to those ranges).
    // Appends an Axis event for each axis key whose filtered value changed, then the key events of
    // the digital keys that crossed a threshold.
    void SetAxis(int32 ControllerId, EGamepadAxis Axis, float RawValue, std::vector<FInputEvent>& Out);
    // The controller is gone: every value returns to 0 (with its events) and its state is dropped.
    void RemoveController(int32 ControllerId, std::vector<FInputEvent>& Out);

    // Filtered value of one axis, 0 for an unknown controller.
    [[nodiscard]] float GetValue(int32 ControllerId, EGamepadAxis Axis) const;

private:
    static constexpr int32 AxisCount = int32(EGamepadAxis::Count);
    static constexpr int32 DigitalCount = 10;

    struct FPad
    {
        float Raw[AxisCount] = {};
        float Filtered[AxisCount] = {};
        bool bDigitalDown[DigitalCount] = {};
    };

    void Refilter(int32 ControllerId, FPad& Pad, std::vector<FInputEvent>& Out);

    std::unordered_map<int32, FPad> Pads;
};
