/*
 * Paints menu pages through the pixel canvas into an element list and checks where things land.
 * The canvas is 384 x 216 art pixels; at 1920 x 1080 one art pixel is 5 local units, so many
 * expected values are an art coordinate times 5. Drawing a page also writes its RowRects and
 * ValueRects, which the mouse code reads afterwards, so a page has to be drawn before it can be
 * hit-tested. The kit comes from the fixture and is asserted before a canvas uses it.
 */
#include "Support/UIKitTestSupport.h"

#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIMenuPage.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UI/MorvekUISettings.h"
#include "UIKit/MorvekUIPainter.h"

#include "Slate/Geometry.h"

using MorvekUIPixelCanvasMenu = FUIKitTest;

namespace
{
FMorvekUIMenuPage PageOf(int32 Rows, int32 Selected)
{
    FMorvekUIMenuPage Page;
    for (int32 I = 0; I < Rows; ++I)
    {
        FMorvekUIMenuRow Row;
        Row.Label = Printf("Row %d", I);
        Page.Rows.push_back(std::move(Row));
    }
    Page.Selected = Selected;
    return Page;
}

// Tells which rows the last draw made clickable, in row order.
std::vector<bool> ValidRows(const FMorvekUIMenuPage& Page)
{
    std::vector<bool> Out;
    for (const FMorvekUIRect& R : Page.RowRects)
        Out.push_back(R.bValid);
    return Out;
}
}

