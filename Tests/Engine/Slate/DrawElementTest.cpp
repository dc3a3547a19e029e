/*
 * Exercises the drawing calls that turn boxes, lines, gradients and custom triangles into elements
 * of a window list, and checks the resulting pixels, bytes and batch keys. A test builds a
 * geometry, files elements through it, then reads the elements back or flattens the list into a
 * draw list to see batching and layer order. Clips act when an element is filed, so a zone has to
 * be pushed before the call it should affect. Textures live in a shared registry that outlives a
 * test, so the tests that make one also destroy it.
 */
#include "Render/OverlayDrawList.h"
#include "Slate/Geometry.h"
#include "Slate/SlateBrush.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateResourceHandle.h"
#include "Slate/SlateWindowElementList.h"
#include "SlateTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Exact match on the four bytes, with no tolerance, so expected colours must include the rounding
// down of the conversion: an alpha of 0.25 is 63.75 of 255 and is expected as 63.
bool ColorEq(const FColor& A, const FColor& B)
{
    return A.R == B.R && A.G == B.G && A.B == B.B && A.A == B.A;
}

// A 1280 x 720 viewport: every local point lands at two thirds of itself in pixels.
class DrawElementTest : public testing::Test
{
protected:
    // A 1920 x 1080 viewport has scale 1, so this one has 1280 / 1920 = 2/3. Tests that want round
    // pixel numbers make their own root instead.
    FGeometry Root = FGeometry::MakeViewportRoot(FIntPoint(1280, 720));
    // Googletest builds a new fixture for each test, so the list starts empty and the element
    // counts below are absolute.
    FSlateWindowElementList List;
    FSlateBrush WhiteBrush;   // no texture: solid
};

// Follows one triangle from the caller's vertices through the list to the draw list, where
// position, UV and colour must arrive as they were given.
TEST_F(DrawElementTest, CustomVertsKeepAbsolutePositionsAndEncodedColours)
{
    const FTextureHandle Texture = SlateTest::MakeTexture(4, 4);
    FSlateBrush Brush;
    Brush.SetResourceObject(Texture);
    const FSlateResourceHandle Handle = FSlateResourceHandle::FromBrush(&Brush);
    ASSERT_TRUE(Handle.IsValid());
    // Has to stop the test on failure, because the next two lines dereference the proxy.
    ASSERT_NE(Handle.GetResourceProxy(), nullptr);
    // A brush with no UV region set covers the whole texture: start (0, 0), size (1, 1).
    EXPECT_TRUE(Handle.GetResourceProxy()->StartUV.Equals(FVector2f(0.f, 0.f)));
    EXPECT_TRUE(Handle.GetResourceProxy()->SizeUV.Equals(FVector2f(1.f, 1.f)));

    // Positions go through the geometry's transform on the caller's side, as the game's kit does.
    const FSlateRenderTransform& T = Root.GetAccumulatedRenderTransform();
    const FColor Half = FLinearColor(0.5f, 0.f, 1.f, 0.25f).ToFColorSRGB();
    // Make applies the transform here, so the vertices already hold pixels: 1920 * 2/3 = 1280 and
    // 1080 * 2/3 = 720. If the list scaled them a second time, the position checks below would
    // fail.
    std::vector<FSlateVertex> V = {FSlateVertex::Make(T, FVector2f(0.f, 0.f), FVector2f(0.f, 0.f), Half),
                                   FSlateVertex::Make(T, FVector2f(1920.f, 0.f), FVector2f(1.f, 0.f), Half),
                                   FSlateVertex::Make(T, FVector2f(1920.f, 1080.f), FVector2f(1.f, 1.f), Half)};
    // The two effects end up in separate fields of the batch key: one selects the blend mode, the
    // other sets the flag to ignore the texture's alpha.
    FSlateDrawElement::MakeCustomVerts(List, 3, Handle, V, {0, 1, 2},
                                       ESlateDrawEffect::PreMultipliedAlpha | ESlateDrawEffect::IgnoreTextureAlpha);
    ASSERT_EQ(List.Num(), 1);

    FOverlayDrawList Out;
    List.ToDrawList(Out);
    ASSERT_EQ(Out.GetBatches().size(), 1u);
    const FOverlayBatchKey& Key = Out.GetBatches()[0].Key;
    EXPECT_EQ(Key.Blend, EOverlayBlend::Premultiplied);
    EXPECT_TRUE(Key.bIgnoreTextureAlpha);
    EXPECT_EQ(Key.Texture, Texture);
    EXPECT_EQ(Key.Layer, 3);
    ASSERT_EQ(Out.GetVertices().size(), 3u);
    EXPECT_TRUE(Out.GetVertices()[1].Position.Equals(FVector2f(1280.f, 0.f), 1e-3f));
    EXPECT_TRUE(Out.GetVertices()[2].Position.Equals(FVector2f(1280.f, 720.f), 1e-3f));
    EXPECT_TRUE(Out.GetVertices()[2].UV.Equals(FVector2f(1.f, 1.f)));
    // Custom vertex colours pass through untouched: 0.5 linear is 188 in sRGB, alpha stays linear.
    EXPECT_TRUE(ColorEq(Out.GetVertices()[0].Color, FColor(188, 0, 255, 63)));
    FTextureRegistry::Get().DestroyTexture(Texture);
}

