/*
 * Checks how layout units map to pixels and back. A viewport root is 1080 units high whatever its
 * pixel size; its scale is the pixel height over 1080, and its width in units follows from the
 * pixel width. Child and paint geometries take offsets and sizes in those units and apply the
 * scale on the way to pixels. The last test covers the render transforms by themselves: turning,
 * order of composition and inverse.
 */
#include "Slate/Geometry.h"
#include "Slate/SlateRenderTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Pixels is the input; Scale and LocalSize are what the root geometry must derive from it.
struct FViewportCase
{
    const char* Name;
    FIntPoint Pixels;
    float Scale;
    FVector2f LocalSize;
};

// For 1280 x 1024 the scale is 1024 / 1080, about 0.948, and 1280 / 0.948 gives 1350 units of
// width. A zero size counts as one pixel each way, which keeps the scale above zero and the
// inverse mapping defined: 1 / 1080 gives 1080 x 1080 units.
const FViewportCase ViewportCases[] = {
    {"FullHD", FIntPoint(1920, 1080), 1.f, FVector2f(1920.f, 1080.f)},
    {"HD720", FIntPoint(1280, 720), 2.f / 3.f, FVector2f(1920.f, 1080.f)},
    {"UltraWide", FIntPoint(2560, 1080), 1.f, FVector2f(2560.f, 1080.f)},
    {"FiveByFour", FIntPoint(1280, 1024), 1024.f / 1080.f, FVector2f(1350.f, 1080.f)},
    {"Degenerate", FIntPoint(0, 0), 1.f / 1080.f, FVector2f(1080.f, 1080.f)},
};

class ViewportGeometryTest : public testing::TestWithParam<FViewportCase>
{
};

TEST_P(ViewportGeometryTest, RootCoversTheViewportAtHeightOver1080)
{
    const FViewportCase& C = GetParam();
    const FGeometry G = FGeometry::MakeViewportRoot(C.Pixels);
    EXPECT_NEAR(G.Scale, C.Scale, 1e-6f);
    EXPECT_NEAR(G.GetLocalSize().X, C.LocalSize.X, 1e-2f);
    EXPECT_NEAR(G.GetLocalSize().Y, C.LocalSize.Y, 1e-3f);
    // The widget's far corner is the viewport's far corner: no bars, no offset.
    const FVector2f Far = G.LocalToAbsolute(G.GetLocalSize());
    // The lower limit of 1 mirrors the one-pixel minimum that the root applies to an empty
    // viewport.
    EXPECT_NEAR(Far.X, float(std::max(C.Pixels.X, 1)), 1e-2f);
    EXPECT_NEAR(Far.Y, float(std::max(C.Pixels.Y, 1)), 1e-2f);
    EXPECT_TRUE(G.GetAbsolutePosition().Equals(FVector2f(0.f, 0.f)));
}

TEST_P(ViewportGeometryTest, LocalAndAbsoluteRoundTrip)
{
    const FGeometry G = FGeometry::MakeViewportRoot(GetParam().Pixels);
    const FVector2f Local(960.f, 540.f);
    EXPECT_TRUE(G.AbsoluteToLocal(G.LocalToAbsolute(Local)).Equals(Local, 1e-2f));
    // In the one-pixel case this position lies far outside the viewport, so the round trip also
    // needs a mapping that does not clamp.
    const FVector2D Cursor(333.0, 77.0);
    EXPECT_TRUE(G.LocalToAbsolute(G.AbsoluteToLocal(Cursor)).Equals(Cursor, 1e-3));
}

// GoogleTest needs these names to be unique and made of letters and digits, so a new case's Name
// may hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Sizes, ViewportGeometryTest, testing::ValuesIn(ViewportCases),
                         [](const testing::TestParamInfo<FViewportCase>& I) { return FString(I.param.Name); });

TEST(GeometryTest, CentreOf720pViewportMapsToLayoutCentre)
{
    const FGeometry G = FGeometry::MakeViewportRoot(FIntPoint(1280, 720));
    // Dividing by 2/3 is multiplying by 1.5: 640 becomes 960 and 360 becomes 540.
    EXPECT_TRUE(G.AbsoluteToLocal(FVector2f(640.f, 360.f)).Equals(FVector2f(960.f, 540.f), 1e-3f));
    EXPECT_TRUE(G.LocalToAbsolute(FVector2f(1920.f, 0.f)).Equals(FVector2f(1280.f, 0.f), 1e-3f));
}

