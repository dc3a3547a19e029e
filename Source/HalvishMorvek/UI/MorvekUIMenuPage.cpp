/*
 * Applies menu input to rows through their bound callables and paints the engine-font list.
 * Painting and the mouse methods share geometry: when there is one row box per row, hits are
 * tested against the boxes, otherwise against arithmetic on Origin, Width and RowHeight.
 * PaintTextList records Origin and clears the boxes, so mouse queries after it follow the list it
 * drew. Slider positions also need a full set of value boxes before they leave the list formula.
 */
#include "UI/MorvekUIMenuPage.h"

#include "Audio/MorvekAudio.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Framework/EngineGlobals.h"
#include "Framework/GameEngine.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
// The engine-font list's slider track: from Width - 330 past the origin, 230 long.
constexpr float TextTrackInset = 330.f;
constexpr float TextTrackLength = 230.f;

int32 RoundHalfUp(float V)
{
    return int32(std::floor(V + 0.5f));
}

// The remainder keeps the sign of Value, so Count is added before the second one: Wrap(-1, 4) is
// (4 - 1) % 4 = 3. Count must not be zero; callers rule out empty lists first.
int32 Wrap(int32 Value, int32 Count)
{
    return (Count + Value % Count) % Count;
}

FLinearColor WithAlpha(FLinearColor C, float A)
{
    // Scales the alpha the colour already has instead of replacing it.
    C.A *= A;
    return C;
}
}

void PlayUISound(FName Cue)
{
    if (Cue.IsNone() || !GEngine)
        return;
    const UObject* World = GEngine->GetWorld();
    if (UMorvekAudio* Audio = World ? UMorvekAudio::Get(World) : nullptr)
        Audio->PlayCue(World, Cue);
}

void FMorvekUIMenuPage::Select(int32 Index)
{
    // Selecting the current row again must not restart its highlight animation or repeat the
    // sound.
    if (!IsValidRow(Index) || Index == Selected)
        return;
    Selected = Index;
    // PaintTextList subtracts this from its Now, so both must come from the same clock.
    SelectedAt = FPlatformTime::Seconds();
    PlayUISound(FName("ui_menu_move"));
}

void FMorvekUIMenuPage::Activate()
{
    if (!IsValidRow(Selected))
        return;
    FMorvekUIMenuRow& Row = Rows[size_t(Selected)];
    // Toggles and choices need both callables, since the new value is computed from the current
    // one.
    const bool bValue = Row.GetValue && Row.SetValue;
    switch (Row.Kind)
    {
    case EMorvekUIMenuRowKind::Toggle:
        if (bValue)
        {
            Row.SetValue(Row.GetValue() > 0.5f ? 0.f : 1.f);
            PlayUISound(FName("ui_menu_move"));
        }
        break;
    case EMorvekUIMenuRowKind::Choice:
        if (bValue && !Row.Choices.empty())
        {
            const int32 C = int32(Row.Choices.size());
            // Steps forward and wraps: with three choices, index 2 becomes 3 % 3 = 0.
            Row.SetValue(float(Wrap(RoundHalfUp(Row.GetValue()) + 1, C)));
            PlayUISound(FName("ui_menu_move"));
        }
        break;
    // Accepting a slider does nothing; its value changes through Move or SetSliderFromX.
    case EMorvekUIMenuRowKind::Slider:
        break;
    case EMorvekUIMenuRowKind::Action:
        if (Row.OnAccept)
        {
            // Played before the action runs, because Row may dangle once the action has rebuilt
            // Rows.
            PlayUISound(Row.Sound);
            const std::function<void()> Action = Row.OnAccept;   // the action may rebuild Rows
            Action();
        }
        break;
    }
}

