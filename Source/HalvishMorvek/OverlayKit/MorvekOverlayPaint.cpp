/*
 * Gives the overlay kit its shared basics: a white brush for untextured geometry, the encoding of
 * linear colours to vertex bytes, a polygon fill, and two formulas for sway and noise that depend
 * on their arguments alone. FillPolygon encodes its colour once, turns each point into a vertex
 * through the painter and submits the triangles with the white brush. That brush is the state kept
 * between calls: built on first request, it is rebuilt when its texture has been destroyed.
 */
#include "OverlayKit/MorvekOverlayPaint.h"

#include "OverlayKit/MorvekOverlayPainter.h"

#include "Assets/Texture2D.h"
#include "Slate/SlateBrush.h"

#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekOverlay);

namespace
{
const FVector2f WhiteUV(0.5f, 0.5f);

struct FWhiteBrush
{
    FSlateBrush Brush;
    TWeakObjectPtr<UTexture2D> Texture;
    bool bTried = false;
};

void MakeWhiteTexture(FWhiteBrush& White)
{
    // Set before the attempt, so a failure is not retried on later calls: a brush without a
    // resource does not meet WhiteBrush's rebuild test either.
    White.bTried = true;
    White.Brush = FSlateBrush();
    White.Brush.SetImageSize(FVector2f(4.f, 4.f));
    White.Brush.DrawAs = ESlateBrushDrawType::Image;
    // No outer: the texture lives for the rest of the process.
    UTexture2D* Texture = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
    FTexturePlatformData* Data = Texture ? Texture->GetPlatformData() : nullptr;
    if (!Data || Data->Mips.empty())
    {
        UE_LOG(LogMorvekOverlay, Warning, "Overlay white texture could not be made; untextured overlay drawing is off");
        return;
    }
    std::fill(Data->Mips[0].Data.begin(), Data->Mips[0].Data.end(), uint8(255));
    Texture->UpdateResource();
    White.Texture = Texture;
    White.Brush.SetResourceObject(Texture->GetTextureHandle());
}

float Hash(float P)
{
    const float V = std::sin(P) * 43758.547f;
    return V - std::floor(V);
}
}

const FSlateBrush* FMorvekOverlayPaint::WhiteBrush()
{
    static FWhiteBrush White;
    // Made once; made again only if the texture that was made has since been destroyed.
    if (!White.bTried || (White.Brush.HasResource() && !White.Texture.IsValid()))
        MakeWhiteTexture(White);
    return &White.Brush;
}

FColor FMorvekOverlayPaint::EncodeColour(const FLinearColor& Colour, bool bAdditive)
{
    if (!bAdditive)
        return Colour.ToFColor(true);
    // The weight is applied in linear space, before encoding: red 1 at alpha 0.5 becomes linear
    // 0.5, about 188 as a byte, not 128.
    const float A = FMath::Clamp(Colour.A, 0.f, 1.f);
    return FLinearColor(Colour.R * A, Colour.G * A, Colour.B * A, 0.f).ToFColor(true);
}

void FMorvekOverlayPaint::FillPolygon(FMorvekOverlayPainter& Painter, const std::vector<FVector2f>& Points,
                                      const FLinearColor& Colour)
{
    // Requiring three points also keeps the unsigned Points.size() - 2 below from wrapping.
    if (Points.size() < 3 || !IsVisible(Colour))
        return;
    const FColor Encoded = EncodeColour(Colour, false);
    std::vector<FSlateVertex> Vertices;
    Vertices.reserve(Points.size());
    for (const FVector2f& P : Points)
        Vertices.push_back(Painter.MakeVertex(P, WhiteUV, Encoded));
    std::vector<uint32> Indices;
    Indices.reserve((Points.size() - 2) * 3);
    // Five points give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (uint32 K = 1; K + 1 < uint32(Points.size()); ++K)
        Indices.insert(Indices.end(), {0u, K, K + 1});
    Painter.DrawVertices(WhiteBrush(), Vertices, Indices, false, false);
}

FVector2f FMorvekOverlayPaint::Wobble(float Time)
{
    return FVector2f(0.008f * std::sin(2.9f * Time + 1.f) + 0.02f * std::sin(1.15f * Time),
                     0.013f * std::sin(0.85f * Time + 0.6f));
}

float FMorvekOverlayPaint::ValueNoise(float X, float Y)
{
    const float I = std::floor(X);
    const float J = std::floor(Y);
    const float FX = FMath::Clamp(X - I, 0.f, 1.f);
    const float FY = FMath::Clamp(Y - J, 0.f, 1.f);
    const float A = 127.1f * I;
    const float B = 311.7f * J;
    const float H00 = Hash(A + B);
    const float H10 = Hash((A + 127.1f) + B);
    const float H01 = Hash(A + (B + 311.7f));
    const float H11 = Hash((A + 127.1f) + (B + 311.7f));
    // The weights level off at both ends, so neighbouring cells join without a crease; 0.25
    // becomes 0.15625.
    const float SX = FX * FX * (3.f - 2.f * FX);
    const float SY = FY * FY * (3.f - 2.f * FY);
    const float Top = H00 + (H10 - H00) * SX;
    const float Bottom = H01 + (H11 - H01) * SX;
    return Top + (Bottom - Top) * SY;
}
