// The packaged sea drawn offscreen: the grid is registered, and its wave and glitter shaders
// build and draw the water, whose look follows the colour parameters. Skipped without GL.

#include "Image/Image.h"
#include "Support/OffscreenShot.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/Renderer.h"

#include "Core/Math/Transform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr int32 Width = 96;
constexpr int32 Height = 64;

FImage Shoot(FRenderer& Renderer, const FSceneView& View)
{
    return RenderShot(Renderer, &View, false);
}

int32 Blue(const FImage& Image)
{
    int32 Sum = 0;
    for (int32 Y = Height / 2; Y < Height; Y += 4)
        for (int32 X = 0; X < Width; X += 4)
            Sum += int32(Image.GetPixel(X, Y).B) - int32(Image.GetPixel(X, Y).R);
    return Sum;
}
}

TEST(PropWaterSeaShader, SeaGridDrawsWavesInItsColours)
{
    const auto Grid = FMeshRegistry::Get().Find("/Game/MorvekDemo/Art/Arena/Meshes/SM_MorvekArena_SeaGrid.SM_MorvekArena_SeaGrid");
    ASSERT_NE(Grid, nullptr);
    EXPECT_EQ(Grid->GetNumVertices(), 257 * 257);
    EXPECT_NEAR(Grid->Bounds.BoxExtent.X, 200000.0, 1.0);
    const FMaterialDefinition* Sea = FMaterialRegistry::Get().Find("/Game/MorvekDemo/Art/Arena/Materials/M_MorvekArena_Sea");
    ASSERT_NE(Sea, nullptr);
    ASSERT_NE(Sea->VertexSource.find("MaterialVertex"), FString::npos);

    FRenderer Renderer;
    if (!StartOffscreenRenderer(Renderer, Width, Height))
        GTEST_SKIP() << "no OpenGL context available";

    // Looking out over the water from 6 m up: the lower half of the picture is sea.
    FSceneView View;
    View.Location = FVector(0, 0, 600);
    View.Rotation = FRotator(-20, 0, 0);
    const FImage Empty = Shoot(Renderer, View);

    auto Material = FMaterialInstance::Create(Sea);
    Material->SetVectorParameterValue("DeepColor", FLinearColor(0.0f, 0.02f, 0.3f, 1.0f));
    Material->SetVectorParameterValue("ScatterColor", FLinearColor(0.0f, 0.1f, 0.6f, 1.0f));
    Material->SetScalarParameterValue("Glitter", 0.0f);
    FPrimitiveDesc Desc;
    Desc.Mesh = Grid;
    Desc.Materials = {Material};
    const FPrimitiveHandle Handle = Renderer.GetScene().AddPrimitive(Desc);
    const FImage Calm = Shoot(Renderer, View);
    EXPECT_GT(Blue(Calm), Blue(Empty) + 200) << "the sea shader builds and draws blue water";

    // Waves change the picture: the same view over a rough sea differs from the calm one.
    Material->SetScalarParameterValue("Amp", 0.0f);
    const FImage Flat = Shoot(Renderer, View);
    Material->SetScalarParameterValue("Amp", 2.0f);
    const FImage Rough = Shoot(Renderer, View);
    int32 Changed = 0;
    for (int32 Y = Height / 2; Y < Height; ++Y)
        for (int32 X = 0; X < Width; ++X)
            Changed += Flat.GetPixel(X, Y).B != Rough.GetPixel(X, Y).B ? 1 : 0;
    EXPECT_GT(Changed, Width * Height / 20);
    Renderer.GetScene().RemovePrimitive(Handle);
}
