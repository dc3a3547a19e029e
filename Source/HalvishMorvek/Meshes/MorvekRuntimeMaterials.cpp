/*
 * Supplies scene code with textures and with dynamic material instances whose parameters are
 * already set. LoadTexture sends "file:" names to LoadFileTexture, which tries the picture cache,
 * then finds, imports and mips the file, and loads other names as packaged assets. The tiled
 * panel, picture panel and surface factories all build on MakeTutorialMaterial and then set their
 * own parameters. The picture cache is the shared state here, and a hook in the asset loader trims
 * it.
 */
#include "Meshes/MorvekRuntimeMaterials.h"

#include "Assets/AssetLoader.h"
#include "Assets/AssetPaths.h"
#include "Assets/ImageUtils.h"
#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/Texture2D.h"
#include "Core/FileManager.h"
#include "Core/Math/MathUtility.h"
#include "Core/Paths.h"

#include <unordered_map>
#include <utility>

namespace
{
bool IsPowerOfTwo(int32 V)
{
    // Clearing the lowest set bit leaves nothing only for a power of two: 256 & 255 is 0, but 96 &
    // 95 is 64. Zero would pass that test, hence the check for V > 0.
    return V > 0 && (V & (V - 1)) == 0;
}

struct FCachedPicture
{
    // Weak, so the cache does not keep a picture alive; an entry can outlast its texture, and
    // readers must test Get().
    TWeakObjectPtr<UTexture2D> Texture;
    uint32 UsePeriod = 0;   // the asset loader's period it was last asked for in
};

// Pictures by lower-case relative path. Their users are a scene's actors, so at a travel the
// loader's release frees the ones the next scene did not ask for (they load again on request).
std::unordered_map<FString, FCachedPicture>& PictureCache()
{
    // The initialiser runs once, on first use, and registers the release hook along with creating
    // the map. The hook calls PictureCache() itself, so it must not run during registration, when
    // the static is still being initialised.
    static std::unordered_map<FString, FCachedPicture> Cache = [] {
        FAssetLoader::Get().AddReleaseHook([](uint32 Period) {
            int32 Released = 0;
            auto& Pictures = PictureCache();
            for (auto It = Pictures.begin(); It != Pictures.end();)
            {
                // Only a request in the given period saves a picture; holding a pointer to it does
                // not. A texture last asked for in period 3 is marked as garbage by a release for
                // period 4, unless LoadFileTexture was called for it again in period 4.
                if (It->second.UsePeriod == Period && It->second.Texture.IsValid())
                {
                    ++It;
                    continue;
                }
                if (UTexture2D* Texture = It->second.Texture.Get())
                {
                    Texture->MarkAsGarbage();
                    ++Released;
                }
                // erase returns the next entry, which is why the loop header has no increment.
                It = Pictures.erase(It);
            }
            return Released;
        });
        return std::unordered_map<FString, FCachedPicture>();
    }();
    return Cache;
}

// The file behind a checked relative path in one content root: the exact spelling first, else
// folder and file names matched without regard to case (data files are written by hand).
FString FindFileInRoot(const FString& Root, const FString& Relative)
{
    const FString Exact = FPaths::Combine(Root, Relative);
    if (FPaths::FileExists(Exact))
        return Exact;
    const FString Dir = FAssetPaths::FindContentDirectory(Root, FPaths::GetPath(Relative));
    if (Dir.empty())
        return FString();
    const FString Name = FPaths::GetCleanFilename(Relative);
    FString Found;
    // Returning false ends the listing at the first match, so if two names differ only in case,
    // the one listed first wins.
    IFileManager::Get().IterateDirectory(Dir, [&](const FString& Path, bool bIsDirectory) {
        if (!bIsDirectory && Str::EqualsIgnoreCase(FPaths::GetCleanFilename(Path), Name))
        {
            Found = Path;
            return false;
        }
        return true;
    });
    return (!Found.empty() && FPaths::IsInsideDirectory(Found, Root)) ? Found : FString();
}

UMaterialInterface* LoadParentMaterial(const FString& Path)
{
    return LoadObject<UMaterialInterface>(nullptr, Path, nullptr, LOAD_NoWarn);
}
}

