/*
 * Checks how a field of glass shards is turned into draw elements: the order of its layers,
 * shadows, tilt, edge bands, edge lines and flat cells. Each case adjusts the poses, placement or
 * style, paints, and compares the vertices with where the whole picture would lie. Painting adds
 * to the fixture's List without clearing it, so a case that paints again resets the list first,
 * unless it expects nothing to have been added.
 */
#include "Support/OverlayPaintTestHelpers.h"

#include "OverlayKit/MorvekGlassStyle.h"
#include "OverlayKit/MorvekOverlayImage.h"
#include "OverlayKit/MorvekOverlayPaint.h"
#include "OverlayKit/MorvekShardField.h"

#include "Assets/Texture2D.h"

#include <cmath>
#include <numbers>

namespace
{
// Holds the smallest field that still has a shared edge, together with the poses and picture
// painted with it. The callbacks read the poses while painting, so a test changes Poses and paints
// again without rebuilding anything.
class OverlayShards : public FOverlayPaintTest
{
protected:
    void SetUp() override
    {
        Field.BuildGrid(1, 1, 0.f, 42, 0);   // two triangles, two shards, four border edges and the diagonal
        ASSERT_EQ(Field.Shards.size(), 2u);
        ASSERT_EQ(Field.Edges.size(), 5u);
        // At 16 x 9 the picture has the shape of the 1920 x 1080 area, so covering it crops
        // nothing and AtRest is a plain scale.
        ASSERT_TRUE(Picture.SetPixels(16, 9, std::vector<FColor>(16 * 9, FColor::White)));
        Poses.assign(2, FMorvekShardPose());
    }

    // The callback captures the fixture and indexes Poses unchecked, so Poses needs an entry for
    // each shard and the callback must not outlive the test.
    FMorvekShardPoseFn PoseOf()
    {
        return [this](int32 Index, const FMorvekShard&) { return Poses[size_t(Index)]; };
    }
    // Gives every edge the same strength, whichever edge is asked about.
    static FMorvekEdgeStrengthFn Edges(float Strength)
    {
        return [Strength](const FMorvekShardEdge&) { return Strength; };
    }
    // Starts from layer 0, so LayerAfter equals the number of layers the call used up.
    void Paint(const FMorvekGlassStyle& Style, float EdgeStrength, const FMorvekOverlayImage* With, FLinearColor Colour = FLinearColor::White)
    {
        FMorvekOverlayPainter Painter = MakePainter(0);
        FMorvekOverlayPaint::PaintShards(Painter, With, Field, Placement, PoseOf(), Edges(EdgeStrength), Style, Colour);
        LayerAfter = Painter.Layer;
    }
    // Where a field point lies when the picture is whole: the placed, fitted picture.
    [[nodiscard]] FVector2f AtRest(const FVector2f& P) const { return FVector2f(1920.f * P.X, 1080.f * P.Y); }

    FMorvekShardField Field;
    FMorvekOverlayImage Picture;
    FMorvekPicturePlacement Placement;
    std::vector<FMorvekShardPose> Poses;
    // The painter's layer after the latest Paint; the edge line and cell cases use their own
    // painters and do not update it.
    int32 LayerAfter = 0;
};

}

TEST_F(OverlayShards, AtRestTheShardsShowThePictureWhole)
{
    Picture.bOpaque = true;
    Paint(FMorvekGlassStyle(), 0.f, &Picture);
    const FSlateDrawElement& Body = Only();
    EXPECT_EQ(LayerAfter, 1);
    EXPECT_EQ(Body.GetBatchKey().Texture, Picture.Texture->GetTextureHandle());
    EXPECT_TRUE(Body.GetBatchKey().bIgnoreTextureAlpha);
    ASSERT_EQ(Body.GetVertices().size(), Field.Indices.size());   // no vertex is shared
    for (size_t I = 0; I < Field.Indices.size(); ++I)
    {
        // Each shard carries its own copies of its corners so that it can move apart from its
        // neighbours, hence one vertex per field index.
        const FVector2f& P = Field.Points[size_t(Field.Indices[I])];
        ExpectNear(ToLocal(Body.GetVertices()[I]), AtRest(P), 1e-2f);
        ExpectNear(Body.GetVertices()[I].UV, P);
        EXPECT_EQ(Body.GetVertices()[I].Color, FColor::White);
    }
}

