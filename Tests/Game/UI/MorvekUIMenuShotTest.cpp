// The settings and key-bindings pages painted through the game viewport on offscreen frames of
// the smallest screen (640 x 360, one art pixel a screen pixel) and of 1280 x 720, judged by their
// pixels: a settings row's help changes nothing over the list's rows, only below them; the
// key-bindings page's KEY and PAD heads look the same whether the first row's selection plate is
// drawn under them or not. Set MORVEK_FX_SHOTS to a folder to keep the frames.

#include "Support/MorvekFxTestSupport.h"
#include "Support/UIKitTestSupport.h"

#include "UI/MorvekUIMenuPage.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UI/MorvekUISettings.h"
#include "UIKit/MorvekUIPainter.h"

#include "Slate/Geometry.h"
#include "Slate/LeafWidget.h"
#include "Slate/SlateApplication.h"

#include <functional>

namespace
{
class SPageShot : public SLeafWidget
{
public:
    SPageShot(FMorvekUIKit* InKit, std::function<void(FMorvekUIPixelCanvas&)> InPaint) : Kit(InKit), PaintPage(std::move(InPaint)) {}

    int32 OnPaint(const FPaintArgs&, const FGeometry& Geometry, const FSlateRect&, FSlateWindowElementList& Elements, int32 LayerId,
                  const FWidgetStyle&, bool) const override
    {
        FMorvekUIPainter Painter(Elements, Geometry, LayerId);
        FMorvekUIPixelCanvas Canvas(&Painter, Kit, Geometry, 384, 216);
        Canvas.FillRect(0, 0, Canvas.VisibleWidth, Canvas.VisibleHeight, FMorvekUIPainter::HexColor(0x0D102C));
        PaintPage(Canvas);
        ScreenScale = Geometry.Scale;
        CanvasTop = Canvas.ToLocal(0.f, float(Canvas.CanvasOffsetY)).Y * Geometry.Scale;
        ArtPixel = Canvas.UnitsPerArtPixel * Geometry.Scale;
        CanvasLeft = Canvas.ToLocal(float(Canvas.CanvasOffsetX), 0.f).X * Geometry.Scale;
        return Painter.Layer;
    }
    FVector2D ComputeDesiredSize(float) const override { return FVector2D(1920.0, 1080.0); }

    FMorvekUIKit* Kit = nullptr;
    std::function<void(FMorvekUIPixelCanvas&)> PaintPage;
    mutable float ScreenScale = 1.f, CanvasTop = 0.f, CanvasLeft = 0.f, ArtPixel = 1.f;
};

// Pixels that differ between two frames inside rows Y0..Y1 and columns X0..X1 (screen pixels).
int32 Differing(const FImage& A, const FImage& B, int32 X0, int32 Y0, int32 X1, int32 Y1)
{
    int32 N = 0;
    for (int32 Y = std::max(Y0, 0); Y < std::min(Y1, A.Height); ++Y)
        for (int32 X = std::max(X0, 0); X < std::min(X1, A.Width); ++X)
        {
            const FImagePixel P = A.GetPixel(X, Y), Q = B.GetPixel(X, Y);
            N += P.R != Q.R || P.G != Q.G || P.B != Q.B;
        }
    return N;
}

class MorvekUIMenuShot : public FUIKitTest
{
protected:
    void CheckPagesAt(FIntPoint Size);

    FImage Shoot(FMorvekFxOffscreen& Offscreen, const std::shared_ptr<SPageShot>& Widget)
    {
        FViewportWidgets& Viewport = FSlateApplication::Get().GetGameViewportWidgets();
        Viewport.AddViewportWidgetContent(Widget, 100);
        FImage Shot = Offscreen.Shoot();
        Viewport.RemoveViewportWidgetContent(Widget);
        return Shot;
    }
};
}

