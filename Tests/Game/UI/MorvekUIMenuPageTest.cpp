/*
 * Builds small menu pages by hand and calls their input methods directly, with no window or
 * painting involved. Keyboard-style input goes through Move and Activate, mouse input through
 * HitTest, SetSliderFromX and IsNearSliderTrack. Results are read from the page's public fields or
 * from a float that a row's callbacks share with the test. The two mouse tests first place the
 * page as a text list through Origin and Width, then fill RowRects and ValueRects, which take over
 * as soon as they are set.
 */
#include "UI/MorvekUIMenuPage.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A row whose value lives in a shared float, so the test reads what the page stored.
FMorvekUIMenuRow ValueRow(EMorvekUIMenuRowKind Kind, std::shared_ptr<float> Value, int32 Choices = 0)
{
    FMorvekUIMenuRow Row;
    Row.Label = "Value";
    Row.Kind = Kind;
    // Both callbacks hold the shared_ptr by value, so the float outlives the helper and stays
    // valid wherever the row is moved or copied.
    Row.GetValue = [Value] { return *Value; };
    Row.SetValue = [Value](float V) { *Value = V; };
    for (int32 I = 0; I < Choices; ++I)
        Row.Choices.push_back("c");
    return Row;
}

FMorvekUIMenuPage PageOf(int32 Rows)
{
    FMorvekUIMenuPage Page;
    for (int32 I = 0; I < Rows; ++I)
    {
        FMorvekUIMenuRow Row;
        Row.Label = "Row " + std::to_string(I);
        Page.Rows.push_back(std::move(Row));
    }
    return Page;
}
}

TEST(MorvekUIMenuPage, SelectionWrapsAtBothEnds)
{
    FMorvekUIMenuPage Page = PageOf(5);
    Page.Move(0, -1);
    EXPECT_EQ(Page.Selected, 4);
    Page.Move(0, 1);
    EXPECT_EQ(Page.Selected, 0);
    // With no rows there is nothing to wrap around, and a remainder by the row count would divide
    // by zero, so both calls must leave Selected at 0.
    FMorvekUIMenuPage Empty;
    Empty.Move(0, 1);
    Empty.Activate();
    EXPECT_EQ(Empty.Selected, 0);
}

TEST(MorvekUIMenuPage, SideMovesAndAcceptChangeValuesByKind)
{
    struct FCase
    {
        EMorvekUIMenuRowKind Kind;
        int32 Choices;
        float Start;
        int32 DX;          // 0: Activate instead of a move
        float Expected;
    };
    // Sliders clamp at their ends while choices wrap: with 3 choices, 2 plus 1 goes to 0 and 2
    // minus 1 to 1. Accept steps a choice forward just as a move to the right does.
    const FCase Cases[] = {
        {EMorvekUIMenuRowKind::Slider, 0, 0.98f, 1, 1.f},
        {EMorvekUIMenuRowKind::Slider, 0, 0.02f, -1, 0.f},
        {EMorvekUIMenuRowKind::Slider, 0, 0.4f, 0, 0.4f},      // accept leaves a slider alone
        {EMorvekUIMenuRowKind::Toggle, 0, 0.5f, 1, 1.f},       // exactly 0.5 reads off
        {EMorvekUIMenuRowKind::Toggle, 0, 0.5f, 0, 1.f},
        {EMorvekUIMenuRowKind::Toggle, 0, 1.f, -1, 0.f},
        {EMorvekUIMenuRowKind::Choice, 3, 2.f, 1, 0.f},
        {EMorvekUIMenuRowKind::Choice, 3, 2.f, -1, 1.f},
        {EMorvekUIMenuRowKind::Choice, 3, 2.f, 0, 0.f},
        {EMorvekUIMenuRowKind::Choice, 3, 1.5f, 1, 0.f},       // 1.5 rounds up to 2
        {EMorvekUIMenuRowKind::Choice, 0, 0.f, 1, 0.f},        // no choices: inert
    };
    for (const FCase& C : Cases)
    {
        auto Value = std::make_shared<float>(C.Start);
        FMorvekUIMenuPage Page;
        Page.Rows.push_back(ValueRow(C.Kind, Value, C.Choices));
        if (C.DX == 0)
            Page.Activate();
        else
            Page.Move(C.DX, 0);
        EXPECT_NEAR(*Value, C.Expected, 1e-5f) << int32(C.Kind) << " from " << C.Start << " dx " << C.DX;
    }
}

TEST(MorvekUIMenuPage, ActionRunsOnACopySoItMayRebuildThePage)
{
    FMorvekUIMenuPage Page = PageOf(1);
    int32 Runs = 0;
    Page.Rows[0].OnAccept = [&] {
        // The closure lives inside the row, so Activate has to call a copy. Called in place, the
        // closure would be gone by the time resize and the counter use its captured references.
        Page.Rows.clear();   // destroys the callable that is running
        Page.Rows.resize(3);
        ++Runs;
    };
    Page.Activate();
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(Page.Num(), 3);
    FMorvekUIMenuPage Unbound = PageOf(1);
    Unbound.Activate();   // an action row without OnAccept does nothing
}

