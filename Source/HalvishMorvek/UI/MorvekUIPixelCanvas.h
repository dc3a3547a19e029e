#pragma once
// FMorvekUIPixelCanvas: a grid of art pixels laid over a widget for one paint, each art pixel a
// whole number of device pixels wide, drawing kit pictures, parts of them, tiles, slices, solid
// rectangles, bitmap text (MorvekUIPixelCanvasText.cpp) and key pictures
// (MorvekUIPixelCanvasKeys.cpp) through the widget's painter.
//
// Callers design for a canvas size (384 x 216 for most widgets; 480 x 270 for the dithered fade,
// the boss bar and the contract) and add CanvasOffsetX/Y; on larger screens the margins around
// the designed canvas are drawable too, in smaller windows the offsets are negative. Every
// coordinate and size is whole art pixels of the visible area, (0, 0) at its top left; pictures
// are named by their kit picture name ("ui/keycaps/enter").
//
// Layers: DrawBrush draws on the painter's current layer and never advances it; every other
// operation draws its pieces on the current layer and then advances it by one (also when a piece
// was too faint to draw), except where it returns early for a missing picture or an empty size.
// Pieces fainter than alpha 0.003 (painter opacity x canvas opacity x colour alpha) are skipped.

#include "CoreMinimal.h"
#include "Core/Math/IntRect.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector2f.h"
#include "Input/Key.h"
#include "UIKit/MorvekUIKit.h"

#include <functional>
#include <string_view>
#include <vector>

class AMorvekUIDirector;
class FMorvekUIPainter;
struct FMorvekUIMenuPage;
struct FGeometry;
struct FSlateBrush;

// One hint under a menu: key pictures followed by a label.
struct FMorvekKeyHint
{
    std::vector<FName> Pictures;   // kit picture names, such as "ui/keycaps/w"
    FString Label;
};

// The menu-keys setting as the screens last published it (0 "WASD + arrows", 1 "Arrows", 2 "WASD").
extern int32 GMorvekUIMenuKeys;
// The key the pause action is bound to (Back and Resume in the menus), as the screens last
// published it; the key hints' "esc" cap shows it.
extern FName GMorvekUIBackKey;

class FMorvekUIPixelCanvas
{
public:
    FMorvekUIPainter* Painter = nullptr;
    FMorvekUIKit* Kit = nullptr;
    int32 Scale = 1;             // device pixels per art pixel, at least 1
    int32 VisibleWidth = 0;      // whole art pixels across the widget
    int32 VisibleHeight = 0;
    int32 CanvasOffsetX = 0;     // where the designed canvas starts in the visible area
    int32 CanvasOffsetY = 0;
    float Opacity = 1.f;         // multiplies every alpha drawn on the canvas
    float LocalOriginX = 0.f;    // local position (widget units) of art pixel (0, 0)
    float LocalOriginY = 0.f;
    float UnitsPerArtPixel = 1.f;

    // Lays the grid over Geometry for a designed canvas of DesignWidth x DesignHeight. Kit may be
    // null (pictures and glyphs then draw nothing).
    FMorvekUIPixelCanvas(FMorvekUIPainter* InPainter, FMorvekUIKit* InKit, const FGeometry& Geometry, int32 DesignWidth,
                         int32 DesignHeight);

    [[nodiscard]] FVector2f ToLocal(float X, float Y) const;
    [[nodiscard]] float ToLocalScale(float Length) const { return Length * UnitsPerArtPixel; }

