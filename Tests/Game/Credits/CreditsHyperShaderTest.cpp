// The four-dimensional objects' material drawn offscreen: it compiles, glows with the vertex
// colour, and the alpha byte (the square root of the brightness) dims it to nothing. Skipped
// when no GL context can be made.

#include "Credits/MorvekCreditsHyper.h"

#include "Image/Image.h"
#include "Support/OffscreenShot.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/Renderer.h"

#include "Core/Math/Transform.h"

#include <gtest/gtest.h>

namespace
{
constexpr int32 Width = 96;
constexpr int32 Height = 72;

// The centre pixel of a plane filling the view, its vertices all of Colour, in the hyper material.
FImagePixel DrawCard(FRenderer& Renderer, const FColor& Colour, float Intensity)
{
    const FMaterialDefinition* Definition = FMaterialRegistry::Get().Find("/Game/MorvekDemo/Art/Credits/M_MorvekCredits_Hyper");
    EXPECT_NE(Definition, nullptr);
    if (!Definition)
        return {};
    auto Material = FMaterialInstance::Create(Definition);
    Material->SetScalarParameterValue("Intensity", Intensity);
    auto Mesh = std::make_shared<FMeshData>(*FMeshRegistry::Get().Find("/Engine/BasicShapes/Plane"));
    Mesh->Colors.assign(Mesh->Positions.size(), Colour);
    FPrimitiveDesc Desc;
    Desc.Mesh = Mesh;
    Desc.LocalToWorld = FTransform(FRotator(90.0, 0.0, 0.0).Quaternion(), FVector(200, 0, 0), FVector(4, 4, 1)).ToMatrixWithScale();
    Desc.Materials = {Material};
    const FPrimitiveHandle Card = Renderer.GetScene().AddPrimitive(Desc);
    const FSceneView View;
    const FImage Shot = RenderShot(Renderer, &View, false);
    Renderer.GetScene().RemovePrimitive(Card);
    return Shot.GetPixel(Width / 2, Height / 2);
}
}

TEST(CreditsHyperShader, GlowsInTheVertexColourDimmedByItsAlpha)
{
    FRenderer Renderer;
    if (!StartOffscreenRenderer(Renderer, Width, Height))
        GTEST_SKIP() << "no OpenGL context available";
    const FImagePixel Bright = DrawCard(Renderer, FColor(255, 140, 20, 255), 1.0f);
    EXPECT_GT(Bright.R, 150);
    EXPECT_GT(Bright.R, Bright.B + 60) << "amber stays amber";
    const FImagePixel Dark = DrawCard(Renderer, FColor(255, 140, 20, 0), 1.0f);
    EXPECT_LT(Dark.R, 20) << "zero brightness adds nothing";
    const FImagePixel Off = DrawCard(Renderer, FColor(255, 140, 20, 255), 0.0f);
    EXPECT_LT(Off.R, 20) << "an intensity of 0 adds nothing";
}
