#pragma once
// FMorvekOverlayImage: one picture of a full-screen overlay, held as a texture with the Slate
// brush it is drawn with. Three sources: a picture loaded by name from Content/UI (Load, cached
// while an image shows it, and at least until the next travel), a pixel buffer (SetPixels, MakeSoftDot; the image owns that texture and frees
// it when it moves on to another size or when the last copy of the image goes), or a texture
// other code hands it (SetTexture; not owned).
//
// Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/Color.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/Vector2f.h"
#include "Slate/SlateBrush.h"

#include <memory>
#include <span>

class UTexture2D;

struct FMorvekOverlayImage
{
    TObjectPtr<UTexture2D> Texture;         // none when empty
    mutable FSlateBrush Brush;              // resource Texture, image size the picture's size in pixels
    FIntPoint PixelSize = FIntPoint(0, 0);  // size last given to SetPixels; (0, 0) after SetTexture
    bool bOpaque = false;                   // draw ignoring the texture's alpha (pictures, shards)

    // Makes the picture "Content/UI/<Name>.jpg", else "<Name>.png" (Name may hold subfolders,
    // "Breakout/ribbons"; it never reaches outside Content/UI) the image's picture. Each content
    // root is searched, the project's Content/ first. A name already loaded (compared without
    // regard to case) comes from the cache. False, and the image empty, when no file can be read.
    bool Load(std::string_view Name);
    // Loads the picture into the cache for the process: no release frees it (a plate the game
    // wants at hand in every scene). False when it cannot be read.
    static bool KeepLoaded(std::string_view Name);
    // Frees the cached pictures that no image shows and nobody keeps (they load again on request);
    // returns how many. The asset loader's release at a travel calls it.
    static int32 ReleaseUnshownPictures();
    // Whether Load could find "Content/UI/<Name>.png" or ".jpg" in some content root.
    [[nodiscard]] static bool PictureExists(std::string_view Name);
    // Shows Texture at Size (pixels); none empties the image. Forgets PixelSize and clears bOpaque.
    void SetTexture(UTexture2D* InTexture, const FVector2f& Size);
    // Shows the texture at its surface size when it has a surface of at least 1 x 1 and returns
    // true; otherwise empties the image and returns false.
    bool SetTexture(UTexture2D* InTexture);
    // Fills the image from Width x Height pixels (B, G, R, A; rows from the top; alpha is stored
    // as 255), reusing the texture when the size is unchanged. False on a bad size, a short buffer
    // or a texture that cannot be made; the image then keeps what it had.
    bool SetPixels(int32 Width, int32 Height, std::span<const FColor> Pixels);
    // An opaque grey-scale disc of Size (limited to 8..256) pixels, white in the middle and black
    // from the rim outward, for additive drawing.
    bool MakeSoftDot(int32 Size);

    [[nodiscard]] bool HasTexture() const;
    // The brush to draw with (its resource follows the texture's current render texture); null
    // when the image is empty.
    [[nodiscard]] const FSlateBrush* GetBrush() const;

    struct FCacheHold;

private:
    struct FOwnedTexture;
    std::shared_ptr<FOwnedTexture> Owned;   // set while Texture was made by SetPixels
    std::shared_ptr<FCacheHold> Hold;       // set while Texture is a cached picture Load gave
};