    // ---- Pictures ----
    // The one drawing primitive: the brush over (X, Y, W, H) on the current layer.
    void DrawBrush(const FSlateBrush* Brush, float X, float Y, float W, float H, const FLinearColor& Colour);
    void FillRect(int32 X, int32 Y, int32 W, int32 H, const FLinearColor& Colour);
    void DrawPicture(FName Name, int32 X, int32 Y, const FLinearColor& Colour = FLinearColor::White);
    void DrawSubPicture(FName Name, const FIntRect& Rect, int32 X, int32 Y, const FLinearColor& Colour = FLinearColor::White);
    void DrawSubPictureScaled(FName Name, const FIntRect& Rect, int32 X, int32 Y, int32 W, int32 H,
                              const FLinearColor& Colour = FLinearColor::White);
    // Repeats the source rectangle over the area; partial tiles at the right and bottom show the
    // tile's top-left part.
    void DrawTiledBox(FName Name, const FIntRect& Source, int32 X, int32 Y, int32 W, int32 H,
                      const FLinearColor& Colour = FLinearColor::White);
    // The picture stretched sideways to Width: both ends kept, the middle tiled from a strip at
    // the picture's centre.
    void DrawThreeSlice(FName Name, int32 X, int32 Y, int32 Width, const FLinearColor& Colour = FLinearColor::White);
    // A nine-part frame of W x H from the picture: its K x K corners kept, edges and middle
    // stretched from the strips K + 4 in; nothing unless the picture is at least 3K each way and
    // W, H are at least 2K. All pieces on one layer.
    void DrawFrame(FName Name, int32 X, int32 Y, int32 W, int32 H, int32 K, const FLinearColor& Colour = FLinearColor::White);
    // Cell Index (wrapping both ways) of a grid of equal cells read left to right, top to bottom.
    void DrawSheetCell(FName Name, int32 CellW, int32 CellH, int32 Index, int32 X, int32 Y,
                       const FLinearColor& Colour = FLinearColor::White);
    // Frames the visible area with the picture's quarters as corners and stretched edges.
    void DrawCornerPicture(FName Name, float Alpha);
    // The dark backdrop over the whole visible area and the night-sea picture centred on it.
    void DrawBackdrop(const FLinearColor& Tint);
    // A heading picture centred on CentreX from Y with the divider under it; returns the y just
    // below the divider.
    int32 DrawHeading(FName Name, int32 CentreX, int32 Y);
    // Ordered dither of the whole visible area in 2 x 2 cells; Coverage is asked once per cell.
    void FillDithered(const FLinearColor& Colour, const std::function<float(int32 CellX, int32 CellY)>& Coverage);
    // Cells of the dithered fill across and down.
    [[nodiscard]] int32 GetCellColumns() const { return (VisibleWidth + 1) / 2; }
    [[nodiscard]] int32 GetCellRows() const { return (VisibleHeight + 1) / 2; }
    // Size of a kit picture, (0, 0) when missing.
    [[nodiscard]] FIntPoint GetPictureSize(FName Name) const;

    // ---- Bitmap text (MorvekUIPixelCanvasText.cpp) ----
    // Alignment: below 0 the text starts at X, 0 centres it on X, above 0 it ends at X.
    [[nodiscard]] int32 MeasureText(EMorvekUIFont Font, std::string_view Text) const;
    // Returns the width of the whole text whatever the limit (below 0: no limit); shadows lie
    // under every glyph (the layer ends two higher).
    int32 DrawShadowedText(EMorvekUIFont Font, std::string_view Text, int32 X, int32 Y, const FLinearColor& Colour,
                           int32 Align = -1, bool bShadow = true, int32 LetterLimit = -1);
    // Glyphs at a whole scale, unshadowed, characters unchanged; returns scale x measured width.
    int32 DrawScaledText(EMorvekUIFont Font, std::string_view Text, int32 X, int32 Y, const FLinearColor& Colour,
                         int32 TextScale, int32 Align = -1, int32 LetterLimit = -1);
    using FPerLetterFn = std::function<void(int32 LetterIndex, FIntPoint& Offset, FLinearColor& Colour)>;
    // Left-aligned, shadowed, letter by letter: PerLetter may move and recolour each glyph.
    // Returns the pen, trailing spacing included.
    int32 DrawTextPerLetter(EMorvekUIFont Font, std::string_view Text, int32 X, int32 Y, const FLinearColor& Colour,
                            int32 LetterCount, int32 FirstIndex, const FPerLetterFn& PerLetter);
    // A help or status line centred on CentreX that stays inside the canvas and clear of what is
    // drawn above and below it: broken at spaces into lines no wider than the canvas less a
    // margin (at most two). The first line stands on TopY, lowered to row ClearY when the rows
    // above it are taken, raised so the last ends above row LimitY; when the lines of Font do not
    // fit between the two, the tiny font says it instead. Returns the number of lines drawn.
    int32 DrawFittedLine(EMorvekUIFont Font, std::string_view Text, int32 CentreX, int32 TopY, const FLinearColor& Colour, int32 ClearY,
                         int32 LimitY);
    // Lines no wider than MaxWidth, broken at spaces only; at most MaxLines kept.
    void WrapText(EMorvekUIFont Font, std::string_view Text, int32 MaxWidth, int32 MaxLines, std::vector<FString>& OutLines,
                  std::vector<int32>& OutStarts) const;