TEST_F(OverlayShards, EveryPartOfTheLookDrawsInItsOrder)
{
    FMorvekGlassStyle Style;
    // The direction has length 3 on purpose: the style need not supply a unit vector. It points
    // up, as y grows downwards.
    Style.LightDirection = FVector2f(0.f, -3.f);
    Style.EdgeWidth = 3.f;
    Style.LitColour = FLinearColor(1.f, 1.f, 1.f, 0.8f);
    Style.ShadeColour = FLinearColor(0.f, 0.f, 0.2f, 0.6f);
    Style.RimShift = 2.f;
    Style.HighlightStrength = 1.f;
    Style.GlowStrength = 1.f;
    Style.ShadowStrength = 1.f;
    Style.ShadowOffset = FVector2f(0.01f, 0.02f);
    for (FMorvekShardPose& P : Poses)
    {
        P.Lift = 0.5f;
        P.Progress = 1.f;
        P.Tilt = 0.5f;
        // The angle -pi/2 is the direction (0, -1), the same way as the light.
        P.TiltAxis = -std::numbers::pi_v<float> / 2.f;   // facing the light: glints
    }
    Paint(Style, 1.f, &Picture);
    ASSERT_EQ(List.Num(), 6);
    EXPECT_EQ(LayerAfter, 6);
    const FTextureHandle PictureTexture = Picture.Texture->GetTextureHandle();
    const FTextureHandle White = FMorvekOverlayPaint::WhiteBrush()->GetResourceObject();
    struct FExpect { FTextureHandle Texture; EOverlayBlend Blend; };
    const FExpect Order[6] = {{PictureTexture, EOverlayBlend::Alpha},  // body with shadows
                              {White, EOverlayBlend::Premultiplied},   // glints
                              {PictureTexture, EOverlayBlend::Alpha},  // refraction rims
                              {White, EOverlayBlend::Alpha},           // edge bands
                              {White, EOverlayBlend::Premultiplied},   // highlights
                              {White, EOverlayBlend::Premultiplied}};  // glows
    for (size_t I = 0; I < 6; ++I)
    {
        EXPECT_EQ(Elements()[I].GetBatchKey().Texture, Order[I].Texture) << I;
        EXPECT_EQ(Elements()[I].GetBatchKey().Blend, Order[I].Blend) << I;
        // Each pass takes a layer of its own, so the glows on layer 5 end up above the body on
        // layer 0.
        EXPECT_EQ(Elements()[I].GetLayer(), int32(I));
    }
    EXPECT_EQ(Elements()[0].GetVertices().size(), Field.Indices.size() * 3);   // two shadows and the shard
    // Each crack side gets a band: four border edges once, the diagonal from both shards.
    EXPECT_EQ(Elements()[3].GetVertices().size(), size_t(6 * 4));
    for (const FOverlayVertex& V : Elements()[1].GetVertices())
        EXPECT_EQ(V.Color.A, 0);   // additive
}

TEST_F(OverlayShards, HigherShardsDrawLaterAndEqualOnesKeepFieldOrder)
{
    Poses[0].Lift = 0.2f;
    // The differing opacities mark the shards: alpha 127 is shard 0 and 255 is shard 1. Every
    // shard has three vertices, so V[0] belongs to the first one drawn and V[3] to the second.
    Poses[0].Alpha = 0.5f;
    Poses[1].Lift = 0.1f;
    Paint(FMorvekGlassStyle(), 0.f, &Picture);
    const auto& V = Only().GetVertices();
    ASSERT_EQ(V.size(), 6u);
    EXPECT_EQ(V[0].Color.A, 255);   // shard 1 (lift 0.1) first
    EXPECT_EQ(V[3].Color.A, 127);

    List.Reset();
    Poses[1].Lift = 0.2f;
    Paint(FMorvekGlassStyle(), 0.f, &Picture);
    EXPECT_EQ(Only().GetVertices()[0].Color.A, 127);   // equal lifts: field order
}

