// GPU skinning against the CPU's: a two-bone column bent at its middle drawn as a skinned
// primitive must cover the same pixels, in the same colours, as the CPU-posed copy drawn static.
// Skipped when no GL context can be made.

#include "Render/BasicShapes.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/MeshSkinning.h"
#include "Render/Renderer.h"

#include "Core/Math/Transform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
constexpr int32 Width = 240;
constexpr int32 Height = 240;

// The basic cube stretched into a 200 cm column; the upper half follows bone 1 (blended across
// the middle), the lower half bone 0.
FMeshData MakeColumn()
{
    FMeshData Mesh = *FMeshRegistry::Get().Find(BasicShapes::CubePath);
    for (FVector3f& P : Mesh.Positions)
        P = FVector3f(P.X * 0.4f, P.Y * 0.4f, P.Z * 2.0f);
    for (const FVector3f& P : Mesh.Positions)
    {
        FSkinInfluence Influence;
        const float Up = P.Z > 0.0f ? 0.8f : 0.1f;
        Influence.Bones[0] = 0;
        Influence.Bones[1] = 1;
        Influence.Weights[0] = 1.0f - Up;
        Influence.Weights[1] = Up;
        Mesh.Skin.push_back(Influence);
    }
    Mesh.ComputeBounds();
    return Mesh;
}

// Bone 1 turned 50 degrees about X around the column's middle and lifted 10 cm.
std::vector<FMatrix> MakePalette()
{
    const FTransform ToPivot(FQuat::Identity, FVector(0, 0, 0));
    const FTransform Turn(FQuat(FVector(1, 0, 0), 50.0 * 3.14159265358979 / 180.0), FVector(0, 0, 10));
    return {FMatrix::Identity, (ToPivot * Turn).ToMatrixWithScale()};
}

class SkinnedMeshRenderTest : public testing::Test
{
protected:
    FRenderer Renderer;

    void SetUp() override
    {
        FRenderInitParams Params;
        Params.Mode = ERenderMode::Offscreen;
        Params.ResX = Width;
        Params.ResY = Height;
        if (!Renderer.Init(Params) || Renderer.IsNullRender())
            GTEST_SKIP() << "no OpenGL context available";
        FLightDesc Sun;
        Sun.Type = ELightType::Directional;
        Sun.Direction = FVector(0.6, 0.3, -0.75).GetSafeNormal();
        Sun.Intensity = 5.0f;
        Renderer.GetScene().AddLight(Sun);
    }

    FImage Shoot()
    {
        FSceneView View;
        View.FOV = 90.0f;
        FImage Shot;
        FScreenshotRequest Request;
        Request.OnCaptured = [&Shot](int32 W, int32 H, const std::vector<FColor>& Pixels) {
            Shot = FImage(W, H);
            std::memcpy(Shot.Pixels.data(), Pixels.data(), Pixels.size() * 4);
        };
        Renderer.RequestScreenshot(std::move(Request));
        Renderer.RenderFrame(&View);
        return Shot;
    }

    FPrimitiveHandle Add(EPrimitiveKind Kind, std::shared_ptr<const FMeshData> Mesh)
    {
        auto Material = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Engine/BasicShapes/BasicShapeMaterial"));
        Material->SetVectorParameterValue("Color", FLinearColor(0.9f, 0.5f, 0.1f, 1.0f));
        FPrimitiveDesc Desc;
        Desc.Kind = Kind;
        Desc.Mesh = std::move(Mesh);
        Desc.LocalToWorld = FTransform(FQuat::Identity, FVector(400, 0, 0)).ToMatrixWithScale();
        Desc.Materials = {Material};
        Desc.BoundsScale = 2.0f;
        return Renderer.GetScene().AddPrimitive(Desc);
    }
};
}

TEST_F(SkinnedMeshRenderTest, GpuSkinningMatchesTheCpuPose)
{
    const auto Column = std::make_shared<const FMeshData>(MakeColumn());
    const std::vector<FMatrix> Palette = MakePalette();

    const FPrimitiveHandle Skinned = Add(EPrimitiveKind::SkinnedMesh, Column);
    ASSERT_TRUE(Renderer.GetScene().SetBonePalette(Skinned, Palette));
    const FImage Gpu = Shoot();
    // Drawn in colour and in the sun's shadow map, each with the two-bone palette.
    const FRenderStats& Stats = Renderer.GetLastFrame().Stats;
    EXPECT_GE(Stats.SkinnedDraws, 1);
    EXPECT_EQ(Stats.SkinnedBones, 2 * Stats.SkinnedDraws);
    Renderer.GetScene().RemovePrimitive(Skinned);

    Add(EPrimitiveKind::StaticMesh, std::make_shared<const FMeshData>(MeshSkinning::SkinMesh(*Column, Palette)));
    const FImage Cpu = Shoot();

    ASSERT_EQ(Gpu.Width, Cpu.Width);
    int32 Covered = 0, Different = 0;
    for (int32 Y = 0; Y < Height; ++Y)
        for (int32 X = 0; X < Width; ++X)
        {
            const FImagePixel A = Gpu.GetPixel(X, Y), B = Cpu.GetPixel(X, Y);
            if (B.R > 20)
                ++Covered;
            if (std::abs(A.R - B.R) > 12 || std::abs(A.G - B.G) > 12 || std::abs(A.B - B.B) > 12)
                ++Different;
        }
    EXPECT_GT(Covered, 300);
    // Edge pixels may round differently; the shapes themselves agree.
    EXPECT_LT(Different, Covered / 50);

    // The bend shows: the upper half leans toward -Y (screen left), so the column is not symmetric.
    int32 Left = 0, Right = 0;
    for (int32 Y = 0; Y < Height / 2; ++Y)
        for (int32 X = 0; X < Width; ++X)
            if (Cpu.GetPixel(X, Y).R > 20)
                (X < Width / 2 ? Left : Right) += 1;
    EXPECT_NE(Left, Right);
}

TEST_F(SkinnedMeshRenderTest, EmptyPaletteDrawsTheRestPose)
{
    const auto Column = std::make_shared<const FMeshData>(MakeColumn());
    const FPrimitiveHandle Skinned = Add(EPrimitiveKind::SkinnedMesh, Column);
    const FImage Rest = Shoot();
    Renderer.GetScene().RemovePrimitive(Skinned);
    FMeshData Plain = *Column;
    Plain.Skin.clear();
    Add(EPrimitiveKind::StaticMesh, std::make_shared<const FMeshData>(Plain));
    const FImage Static = Shoot();
    int32 Different = 0;
    for (int32 Y = 0; Y < Height; ++Y)
        for (int32 X = 0; X < Width; ++X)
            if (std::abs(Rest.GetPixel(X, Y).R - Static.GetPixel(X, Y).R) > 12)
                ++Different;
    EXPECT_LT(Different, 20);
}
