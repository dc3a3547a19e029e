// The credits' four-dimensional objects: the solids, the meshes written once at setup, the 4D
// turn and projection, the fade-in with the shift, and updates that only move and recolour.

#include "Credits/MorvekCreditsHyper.h"
#include "Credits/MorvekCreditsScene.h"
#include "Credits/MorvekHyperMeshWriter.h"

#include "Support/MorvekSceneRun.h"

#include "Framework/Components/DynamicMeshComponent.h"
#include "Render/MeshData.h"

#include <cmath>
#include <limits>

TEST(CreditsHyperSolids, EdgesAndFacesOfTheFourSolids)
{
    struct FCase
    {
        EMorvekHyperShape Shape;
        size_t Vertices, Edges, Faces;
    };
    for (const FCase& C : {FCase{EMorvekHyperShape::Tesseract, 16, 32, 24}, FCase{EMorvekHyperShape::Cell16, 8, 24, 32},
                           FCase{EMorvekHyperShape::Cell24, 24, 96, 96}, FCase{EMorvekHyperShape::Duoprism, 64, 128, 64},
                           FCase{EMorvekHyperShape::HopfBands, 64, 128, 64}})
    {
        const FMorvekHyperSolid& Solid = GetHyperSolid(C.Shape);
        EXPECT_EQ(Solid.Vertices.size(), C.Vertices) << int32(C.Shape);
        EXPECT_EQ(Solid.Edges.size(), C.Edges) << int32(C.Shape);
        EXPECT_EQ(Solid.Faces.size(), C.Faces) << int32(C.Shape);
        for (const auto& V : Solid.Vertices)
            EXPECT_NEAR(V[0] * V[0] + V[1] * V[1] + V[2] * V[2] + V[3] * V[3], 1.0, 1e-9) << "on the unit 3-sphere";
    }
    EXPECT_EQ(&GetHyperSolid(EMorvekHyperShape::Tesseract), &GetHyperSolid(EMorvekHyperShape::Tesseract)) << "built once";
}

namespace
{
class CreditsHyper : public FMorvekSceneRun
{
protected:
    AMorvekCreditsHyper* OpenHyper()
    {
        Open("?Scene=Credits");
        Step();
        AMorvekCreditsScene* Credits = Scene<AMorvekCreditsScene>();
        return Credits ? Credits->Hyper.Get() : nullptr;
    }
};
}

TEST_F(CreditsHyper, SetupWritesEachMeshOnceAndHidesIt)
{
    AMorvekCreditsHyper* Hyper = OpenHyper();
    ASSERT_NE(Hyper, nullptr);
    ASSERT_EQ(Hyper->Entries.size(), 5u);
    ASSERT_EQ(Hyper->Meshes.size(), 5u);
    const int32 Expected[] = {432, 4290, 1176, 328, 1600};   // in the objects' order
    int32 Triangles = 0;
    for (size_t I = 0; I < 5; ++I)
    {
        EXPECT_EQ(Hyper->Entries[I].VertexCount, Expected[I]) << I;
        ASSERT_NE(Hyper->Meshes[I].Get(), nullptr);
        EXPECT_EQ(Hyper->Meshes[I]->GetMesh().GetNumVertices(), Expected[I]);
        EXPECT_EQ(Hyper->Meshes[I]->GetMesh().Colors.size(), size_t(Expected[I]));
        EXPECT_FALSE(Hyper->Meshes[I]->IsVisible()) << "hidden in the side view";
        Triangles += Hyper->Meshes[I]->GetMesh().GetNumTriangles();
    }
    EXPECT_EQ(Hyper->TriangleCount, Triangles);
    // The 24-cell stands beyond the end of the credits path.
    EXPECT_GT(Hyper->Entries[2].Location.X, Scene<AMorvekCreditsScene>()->EndX);
    EXPECT_FLOAT_EQ(Hyper->Reveal, 0.0f);

    const int32 Before = Hyper->Entries[0].VertexCount;
    Hyper->Setup(FVector::ZeroVector, 1000.0f);
    EXPECT_EQ(Hyper->Entries.size(), 5u) << "a second setup does nothing";
    EXPECT_EQ(Hyper->Entries[0].VertexCount, Before);
}

