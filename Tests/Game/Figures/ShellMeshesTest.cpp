// The boss's shell plate and its flaw as built at start-up: sound meshes of the size the shell's
// layout and the seam target expect, facing out, shaded by the shell material, and only the flaw
// glowing.

#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct FShellMesh
{
    const char* Path;
    FVector Size;   // cm: X deep (at most), Y wide, Z tall
    bool bGlows;    // some of it glows (vertex alpha)
    FVector2D Probe; // a point of its plain face: Y in X, Z in Y
};
const FShellMesh ShellMeshes[] = {
    {"/Game/MorvekDemo/Art/Figures/SM_MorvekShellTile", FVector(100.0, 256.0, 142.0), false, FVector2D(60.0, 40.0)},
    {"/Game/MorvekDemo/Art/Figures/SM_MorvekShellFlaw", FVector(25.0, 110.0, 150.0), true, FVector2D(35.0, -50.0)},
};

bool IsFinite(const FVector3f& V)
{
    return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}
}

TEST(ShellMeshes, PlateAndFlawAreSoundSizedAndFaceOut)
{
    for (const FShellMesh& Case : ShellMeshes)
    {
        SCOPED_TRACE(Case.Path);
        const std::shared_ptr<const FMeshData> Mesh = FMeshRegistry::Get().Find(Case.Path);
        ASSERT_NE(Mesh, nullptr);
        EXPECT_TRUE(Mesh->IsValid());
        ASSERT_EQ(Mesh->Normals.size(), Mesh->Positions.size());
        ASSERT_EQ(Mesh->Colors.size(), Mesh->Positions.size());
        int32 Glowing = 0;
        for (size_t I = 0; I < Mesh->Positions.size(); ++I)
        {
            ASSERT_TRUE(IsFinite(Mesh->Positions[I])) << "vertex " << I;
            ASSERT_TRUE(IsFinite(Mesh->Normals[I])) << "vertex " << I;
            const FVector3f& N = Mesh->Normals[I];
            EXPECT_NEAR(N.X * N.X + N.Y * N.Y + N.Z * N.Z, 1.0f, 1e-3f) << "vertex " << I;
            Glowing += Mesh->Colors[I].A > 0 ? 1 : 0;
        }
        EXPECT_EQ(Glowing > 0, Case.bGlows);

        const FVector Size = Mesh->Bounds.BoxExtent * 2.0;
        EXPECT_LE(Size.X, Case.Size.X);
        EXPECT_NEAR(Size.Y, Case.Size.Y, 0.05 * Case.Size.Y);
        EXPECT_NEAR(Size.Z, Case.Size.Z, 0.05 * Case.Size.Z);

        // Every triangle is wound as its vertex normals face (the renderer's front faces wind
        // against the edge cross product), and at a point of its face the mesh looks out along +X.
        int32 Miswound = 0;
        for (size_t T = 0; T + 2 < Mesh->Indices.size(); T += 3)
        {
            const FVector3f& A = Mesh->Positions[Mesh->Indices[T]];
            const FVector3f& B = Mesh->Positions[Mesh->Indices[T + 1]];
            const FVector3f& C = Mesh->Positions[Mesh->Indices[T + 2]];
            const FVector3f E1(B.X - A.X, B.Y - A.Y, B.Z - A.Z), E2(C.X - A.X, C.Y - A.Y, C.Z - A.Z);
            const FVector3f Cross(E1.Y * E2.Z - E1.Z * E2.Y, E1.Z * E2.X - E1.X * E2.Z, E1.X * E2.Y - E1.Y * E2.X);
            float Facing = 0.0f;
            for (size_t K = 0; K < 3; ++K)
            {
                const FVector3f& N = Mesh->Normals[Mesh->Indices[T + K]];
                Facing += Cross.X * N.X + Cross.Y * N.Y + Cross.Z * N.Z;
            }
            Miswound += Facing > 0.0f ? 1 : 0;
        }
        EXPECT_EQ(Miswound, 0);
        int32 Face = -1;
        for (size_t I = 0; I < Mesh->Positions.size(); ++I)
        {
            const FVector3f& P = Mesh->Positions[I];
            if (std::abs(P.Y - Case.Probe.X) < 4.0 && std::abs(P.Z - Case.Probe.Y) < 4.0 && (Face < 0 || P.X > Mesh->Positions[Face].X))
                Face = int32(I);
        }
        ASSERT_GE(Face, 0);
        EXPECT_GT(Mesh->Normals[Face].X, 0.7f);

        const FMaterialDefinition* Material = FMaterialRegistry::Get().Find(Mesh->MaterialPath);
        ASSERT_NE(Material, nullptr) << Mesh->MaterialPath;
        EXPECT_EQ(Material->ShadingModel, EMaterialShadingModel::Lit);
        EXPECT_NE(Material->FindParameter("Glow", EMaterialParameterType::Scalar), nullptr);
    }
}
