/*
 * Gives the physics tests a small scene to fill in one or two calls. Each helper packs its
 * arguments into a body description and hands it to the public Scene, which returns the handle
 * that tests later compare with a hit. Tests that need settings the helpers leave alone, such as
 * channel responses, fill a description and use Scene directly. The free functions supply a flat
 * mesh, a yaw rotation and a vector comparison.
 */
#pragma once
// A collision scene with short-hand for adding the bodies the tests need.

#include "Physics/CollisionProfile.h"
#include "Physics/CollisionScene.h"
#include "Physics/CollisionTriangleMesh.h"

#include "Core/Math/Rotator.h"

#include <gtest/gtest.h>

#include <vector>

struct FCollisionTestScene
{
    FCollisionScene Scene;

    FCollisionBodyHandle Add(const FCollisionShape& Shape, const FTransform& Transform,
                             ECollisionChannel ObjectType = ECC_WorldStatic, uint64 OwnerId = 0)
    {
        FCollisionBodyDesc Desc;
        Desc.Shape = Shape;
        Desc.Transform = Transform;
        Desc.ObjectType = ObjectType;
        Desc.OwnerId = OwnerId;
        // The count is read before the body is added: owner 3 in a scene of two bodies gives 3 *
        // 100 + 2 = 302.
        Desc.UserId = OwnerId * 100 + uint64(Scene.GetNumBodies());
        return Scene.AddBody(Desc);
    }

    FCollisionBodyHandle AddBox(const FVector& Center, const FVector& HalfExtent,
                                ECollisionChannel ObjectType = ECC_WorldStatic, uint64 OwnerId = 0)
    {
        return Add(FCollisionShape::MakeBox(HalfExtent), FTransform(Center), ObjectType, OwnerId);
    }

    // Simple is the shape that simple queries use beside the triangles. The object type is not set
    // here, so it stays at the description's default.
    FCollisionBodyHandle AddMesh(std::shared_ptr<const FCollisionTriangleMesh> Mesh, const FTransform& Transform,
                                 const FCollisionShape& Simple = FCollisionShape())
    {
        FCollisionBodyDesc Desc;
        Desc.Shape = Simple;
        Desc.ComplexMesh = std::move(Mesh);
        Desc.Transform = Transform;
        return Scene.AddBody(Desc);
    }
};

// A square of two triangles in the XY plane at height Z, 2 x HalfSize across, centred on (X, Y).
inline std::shared_ptr<const FCollisionTriangleMesh> MakeQuadMesh(double HalfSize, double Z = 0.0, double X = 0.0,
                                                                  double Y = 0.0)
{
    const std::vector<FVector> Vertices = {
        FVector(X - HalfSize, Y - HalfSize, Z), FVector(X + HalfSize, Y - HalfSize, Z),
        FVector(X + HalfSize, Y + HalfSize, Z), FVector(X - HalfSize, Y + HalfSize, Z)};
    // Both triangles share the diagonal from corner 0 to corner 2, and their order fixes the face
    // indices tests expect.
    const std::vector<int32> Indices = {0, 1, 2, 0, 2, 3};
    return FCollisionTriangleMesh::Create(Vertices, Indices);
}

inline FQuat YawQuat(double Degrees)
{
    return FQuat(FVector::UpVector, FMath::DegreesToRadians(Degrees));
}

// Each vector argument is evaluated once, into a local, so a call may be passed safely; the loop
// makes the macro a single statement.
#define EXPECT_VECTOR_NEAR(Expected, Actual, Tolerance)                                                    \
    do {                                                                                                    \
        const FVector ExpectedValue = (Expected);                                                           \
        const FVector ActualValue = (Actual);                                                               \
        EXPECT_TRUE(ExpectedValue.Equals(ActualValue, Tolerance))                                           \
            << "expected " << ExpectedValue.ToString() << ", got " << ActualValue.ToString();               \
    } while (0)
