/*
 * Keeps an asset path in normalized form and turns it into names or objects on demand. With an
 * empty path the names come back empty and the lookups null, without asking the asset loader.
 */
#include "Assets/SoftObjectPath.h"

#include "Assets/AssetLoader.h"
#include "Assets/AssetPaths.h"
#include "Core/Strings.h"
#include "Object/Object.h"

FSoftObjectPath::FSoftObjectPath(const UObject* Object)
{
    // The leading :: is needed because the member IsValid hides the global one.
    if (::IsValid(Object))
        SetPath(Object->GetPathName());
}

void FSoftObjectPath::SetPath(std::string_view Path)
{
    ObjectPath = FAssetPaths::NormalizeAssetPath(Path);
}

FString FSoftObjectPath::GetLongPackageName() const
{
    return IsValid() ? FAssetPaths::GetPackageName(ObjectPath) : FString();
}

FString FSoftObjectPath::GetAssetName() const
{
    return IsValid() ? FAssetPaths::GetAssetName(ObjectPath) : FString();
}

UObject* FSoftObjectPath::ResolveObject() const
{
    return IsValid() ? FAssetLoader::Get().FindLoadedAsset(ObjectPath) : nullptr;
}

UObject* FSoftObjectPath::TryLoad() const
{
    return IsValid() ? FAssetLoader::Get().LoadAsset(ObjectPath) : nullptr;
}

bool operator==(const FSoftObjectPath& A, const FSoftObjectPath& B)
{
    return Str::EqualsIgnoreCase(A.ObjectPath, B.ObjectPath);
}

size_t std::hash<FSoftObjectPath>::operator()(const FSoftObjectPath& Path) const noexcept
{
    // Lower-cased because operator== ignores case: "/Game/A" and "/game/a" are equal, so they must
    // hash alike.
    return std::hash<FString>()(Str::ToLower(Path.ToString()));
}
