/*
 * Maps whole art pixels onto a widget and turns kit pictures, parts of them and solid colour into
 * Slate boxes. The constructor fixes the scale, visible area and origin from the widget's
 * geometry; the picture operations then look brushes up in the kit and funnel into DrawBrush,
 * which converts to widget units and emits the box. The painter's layer is the shared state: an
 * operation called later lands above an earlier one because the earlier one raised it. Shapes
 * built from tiled pieces save the layer and put it back, so their pieces stay on one.
 */
#include "UI/MorvekUIPixelCanvas.h"

#include "UIKit/MorvekUIPainter.h"

#include "UIKit/MorvekFadeDither.h"

#include "Core/Math/MathUtility.h"
#include "Slate/Geometry.h"
#include "Slate/SlateBrush.h"
#include "Slate/SlateDrawElement.h"

#include <algorithm>
#include <cmath>

int32 GMorvekUIMenuKeys = 0;
// Starting as Escape makes GetHintKeyName return empty, so hints keep the plain "esc" cap until
// another key is published.
FName GMorvekUIBackKey("Escape");

FMorvekUIPixelCanvas::FMorvekUIPixelCanvas(FMorvekUIPainter* InPainter, FMorvekUIKit* InKit, const FGeometry& Geometry,
                                           int32 DesignWidth, int32 DesignHeight)
    : Painter(InPainter), Kit(InKit)
{
    // Slate's local size is in widget units, so it is multiplied by the geometry scale to count
    // device pixels; the floor of 0.01 keeps the later divisions by S finite. Example: 2560 x 1440
    // device pixels for a 384 x 216 design fit 6.67 times, so Scale is 6, the visible area 426 x
    // 240 and the canvas offsets 21 and 12. The 4 device pixels left over across put the origin 2
    // in from the left.
    const float S = FMath::Max(Geometry.Scale, 0.01f);
    const float DeviceWidth = S * Geometry.GetLocalSize().X;
    const float DeviceHeight = S * Geometry.GetLocalSize().Y;
    const float Fit = FMath::Min(DeviceWidth / float(FMath::Max(DesignWidth, 1)), DeviceHeight / float(FMath::Max(DesignHeight, 1)));
    // The tolerance keeps an exact fit from being lost to rounding.
    Scale = FMath::Max(1, int32(std::floor(Fit + 0.01f)));
    VisibleWidth = int32(std::floor(DeviceWidth / float(Scale) + 0.01f));
    VisibleHeight = int32(std::floor(DeviceHeight / float(Scale) + 0.01f));
    CanvasOffsetX = (VisibleWidth - DesignWidth) / 2;
    CanvasOffsetY = (VisibleHeight - DesignHeight) / 2;
    UnitsPerArtPixel = float(Scale) / S;
    // Leftover device pixels split evenly, the first half rounded down to a whole device pixel.
    LocalOriginX = std::floor((DeviceWidth - float(Scale * VisibleWidth)) * 0.5f) / S;
    LocalOriginY = std::floor((DeviceHeight - float(Scale * VisibleHeight)) * 0.5f) / S;
    Opacity = 1.f;
}

// The result leaves out Painter->Origin, which DrawBrush adds itself.
FVector2f FMorvekUIPixelCanvas::ToLocal(float X, float Y) const
{
    return FVector2f(LocalOriginX + X * UnitsPerArtPixel, LocalOriginY + Y * UnitsPerArtPixel);
}

int32 FMorvekUIPixelCanvas::GetLayer() const
{
    return Painter ? Painter->Layer : 0;
}

void FMorvekUIPixelCanvas::AdvanceLayer(int32 By)
{
    if (Painter)
        Painter->Layer += By;
}

FIntPoint FMorvekUIPixelCanvas::GetPictureSize(FName Name) const
{
    const FMorvekKitTexture* Picture = Kit ? Kit->GetTexture(Name) : nullptr;
    return Picture ? FIntPoint(Picture->Width, Picture->Height) : FIntPoint(0, 0);
}

