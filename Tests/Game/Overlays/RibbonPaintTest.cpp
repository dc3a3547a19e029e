/*
 * Paints the ribbons into an element list in memory and checks the vertices, indices and batch
 * keys that end up there. The fixture's Paint clears the shared List, paints from layer 0 and
 * returns copies of the vertices, so the results of several paints can be compared although they
 * reuse one list. Tests that read List directly see only the latest paint. The second shared state
 * is the global frame counter: a paint stamps the current frame, and RibbonsPaintedThisFrame
 * answers by that stamp, so the fixture changes the counter before each test and puts it back
 * afterwards.
 */
#include "Support/OverlayPaintTestHelpers.h"

#include "OverlayKit/MorvekOverlayImage.h"
#include "OverlayKit/MorvekOverlayPaint.h"

#include "Assets/Texture2D.h"
#include "Framework/EngineGlobals.h"

#include <algorithm>
#include <cmath>

namespace
{
class RibbonPaint : public FOverlayPaintTest
{
protected:
    void SetUp() override
    {
        // A frame number no other test uses, so the stamp starts out stale.
        SavedFrame = GFrameCounter;
        GFrameCounter = 900000 + uint64(::testing::UnitTest::GetInstance()->random_seed()) * 7 + 13;
        // 64 colours fill the 8 x 8 picture exactly. A fatal failure in SetUp also keeps the test
        // body from running.
        ASSERT_TRUE(Picture.SetPixels(8, 8, std::vector<FColor>(64, FColor::White)));
    }
    // The counter is global, so a changed value would carry over into later tests of the same
    // process.
    void TearDown() override { GFrameCounter = SavedFrame; }

    // Elements and their vertices of one ribbon paint.
    std::vector<std::vector<FOverlayVertex>> Paint(float Size, float Brightness, float Time, float Wiggle, bool bPicture = true)
    {
        List.Reset();
        FMorvekOverlayPainter Painter = MakePainter(0);
        FMorvekOverlayPaint::PaintRibbons(Painter, bPicture ? &Picture : nullptr, Size, Brightness, Time, Wiggle);
        std::vector<std::vector<FOverlayVertex>> Out;
        // The vertices are copied, because the next paint resets the list they belong to.
        for (const FSlateDrawElement& E : List.GetDrawElements())
            Out.push_back(E.GetVertices());
        // Each element takes one layer. Since the painter starts at layer 0, its final layer
        // equals the number of elements.
        EXPECT_EQ(Painter.Layer, List.Num());
        return Out;
    }

    // Compares two paints vertex by vertex and in order: positions and texture coordinates within
    // a small tolerance, colours exactly. The size check comes first so that the loop cannot run
    // past the end of B.
    static bool SameVertices(const std::vector<FOverlayVertex>& A, const std::vector<FOverlayVertex>& B)
    {
        if (A.size() != B.size())
            return false;
        for (size_t I = 0; I < A.size(); ++I)
            if (!A[I].Position.Equals(B[I].Position, 1e-3f) || A[I].Color != B[I].Color || !A[I].UV.Equals(B[I].UV, 1e-6f))
                return false;
        return true;
    }

    FMorvekOverlayImage Picture;
    uint64 SavedFrame = 0;
};
}

TEST_F(RibbonPaint, InvisibleRibbonsPaintNothingAndLeaveTheStamp)
{
    struct FCase { float Size, Brightness; };
    // A size of 0 or less, or a brightness of up to 0.002, ends the paint before it stamps the
    // frame. The 0.0021 used further down is just above that limit.
    for (const FCase C : {FCase{0.f, 1.f}, FCase{-1.f, 1.f}, FCase{1.f, 0.002f}, FCase{1.f, 0.f}})
    {
        EXPECT_TRUE(Paint(C.Size, C.Brightness, 1.f, 1.f).empty()) << C.Size << " " << C.Brightness;
        EXPECT_FALSE(FMorvekOverlayPaint::RibbonsPaintedThisFrame());
    }
    Paint(0.001f, 0.0021f, 1.f, 1.f);   // stamps even when every cell is culled
    EXPECT_TRUE(FMorvekOverlayPaint::RibbonsPaintedThisFrame());
    // Moving to the next frame is enough to make the stamp stale; nothing has to clear it.
    ++GFrameCounter;
    EXPECT_FALSE(FMorvekOverlayPaint::RibbonsPaintedThisFrame());
}