void FMorvekUIMenuPage::Move(int32 DX, int32 DY)
{
    const int32 N = Num();
    // Vertical movement comes first, so a call with both DX and DY changes the value of the newly
    // selected row. With a single row the wrap returns the same index, which Select ignores.
    if (N > 0 && DY != 0)
        Select(Wrap(DY + Selected, N));
    if (DX == 0 || !IsValidRow(Selected))
        return;
    FMorvekUIMenuRow& Row = Rows[size_t(Selected)];
    if (!Row.GetValue || !Row.SetValue)
        return;
    const float V = Row.GetValue();
    switch (Row.Kind)
    {
    case EMorvekUIMenuRowKind::Slider:
        // A step past either end stops there: 0.02 with DX = -1 and a step of 0.05 gives -0.03,
        // stored as 0. The sound below still plays.
        Row.SetValue(std::clamp(V + float(DX) * Row.Step, 0.f, 1.f));
        break;
    case EMorvekUIMenuRowKind::Toggle:
        // Left and right both flip the toggle; the sign of DX does not matter.
        Row.SetValue(V > 0.5f ? 0.f : 1.f);
        break;
    case EMorvekUIMenuRowKind::Choice:
        if (Row.Choices.empty())
            return;
        Row.SetValue(float(Wrap(DX + RoundHalfUp(V), int32(Row.Choices.size()))));
        break;
    case EMorvekUIMenuRowKind::Action:
        // Returns instead of breaking, so an action row makes no move sound.
        return;
    }
    PlayUISound(FName("ui_menu_move"));
}

int32 FMorvekUIMenuPage::HitTest(const FVector2f& Point) const
{
    if (!HasPixelRects())
    {
        const float DX = Point.X - Origin.X, DY = Point.Y - Origin.Y;
        // The list accepts points up to 30 units beyond either side. The RowHeight test also
        // guards the division below.
        if (DX < -30.f || DX > Width + 30.f || DY < 0.f || RowHeight <= 0.f)
            return -1;
        // With a RowHeight of 62, a point 130 below Origin gives floor(2.09) = 2. Points below the
        // last row give -1.
        const int32 Row = int32(std::floor(DY / RowHeight));
        return Row < Num() ? Row : -1;
    }
    for (int32 I = 0; I < Num(); ++I)
    {
        const FMorvekUIRect& R = RowRects[size_t(I)];
        // The comparisons are strict, so a point exactly on an edge shared by two boxes hits
        // neither.
        if (R.bValid && R.Min.X < Point.X && Point.X < R.Max.X && R.Min.Y < Point.Y && Point.Y < R.Max.Y)
            return I;
    }
    return -1;
}

void FMorvekUIMenuPage::SetSliderFromX(int32 Row, float X)
{
    if (!IsValidRow(Row) || Rows[size_t(Row)].Kind != EMorvekUIMenuRowKind::Slider || !Rows[size_t(Row)].SetValue)
        return;
    float Value;
    if (HasPixelRects() && ValueRects.size() == Rows.size())
    {
        const FMorvekUIRect& R = ValueRects[size_t(Row)];
        // The floor of 1 on the width avoids dividing by zero for a box without width.
        Value = (X - R.Min.X) / std::max(R.Max.X - R.Min.X, 1.f);
    }
    else
        Value = (X - Origin.X - (Width - TextTrackInset)) / TextTrackLength;
    // Positions beyond the track become 0 or 1. On the list with Origin.X 100 and Width 560 the
    // track starts at 330, so X = 445 gives 115 / 230 = 0.5.
    Rows[size_t(Row)].SetValue(std::clamp(Value, 0.f, 1.f));
}

bool FMorvekUIMenuPage::IsNearSliderTrack(int32 Row, float X) const
{
    if (!IsValidRow(Row))
        return false;
    if (HasPixelRects() && ValueRects.size() == Rows.size())
    {
        const FMorvekUIRect& R = ValueRects[size_t(Row)];
        // The margin is 12% of the box width on each side, so a box 100 wide accepts 12 units
        // beyond each end. SetSliderFromX clamps such a position to the nearer end.
        const float M = 0.12f * (R.Max.X - R.Min.X);
        return R.bValid && R.Min.X - M <= X && X <= R.Max.X + M;
    }
    const float D = X - Origin.X - (Width - TextTrackInset);
    return D >= -18.f && D <= TextTrackLength + 18.f;
}

