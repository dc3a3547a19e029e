/*
 * Turns simple drawing requests for boxes, gradients, lines, diamonds, images and text into Slate
 * elements. Calls take positions in the widget's local units; the origin is added once on the way
 * to Slate, and opacity is multiplied into the colour's alpha just before an element is made.
 * Because drawing calls raise the shared Layer, the order of calls decides what lies on top.
 * Colours come from a table built on first use, and the game font and white brush are likewise
 * made once and kept for the whole process. The text functions share one measuring step, which
 * alignment, cutting and wrapping all rest on.
 */
#include "UIKit/MorvekUIPainter.h"

#include "UIKit/MorvekUIKit.h"

#include "Assets/AssetPaths.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Slate/Geometry.h"
#include "Slate/SlateApplication.h"
#include "Slate/SlateBrush.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateFontMeasure.h"
#include "Slate/SlateWindowElementList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{
const std::array<float, 256>& SRGBToLinearTable()
{
    static const std::array<float, 256> Table = [] {
        std::array<float, 256> T{};
        for (int32 C = 0; C < 256; ++C)
        {
            const double V = double(C) / 255.0;
            // The curve is a straight line near black and a power above it: channel 10 (0.0392)
            // takes the first branch and gives about 0.003, channel 11 (0.0431) takes the second.
            T[size_t(C)] = float(V <= 0.04045 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4));
        }
        return T;
    }();
    return Table;
}

// The first "*.ttf" (else "*.otf") of UI/Fonts, by name without regard to case, in the first
// content root that has one.
FString FindGameFontFile()
{
    // The wildcard is the outer loop, so a TTF in the last content root wins over an OTF in the
    // first.
    for (const char* Wildcard : {"*.ttf", "*.otf"})
        for (const FString& Root : FAssetPaths::GetContentRoots())
        {
            const FString Dir = FPaths::Combine(Root, "UI/Fonts");
            std::vector<FString> Names = IFileManager::Get().FindFiles(Dir, Wildcard);
            if (Names.empty())
                continue;
            // Sorting keeps the choice from depending on the order in which the files are listed.
            std::sort(Names.begin(), Names.end(), [](const FString& A, const FString& B) { return Str::CompareIgnoreCase(A, B) < 0; });
            return FPaths::Combine(Dir, Names.front());
        }
    return FString();
}
}

// The element list is held by reference as well as the geometry, so both must outlive the painter.
FMorvekUIPainter::FMorvekUIPainter(FSlateWindowElementList& InElementList, const FGeometry& InGeometry, int32 InLayer,
                                   float InOpacity, const FVector2f& InOrigin)
    : ElementList(InElementList), Geometry(InGeometry), Layer(InLayer), Opacity(InOpacity), Origin(InOrigin)
{
}

// ---- Colours and fonts -------------------------------------------------------------------------

float FMorvekUIPainter::SRGBToLinear(uint8 Channel)
{
    return SRGBToLinearTable()[Channel];
}

FLinearColor FMorvekUIPainter::HexColor(int32 Rgb, float Alpha)
{
    const std::array<float, 256>& Table = SRGBToLinearTable();
    // Masking each channel to 8 bits keeps the index inside the table whatever the upper bits of
    // Rgb hold. Alpha is already linear and skips the curve.
    return FLinearColor(Table[size_t((Rgb >> 16) & 0xFF)], Table[size_t((Rgb >> 8) & 0xFF)], Table[size_t(Rgb & 0xFF)], Alpha);
}

FSlateFontInfo FMorvekUIPainter::EngineFont(float Size, FName Typeface, int32 LetterSpacing)
{
    return FSlateFontInfo::GetDefaultFont(Typeface, Size, LetterSpacing);
}

const std::shared_ptr<const FCompositeFont>& FMorvekUIPainter::GameFontFace()
{
    // The result is kept even when it is null, so a font file added while the game runs isn't
    // found until the next start, and the warning is logged once.
    static const std::shared_ptr<const FCompositeFont> Face = []() -> std::shared_ptr<const FCompositeFont> {
        const FString File = FindGameFontFile();
        if (File.empty())
        {
            UE_LOG(LogMorvekUI, Warning, "UI: no game font in UI/Fonts; using the engine font");
            return nullptr;
        }
        auto Font = std::make_shared<const FCompositeFont>(FName("Regular"), File);
        // A cut-short or damaged file is named once by the font service; its text is then set in
        // the engine font, as without a game font.
        if (!FSlateFontMeasure::Get()->CanRead(FSlateFontInfo(Font, 10.f)))
            return nullptr;
        return Font;
    }();
    return Face;
}