TEST_F(DrawElementTest, CustomVertsRefuseBadInput)
{
    const FTextureHandle Texture = SlateTest::MakeTexture(2, 2);
    const FSlateResourceHandle Live = FSlateResourceHandle::FromTexture(Texture);
    const std::vector<FSlateVertex> V(3);
    FSlateDrawElement::MakeCustomVerts(List, 0, Live, V, {0, 1, 3});                   // index outside
    FSlateDrawElement::MakeCustomVerts(List, 0, Live, V, {0, 1});                      // not a triangle
    FSlateDrawElement::MakeCustomVerts(List, 0, FSlateResourceHandle(), V, {0, 1, 2});  // invalid handle
    FSlateDrawElement::MakeCustomVerts(List, 0, FSlateResourceHandle::FromBrush(&WhiteBrush), V, {0, 1, 2});   // no texture
    // Checked before the texture is destroyed, so that the element counted at the end can only
    // come from the last call.
    EXPECT_EQ(List.Num(), 0);
    FTextureRegistry::Get().DestroyTexture(Texture);
    // Validity is settled when a handle is made: a new handle to the destroyed texture is invalid,
    // while the one taken earlier is still accepted below.
    EXPECT_FALSE(FSlateResourceHandle::FromTexture(Texture).IsValid());
    FSlateDrawElement::MakeCustomVerts(List, 0, Live, V, {0, 1, 2});   // handle taken while alive still draws
    EXPECT_EQ(List.Num(), 1);
}

// A few elements of each kind around the in-place one, so its layer, key and place in the order
// show. Vertices of the in-place element are first filled with stale garbage when Garbage.
namespace
{
// Gives predictable vertices that differ from their neighbours, so a misplaced or skipped one
// shows up. Shift moves the positions from frame to frame, which exposes leftovers of an earlier
// frame. The colour bytes wrap for large counts: I = 300 gives red 300 - 256 = 44.
std::vector<FSlateVertex> FanVertices(int32 Count, float Shift)
{
    std::vector<FSlateVertex> V;
    for (int32 I = 0; I < Count; ++I)
    {
        FSlateVertex X;
        X.Position = FVector2f(10.f * float(I) + Shift, 3.f * float(I % 5));
        X.TexCoords[0] = 0.1f * float(I % 7);
        X.TexCoords[1] = 0.2f * float(I % 3);
        X.Color = FColor(uint8(I), uint8(2 * I), uint8(255 - I), uint8(I % 2));
        V.push_back(X);
    }
    return V;
}

// Splits the vertices into triangles that share vertex 0, giving 3 * (Count - 2) indices: 3
// vertices give {0, 1, 2}, 5 vertices give 9 indices. A count below 3 gives none.
std::vector<uint32> FanIndices(int32 Count)
{
    std::vector<uint32> I;
    // Stopping while K + 1 is below Count keeps the highest index at Count - 1, inside the vertex
    // array.
    for (int32 K = 1; K + 1 < Count; ++K)
        I.insert(I.end(), {0u, uint32(K), uint32(K + 1)});
    return I;
}

// Writes through the spans straight into the storage they view, which is why a const reference to
// them is enough. A failed ASSERT leaves only this helper, not the calling test.
void FillInPlace(const FSlateCustomVertsSpans& Spans, const std::vector<FSlateVertex>& V, const std::vector<uint32>& I)
{
    ASSERT_EQ(Spans.Vertices.size(), V.size());
    ASSERT_EQ(Spans.Indices.size(), I.size());
    // Spells out the conversion that the copying call is expected to make by itself: position, the
    // first two texture coordinates as the UV, and the colour.
    for (size_t K = 0; K < V.size(); ++K)
        Spans.Vertices[K] = {V[K].Position, FVector2f(V[K].TexCoords[0], V[K].TexCoords[1]), V[K].Color};
    std::copy(I.begin(), I.end(), Spans.Indices.begin());
}

// Compares two lists element by element in filing order. Counts are asserted before each loop
// because the loops index both sides with the same number.
void ExpectSameElements(const FSlateWindowElementList& A, const FSlateWindowElementList& B)
{
    ASSERT_EQ(A.Num(), B.Num());
    for (int32 E = 0; E < A.Num(); ++E)
    {
        const FSlateDrawElement& X = A.GetDrawElements()[size_t(E)];
        const FSlateDrawElement& Y = B.GetDrawElements()[size_t(E)];
        EXPECT_EQ(X.GetElementType(), Y.GetElementType()) << E;
        EXPECT_EQ(X.GetLayer(), Y.GetLayer()) << E;
        EXPECT_EQ(X.GetBatchKey(), Y.GetBatchKey()) << E;
        EXPECT_EQ(X.GetIndices(), Y.GetIndices()) << E;
        ASSERT_EQ(X.GetVertices().size(), Y.GetVertices().size()) << E;
        for (size_t K = 0; K < X.GetVertices().size(); ++K)
        {
            const FOverlayVertex& P = X.GetVertices()[K];
            const FOverlayVertex& Q = Y.GetVertices()[K];
            // Floats are compared exactly, since both ways of filing should carry over the same
            // values without any arithmetic on them.
            EXPECT_TRUE(P.Position == Q.Position && P.UV == Q.UV && ColorEq(P.Color, Q.Color)) << E << " " << K;
        }
    }
}
}

