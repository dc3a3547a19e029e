// The claw arm drawn offscreen in a slam pose: the material bends the mesh by the same rule as the
// hazards' GetClawArmPoint, so the arm's axis points fall on drawn pixels and points well beyond
// its thickness do not. Skipped without GL.

#include "Arena/MorvekClawArmShape.h"
#include "Support/ArenaTestWorld.h"
#include "Support/OffscreenShot.h"

#include "Core/Math/RotationMatrix.h"
#include "Core/Math/Transform.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/ViewMatrices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using ArenaClawBend = FArenaTestWorld;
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

TEST_F(ArenaClawBend, TheDrawnArmFollowsTheComputedBend)
{
    MakeArena();
    const int32 Arm = 0;
    const FMorvekArenaClawTuning& C = Hazards->Tuning.Claws;
    const FMorvekClawPose Pose = Hazards->SlamPose(Arm, FVector2D(-600.0, -300.0), 150.0f, 0.785f, 870.0f);

    FRenderer Renderer;
    if (!StartOffscreenRenderer(Renderer, Width, Height))
        GTEST_SKIP() << "no OpenGL context available";

    const FMaterialDefinition* Definition = FMaterialRegistry::Get().Find("/Game/MorvekDemo/Art/Arena/Materials/M_MorvekArena_ClawArm");
    ASSERT_NE(Definition, nullptr);
    auto Material = FMaterialInstance::Create(Definition);
    static const char* Bends[4] = {"Bend0", "Bend1", "Bend2", "Bend3"};
    for (int32 J = 0; J < 4; ++J)
        Material->SetVectorParameterValue(Bends[J], FLinearColor(float(Pose.Joints[size_t(J)].At), float(Pose.Joints[size_t(J)].Angle),
                                                                 float(std::max(Pose.Joints[size_t(J)].Radius, 1.0)), 1.0f));
    Material->SetVectorParameterValue("Dim", FLinearColor(float(FMorvekClawArmShape::BaseAlong), float(C.ArmLengthCm * 0.010518565), C.CrossScale, 1.0f));
    // One flat bright colour: the warning glow, no rims or gold.
    Material->SetScalarParameterValue("Warn", 1.0f);
    Material->SetScalarParameterValue("RimGlow", 0.0f);
    Material->SetScalarParameterValue("GoldGlow", 0.0f);

    const FMorvekClawArm& A = Hazards->Arms[size_t(Arm)];
    const double Q = Pose.Yaw * UE_PI / 180.0;
    const FVector Along(std::cos(Q), std::sin(Q), 0.0);
    const FVector Across(std::sin(Q), -std::cos(Q), 0.0);
    const FQuat Rotation = FRotationMatrix::MakeFromZX(FVector(0.0, 0.0, -1.0), Along).ToQuat();
    FPrimitiveDesc Desc;
    Desc.Mesh = FMeshRegistry::Get().Find("/Game/MorvekDemo/Art/Arena/claw_arm/SM_MorvekArena_ClawArm");
    ASSERT_TRUE(Desc.Mesh);
    Desc.LocalToWorld = FTransform(Rotation, FVector(A.BaseX, A.BaseY, Pose.BaseZ)).ToMatrixWithScale();
    Desc.BoundsScale = 140.0f;
    Desc.Materials = {Material, Material};

    // From the side of the arm's bend plane, far enough to see all of it.
    const FVector Middle = Hazards->GetClawArmPoint(Arm, Pose, 0.5f * C.ArmLengthCm);
    FSceneView View;
    View.Location = Middle - Across * 9000.0;
    View.Rotation = Across.Rotation();
    View.FOV = 60.0f;
    const FImage Empty = RenderShot(Renderer, &View, false);
    const FPrimitiveHandle Handle = Renderer.GetScene().AddPrimitive(Desc);
    const FImage Shot = RenderShot(Renderer, &View, false);
    Renderer.GetScene().RemovePrimitive(Handle);

    const FViewMatrices Matrices = ViewMatrices::Compute(View, Width, Height);
    int32 Checked = 0;
    for (float S = 800.0f; S <= C.ArmLengthCm - 200.0f; S += 400.0f)
    {
        FVector2D Pixel;
        ASSERT_TRUE(ViewMatrices::ProjectWorldToScreen(Matrices, Width, Height, Hazards->GetClawArmPoint(Arm, Pose, S), Pixel));
        EXPECT_TRUE(Drawn(Shot, Empty, Pixel)) << "axis point at " << S << " cm, pixel " << Pixel.X << ", " << Pixel.Y;
        for (float Off : {-520.0f, 520.0f})
        {
            FVector2D Beyond;
            ASSERT_TRUE(ViewMatrices::ProjectWorldToScreen(Matrices, Width, Height, Hazards->GetClawArmPoint(Arm, Pose, S, 0.0f, Off), Beyond));
            EXPECT_FALSE(Drawn(Shot, Empty, Beyond)) << "beyond the arm at " << S << " cm, off " << Off;
        }
        ++Checked;
    }
    EXPECT_GE(Checked, 10);
}