FSlateFontInfo FMorvekUIPainter::GameFont(float Size, int32 LetterSpacing)
{
    if (const std::shared_ptr<const FCompositeFont>& Face = GameFontFace())
        return FSlateFontInfo(Face, Size, FName("Regular"), LetterSpacing);
    return EngineFont(Size, FName("Light"), LetterSpacing);
}

const FSlateBrush& FMorvekUIPainter::GetWhiteBrush()
{
    // Static, because its address is handed to the drawing elements and must stay valid after the
    // call that made them.
    static const FSlateBrush Brush = [] {
        FSlateBrush B;
        B.DrawAs = ESlateBrushDrawType::Image;
        B.TintColor = FSlateColor(FLinearColor::White);
        return B;
    }();
    return Brush;
}

// ---- Shapes ------------------------------------------------------------------------------------

float FMorvekUIPainter::GeometryScale() const
{
    // The floor keeps the divisions by this scale finite: a widget scaled to 0 counts as 0.01,
    // which makes one device pixel 100 local units.
    return std::max(Geometry.Scale, 0.01f);
}

FPaintGeometry FMorvekUIPainter::MakePaintGeometry(const FVector2f& Position, const FVector2f& Size) const
{
    // Adds Origin, so callers must pass positions without it or the offset is applied twice.
    return Geometry.ToPaintGeometry(Position + Origin, Size);
}

void FMorvekUIPainter::FillBox(const FVector2f& Position, const FVector2f& Size, const FLinearColor& Colour)
{
    // Written as !(x > 0) rather than x <= 0 so that a NaN size is turned away too.
    if (!(Size.X > 0.f) || !(Size.Y > 0.f) || !PassesAlpha(Colour))
        return;
    const float Pixel = 1.f / GeometryScale();
    const FVector2f Drawn(std::max(Size.X, Pixel), std::max(Size.Y, Pixel));
    FSlateDrawElement::MakeBox(ElementList, Layer, MakePaintGeometry(Position, Drawn), &GetWhiteBrush(), ESlateDrawEffect::None,
                               Colour.CopyWithNewOpacity(Colour.A * Opacity));
    ++Layer;
}

void FMorvekUIPainter::DrawBoxOutline(const FVector2f& P, const FVector2f& S, const FLinearColor& Colour, float T)
{
    // Top and bottom run the full width and the sides fit between them, so a translucent colour
    // isn't laid twice at the corners. A 100 x 40 box with T = 2 has sides 36 tall. If T is half
    // the height or more, the sides have no height left and FillBox drops them. Each edge drawn
    // takes its own layer.
    FillBox(P, FVector2f(S.X, T), Colour);
    FillBox(FVector2f(P.X, P.Y + S.Y - T), FVector2f(S.X, T), Colour);
    FillBox(FVector2f(P.X, P.Y + T), FVector2f(T, S.Y - 2.f * T), Colour);
    FillBox(FVector2f(P.X + S.X - T, P.Y + T), FVector2f(T, S.Y - 2.f * T), Colour);
}

void FMorvekUIPainter::DrawGradient(const FVector2f& Position, const FVector2f& Size, const FLinearColor& First,
                                    const FLinearColor& Second, bool bVertical)
{
    if (!(Size.X > 0.f) || !(Size.Y > 0.f))
        return;
    // Stop positions are local offsets from the box's own corner, so neither Position nor Origin
    // belongs in them.
    const FVector2f End = bVertical ? FVector2f(0.f, Size.Y) : FVector2f(Size.X, 0.f);
    const std::vector<FSlateGradientStop> Stops = {
        FSlateGradientStop(FVector2f::ZeroVector, First.CopyWithNewOpacity(First.A * Opacity)),
        FSlateGradientStop(End, Second.CopyWithNewOpacity(Second.A * Opacity))};
    FSlateDrawElement::MakeGradient(ElementList, Layer, MakePaintGeometry(Position, Size), Stops,
                                    bVertical ? EOrientation::Orient_Vertical : EOrientation::Orient_Horizontal);
    ++Layer;
}

void FMorvekUIPainter::DrawGradientH(const FVector2f& Position, const FVector2f& Size, const FLinearColor& Left, const FLinearColor& Right)
{
    DrawGradient(Position, Size, Left, Right, false);
}

