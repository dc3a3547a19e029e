#pragma once
// FCanvas: the HUD's immediate drawing surface for one frame, in viewport pixels from the top
// left (ClipX x ClipY is the viewport size). What it draws goes into the frame's overlay list
// under every overlay widget (z-order HudZOrder), in call order. Positions are never scaled;
// text Scale multiplies the font size only. Colours are linear, alpha-blended.
// A HUD actor gets a canvas for its draw call each frame; the canvas itself knows no actor.

#include "Core/CoreTypes.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector2f.h"
#include "Slate/SlateFontInfo.h"

#include <limits>
#include <string_view>

class FOverlayDrawList;

class FCanvas
{
public:
    static constexpr int32 HudZOrder = std::numeric_limits<int32>::min();

    FCanvas(FOverlayDrawList& InOut, const FIntPoint& ViewportSize);

    // Viewport width and height in pixels.
    float ClipX = 0.f;
    float ClipY = 0.f;

    // A filled rectangle; nothing for a non-positive size or a transparent colour.
    void DrawRect(const FLinearColor& Color, float X, float Y, float Width, float Height);
    // Text with its top left at (X, Y), in Font (the default HUD font when null) at Scale.
    void DrawText(std::string_view Text, const FLinearColor& Color, float X, float Y, const FSlateFontInfo* Font = nullptr,
                  float Scale = 1.f);
    // Pixels the text would cover; (0, 0) for an empty text.
    [[nodiscard]] FVector2f TextSize(std::string_view Text, const FSlateFontInfo* Font = nullptr, float Scale = 1.f) const;
    void TextSize(std::string_view Text, float& OutWidth, float& OutHeight, const FSlateFontInfo* Font = nullptr,
                  float Scale = 1.f) const;

    // The engine's default HUD font: DejaVu Sans Regular, size 10 (a 13.3-pixel em).
    [[nodiscard]] static const FSlateFontInfo& GetDefaultFont();

private:
    FOverlayDrawList& Out;
};
