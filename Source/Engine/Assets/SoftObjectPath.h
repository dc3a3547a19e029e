#pragma once
// FSoftObjectPath: a reference to an asset by its path, loaded when asked for. Either path form
// is accepted and kept as the normalized object path; a path that is not valid is kept empty, so
// it reads as null. Comparison ignores letter case.

#include "Core/CoreTypes.h"

#include <functional>
#include <string_view>

class UObject;

struct FSoftObjectPath
{
    FSoftObjectPath() = default;
    FSoftObjectPath(std::string_view Path) { SetPath(Path); }
    FSoftObjectPath(const char* Path) { SetPath(Path ? std::string_view(Path) : std::string_view()); }
    FSoftObjectPath(const FString& Path) { SetPath(Path); }
    // The path of a loaded asset (its GetPathName); null for a null object.
    explicit FSoftObjectPath(const UObject* Object);

    void SetPath(std::string_view Path);
    void Reset() { ObjectPath.clear(); }

    [[nodiscard]] bool IsValid() const { return !ObjectPath.empty(); }
    [[nodiscard]] bool IsNull() const { return ObjectPath.empty(); }

    // "/Game/A/B.B"
    [[nodiscard]] const FString& ToString() const { return ObjectPath; }
    [[nodiscard]] const FString& GetAssetPathString() const { return ObjectPath; }
    // "/Game/A/B"
    [[nodiscard]] FString GetLongPackageName() const;
    // "B"
    [[nodiscard]] FString GetAssetName() const;

    // The asset when it is loaded already, else null.
    [[nodiscard]] UObject* ResolveObject() const;
    // The asset, loaded if needed; null when missing (one warning per path).
    UObject* TryLoad() const;

    friend bool operator==(const FSoftObjectPath& A, const FSoftObjectPath& B);

private:
    FString ObjectPath;
};

template <>
struct std::hash<FSoftObjectPath>
{
    size_t operator()(const FSoftObjectPath& Path) const noexcept;
};