FString FindPictureFile(const FString& RelativePath)
{
    const FString Safe = FPaths::MakeSafeContentPath(RelativePath);
    const FString ContentDir = FPaths::ProjectContentDir();
    // The prefix test must pass before the substr below, which cuts off the project's content
    // folder so that the rest can be tried under each content root in turn.
    if (Safe.empty() || Safe.compare(0, ContentDir.size(), ContentDir) != 0)
        return FString();
    const FString Relative = Safe.substr(ContentDir.size());
    for (const FString& Root : FAssetPaths::GetContentRoots())
    {
        FString File = FindFileInRoot(Root, Relative);
        if (!File.empty())
            return File;
    }
    return FString();
}

UTexture* LoadTexture(const TCHAR* Path)
{
    if (!Path)
        return nullptr;
    const std::string_view Text(Path);
    // The 5 in substr is the length of "file:", so "file:UI/a.png" asks for "UI/a.png".
    if (Str::StartsWith(Text, "file:", true))
        return LoadFileTexture(FString(Text.substr(5)));
    const size_t Slash = Text.find('/');
    if (Slash == std::string_view::npos)
        return nullptr;
    const FString Folder(Text.substr(0, Slash));
    const FString Name(Text.substr(Slash + 1));
    // The asset layer refuses empty, "." and ".." segments, so the path cannot leave Content/.
    const FString ObjectPath = Printf("/Game/MorvekDemo/Art/Textures/%s/%s.%s", Folder.c_str(), Name.c_str(), Name.c_str());
    return LoadObject<UTexture>(nullptr, ObjectPath, nullptr, LOAD_NoWarn);
}

UTexture2D* LoadFileTexture(const FString& RelativePath)
{
    // Only the key is lowered; the search below gets the caller's spelling, so that an exact match
    // can be tried first.
    const FString Key = Str::ToLower(RelativePath);
    if (const auto It = PictureCache().find(Key); It != PictureCache().end())
    {
        if (UTexture2D* Cached = It->second.Texture.Get())
        {
            // Renewing the period on a hit is what carries the picture through the next release.
            It->second.UsePeriod = FAssetLoader::Get().GetUsePeriod();
            return Cached;
        }
    }
    const FString File = FindPictureFile(RelativePath);
    // Failures are not cached, so a missing file is searched for again on each request and is
    // found once it exists.
    if (File.empty())
        return nullptr;
    UTexture2D* Texture = FImageUtils::ImportFileAsTexture2D(File);
    if (!Texture)
        return nullptr;
    // Has to come before the pixels are released, because the smaller levels are computed from
    // them.
    BuildTextureMips(Texture);
    // Nothing reads a picture's pixels once they are sent; a reader has the file decoded again.
    Texture->ReleaseCpuPixels();
    PictureCache()[Key] = FCachedPicture{Texture, FAssetLoader::Get().GetUsePeriod()};
    return Texture;
}

void BuildTextureMips(UTexture2D* Texture)
{
    const FTexturePlatformData* Data = Texture ? std::as_const(*Texture).GetPlatformData() : nullptr;
    // Requiring exactly one level also means a texture that already has its chain is not built
    // again.
    if (!Data || Data->PixelFormat != PF_B8G8R8A8 || Data->Mips.size() != 1)
        return;
    const FTexture2DMipMap& Top = Data->Mips[0];
    // Widening to size_t before multiplying matters: 32768 x 32768 x 4 is 2^32, too large for
    // int32. The size check also turns away a texture whose pixels are gone.
    if (!IsPowerOfTwo(Top.SizeX) || !IsPowerOfTwo(Top.SizeY) ||
        Top.Data.size() != size_t(Top.SizeX) * size_t(Top.SizeY) * 4)
        return;
    Texture->BuildMipChain();
    Texture->Filter = TF_Trilinear;
    // Comes last so that the render resource is rebuilt with both the new levels and the filter.
    Texture->UpdateResource();
}

UMaterialInstanceDynamic* MakeVfxMaterial(UObject* Outer, const FLinearColor& Color, float Intensity, float Opacity, bool bGlow)
{
    UMaterialInterface* Parent = LoadParentMaterial(bGlow ? MorvekMaterialPaths::VfxGlow : MorvekMaterialPaths::VfxSoft);
    if (!Parent)
        return nullptr;
    UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(Parent, Outer);
    if (!Material)
        return nullptr;
    Material->SetVectorParameterValue("Color", Color);
    Material->SetScalarParameterValue("Intensity", Intensity);
    Material->SetScalarParameterValue("Opacity", Opacity);
    return Material;
}