bool FMorvekUIMenuPage::GetSliderPoint(int32 Row, float Share, FVector2f& Out) const
{
    if (!IsValidRow(Row))
        return false;
    const float S = std::clamp(Share, 0.f, 1.f);
    // The inverse of the mapping in SetSliderFromX, with the height taken from the middle of the
    // box.
    if (HasPixelRects() && ValueRects.size() == Rows.size() && ValueRects[size_t(Row)].bValid)
    {
        const FMorvekUIRect& R = ValueRects[size_t(Row)];
        Out = FVector2f(R.Min.X + S * (R.Max.X - R.Min.X), (R.Min.Y + R.Max.Y) * 0.5f);
        return true;
    }
    Out = FVector2f(Origin.X + Width - TextTrackInset + S * TextTrackLength, Origin.Y + (float(Row) + 0.5f) * RowHeight);
    return true;
}

bool FMorvekUIMenuPage::SelectRowByLabel(const FString& Text)
{
    for (int32 I = 0; I < Num(); ++I)
        if (Str::EqualsIgnoreCase(Rows[size_t(I)].Label, Text))
        {
            // Written directly instead of through Select, so restoring a selection makes no sound
            // and leaves SelectedAt alone. The first match wins when labels repeat.
            Selected = I;
            return true;
        }
    // If the page shrank from five rows to three, a selection of 4 becomes 2. An empty page gives
    // 0, which IsValidRow still rejects.
    Selected = std::clamp(Selected, 0, std::max(Num() - 1, 0));
    return false;
}

FString FMorvekUIMenuPage::GetSelectedRowLabel() const
{
    return IsValidRow(Selected) ? Rows[size_t(Selected)].Label : FString();
}

