/*
 * Checks the meshes built in code for the basic shapes, and the registry that finds meshes by
 * path. The shape tests run once per table row, calling the row's builder and inspecting bounds,
 * sections, winding, normals and UVs; separate tests cover what is particular to the plane, cube
 * and cone. The registry tests follow a mesh from registration through lookup, release and
 * rebuilding, with counters inside the builders showing when one really runs. Most of them share
 * the registry that Get() returns, and whatever they register outlives the test, so each uses
 * paths of its own.
 */
#include "Render/BasicShapes.h"
#include "Render/MeshRegistry.h"

#include "../Support/GlibcHeap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct FShapeCase
{
    const char* Name;
    FMeshData (*Build)();
    std::string_view Path;
    // Half the size on each axis, so 50 stands for a shape 100 across.
    FVector Extent;
    // Distance from the pivot to the farthest vertex: a cube corner is at sqrt 3 * 50 = 86.6, a
    // cylinder or cone rim at sqrt 2 * 50 = 70.7.
    double Radius;
    // False for a flat sheet, which has no inside, so the outward test needs another rule for it.
    bool bClosed;
};

const FShapeCase ShapeCases[] = {
    {"Cube", &BasicShapes::MakeCube, BasicShapes::CubePath, FVector(50, 50, 50), std::sqrt(3.0) * 50.0, true},
    {"Sphere", &BasicShapes::MakeSphere, BasicShapes::SpherePath, FVector(50, 50, 50), 50.0, true},
    {"Cylinder", &BasicShapes::MakeCylinder, BasicShapes::CylinderPath, FVector(50, 50, 50), std::sqrt(2.0) * 50.0, true},
    {"Cone", &BasicShapes::MakeCone, BasicShapes::ConePath, FVector(50, 50, 50), std::sqrt(2.0) * 50.0, true},
    {"Plane", &BasicShapes::MakePlane, BasicShapes::PlanePath, FVector(50, 50, 0), std::sqrt(2.0) * 50.0, false},
};

class BasicShapeTest : public testing::TestWithParam<FShapeCase>
{
};

// The renderer's front faces: the component cross product of the edges points against the
// outward normal (see BasicShapes.cpp).
FVector FrontNormal(const FVector3f& A, const FVector3f& B, const FVector3f& C)
{
    const FVector E1 = FVector(B) - FVector(A), E2 = FVector(C) - FVector(A);
    // For A at the origin, B at (1, 0, 0) and C at (0, 1, 0) the cross product is (0, 0, 1), so
    // the front faces (0, 0, -1). A triangle without area gives a zero vector, which callers can
    // detect by its length.
    return -(E1 ^ E2).GetSafeNormal();
}
}

TEST_P(BasicShapeTest, BoundsArePivotCentredAndSized)
{
    const FShapeCase& Case = GetParam();
    const FMeshData Mesh = Case.Build();
    ASSERT_TRUE(Mesh.IsValid());
    EXPECT_NEAR(Mesh.Bounds.Origin.X, 0.0, 1e-4);
    EXPECT_NEAR(Mesh.Bounds.Origin.Y, 0.0, 1e-4);
    EXPECT_NEAR(Mesh.Bounds.Origin.Z, 0.0, 1e-4);
    EXPECT_NEAR(Mesh.Bounds.BoxExtent.X, Case.Extent.X, 1e-3);
    EXPECT_NEAR(Mesh.Bounds.BoxExtent.Y, Case.Extent.Y, 1e-3);
    EXPECT_NEAR(Mesh.Bounds.BoxExtent.Z, Case.Extent.Z, 1e-3);
    EXPECT_NEAR(Mesh.Bounds.SphereRadius, Case.Radius, 1e-2);
    // The builder itself names the mesh after its path, before any registry is involved.
    EXPECT_EQ(Mesh.Name, FName(Case.Path));
}