// Files the same frames into two lists, one through the copying call and one through the in-place
// call, and expects no difference between them.
TEST_F(DrawElementTest, CustomVertsInPlaceGiveWhatTheCopyingCallGives)
{
    const FTextureHandle Texture = SlateTest::MakeTexture(4, 4);
    const FSlateResourceHandle Handle = FSlateResourceHandle::FromTexture(Texture);
    const ESlateDrawEffect Additive = ESlateDrawEffect::PreMultipliedAlpha;
    // Small (3), large (past the list's large-array mark) and in between; two frames per list so
    // the second reuses the first frame's arrays, stale entries and all.
    const int32 Sizes[] = {3, int32(FSlateWindowElementList::LargeArray) + 37, 700};
    FSlateWindowElementList Copied, InPlace;
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        // Reset starts a new frame. Without it the elements would pile up and the reuse of arrays
        // would not be tested.
        Copied.Reset();
        InPlace.Reset();
        for (FSlateWindowElementList* L : {&Copied, &InPlace})
            FSlateDrawElement::MakeBox(*L, 0, Root.ToPaintGeometry(FVector2f(5.f, 5.f), FVector2f(50.f, 20.f)), &WhiteBrush);
        for (int32 N = 0; N < 3; ++N)
        {
            // Rotates the sizes so that a slot gets a different one in the next frame: the first
            // slot takes 3, then the large size, then 700. Reused arrays therefore have to both
            // grow and shrink correctly.
            const int32 Count = Sizes[size_t((N + Frame) % 3)];
            const std::vector<FSlateVertex> V = FanVertices(Count, float(Frame));
            const std::vector<uint32> I = FanIndices(Count);
            FSlateDrawElement::MakeCustomVerts(Copied, 4 + N, Handle, V, I, Additive);
            // The spans are filled at once, before the next element is filed into the same list.
            FillInPlace(FSlateDrawElement::MakeCustomVertsInPlace(InPlace, 4 + N, Handle, Count, int32(I.size()), Additive), V, I);
            for (FSlateWindowElementList* L : {&Copied, &InPlace})
                FSlateDrawElement::MakeLines(*L, 9, Root.ToPaintGeometry(), {FVector2f(0.f, 0.f), FVector2f(90.f, 40.f)});
        }
        // Seven elements by now: one box, then three pairs of custom triangles and lines. They are
        // compared here because the next frame's Reset drops them.
        ExpectSameElements(Copied, InPlace);
    }
    FTextureRegistry::Get().DestroyTexture(Texture);
}