    // ---- Key pictures (MorvekUIPixelCanvasKeys.cpp) ----
    [[nodiscard]] static FString GetKeyDisplayName(const FKey& Key);
    [[nodiscard]] static bool HasKeycapPicture(std::string_view Name);
    [[nodiscard]] static FName MapKeycapPicture(FName Picture);
    // The caption a key hint draws in place of its picture: the bound Back key's name when the
    // picture is the "esc" cap and the pause action is bound elsewhere; empty otherwise.
    [[nodiscard]] static FString GetHintKeyName(FName Picture);
    // One key in a 24-pixel cell ending at X; returns 24.
    int32 DrawKey(const FKey& Key, int32 X, int32 Y);
    // A key given by name with its left edge at X; with bDraw false it only measures.
    int32 DrawKeyName(std::string_view Name, int32 X, int32 Y, bool bDraw);
    int32 DrawKeycapPicture(std::string_view Name, int32 X, int32 Y, bool bDraw);
    int32 DrawKeycap(std::string_view Text, int32 X, int32 Y);
    int32 DrawRoundButton(std::string_view Letter, const FLinearColor& Colour, int32 X, int32 Y);
    void DrawKeyHints(int32 CentreX, int32 Y, const std::vector<FMorvekKeyHint>& Hints);
    // Keys and "+" signs laid out to end at RightX; returns the left edge.
    int32 DrawKeyCombo(const std::vector<FString>& Tokens, int32 RightX, int32 Y);
    int32 DrawTag(std::string_view Text, int32 X, int32 Y, float Alpha);

    // ---- Menu pages (MorvekUIPixelCanvasMenu.cpp) ----
    // The page's rows on plates with their value column (ValueWidth 0: a centred menu), from TopY
    // at RowPitch; at most MaxVisible rows (0 or less: all), scrolled to keep the selection in
    // the middle. Records the page's row and slider rectangles in local units; returns the y just
    // below the last painted row.
    int32 DrawMenuPage(FMorvekUIMenuPage& Page, int32 CentreX, int32 TopY, int32 RowPitch, int32 ValueWidth, double Now,
                       int32 MaxVisible);
    // The 58 x 8 slider picture with its knob at Value (0..1).
    void DrawSlider(int32 X, int32 Y, float Value, bool bHover);
    // Fourteen twinkling stars over the upper half of the visible area.
    void DrawTwinkles(double Now);
    // Count one-pixel motes over the W x H box at (X, Y), each climbing 2 to 7 pixels a second
    // from a hashed place and coming back in at the bottom; T is seconds (0 holds them still).
    void DrawRisingMotes(int32 Count, int32 X, int32 Y, int32 W, int32 H, double T, const FLinearColor& Colour);
    // The settings page: heading, 12 rows with values, the selected row's description, key hints.
    void PaintSettingsPage(FMorvekUIMenuPage& Page, double Now);
    // The controls card of UI/controls.txt (two columns of up to six rows, the wide row, the
    // note) over the page's rows.
    void PaintControlsCard(FMorvekUIMenuPage& Page, double Now);
    // The key-bindings page: heading, KEY and PAD column heads, at most ten rows with their
    // keys (each binding row's DrawValue), the director's status line (a prompt when it is empty
    // or there is no director), key hints.
    void DrawBindingsPage(FMorvekUIMenuPage& Page, const AMorvekUIDirector* Director, double Now);
    // The restart question, its warning and its two rows.
    void PaintRestartConfirm(FMorvekUIMenuPage& Page, double Now);
    // First painted row of a window of Visible rows keeping Selected near its middle.
    [[nodiscard]] static int32 FirstVisibleRow(int32 Rows, int32 Selected, int32 MaxVisible);

    [[nodiscard]] int32 GetLayer() const;

private:
    // Draws one glyph of the font at (X, Y) with size (W, H) art pixels, on the current layer.
    void DrawGlyph(const FMorvekBitmapFont& Font, int32 Index, float X, float Y, float W, float H, const FLinearColor& Colour);
    [[nodiscard]] const FMorvekBitmapFont* FontOf(EMorvekUIFont Font) const;
    void AdvanceLayer(int32 By = 1);
    void DrawLabelGlyphs(EMorvekUIFont Font, std::string_view Text, int32 X, int32 Y, const FLinearColor& Colour);
};
