#pragma once
// FMorvekUIPainter: the paint context through which every widget and overlay draws with Slate.
// Positions and sizes are the widget's local units (device pixels are local units times the
// geometry's scale); Origin is added to every position and Opacity multiplies every alpha.
//
// Layer rule: every drawing call that draws puts its element(s) on Layer and then raises it by
// one. An element whose final alpha (colour alpha x Opacity) is 0.002 or less is not made and
// keeps the layer; gradients have no alpha test (only their size is tested) and the glow band
// tests its colour once. A widget's paint makes one with the layer Slate handed it and returns
// the final Layer.
//
// Colours are linear; HexColor turns the game's sRGB hex values into them. Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector2f.h"
#include "Slate/PaintGeometry.h"
#include "Slate/SlateFontInfo.h"

#include <memory>
#include <vector>

class FSlateWindowElementList;
struct FGeometry;
struct FSlateBrush;

class FMorvekUIPainter
{
public:
    FSlateWindowElementList& ElementList;
    const FGeometry& Geometry;
    int32 Layer = 0;
    float Opacity = 1.f;
    FVector2f Origin = FVector2f::ZeroVector;

    FMorvekUIPainter(FSlateWindowElementList& InElementList, const FGeometry& InGeometry, int32 InLayer,
                     float InOpacity = 1.f, const FVector2f& InOrigin = FVector2f::ZeroVector);
    // The painter keeps a reference to the geometry: a temporary one would dangle.
    FMorvekUIPainter(FSlateWindowElementList&, const FGeometry&&, int32, float = 1.f, const FVector2f& = FVector2f::ZeroVector) = delete;

    // ---- Colours ----
    // Linear colour of a packed sRGB 0xRRGGBB (each channel through the sRGB curve), with Alpha.
    [[nodiscard]] static FLinearColor HexColor(int32 Rgb, float Alpha = 1.f);
    // The linear value of one 8-bit sRGB channel (the table HexColor uses).
    [[nodiscard]] static float SRGBToLinear(uint8 Channel);
    [[nodiscard]] static FLinearColor Gold() { return HexColor(0xE8B850, 1.f); }
    [[nodiscard]] static FLinearColor Lavender() { return HexColor(0x8A8FB4, 1.f); }
    [[nodiscard]] static FLinearColor Parchment() { return HexColor(0xCBBF9F, 1.f); }
    [[nodiscard]] static FLinearColor Cream() { return HexColor(0xFFF4D0, 1.f); }

    // ---- Fonts ----
    // The engine's default font in a typeface ("Regular", "Bold", "Light", ...).
    [[nodiscard]] static FSlateFontInfo EngineFont(float Size, FName Typeface = FName("Regular"), int32 LetterSpacing = 0);
    // The game's own font (the first TTF, else OTF, by name of UI/Fonts), found once per process;
    // null when there is none or the file is cut short or damaged.
    [[nodiscard]] static const std::shared_ptr<const FCompositeFont>& GameFontFace();
    // The game font at Size, or the engine font's Light typeface without a usable one.
    [[nodiscard]] static FSlateFontInfo GameFont(float Size, int32 LetterSpacing = 0);
    // The one solid brush every fill uses (no texture, white).
    [[nodiscard]] static const FSlateBrush& GetWhiteBrush();