TEST_F(RibbonPaint, TwoAdditivePassesShareTheirIndices)
{
    const auto Passes = Paint(0.8f, 0.9f, 2.f, 0.7f);
    ASSERT_EQ(List.Num(), 2);
    // White and Pictured refer to elements inside List, so they must be read before the next paint
    // resets it.
    const FSlateDrawElement& White = List.GetDrawElements()[0];
    const FSlateDrawElement& Pictured = List.GetDrawElements()[1];
    EXPECT_EQ(White.GetBatchKey().Texture, FMorvekOverlayPaint::WhiteBrush()->GetResourceObject());
    EXPECT_EQ(Pictured.GetBatchKey().Texture, Picture.Texture->GetTextureHandle());
    EXPECT_EQ(White.GetBatchKey().Blend, EOverlayBlend::Premultiplied);
    EXPECT_EQ(Pictured.GetBatchKey().Blend, EOverlayBlend::Premultiplied);
    EXPECT_EQ(White.GetIndices(), Pictured.GetIndices());
    ASSERT_EQ(Passes[0].size(), Passes[1].size());
    EXPECT_GT(Passes[0].size(), 100u);
    for (size_t I = 0; I < Passes[0].size(); ++I)
    {
        ExpectNear(Passes[0][I].Position, Passes[1][I].Position);
        // With premultiplied blending an alpha of 0 keeps the whole background and adds the colour
        // on top, which is what makes both passes additive.
        EXPECT_EQ(Passes[0][I].Color.A, 0);
        EXPECT_EQ(Passes[1][I].Color.A, 0);
        EXPECT_EQ(Passes[1][I].Color.R, Passes[1][I].Color.G);   // grey picture pass
    }
    EXPECT_TRUE(FMorvekOverlayPaint::RibbonsPaintedThisFrame());

    // Without a texture only the white pass is drawn.
    const auto Alone = Paint(0.8f, 0.9f, 2.f, 0.7f, false);
    ASSERT_EQ(Alone.size(), 1u);
    EXPECT_TRUE(SameVertices(Alone[0], Passes[0]));
    // An image that was given no pixels has no texture and counts the same as no image. Paint can
    // only pass Picture or null, so this case calls the painter directly.
    FMorvekOverlayImage Empty;
    List.Reset();
    FMorvekOverlayPainter Painter = MakePainter(0);
    FMorvekOverlayPaint::PaintRibbons(Painter, &Empty, 0.8f, 0.9f, 2.f, 0.7f);
    EXPECT_EQ(List.Num(), 1);
}

TEST_F(RibbonPaint, ArgumentsAreLimited)
{
    // Each line paints once beyond a limit and once at it, and the vertices must match: size stops
    // at 1.6, ripple stays within 0 to 2 and brightness stops at 1.
    EXPECT_TRUE(SameVertices(Paint(5.f, 0.5f, 1.f, 1.f)[0], Paint(1.6f, 0.5f, 1.f, 1.f)[0]));
    EXPECT_TRUE(SameVertices(Paint(1.f, 0.5f, 1.f, -1.f)[0], Paint(1.f, 0.5f, 1.f, 0.f)[0]));
    EXPECT_TRUE(SameVertices(Paint(1.f, 0.5f, 1.f, 9.f)[0], Paint(1.f, 0.5f, 1.f, 2.f)[0]));
    EXPECT_TRUE(SameVertices(Paint(1.f, 3.f, 1.f, 1.f)[0], Paint(1.f, 1.f, 1.f, 1.f)[0]));
    // Without ripple the knots still turn with time.
    EXPECT_FALSE(SameVertices(Paint(1.f, 0.5f, 0.f, 0.f)[0], Paint(1.f, 0.5f, 1.f, 0.f)[0]));
}

TEST_F(RibbonPaint, KnotsSitInTheFourCornersAndAreNotMereMirrors)
{
    // Time and ripple are 0, so the knots are compared in their resting shape.
    const auto Passes = Paint(0.5f, 1.f, 0.f, 0.f);
    ASSERT_FALSE(Passes.empty());
    int32 Quadrants[4] = {0, 0, 0, 0};
    float SumX[4] = {0.f, 0.f, 0.f, 0.f}, SumY[4] = {0.f, 0.f, 0.f, 0.f};
    for (const FOverlayVertex& V : Passes[0])
    {
        const FVector2f L = ToLocal(V);
        // Bit 0 is the right half and bit 1 the lower half of the 1920 x 1080 area: (1500, 200)
        // falls in quadrant 1 and (1500, 900) in quadrant 3.
        const int32 Q = (L.X > 960.f ? 1 : 0) + (L.Y > 540.f ? 2 : 0);
        ++Quadrants[Q];
        // Right and lower points are folded back to their distance from the nearer edge, x = 1500
        // becoming 420, so that exact mirror images would have equal averages.
        SumX[Q] += Q & 1 ? 1920.f - L.X : L.X;
        SumY[Q] += Q & 2 ? 1080.f - L.Y : L.Y;
    }
    for (const int32 N : Quadrants)
        EXPECT_GT(N, 50);
    // Knot 3 is knot 0 mirrored both ways only if their h-dependent angles matched; they do not.
    EXPECT_GT(std::abs(SumX[0] / float(Quadrants[0]) - SumX[3] / float(Quadrants[3])) +
                  std::abs(SumY[0] / float(Quadrants[0]) - SumY[3] / float(Quadrants[3])) +
                  std::abs(float(Quadrants[0] - Quadrants[3])),
              1.f);
}

