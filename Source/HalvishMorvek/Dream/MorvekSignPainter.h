#pragma once
// FMorvekSignPainter: the small software painter of the dream's lesson signs (and the void's key
// sign). It composes a pixel-art card in a CPU buffer from five pictures under Content/UI/Dream: a
// nine-slice frame, a 16 x 16 icon, a title in the large 8 x 10 pixel font followed by key caps,
// and body lines in the small font with inline key caps ("Hold {jump} to jump higher"). One
// buffer pixel is one dream pixel. Pixels are BGRA words, straight alpha.

#include "CoreMinimal.h"
#include "Dream/MorvekPixelBuffer.h"

#include <vector>

class UObject;
class UTexture2D;

struct FMorvekSignToken
{
    FString Text;
    bool bKey = false;
    bool bPlus = false;
    int32 Font = 0;
    int32 X = 0;
};

struct FMorvekSignRow
{
    std::vector<FMorvekSignToken> Tokens;
    int32 Width = 0;
    int32 Height = 0;
    int32 Y = 0;
};

class FMorvekSignPainter
{
public:
    FMorvekPixelBuffer Font;     // 824 x 20: font 0 in rows 0..9, font 1 in rows 10..19
    FMorvekPixelBuffer Keycap;   // 256 x 48; the cap is its top-left 16 x 16
    FMorvekPixelBuffer Frame;    // 96 x 96; style s at (24 s, 24)
    FMorvekPixelBuffer Icons;    // 16 x 192
    FMorvekPixelBuffer Mouse;    // 48 x 16, optional
    bool bMouse = false;
    int32 GlyphWidths[2][103] = {};

    // The four required pictures at their exact sizes, then the optional mouse. On false
    // OutReason names the picture that failed.
    bool LoadPainterImages(FString* OutReason = nullptr);

    [[nodiscard]] int32 MeasureSignText(const FString& Text, int32 FontIndex) const;
    [[nodiscard]] std::vector<FMorvekSignToken> TokenizeSignText(const FString& Text, int32 FontIndex) const;
    // Lines of at most 150 px in font 1 (a longer single word stands alone).
    [[nodiscard]] std::vector<FString> WrapSignBody(const FString& Body) const;
    void LayoutSignRow(FMorvekSignRow& Row) const;
    // Paints a whole sign (title and keys in row 0, the body in BodyFont); OutWidth x OutHeight.
    FMorvekPixelBuffer PaintSignBuffer(const FString& Title, const FString& Keys, const FString& Body, int32 Icon,
                                       int32 BodyFont) const;
    void PaintSignFrame(FMorvekPixelBuffer& Buffer, int32 Style) const;
};

void AddKeyTokens(const FString& Spec, std::vector<FMorvekSignToken>& Out);
[[nodiscard]] FString GetKeyCaption(const FString& Name);
[[nodiscard]] int32 GetMouseButtonCell(const FString& Caption);
// Straight-alpha over of Width x Height of Source at (SX, SY) onto Dest at (DX, DY), clipped.
void BlendImageRect(FMorvekPixelBuffer& Dest, const FMorvekPixelBuffer& Source, int32 SX, int32 SY, int32 Width, int32 Height,
                    int32 DX, int32 DY);

// One sign as a texture (hard-masked alpha), its size in OutSize; null when the painter's pictures
// do not load. The icon index is clamped to 0..11.
UTexture2D* PaintSign(const FString& Title, const FString& Keys, const FString& Body, int32 Icon, FIntPoint& OutSize,
                      bool bSmallBody, UObject* Outer = nullptr);