TEST(MorvekUIPixelCanvasMenuWindow, TheSelectionStaysNearTheMiddle)
{
    struct FCase { int32 Rows, Selected, MaxVisible, First; };
    // The window starts half its size above the selection and is then kept inside the list: for 9
    // rows, selection 8 and 5 visible, 8 - 2 = 6 is pulled back to 9 - 5 = 4. A maximum of 0 means
    // no window, and a list that fits starts at 0.
    const FCase Cases[] = {
        {9, 8, 5, 4}, {9, 0, 5, 0}, {9, 4, 5, 2}, {9, 4, 0, 0}, {3, 2, 5, 0}, {18, 17, 12, 6},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(FMorvekUIPixelCanvas::FirstVisibleRow(C.Rows, C.Selected, C.MaxVisible), C.First) << C.Rows << "/" << C.Selected;
}

TEST_F(MorvekUIPixelCanvasMenu, RowsOutsideTheWindowCannotBeClickedAndSlidersRecordTheirTrack)
{
    FMorvekUIKit& TheKit = MakeKit();
    ASSERT_TRUE(TheKit.IsKitPresent());
    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    FMorvekUIPainter Painter(List, Geometry, 0);
    FMorvekUIPixelCanvas Canvas(&Painter, &TheKit, Geometry, 384, 216);

    FMorvekUIMenuPage Page = PageOf(9, 8);
    // Nine rows with the last selected show rows 4 to 8. The returned bottom counts the five
    // visible rows at a pitch of 12, not all nine, so content placed below follows the window.
    const int32 Bottom = Canvas.DrawMenuPage(Page, 192, 40, 12, 0, 0.0, 5);
    EXPECT_EQ(Bottom, 40 + 5 * 12);
    EXPECT_EQ(ValidRows(Page), (std::vector<bool>{false, false, false, false, true, true, true, true, true}));
    // Rows are stored in local units (5 per art pixel at 1080 lines).
    EXPECT_FLOAT_EQ(Page.RowRects[4].Min.Y, 39.f * 5.f);
    // The topmost visible row answers as row 4, its index in the page and not its place in the
    // window. Its rect starts one art pixel above the text at 40.
    EXPECT_EQ(Page.HitTest(FVector2f(192.f * 5.f, 41.f * 5.f)), 4);

    FMorvekUIMenuPage Settings = PageOf(2, 0);
    Settings.Rows[0].Kind = EMorvekUIMenuRowKind::Slider;
    Settings.Rows[0].GetValue = [] { return 0.5f; };
    Settings.Rows[1].Kind = EMorvekUIMenuRowKind::Toggle;
    Settings.Rows[1].GetValue = [] { return 0.5f; };
    Canvas.DrawMenuPage(Settings, 192, 36, 11, 204, 0.0, 12);
    ASSERT_TRUE(Settings.ValueRects[0].bValid);
    // The right edge of a 204-wide page centred on 192, which is 294. The slider track is measured
    // back from it, from 220 to 270, or 1100 to 1350 in local units. SetSliderFromX later maps the
    // mouse onto this rect.
    const int32 M = 192 + 102;
    EXPECT_FLOAT_EQ(Settings.ValueRects[0].Min.X, float(M - 74) * 5.f);
    EXPECT_FLOAT_EQ(Settings.ValueRects[0].Max.X, float(M - 24) * 5.f);
    EXPECT_FALSE(Settings.ValueRects[1].bValid);   // toggles have no track
}

TEST_F(MorvekUIPixelCanvasMenu, SliderKnobFollowsTheValue)
{
    FMorvekUIKit& TheKit = MakeKit();
    ASSERT_TRUE(TheKit.IsKitPresent());
    // At 384 x 216 and scale 1 an art pixel is one device pixel, so element sizes can be compared
    // as whole pixels.
    const FGeometry Geometry(FVector2f(384.f, 216.f), FSlateRenderTransform(1.f, FVector2f::ZeroVector));
    struct FCase { float Value; int32 Filled, Knob, Empty; };
    // The knob stands at 2 + 50 x value: 2, 27 and 52 for 0, 0.5 and 1. The filled part reaches up
    // to the knob and the empty part takes the rest of 53, so at 0.5 they are 27 and 26.
    const FCase Cases[] = {{0.5f, 27, 27, 26}, {1.f, 52, 52, 1}, {0.f, 2, 2, 51}};
    for (const FCase& C : Cases)
    {
        FSlateWindowElementList List;
        FMorvekUIPainter Painter(List, Geometry, 0);
        FMorvekUIPixelCanvas Canvas(&Painter, &TheKit, Geometry, 384, 216);
        Canvas.DrawSlider(0, 0, C.Value, false);
        // The elements are read by index below, in the order they are drawn: filled part, empty
        // part, knob. A change in the drawing order means changing these indices too.
        ASSERT_EQ(List.Num(), 3) << C.Value;
        const std::vector<FSlateDrawElement>& E = List.GetDrawElements();
        EXPECT_EQ(std::lround(BoxOf(E[0]).Size().X), C.Filled) << C.Value;
        EXPECT_EQ(std::lround(BoxOf(E[1]).Size().X), C.Empty) << C.Value;
        EXPECT_EQ(std::lround(BoxOf(E[2]).Min.X), C.Knob) << C.Value;
    }
}

TEST_F(MorvekUIPixelCanvasMenu, LookRowSwitchesBetweenMouseAndArrowKeys)
{
    // The row is built once, before the mode is set, so its label must be worked out from Flow on
    // each call and not stored when the row is made.
    FMorvekUIMenuRow Row = FMorvekUISettings::MakeLookRow(Flow);
    Flow->SetArrowKeyLook(false);
    EXPECT_EQ(Row.GetShownLabel(), "Look: Mouse cursor");
    Row.OnAccept();
    EXPECT_TRUE(Flow->IsArrowKeyLook());
    EXPECT_EQ(Row.GetShownLabel(), "Look: Arrow keys");
    // Without a Flow the label falls back to the mouse text instead of reading through null.
    EXPECT_EQ(FMorvekUISettings::MakeLookRow(nullptr).GetShownLabel(), "Look: Mouse cursor");
}

TEST_F(MorvekUIPixelCanvasMenu, ControlsCardDrawsItsRowsAndThePageUnderIt)
{
    FMorvekUIKit& TheKit = MakeKit();
    ASSERT_TRUE(TheKit.IsKitPresent());
    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    FMorvekUIPainter Painter(List, Geometry, 0);
    FMorvekUIPixelCanvas Canvas(&Painter, &TheKit, Geometry, 384, 216);
    FMorvekUIMenuPage Page = PageOf(3, 2);
    Canvas.PaintControlsCard(Page, 0.0);
    // A loose lower bound, enough to show that the card itself was drawn and not just the three
    // rows.
    EXPECT_GT(List.Num(), 50);
    // The page's three rows sit under the card from row 177, 13 apart.
    ASSERT_TRUE(Page.RowRects[0].bValid);
    EXPECT_FLOAT_EQ(Page.RowRects[0].Min.Y, 176.f * 5.f);
    // Two rows further down at a pitch of 13 adds 26 art pixels to the first row's top at 176.
    EXPECT_FLOAT_EQ(Page.RowRects[2].Min.Y, (176.f + 26.f) * 5.f);
}

TEST_F(MorvekUIPixelCanvasMenu, EveryHelpAndStatusLineStaysInsideTheCanvas)
{
    FMorvekUIKit& TheKit = MakeKit();
    ASSERT_TRUE(TheKit.IsKitPresent());
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    // Everything the page paints lies across the 1920 window pixels of the 384-pixel canvas.
    auto Widest = [](const FSlateWindowElementList& List) {
        FElementBox All;
        for (int32 I = 0; I < List.Num(); ++I)
        {
            const FElementBox B = BoxOf(List.GetDrawElements()[size_t(I)]);
            // Grows one box around all elements, so a single line sticking out on either side is
            // enough to fail the checks.
            All.Min = All.Min.ComponentMin(B.Min);
            All.Max = All.Max.ComponentMax(B.Max);
        }
        return All;
    };

    // Each settings row's description under the page, the hidden rows too.
    std::vector<FMorvekUIMenuRow> Rows;
    // The two callbacks can be empty because no row is accepted here; the rows are just painted.
    FMorvekUISettings::BuildRows(Rows, Flow, true, [] {}, [] {});
    // Guards against a loop that passes because it had few or no rows to go through.
    ASSERT_GT(Rows.size(), 10u);
    for (size_t I = 0; I < Rows.size(); ++I)
    {
        FSlateWindowElementList List;
        FMorvekUIPainter Painter(List, Geometry, 0);
        FMorvekUIPixelCanvas Canvas(&Painter, &TheKit, Geometry, 384, 216);
        FMorvekUIMenuPage Page;
        Page.Rows = Rows;
        // The page shows the help of its selected row, so selecting each row in turn brings up
        // each description. A fresh list per row keeps one row's width out of the next check.
        Page.Selected = int32(I);
        Canvas.PaintSettingsPage(Page, 0.0);
        const FElementBox All = Widest(List);
        EXPECT_GE(All.Min.X, 0.f) << Rows[I].Label << ": " << Rows[I].Description;
        EXPECT_LE(All.Max.X, 1920.f) << Rows[I].Label << ": " << Rows[I].Description;
    }

    // The key-bindings page's longest status: the refusal of a gamepad shoulder.
    AMorvekUIDirector* Director = NewObject<AMorvekUIDirector>();
    // The status is written straight into the director, so no rebinding has to be played through.
    // The key's name comes from FKey, so the width tested is that of the name players see.
    Director->BindingStatus = Printf("%s is fixed to another control; %s keeps its key.", FKey("Gamepad_RightShoulder").GetDisplayName().c_str(),
                                     "Parry / guard");
    FSlateWindowElementList List;
    FMorvekUIPainter Painter(List, Geometry, 0);
    FMorvekUIPixelCanvas Canvas(&Painter, &TheKit, Geometry, 384, 216);
    FMorvekUIMenuPage Page = PageOf(3, 0);
    Canvas.DrawBindingsPage(Page, Director, 0.0);
    const FElementBox All = Widest(List);
    EXPECT_GE(All.Min.X, 0.f) << Director->BindingStatus;
    EXPECT_LE(All.Max.X, 1920.f) << Director->BindingStatus;
}

// Each settings row's help, on the pause screen's page and the title's (with its "Reset records"),
// with and without the hidden rows: drawn under the list's last row (and its selection plate, a
// row taller) and above the key hints at 203, never over a row. The help's elements are what the
// page draws more than the same page with that row's help left empty.
TEST_F(MorvekUIPixelCanvasMenu, EveryHelpLineStandsBetweenTheListAndTheKeyHints)
{
    FMorvekUIKit& TheKit = MakeKit();
    ASSERT_TRUE(TheKit.IsKitPresent());
    const FGeometry Geometry = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    constexpr float Px = 5.f;
    for (const bool bHidden : {false, true})
        for (const bool bTitle : {false, true})
        {
            FMorvekUIMenuPage Page;
            FMorvekUISettings::BuildRows(Page.Rows, Flow, bHidden, [] {}, [] {});
            if (bTitle)
            {
                FMorvekUIMenuRow Reset;
                Reset.Label = "Reset records";
                Reset.GapAbove = 4;
                Reset.Description = "Puts the records back as they were on the first day.";
                Page.Rows.push_back(Reset);
            }
            FMorvekUIMenuRow Back;
            Back.Label = "Back";
            Page.Rows.push_back(Back);
            for (int32 I = 0; I < Page.Num(); ++I)
            {
                // A copy, since the row's own text is cleared and put back below.
                const FString Help = Page.Rows[size_t(I)].Description;
                if (Help.empty())
                    continue;
                SCOPED_TRACE(Page.Rows[size_t(I)].Label + (bTitle ? " (title" : " (pause") + (bHidden ? ", hidden rows)" : ")"));
                Page.Selected = I;
                // The lambda holds Page by reference, so its second call paints the cleared
                // description. Nothing else may change between the two calls, or the difference
                // would no longer be the help alone.
                const auto PaintPage = [&](FSlateWindowElementList& List) {
                    FMorvekUIPainter Painter(List, Geometry, 0);
                    FMorvekUIPixelCanvas Canvas(&Painter, &TheKit, Geometry, 384, 216);
                    Canvas.PaintSettingsPage(Page, 0.0);
                };
                FSlateWindowElementList With, Without;
                PaintPage(With);
                Page.Rows[size_t(I)].Description.clear();
                PaintPage(Without);
                Page.Rows[size_t(I)].Description = Help;
                // The help has to add elements; otherwise the range checked below would be empty
                // and pass without testing anything.
                ASSERT_GT(With.Num(), Without.Num());
                int32 First = 0;
                // Finds the first element whose box differs between the two paints. If the page
                // draws 43 elements with help and 40 without, and the first 30 match, the help is
                // elements 30 to 32. This relies on the help being drawn in one unbroken run; when
                // it is drawn last, the search stops at the end of the shorter list.
                while (First < Without.Num() && BoxOf(With.GetDrawElements()[size_t(First)]).Min == BoxOf(Without.GetDrawElements()[size_t(First)]).Min &&
                       BoxOf(With.GetDrawElements()[size_t(First)]).Max == BoxOf(Without.GetDrawElements()[size_t(First)]).Max)
                    ++First;
                float ListBottom = 0.f;
                // Rows outside the window have invalid rects and are passed over, so the bottom is
                // that of the last row shown.
                for (const FMorvekUIRect& R : Page.RowRects)
                    if (R.bValid)
                        ListBottom = std::max(ListBottom, R.Max.Y);
                for (int32 E = First; E < First + With.Num() - Without.Num(); ++E)
                {
                    const FElementBox B = BoxOf(With.GetDrawElements()[size_t(E)]);
                    // The plate reaches one art pixel below the list, so the help must start at
                    // least 5 units lower. The half unit here and in the next check absorbs
                    // rounding; the lower limit is 203 x 5 = 1015.
                    EXPECT_GE(B.Min.Y, ListBottom + Px - 0.5f) << "help at y " << B.Min.Y / Px << " over the list ending at " << ListBottom / Px;
                    EXPECT_LE(B.Max.Y, 203.f * Px + 0.5f) << "help at y " << B.Min.Y / Px << ".." << B.Max.Y / Px << " over the key hints";
                }
            }
        }
}