TEST_F(CreditsHyper, TheTesseractsCornerAtTimeZeroProjectsFromWHalf)
{
    AMorvekCreditsHyper* Hyper = OpenHyper();
    ASSERT_NE(Hyper, nullptr);
    FMorvekHyperView View;
    View.Eye = FVector(0.0, -5000.0, 0.0);
    View.Time = 0.0f;   // object 0's phase is 0: alpha 0, beta 1.1, gamma 0
    FMeshData Mesh;
    ASSERT_EQ(Hyper->BuildObjectMesh(0, Mesh, true, View), 432);

    // Vertex 15 is (0.5, 0.5, 0.5, 0.5); its node's centre follows 32 edges (8 each) and 24 faces.
    const double B = 1.1, S = 1.55 / 1.05;
    const FVector Local(0.5 * S, (0.5 * std::cos(B) - 0.5 * std::sin(B)) * S, (0.5 * std::sin(B) + 0.5 * std::cos(B)) * S);
    const FMorvekHyperEntry& Entry = Hyper->Entries[0];
    const FVector Expected = Entry.Location + Entry.Rotation.RotateVector(Local) * double(Hyper->Objects[0].Radius);
    const FVector Node(Mesh.Positions[size_t(32 * 8 + 24 * 4 + 15 * 5)]);
    EXPECT_LT(FVector::Dist(Node, Expected), 0.5);

    // An eye set too close in W is held at 1.3.
    FMeshData Low, Floor;
    Hyper->EyeW = 0.2f;
    Hyper->BuildObjectMesh(0, Low, true, View);
    Hyper->EyeW = 1.3f;
    Hyper->BuildObjectMesh(0, Floor, true, View);
    ASSERT_EQ(Low.Positions.size(), Floor.Positions.size());
    for (size_t I = 0; I < Low.Positions.size(); ++I)
        ASSERT_EQ(Low.Positions[I], Floor.Positions[I]);
}

TEST_F(CreditsHyper, RevealFollowsTheShiftBlendAboveShowFrom)
{
    AMorvekCreditsHyper* Hyper = OpenHyper();
    ASSERT_NE(Hyper, nullptr);
    struct FCase
    {
        float Blend, Reveal;
    };
    for (const FCase& C : {FCase{0.0f, 0.0f}, FCase{0.5f, 0.0f}, FCase{0.75f, 0.5f}, FCase{1.0f, 1.0f}})
        EXPECT_NEAR(Hyper->RevealForBlend(C.Blend), C.Reveal, 1e-6) << C.Blend;

    // In the side view the objects stay hidden and nothing is rewritten.
    Step(5);
    EXPECT_EQ(Hyper->UpdatedCount, 0);
    for (const auto& Mesh : Hyper->Meshes)
        EXPECT_FALSE(Mesh->IsVisible());
}

TEST_F(CreditsHyper, UpdatesKeepTheTopologyAndSkipNonFinitePoints)
{
    AMorvekCreditsHyper* Hyper = OpenHyper();
    ASSERT_NE(Hyper, nullptr);
    FMorvekHyperView View;
    View.Eye = FVector(0.0, -3000.0, 500.0);
    View.Time = 3.0f;
    View.Reveal = 0.6f;
    for (int32 I = 0; I < 5; ++I)
    {
        FMeshData& Mesh = Hyper->Meshes[size_t(I)]->GetMesh();
        const std::vector<uint32> Indices = Mesh.Indices;
        const std::vector<FVector3f> Before = Mesh.Positions;
        EXPECT_EQ(Hyper->BuildObjectMesh(I, Mesh, false, View), Hyper->Entries[size_t(I)].VertexCount);
        EXPECT_EQ(Mesh.Indices, Indices) << I;
        EXPECT_EQ(Mesh.GetNumVertices(), Hyper->Entries[size_t(I)].VertexCount);
        EXPECT_NE(Mesh.Positions, Before) << "the object turned";
    }

    // An object whose centre is not finite keeps its last positions.
    FMeshData& Mesh = Hyper->Meshes[0]->GetMesh();
    const std::vector<FVector3f> Before = Mesh.Positions;
    Hyper->Entries[0].Location = FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0);
    View.Time = 9.0f;
    Hyper->BuildObjectMesh(0, Mesh, false, View);
    EXPECT_EQ(Mesh.Positions, Before);

    // A mesh whose vertex count no longer matches its entry is left alone.
    Hyper->Entries[1].VertexCount += 1;
    const std::vector<FVector3f> Band = Hyper->Meshes[1]->GetMesh().Positions;
    Hyper->UpdateMeshes(View, 90.0f, FVector(0.0, 1.0, 0.0), true);
    EXPECT_EQ(Hyper->Meshes[1]->GetMesh().Positions, Band);
    EXPECT_EQ(Hyper->UpdatedCount, 4) << "every object whose count matches";
}

TEST_F(CreditsHyper, OnlyObjectsInTheViewConeAreRewritten)
{
    AMorvekCreditsHyper* Hyper = OpenHyper();
    ASSERT_NE(Hyper, nullptr);
    // An object whose sphere holds the eye is always rewritten, whichever way the camera looks.
    FMorvekHyperView View;
    View.Eye = Hyper->Entries[0].Location;
    EXPECT_GE(Hyper->UpdateMeshes(View, 20.0f, FVector(0.0, 0.0, 1.0)), 1);
    // Far below everything and looking down, nothing is in view.
    View.Eye = FVector(0.0, 0.0, -1.0e6);
    EXPECT_EQ(Hyper->UpdateMeshes(View, 10.0f, FVector(0.0, 0.0, -1.0)), 0);
}