void FMorvekUIMenuPage::PaintTextList(FMorvekUIPainter& Painter, const FVector2f& InOrigin, double Now, float Alpha)
{
    Origin = InOrigin;
    // Without these boxes the mouse methods use the list arithmetic, which must match the
    // positions drawn below.
    RowRects.clear();
    ValueRects.clear();
    const float SavedOpacity = Painter.Opacity;
    Painter.Opacity *= Alpha;
    const FLinearColor Frost = FMorvekUIPainter::HexColor(0xECEEF6);
    const FLinearColor Dusk = FMorvekUIPainter::HexColor(0xA29FB8);
    const FLinearColor Amber = FMorvekUIPainter::HexColor(0xD8B161);
    const FLinearColor PaleAmber = FMorvekUIPainter::HexColor(0xF6E2A8);
    const FLinearColor Umber = FMorvekUIPainter::HexColor(0x8C6F3A, 0.45f);
    const FLinearColor Violet = FMorvekUIPainter::HexColor(0x3D1F63);
    for (int32 I = 0; I < Num(); ++I)
    {
        const FMorvekUIMenuRow& Row = Rows[size_t(I)];
        const bool bSel = I == Selected;
        float T = 0.f;
        if (bSel)
        {
            const float S = std::clamp(float((Now - SelectedAt) / 0.22), 0.f, 1.f);
            // Cubic ease-out over 0.22 seconds: halfway, S = 0.5 gives T = 1 - 0.125 = 0.875. T
            // stays 0 for unselected rows.
            T = 1.f - (1.f - S) * (1.f - S) * (1.f - S);
        }
        const FString Text = Row.GetShownLabel();
        const float CX = Origin.X + Width * 0.5f;
        const float CY = Origin.Y + (float(I) + 0.5f) * RowHeight;
        const FName Face = bSel ? FName("Regular") : FName("Light");
        const FLinearColor LabelColour = bSel ? Frost : WithAlpha(Dusk, 0.82f);
        if (bCentered)
        {
            const FSlateFontInfo Font = FMorvekUIPainter::EngineFont(24.f, Face, 430);
            const FVector2f Size = Painter.DrawTintedText(Text, Font, FVector2f(CX, CY), LabelColour, 0.5f, 0.5f);
            if (bSel)
            {
                // The diamonds slide inwards, from 48 units beyond the text at T = 0 to 30 at T =
                // 1.
                const float Off = Size.X * 0.5f + 30.f + (1.f - T) * 18.f;
                Painter.DrawDiamond(FVector2f(CX - Off, CY), 6.f, WithAlpha(Amber, T));
                Painter.DrawDiamond(FVector2f(CX + Off, CY), 6.f, WithAlpha(Amber, T));
                const float UW = (Size.X + 30.f) * T;
                Painter.FillBox(FVector2f(CX - UW * 0.5f, CY + 23.f), FVector2f(UW, 1.f), WithAlpha(Amber, 0.75f));
            }
            // A centred list shows labels only; the value column below belongs to the left-aligned
            // layout.
            continue;
        }
        if (bSel)
        {
            Painter.DrawGradientH(FVector2f(Origin.X - 18.f, CY - RowHeight * 0.5f + 5.f), FVector2f(Width + 36.f, RowHeight - 10.f),
                                  WithAlpha(Violet, 0.42f * T), WithAlpha(Violet, 0.08f * T));
            Painter.DrawDiamond(FVector2f(Origin.X + 8.f, CY), 6.f, WithAlpha(Amber, T));
        }
        Painter.DrawTintedText(Text, FMorvekUIPainter::EngineFont(21.f, Face, 260), FVector2f(Origin.X + 34.f, CY), LabelColour, 0.f, 0.5f);
        const float U = Origin.X + Width - 10.f;
        const float V = Row.GetValue ? Row.GetValue() : 0.f;
        const FLinearColor ValueColour = bSel ? Frost : Dusk;
        switch (Row.Kind)
        {
        case EMorvekUIMenuRowKind::Slider:
        {
            const float TX = Origin.X + Width - TextTrackInset;
            // Clamped so that a value outside 0 to 1 cannot push the fill or the knob off the
            // track.
            const float Share = std::clamp(V, 0.f, 1.f);
            Painter.FillBox(FVector2f(TX, CY - 1.f), FVector2f(TextTrackLength, 2.f), Umber);
            Painter.FillBox(FVector2f(TX, CY - 1.5f), FVector2f(Share * TextTrackLength, 3.f), Amber);
            Painter.DrawDiamond(FVector2f(TX + Share * TextTrackLength, CY), bSel ? 10.f : 7.f, bSel ? PaleAmber : Amber);
            if (Row.ValueText)
                Painter.DrawTintedText(Row.ValueText(), FMorvekUIPainter::EngineFont(19.f, FName("Regular"), 40), FVector2f(U, CY),
                                       ValueColour, 1.f, 0.5f);
            break;
        }
        case EMorvekUIMenuRowKind::Toggle:
        {
            const FSlateFontInfo Font = FMorvekUIPainter::EngineFont(19.f, FName("Medium"), 200);
            const bool bOn = V > 0.5f;
            const FVector2f OffSize = FMorvekUIPainter::MeasureText("OFF", Font);
            const FVector2f OnSize = FMorvekUIPainter::MeasureText("ON", Font);
            // Both words are right-aligned, with ON ending 34 units left of OFF. The positions
            // come from the measured text, not the state, so nothing shifts when the toggle flips.
            const float OffLeft = U - OffSize.X, OnRight = OffLeft - 34.f;
            Painter.DrawTintedText("OFF", Font, FVector2f(U, CY), bOn ? WithAlpha(Dusk, 0.4f) : Frost, 1.f, 0.5f);
            Painter.DrawTintedText("ON", Font, FVector2f(OnRight, CY), bOn ? Frost : WithAlpha(Dusk, 0.4f), 1.f, 0.5f);
            if (bOn)
                Painter.FillBox(FVector2f(OnRight - OnSize.X, CY + 16.f), FVector2f(OnSize.X, 2.f), Amber);
            else
                Painter.FillBox(FVector2f(OffLeft, CY + 16.f), FVector2f(OffSize.X, 2.f), Amber);
            break;
        }
        case EMorvekUIMenuRowKind::Choice:
            if (!Row.Choices.empty())
            {
                // Clamps where input wraps: a stored index of 7 with three choices shows the last
                // one and leaves the stored value unchanged.
                const int32 K = std::clamp(RoundHalfUp(V), 0, int32(Row.Choices.size()) - 1);
                Painter.DrawTintedText(Row.Choices[size_t(K)], FMorvekUIPainter::EngineFont(19.f, FName("Medium"), 200), FVector2f(U, CY),
                                       ValueColour, 1.f, 0.5f);
            }
            break;
        case EMorvekUIMenuRowKind::Action:
            break;
        }
    }
    // Painter is shared with the caller, so its opacity must leave here as it came in.
    Painter.Opacity = SavedOpacity;
}