TEST_F(DrawElementTest, CustomVertsInPlaceRefuseWhatTheCopyingCallRefuses)
{
    const FTextureHandle Texture = SlateTest::MakeTexture(2, 2);
    const FSlateResourceHandle Live = FSlateResourceHandle::FromTexture(Texture);
    struct FCase
    {
        const char* What;
        FSlateResourceHandle Handle;
        // Signed, so that a negative count can be passed as one of the cases.
        int32 Vertices, Indices;
    };
    const FCase Cases[] = {
        {"no vertices", Live, 0, 3},
        {"no indices", Live, 3, 0},
        {"not a whole triangle", Live, 3, 4},
        {"negative count", Live, -3, 3},
        {"invalid handle", FSlateResourceHandle(), 3, 3},
        {"no texture", FSlateResourceHandle::FromBrush(&WhiteBrush), 3, 3},
    };
    for (const FCase& C : Cases)
    {
        // The list is not reset between cases, so an element left behind by one refusal would also
        // fail the cases after it.
        const FSlateCustomVertsSpans Spans = FSlateDrawElement::MakeCustomVertsInPlace(List, 0, C.Handle, C.Vertices, C.Indices);
        // Empty spans are how a refusal is reported, so a caller has to test for them before
        // writing any vertex.
        EXPECT_TRUE(Spans.IsEmpty() && Spans.Vertices.empty()) << C.What;
        EXPECT_EQ(List.Num(), 0) << C.What;
    }
    // Inside an empty clipping zone nothing is filed and there is nothing to fill.
    List.PushClip(FSlateClippingZone(FSlateRect(10.f, 10.f, 10.f, 40.f)));
    // The zone runs from x = 10 to x = 10, so it has no width although it is 30 high.
    EXPECT_TRUE(FSlateDrawElement::MakeCustomVertsInPlace(List, 0, Live, 3, 3).IsEmpty());
    EXPECT_EQ(List.Num(), 0);
    // The empty zone must go first: zones intersect, so the next one would be empty too and its
    // element would not be filed.
    List.PopClip();
    // Under a clip the element takes the clip like any other.
    List.PushClip(FSlateClippingZone(FSlateRect(0.f, 0.f, 100.f, 50.f)));
    // Only the batch key is examined afterwards, so the returned spans are left unfilled.
    EXPECT_FALSE(FSlateDrawElement::MakeCustomVertsInPlace(List, 2, Live, 3, 3).IsEmpty());
    ASSERT_EQ(List.Num(), 1);
    EXPECT_TRUE(List.GetDrawElements()[0].GetBatchKey().bClip);
    FTextureRegistry::Get().DestroyTexture(Texture);
}

// Checks by address that a large element gets back the arrays it had in the frame before, even
// when forty small elements are filed ahead of it.
TEST_F(DrawElementTest, LargeCustomVertsFindLastFramesArraysAmongManySmallOnes)
{
    const FTextureHandle Texture = SlateTest::MakeTexture(2, 2);
    const FSlateResourceHandle Live = FSlateResourceHandle::FromTexture(Texture);
    // Well past the mark for large arrays. The index count of 3 * Large is a multiple of three, as
    // the call requires.
    const int32 Large = int32(FSlateWindowElementList::LargeArray) * 3;
    // Kept only for comparing addresses in the next frame; neither pointer is ever dereferenced.
    const FOverlayVertex* LastVertices = nullptr;
    const uint32* LastIndices = nullptr;
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        List.Reset();
        // Many small elements first: they must not take the large arrays.
        for (int32 N = 0; N < 40; ++N)
            FSlateDrawElement::MakeBox(List, 0, Root.ToPaintGeometry(), &WhiteBrush);
        const FSlateCustomVertsSpans Spans = FSlateDrawElement::MakeCustomVertsInPlace(List, 1, Live, Large, 3 * Large);
        ASSERT_EQ(Spans.Vertices.size(), size_t(Large));
        // The first frame has no earlier arrays to compare with.
        if (Frame > 0)
        {
            EXPECT_EQ(Spans.Vertices.data(), LastVertices) << Frame;
            EXPECT_EQ(Spans.Indices.data(), LastIndices) << Frame;
        }
        LastVertices = Spans.Vertices.data();
        LastIndices = Spans.Indices.data();
        // Index 0 is valid for any vertex count above zero, so this leaves the element with
        // well-formed, if degenerate, triangles.
        std::fill(Spans.Indices.begin(), Spans.Indices.end(), 0u);
        // Small elements after it get their own (empty) arrays, not the large ones.
        for (int32 N = 0; N < 5; ++N)
            FSlateDrawElement::MakeBox(List, 2, Root.ToPaintGeometry(), &WhiteBrush);
        // Just the four corners of a box: entries left over in a reused array would raise this
        // count.
        EXPECT_EQ(List.GetDrawElements().back().GetVertices().size(), 4u);
    }
    FTextureRegistry::Get().DestroyTexture(Texture);
}