void FMorvekUIPainter::DrawGradientV(const FVector2f& Position, const FVector2f& Size, const FLinearColor& Top, const FLinearColor& Bottom)
{
    DrawGradient(Position, Size, Top, Bottom, true);
}

void FMorvekUIPainter::DrawEdgeFade(const FVector2f& AreaSize, const FLinearColor& Colour, float FadeWidth)
{
    const float W = AreaSize.X, H = AreaSize.Y, D = FadeWidth;
    // Keeps the colour's red, green and blue and clears only the alpha, so the fade doesn't shift
    // toward another hue. The side gradients run the full height over the top and bottom ones,
    // which makes the corners denser than the edges.
    const FLinearColor Clear = Colour.CopyWithNewOpacity(0.f);
    DrawGradient(FVector2f(0.f, 0.f), FVector2f(W, D), Colour, Clear, true);
    DrawGradient(FVector2f(0.f, H - D), FVector2f(W, D), Clear, Colour, true);
    DrawGradient(FVector2f(0.f, 0.f), FVector2f(D, H), Colour, Clear, false);
    DrawGradient(FVector2f(W - D, 0.f), FVector2f(D, H), Clear, Colour, false);
}

void FMorvekUIPainter::DrawGlowBand(const FVector2f& Centre, const FVector2f& HalfSize, const FLinearColor& Colour)
{
    const float HW = HalfSize.X, HH = HalfSize.Y;
    if (!(HW > 0.f) || !(HH > 0.f) || !PassesAlpha(Colour))
        return;
    const float S = GeometryScale();
    const float Top = Centre.Y - HH + Origin.Y;
    // The band's edges are rounded to whole device rows so that the strips meet without gaps or
    // overlaps. At scale 1 with no origin, a centre at Y = 100 and a half height of 10 give rows
    // 90 to 110, drawn as ten strips two rows tall.
    const int32 R0 = int32(std::floor(S * Top + 0.5f));
    const int32 R1 = int32(std::floor(S * (Top + 2.f * HH) + 0.5f));
    const int32 N = R1 - R0 > 1 ? R1 - R0 : 1;
    const float Width = 2.f * HW;
    const FLinearColor Clear = Colour.CopyWithNewOpacity(0.f);
    for (int32 R = R0; R < R1; R += 2)
    {
        // R + 1 is the middle of a two-row strip, mapped to -1..1 across the band. With N = 20 the
        // first strip has U = -0.9 and a strength of 0.19 squared, about 0.04; the sixth has U =
        // 0.1 and about 0.98. When N is odd the last strip reaches one row past R1, but its U is 1
        // and its alpha 0.
        const float U = float(R + 1 - R0) * 2.f / float(N) - 1.f;
        const float Swell = std::max(0.f, 1.f - U * U);
        const FLinearColor Row = Colour.CopyWithNewOpacity(Swell * Swell * Colour.A * Opacity);
        // Across the width the colour rises over the first 32%, holds, and falls over the last
        // 32%.
        const std::vector<FSlateGradientStop> Stops = {
            FSlateGradientStop(FVector2f(0.f, 0.f), Clear), FSlateGradientStop(FVector2f(0.32f * Width, 0.f), Row),
            FSlateGradientStop(FVector2f(0.68f * Width, 0.f), Row), FSlateGradientStop(FVector2f(Width, 0.f), Clear)};
        // Rows are placed in device rows, so Origin.Y is already in R.
        const FVector2f At(Centre.X - HW + Origin.X, float(R) / S);
        FSlateDrawElement::MakeGradient(ElementList, Layer, Geometry.ToPaintGeometry(At, FVector2f(Width, 2.f / S)), Stops,
                                        EOrientation::Orient_Horizontal);
    }
    // Raised once after the loop: the strips don't cover each other, so they need no order among
    // themselves.
    ++Layer;
}

void FMorvekUIPainter::DrawPolyline(const std::vector<FVector2f>& Points, const FLinearColor& Colour, float Thickness)
{
    if (Points.size() < 2 || !PassesAlpha(Colour))
        return;
    // The points are moved by hand because the paint geometry below is the whole widget's and
    // doesn't carry Origin.
    std::vector<FVector2f> Moved;
    Moved.reserve(Points.size());
    for (const FVector2f& P : Points)
        Moved.push_back(P + Origin);
    FSlateDrawElement::MakeLines(ElementList, Layer, Geometry.ToPaintGeometry(), Moved, ESlateDrawEffect::None,
                                 Colour.CopyWithNewOpacity(Colour.A * Opacity), true, Thickness);
    ++Layer;
}

