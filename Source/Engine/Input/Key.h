#pragma once
// FKey: one input key (keyboard key, mouse button or axis, gamepad button, stick or trigger),
// named by the engine's key name ("SpaceBar", "Gamepad_FaceButton_Bottom", "Mouse2D").
// Names compare without regard to case, so FKey("spacebar") == EKeys::SpaceBar. A key whose name
// is not in the key table (EKeys) is invalid: every query answers false and its display name is
// its own name (empty for the empty key).

#include "Core/CoreTypes.h"
#include "Core/Name.h"

#include <functional>

class FKey
{
public:
    FKey() = default;
    explicit FKey(FName InName) : KeyName(InName) {}
    explicit FKey(const char* InName) : KeyName(InName) {}
    explicit FKey(const FString& InName) : KeyName(InName) {}

    // True when the name is one of the engine's keys.
    [[nodiscard]] bool IsValid() const;
    [[nodiscard]] bool IsGamepadKey() const;
    [[nodiscard]] bool IsMouseButton() const;
    [[nodiscard]] bool IsTouch() const;
    // Analog keys carry a value instead of (or besides) up/down: axes of one or two components.
    [[nodiscard]] bool IsAnalog() const { return IsAxis1D() || IsAxis2D(); }
    [[nodiscard]] bool IsAxis1D() const;
    [[nodiscard]] bool IsAxis2D() const;
    // True for the digital keys (buttons and synthesised directions): not analog and valid.
    [[nodiscard]] bool IsDigital() const { return IsValid() && !IsAnalog(); }

    // The long, human-readable name ("Space Bar", "Left Shift", "Gamepad Face Button Bottom").
    [[nodiscard]] FString GetDisplayName() const;
    [[nodiscard]] FName GetFName() const { return KeyName; }
    // The engine name in the table's spelling ("SpaceBar" also for FKey("spacebar")).
    [[nodiscard]] FString ToString() const;

    bool operator==(const FKey& Other) const { return KeyName == Other.KeyName; }
    bool operator!=(const FKey& Other) const { return KeyName != Other.KeyName; }

private:
    FName KeyName;
};

template <>
struct std::hash<FKey>
{
    size_t operator()(const FKey& K) const noexcept { return std::hash<FName>()(K.GetFName()); }
};