// Covers the corner order of a box, the brush's UV region, and how tint and opacity become vertex
// bytes.
TEST_F(DrawElementTest, BoxUsesBrushRegionAndTintInSRGB)
{
    const FTextureHandle Texture = SlateTest::MakeTexture(8, 8);
    FSlateBrush Brush;
    Brush.SetResourceObject(Texture);
    Brush.SetUVRegion(FBox2f(FVector2f(0.25f, 0.5f), FVector2f(0.75f, 1.f)));
    Brush.TintColor = FLinearColor(1.f, 0.5f, 1.f, 1.f);
    FSlateDrawElement::MakeBox(List, 1, Root.ToPaintGeometry(FVector2f(30.f, 60.f), FVector2f(300.f, 150.f)), &Brush,
                               ESlateDrawEffect::None, FLinearColor(0.5f, 1.f, 0.f, 0.5f));
    ASSERT_EQ(List.Num(), 1);
    const FSlateDrawElement& E = List.GetDrawElements()[0];
    EXPECT_EQ(E.GetElementType(), ESlateDrawElementType::Box);
    ASSERT_EQ(E.GetVertices().size(), 4u);
    // The box spans (30, 60) to (330, 210) in local units, which at 2/3 is (20, 40) to (220, 140).
    // Vertex 0 is the top-left corner and vertex 2 the bottom-right.
    EXPECT_TRUE(E.GetVertices()[0].Position.Equals(FVector2f(20.f, 40.f), 1e-3f));
    EXPECT_TRUE(E.GetVertices()[2].Position.Equals(FVector2f(220.f, 140.f), 1e-3f));
    EXPECT_TRUE(E.GetVertices()[0].UV.Equals(FVector2f(0.25f, 0.5f)));
    EXPECT_TRUE(E.GetVertices()[2].UV.Equals(FVector2f(0.75f, 1.f)));
    // Brush tint times element tint = (0.5, 0.5, 0, 0.5): 188, 188, 0 in sRGB, alpha 127.
    EXPECT_TRUE(ColorEq(E.GetVertices()[0].Color, FColor(188, 188, 0, 127)));
    EXPECT_EQ(E.GetBatchKey().Blend, EOverlayBlend::Alpha);
    EXPECT_EQ(E.GetBatchKey().Texture, Texture);

    // With pre-multiplied alpha a box's colour is multiplied by its alpha, so it looks the same.
    FSlateDrawElement::MakeBox(List, 1, Root.ToPaintGeometry(), &WhiteBrush, ESlateDrawEffect::PreMultipliedAlpha,
                               FLinearColor(1.f, 1.f, 1.f, 0.5f));
    ASSERT_EQ(List.Num(), 2);
    // Alpha is multiplied in after the sRGB encoding: 255 * 0.5 = 127.5, cut to 127. Multiplying
    // the linear colour first would have given 188 here.
    EXPECT_TRUE(ColorEq(List.GetDrawElements()[1].GetVertices()[0].Color, FColor(127, 127, 127, 127)));
    EXPECT_EQ(List.GetDrawElements()[1].GetBatchKey().Blend, EOverlayBlend::Premultiplied);
    EXPECT_FALSE(List.GetDrawElements()[1].GetBatchKey().Texture.IsValid());
    FTextureRegistry::Get().DestroyTexture(Texture);
}