void FMorvekUIPixelCanvas::DrawBrush(const FSlateBrush* Brush, float X, float Y, float W, float H, const FLinearColor& Colour)
{
    if (!Painter)
        return;
    const float Alpha = Painter->Opacity * Opacity * Colour.A;
    if (!Brush || W <= 0.f || H <= 0.f || Alpha <= 0.003f)
        return;
    // Art pixels become widget units here, the one place where boxes are emitted, with the
    // painter's own origin added on top.
    const FVector2f At(X * UnitsPerArtPixel + LocalOriginX + Painter->Origin.X, Y * UnitsPerArtPixel + LocalOriginY + Painter->Origin.Y);
    FSlateDrawElement::MakeBox(Painter->ElementList, Painter->Layer,
                               Painter->Geometry.ToPaintGeometry(At, FVector2f(W * UnitsPerArtPixel, H * UnitsPerArtPixel)), Brush,
                               ESlateDrawEffect::None, Colour.CopyWithNewOpacity(Alpha));
}

void FMorvekUIPixelCanvas::FillRect(int32 X, int32 Y, int32 W, int32 H, const FLinearColor& Colour)
{
    DrawBrush(&FMorvekUIPainter::GetWhiteBrush(), float(X), float(Y), float(W), float(H), Colour);
    AdvanceLayer();
}

void FMorvekUIPixelCanvas::DrawPicture(FName Name, int32 X, int32 Y, const FLinearColor& Colour)
{
    const FMorvekKitTexture* Picture = Kit ? Kit->GetTexture(Name) : nullptr;
    // A missing picture leaves the layer as it was, unlike DrawSubPictureScaled, which advances it
    // even when the brush is null.
    if (!Picture)
        return;
    DrawBrush(Picture->Brush.get(), float(X), float(Y), float(Picture->Width), float(Picture->Height), Colour);
    AdvanceLayer();
}

void FMorvekUIPixelCanvas::DrawSubPicture(FName Name, const FIntRect& Rect, int32 X, int32 Y, const FLinearColor& Colour)
{
    DrawSubPictureScaled(Name, Rect, X, Y, Rect.Width(), Rect.Height(), Colour);
}

void FMorvekUIPixelCanvas::DrawSubPictureScaled(FName Name, const FIntRect& Rect, int32 X, int32 Y, int32 W, int32 H,
                                                const FLinearColor& Colour)
{
    const std::shared_ptr<FSlateBrush> Brush = Kit ? Kit->GetSubBrush(Name, Rect) : nullptr;
    DrawBrush(Brush.get(), float(X), float(Y), float(W), float(H), Colour);
    AdvanceLayer();
}

void FMorvekUIPixelCanvas::DrawTiledBox(FName Name, const FIntRect& Source, int32 X, int32 Y, int32 W, int32 H, const FLinearColor& Colour)
{
    const int32 TW = Source.Width(), TH = Source.Height();
    // Besides skipping empty sources, this keeps the loops below finite, since they step by TW and
    // TH.
    if (TW < 1 || TH < 1 || !Kit)
        return;
    for (int32 OY = 0; OY < H; OY += TH)
        for (int32 OX = 0; OX < W; OX += TW)
        {
            // The last tile's source is cut to the same size as its target, so it is cropped and
            // not squeezed: a 4-wide source over 10 pixels gives widths 4, 4 and 2.
            const int32 PW = std::min(TW, W - OX), BH = std::min(TH, H - OY);
            const FIntRect Piece(Source.Min.X, Source.Min.Y, Source.Min.X + PW, Source.Min.Y + BH);
            const std::shared_ptr<FSlateBrush> Brush = Kit->GetSubBrush(Name, Piece);
            DrawBrush(Brush.get(), float(X + OX), float(Y + OY), float(PW), float(BH), Colour);
        }
    AdvanceLayer();
}

