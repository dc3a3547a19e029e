#pragma once
// TSoftObjectPtr<T>: a soft object path typed to the asset class it should load as.

#include "Assets/SoftObjectPath.h"
#include "Object/Object.h"

template <class T>
class TSoftObjectPtr
{
public:
    TSoftObjectPtr() = default;
    TSoftObjectPtr(const FSoftObjectPath& InPath) : Path(InPath) {}
    TSoftObjectPtr(const T* Object) : Path(static_cast<const UObject*>(Object)) {}

    // The asset when it is loaded already and is a T, else null.
    [[nodiscard]] T* Get() const { return Cast<T>(Path.ResolveObject()); }
    // The asset, loaded if needed; null when missing or not a T.
    T* LoadSynchronous() const { return Cast<T>(Path.TryLoad()); }

    [[nodiscard]] bool IsNull() const { return Path.IsNull(); }
    // True when the asset is loaded and is a T.
    [[nodiscard]] bool IsValid() const { return Get() != nullptr; }
    // True when the path is set but the asset is not loaded.
    [[nodiscard]] bool IsPending() const { return !IsNull() && !IsValid(); }

    [[nodiscard]] const FSoftObjectPath& ToSoftObjectPath() const { return Path; }
    [[nodiscard]] const FString& ToString() const { return Path.ToString(); }
    [[nodiscard]] FString GetAssetName() const { return Path.GetAssetName(); }
    [[nodiscard]] FString GetLongPackageName() const { return Path.GetLongPackageName(); }
    void Reset() { Path.Reset(); }

    friend bool operator==(const TSoftObjectPtr& A, const TSoftObjectPtr& B) { return A.Path == B.Path; }

private:
    FSoftObjectPath Path;
};