TEST_F(DrawElementTest, InvisibleBoxesMakeNothing)
{
    FSlateBrush NoDraw;
    NoDraw.DrawAs = ESlateBrushDrawType::NoDrawType;
    FSlateBrush Dead;
    const FTextureHandle Texture = SlateTest::MakeTexture(2, 2);
    Dead.SetResourceObject(Texture);
    // Destroyed only after the brush has taken it, so the brush is left naming a dead texture. A
    // box is refused in that state, unlike custom triangles with a handle made earlier.
    FTextureRegistry::Get().DestroyTexture(Texture);
    const FPaintGeometry P = Root.ToPaintGeometry();
    FSlateDrawElement::MakeBox(List, 0, P, nullptr);
    FSlateDrawElement::MakeBox(List, 0, P, &NoDraw);
    FSlateDrawElement::MakeBox(List, 0, P, &Dead);
    // An alpha of 0.001 is about a quarter of one byte step, so it comes out as 0 and the box
    // would not be visible.
    FSlateDrawElement::MakeBox(List, 0, P, &WhiteBrush, ESlateDrawEffect::None, FLinearColor(1.f, 1.f, 1.f, 0.001f));
    EXPECT_EQ(List.Num(), 0);
}

TEST_F(DrawElementTest, RotatedBoxMakesADiamond)
{
    const FGeometry G = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    // The diagonal of this square is 10 * sqrt(2) * sqrt(2) = 20, so each corner lies 10 units
    // from the centre and the rotated corners fall on whole numbers.
    const float Side = 10.f * std::sqrt(2.f);
    // Offsetting by half the side centres the box on (100, 50), the point it turns about. The
    // angle is in radians.
    FSlateDrawElement::MakeRotatedBox(List, 0, G.ToPaintGeometry(FVector2f(100.f - Side / 2, 50.f - Side / 2), FVector2f(Side, Side)),
                                      &WhiteBrush, ESlateDrawEffect::None, float(M_PI) / 4.f);
    ASSERT_EQ(List.Num(), 1);
    const auto& V = List.GetDrawElements()[0].GetVertices();
    // The top-left corner turns to the top, the top-right to the right, and so on.
    EXPECT_TRUE(V[0].Position.Equals(FVector2f(100.f, 40.f), 1e-3f));
    EXPECT_TRUE(V[1].Position.Equals(FVector2f(110.f, 50.f), 1e-3f));
    EXPECT_TRUE(V[2].Position.Equals(FVector2f(100.f, 60.f), 1e-3f));
    EXPECT_TRUE(V[3].Position.Equals(FVector2f(90.f, 50.f), 1e-3f));
}

TEST_F(DrawElementTest, LinesAreThickInDevicePixelsWithSoftEdges)
{
    const FGeometry G = FGeometry::MakeViewportRoot(FIntPoint(3840, 2160));   // scale 2
    // In pixels the points are (20, 20), (220, 20) and (220, 120): right, then down, with one
    // corner to join.
    const std::vector<FVector2f> Points = {FVector2f(10.f, 10.f), FVector2f(110.f, 10.f), FVector2f(110.f, 60.f)};
    FSlateDrawElement::MakeLines(List, 0, G.ToPaintGeometry(), Points, ESlateDrawEffect::None, FLinearColor::White, true, 3.f);
    FSlateDrawElement::MakeLines(List, 0, G.ToPaintGeometry(), Points, ESlateDrawEffect::None, FLinearColor::White, false, 3.f);
    ASSERT_EQ(List.Num(), 2);
    const FSlateDrawElement& Soft = List.GetDrawElements()[0];
    const FSlateDrawElement& Hard = List.GetDrawElements()[1];
    EXPECT_EQ(Soft.GetIndices().size(), 2u * 3u * 6u);   // two segments, three bands each
    EXPECT_EQ(Hard.GetIndices().size(), 2u * 6u);
    // Thickness 3 local units = 6 pixels: the hard line's start spans y 17..23 around y 20.
    float MinY = 1e9f, MaxY = -1e9f;
    // The first two vertices are the two sides of the line at its start. Taking the minimum and
    // maximum avoids depending on which side comes first.
    for (int32 I = 0; I < 2; ++I)
    {
        MinY = std::min(MinY, Hard.GetVertices()[size_t(I)].Position.Y);
        MaxY = std::max(MaxY, Hard.GetVertices()[size_t(I)].Position.Y);
    }
    EXPECT_NEAR(MinY, 17.f, 1e-3f);
    EXPECT_NEAR(MaxY, 23.f, 1e-3f);
    // The mitred corner of the hard line lies on the outer corner (223, 17).
    const FVector2f Corner = Hard.GetVertices()[2].Position;
    const FVector2f Other = Hard.GetVertices()[3].Position;
    // Vertices 2 and 3 sit at the join around (220, 20). With a half width of 3 the outer corner
    // is (223, 17) and the inner one (217, 23); either vertex may be the outer one.
    const bool bOuter = Corner.Equals(FVector2f(223.f, 17.f), 1e-2f) || Other.Equals(FVector2f(223.f, 17.f), 1e-2f);
    EXPECT_TRUE(bOuter);
    // Soft edges fade to alpha 0.
    EXPECT_EQ(Soft.GetVertices()[0].Color.A, 0);
    EXPECT_EQ(Soft.GetVertices()[1].Color.A, 255);
}

