// The claw arm drawn offscreen in a slam pose: the material bends the mesh by the same rule as the
// hazards' GetClawArmPoint, so the arm's axis points fall on drawn pixels and points well beyond
// its thickness do not (skipped without GL); and the arm's draw sphere holds the bent mesh.

#include "Arena/MorvekClawArmShape.h"
#include "Support/ArenaTestWorld.h"
#include "Support/OffscreenShot.h"

#include "Assets/StaticMesh.h"
#include "Core/Math/RotationMatrix.h"
#include "Core/Math/Transform.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshData.h"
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

// The arm's draw sphere (culling and the lamp pick) must hold every vertex the material's bend
// places, at the poses the fight uses and at the bend's extremes; each vertex here is placed by
// the bend's rule, in the mapping the material gets.
TEST_F(ArenaClawBend, TheDrawSphereHoldsEveryBentVertex)
{
    MakeArena();
    const int32 Arm = 0;
    FMorvekClawArm& A = Hazards->Arms[size_t(Arm)];
    ASSERT_TRUE(A.Mesh);
    const FMeshData& Mesh = *A.Mesh->GetStaticMesh()->GetMeshData();
    const FMorvekClawMath::FMeshMapping Map = Hazards->ClawMeshMapping();
    auto Bent = [&](const FMorvekClawPose& Pose) {
        FMorvekClawPose P = Pose;
        for (FMorvekClawJoint& J : P.Joints)
            J.Radius = std::max(J.Radius, 1.0);   // as the material gets it
        return P;
    };
    auto Extreme = [&](double Angle, double Radius) {
        FMorvekClawPose P = Hazards->IdlePose(Arm, 0.0f);
        for (FMorvekClawJoint& J : P.Joints)
        {
            J.Angle = Angle;
            J.Radius = Radius;
        }
        return P;
    };
    const struct
    {
        const char* Name;
        FMorvekClawPose Pose;
    } Cases[] = {
        {"sunk", Hazards->SunkPose(Arm)},
        {"idle", Hazards->IdlePose(Arm, 1.3f)},
        {"raised", Hazards->RaisedPose(Arm, 40.0f)},
        {"slam near the base", Hazards->SlamPose(Arm, FVector2D(A.BaseX * 0.6, A.BaseY * 0.6), 150.0f, 0.785f, 870.0f)},
        {"slam across the deck", Hazards->SlamPose(Arm, FVector2D(-A.BaseX, -A.BaseY), 150.0f, 1.2f, 870.0f)},
        {"every joint bent +3 rad, sharp", Extreme(3.0, 1.0)},
        {"every joint bent -3 rad, wide", Extreme(-3.0, 900.0)},
    };
    for (const auto& Case : Cases)
    {
        A.Pose = Case.Pose;
        Hazards->ApplyClawArmPose(Arm);
        ASSERT_TRUE(A.Mesh->bDrawSphere) << Case.Name;
        const FMorvekClawPose Pose = Bent(Case.Pose);
        int32 Outside = 0;
        double Worst = 0.0;
        for (const FVector3f& V : Mesh.Positions)
        {
            const FVector P = FMorvekClawMath::ArmPoint(A.BaseX, A.BaseY, Pose, (Map.BaseAlong - double(V.Z)) * Map.AlongScale,
                                                        double(V.Y) * Map.CrossScale, double(V.X) * Map.CrossScale);
            const double Beyond = (P - A.Mesh->DrawSphereCentre).Size() - A.Mesh->DrawSphereRadius;
            Worst = std::max(Worst, Beyond);
            Outside += Beyond > 0.0 ? 1 : 0;
        }
        EXPECT_EQ(Outside, 0) << Case.Name << ": the farthest vertex lies " << Worst << " cm outside";
        // Tight enough to leave out lamps: no more than the bent arm's own size needs.
        EXPECT_LT(A.Mesh->DrawSphereRadius, 0.5 * Hazards->Tuning.Claws.ArmLengthCm + 600.0) << Case.Name;
    }
}
