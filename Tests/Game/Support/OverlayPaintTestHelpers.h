#pragma once
// Shared set-up of the overlay painting tests: an element list and a geometry to paint into, and
// readers for what was drawn.

#include "OverlayKit/MorvekOverlayPainter.h"

#include "Slate/Geometry.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateWindowElementList.h"

#include <gtest/gtest.h>

class FOverlayPaintTest : public ::testing::Test
{
protected:
    // 1920 x 1080 local units drawn at half size, shifted by (10, 20) pixels, so that every vertex
    // shows whether it went through the render transform.
    FGeometry Geometry{FVector2f(1920.f, 1080.f), FSlateRenderTransform(0.5f, FVector2f(10.f, 20.f))};
    FSlateWindowElementList List;

    FMorvekOverlayPainter MakePainter(int32 Layer = 3) { return FMorvekOverlayPainter(List, Geometry, Layer); }

    [[nodiscard]] const std::vector<FSlateDrawElement>& Elements() const { return List.GetDrawElements(); }
    [[nodiscard]] const FSlateDrawElement& Only() const
    {
        EXPECT_EQ(List.Num(), 1);
        return List.GetDrawElements().front();
    }
    // Window pixels of a painter-space point.
    [[nodiscard]] FVector2f ToWindow(const FVector2f& Local) const { return Geometry.LocalToAbsolute(Local); }
    // Painter space of a drawn vertex.
    [[nodiscard]] FVector2f ToLocal(const FOverlayVertex& V) const { return Geometry.AbsoluteToLocal(V.Position); }
};

inline void ExpectNear(const FVector2f& A, const FVector2f& B, float Tolerance = 1e-3f)
{
    EXPECT_NEAR(A.X, B.X, Tolerance);
    EXPECT_NEAR(A.Y, B.Y, Tolerance);
}