TEST_F(DrawElementTest, DegenerateLinesMakeNothingAndHairlinesFade)
{
    const FPaintGeometry P = Root.ToPaintGeometry();
    FSlateDrawElement::MakeLines(List, 0, P, {FVector2f(5.f, 5.f)});
    // Two equal points give no direction to widen the line across, so there is nothing to draw.
    FSlateDrawElement::MakeLines(List, 0, P, {FVector2f(5.f, 5.f), FVector2f(5.f, 5.f)});
    FSlateDrawElement::MakeLines(List, 0, P, {FVector2f(0.f, 0.f), FVector2f(9.f, 0.f)}, ESlateDrawEffect::None,
                                 FLinearColor::White, false, 0.f);
    // A thickness of exactly 0 is dropped; the widening to one pixel below applies to a thin line
    // that still has some width.
    EXPECT_EQ(List.Num(), 0);
    // 0.75 local units at scale 2/3 is half a pixel: drawn one pixel wide at half alpha.
    FSlateDrawElement::MakeLines(List, 0, P, {FVector2f(0.f, 0.f), FVector2f(9.f, 0.f)}, ESlateDrawEffect::None,
                                 FLinearColor::White, false, 0.75f);
    ASSERT_EQ(List.Num(), 1);
    const auto& V = List.GetDrawElements()[0].GetVertices();
    // The line is horizontal, so its width is the difference in Y between its first two vertices.
    EXPECT_NEAR(std::fabs(V[0].Position.Y - V[1].Position.Y), 1.f, 1e-4f);
    EXPECT_EQ(V[0].Color.A, 127);
}

TEST_F(DrawElementTest, GradientStopsBecomeVertexColours)
{
    const FGeometry G = FGeometry::MakeViewportRoot(FIntPoint(1920, 1080));
    // Red with zero alpha rather than transparent black, so that blending between the stops
    // changes the alpha and not the hue.
    const FLinearColor Clear(1.f, 0.f, 0.f, 0.f);
    const FLinearColor Red(1.f, 0.f, 0.f, 1.f);
    // The glow band's four stops across a 100-unit box.
    FSlateDrawElement::MakeGradient(List, 2, G.ToPaintGeometry(FVector2f(10.f, 20.f), FVector2f(100.f, 4.f)),
                                    {{FVector2f(0.f, 0.f), Clear}, {FVector2f(32.f, 0.f), Red}, {FVector2f(68.f, 0.f), Red},
                                     {FVector2f(100.f, 0.f), Clear}},
                                    EOrientation::Orient_Horizontal);
    ASSERT_EQ(List.Num(), 1);
    const auto& V = List.GetDrawElements()[0].GetVertices();
    // Four stops make three strips between them, with four vertices each.
    ASSERT_EQ(V.size(), 12u);
    EXPECT_TRUE(V[0].Position.Equals(FVector2f(10.f, 20.f)));
    // Stop positions count from the box's own corner: 10 + 32 = 42.
    EXPECT_TRUE(V[1].Position.Equals(FVector2f(42.f, 20.f)));
    EXPECT_EQ(V[0].Color.A, 0);
    EXPECT_EQ(V[1].Color.A, 255);
    EXPECT_EQ(V[3].Color.A, 0);   // bottom left shares the left stop

    // Vertical: one stop short of the end keeps its colour to the bottom edge.
    List.Reset();
    FSlateDrawElement::MakeGradient(List, 0, G.ToPaintGeometry(FVector2f(0.f, 0.f), FVector2f(10.f, 50.f)),
                                    {{FVector2f(0.f, 0.f), Red}, {FVector2f(0.f, 25.f), Clear}}, EOrientation::Orient_Vertical);
    ASSERT_EQ(List.Num(), 1);
    const auto& W = List.GetDrawElements()[0].GetVertices();
    // Two strips: one between the stops, from 0 to 25, and one from 25 to 50 that fills the rest
    // of the box with the last stop's colour.
    ASSERT_EQ(W.size(), 8u);
    EXPECT_EQ(W[0].Color.A, 255);
    EXPECT_EQ(W[2].Color.A, 0);
    EXPECT_TRUE(W[6].Position.Equals(FVector2f(10.f, 50.f)));
    EXPECT_EQ(W[6].Color.A, 0);
}

