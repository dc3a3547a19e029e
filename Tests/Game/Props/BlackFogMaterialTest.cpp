// The axe moment's black fog drawn offscreen over two blocks, a near one left of the view and a
// far one right of it: the fog wall goes by scene depth, the kept circle round the axe and the
// crack let the picture through, and outside the colour circle it is grey. Skipped when no GL
// context can be made.
#include "Core/Math/Transform.h"
#include "Support/OffscreenShot.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/Renderer.h"

#include <gtest/gtest.h>

namespace
{
constexpr int32 Width = 320;
constexpr int32 Height = 180;
// Where the blocks land with the camera at the origin looking along +X (90 degrees across).
const FVector NearBlock(300.0, -120.0, 0.0);
const FVector FarBlock(1500.0, 400.0, 0.0);
constexpr int32 NearX = 96, FarX = 203, MidY = 90;

class BlackFogMaterialTest : public testing::Test
{
protected:
    FRenderer Renderer;

    void SetUp() override
    {
        if (!StartOffscreenRenderer(Renderer, Width, Height))
            GTEST_SKIP() << "no OpenGL context available";
        AddBlock(NearBlock, 0.6, FLinearColor(1.0f, 0.15f, 0.1f, 1.0f));
        AddBlock(FarBlock, 3.0, FLinearColor(0.1f, 0.3f, 1.0f, 1.0f));
        FLightDesc Sun;
        Sun.Type = ELightType::Directional;
        Sun.Direction = FVector(0.6, 0.3, -0.75).GetSafeNormal();
        Sun.Intensity = 5.0f;
        Renderer.GetScene().AddLight(Sun);
    }

    void AddBlock(const FVector& At, double Scale, const FLinearColor& Colour)
    {
        auto Material = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Engine/BasicShapes/BasicShapeMaterial"));
        Material->SetVectorParameterValue("Color", Colour);
        FPrimitiveDesc Desc;
        Desc.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Cube");
        Desc.LocalToWorld = FTransform(FQuat::Identity, At, FVector(Scale, Scale, Scale)).ToMatrixWithScale();
        Desc.Materials = {std::move(Material)};
        Renderer.GetScene().AddPrimitive(Desc);
    }

    // A fog with its wall at 800 cm, no veil, no crack, and the axe far off to the side.
    static std::shared_ptr<FMaterialInstance> Fog()
    {
        const FMaterialDefinition* Definition = FMaterialRegistry::Get().Find("/Game/MorvekDemo/Art/VFX/M_Morvek_BlackFog");
        EXPECT_NE(Definition, nullptr);
        auto M = FMaterialInstance::Create(Definition);
        M->SetScalarParameterValue("Wall", 800.0f);
        M->SetScalarParameterValue("WallSoft", 50.0f);
        M->SetScalarParameterValue("Density", 1.0f);
        M->SetScalarParameterValue("Veil", 0.0f);
        M->SetScalarParameterValue("Glow", 0.0f);
        M->SetScalarParameterValue("Saturation", 1.0f);
        const FLinearColor Aside(0.0f, -5000.0f, 0.0f, 0.0f);
        M->SetVectorParameterValue("AxePos", Aside);
        M->SetVectorParameterValue("AxeBase", Aside);
        M->SetVectorParameterValue("AxeTip", Aside);
        return M;
    }

    FImage Shoot(const std::shared_ptr<FMaterialInstance>& Fog)
    {
        FSceneView View;
        if (Fog)
            View.PostProcess.WeightedBlendables = {{Fog, 1.0f}};
        return RenderShot(Renderer, &View, false);
    }

    static int32 Brightness(const FImage& Shot, int32 X, int32 Y)
    {
        const FImagePixel P = Shot.GetPixel(X, Y);
        return P.R + P.G + P.B;
    }
};
}

TEST_F(BlackFogMaterialTest, TheWallDrownsWhatIsFarAndKeepsWhatIsNear)
{
    const FImage Plain = Shoot(nullptr);
    ASSERT_GT(Brightness(Plain, NearX, MidY), 60);
    ASSERT_GT(Brightness(Plain, FarX, MidY), 60);

    const FImage Fogged = Shoot(Fog());
    EXPECT_LT(Brightness(Fogged, FarX, MidY), 8) << "past the wall: black";
    EXPECT_GT(Brightness(Fogged, NearX, MidY), Brightness(Plain, NearX, MidY) * 9 / 10) << "inside the wall: as it was";

    // The wall pushed past the far block lets it through; no density, nothing is drowned.
    auto Deep = Fog();
    Deep->SetScalarParameterValue("Wall", 3000.0f);
    EXPECT_GT(Brightness(Shoot(Deep), FarX, MidY), 60);
    auto Thin = Fog();
    Thin->SetScalarParameterValue("Density", 0.0f);
    EXPECT_GT(Brightness(Shoot(Thin), FarX, MidY), 60);
}

