/*
 * Answers questions about a key by looking its name up in the EKeys table at each call; FKey
 * itself stores only the name.
 */
#include "Input/Key.h"

#include "Input/Keys.h"

namespace
{
bool HasFlag(const FKey& Key, uint32 Flag)
{
    // A key outside the table has no details, so every flag test on it is false.
    const FKeyDetails* Details = EKeys::GetKeyDetails(Key);
    return Details && (Details->Flags & Flag) != 0;
}
}

bool FKey::IsValid() const
{
    return EKeys::GetKeyDetails(*this) != nullptr;
}

bool FKey::IsGamepadKey() const
{
    return HasFlag(*this, EKeyFlags::GamepadKey);
}

bool FKey::IsMouseButton() const
{
    return HasFlag(*this, EKeyFlags::MouseButton);
}

bool FKey::IsTouch() const
{
    return HasFlag(*this, EKeyFlags::Touch);
}

bool FKey::IsAxis1D() const
{
    return HasFlag(*this, EKeyFlags::Axis1D);
}

bool FKey::IsAxis2D() const
{
    return HasFlag(*this, EKeyFlags::Axis2D);
}

FString FKey::GetDisplayName() const
{
    // The fallback keeps an unknown key's own name readable in messages.
    const FKeyDetails* Details = EKeys::GetKeyDetails(*this);
    return Details ? Details->DisplayName : KeyName.ToString();
}

FString FKey::ToString() const
{
    const FKeyDetails* Details = EKeys::GetKeyDetails(*this);
    return Details ? Details->Name : KeyName.ToString();
}
