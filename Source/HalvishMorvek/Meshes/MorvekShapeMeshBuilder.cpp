/*
 * Gathers transformed copies of basic shapes into one shared vertex and index buffer. Each Add
 * bakes size, turn and place into the vertices, and AddRod is an Add of a cylinder worked out from
 * two end points. Finish then lays one section over all the indices and computes the bounds, so it
 * belongs after the last shape.
 */
#include "Meshes/MorvekShapeMeshBuilder.h"

#include "Render/BasicShapes.h"

#include "Core/Math/Quat.h"
#include "Core/Math/RotationMatrix.h"

#include <algorithm>

FMorvekShapeMeshBuilder::FMorvekShapeMeshBuilder() : Mesh(std::make_shared<FMeshData>())
{
}

void FMorvekShapeMeshBuilder::Add(EShape Shape, const FVector& Location, const FVector& SizeCm, const FColor& Color,
                                  const FRotator& Rotation)
{
    FMeshData Part;
    switch (Shape)
    {
    case EShape::Cube: Part = BasicShapes::MakeCube(); break;
    case EShape::Sphere:
    case EShape::Dome: Part = BasicShapes::MakeSphere(); break;
    case EShape::Cylinder: Part = BasicShapes::MakeCylinder(); break;
    case EShape::Cone: Part = BasicShapes::MakeCone(); break;
    }
    const FQuat Turn = Rotation.Quaternion();
    const FVector Scale = SizeCm / 100.0;
    // Taken before this part's vertices are appended, since it is the offset for the part's
    // indices: with 24 vertices already stored, index 3 becomes 27.
    const uint32 First = uint32(Mesh->Positions.size());
    for (size_t I = 0; I < Part.Positions.size(); ++I)
    {
        FVector P = FVector(Part.Positions[I]);
        FVector N = I < Part.Normals.size() ? FVector(Part.Normals[I]) : FVector(0.0, 0.0, 1.0);
        if (Shape == EShape::Dome && P.Z < 0.0)
        {
            // Flattened in the shape's own space, before scaling and turning, so the base turns
            // with the dome.
            P.Z = 0.0;
            N = FVector(0.0, 0.0, -1.0);
        }
        P = Turn.RotateVector(P * Scale) + Location;
        // Normals follow the inverse scale so stretched shapes still shade by their surface.
        N = Turn.RotateVector(FVector(N.X / std::max(Scale.X, 1e-6), N.Y / std::max(Scale.Y, 1e-6), N.Z / std::max(Scale.Z, 1e-6)))
                .GetSafeNormal();
        Mesh->Positions.push_back(FVector3f(float(P.X), float(P.Y), float(P.Z)));
        Mesh->Normals.push_back(FVector3f(float(N.X), float(N.Y), float(N.Z)));
        Mesh->UVs.push_back(I < Part.UVs.size() ? Part.UVs[I] : FVector2f(0.0f, 0.0f));
        Mesh->Colors.push_back(Color);
    }
    for (const uint32 Index : Part.Indices)
        Mesh->Indices.push_back(First + Index);
}

void FMorvekShapeMeshBuilder::AddRod(const FVector& A, const FVector& B, float Diameter, const FColor& Color)
{
    // For A = (0, 0, 0) and B = (0, 0, 200) the cylinder is centred at Z 100 and 200 cm long, its
    // local Z along the rod.
    const FVector Along = B - A;
    const FRotator Rotation = FRotationMatrix::MakeFromZ(Along.GetSafeNormal()).Rotator();
    Add(EShape::Cylinder, (A + B) * 0.5, FVector(Diameter, Diameter, Along.Size()), Color, Rotation);
}

std::shared_ptr<FMeshData> FMorvekShapeMeshBuilder::Finish()
{
    Mesh->SlotNames = {FName("Material")};
    // Clearing first keeps a repeated Finish at one section. The returned mesh is the builder's
    // own, so a later Add still changes it and leaves its section and bounds out of date until
    // Finish runs again.
    Mesh->Sections.clear();
    FMeshSection Section;
    Section.NumIndices = uint32(Mesh->Indices.size());
    Mesh->Sections.push_back(Section);
    Mesh->ComputeBounds();
    return Mesh;
}
