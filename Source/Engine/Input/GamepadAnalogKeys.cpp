/*
 * Keeps raw and filtered readings per controller and reports changes as events. SetAxis and
 * RemoveController write a pad's raw values and pass the pad to Refilter, which recomputes the
 * filtered axes, compares them with the stored ones and appends an event for each difference.
 * Stored state and appended events must therefore change together, or a key could stay down for
 * the listener. GetValue reads the result of the last Refilter.
 */
#include "Input/GamepadAnalogKeys.h"

#include "Input/Keys.h"

#include <algorithm>
#include <cmath>

namespace
{
// The table follows the order of EGamepadAxis, and the index is not checked: Refilter stays below
// AxisCount.
const FKey& AxisKey(int32 Axis)
{
    static const FKey* const Keys[] = {&EKeys::Gamepad_LeftX, &EKeys::Gamepad_LeftY, &EKeys::Gamepad_RightX,
                                       &EKeys::Gamepad_RightY, &EKeys::Gamepad_LeftTriggerAxis,
                                       &EKeys::Gamepad_RightTriggerAxis};
    return *Keys[Axis];
}

struct FDigitalRule
{
    const FKey* Key;
    EGamepadAxis Axis;
    float Sign;   // +1: down at +PressThreshold; -1: down at -PressThreshold
};

// Index is also the slot in FPad::bDigitalDown, so the number of rows must equal DigitalCount.
const FDigitalRule& DigitalRule(int32 Index)
{
    static const FDigitalRule Rules[] = {
        {&EKeys::Gamepad_LeftStick_Up, EGamepadAxis::LeftY, 1.f},
        {&EKeys::Gamepad_LeftStick_Down, EGamepadAxis::LeftY, -1.f},
        {&EKeys::Gamepad_LeftStick_Right, EGamepadAxis::LeftX, 1.f},
        {&EKeys::Gamepad_LeftStick_Left, EGamepadAxis::LeftX, -1.f},
        {&EKeys::Gamepad_RightStick_Up, EGamepadAxis::RightY, 1.f},
        {&EKeys::Gamepad_RightStick_Down, EGamepadAxis::RightY, -1.f},
        {&EKeys::Gamepad_RightStick_Right, EGamepadAxis::RightX, 1.f},
        {&EKeys::Gamepad_RightStick_Left, EGamepadAxis::RightX, -1.f},
        {&EKeys::Gamepad_LeftTrigger, EGamepadAxis::LeftTrigger, 1.f},
        {&EKeys::Gamepad_RightTrigger, EGamepadAxis::RightTrigger, 1.f},
    };
    return Rules[Index];
}

// Scales the stick's length, not each component, which keeps the direction. Raw (0.625, 0) gives
// (0.625 - 0.25) / 0.75 = 0.5; raw (1, 1) has length 1.41, is capped at 1 and gives about (0.71,
// 0.71).
void FilterStick(float RawX, float RawY, float& OutX, float& OutY)
{
    const float Magnitude = std::sqrt(RawX * RawX + RawY * RawY);
    // This return also keeps a centred stick from dividing by zero below.
    if (Magnitude <= FGamepadAnalogKeys::StickDeadZone)
    {
        OutX = OutY = 0.f;
        return;
    }
    const float Scaled =
        (std::min(Magnitude, 1.f) - FGamepadAnalogKeys::StickDeadZone) / (1.f - FGamepadAnalogKeys::StickDeadZone);
    OutX = RawX / Magnitude * Scaled;
    OutY = RawY / Magnitude * Scaled;
}
}

void FGamepadAnalogKeys::SetAxis(int32 ControllerId, EGamepadAxis Axis, float RawValue, std::vector<FInputEvent>& Out)
{
    const int32 A = int32(Axis);
    if (A < 0 || A >= AxisCount)
        return;
    const bool bTrigger = Axis == EGamepadAxis::LeftTrigger || Axis == EGamepadAxis::RightTrigger;
    // The first reading from a controller creates its pad with everything at 0 and up.
    FPad& Pad = Pads[ControllerId];
    Pad.Raw[A] = bTrigger ? std::clamp(RawValue, 0.f, 1.f) : std::clamp(RawValue, -1.f, 1.f);
    // The whole pad is refiltered because one stick axis affects the other: X at 0.2 reads 0
    // alone, but not once Y moves to 0.6.
    Refilter(ControllerId, Pad, Out);
}

void FGamepadAnalogKeys::RemoveController(int32 ControllerId, std::vector<FInputEvent>& Out)
{
    auto It = Pads.find(ControllerId);
    if (It == Pads.end())
        return;
    // Zeroed readings make Refilter release the keys still held, which needs the pad, so the erase
    // comes last.
    std::fill(std::begin(It->second.Raw), std::end(It->second.Raw), 0.f);
    Refilter(ControllerId, It->second, Out);
    Pads.erase(It);
}

float FGamepadAnalogKeys::GetValue(int32 ControllerId, EGamepadAxis Axis) const
{
    auto It = Pads.find(ControllerId);
    const int32 A = int32(Axis);
    return (It == Pads.end() || A < 0 || A >= AxisCount) ? 0.f : It->second.Filtered[A];
}

void FGamepadAnalogKeys::Refilter(int32 ControllerId, FPad& Pad, std::vector<FInputEvent>& Out)
{
    float Filtered[AxisCount];
    FilterStick(Pad.Raw[0], Pad.Raw[1], Filtered[0], Filtered[1]);
    FilterStick(Pad.Raw[2], Pad.Raw[3], Filtered[2], Filtered[3]);
    Filtered[4] = Pad.Raw[4];
    Filtered[5] = Pad.Raw[5];

    for (int32 A = 0; A < AxisCount; ++A)
    {
        if (Filtered[A] == Pad.Filtered[A])
            continue;
        Pad.Filtered[A] = Filtered[A];
        FInputEvent E = FInputEvent::MakeAxis(AxisKey(A), Filtered[A], ControllerId);
        Out.push_back(E);
    }

    for (int32 D = 0; D < DigitalCount; ++D)
    {
        const FDigitalRule& Rule = DigitalRule(D);
        const float V = Filtered[int32(Rule.Axis)] * Rule.Sign;
        const bool bWasDown = Pad.bDigitalDown[D];
        // Filtered 0.5 presses the key, 0.4 keeps it down and 0.3 releases it; from up, 0.4 does
        // nothing.
        const bool bDown = bWasDown ? V >= ReleaseThreshold : V >= PressThreshold;
        if (bDown == bWasDown)
            continue;
        Pad.bDigitalDown[D] = bDown;
        FInputEvent E = bDown ? FInputEvent::MakeKeyDown(*Rule.Key) : FInputEvent::MakeKeyUp(*Rule.Key);
        E.ControllerId = ControllerId;
        Out.push_back(E);
    }
}