    // ---- Shapes ----
    [[nodiscard]] FPaintGeometry MakePaintGeometry(const FVector2f& Position, const FVector2f& Size) const;
    // Each size component is raised to at least one device pixel, so hairlines never vanish.
    void FillBox(const FVector2f& Position, const FVector2f& Size, const FLinearColor& Colour);
    void DrawBoxOutline(const FVector2f& Position, const FVector2f& Size, const FLinearColor& Colour, float Thickness);
    void DrawGradientH(const FVector2f& Position, const FVector2f& Size, const FLinearColor& Left, const FLinearColor& Right);
    void DrawGradientV(const FVector2f& Position, const FVector2f& Size, const FLinearColor& Top, const FLinearColor& Bottom);
    // Four gradients along the edges of an area of AreaSize, each from Colour at the edge to clear
    // over FadeWidth inward: top, bottom, left, right.
    void DrawEdgeFade(const FVector2f& AreaSize, const FLinearColor& Colour, float FadeWidth);
    // A soft band around Centre: every second device row one gradient, its alpha swelling toward
    // the band's middle row and fading toward its ends. One layer for all rows.
    void DrawGlowBand(const FVector2f& Centre, const FVector2f& HalfSize, const FLinearColor& Colour);
    // One anti-aliased open polyline through Points, Thickness local units wide.
    void DrawPolyline(const std::vector<FVector2f>& Points, const FLinearColor& Colour, float Thickness);
    // A square turned by 45 degrees whose corners lie Radius from Centre.
    void DrawDiamond(const FVector2f& Centre, float Radius, const FLinearColor& Colour);
    void DrawDiamondOutline(const FVector2f& Centre, float Radius, const FLinearColor& Colour, float Thickness);
    // Pushes a clipping box (moved by Origin, transformed like the widget); pop it with ElementList.PopClip().
    void PushClip(const FVector2f& Position, const FVector2f& Size);
    // The brush scaled to cover the area with its aspect kept, centred and clipped to it. No alpha test.
    void DrawBrushCover(const FSlateBrush* Brush, const FVector2f& Position, const FVector2f& AreaSize, const FLinearColor& Colour);

    // ---- Text ----
    // Size at scale 1 as Slate measures it; (0, 0) for empty text or while Slate is not running.
    [[nodiscard]] static FVector2f MeasureText(std::string_view Text, const FSlateFontInfo& Font);
    // The text with its measured box placed so that Position sits at (AlignX, AlignY) of it
    // (0 left/top, 0.5 centre, 1 right/bottom). Returns the measured size, drawn or not.
    FVector2f DrawTintedText(std::string_view Text, const FSlateFontInfo& Font, const FVector2f& Position,
                             const FLinearColor& Colour, float AlignX = 0.f, float AlignY = 0.f);
    // The text over two soft dark shadows.
    FVector2f DrawShadowedLabel(std::string_view Text, const FSlateFontInfo& Font, const FVector2f& Position,
                                const FLinearColor& Colour, float AlignX = 0.f, float AlignY = 0.f);
    // The text, or its longest beginning followed by "…", no wider than MaxWidth on one line; only
    // the first MostLettersMeasured code points are ever measured, so a text of any length costs
    // the same. Empty when not even "…" fits.
    [[nodiscard]] static FString CutToWidth(std::string_view Text, const FSlateFontInfo& Font, float MaxWidth);
    static constexpr int32 MostLettersMeasured = 256;
    // Lines of whole words no wider than MaxWidth (a longer word stands alone).
    [[nodiscard]] static std::vector<FString> WrapText(std::string_view Text, const FSlateFontInfo& Font, float MaxWidth);

    // ---- Decorations of the plain look (MorvekUIPainterDecorations.cpp) ----
    void DrawNightBackdrop(const FVector2f& AreaSize);
    void DrawTitleEmblem(const FVector2f& Centre, float Radius, float Alpha, float TimeSeconds);
    // 30 golden diamonds rising through the area; the same picture every 3600 s.
    void DrawRisingMotes(const FVector2f& AreaSize, float TimeSeconds, float Alpha);
    void DrawOrnamentRule(const FVector2f& Centre, float HalfLength, const FLinearColor& Colour, float Thickness);
    void DrawFooterLabel(const FVector2f& AreaSize, std::string_view Text);
    // The text cut along its middle, the upper half moved left and the lower right by SliceOffset.
    void DrawSlicedText(std::string_view Text, const FSlateFontInfo& Font, const FVector2f& Centre, const FLinearColor& Colour,
                        float SliceOffset, const FLinearColor& LineColour);

private:
    // DrawTintedText with the text's size already measured.
    void DrawMeasuredText(std::string_view Text, const FSlateFontInfo& Font, const FVector2f& Position, const FVector2f& Size,
                          const FLinearColor& Colour, float AlignX, float AlignY);
    [[nodiscard]] bool PassesAlpha(const FLinearColor& Colour) const { return Colour.A * Opacity > 0.002f; }
    [[nodiscard]] float GeometryScale() const;
    void DrawGradient(const FVector2f& Position, const FVector2f& Size, const FLinearColor& First,
                      const FLinearColor& Second, bool bVertical);
};
