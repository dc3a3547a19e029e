/*
 * Checks how keys are named and drawn: their short display names, which names have a keycap
 * picture, the swap of menu letters for arrows, and the shapes drawn where no picture is at hand.
 * A small bundle of list, painter and canvas lets a test run with no kit or with the shipped one.
 * The draw calls return a width or an edge, which the tests compare with picture sizes and with
 * the boxes left in the list.
 */
#include "Support/UIKitTestSupport.h"

#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIPainter.h"

#include "Input/Keys.h"
#include "Slate/Geometry.h"

namespace
{
struct FCanvasOf
{
    // Kit may be null, which makes the canvas draw keys as shapes.
    explicit FCanvasOf(FMorvekUIKit* Kit)
        : Geometry(FGeometry::MakeViewportRoot(FIntPoint(384, 216))), Painter(List, Geometry, 0), Canvas(&Painter, Kit, Geometry, 384, 216)
    {
    }
    // The order matters: members are initialised as declared, whatever the constructor's list
    // says, and the painter needs the list and the geometry, the canvas the painter.
    FSlateWindowElementList List;
    FGeometry Geometry;
    FMorvekUIPainter Painter;
    FMorvekUIPixelCanvas Canvas;
};
}

TEST(MorvekKeyPictures, DisplayNamesAreShortAndUpperCase)
{
    struct FCase { const char* Key; const char* Text; };
    const FCase Cases[] = {
        {"RightShift", "R SHIFT"}, {"Gamepad_LeftTriggerAxis", "LT"}, {"SpaceBar", "SPACE"}, {"Up", "\u2191"},
        {"Gamepad_Special_Right", "START"}, {"Gamepad_DPad_Left", "\u2190"}, {"F", "F"},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(FMorvekUIPixelCanvas::GetKeyDisplayName(FKey(C.Key)), C.Text) << C.Key;
    // Outside the table: the engine's long name in upper case, at most 9 letters.
    for (const FKeyDetails& Details : EKeys::GetAllKeys())
    {
        const FString Name = FMorvekUIPixelCanvas::GetKeyDisplayName(Details.Key);
        // Counted in code points, because an arrow is one letter but three bytes in UTF-8.
        EXPECT_LE(Str::CodePointCount(Name), 9) << Details.Name;
        EXPECT_EQ(Name, Str::ToUpper(Name)) << Details.Name;
    }
}

TEST(MorvekKeyPictures, KeycapNamesAndTheArrowMenuKeys)
{
    EXPECT_TRUE(FMorvekUIPixelCanvas::HasKeycapPicture("ENTER"));
    EXPECT_TRUE(FMorvekUIPixelCanvas::HasKeycapPicture("f4"));
    EXPECT_FALSE(FMorvekUIPixelCanvas::HasKeycapPicture("\u2191"));
    // The answer covers keycaps, not mouse buttons: the shipped kit has an "lmb" picture, as a
    // later test shows, and this is still false.
    EXPECT_FALSE(FMorvekUIPixelCanvas::HasKeycapPicture("lmb"));
    for (const int32 Setting : {0, 1, 2})
    {
        GMorvekUIMenuKeys = Setting;
        // Setting 1 alone turns the W cap into the up arrow; 0 and 2 leave it, and Enter stays the
        // same under all three.
        EXPECT_EQ(FMorvekUIPixelCanvas::MapKeycapPicture(FName("ui/keycaps/w")), FName(Setting == 1 ? "ui/keycaps/up" : "ui/keycaps/w"));
        EXPECT_EQ(FMorvekUIPixelCanvas::MapKeycapPicture(FName("ui/keycaps/enter")), FName("ui/keycaps/enter"));
    }
    // The setting is global and outlives this test, so it is put back to 0 for the ones that
    // follow.
    GMorvekUIMenuKeys = 0;
}

TEST(MorvekKeyPictures, DrawnKeysWithoutPictures)
{
    FCanvasOf C(nullptr);
    // The left mouse button without a picture: the 7-pixel mouse centred on x - 12, one pixel down.
    EXPECT_EQ(C.Canvas.DrawKey(EKeys::LeftMouseButton, 100, 50), 24);
    ASSERT_EQ(C.List.Num(), 7);
    const FElementBox Body = BoxOf(C.List.GetDrawElements()[1]);
    // The centre is 100 - 12 = 88, half of the returned 24 to the left of x; three more pixels
    // reach the left edge of the 7-pixel body, 85.
    EXPECT_NEAR(Body.Min.X, 100.f - 3.f - 12.f, 1e-3f);
    EXPECT_NEAR(Body.Size().X, 7.f, 1e-3f);
    EXPECT_NEAR(BoxOf(C.List.GetDrawElements()[0]).Min.Y, 51.f, 1e-3f);
    // Its left button is gold.
    const FColor Gold = FMorvekUIPainter::Gold().ToFColor(true);
    EXPECT_EQ(C.List.GetDrawElements()[3].GetVertices()[0].Color, Gold);

    C.List.Reset();
    EXPECT_EQ(C.Canvas.DrawKey(FKey("Gamepad_FaceButton_Bottom"), 100, 50), 24);
    // The ink disc's widest row starts at x - 17.
    EXPECT_NEAR(BoxOf(C.List.GetDrawElements()[3]).Min.X, 83.f, 1e-3f);
    // Eleven columns from 83 run to 93, with 88 in the middle: the same centre as the mouse above.
    EXPECT_EQ(C.Canvas.DrawRoundButton("A", FLinearColor::White, 0, 0), 11);
}

using MorvekKeyPicturesShipped = FUIKitTest;

TEST_F(MorvekKeyPicturesShipped, KeycapPicturesAreLightCapsNineHigh)
{
    FCanvasOf C(&MakeKit());
    for (const char* Name : {"a", "d", "w", "s", "space", "j", "k", "l", "esc", "enter", "tab", "f1", "f4", "v", "x", "z", "up", "down", "left", "right"})
    {
        const FIntPoint Size = C.Canvas.GetPictureSize(FName(FString("ui/keycaps/") + Name));
        EXPECT_EQ(Size.Y, 9) << Name;
        if (FString(Name) != "space" && FString(Name) != "enter")
        {
            EXPECT_LE(Size.X, 24) << Name;
        }
        // A returned width equal to the picture's shows that the upper-case name found its
        // lower-case picture.
        EXPECT_EQ(C.Canvas.DrawKeyName(Str::ToUpper(Name), 0, 0, false), Size.X) << Name;
    }
    for (const char* Name : {"lmb", "rmb", "mmb", "mouse"})
        EXPECT_GT(C.Canvas.GetPictureSize(FName(FString("ui/keycaps/") + Name)).X, 0) << Name;
    // A name without a picture is a drawn light keycap: its text's width plus 6.
    EXPECT_EQ(C.Canvas.DrawKeyName("\u2191", 0, 0, false), C.Canvas.MeasureText(EMorvekUIFont::TinyWhite, "\u2191") + 6);
}

TEST_F(MorvekKeyPicturesShipped, KeyCombosEndAtTheirRightEdge)
{
    FCanvasOf C(&MakeKit());
    const int32 A = C.Canvas.DrawKeyName("A", 0, 0, false);
    const int32 Plus = C.Canvas.MeasureText(EMorvekUIFont::SerifWhite, "+");
    const int32 D = C.Canvas.DrawKeyName("D", 0, 0, false);
    // The x given is the right edge and the result is the left one. The 4 is the gap around the
    // plus, both sides together.
    EXPECT_EQ(C.Canvas.DrawKeyCombo({"A", "+", "D"}, 181, 40), 181 - (A + Plus + D + 4));
    // The last element drawn is the D keycap, ending at 181.
    EXPECT_NEAR(BoxOf(C.List.GetDrawElements().back()).Max.X, 181.f, 1e-3f);
}