void MorvekUIMenuShot::CheckPagesAt(const FIntPoint Size)
{
    {
        FMorvekFxOffscreen Offscreen(Size.X, Size.Y);
        if (!Offscreen.Ok())
            GTEST_SKIP() << "no OpenGL context available";
        SettleTravel();
        FMorvekUIKit& K = MakeKit();
        ASSERT_TRUE(K.IsKitPresent());

        // The pause screen's settings with "Subtitles" (two lines of help) and "Movement" selected.
        FMorvekUIMenuPage Settings;
        FMorvekUISettings::BuildRows(Settings.Rows, Flow, false, [] {}, [] {});
        FMorvekUIMenuRow Back;
        Back.Label = "Back";
        Settings.Rows.push_back(Back);
        for (const char* Label : {"Subtitles", "Movement"})
        {
            SCOPED_TRACE(Label);
            for (int32 I = 0; I < Settings.Num(); ++I)
                if (Settings.Rows[size_t(I)].Label == Label)
                    Settings.Selected = I;
            FMorvekUIMenuRow& Row = Settings.Rows[size_t(Settings.Selected)];
            const FString Help = Row.Description;
            auto Widget = std::make_shared<SPageShot>(&K, [&Settings](FMorvekUIPixelCanvas& C) { C.PaintSettingsPage(Settings, 0.0); });
            const FImage With = Shoot(Offscreen, Widget);
            Row.Description.clear();
            const FImage Without = Shoot(Offscreen, Widget);
            Row.Description = Help;
            float ListBottom = 0.f;
            for (const FMorvekUIRect& R : Settings.RowRects)
                if (R.bValid)
                    ListBottom = std::max(ListBottom, R.Max.Y * Widget->ScreenScale);
            // The last row's selection plate reaches one art pixel below its row.
            const int32 Plate = int32(std::ceil(ListBottom + Widget->ArtPixel));
            EXPECT_EQ(Differing(With, Without, 0, 0, Size.X, Plate), 0) << "the help is drawn over the list, which ends at y " << Plate;
            EXPECT_GT(Differing(With, Without, 0, Plate, Size.X, Size.Y), 20) << "the help is drawn under the list";
        }

        // The key-bindings page opened on its first row, against the same page with nothing selected.
        FMorvekUIMenuPage Bindings;
        for (const char* Label : {"Move left", "Move right", "Move up / forward", "Move down / back", "Jump"})
        {
            FMorvekUIMenuRow Row;
            Row.Label = Label;
            // A value column, as every binding row has: the selection plate spans both columns.
            Row.DrawValue = [](FMorvekUIPixelCanvas&, int32, int32, bool) {};
            Bindings.Rows.push_back(Row);
        }
        auto Widget = std::make_shared<SPageShot>(&K, [&Bindings](FMorvekUIPixelCanvas& C) { C.DrawBindingsPage(Bindings, nullptr, 0.0); });
        Bindings.Selected = 0;
        const FImage Opened = Shoot(Offscreen, Widget);
        Bindings.Selected = -1;
        const FImage Unselected = Shoot(Offscreen, Widget);
        // Around the heads (the divider above them down to the first row's text below), every
        // pixel the page without a selection draws is still there with the first row selected.
        const float A = Widget->ArtPixel;
        const int32 X0 = int32(Widget->CanvasLeft + 240.f * A), X1 = int32(Widget->CanvasLeft + 296.f * A);
        const int32 Y0 = int32(Widget->CanvasTop + 28.f * A), Y1 = int32(Widget->CanvasTop + 46.f * A);
        const FImagePixel Ground = Unselected.GetPixel(1, 1);
        int32 Drawn = 0, Covered = 0;
        for (int32 Y = Y0; Y < Y1; ++Y)
            for (int32 X = X0; X < X1; ++X)
            {
                const FImagePixel P = Unselected.GetPixel(X, Y), Q = Opened.GetPixel(X, Y);
                if (P.R == Ground.R && P.G == Ground.G && P.B == Ground.B)
                    continue;
                ++Drawn;
                Covered += P.R != Q.R || P.G != Q.G || P.B != Q.B;
            }
        EXPECT_GT(Drawn, 20) << "the heads are drawn";
        EXPECT_EQ(Covered, 0) << "the first row's plate covers " << Covered << " of the heads' " << Drawn << " pixels";
        EXPECT_GT(Differing(Opened, Unselected, X0, Y0, X1, Y1), 20) << "the first row's plate is drawn";
    }
}

TEST_F(MorvekUIMenuShot, TheHelpLineChangesNothingOverTheListAndTheHeadsAreNeverCoveredAt640x360)
{
    CheckPagesAt(FIntPoint(640, 360));
}

TEST_F(MorvekUIMenuShot, TheHelpLineChangesNothingOverTheListAndTheHeadsAreNeverCoveredAt1280x720)
{
    CheckPagesAt(FIntPoint(1280, 720));
}