TEST(GeometryTest, PaintGeometryOffsetsInLocalUnitsThenScales)
{
    const FGeometry G = FGeometry::MakeViewportRoot(FIntPoint(1280, 720));
    const FPaintGeometry P = G.ToPaintGeometry(FVector2f(300.f, 150.f), FVector2f(60.f, 30.f));
    EXPECT_TRUE(P.GetLocalSize().Equals(FVector2f(60.f, 30.f)));
    // The offset is scaled too: 300 x 2/3 = 200 and 150 x 2/3 = 100. The far corner is (360, 180)
    // in the parent's units, hence (240, 120).
    EXPECT_TRUE(P.GetAccumulatedRenderTransform().TransformPoint(FVector2f(0.f, 0.f)).Equals(FVector2f(200.f, 100.f), 1e-3f));
    EXPECT_TRUE(P.GetAccumulatedRenderTransform().TransformPoint(FVector2f(60.f, 30.f)).Equals(FVector2f(240.f, 120.f), 1e-3f));
    EXPECT_NEAR(P.GetScale(), 2.f / 3.f, 1e-6f);

    // A child with the same offset and size lands on the same pixels and inherits the scale; its
    // 60 x 30 units cover 40 x 20 pixels.
    const FGeometry Child = G.MakeChild(FVector2f(300.f, 150.f), FVector2f(60.f, 30.f));
    EXPECT_NEAR(Child.Scale, G.Scale, 1e-6f);
    EXPECT_TRUE(Child.GetAbsolutePosition().Equals(FVector2f(200.f, 100.f), 1e-3f));
    EXPECT_TRUE(Child.GetAbsoluteSize().Equals(FVector2f(40.f, 20.f), 1e-3f));
}

TEST(GeometryTest, UnderLocationIncludesEdgesOnly)
{
    // At scale 1 units equal pixels, so the child spans 100 to 150 across and 100 to 120 down,
    // with both ends counted as inside.
    const FGeometry G = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080)).MakeChild(FVector2f(100.f, 100.f), FVector2f(50.f, 20.f));
    EXPECT_TRUE(G.IsUnderLocation(FVector2D(100.0, 100.0)));
    EXPECT_TRUE(G.IsUnderLocation(FVector2D(150.0, 120.0)));
    EXPECT_FALSE(G.IsUnderLocation(FVector2D(150.5, 110.0)));
    EXPECT_FALSE(G.IsUnderLocation(FVector2D(99.5, 110.0)));
}

TEST(RenderTransformTest, RotationTurnsXTowardYAndConcatenatesInOrder)
{
    const FSlateRenderTransform R = FSlateRenderTransform::MakeRotation(float(M_PI) / 2.f);
    EXPECT_TRUE(R.TransformPoint(FVector2f(1.f, 0.f)).Equals(FVector2f(0.f, 1.f), 1e-5f));
    // Scale 2 then move by (10, 0): (1, 1) -> (12, 2); the other order gives (22, 2).
    const FSlateRenderTransform Scale(2.f, FVector2f::ZeroVector);
    const FSlateRenderTransform Move(FVector2f(10.f, 0.f));
    EXPECT_TRUE(FSlateRenderTransform::Concatenate(Scale, Move).TransformPoint(FVector2f(1.f, 1.f)).Equals(FVector2f(12.f, 2.f)));
    EXPECT_TRUE(FSlateRenderTransform::Concatenate(Move, Scale).TransformPoint(FVector2f(1.f, 1.f)).Equals(FVector2f(22.f, 2.f)));
    // Turn, then double, then move: (3, -7) goes to (7, 3), (14, 6) and (24, 6). The inverse has
    // to undo these in the opposite order.
    const FSlateRenderTransform Any = FSlateRenderTransform::Concatenate(FSlateRenderTransform::Concatenate(R, Scale), Move);
    EXPECT_TRUE(Any.Inverse().TransformPoint(Any.TransformPoint(FVector2f(3.f, -7.f))).Equals(FVector2f(3.f, -7.f), 1e-4f));
    // Neither the turn nor the move may change the scale that is read back.
    EXPECT_NEAR(Any.GetScale(), 2.f, 1e-5f);
}
}
