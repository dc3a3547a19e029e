#pragma once
// FMorvekUIMenuPage: one page of a menu screen, a list of FMorvekUIMenuRow in display order with
// its selection and the geometry its last paint left for the mouse. Rows own their callables;
// a page never fails on an unbound callable or an index out of range (it ignores them).
//
// Points and lengths are the widget's local units; times are platform seconds. Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/Vector2f.h"

#include <functional>
#include <vector>

class FMorvekUIPainter;
class FMorvekUIPixelCanvas;

enum class EMorvekUIMenuRowKind : uint8
{
    Action = 0,
    Slider = 1,
    Toggle = 2,
    Choice = 3,
};

struct FMorvekUIMenuRow
{
    FString Label;                                   // the row's name; re-selection key, reported label
    EMorvekUIMenuRowKind Kind = EMorvekUIMenuRowKind::Action;
    std::function<void()> OnAccept;
    std::function<float()> GetValue;                 // slider 0..1, toggle 0/1 (above 0.5 on), choice index
    std::function<void(float)> SetValue;
    std::function<FString()> ValueText;              // beside a slider; unbound: whole percentage
    std::function<FString()> LabelText;              // shown instead of Label when bound
    float Step = 0.05f;
    FName Sound = FName("ui_menu_select");
    std::vector<FString> Choices;
    bool bMist = false;
    FString KeyHint;
    std::function<FString()> KeyHintText;            // shown instead of KeyHint when bound (a rebindable key)
    FString Description;
    int32 GapAbove = 0;                              // art pixels, not above the first visible row
    std::function<void(FMorvekUIPixelCanvas&, int32, int32, bool)> DrawValue;

    [[nodiscard]] FString GetShownLabel() const { return LabelText ? LabelText() : Label; }
    [[nodiscard]] FString GetShownKeyHint() const { return KeyHintText ? KeyHintText() : KeyHint; }
};

// A box in local units; an invalid box is never hit.
struct FMorvekUIRect
{
    FVector2f Min = FVector2f::ZeroVector;
    FVector2f Max = FVector2f::ZeroVector;
    bool bValid = false;
};

struct FMorvekUIMenuPage
{
    std::vector<FMorvekUIMenuRow> Rows;
    int32 Selected = 0;
    float RowHeight = 62.f;       // engine-font list pitch
    float Width = 560.f;
    bool bCentered = true;
    double SelectedAt = 0.0;
    FVector2f Origin = FVector2f::ZeroVector;   // top-left of the engine-font list at its last paint
    std::vector<FMorvekUIRect> RowRects;        // pixel page only, one per row
    std::vector<FMorvekUIRect> ValueRects;

    [[nodiscard]] int32 Num() const { return int32(Rows.size()); }
    [[nodiscard]] bool IsValidRow(int32 Index) const { return Index >= 0 && Index < Num(); }
    // Selects Index with "ui_menu_move"; ignored when out of range or already selected.
    void Select(int32 Index);
    // Activates the selected row: flips a toggle, steps a choice, runs an action (on a copy of
    // its callable, so the action may rebuild this page).
    void Activate();
    // dy moves the selection with wrap; dx changes a slider, toggle or choice value.
    void Move(int32 DX, int32 DY);
    [[nodiscard]] int32 HitTest(const FVector2f& Point) const;
    void SetSliderFromX(int32 Row, float X);
    // True when a slider click at X lies near its track (a drag may start).
    [[nodiscard]] bool IsNearSliderTrack(int32 Row, float X) const;
    // Case-insensitive match on Label; without one the selection is clamped into range.
    bool SelectRowByLabel(const FString& Text);
    [[nodiscard]] FString GetSelectedRowLabel() const;
    // The point at Share (clamped to 0..1) along a row's slider track as last painted: across its
    // value box on the pixel page, else along the engine-font list's track; false for a row out of
    // range. A click there sets the slider to Share (SetSliderFromX).
    bool GetSliderPoint(int32 Row, float Share, FVector2f& Out) const;
    // The engine-font list whose top-left is InOrigin, every alpha multiplied by Alpha.
    void PaintTextList(FMorvekUIPainter& Painter, const FVector2f& InOrigin, double Now, float Alpha);

private:
    [[nodiscard]] bool HasPixelRects() const { return !Rows.empty() && RowRects.size() == Rows.size(); }
};

// Plays a UI cue in the game viewport's world; nothing without one or for a none name.
void PlayUISound(FName Cue);