void FMorvekUIPixelCanvas::DrawFrame(FName Name, int32 X, int32 Y, int32 W, int32 H, int32 K, const FLinearColor& Colour)
{
    const FIntPoint Size = GetPictureSize(Name);
    const int32 Wp = Size.X, Hp = Size.Y;
    // A null Kit gives a size of (0, 0) and so returns here, which is why Piece can use Kit
    // unchecked.
    if (K < 1 || Wp < 3 * K || Hp < 3 * K || W < 2 * K || H < 2 * K)
        return;
    const auto Piece = [&](int32 L, int32 T, int32 R, int32 B, int32 DX, int32 DY, int32 DW, int32 DH) {
        if (DW > 0 && DH > 0)
            DrawBrush(Kit->GetSubBrush(Name, L, T, R, B).get(), float(DX), float(DY), float(DW), float(DH), Colour);
    };
    // The centre stretches a single source pixel and each edge a strip one pixel thick. At W = 2K
    // or H = 2K the stretched parts have no size and Piece drops them, leaving the corners
    // touching.
    Piece(K + 4, K + 4, K + 5, K + 5, X + K, Y + K, W - 2 * K, H - 2 * K);
    Piece(K + 4, 0, K + 5, K, X + K, Y, W - 2 * K, K);
    Piece(K + 4, Hp - K, K + 5, Hp, X + K, Y + H - K, W - 2 * K, K);
    Piece(0, K + 4, K, K + 5, X, Y + K, K, H - 2 * K);
    Piece(Wp - K, K + 4, Wp, K + 5, X + W - K, Y + K, K, H - 2 * K);
    Piece(0, 0, K, K, X, Y, K, K);
    Piece(Wp - K, 0, Wp, K, X + W - K, Y, K, K);
    Piece(0, Hp - K, K, Hp, X, Y + H - K, K, K);
    Piece(Wp - K, Hp - K, Wp, Hp, X + W - K, Y + H - K, K, K);
    AdvanceLayer();
}

void FMorvekUIPixelCanvas::DrawThreeSlice(FName Name, int32 X, int32 Y, int32 D, const FLinearColor& Colour)
{
    const FIntPoint Size = GetPictureSize(Name);
    const int32 W = Size.X, H = Size.Y;
    if (W < 1 || D < 1)
        return;
    // The left end is rounded down to an even width and the right end takes the rest. A picture 15
    // wide drawn at D = 40 keeps 6 on the left and 9 on the right, with 25 tiled between. At D = 9
    // the ends shrink to 4 and 5, cut from the picture's outer sides, and no middle is left.
    const int32 F = (W / 2) & ~1;
    const int32 G = std::min(F, (D / 2) & ~1);
    const int32 Right = std::min(W - F, D - G);
    const int32 M = D - G - Right;
    const int32 Layer = GetLayer();
    if (G > 0)
        DrawBrush(Kit->GetSubBrush(Name, 0, 0, G, H).get(), float(X), float(Y), float(G), float(H), Colour);
    if (Right > 0)
        DrawBrush(Kit->GetSubBrush(Name, W - Right, 0, W, H).get(), float(X + D - Right), float(Y), float(Right), float(H), Colour);
    if (M >= 1)
    {
        // The strip is four pixels about the centre, kept inside a picture narrower than that.
        const int32 StripLeft = std::clamp(F - 2, 0, std::max(W - 4, 0));
        const FIntRect Strip(StripLeft, 0, std::min(StripLeft + 4, W), H);
        DrawTiledBox(Name, Strip, X + G, Y, M, H, Colour);
        // DrawTiledBox has raised the layer; putting it back makes the whole slice cost one layer,
        // whether or not it has a middle.
        if (Painter)
            Painter->Layer = Layer;
    }
    if (Painter)
        Painter->Layer = Layer + 1;
}

void FMorvekUIPixelCanvas::DrawSheetCell(FName Name, int32 CW, int32 CH, int32 Index, int32 X, int32 Y, const FLinearColor& Colour)
{
    const FIntPoint Size = GetPictureSize(Name);
    // The lower bounds of 1 keep the divisions and remainders below valid for a missing picture or
    // a zero cell size.
    const int32 Columns = std::max(1, Size.X / std::max(1, CW));
    const int32 Rows = std::max(1, Size.Y / std::max(1, CH));
    const int32 N = Columns * Rows;
    // The second remainder brings negative indices into range: with 8 cells, -1 gives 7. For 16 x
    // 16 cells in a 64 x 32 picture that is column 3, row 1, at (48, 16).
    const int32 J = ((Index % N) + N) % N;
    const int32 L = CW * (J % Columns), T = CH * (J / Columns);
    DrawSubPictureScaled(Name, FIntRect(L, T, L + CW, T + CH), X, Y, CW, CH, Colour);
}

