// FMorvekUIPixelCanvas's menu pages: plated pixel-font rows with their value column of toggles,
// sliders and choices, the settings, key-bindings and restart confirm pages built on them, the
// twinkles and the rising motes.

#include "UI/MorvekUIPixelCanvas.h"

#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIMenuPage.h"
#include "UIKit/MorvekUIPainter.h"

#include <algorithm>
#include <cmath>

namespace
{
FLinearColor Hex(int32 Rgb, float A = 1.f)
{
    return FMorvekUIPainter::HexColor(Rgb, A);
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
int32 RoundHalfUp(float X)
{
    return int32(std::floor(X + 0.5f));
}

// Pseudo-random number between 0 and 1, taken as the fraction of a large multiple of a sine. The
// same K gives the same number, so twinkles and motes keep their traits from frame to frame
// without any stored state.
float Hash(float K)
{
    const float V = std::sin(K * 12.9898f + 4.1414f) * 43758.547f;
    return V - std::floor(V);
}

// The list is built on the first call and then handed out by reference, so painting a page does
// not rebuild it each frame.
const std::vector<FMorvekKeyHint>& SettingsHints()
{
    static const std::vector<FMorvekKeyHint> Hints = {
        {{FName("ui/keycaps/w"), FName("ui/keycaps/s")}, "Select"},
        {{FName("ui/keycaps/a"), FName("ui/keycaps/d")}, "Adjust"},
        {{FName("ui/keycaps/esc")}, "Back"},
    };
    return Hints;
}

const std::vector<FMorvekKeyHint>& ConfirmHints()
{
    static const std::vector<FMorvekKeyHint> Hints = {
        {{FName("ui/keycaps/w"), FName("ui/keycaps/s")}, "Select"},
        {{FName("ui/keycaps/enter")}, "Confirm"},
        {{FName("ui/keycaps/esc")}, "Cancel"},
    };
    return Hints;
}
}

// Keeps the selected row near the middle of the window and stops the window at both ends of the
// list. With 20 rows and 12 visible, row 10 gives min(10 - 6, 8) = 4, row 19 gives 8 and row 2
// gives 0. A MaxVisible of 0, or one no smaller than Rows, shows the whole list from row 0.
int32 FMorvekUIPixelCanvas::FirstVisibleRow(int32 Rows, int32 Selected, int32 MaxVisible)
{
    const int32 V = (MaxVisible > 0 && MaxVisible < Rows) ? MaxVisible : Rows;
    return std::max(0, std::min(Selected - V / 2, Rows - V));
}

// Joins three cuts of ready-made slider pictures: the filled part, a 5-pixel knob and the empty
// part. The widths E + 2, 5 and 51 - E always add up to 58, so the bar keeps its length at any
// value.
void FMorvekUIPixelCanvas::DrawSlider(int32 X, int32 Y, float Value, bool bHover)
{
    if (!Kit)
        return;
    static const FName Full("ui/slider/value_100"), Empty("ui/slider/value_000"), Half("ui/slider/value_050"),
        HalfHover("ui/slider/value_050_hover");
    // The track has 50 steps of one art pixel, 2 percent each: 0.3 gives E = 15, which puts the
    // knob on pixels 17 to 21 and the empty part from 22 to 57.
    const int32 E = RoundHalfUp(std::clamp(Value, 0.f, 1.f) * 50.f);
    const FLinearColor White = FLinearColor::White;
    DrawBrush(Kit->GetSubBrush(Full, 0, 0, E + 2, 8).get(), float(X), float(Y), float(E + 2), 8.f, White);
    DrawBrush(Kit->GetSubBrush(Empty, E + 7, 0, 58, 8).get(), float(X + E + 7), float(Y), float(51 - E), 8.f, White);
    // In the half-full picture E is 25, so its knob lies at 27 to 32. That one cut serves every
    // value, and hovering only swaps the picture it comes from.
    DrawBrush(Kit->GetSubBrush(bHover ? HalfHover : Half, 27, 0, 32, 8).get(), float(X + E + 2), float(Y), 5.f, 8.f, White);
    AdvanceLayer();
}

void FMorvekUIPixelCanvas::DrawTwinkles(double Now)
{
    // Wrapped to an hour before the cast, since a float of a long running time would be too coarse
    // for smooth motion.
    const float T = float(std::fmod(Now, 3600.0));
    const FLinearColor Halo = Hex(0xAAB8EC);
    for (int32 I = 0; I < 14; ++I)
    {
        // Each star reads its hashes from its own block of five seeds, so no two stars share a
        // seed.
        const float B = 5.f * float(I);
        const float Hx = Hash(B + 1.f), Hy = Hash(B + 2.f), Hs = Hash(B + 3.f);
        const float V = std::sin((Hs * 0.9f + 0.5f) * T + float(I) * 2.1f);
        // The sine is the star's brightness. Below 0.2 the star is left out, which also drops the
        // negative half of the wave; above 0.6 it gains the four halo pixels.
        if (V < 0.2f)
            continue;
        // Stars are spread over the full visible width but only the upper 52 percent of the
        // height.
        const int32 X = int32(std::floor(Hx * float(VisibleWidth))), Y = int32(std::floor(Hy * float(VisibleHeight) * 0.52f));
        FillRect(X, Y, 1, 1, FLinearColor(1.f, 1.f, 1.f, 0.9f * V));
        if (V > 0.6f)
            for (const FIntPoint& D : {FIntPoint(-1, 0), FIntPoint(1, 0), FIntPoint(0, -1), FIntPoint(0, 1)})
                FillRect(X + D.X, Y + D.Y, 1, 1, Halo.CopyWithNewOpacity(0.7f * V));
    }
}

// Each mote's place is worked out from T alone, so nothing is stored between frames. H must not be
// 0, because the climb is wrapped with fmod by H.
void FMorvekUIPixelCanvas::DrawRisingMotes(int32 Count, int32 X, int32 Y, int32 W, int32 H, double T, const FLinearColor& Colour)
{
    const float Tf = float(T), Hf = float(H);
    for (int32 N = 0; N < Count; ++N)
    {
        const float K = 7.f * float(N);
        // The sway adds up to 5 pixels either way, so a mote near the edge can drift a little
        // outside X to X + W.
        const int32 MX = int32(std::floor(float(W) * Hash(K + 1.f) + 5.f * std::sin(float(N) + 0.4f * Tf)));
        // A mote climbs 2 to 7 pixels per second from its own starting height and comes back in at
        // the bottom after the top. With H = 100 and a wrapped climb of 30.4 it is on row 100 - 1
        // - 30 = 69.
        const int32 MY = H - 1 - int32(std::floor(std::fmod((2.f + 5.f * Hash(K + 3.f)) * Tf + Hash(K + 2.f) * Hf, Hf)));
        // The flicker runs from 0.4 to 1 and multiplies the caller's alpha, so a mote dims but
        // does not vanish.
        const float A = 0.6f * std::fabs(std::sin((Hash(K + 4.f) + 0.6f) * Tf + 1.7f * float(N))) + 0.4f;
        FillRect(X + MX, Y + MY, 1, 1, Colour.CopyWithNewOpacity(Colour.A * A));
    }
}

// Draws the visible window of rows and, in the same pass, records where each row and slider lies,
// so those rects match what is on screen. Returns the Y just below the last row, which the callers
// hand to DrawFittedLine as the height to keep clear.
int32 FMorvekUIPixelCanvas::DrawMenuPage(FMorvekUIMenuPage& Page, int32 CentreX, int32 TopY, int32 RowPitch, int32 ValueWidth, double Now,
                                         int32 MaxVisible)
{
    const int32 N = Page.Num();
    const int32 V = (MaxVisible > 0 && MaxVisible < N) ? MaxVisible : N;
    const int32 First = FirstVisibleRow(N, Page.Selected, MaxVisible);
    // Both lists are rebuilt for all rows, not only the visible ones, so they can be indexed by
    // row number and a row that has scrolled out does not keep its place from an earlier frame.
    Page.RowRects.assign(size_t(N), FMorvekUIRect());
    Page.ValueRects.assign(size_t(N), FMorvekUIRect());
    const bool bBlink = std::fmod(Now, 1.0) >= 0.5;
    static const FName Left0("ui/ornaments/01_star_fleur/left_frame_0"), Left1("ui/ornaments/01_star_fleur/left_frame_1");
    static const FName Right0("ui/ornaments/01_star_fleur/right_frame_0"), Right1("ui/ornaments/01_star_fleur/right_frame_1");
    static const FName Gilded("ui/plates/01_gilded_veil/w200"), Mist("ui/plates/05_mist_veil/w200");
    static const FName ToggleOn("ui/toggle/on"), ToggleOff("ui/toggle/off"), ToggleOnHover("ui/toggle/on_hover"),
        ToggleOffHover("ui/toggle/off_hover");
    static const FName RightGold("ui/arrows/right_gold"), RightDim("ui/arrows/right_dim"), LeftGold("ui/arrows/left_gold"),
        LeftDim("ui/arrows/left_dim");
    const FLinearColor Cream = Hex(0xFFF4D0), Parchment = Hex(0xCBBF9F), MistLight = Hex(0xB4B8D6), Lavender = Hex(0x8A8FB4);

    int32 Y = TopY, LastY = TopY;
    for (int32 I = First; I < First + V; ++I)
    {
        const FMorvekUIMenuRow& Row = Page.Rows[size_t(I)];
        // The gap is skipped for the first visible row, so the list starts exactly on TopY however
        // far it is scrolled.
        if (I > First)
            Y += Row.GapAbove;
        const bool bSelected = I == Page.Selected;
        // A page with ValueWidth 0 shows no values at all, whatever the row kind. On other pages
        // an Action row gets a value only when it brings its own DrawValue; without one it is
        // centred like a plain button.
        const bool bHasValue = ValueWidth > 0 && (Row.Kind != EMorvekUIMenuRowKind::Action || Row.DrawValue);
        const FString Text = Row.GetShownLabel();
        const int32 W = MeasureText(EMorvekUIFont::SerifWhite, Text);
        const FLinearColor Colour = Row.bMist ? (bSelected ? MistLight : Lavender) : (bSelected ? Cream : Parchment);
        // Clearing the lowest bit keeps the plate even, so halving it for PlateX is exact. A value
        // width of 204 gives 222, which is 9 pixels past the label and the value on each side; a
        // label 61 wide gives 96, and short labels stop at 70.
        const int32 PlateW = bHasValue ? ((ValueWidth + 18) & ~1) : std::max((W + 35) & ~1, 70);
        const int32 LabelX = bHasValue ? CentreX - ValueWidth / 2 : CentreX - W / 2;
        const int32 PlateX = CentreX - PlateW / 2;
        if (bSelected)
        {
            DrawThreeSlice(Row.bMist ? Mist : Gilded, PlateX, Y - 1, PlateW);
            if (!Row.bMist)
            {
                DrawPicture(bBlink ? Left1 : Left0, PlateX - 16, Y + 1);
                DrawPicture(bBlink ? Right1 : Right0, PlateX + PlateW + 2, Y + 1);
            }
        }
        DrawShadowedText(EMorvekUIFont::SerifWhite, Text, LabelX, Y, Colour);
        if (const FString Hint = Row.GetShownKeyHint(); !Hint.empty())
            DrawTag(Hint, LabelX + W + 3, Y + 1, bSelected ? 1.f : 0.8f);
        if (bHasValue)
        {
            const int32 M = CentreX + ValueWidth / 2;
            // A row without GetValue reads as 0, so a toggle shows Off and a choice its first
            // entry.
            const float Value = Row.GetValue ? Row.GetValue() : 0.f;
            // DrawValue comes first and replaces the built-in drawing for any kind. A slider row
            // that uses it therefore gets no ValueRect here.
            if (Row.DrawValue)
                Row.DrawValue(*this, M, Y, bSelected);
            else if (Row.Kind == EMorvekUIMenuRowKind::Toggle)
            {
                const bool bOn = Value > 0.5f;
                DrawPicture(bOn ? (bSelected ? ToggleOnHover : ToggleOn) : (bSelected ? ToggleOffHover : ToggleOff), M - 13, Y + 2);
                DrawShadowedText(EMorvekUIFont::SerifWhite, bOn ? "On" : "Off", M - 17, Y, bOn ? Colour : Lavender, 1);
            }
            else if (Row.Kind == EMorvekUIMenuRowKind::Slider)
            {
                DrawSlider(M - 78, Y + 1, Value, bSelected);
                const FString Shown = Row.ValueText ? Row.ValueText() : Printf("%d", RoundHalfUp(Value * 100.f));
                DrawShadowedText(EMorvekUIFont::SerifWhite, Shown, M, Y, Colour, 1);
                FMorvekUIRect& Rect = Page.ValueRects[size_t(I)];
                // The rect follows the middle of the knob, one pixel per step, and not the whole
                // 58-pixel bar. At 0.5 the knob covers M - 51 to M - 47, with its middle on the
                // rect's midpoint, M - 49.
                Rect.Min = ToLocal(float(M - 74), float(Y));
                Rect.Max = ToLocal(float(M - 24), float(Y + 10));
                Rect.bValid = true;
            }
            else if (Row.Kind == EMorvekUIMenuRowKind::Choice)
            {
                // Rounded and then held inside the list: with three choices 1.6 gives 2, and so
                // does 5. The inner max keeps the upper bound at 0 for an empty list, which then
                // shows an empty string.
                const int32 K = std::clamp(RoundHalfUp(Value), 0, std::max(int32(Row.Choices.size()) - 1, 0));
                const FString Choice = Row.Choices.empty() ? FString() : Row.Choices[size_t(K)];
                DrawPicture(bSelected ? RightGold : RightDim, M - 3, Y + 3);
                // The value is laid out from the right, so the left arrow can only be placed once
                // the drawn width of the choice is known.
                const int32 Cw = DrawShadowedText(EMorvekUIFont::SerifWhite, Choice, M - 6, Y, Colour, 1);
                DrawPicture(bSelected ? LeftGold : LeftDim, M - 6 - Cw - 6, Y + 3);
            }
        }
        // The row's rect reaches 4 pixels past the plate and is at least 120 wide. Its height is
        // RowPitch, so neighbouring rows meet without overlapping when there is no gap between
        // them.
        const int32 Half = std::max(PlateW / 2 + 4, 60);
        FMorvekUIRect& Rect = Page.RowRects[size_t(I)];
        Rect.Min = ToLocal(float(CentreX - Half), float(Y - 1));
        Rect.Max = ToLocal(float(CentreX + Half), float(Y - 1 + RowPitch));
        Rect.bValid = true;
        LastY = Y;
        Y += RowPitch;
    }

    const int32 ArrowX = CentreX + std::max(ValueWidth, 120) / 2 + 12;
    const FLinearColor Gold = Hex(0xE8B850);
    // The arrows show that rows are hidden above or below. The lower one uses LastY because Y has
    // already moved past the last row.
    if (First > 0)
        DrawShadowedText(EMorvekUIFont::TinyWhite, "↑", ArrowX, TopY + 2, Gold);
    if (First + V < N)
        DrawShadowedText(EMorvekUIFont::TinyWhite, "↓", ArrowX, LastY + 2, Gold);
    return Y;
}

void FMorvekUIPixelCanvas::PaintSettingsPage(FMorvekUIMenuPage& Page, double Now)
{
    constexpr int32 Cx = 192;
    static const FName Heading("logo/headings/settings");
    DrawHeading(Heading, CanvasOffsetX + Cx, CanvasOffsetY + 6);
    // Twelve rows of 11 from 36 end at 168 plus any row gaps. The description wants 186 and has to
    // end above the key hints at 203, so ListEnd tells it how far up it may move.
    const int32 ListEnd = DrawMenuPage(Page, CanvasOffsetX + Cx, CanvasOffsetY + 36, 11, 204, Now, 12);
    if (Page.IsValidRow(Page.Selected))
        DrawFittedLine(EMorvekUIFont::SerifItalic, Page.Rows[size_t(Page.Selected)].Description, CanvasOffsetX + Cx, CanvasOffsetY + 186,
                       Hex(0x7D82A6), ListEnd, CanvasOffsetY + 203);
    DrawKeyHints(CanvasOffsetX + Cx, CanvasOffsetY + 203, SettingsHints());
}

void FMorvekUIPixelCanvas::PaintRestartConfirm(FMorvekUIMenuPage& Page, double Now)
{
    constexpr int32 Cx = 192;
    const int32 X = CanvasOffsetX + Cx, Y = CanvasOffsetY;
    const int32 W = MeasureText(EMorvekUIFont::SerifWhite, "Restart game?");
    // Twice the size, so its normal width (without the trailing spacing) is half of it.
    DrawScaledText(EMorvekUIFont::SerifWhite, "Restart game?", X - W, Y + 58, FMorvekUIPainter::Gold(), 2);
    DrawShadowedText(EMorvekUIFont::SerifItalic, "Your progress will be lost. Your settings stay.", X, Y + 90, Hex(0x7D82A6), 0);
    // With ValueWidth 0 and MaxVisible 0 the rows are centred buttons and the list does not
    // scroll.
    DrawMenuPage(Page, X, Y + 114, 14, 0, Now, 0);
    DrawKeyHints(X, Y + 204, ConfirmHints());
}

void FMorvekUIPixelCanvas::PaintControlsCard(FMorvekUIMenuPage& Page, double Now)
{
    constexpr int32 Cx = 192;
    const int32 Ox = CanvasOffsetX, Oy = CanvasOffsetY;
    static const FName Heading("logo/headings/controls"), Card("ui/frames/card_280x138");
    DrawHeading(Heading, Ox + Cx, Oy + 6);
    DrawPicture(Card, Ox + 52, Oy + 36);
    const FMorvekControlsCard& Controls = FMorvekUIKit::GetControlsCard();
    const FLinearColor Parchment = FMorvekUIPainter::Parchment(), Leader = Hex(0x2D3E7C);
    // Rows past MaxRows are not drawn.
    const int32 Count = std::min(int32(Controls.Rows.size()), FMorvekControlsCard::MaxRows);
    for (int32 I = 0; I < Count; ++I)
    {
        const FMorvekControlsRow& Row = Controls.Rows[size_t(I)];
        // The first six rows fill the left column and the later ones the right: row 7 is on the
        // right at 47 + 1 * 14 = 61.
        const bool bRight = I >= 6;
        const int32 Y = Oy + 47 + (I % 6) * 14;
        const int32 LabelX = Ox + (bRight ? 200 : 66), KeyEdge = Ox + (bRight ? 317 : 181);
        const int32 W = DrawShadowedText(EMorvekUIFont::SerifWhite, Row.Action, LabelX, Y, Parchment);
        const int32 KeysStart = DrawKeyCombo(Row.Keys, KeyEdge, Y + 1);
        // Setting the lowest bit starts the dots on an odd column, and steps of 2 keep them there,
        // so the dots of different rows line up. A start of 100 becomes 101, and the last dot
        // stays more than 3 pixels short of the keys.
        for (int32 X = (LabelX + W + 4) | 1; X < KeysStart - 3; X += 2)
            FillRect(X, Y + 8, 1, 1, Leader);
    }
    FillRect(Ox + 70, Oy + 136, 245, 1, Hex(0x6E5530));
    if (!Controls.WideRow.Action.empty())
    {
        DrawShadowedText(EMorvekUIFont::SerifWhite, Controls.WideRow.Action, Ox + 66, Oy + 143, Parchment);
        DrawKeyCombo(Controls.WideRow.Keys, Ox + 181, Oy + 144);
        DrawShadowedText(EMorvekUIFont::SerifWhite, Controls.WideRow.Text, Ox + 318, Oy + 143, FMorvekUIPainter::Gold(), 1);
    }
    if (!Controls.Note.empty())
        DrawShadowedText(EMorvekUIFont::SerifItalic, Controls.Note, Ox + Cx, Oy + 157, Hex(0x7D82A6), 0);
    DrawMenuPage(Page, Ox + Cx, Oy + 177, 13, 0, Now, 0);
}

void FMorvekUIPixelCanvas::DrawBindingsPage(FMorvekUIMenuPage& Page, const AMorvekUIDirector* Director, double Now)
{
    static const FName Heading("logo/headings/controls");
    static const std::vector<FMorvekKeyHint> Hints = {
        {{FName("ui/keycaps/w"), FName("ui/keycaps/s")}, "Select"},
        {{FName("ui/keycaps/enter")}, "Change"},
        {{FName("ui/keycaps/esc")}, "Back"},
    };
    const int32 X0 = CanvasOffsetX, Y0 = CanvasOffsetY;
    // Over the two columns the divider is lit down to y 31; the heads' letters (rows 1 to 5 of
    // their cell) keep a clear row under it, and their shadow ends above the first row's
    // selection plate at 39.
    DrawHeading(Heading, X0 + 192, Y0 + 6);
    DrawShadowedText(EMorvekUIFont::TinyWhite, "KEY", X0 + 250, Y0 + 32, FMorvekUIPainter::Lavender(), 0);
    DrawShadowedText(EMorvekUIFont::TinyWhite, "PAD", X0 + 284, Y0 + 32, FMorvekUIPainter::Lavender(), 0);
    // Ten rows of 14 from 40 end at 180, which leaves the status line its place at 188 unless row
    // gaps push the list lower.
    const int32 ListEnd = DrawMenuPage(Page, X0 + 192, Y0 + 40, 14, 204, Now, 10);
    // Without a director, or while its status is empty, the line shows the standing instruction
    // instead.
    const FString Status = Director && !Director->BindingStatus.empty() ? Director->BindingStatus
                                                                        : FString("Choose an action, confirm, then press its new key or button.");
    DrawFittedLine(EMorvekUIFont::SerifItalic, Status, X0 + 192, Y0 + 188, Hex(0x7D82A6), ListEnd, Y0 + 204);
    DrawKeyHints(X0 + 192, Y0 + 204, Hints);
}
