/*
 * Gives an overlay image its texture and brush from one of three sources: a picture file, a
 * texture handed in, or pixels written at run time. All three end in the two-argument SetTexture,
 * which resets the brush and drops the former texture's ownership. File pictures are shared
 * through a cache that holds them weakly and counts the images showing them by a token, while
 * pixel textures belong to the images that hold them.
 */
#include "OverlayKit/MorvekOverlayImage.h"

#include "Assets/AssetLoader.h"
#include "Assets/AssetPaths.h"
#include "Assets/ImageUtils.h"
#include "Assets/Texture2D.h"
#include "Core/Paths.h"

#include <cmath>
#include <unordered_map>
#include <vector>

// A texture made by SetPixels; destroyed when the last image holding it lets go.
struct FMorvekOverlayImage::FOwnedTexture
{
    // Weak, because the texture may be gone before its holder; the destructor then has nothing to
    // mark.
    TWeakObjectPtr<UTexture2D> Texture;

    explicit FOwnedTexture(UTexture2D* InTexture) : Texture(InTexture) {}
    // A copy would mark the texture as garbage while the other holder still uses it, so sharing
    // goes through a shared_ptr.
    FOwnedTexture(const FOwnedTexture&) = delete;
    FOwnedTexture& operator=(const FOwnedTexture&) = delete;
    ~FOwnedTexture()
    {
        if (UTexture2D* T = Texture.Get())
            T->MarkAsGarbage();
    }
};

// Carries no data: only its reference count matters, as the sign that some image shows the
// picture.
struct FMorvekOverlayImage::FCacheHold
{
};

namespace
{
struct FCachedPicture
{
    TWeakObjectPtr<UTexture2D> Texture;
    std::weak_ptr<FMorvekOverlayImage::FCacheHold> Holders;   // alive while an image shows it
    bool bKeep = false;
};

// Loaded pictures by lower-case name. The textures have no outer; at a travel the asset loader's
// release frees the ones no image shows any more (the old scene's overlays are gone by then, the
// new scene's have loaded theirs), kept ones aside. They load again on request.
std::unordered_map<FString, FCachedPicture>& PictureCache()
{
    // The initialiser runs once, at the first use of the cache, so the release hook is registered
    // a single time.
    static std::unordered_map<FString, FCachedPicture> Cache = [] {
        FAssetLoader::Get().AddReleaseHook([](uint32) { return FMorvekOverlayImage::ReleaseUnshownPictures(); });
        return std::unordered_map<FString, FCachedPicture>();
    }();
    return Cache;
}

// "UI/<Name><Extension>" inside every content root, the project's Content/ first; empty when the
// name would leave the UI folder.
std::vector<FString> PictureCandidates(std::string_view Name, std::string_view Extension)
{
    std::vector<FString> Out;
    if (Name.empty())
        return Out;
    const FString Safe = FPaths::MakeSafeContentPath("UI/" + FString(Name) + FString(Extension));
    const FString ContentDir = FPaths::ProjectContentDir();
    // The safe path must still start with the project's content folder, because that prefix is cut
    // off below to rebuild the path under each root.
    if (Safe.empty() || Safe.compare(0, ContentDir.size(), ContentDir) != 0)
        return Out;
    const FString Relative = Safe.substr(ContentDir.size());
    for (const FString& Root : FAssetPaths::GetContentRoots())
        Out.push_back(FPaths::Combine(Root, Relative));
    return Out;
}
}

bool FMorvekOverlayImage::PictureExists(std::string_view Name)
{
    for (const std::string_view Extension : {".png", ".jpg"})
        for (const FString& Path : PictureCandidates(Name, Extension))
            if (FPaths::FileExists(Path))
                return true;
    return false;
}

