/*
 * Poses a mesh on the CPU: for each vertex it blends four bone matrices by weight, then moves the
 * position and turns the normal by the blend, writing into a copy so the input stays as it was.
 */
#include "Render/MeshSkinning.h"

namespace MeshSkinning
{
FMeshData SkinMesh(const FMeshData& Mesh, std::span<const FMatrix> Palette)
{
    FMeshData Out = Mesh;
    Out.Skin.clear();
    if (!Mesh.IsSkinned())
        return Out;
    for (size_t V = 0; V < Mesh.Positions.size(); ++V)
    {
        const FSkinInfluence& Influence = Mesh.Skin[V];
        FMatrix Blended;
        for (int32 R = 0; R < 4; ++R)
            for (int32 C = 0; C < 4; ++C)
                Blended.M[R][C] = 0.0;
        for (int32 K = 0; K < 4; ++K)
        {
            const FMatrix& Bone = Influence.Bones[K] < Palette.size() ? Palette[Influence.Bones[K]] : FMatrix::Identity;
            for (int32 R = 0; R < 4; ++R)
                for (int32 C = 0; C < 4; ++C)
                    Blended.M[R][C] += Bone.M[R][C] * Influence.Weights[K];
        }
        const FVector3f& P = Mesh.Positions[V];
        const FVector Moved = Blended.TransformPosition(FVector(P.X, P.Y, P.Z));
        Out.Positions[V] = FVector3f(float(Moved.X), float(Moved.Y), float(Moved.Z));
        if (V < Mesh.Normals.size())
        {
            const FVector3f& N = Mesh.Normals[V];
            // A blend of rotations can change a vector's length, so the normal is made unit length
            // again.
            const FVector Turned = Blended.TransformVector(FVector(N.X, N.Y, N.Z)).GetSafeNormal();
            Out.Normals[V] = FVector3f(float(Turned.X), float(Turned.Y), float(Turned.Z));
        }
    }
    // The copied bounds still describe the rest pose.
    Out.ComputeBounds();
    return Out;
}
}