void FMorvekUIPainter::DrawDiamond(const FVector2f& Centre, float Radius, const FLinearColor& Colour)
{
    if (!(Radius > 0.f) || !PassesAlpha(Colour))
        return;
    // A square's corner lies side / sqrt(2) from its middle, so a Radius of 10 needs a side of
    // about 14.14. The box is placed unturned around Centre and then rotated by a quarter of pi
    // about its middle.
    const float Side = Radius * std::numbers::sqrt2_v<float>;
    FSlateDrawElement::MakeRotatedBox(ElementList, Layer, MakePaintGeometry(Centre - FVector2f(Side, Side) * 0.5f, FVector2f(Side, Side)),
                                      &GetWhiteBrush(), ESlateDrawEffect::None, std::numbers::pi_v<float> / 4.f, std::nullopt,
                                      Colour.CopyWithNewOpacity(Colour.A * Opacity));
    ++Layer;
}

void FMorvekUIPainter::DrawDiamondOutline(const FVector2f& C, float R, const FLinearColor& Colour, float Thickness)
{
    // The top point is given twice because DrawPolyline doesn't close its line.
    DrawPolyline({{C.X, C.Y - R}, {C.X + R, C.Y}, {C.X, C.Y + R}, {C.X - R, C.Y}, {C.X, C.Y - R}}, Colour, Thickness);
}

void FMorvekUIPainter::PushClip(const FVector2f& Position, const FVector2f& Size)
{
    ElementList.PushClip(FSlateClippingZone(MakePaintGeometry(Position, Size)));
}

void FMorvekUIPainter::DrawBrushCover(const FSlateBrush* Brush, const FVector2f& P, const FVector2f& Area, const FLinearColor& Colour)
{
    if (!Brush)
        return;
    const FVector2f B = Brush->GetImageSize();
    if (!(B.X > 0.f) || !(B.Y > 0.f) || !(Area.X > 0.f) || !(Area.Y > 0.f))
        return;
    // The larger ratio fills both directions and lets one overflow. A 200 x 100 image in a 100 x
    // 100 area gets K = 1 and starts 50 units left of the area, so 50 units are clipped from each
    // side; the smaller ratio would leave bare strips.
    const float K = std::max(Area.X / B.X, Area.Y / B.Y);
    const FVector2f Drawn(K * B.X, K * B.Y);
    // Pushed only after the early returns above, so each push here meets its pop. A clip left on
    // the stack would cut off later drawing.
    PushClip(P, Area);
    FSlateDrawElement::MakeBox(ElementList, Layer, MakePaintGeometry(P + (Area - Drawn) * 0.5f, Drawn), Brush, ESlateDrawEffect::None,
                               Colour.CopyWithNewOpacity(Colour.A * Opacity));
    ElementList.PopClip();
    ++Layer;
}

// ---- Text --------------------------------------------------------------------------------------

FVector2f FMorvekUIPainter::MeasureText(std::string_view Text, const FSlateFontInfo& Font)
{
    if (Text.empty() || !FSlateApplication::IsInitialized())
        return FVector2f::ZeroVector;
    return FSlateFontMeasure::Get()->Measure(Text, Font, 1.f);
}

FVector2f FMorvekUIPainter::DrawTintedText(std::string_view Text, const FSlateFontInfo& Font, const FVector2f& P,
                                           const FLinearColor& Colour, float AlignX, float AlignY)
{
    if (Text.empty())
        return FVector2f::ZeroVector;
    // Measured before any alpha test, so text that is faded out still returns its size and a
    // layout built on it doesn't jump.
    const FVector2f Size = MeasureText(Text, Font);
    DrawMeasuredText(Text, Font, P, Size, Colour, AlignX, AlignY);
    return Size;
}

void FMorvekUIPainter::DrawMeasuredText(std::string_view Text, const FSlateFontInfo& Font, const FVector2f& P, const FVector2f& Size,
                                        const FLinearColor& Colour, float AlignX, float AlignY)
{
    if (Text.empty() || !PassesAlpha(Colour))
        return;
    // With a size of 80 x 20, P at (100, 50) and both alignments 0.5, the box starts at (60, 40).
    const FVector2f TopLeft(P.X - AlignX * Size.X, P.Y - AlignY * Size.Y);
    FSlateDrawElement::MakeText(ElementList, Layer, MakePaintGeometry(TopLeft, Size), Text, Font, ESlateDrawEffect::None,
                                Colour.CopyWithNewOpacity(Colour.A * Opacity));
    ++Layer;
}