bool FMorvekOverlayImage::Load(std::string_view Name)
{
    const FString Key = Str::ToLower(Name);
    // Creates an empty entry for a new name. The reference stays valid while other entries are
    // added, but not past the erase below.
    FCachedPicture& Cached = PictureCache()[Key];
    UTexture2D* Picture = Cached.Texture.Get();
    // A .jpg in any root is tried before a .png, and a file that fails to import falls through to
    // the next candidate.
    for (const std::string_view Extension : {".jpg", ".png"})
    {
        for (const FString& Path : PictureCandidates(Name, Extension))
        {
            if (Picture || !FPaths::FileExists(Path))
                continue;
            Picture = FImageUtils::ImportFileAsTexture2D(Path);
            if (!Picture)
                continue;
            Picture->AddressX = TA_Clamp;
            Picture->AddressY = TA_Clamp;
            Picture->UpdateResource();
            // Comes after UpdateResource, which needs the pixels to build the render texture.
            Picture->ReleaseCpuPixels();
            Cached.Texture = Picture;
        }
    }
    if (!Picture)
    {
        // Drops the empty entry, so a later Load of the same name starts afresh and looks at the
        // files again.
        PictureCache().erase(Key);
        SetTexture(nullptr, FVector2f::ZeroVector);
        return false;
    }
    // Must come before Hold is taken, since SetTexture clears Hold when the texture changes.
    SetTexture(Picture, FVector2f(float(Picture->GetSizeX()), float(Picture->GetSizeY())));
    Hold = Cached.Holders.lock();
    if (!Hold)
    {
        Hold = std::make_shared<FCacheHold>();
        Cached.Holders = Hold;
    }
    return true;
}

bool FMorvekOverlayImage::KeepLoaded(std::string_view Name)
{
    FMorvekOverlayImage Image;
    if (!Image.Load(Name))
        return false;
    // The local image's hold ends on return, so this flag is what spares the picture in
    // ReleaseUnshownPictures.
    PictureCache()[Str::ToLower(Name)].bKeep = true;
    return true;
}

int32 FMorvekOverlayImage::ReleaseUnshownPictures()
{
    int32 Released = 0;
    auto& Pictures = PictureCache();
    for (auto It = Pictures.begin(); It != Pictures.end();)
    {
        FCachedPicture& Cached = It->second;
        // An entry whose texture is already gone is erased even when marked as kept, but it does
        // not add to the count.
        if (Cached.Texture.IsValid() && (Cached.bKeep || !Cached.Holders.expired()))
        {
            ++It;
            continue;
        }
        if (UTexture2D* Texture = Cached.Texture.Get())
        {
            Texture->MarkAsGarbage();
            ++Released;
        }
        It = Pictures.erase(It);
    }
    return Released;
}

bool FMorvekOverlayImage::SetTexture(UTexture2D* InTexture)
{
    if (!InTexture || InTexture->GetSizeX() < 1 || InTexture->GetSizeY() < 1)
    {
        SetTexture(nullptr, FVector2f::ZeroVector);
        return false;
    }
    // Setting the same live texture again changes nothing, so the brush and any ownership stay as
    // they are.
    if (InTexture != Texture.Get() || !HasTexture())
        SetTexture(InTexture, FVector2f(float(InTexture->GetSizeX()), float(InTexture->GetSizeY())));
    return true;
}

void FMorvekOverlayImage::SetTexture(UTexture2D* InTexture, const FVector2f& Size)
{
    if (InTexture != Texture.Get())
    {
        // Letting go of Owned may mark the old texture as garbage if this was its last holder.
        // When the same texture is set again this is skipped, so it keeps its owner.
        Owned.reset();
        Hold.reset();
        Texture = InTexture;
    }
    Brush = FSlateBrush();
    // A zero size stops the next SetPixels from writing into a texture that it did not make.
    PixelSize = FIntPoint(0, 0);
    bOpaque = false;
    if (UTexture2D* T = Texture.Get())
    {
        Brush.SetResourceObject(T->GetTextureHandle());
        Brush.SetImageSize(Size);
        Brush.DrawAs = ESlateBrushDrawType::Image;
    }
}

