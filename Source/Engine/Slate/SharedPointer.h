#pragma once
// Shared ownership for non-object things (widgets, brushes, input pre-processors): the standard
// smart pointers under the names the game's code uses.

#include <memory>

template <typename T>
using TSharedPtr = std::shared_ptr<T>;
// Non-null by convention; nothing enforces it.
template <typename T>
using TSharedRef = std::shared_ptr<T>;
template <typename T>
using TWeakPtr = std::weak_ptr<T>;

template <typename T, typename... TArgs>
[[nodiscard]] TSharedRef<T> MakeShared(TArgs&&... Args)
{
    return std::make_shared<T>(std::forward<TArgs>(Args)...);
}