TEST_P(BasicShapeTest, OneMaterialSlotCoveringAllTriangles)
{
    const FMeshData Mesh = GetParam().Build();
    ASSERT_EQ(Mesh.SlotNames.size(), 1u);
    EXPECT_EQ(Mesh.SlotNames[0], FName("Material"));
    ASSERT_EQ(Mesh.Sections.size(), 1u);
    // One section spanning all the indices means that a single material reaches every triangle.
    EXPECT_EQ(Mesh.Sections[0].NumIndices, Mesh.Indices.size());
    EXPECT_GT(Mesh.GetNumTriangles(), 0);
}

TEST_P(BasicShapeTest, NormalsAreUnitAndFacesPointOutward)
{
    const FShapeCase& Case = GetParam();
    const FMeshData Mesh = Case.Build();
    ASSERT_EQ(Mesh.Normals.size(), Mesh.Positions.size());
    for (const FVector3f& N : Mesh.Normals)
        EXPECT_NEAR(FVector(N).Size(), 1.0, 1e-4);
    for (size_t I = 0; I < Mesh.Indices.size(); I += 3)
    {
        const FVector3f &A = Mesh.Positions[Mesh.Indices[I]], &B = Mesh.Positions[Mesh.Indices[I + 1]],
                        &C = Mesh.Positions[Mesh.Indices[I + 2]];
        const FVector Face = FrontNormal(A, B, C);
        // A proper normal has length 1 and a collapsed triangle gives 0, so 0.5 separates the two.
        // It stops the test, since the direction checks below mean nothing without a normal.
        ASSERT_GT(Face.Size(), 0.5) << "degenerate triangle " << I / 3;
        const FVector Centroid = (FVector(A) + FVector(B) + FVector(C)) / 3.0;
        if (Case.bClosed)
        {
            // Works because these shapes are convex and hold the origin inside: the line from the
            // origin to a face's centre then leaves through that face, and an outward normal must
            // agree with it.
            EXPECT_GT(Face | Centroid, 0.0) << Case.Name << " triangle " << I / 3 << " faces inward";
        }
        else
        {
            // The plane passes through the origin, so the product used for closed shapes would be
            // 0 here; its faces must simply point up.
            EXPECT_GT(Face.Z, 0.99) << "plane triangle " << I / 3;
        }
        // Smooth shading lets a vertex normal lean away from the face, so only the same general
        // side is required, not equality.
        for (int32 K = 0; K < 3; ++K)
            EXPECT_GT(Face | FVector(Mesh.Normals[Mesh.Indices[I + K]]), 0.0) << Case.Name << " vertex normal against face";
    }
}