bool FMorvekOverlayImage::SetPixels(int32 Width, int32 Height, std::span<const FColor> Pixels)
{
    // The product is taken in size_t because two large int32 sizes could overflow. Extra pixels
    // are allowed and ignored.
    if (Width <= 0 || Height <= 0 || Pixels.size() < size_t(Width) * size_t(Height))
        return false;
    UTexture2D* Target = nullptr;
    // PixelSize is nonzero only after SetPixels succeeded, so reuse is limited to its own textures
    // of the same size. Writing in place also changes what other images holding that texture show.
    const bool bReuse = PixelSize == FIntPoint(Width, Height) && Texture.Get() != nullptr;
    if (bReuse)
        Target = Texture.Get();
    else
        Target = UTexture2D::CreateTransient(Width, Height, PF_B8G8R8A8);
    if (!Target)
        return false;
    FTexturePlatformData* Data = Target->GetPlatformData();
    if (!Data || Data->Mips.empty() || Data->Mips[0].Data.size() < size_t(Width) * size_t(Height) * 4)
    {
        // A new texture has no owner yet and must be dropped here; a reused one is still shown and
        // stays.
        if (!bReuse)
            Target->MarkAsGarbage();
        return false;
    }
    uint8* Out = Data->Mips[0].Data.data();
    for (size_t I = 0, N = size_t(Width) * size_t(Height); I < N; ++I, Out += 4)
    {
        // Bytes go in B, G, R, A order to match PF_B8G8R8A8; the source alpha is ignored and the
        // result is opaque.
        Out[0] = Pixels[I].B;
        Out[1] = Pixels[I].G;
        Out[2] = Pixels[I].R;
        Out[3] = 255;
    }
    Target->SRGB = true;
    Target->AddressX = TA_Clamp;
    Target->AddressY = TA_Clamp;
    Target->UpdateResource();
    if (bReuse)
    {
        // The render texture may have been replaced by the update.
        Brush.SetResourceObject(Target->GetTextureHandle());
        return true;
    }
    SetTexture(Target, FVector2f(float(Width), float(Height)));
    // Owned and PixelSize are set after SetTexture, which would otherwise clear them.
    Owned = std::make_shared<FOwnedTexture>(Target);
    PixelSize = FIntPoint(Width, Height);
    return true;
}

bool FMorvekOverlayImage::MakeSoftDot(int32 Size)
{
    // The lower bound also keeps C above zero for the division below.
    const int32 N = FMath::Clamp(Size, 8, 256);
    const float C = float(N - 1) * 0.5f;
    std::vector<FColor> Pixels(size_t(N) * size_t(N));
    for (int32 Y = 0; Y < N; ++Y)
    {
        for (int32 X = 0; X < N; ++X)
        {
            const float DX = float(X) - C;
            const float DY = float(Y) - C;
            // Falls from 1 at the centre to 0 at distance C and is squared for a softer edge. With
            // N = 9, C is 4: a pixel 2 away gives D = 0.5 and V = 64, and the corners clamp to 0.
            const float D = FMath::Clamp(1.f - std::sqrt(DX * DX + DY * DY) / C, 0.f, 1.f);
            const uint8 V = uint8(FMath::Clamp(FMath::RoundToInt(double(D * D * 255.f)), 0, 255));
            Pixels[size_t(Y) * size_t(N) + size_t(X)] = FColor(V, V, V, 255);
        }
    }
    return SetPixels(N, N, Pixels);
}

bool FMorvekOverlayImage::HasTexture() const
{
    return Texture.Get() != nullptr;
}

// The pointer refers to this image's own brush, so it must not outlive the image; it is null once
// the texture is gone.
const FSlateBrush* FMorvekOverlayImage::GetBrush() const
{
    UTexture2D* T = Texture.Get();
    if (!T)
        return nullptr;
    // Someone else's UpdateResource may have replaced the render texture since the brush was set.
    if (Brush.GetResourceObject() != T->GetTextureHandle())
        Brush.SetResourceObject(T->GetTextureHandle());
    return &Brush;
}
