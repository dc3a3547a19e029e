// The water sheet drawn offscreen with one wave front on it: the material lifts the sheet where
// the front stands, so a point on the front's raised surface is drawn while the flat sheet would
// leave it empty, and a point above the wave stays empty. Skipped without GL.

#include "Support/OffscreenShot.h"

#include "Core/Math/Matrix.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/ViewMatrices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int32 Width = 240;
constexpr int32 Height = 180;

bool Drawn(const FImage& Shot, const FImage& Empty, const FVector2D& P)
{
    const int32 X = int32(P.X);
    const int32 Y = int32(P.Y);
    if (X < 0 || Y < 0 || X >= Width || Y >= Height)
        return false;
    const FImagePixel A = Shot.GetPixel(X, Y);
    const FImagePixel B = Empty.GetPixel(X, Y);
    return std::abs(int32(A.R) - int32(B.R)) + std::abs(int32(A.G) - int32(B.G)) + std::abs(int32(A.B) - int32(B.B)) > 30;
}
}

TEST(ArenaWaterSheet, TheSheetStandsUpWhereAFrontIs)
{
    FRenderer Renderer;
    if (!StartOffscreenRenderer(Renderer, Width, Height))
        GTEST_SKIP() << "no OpenGL context available";
    const FMaterialDefinition* Definition = FMaterialRegistry::Get().Find("/Game/MorvekDemo/Art/Arena/Materials/M_MorvekArena_WaterSheet");
    ASSERT_NE(Definition, nullptr);
    auto Material = FMaterialInstance::Create(Definition);
    Material->SetVectorParameterValue("ScatterColor", FLinearColor(0.6f, 0.8f, 1.0f, 1.0f));
    Material->SetVectorParameterValue("DeepColor", FLinearColor(0.6f, 0.8f, 1.0f, 1.0f));
    FPrimitiveDesc Desc;
    Desc.Mesh = FMeshRegistry::Get().Find("/Game/MorvekDemo/Art/Arena/Meshes/SM_MorvekArena_WaterSheet");
    ASSERT_TRUE(Desc.Mesh);
    Desc.LocalToWorld = FMatrix::MakeScale(FVector(66.0, 66.0, 1.0));
    Desc.Materials = {Material};
    Renderer.GetScene().AddPrimitive(Desc);

    // Seen from the side and a little above, looking past the front's crest.
    FSceneView View;
    View.Location = FVector(-700.0, -6000.0, 600.0);
    View.Rotation = (FVector(-330.0, 0.0, 230.0) - View.Location).Rotation();
    View.FOV = 50.0f;
    const double Time = 2.0;
    const FImage Empty = RenderShot(Renderer, &View, false, nullptr, Time);
    // A 300 cm front started at 0 s: at 2 s its face is at x = 2 * 1500 - 3200 - 60 = -260 and the
    // water behind it stands about 250 cm high at x = -330.
    Material->SetVectorParameterValue("Front0", FLinearColor(0.0f, 300.0f, 0.0f, 1000.0f));
    const FImage Shot = RenderShot(Renderer, &View, false, nullptr, Time);

    const FViewMatrices Matrices = ViewMatrices::Compute(View, Width, Height);
    FVector2D OnCrest, AboveWave;
    ASSERT_TRUE(ViewMatrices::ProjectWorldToScreen(Matrices, Width, Height, FVector(-330.0, 0.0, 230.0), OnCrest));
    ASSERT_TRUE(ViewMatrices::ProjectWorldToScreen(Matrices, Width, Height, FVector(-330.0, 0.0, 600.0), AboveWave));
    EXPECT_TRUE(Drawn(Shot, Empty, OnCrest)) << "the front's raised water at pixel " << OnCrest.X << ", " << OnCrest.Y;
    EXPECT_FALSE(Drawn(Shot, Empty, AboveWave)) << "above the wave at pixel " << AboveWave.X << ", " << AboveWave.Y;
}