TEST_F(RibbonPaint, BandEdgesAreDarkAndRailsBright)
{
    // Everything drawn is on screen; the band's outer points (j = 0 and 6) carry no colour in
    // either pass, so no vertex is brighter than the rails allow.
    const auto Passes = Paint(1.f, 1.f, 3.f, 1.f);
    ASSERT_EQ(Passes.size(), 2u);
    int32 Black = 0;
    uint8 Brightest = 0;
    for (const FOverlayVertex& V : Passes[0])
    {
        // The comparison counts as 0 or 1, so this adds up the fully black vertices.
        Black += V.Color == FColor(0, 0, 0, 0);
        Brightest = std::max({Brightest, V.Color.R, V.Color.G, V.Color.B});
    }
    // Two of seven is about 29 %, and the limit of 20 % leaves some margin: of 700 vertices about
    // 200 would be black and more than 140 are required.
    EXPECT_GT(Black, int32(Passes[0].size()) / 5);   // two of every seven points across
    EXPECT_GT(Brightest, 150);
}

TEST_F(RibbonPaint, ARepaintIntoTheReusedListGivesTheSameElementsAndACulledOneNone)
{
    struct FCase { float Size, Brightness, Time, Wiggle; };
    for (const FCase C : {FCase{0.8f, 0.9f, 2.f, 0.7f}, FCase{1.6f, 1.f, 5.3f, 2.f}, FCase{1.2f, 0.6f, 11.7f, 1.4f}})
    {
        // A fresh list, then the same list after a smaller and a larger paint left its arrays.
        FSlateWindowElementList Fresh;
        // Both paints start at layer 2, so their final layers can be compared directly.
        FMorvekOverlayPainter First(Fresh, Geometry, 2);
        FMorvekOverlayPaint::PaintRibbons(First, &Picture, C.Size, C.Brightness, C.Time, C.Wiggle);
        ASSERT_EQ(Fresh.Num(), 2);
        for (const float Before : {0.3f, 1.6f})
        {
            // Fills the list with a paint of another size and time, so anything left over from it
            // would show up as a difference below.
            Paint(Before, 1.f, C.Time + 1.f, 2.f);
            List.Reset();
            FMorvekOverlayPainter Again = MakePainter(2);
            FMorvekOverlayPaint::PaintRibbons(Again, &Picture, C.Size, C.Brightness, C.Time, C.Wiggle);
            EXPECT_EQ(Again.Layer, First.Layer);
            ASSERT_EQ(List.Num(), Fresh.Num());
            for (int32 E = 0; E < List.Num(); ++E)
            {
                const FSlateDrawElement& X = Fresh.GetDrawElements()[size_t(E)];
                const FSlateDrawElement& Y = List.GetDrawElements()[size_t(E)];
                EXPECT_EQ(X.GetBatchKey(), Y.GetBatchKey());
                EXPECT_EQ(X.GetIndices(), Y.GetIndices());
                EXPECT_TRUE(SameVertices(X.GetVertices(), Y.GetVertices())) << C.Size << " " << E;
            }
        }
    }
    // Every cell culled (too faint): no element at all and the layer where it was, whatever the
    // list held before.
    Paint(1.f, 1.f, 3.f, 1.f);
    List.Reset();
    FMorvekOverlayPainter Culled = MakePainter(5);
    // These values pass the early exit, as the stamp in the first test shows, so here it is the
    // culling of the cells that leaves the list empty.
    FMorvekOverlayPaint::PaintRibbons(Culled, &Picture, 0.001f, 0.0021f, 1.f, 1.f);
    EXPECT_EQ(List.Num(), 0);
    EXPECT_EQ(Culled.Layer, 5);
}