FVector2f FMorvekUIPainter::DrawShadowedLabel(std::string_view Text, const FSlateFontInfo& Font, const FVector2f& P,
                                              const FLinearColor& Colour, float AlignX, float AlignY)
{
    if (Text.empty())
        return FVector2f::ZeroVector;
    // Measured once for the two shadows and the text.
    const FVector2f Size = MeasureText(Text, Font);
    // The shadow fades with the text: a colour alpha of 0.5 gives 0.375. Opacity isn't applied
    // here because DrawMeasuredText does that, and twice would be too faint.
    const FLinearColor Shadow = HexColor(0x07050C, 0.75f * Colour.A);
    // The shadows must come first, as each call draws one layer above the last. A visible label
    // can therefore take three layers.
    DrawMeasuredText(Text, Font, FVector2f(P.X, P.Y + 2.5f), Size, Shadow, AlignX, AlignY);
    DrawMeasuredText(Text, Font, FVector2f(P.X + 1.5f, P.Y + 0.5f), Size, Shadow, AlignX, AlignY);
    DrawMeasuredText(Text, Font, P, Size, Colour, AlignX, AlignY);
    return Size;
}

FString FMorvekUIPainter::CutToWidth(std::string_view Text, const FSlateFontInfo& Font, float MaxWidth)
{
    // A UTF-8 code point has at most 4 bytes, so this prefix holds all the letters that may be
    // measured. If the cut splits a code point in valid text, at least 256 whole ones stand before
    // it and the resize below drops the broken end.
    std::u32string Letters = Str::DecodeUtf8(Text.substr(0, size_t(MostLettersMeasured) * 4));
    const bool bLonger = Letters.size() > size_t(MostLettersMeasured) || Text.size() > size_t(MostLettersMeasured) * 4;
    Letters.resize(std::min(Letters.size(), size_t(MostLettersMeasured)));
    // The whole text is returned only if nothing was left out of Letters; a longer one gets its
    // ellipsis even when all the measured letters fit.
    if (!bLonger && MeasureText(Text, Font).X <= MaxWidth)
        return FString(Text);
    // The longest beginning that fits with its ellipsis, found by halving.
    auto Fits = [&](size_t Count) { return MeasureText(Str::EncodeUtf8(Letters.substr(0, Count)) + "…", Font).X <= MaxWidth; };
    // Sets up the search: from here on Low is always a count known to fit, beginning with 0
    // letters and the ellipsis.
    if (!Fits(0))
        return FString();
    size_t Low = 0, High = Letters.size();
    while (Low < High)
    {
        // Rounded up so that Low = Mid always moves forward. With Low = 4 and High = 5 a
        // rounded-down middle would stay at 4 and the loop would never end. Halving relies on the
        // width not shrinking as letters are added, and needs about eight measurements for 256
        // letters.
        const size_t Mid = (Low + High + 1) / 2;
        if (Fits(Mid))
            Low = Mid;
        else
            High = Mid - 1;
    }
    return Str::EncodeUtf8(Letters.substr(0, Low)) + "…";
}

std::vector<FString> FMorvekUIPainter::WrapText(std::string_view Text, const FSlateFontInfo& Font, float MaxWidth)
{
    std::vector<FString> Lines;
    FString Line;
    // Only spaces part words; a line break inside the text stays within its word and doesn't start
    // a new line.
    for (const FString& Word : Str::Split(Text, " ", true))
    {
        const FString Candidate = Line.empty() ? Word : Line + " " + Word;
        // The whole candidate line is measured, not the sum of its words, so the space between
        // them counts too. An empty line takes its word untested, which keeps a word wider than
        // MaxWidth from producing an empty line before it.
        if (!Line.empty() && MeasureText(Candidate, Font).X > MaxWidth)
        {
            Lines.push_back(std::move(Line));
            Line = Word;
        }
        else
            Line = Candidate;
    }
    // The last line is still pending when the words run out. Text without words leaves it empty,
    // so the result then has no lines at all.
    if (!Line.empty())
        Lines.push_back(std::move(Line));
    return Lines;
}