void FMorvekUIPixelCanvas::DrawCornerPicture(FName Name, float Alpha)
{
    const FIntPoint Size = GetPictureSize(Name);
    const int32 W = Size.X, H = Size.Y;
    if (W < 1 || H < 1 || Alpha <= 0.f)
        return;
    const FLinearColor Colour(1.f, 1.f, 1.f, Alpha);
    const int32 QW = W / 2, QH = H / 2, VW = VisibleWidth, VH = VisibleHeight;
    const int32 Layer = GetLayer();
    auto Piece = [&](int32 L, int32 T, int32 R, int32 B, int32 AtX, int32 AtY) {
        DrawBrush(Kit->GetSubBrush(Name, L, T, R, B).get(), float(AtX), float(AtY), float(QW), float(QH), Colour);
    };
    Piece(0, 0, QW, QH, 0, 0);
    Piece(QW, 0, W, QH, VW - QW, 0);
    Piece(0, QH, QW, H, 0, VH - QH);
    Piece(QW, QH, W, H, VW - QW, VH - QH);
    // Tiles one edge and undoes the layer advance, so edges and corners share a layer.
    auto Edge = [&](const FIntRect& Source, int32 AtX, int32 AtY, int32 EW, int32 EH) {
        DrawTiledBox(Name, Source, AtX, AtY, EW, EH, Colour);
        if (Painter)
            Painter->Layer = Layer;
    };
    // The gap between the corners is filled from a four-pixel strip beside the picture's centre. A
    // picture 200 wide in a 426-wide area leaves 226 pixels, from 100 to 326, where the right
    // corner starts. When the picture is as wide as the area or wider, there is no gap to fill.
    if (VW - W >= 1)
    {
        Edge(FIntRect(QW - 4, 0, QW, QH), QW, 0, VW - W, QH);
        Edge(FIntRect(QW - 4, QH, QW, H), QW, VH - QH, VW - W, QH);
    }
    if (VH - H > 0)
    {
        Edge(FIntRect(0, QH - 4, QW, QH), 0, QH, QW, VH - H);
        Edge(FIntRect(QW, QH - 4, W, QH), VW - QW, QH, QW, VH - H);
    }
    if (Painter)
        Painter->Layer = Layer + 1;
}

void FMorvekUIPixelCanvas::DrawBackdrop(const FLinearColor& Tint)
{
    const FLinearColor Base = FMorvekUIPainter::HexColor(0x07060F, Tint.A);
    // The extra art pixel on each side covers the leftover device pixels outside the visible grid,
    // which would otherwise show as an unpainted rim.
    FillRect(-1, -1, VisibleWidth + 2, VisibleHeight + 2, FLinearColor(Base.R * Tint.R, Base.G * Tint.G, Base.B * Tint.B, Tint.A));
    const FName Sea("backdrop_night_sea");
    const FIntPoint Size = GetPictureSize(Sea);
    if (Size.X > 0)
        DrawPicture(Sea, (VisibleWidth - Size.X) / 2, (VisibleHeight - Size.Y) / 2, Tint);
}

int32 FMorvekUIPixelCanvas::DrawHeading(FName Name, int32 CentreX, int32 Y)
{
    const FName Divider("ui/divider/divider");
    const FIntPoint Heading = GetPictureSize(Name);
    const FIntPoint Rule = GetPictureSize(Divider);
    DrawPicture(Name, CentreX - Heading.X / 2, Y);
    // The divider overlaps the heading's last four rows and, drawn second, lies above it. With Y =
    // 10, a heading 20 tall and a divider 9 tall, it starts at 34 - 8 = 26 and the result is 35.
    DrawPicture(Divider, CentreX - Rule.X / 2, Y + Heading.Y - 4);
    return Y + Heading.Y + Rule.Y - 4;
}

void FMorvekUIPixelCanvas::FillDithered(const FLinearColor& Colour, const std::function<float(int32, int32)>& Coverage)
{
    const FSlateBrush& White = FMorvekUIPainter::GetWhiteBrush();
    // Runs are in cells, so they are doubled into art pixels. Cell counts round up, so an odd
    // visible width gets a last column reaching one pixel past it: 427 pixels take 214 cells, 428
    // pixels wide.
    for (const FMorvekFadeDither::FRun& Run : FMorvekFadeDither::FilledRuns(GetCellColumns(), GetCellRows(), Coverage))
        DrawBrush(&White, float(Run.X * 2), float(Run.Y * 2), float(Run.Length * 2), 2.f, Colour);
    AdvanceLayer();
}