TEST_F(BlackFogMaterialTest, TheAxeCircleAndTheCrackShowThroughTheFog)
{
    // The kept circle round the axe, in world centimetres.
    auto Kept = Fog();
    const FLinearColor OnFar(float(FarBlock.X - 150.0), float(FarBlock.Y), float(FarBlock.Z), 0.0f);
    Kept->SetVectorParameterValue("AxePos", OnFar);
    Kept->SetVectorParameterValue("AxeBase", OnFar);
    Kept->SetVectorParameterValue("AxeTip", OnFar);
    Kept->SetScalarParameterValue("KeepRadius", 142.6f);
    EXPECT_GT(Brightness(Shoot(Kept), FarX, MidY), 60);

    // A crack through the far block's place on screen, straight down.
    auto Cracked = Fog();
    Cracked->SetVectorParameterValue("CrackCenter", FLinearColor(float(FarX) / Width, 0.5f, 0.0f, 0.0f));
    Cracked->SetVectorParameterValue("CrackDir", FLinearColor(0.0f, 1.0f, 0.0f, 0.0f));
    Cracked->SetScalarParameterValue("CrackOpen", 2.0f);
    Cracked->SetScalarParameterValue("CrackReach", 1.0f);
    const FImage Shot = Shoot(Cracked);
    EXPECT_GT(Brightness(Shot, FarX, MidY), 60);
    EXPECT_LT(Brightness(Shot, FarX + 40, MidY), 8) << "beside the crack the fog holds";
}

TEST_F(BlackFogMaterialTest, OutsideTheColourCircleThePictureIsGrey)
{
    auto Grey = Fog();
    Grey->SetScalarParameterValue("Wall", 3000.0f);
    Grey->SetScalarParameterValue("Saturation", 0.0f);
    const FImagePixel P = Shoot(Grey).GetPixel(NearX, MidY);
    EXPECT_GT(P.R, 10);
    EXPECT_LE(std::abs(P.R - P.G) + std::abs(P.G - P.B), 6) << int(P.R) << " " << int(P.G) << " " << int(P.B);

    // Inside the circle round the axe the colour stays.
    const FLinearColor OnNear(float(NearBlock.X), float(NearBlock.Y), float(NearBlock.Z), 0.0f);
    Grey->SetVectorParameterValue("AxePos", OnNear);
    Grey->SetScalarParameterValue("ColourRadius", 300.0f);
    const FImagePixel Q = Shoot(Grey).GetPixel(NearX, MidY);
    EXPECT_GT(int(Q.R), int(Q.B) + 30);
}

TEST_F(BlackFogMaterialTest, TheCracksGlowThinsWithTheFog)
{
    // A glowing crack down the middle of the view; the fog's wall far off, so the fog itself
    // drowns nothing and only its glow can change the picture.
    auto Glowing = [](float Density) {
        auto M = Fog();
        M->SetScalarParameterValue("Wall", 3000.0f);
        M->SetScalarParameterValue("Density", Density);
        M->SetScalarParameterValue("Glow", 2.0f);
        M->SetVectorParameterValue("CrackCenter", FLinearColor(0.5f, 0.5f, 0.0f, 0.0f));
        M->SetVectorParameterValue("CrackDir", FLinearColor(0.0f, 1.0f, 0.0f, 0.0f));
        M->SetScalarParameterValue("CrackOpen", 0.2f);
        M->SetScalarParameterValue("CrackReach", 1.0f);
        return M;
    };
    const FImage Plain = Shoot(nullptr);
    const FImage Dense = Shoot(Glowing(1.0f));
    const FImage Cleared = Shoot(Glowing(0.0f));
    int32 Glowed = 0, Lingered = 0;
    for (int32 Dx : {-12, -6, 6, 12})
        for (int32 Y : {40, MidY, 140})
        {
            const int32 X = Width / 2 + Dx;
            Glowed += Brightness(Dense, X, Y) > Brightness(Plain, X, Y) + 30;
            Lingered += Brightness(Cleared, X, Y) > Brightness(Plain, X, Y) + 6;
        }
    EXPECT_GT(Glowed, 6) << "the halo shows while the fog stands";
    EXPECT_EQ(Lingered, 0) << "no halo over the cleared picture";
}