TEST_F(DrawElementTest, ClipsNestAndIntersect)
{
    const FGeometry G = FGeometry::MakeViewportRoot(FIntPoint(1280, 720));
    List.PushClip(FSlateClippingZone(G.ToPaintGeometry(FVector2f(30.f, 30.f), FVector2f(300.f, 300.f))));   // px 20..220
    // This zone is given directly in pixels, as left, top, right and bottom, and is narrowed by
    // the zone already on the stack.
    List.PushClip(FSlateClippingZone(FSlateRect(100.5f, 0.f, 500.f, 150.f)));
    FSlateDrawElement::MakeBox(List, 0, G.ToPaintGeometry(), &WhiteBrush);
    List.PopClip();
    FSlateDrawElement::MakeBox(List, 0, G.ToPaintGeometry(), &WhiteBrush);
    List.PushClip(FSlateClippingZone(FSlateRect(0.f, 0.f, 10.f, 10.f)));   // outside the outer zone: empty
    // Files nothing, which is why four boxes leave three elements in the list.
    FSlateDrawElement::MakeBox(List, 0, G.ToPaintGeometry(), &WhiteBrush);
    List.PopClip();
    List.PopClip();
    FSlateDrawElement::MakeBox(List, 0, G.ToPaintGeometry(), &WhiteBrush);
    List.PopClip();   // unbalanced: ignored
    EXPECT_EQ(List.GetClippingStackDepth(), 0);

    ASSERT_EQ(List.Num(), 3);
    // The clip is stored in the element when it is filed, so it can still be read here after the
    // stack has been emptied.
    const FOverlayBatchKey& Inner = List.GetDrawElements()[0].GetBatchKey();
    EXPECT_TRUE(Inner.bClip);
    // The zones meet in x 100.5..220 and y 20..150. The left edge lands on pixel 100, and the
    // rectangle holds position and size, so the width is 120 and the height 130.
    EXPECT_EQ(Inner.Clip, (FOverlayClipRect{100, 20, 120, 130}));
    EXPECT_EQ(List.GetDrawElements()[1].GetBatchKey().Clip, (FOverlayClipRect{20, 20, 200, 200}));
    EXPECT_FALSE(List.GetDrawElements()[2].GetBatchKey().bClip);
}

// Files layers 5, 2, 5 and expects the draw list to sort by layer while keeping the filing order
// inside a layer.
TEST_F(DrawElementTest, LayersDrawInOrderWhateverTheSubmissionOrder)
{
    const FPaintGeometry P = Root.ToPaintGeometry();
    FSlateDrawElement::MakeBox(List, 5, P, &WhiteBrush, ESlateDrawEffect::None, FLinearColor::Red);
    FSlateDrawElement::MakeBox(List, 2, P, &WhiteBrush, ESlateDrawEffect::None, FLinearColor::Green);
    FSlateDrawElement::MakeBox(List, 5, P, &WhiteBrush, ESlateDrawEffect::None, FLinearColor::Blue);
    FOverlayDrawList Out;
    List.ToDrawList(Out);
    const auto& Batches = Out.GetBatches();
    ASSERT_EQ(Batches.size(), 2u);
    EXPECT_EQ(Batches[0].Key.Layer, 2);
    EXPECT_EQ(Batches[1].Key.Layer, 5);
    // Boxes can share a draw when their batch keys agree. Colour is stored per vertex, so red and
    // blue do not split it: 2 * 6 indices.
    EXPECT_EQ(Batches[1].NumIndices, 12u);   // the two layer-5 boxes merge into one draw
    // Within a layer, submission order: red is drawn before blue.
    const auto& I = Out.GetIndices();
    EXPECT_EQ(Out.GetVertices()[I[Batches[1].FirstIndex]].Color.R, 255);
    // The first six indices of the batch belong to the red box, so the seventh leads to a vertex
    // of the blue one.
    EXPECT_EQ(Out.GetVertices()[I[Batches[1].FirstIndex + 6]].Color.B, 255);
}
}
