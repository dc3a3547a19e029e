#pragma once
// FMorvekShapeMeshBuilder: composes a static mesh for the mesh registry from the engine's basic
// shapes, each scaled, turned, placed and painted a vertex colour. The tutorial's forest and
// dummy, the breakout's ruins and the giant crab are made this way; they keep the engine's default material (lit grey times the
// vertex colour), so bytes are twice the linear albedo.
//
// Shapes are given in model centimetres with the basic shapes' conventions (100 cm, centred).
// Domes are spheres cut flat at their centre plane: the part below local Z 0 is pressed onto it.

#include "Render/MeshData.h"

#include "Core/Math/Rotator.h"

#include <memory>

class FMorvekShapeMeshBuilder
{
public:
    enum class EShape : uint8
    {
        Cube,
        Sphere,
        Dome,
        Cylinder,
        Cone,
    };

    FMorvekShapeMeshBuilder();

    // Adds one shape of SizeCm (its 100 cm box scaled to that size), turned by Rotation about its
    // centre and placed with its centre at Location (a dome: its flat base's centre).
    void Add(EShape Shape, const FVector& Location, const FVector& SizeCm, const FColor& Color,
             const FRotator& Rotation = FRotator(0.0, 0.0, 0.0));
    // A cylinder of Diameter from A to B.
    void AddRod(const FVector& A, const FVector& B, float Diameter, const FColor& Color);

    // The finished mesh: one section in slot "Material", bounds computed.
    [[nodiscard]] std::shared_ptr<FMeshData> Finish();

private:
    std::shared_ptr<FMeshData> Mesh;
};
