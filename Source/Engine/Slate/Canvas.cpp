/*
 * Draws rectangles and text for a HUD by adding quads to an overlay draw list, all at HudZOrder,
 * and measures text. Colours pass through the Slate encoder and glyphs come from the shared Slate
 * font cache.
 */
#include "Slate/Canvas.h"

#include "Core/Strings.h"
#include "Render/OverlayDrawList.h"
#include "Slate/SlateDrawEffect.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateFontCache.h"

#include <cmath>
#include <vector>

FCanvas::FCanvas(FOverlayDrawList& InOut, const FIntPoint& ViewportSize)
    : ClipX(float(ViewportSize.X)), ClipY(float(ViewportSize.Y)), Out(InOut)
{
}

const FSlateFontInfo& FCanvas::GetDefaultFont()
{
    static const FSlateFontInfo Font = FSlateFontInfo::GetDefaultFont("Regular", 10.f);
    return Font;
}

void FCanvas::DrawRect(const FLinearColor& Color, float X, float Y, float Width, float Height)
{
    // Written as a negated test so that NaN sizes are refused along with zero and negative ones.
    if (!(Width > 0.f) || !(Height > 0.f))
        return;
    const FColor C = FSlateDrawElement::EncodeColor(Color, ESlateDrawEffect::None);
    if (C.A == 0)
        return;
    FOverlayBatchKey Key;
    Key.ZOrder = HudZOrder;
    // Both UV corners are the same point, so the whole quad samples one spot and comes out in a
    // single colour.
    Out.AddQuad(Key, FVector2f(X, Y), FVector2f(Width, Height), C, FVector2f(0.5f, 0.5f), FVector2f(0.5f, 0.5f));
}

void FCanvas::DrawText(std::string_view Text, const FLinearColor& Color, float X, float Y, const FSlateFontInfo* Font,
                       float Scale)
{
    if (Text.empty() || !(Scale > 0.f))
        return;
    const FColor C = FSlateDrawElement::EncodeColor(Color, ESlateDrawEffect::None);
    if (C.A == 0)
        return;
    std::vector<FShapedGlyph> Glyphs;
    FSlateFontCache::Get().ShapeText(Str::DecodeUtf8(Text), Font ? *Font : GetDefaultFont(), Scale, 1.f, Glyphs);
    // Rounding the origin puts the text on whole pixels; each glyph's own offset is added to it
    // unrounded.
    const FVector2f Origin(std::round(X), std::round(Y));
    FOverlayBatchKey Key;
    Key.ZOrder = HudZOrder;
    for (const FShapedGlyph& G : Glyphs)
    {
        if (!G.Texture.IsValid())
            continue;
        // The key is reused, and only its texture changes from glyph to glyph.
        Key.Texture = G.Texture;
        Out.AddQuad(Key, Origin + G.Min, G.Max - G.Min, C, G.UV0, G.UV1);
    }
}

// Uses the same font fallback and scale as DrawText, so pass the same arguments to both when
// aligning text.
FVector2f FCanvas::TextSize(std::string_view Text, const FSlateFontInfo* Font, float Scale) const
{
    if (!(Scale > 0.f))
        return FVector2f::ZeroVector;
    return FSlateFontCache::Get().Measure(Str::DecodeUtf8(Text), Font ? *Font : GetDefaultFont(), Scale);
}

void FCanvas::TextSize(std::string_view Text, float& OutWidth, float& OutHeight, const FSlateFontInfo* Font, float Scale) const
{
    const FVector2f Size = TextSize(Text, Font, Scale);
    OutWidth = Size.X;
    OutHeight = Size.Y;
}