TEST_F(OverlayShards, ShadowsNeedMoreThanALittleLift)
{
    FMorvekGlassStyle Style;
    Style.ShadowStrength = 1.f;
    struct FCase { float Lift; size_t Copies; };
    // The limit itself casts no shadow: at 0.03 there is just the shard, while just above it two
    // shadow copies are added, making three.
    for (const FCase C : {FCase{0.03f, 1}, FCase{0.031f, 3}})
    {
        List.Reset();
        for (FMorvekShardPose& P : Poses)
        {
            P.Lift = C.Lift;
            P.Progress = 1.f;
        }
        Paint(Style, 0.f, &Picture);
        EXPECT_EQ(Only().GetVertices().size(), Field.Indices.size() * C.Copies) << C.Lift;
    }
}

TEST_F(OverlayShards, TiltForeshortensAtMostByAThird)
{
    // Measures the horizontal extent of shard 0 alone; shard 1 is made fully transparent so that
    // it adds no vertices.
    const auto Width = [&](float Tilt, float Progress) {
        List.Reset();
        Poses.assign(2, FMorvekShardPose());
        Poses[0].Tilt = Tilt;
        Poses[0].Progress = Progress;
        Poses[1].Alpha = 0.f;
        Paint(FMorvekGlassStyle(), 0.f, &Picture);
        // The limits start inverted so that the first vertex sets both.
        float MinX = 1e9f, MaxX = -1e9f;
        for (const FOverlayVertex& V : Only().GetVertices())
        {
            MinX = FMath::Min(MinX, ToLocal(V).X);
            MaxX = FMath::Max(MaxX, ToLocal(V).X);
        }
        return MaxX - MinX;
    };
    const float Flat = Width(0.f, 1.f);
    // A full tilt takes off 0.32 of the width, so 1920 would shrink to 1305.6. A tilt of 2 is held
    // at 1 and gives the same result.
    EXPECT_NEAR(Width(1.f, 1.f), Flat * 0.68f, 0.05f);
    EXPECT_NEAR(Width(2.f, 1.f), Width(1.f, 1.f), 1e-3f);
    EXPECT_NEAR(Width(1.f, 0.001f), Flat, 1e-3f);   // Tilt x Progress of 0.001: none
}

TEST_F(OverlayShards, NothingAtAllWhenNoShardIsVisible)
{
    FMorvekGlassStyle Style;
    Style.EdgeWidth = 3.f;
    Style.LitColour = FLinearColor::White;
    Style.ShadeColour = FLinearColor::White;
    // One shard is hidden by its opacity and the other by its scale, so either alone must be
    // enough to drop the shard and its edges.
    Poses[0].Alpha = 0.002f;
    Poses[1].Scale = 0.f;
    Paint(Style, 1.f, &Picture);
    EXPECT_EQ(List.Num(), 0);

    Poses.assign(2, FMorvekShardPose());
    // The list is not reset here, since the final count must still be zero after both the nearly
    // transparent colour and the image without a texture.
    Paint(Style, 1.f, &Picture, FLinearColor(1.f, 1.f, 1.f, 0.002f));
    FMorvekOverlayImage Empty;
    Paint(Style, 1.f, &Empty);
    EXPECT_EQ(List.Num(), 0);
}

TEST_F(OverlayShards, WithoutAPictureShardsAreSolidAndHaveNoRims)
{
    FMorvekGlassStyle Style;
    Style.EdgeWidth = 3.f;
    // A rim shift is set, yet no rim pass may appear, because rims are drawn with the picture's
    // texture.
    Style.RimShift = 4.f;
    Style.LitColour = FLinearColor::White;
    Paint(Style, 1.f, nullptr, FLinearColor(0.f, 0.f, 0.f, 1.f));
    ASSERT_EQ(List.Num(), 2);   // body and bands
    const FTextureHandle White = FMorvekOverlayPaint::WhiteBrush()->GetResourceObject();
    EXPECT_EQ(Elements()[0].GetBatchKey().Texture, White);
    EXPECT_EQ(Elements()[1].GetBatchKey().Texture, White);
    for (const FOverlayVertex& V : Elements()[0].GetVertices())
        EXPECT_EQ(V.Color, FColor(0, 0, 0, 255));
    // Without a picture the field spans a 16:9 picture fitted to the area.
    ExpectNear(ToLocal(Elements()[0].GetVertices()[0]), FVector2f(0.f, 0.f), 1e-2f);
}

