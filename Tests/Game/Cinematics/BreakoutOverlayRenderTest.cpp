// The breakout's overlay drawn offscreen (Mesa's software rasteriser in CI) over a plain gray
// picture, at fixed clocks: the void is an unbroken black before the break, cracked glass just
// after it, and the constellation's white stars gather mid-screen. Skipped without a GL context;
// set MORVEK_FX_SHOTS to a folder to keep the pictures.

#include "Cinematics/MorvekBreakoutCinematic.h"
#include "Cinematics/MorvekBreakoutScene.h"
#include "OverlayKit/MorvekOverlayPainter.h"
#include "Scenes/MorvekGameViewport.h"

#include "Support/MorvekFxTestSupport.h"

#include "Slate/Geometry.h"

#include <algorithm>

namespace
{
constexpr int32 Width = 320;
constexpr int32 Height = 180;

// Mid gray over the whole viewport, under the overlay, so that black shows as the overlay's.
class SGrayBackdrop : public SLeafWidget
{
public:
    int32 OnPaint(const FPaintArgs&, const FGeometry& Geometry, const FSlateRect&, FSlateWindowElementList& Elements, int32 Layer,
                  const FWidgetStyle&, bool) const override
    {
        FMorvekOverlayPainter Painter(Elements, Geometry, Layer);
        Painter.FillScreen(FLinearColor(0.2f, 0.2f, 0.2f, 1.0f));
        return Painter.Layer;
    }
    FVector2D ComputeDesiredSize(float) const override { return FVector2D(1920.0, 1080.0); }
};

bool IsBlack(const FImagePixel& P)
{
    return P.R < 10 && P.G < 10 && P.B < 10;
}

// The glass pieces: black with a faint sheen, well below the gray underneath.
bool IsDark(const FImagePixel& P)
{
    return std::max({P.R, P.G, P.B}) < 60;
}

// Crack edges: bright and bluish, unlike the neutral gray underneath.
bool IsPale(const FImagePixel& P)
{
    return std::max({P.R, P.G, P.B}) > 100 && P.B > P.R + 6;
}

bool IsWhite(const FImagePixel& P)
{
    return P.R > 225 && P.G > 225 && P.B > 225;
}

class BreakoutOverlayRender : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!Offscreen.Ok())
            GTEST_SKIP() << "no OpenGL context available";
        Scene = NewObject<AMorvekBreakoutScene>();
        Overlay = SMorvekBreakoutCinematic::Make(Scene);
        FMorvekGameViewport::AddOverlay(Backdrop, 0);
        FMorvekGameViewport::AddOverlay(Overlay, AMorvekBreakoutScene::OverlayZOrder);
    }

    void TearDown() override
    {
        FMorvekGameViewport::RemoveOverlay(Overlay);
        FMorvekGameViewport::RemoveOverlay(Backdrop);
        Overlay.reset();
        if (Scene)
            Scene->MarkAsGarbage();
        CollectGarbage();
    }

    FImage ShootAt(float Clock)
    {
        Scene->Clock = Clock;
        return Offscreen.Shoot();
    }

    // Pixels of the middle third (across and down) for which Test holds.
    static int32 CountMiddle(const FImage& Shot, bool (*Test)(const FImagePixel&))
    {
        int32 N = 0;
        for (int32 Y = Shot.Height / 3; Y < 2 * Shot.Height / 3; ++Y)
            for (int32 X = Shot.Width / 3; X < 2 * Shot.Width / 3; ++X)
                N += Test(Shot.GetPixel(X, Y)) ? 1 : 0;
        return N;
    }

    FMorvekFxOffscreen Offscreen{Width, Height};
    AMorvekBreakoutScene* Scene = nullptr;
    std::shared_ptr<SMorvekBreakoutCinematic> Overlay;
    std::shared_ptr<SGrayBackdrop> Backdrop = std::make_shared<SGrayBackdrop>();
};
}

TEST_F(BreakoutOverlayRender, TheVoidIsBlackBeforeTheBreakAndCrackedGlassJustAfter)
{
    const int32 All = Width * Height;
    const FImage Before = ShootAt(0.2f);
    ASSERT_EQ(Before.Width, Width);
    EXPECT_GT(FMorvekFxOffscreen::Count(Before, IsBlack), All * 995 / 1000);

    EXPECT_EQ(FMorvekFxOffscreen::Count(Before, IsPale), 0);

    // 0.6 s after the break every crack edge shows; only the first central pieces have begun to fall.
    const FImage Cracked = ShootAt(1.0f);
    EXPECT_GT(FMorvekFxOffscreen::Count(Cracked, IsDark), All * 9 / 10);
    EXPECT_GT(FMorvekFxOffscreen::Count(Cracked, IsPale), 200);

    // Long after the break the glass is gone and the picture underneath shows.
    EXPECT_LT(FMorvekFxOffscreen::Count(ShootAt(5.0f), IsBlack), All / 100);
}

TEST_F(BreakoutOverlayRender, TheConstellationShowsWhiteStarsMidScreen)
{
    const int32 Before = CountMiddle(ShootAt(6.2f), IsWhite);
    const int32 Lit = CountMiddle(ShootAt(7.2f), IsWhite);
    EXPECT_GT(Lit, Before + 40);
    // Gone again 1.2 s after the crab.
    EXPECT_LE(CountMiddle(ShootAt(10.0f), IsWhite), Before + 5);
}