TEST(MorvekUIMenuPage, SelectRowByLabelIgnoresCaseAndClampsWithoutAMatch)
{
    FMorvekUIMenuPage Page = PageOf(3);
    // Selecting by label must leave SelectedAt untouched, unlike a field that is restamped at each
    // change of selection.
    const double At = Page.SelectedAt;
    EXPECT_TRUE(Page.SelectRowByLabel("ROW 2"));
    EXPECT_EQ(Page.Selected, 2);
    EXPECT_EQ(Page.SelectedAt, At);
    // An index past the end, as may remain when a page shrinks: without a match 7 is clamped to
    // the last row, 2, and on an empty page 4 becomes 0.
    Page.Selected = 7;
    EXPECT_FALSE(Page.SelectRowByLabel("Art style"));
    EXPECT_EQ(Page.Selected, 2);
    FMorvekUIMenuPage Empty;
    Empty.Selected = 4;
    EXPECT_FALSE(Empty.SelectRowByLabel("x"));
    EXPECT_EQ(Empty.Selected, 0);
    EXPECT_EQ(Empty.GetSelectedRowLabel(), "");
}

TEST(MorvekUIMenuPage, HitTestsTheTextListAndThePixelRects)
{
    // The text list accepts x from 30 units left of Origin to 30 right of Width, here 70 to 530.
    // The row is the distance below Origin over RowHeight: y 260 gives 60 / 50, so row 1.
    FMorvekUIMenuPage Page = PageOf(3);
    Page.Origin = FVector2f(100.f, 200.f);
    Page.RowHeight = 50.f;
    Page.Width = 400.f;
    struct FCase { float X, Y; int32 Row; };
    for (const FCase& C : {FCase{70.f, 210.f, 0}, FCase{69.f, 210.f, -1}, FCase{530.f, 260.f, 1}, FCase{531.f, 260.f, -1},
                           FCase{300.f, 199.f, -1}, FCase{300.f, 349.f, 2}, FCase{300.f, 351.f, -1}})
        EXPECT_EQ(Page.HitTest(FVector2f(C.X, C.Y)), C.Row) << C.X << "," << C.Y;
    // A pixel page: strict containment, and rows outside the window (invalid rects) are never hit.
    Page.RowRects = {{FVector2f(0.f, 0.f), FVector2f(10.f, 10.f), true}, {}, {FVector2f(0.f, 10.f), FVector2f(10.f, 20.f), true}};
    Page.ValueRects.resize(3);
    EXPECT_EQ(Page.HitTest(FVector2f(5.f, 5.f)), 0);
    // y 10 is the shared edge of rows 0 and 2, and belongs to neither.
    EXPECT_EQ(Page.HitTest(FVector2f(5.f, 10.f)), -1);
    EXPECT_EQ(Page.HitTest(FVector2f(5.f, 15.f)), 2);
    // This point would hit row 0 of the text list, so valid row rects replace that layout instead
    // of adding to it.
    EXPECT_EQ(Page.HitTest(FVector2f(300.f, 210.f)), -1);
}

TEST(MorvekUIMenuPage, SliderTrackSetsTheValueAndBoundsTheDragMargin)
{
    auto Value = std::make_shared<float>(0.f);
    FMorvekUIMenuPage Page;
    Page.Rows.push_back(ValueRow(EMorvekUIMenuRowKind::Slider, Value));
    Page.Origin = FVector2f(0.f, 0.f);
    Page.Width = 760.f;   // text track from 430, 230 long
    // Halfway along the track: 115 / 230 = 0.5. Positions past the end clamp to 1.
    Page.SetSliderFromX(0, 430.f + 115.f);
    EXPECT_NEAR(*Value, 0.5f, 1e-5f);
    Page.SetSliderFromX(0, 2000.f);
    EXPECT_NEAR(*Value, 1.f, 1e-5f);
    EXPECT_TRUE(Page.IsNearSliderTrack(0, 430.f - 18.f));
    EXPECT_FALSE(Page.IsNearSliderTrack(0, 430.f - 19.f));
    // Pixel page: the margin is 12 % of the track's length.
    Page.RowRects = {{FVector2f(0.f, 0.f), FVector2f(500.f, 20.f), true}};
    Page.ValueRects = {{FVector2f(100.f, 0.f), FVector2f(200.f, 10.f), true}};
    // The track is 100 long, so the margin is 12: x 90 is within it and 85 is not.
    EXPECT_TRUE(Page.IsNearSliderTrack(0, 100.f - 10.f));
    EXPECT_FALSE(Page.IsNearSliderTrack(0, 100.f - 15.f));
    Page.SetSliderFromX(0, 125.f);
    EXPECT_NEAR(*Value, 0.25f, 1e-5f);
}