TEST_F(OverlayShards, EdgesShorterThanAPixelAndWeakEdgesDrawNothing)
{
    FMorvekGlassStyle Style;
    Style.EdgeWidth = 3.f;
    Style.LitColour = FLinearColor::White;
    Style.ShadeColour = FLinearColor::White;
    // Edges this weak are skipped while the body is still painted, so the single element is the
    // body.
    Paint(Style, 0.002f, &Picture);
    EXPECT_EQ(List.Num(), 1);   // body only

    List.Reset();
    // The width comes to 1920 * 0.0001 = 0.192 of a pixel, so no edge can reach a whole pixel.
    Placement.Scale = 0.0001f;   // the whole picture within a fraction of a pixel
    Paint(Style, 1.f, &Picture);
    EXPECT_EQ(List.Num(), 1);
}

TEST_F(OverlayShards, EdgeLinesAreDrawnOnceAtRestAndOncePerShardWhenMoving)
{
    // Counts lines as four vertices each and returns 0 when nothing was painted, as there is then
    // no element to read.
    const auto LinesDrawn = [&](const FLinearColor& Colour) {
        List.Reset();
        FMorvekOverlayPainter Painter = MakePainter(0);
        Painter.PaintShardEdges(Field, Placement, FVector2f(16.f, 9.f), PoseOf(), Edges(1.f), Colour, 2.f, true);
        return List.Num() == 0 ? 0 : int32(List.GetDrawElements()[0].GetVertices().size() / 4);
    };
    EXPECT_EQ(LinesDrawn(FLinearColor::White), 5);   // four border edges and the diagonal
    // Just past the point where a pose counts as moved; 0.9e-4 below still counts as rest, so the
    // shared diagonal is drawn once again.
    Poses[1].Angle = 1.1e-4f;
    EXPECT_EQ(LinesDrawn(FLinearColor::White), 6);   // the diagonal under both poses
    EXPECT_EQ(List.GetDrawElements()[0].GetBatchKey().Blend, EOverlayBlend::Premultiplied);
    Poses[1].Angle = 0.9e-4f;
    EXPECT_EQ(LinesDrawn(FLinearColor::White), 5);

    // Hidden shards draw no edges of their own, visible ones still do.
    Poses.assign(2, FMorvekShardPose());
    Poses[1].Alpha = 0.f;
    // Shard 0 is moved so that its edges are drawn under its own pose; a triangle has only some of
    // the field's five edges.
    Poses[0].Offset = FVector2f(0.1f, 0.f);
    const int32 Drawn = LinesDrawn(FLinearColor::White);
    EXPECT_GT(Drawn, 0);
    EXPECT_LT(Drawn, 5);
    EXPECT_EQ(LinesDrawn(FLinearColor(1.f, 1.f, 1.f, 0.002f)), 0);
}

TEST_F(OverlayShards, FlatCellsMoveTurnAndScaleAboutTheirCentres)
{
    Poses[0].Offset = FVector2f(0.1f, 0.f);
    Poses[1].Scale = 0.5f;
    FMorvekOverlayPainter Painter = MakePainter(0);
    FMorvekOverlayPaint::PaintShardCells(Painter, &Picture, Field, Placement, PoseOf(), FLinearColor(1.f, 1.f, 1.f, 0.5f), true);
    const FSlateDrawElement& E = Only();
    EXPECT_EQ(E.GetBatchKey().Blend, EOverlayBlend::Premultiplied);
    ASSERT_EQ(E.GetVertices().size(), 6u);
    for (size_t I = 0; I < 6; ++I)
    {
        const size_t S = I / 3;
        const FVector2f& P = Field.Points[size_t(Field.Indices[I])];
        const FVector2f& O = Field.Shards[S].Centre;
        // An offset is a fraction of the picture, so 0.1 moves shard 0 by 0.1 * 1920 = 192. Shard
        // 1 shrinks towards its own centre, not the picture's.
        const FVector2f Expected = S == 0 ? AtRest(P) + FVector2f(192.f, 0.f) : AtRest(O) + (AtRest(P) - AtRest(O)) * 0.5f;
        ExpectNear(ToLocal(E.GetVertices()[I]), Expected, 1e-2f);
        // Texture coordinates stay at the resting point whatever the pose, so each cell carries
        // its piece of the picture along.
        ExpectNear(E.GetVertices()[I].UV, P);
        EXPECT_EQ(E.GetVertices()[I].Color, FColor(188, 188, 188, 0));
    }
}
