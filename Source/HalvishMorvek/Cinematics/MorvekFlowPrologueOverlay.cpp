/*
 * Paints the prologue's darkening and its answer panel from the scene's current values, keeping no
 * state of its own. OnPaint asks for two strengths, the shade from the hold clock and the panel's
 * alpha from the phase clock, and leaves early when both are near zero. PaintAnswerPanel then
 * picks between a pixel-art panel on the UI kit's canvas and plain text. The two strengths do not
 * overlap in practice, since the scene holds time only after the answer phase is over.
 */
#include "Cinematics/MorvekFlowPrologueOverlay.h"

#include "Cinematics/MorvekFlowPrologueScene.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/Math/MathUtility.h"
#include "Core/Strings.h"
#include "Slate/Geometry.h"

#include <algorithm>
#include <cmath>

namespace
{
// One fifth of 1920 x 1080, so an art pixel covers 5 local units at that size. Layout below uses
// the canvas's visible size, not these constants.
constexpr int32 CanvasWidth = 384;
constexpr int32 CanvasHeight = 216;
constexpr int32 RowHeight = 14;
const char* const KeyHint = "W S  CHOOSE    ENTER  ANSWER";

// Bitmap text centred on X, first in the dark outline at the four neighbouring pixels.
int32 DrawOutlinedText(FMorvekUIPixelCanvas& Canvas, EMorvekUIFont Font, std::string_view Text, int32 X, int32 Y,
                       const FLinearColor& Colour, bool bShadow)
{
    static const FIntPoint Offsets[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const FLinearColor Outline = FMorvekUIPainter::HexColor(0x05060F, 0.9f);
    for (const FIntPoint& Offset : Offsets)
        Canvas.DrawShadowedText(Font, Text, X + Offset.X, Y + Offset.Y, Outline, 0, false);
    // The caller gets the width of the text itself, without the outline, and places the pointers
    // and the time bar by it.
    return Canvas.DrawShadowedText(Font, Text, X, Y, Colour, 0, bShadow);
}

// Art rows the panel rises so that its lowest row (the key hint's outline, 11 rows above its
// bottom) keeps a clear row above the boss bar while that sits at the bottom. On a small screen the
// bar stays at the bottom where a large one sends it to the top, so this is measured every paint.
int32 PanelLift(const FMorvekUIPixelCanvas& Canvas, const FGeometry& Geometry, const AMorvekFlowPrologueScene& Scene)
{
    const AMorvekUIDirector* Director = AMorvekUIDirector::Get(&Scene);
    FBox2f Bar;
    if (!Director || !Director->GetBossBarRect(Bar))
        return 0;
    // The bar's rectangle is divided by the geometry's scale to compare it with local sizes. A bar
    // in the upper half needs no lift.
    const float Scale = std::max(Geometry.Scale, 0.0001f);
    const float Top = Bar.Min.Y / Scale, Middle = 0.5f * Geometry.GetLocalSize().Y;
    if (Top < Middle)
        return 0;
    const int32 BarRow = int32(std::floor((Top - Canvas.LocalOriginY) / std::max(Canvas.UnitsPerArtPixel, 0.0001f)));
    // With the bar's top at 960 units, origin 0 and 5 units per art pixel, BarRow is 192; of 216
    // visible rows the panel rises 216 - 11 - 190 = 15. A negative result means there is room
    // already.
    return std::max(Canvas.VisibleHeight - 11 - (BarRow - 2), 0);
}

void PaintKitPanel(FMorvekUIPainter& Painter, FMorvekUIKit& Kit, const FGeometry& Geometry, const AMorvekFlowPrologueScene& Scene,
                   float Alpha)
{
    FMorvekUIPixelCanvas Canvas(&Painter, &Kit, Geometry, CanvasWidth, CanvasHeight);
    Canvas.Opacity = Alpha;
    // The lift is taken off H once, so answers, bar and hint, all measured from H, move together.
    const int32 W = Canvas.VisibleWidth, H = Canvas.VisibleHeight - PanelLift(Canvas, Geometry, Scene);
    const int32 Cx = W / 2;
    const int32 Count = int32(Scene.AnswerTexts.size());
    // Rows are stacked upward from the bottom: three answers stand at H - 68, H - 54 and H - 40,
    // and more answers grow the panel upward without touching the bar.
    const int32 Top = H - RowHeight * Count;
    const bool bChosen = Scene.ChosenAnswer >= 0;

    int32 PanelWidth = 0;
    for (int32 I = 0; I < Count; ++I)
    {
        // After the choice only the chosen answer stays, in its own row because Y still follows I.
        // ChooseAnswer also highlights it, so it keeps its pointers while fading.
        if (bChosen && I != Scene.ChosenAnswer)
            continue;
        const bool bHighlighted = I == Scene.Highlighted;
        const int32 Y = Top + RowHeight * I - 26;
        const FString& Text = Scene.AnswerTexts[size_t(I)];
        const int32 Width = DrawOutlinedText(Canvas, EMorvekUIFont::SerifWhite, Text, Cx, Y,
                                             bHighlighted ? FMorvekUIPainter::Cream() : FMorvekUIPainter::Parchment(), true);
        PanelWidth = std::max(PanelWidth, Width);
        if (bHighlighted)
        {
            DrawOutlinedText(Canvas, EMorvekUIFont::SerifWhite, ">", Cx - Width / 2 - 9, Y, FMorvekUIPainter::Gold(), true);
            DrawOutlinedText(Canvas, EMorvekUIFont::SerifWhite, "<", Cx + Width / 2 + 9, Y, FMorvekUIPainter::Gold(), true);
        }
    }
    if (bChosen)
        return;

    // The bar empties from both ends toward the centre as the time to answer runs out.
    const int32 BarLength = std::max(PanelWidth + 24, 60);
    const FLinearColor Outline = FMorvekUIPainter::HexColor(0x05060F, 0.9f);
    Canvas.FillRect(Cx - BarLength / 2 - 1, H - 24, BarLength + 2, 3, Outline);
    // At half the time left, a bar of 120 art pixels shows 60, starting 30 left of the centre.
    const int32 Left = int32(std::lround(Scene.GetChoiceTimeLeft() * float(BarLength)));
    if (Left > 0)
        Canvas.FillRect(Cx - Left / 2, H - 23, Left, 1, FMorvekUIPainter::Gold());
    DrawOutlinedText(Canvas, EMorvekUIFont::TinyWhite, KeyHint, Cx, H - 18, FMorvekUIPainter::Lavender(), false);
}

// Spaces the answers 38 units apart from 72% of the height; the larger font and the brackets mark
// the highlighted one.
void PaintPlainPanel(FMorvekUIPainter& Painter, const FGeometry& Geometry, const AMorvekFlowPrologueScene& Scene)
{
    const FVector2f Size = Geometry.GetLocalSize();
    for (int32 I = 0; I < int32(Scene.AnswerTexts.size()); ++I)
    {
        const bool bHighlighted = I == Scene.Highlighted;
        const FString& Answer = Scene.AnswerTexts[size_t(I)];
        const FString Text = bHighlighted ? Printf(">  %s  <", Answer.c_str()) : Answer;
        Painter.DrawShadowedLabel(Text, FMorvekUIPainter::EngineFont(bHighlighted ? 26.0f : 22.0f, FName("Regular")),
                                  FVector2f(Size.X * 0.5f, Size.Y * 0.72f + 38.0f * float(I)),
                                  FMorvekUIPainter::HexColor(bHighlighted ? 0xD8B161 : 0xA29FB8, 1.0f), 0.5f, 0.5f);
    }
}
}

SMorvekFlowPrologueOverlay::SMorvekFlowPrologueOverlay(AMorvekFlowPrologueScene* InScene) : Scene(InScene)
{
    // The mouse passes through, which matters because the scene counts a left click as a confirm.
    SetVisibility(EVisibility::HitTestInvisible);
}

FVector2D SMorvekFlowPrologueOverlay::ComputeDesiredSize(float) const
{
    return FVector2D(1920.0, 1080.0);
}

float SMorvekFlowPrologueOverlay::ShadeOf(const AMorvekFlowPrologueScene& Owner)
{
    if (!Owner.bTimeHeld)
        return 0.0f;
    // HoldClock counts real seconds, so the shade deepens at its own pace however slow the game
    // runs. The floor of 0.1 keeps the ramp from having no length.
    return FMath::SmoothStep(0.0f, std::max(Owner.FogAtSeconds + Owner.ImpactSlowSeconds + 1.0f, 0.1f), Owner.HoldClock);
}

void SMorvekFlowPrologueOverlay::PaintAnswerPanel(FMorvekUIPainter& Painter, const FGeometry& Geometry,
                                                  const AMorvekFlowPrologueScene& Owner, float Alpha)
{
    UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(&Owner);
    // The shared pointer keeps the kit alive until the panel is painted.
    const std::shared_ptr<FMorvekUIKit> Kit = Flow ? Flow->GetUIKit() : nullptr;
    if (Kit && Kit->IsKitPresent())
    {
        PaintKitPanel(Painter, *Kit, Geometry, Owner, Alpha);
        return;
    }
    // Plain text is faded through the painter itself, so the opacity must be put back or later
    // drawing would fade too.
    Painter.Opacity = Alpha;
    PaintPlainPanel(Painter, Geometry, Owner);
    Painter.Opacity = 1.0f;
}

int32 SMorvekFlowPrologueOverlay::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                                          FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    const AMorvekFlowPrologueScene* Owner = Scene.Get();
    if (!Owner)
        return LayerId;
    const float Shade = ShadeOf(*Owner);
    const float Panel = Owner->GetChoicePanelAlpha();
    if (Shade <= 0.002f && Panel <= 0.01f)
        return LayerId;
    FMorvekUIPainter Painter(OutDrawElements, AllottedGeometry, LayerId);
    const FVector2f Size = AllottedGeometry.GetLocalSize();
    if (Shade > 0.002f)
    {
        // The dark edge deepens as it strengthens, from 14% of the height to 44% at full shade;
        // the box then tints the whole screen evenly.
        Painter.DrawEdgeFade(Size, FMorvekUIPainter::HexColor(0x07050C, 0.92f * Shade), (0.14f + 0.3f * Shade) * Size.Y);
        Painter.FillBox(FVector2f(0.0f, 0.0f), Size, FMorvekUIPainter::HexColor(0x120A1F, 0.28f * Shade));
    }
    if (Panel > 0.01f)
        PaintAnswerPanel(Painter, AllottedGeometry, *Owner, Panel);
    return Painter.Layer;
}