TEST_P(BasicShapeTest, UVsStayInTheUnitSquare)
{
    const FMeshData Mesh = GetParam().Build();
    ASSERT_EQ(Mesh.UVs.size(), Mesh.Positions.size());
    for (const FVector2f& UV : Mesh.UVs)
    {
        EXPECT_GE(UV.X, 0.0f);
        EXPECT_LE(UV.X, 1.0f);
        EXPECT_GE(UV.Y, 0.0f);
        EXPECT_LE(UV.Y, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, BasicShapeTest, testing::ValuesIn(ShapeCases),
                         [](const testing::TestParamInfo<FShapeCase>& Info) { return std::string(Info.param.Name); });

TEST(BasicShapes, PlaneUVFollowsXAndY)
{
    // A card whose Y axis points down shows its texture upright: V grows with Y, U with X.
    const FMeshData Plane = BasicShapes::MakePlane();
    for (size_t I = 0; I < Plane.Positions.size(); ++I)
    {
        EXPECT_FLOAT_EQ(Plane.Positions[I].Z, 0.0f);
        // The plane runs from -50 to 50, so X = -50 gives U = 0, X = 0 gives 0.5 and X = 50 gives
        // 1.
        EXPECT_NEAR(Plane.UVs[I].X, (Plane.Positions[I].X + 50.0f) / 100.0f, 1e-6);
        EXPECT_NEAR(Plane.UVs[I].Y, (Plane.Positions[I].Y + 50.0f) / 100.0f, 1e-6);
        EXPECT_FLOAT_EQ(Plane.Normals[I].Z, 1.0f);
    }
}

TEST(BasicShapes, CubeSideFacesReadUnmirroredFromOutside)
{
    // Seen from outside a side face, with Z up, the viewer's right is normal x up in this
    // left-handed world (Y is right of X): U grows that way and V grows downward.
    const FMeshData Cube = BasicShapes::MakeCube();
    int32 SideVertices = 0;
    for (size_t I = 0; I < Cube.Positions.size(); ++I)
    {
        const FVector N(Cube.Normals[I]);
        // Leaves out the top and bottom faces, for which up along Z gives no sideways direction.
        if (std::abs(N.Z) > 0.5)
            continue;
        ++SideVertices;
        // For the +X face this is (1, 0, 0) ^ (0, 0, 1) = (0, -1, 0). Its corner at (50, -50, 50)
        // is then at the right and top, so U = (50 + 50) / 100 = 1 and V = 0.
        const FVector Right = N ^ FVector(0.0, 0.0, 1.0);
        const FVector P(Cube.Positions[I]);
        SCOPED_TRACE(testing::Message() << "normal " << N.X << "," << N.Y << " at " << P.X << "," << P.Y << "," << P.Z);
        EXPECT_NEAR(Cube.UVs[I].X, (FVector::DotProduct(P, Right) + 50.0) / 100.0, 1e-6);
        EXPECT_NEAR(Cube.UVs[I].Y, (50.0 - P.Z) / 100.0, 1e-6);
    }
    // Four side faces with four vertices each. The count also proves that the loop did not skip
    // everything, and that faces do not share corners, which would mix their normals and UVs.
    EXPECT_EQ(SideVertices, 16);
}

TEST(BasicShapes, ConeApexIsUpAndBaseDown)
{
    const FMeshData Cone = BasicShapes::MakeCone();
    float MaxZ = -1e9f, MinZ = 1e9f;
    for (const FVector3f& P : Cone.Positions)
    {
        MaxZ = std::max(MaxZ, P.Z);
        MinZ = std::min(MinZ, P.Z);
        // Anything within 1 of the top has to lie on the axis, so a cone cut off flat or built
        // upside down fails here.
        if (P.Z > 49.0f)
        {
            EXPECT_NEAR(std::hypot(P.X, P.Y), 0.0f, 1e-4);   // only the apex is at the top
        }
    }
    EXPECT_FLOAT_EQ(MaxZ, 50.0f);
    EXPECT_FLOAT_EQ(MinZ, -50.0f);
}

TEST(MeshRegistry, FindsBasicShapesByEitherPathForm)
{
    FMeshRegistry& Registry = FMeshRegistry::Get();
    const auto Cube = Registry.Find("/Engine/BasicShapes/Cube");
    ASSERT_NE(Cube, nullptr);
    // Comparing pointers shows that the doubled name and other letter cases lead to the one stored
    // mesh, not to equal copies.
    EXPECT_EQ(Registry.Find("/Engine/BasicShapes/Cube.Cube"), Cube);
    EXPECT_EQ(Registry.Find("/engine/basicshapes/CUBE"), Cube);
    EXPECT_NE(Registry.Find("/Engine/BasicShapes/Plane.Plane"), nullptr);
    EXPECT_EQ(Registry.Find("/Engine/BasicShapes/Torus"), nullptr);
    EXPECT_EQ(Registry.Find(""), nullptr);
}

TEST(MeshRegistry, HoldsEveryBasicShapeBeforeAnyoneAsks)
{
    // The shapes live for the run; made by the first scene to ask, they would stay in the pages that
    // scene's freed blocks leave.
    if (!MorvekTest::bGlibcHeap)
        GTEST_SKIP() << "reads glibc's heap figures";
    struct FCase
    {
        std::string_view Path;
        FMeshData (*Make)();
    };
    const FCase Cases[] = {{BasicShapes::CubePath, &BasicShapes::MakeCube},
                           {BasicShapes::SpherePath, &BasicShapes::MakeSphere},
                           {BasicShapes::CylinderPath, &BasicShapes::MakeCylinder},
                           {BasicShapes::ConePath, &BasicShapes::MakeCone},
                           {BasicShapes::PlanePath, &BasicShapes::MakePlane}};
    for (const FCase& C : Cases)
    {
        // A new registry for each shape, so an earlier lookup cannot have prepared this one. It is
        // constructed before the first heap reading, which keeps its own memory out of the figure.
        FMeshRegistry Registry;
        const int64_t Before = MorvekTest::HeapInUse();
        const std::shared_ptr<const FMeshData> Shape = Registry.Find(C.Path);
        const int64_t Grown = MorvekTest::HeapInUse() - Before;
        ASSERT_NE(Shape, nullptr) << C.Path;
        // Leaves room for small allocations made by the lookup itself.
        EXPECT_LT(Grown, 1024) << C.Path << ": its first request built it, " << Grown << " bytes";
        // Make is called only after both heap readings, so the mesh built for comparison does not
        // count as growth.
        EXPECT_EQ(Shape->Positions.size(), C.Make().Positions.size()) << C.Path;
        EXPECT_EQ(Registry.Find(C.Path), Shape) << C.Path;
    }
}

TEST(MeshRegistry, RefusesInvalidMeshes)
{
    auto Bad = std::make_shared<FMeshData>();
    Bad->Positions = {FVector3f(0, 0, 0), FVector3f(1, 0, 0)};
    // Two vertices allow indices 0 and 1 only. Register has to return false and also leave the
    // path unknown.
    Bad->Indices = {0, 1, 2};   // index 2 does not exist
    EXPECT_FALSE(FMeshRegistry::Get().Register("/Game/Test/Bad", Bad));
    EXPECT_EQ(FMeshRegistry::Get().Find("/Game/Test/Bad"), nullptr);

    auto Good = std::make_shared<FMeshData>(BasicShapes::MakeCube());
    EXPECT_TRUE(FMeshRegistry::Get().Register("/Game/Test/Box.Box", Good));
    const auto Found = FMeshRegistry::Get().Find("/Game/Test/Box");
    ASSERT_NE(Found, nullptr);
    // The cube's builder had named it after its own path; registering renames it to the new one,
    // without the part after the dot.
    EXPECT_EQ(Found->Name, FName("/Game/Test/Box"));
}

// A mesh built in code is built at its first Find and only then, once, under its path's name; a
// builder that gives a bad mesh is refused as Register refuses one.
TEST(MeshRegistry, BuildsARegisteredBuilderMeshOnlyAtItsFirstFind)
{
    FMeshRegistry& Registry = FMeshRegistry::Get();
    int32 Builds = 0;
    // The counter is captured by reference, so the test sees each run of the builder as it
    // happens.
    Registry.RegisterBuilder("/Game/Test/LateBox.LateBox", [&Builds] {
        ++Builds;
        return std::make_shared<FMeshData>(BasicShapes::MakeCube());
    });
    EXPECT_EQ(Builds, 0) << "built at registration";
    const auto Found = Registry.Find("/game/test/LATEBOX");
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->Name, FName("/Game/Test/LateBox"));
    EXPECT_EQ(Found->Positions.size(), BasicShapes::MakeCube().Positions.size());
    // Found still holds the mesh, which is why this lookup need not build again and the count
    // stays at 1.
    EXPECT_EQ(Registry.Find("/Game/Test/LateBox.LateBox"), Found);
    EXPECT_EQ(Builds, 1);

    int32 BadBuilds = 0;
    Registry.RegisterBuilder("/Game/Test/LateBad", [&BadBuilds] {
        ++BadBuilds;
        auto Bad = std::make_shared<FMeshData>();
        Bad->Positions = {FVector3f(0, 0, 0)};
        // One vertex but indices up to 2, so the mesh is invalid. The refusal has to be
        // remembered: two lookups, one build.
        Bad->Indices = {0, 1, 2};
        return Bad;
    });
    EXPECT_EQ(Registry.Find("/Game/Test/LateBad"), nullptr);
    EXPECT_EQ(Registry.Find("/Game/Test/LateBad"), nullptr);
    EXPECT_EQ(BadBuilds, 1) << "a refused builder is tried again at every Find";
}

// The registry does not keep what a builder made: the mesh goes with its last holder and the next
// Find builds it again, while a holder keeps every Find on the one mesh.
TEST(MeshRegistry, ABuilderMeshGoesWithItsLastHolderAndIsBuiltAgain)
{
    FMeshRegistry& Registry = FMeshRegistry::Get();
    int32 Builds = 0;
    Registry.RegisterBuilder("/Game/Test/DroppedBox", [&Builds] {
        ++Builds;
        return std::make_shared<FMeshData>(BasicShapes::MakeCube());
    });
    // The pointer Find returns is a temporary that dies at the end of this statement. The weak
    // pointer watches the mesh without keeping it, so it expires at once unless the registry holds
    // a reference.
    std::weak_ptr<const FMeshData> First = Registry.Find("/Game/Test/DroppedBox");
    EXPECT_TRUE(First.expired()) << "the registry still holds the mesh nobody else does";
    const auto Held = Registry.Find("/Game/Test/DroppedBox");
    ASSERT_NE(Held, nullptr);
    // One build for the dropped mesh and one for the mesh now held.
    EXPECT_EQ(Builds, 2);
    EXPECT_EQ(Held->Name, FName("/Game/Test/DroppedBox"));
    EXPECT_EQ(Registry.Find("/game/test/droppedbox.DroppedBox"), Held);
    EXPECT_EQ(Builds, 2) << "built again while held";
    EXPECT_TRUE(Registry.IsBuiltOnDemand("/Game/Test/DroppedBox"));
    EXPECT_FALSE(Registry.IsBuiltOnDemand("/Engine/BasicShapes/Cube"));
}

// A builder's mesh gives back its streams (the renderer's buffers hold them) and reads the same
// again once its builder makes them anew; meshes the registry did not build, or whose vertices
// are moved on the CPU, keep theirs.
TEST(MeshRegistry, ABuilderMeshGivesBackItsStreamsAndReadsTheSameOnceRestored)
{
    FMeshRegistry& Registry = FMeshRegistry::Get();
    int32 Builds = 0;
    Registry.RegisterBuilder("/Game/Test/GivenBackSphere", [&Builds] {
        ++Builds;
        return std::make_shared<FMeshData>(BasicShapes::MakeSphere());
    });
    const auto Mesh = Registry.Find("/Game/Test/GivenBackSphere");
    ASSERT_NE(Mesh, nullptr);
    // A full copy, taken while the streams are present; a reference would show the emptied mesh
    // and compare it with itself.
    const FMeshData Before = *Mesh;

    ASSERT_TRUE(Registry.GiveBackStreams(*Mesh));
    EXPECT_TRUE(Mesh->bStreamsGivenBack);
    // Capacity is checked rather than size, because a cleared vector has size 0 and can still own
    // its memory.
    EXPECT_EQ(Mesh->Positions.capacity() + Mesh->Normals.capacity() + Mesh->UVs.capacity() + Mesh->Colors.capacity() +
                  Mesh->Indices.capacity(),
              0u)
        << "the streams' blocks are still held";
    // The counts, sections and bounds must survive without the streams, so they cannot be worked
    // out from the emptied arrays.
    EXPECT_EQ(Mesh->GetNumVertices(), Before.GetNumVertices());
    EXPECT_EQ(Mesh->GetNumTriangles(), Before.GetNumTriangles());
    EXPECT_EQ(Mesh->Sections.size(), Before.Sections.size());
    EXPECT_EQ(Mesh->Bounds.SphereRadius, Before.Bounds.SphereRadius);
    EXPECT_EQ(Registry.Find("/Game/Test/GivenBackSphere"), Mesh) << "Find while held gives the same mesh";
    EXPECT_EQ(Builds, 1);

    ASSERT_TRUE(Registry.RestoreStreams(*Mesh));
    EXPECT_EQ(Builds, 2);
    EXPECT_FALSE(Mesh->bStreamsGivenBack);
    // Exact comparison, with no tolerance: the same builder run again has to give the same values.
    EXPECT_EQ(Mesh->Positions, Before.Positions);
    EXPECT_EQ(Mesh->Normals, Before.Normals);
    EXPECT_EQ(Mesh->UVs, Before.UVs);
    EXPECT_EQ(Mesh->Indices, Before.Indices);
    EXPECT_TRUE(Registry.RestoreStreams(*Mesh)) << "a mesh with its streams needs nothing";
    EXPECT_EQ(Builds, 2);

    // Meshes that keep their streams.
    auto Registered = std::make_shared<FMeshData>(BasicShapes::MakeCube());
    ASSERT_TRUE(Registry.Register("/Game/Test/KeptBox", Registered));
    Registry.RegisterBuilder("/Game/Test/KeptSkinned", [] {
        auto Skinned = std::make_shared<FMeshData>(BasicShapes::MakeCube());
        // One skin entry per vertex is what marks this mesh as moved on the CPU; otherwise it is
        // the same cube from a builder.
        Skinned->Skin.resize(Skinned->Positions.size());
        return Skinned;
    });
    const auto Skinned = Registry.Find("/Game/Test/KeptSkinned");
    ASSERT_NE(Skinned, nullptr);
    // Copied after the restore, so it has streams to lose. Its name and contents match the
    // registry's mesh, so the refusal has to depend on which object is passed.
    FMeshData Copy = *Mesh;
    struct FKept
    {
        const char* What;
        const FMeshData* Mesh;
    };
    for (const FKept& Case : {FKept{"a registered mesh", Registered.get()},
                              FKept{"a basic shape", Registry.Find("/Engine/BasicShapes/Cube").get()},
                              FKept{"a skinned builder mesh", Skinned.get()}, FKept{"a copy of a builder mesh", &Copy}})
    {
        EXPECT_FALSE(Registry.GiveBackStreams(*Case.Mesh)) << Case.What;
        EXPECT_FALSE(Case.Mesh->bStreamsGivenBack) << Case.What;
        EXPECT_FALSE(Case.Mesh->Positions.empty()) << Case.What;
    }
}

// A builder that no longer makes the same mesh leaves the streams empty rather than mismatched.
TEST(MeshRegistry, AGivenBackMeshWhoseBuilderChangedSizeStaysEmpty)
{
    FMeshRegistry& Registry = FMeshRegistry::Get();
    bool bSphere = false;
    // The builder reads the flag on each run, so changing it later makes the same path produce a
    // different mesh.
    Registry.RegisterBuilder("/Game/Test/ChangingMesh", [&bSphere] {
        return std::make_shared<FMeshData>(bSphere ? BasicShapes::MakeSphere() : BasicShapes::MakeCube());
    });
    const auto Mesh = Registry.Find("/Game/Test/ChangingMesh");
    ASSERT_NE(Mesh, nullptr);
    const int32 Triangles = Mesh->GetNumTriangles();
    ASSERT_TRUE(Registry.GiveBackStreams(*Mesh));
    bSphere = true;
    // The new sphere does not match the counts kept from the cube. Taking its streams would leave
    // sections and bounds that describe another mesh.
    EXPECT_FALSE(Registry.RestoreStreams(*Mesh));
    EXPECT_TRUE(Mesh->bStreamsGivenBack);
    EXPECT_TRUE(Mesh->Positions.empty());
    // The count is still the one recorded before the streams went, so the failed restore changed
    // nothing.
    EXPECT_EQ(Mesh->GetNumTriangles(), Triangles);
}