UMaterialInstanceDynamic* MakeTutorialMaterial(UObject* Outer, const TCHAR* Name, const TCHAR* TexturePath)
{
    // Name goes into the path twice through %s, so null has to be turned away before Printf sees
    // it.
    if (!Name || !*Name)
        return nullptr;
    UMaterialInterface* Parent = LoadParentMaterial(Printf("/Game/MorvekDemo/Art/Tutorial/%s.%s", Name, Name));
    if (!Parent)
        return nullptr;
    UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(Parent, Outer);
    if (!Material)
        return nullptr;
    if (TexturePath)
    {
        UTexture* Texture = LoadTexture(TexturePath);
        if (!Texture)
        {
            // The instance already exists under Outer at this point, so it is marked as garbage
            // rather than left behind unused.
            Material->MarkAsGarbage();
            return nullptr;
        }
        Material->SetTextureParameterValue("BaseTexture", Texture);
    }
    return Material;
}

UMaterialInstanceDynamic* MakeTiledPanelMaterial(UObject* Outer, const TCHAR* TexturePath, float TilesU, float TilesV,
                                                 const FLinearColor& Tint, float Roughness)
{
    // Glow is not set here and stays at the panel parent's default of 0.
    UMaterialInstanceDynamic* Material = MakeTutorialMaterial(Outer, TEXT("M_MorvekTutorial_Panel"), TexturePath);
    if (!Material)
        return nullptr;
    Material->SetScalarParameterValue("TilesU", TilesU);
    Material->SetScalarParameterValue("TilesV", TilesV);
    Material->SetVectorParameterValue("Tint", Tint);
    Material->SetScalarParameterValue("Roughness", Roughness);
    return Material;
}

UMaterialInstanceDynamic* MakePanelMaterial(UObject* Outer, UTexture* Texture, float Glow)
{
    // The texture is passed separately, not as a path, so a missing one still yields a panel
    // instead of null.
    UMaterialInstanceDynamic* Material = MakeTutorialMaterial(Outer, TEXT("M_MorvekTutorial_Panel"), nullptr);
    if (!Material)
        return nullptr;
    if (Texture)
        Material->SetTextureParameterValue("BaseTexture", Texture);
    Material->SetScalarParameterValue("TilesU", 1.0f);
    Material->SetScalarParameterValue("TilesV", 1.0f);
    // The parent's default BaseTexture is white, so without a picture this near-black tint alone
    // is the panel's colour.
    Material->SetVectorParameterValue("Tint", Texture ? FLinearColor(1.0f, 1.0f, 1.0f, 1.0f) : FLinearColor(0.02f, 0.02f, 0.03f, 1.0f));
    Material->SetScalarParameterValue("Roughness", 0.6f);
    Material->SetScalarParameterValue("Glow", Texture ? Glow : 0.0f);
    return Material;
}

UMaterialInstanceDynamic* MakeSurfaceMaterial(UObject* Outer, const TCHAR* TexturePath, float TileSize, const FLinearColor& Tint,
                                              float Roughness, float Glow)
{
    UMaterialInstanceDynamic* Material = MakeTutorialMaterial(Outer, TEXT("M_MorvekTutorial_Surface"), TexturePath);
    if (!Material)
        return nullptr;
    // The parent's shader divides world position by TileSize, with a floor of 1 cm; at 200, a wall
    // 400 cm wide shows two repeats.
    Material->SetScalarParameterValue("TileSize", TileSize);
    Material->SetVectorParameterValue("Tint", Tint);
    Material->SetScalarParameterValue("Roughness", Roughness);
    Material->SetScalarParameterValue("Glow", Glow);
    return Material;
}

float GetArtPixelCm()
{
    // SnapToArtPixelGrid has the same size written out as 0.25 and 4.0, so a change here must be
    // made there too.
    return 4.0f;
}

FVector SnapToArtPixelGrid(const FVector& Location)
{
    // Adding 0.5 and flooring sends halves upward on both sides of zero, which keeps the grid
    // steps even: 5 goes to 4, 6 to 8 and -6 to -4.
    return FVector(FMath::FloorToDouble(Location.X * 0.25 + 0.5) * 4.0, Location.Y,
                   FMath::FloorToDouble(Location.Z * 0.25 + 0.5) * 4.0);
}
