#pragma once
// The credits' four-dimensional objects as data: the shapes, one object's look and motion, what
// the actor keeps per object, what a mesh write needs of the camera, and the unit-size solids.
// Lengths in cm, angles in radians, colours linear.

#include "CoreMinimal.h"

#include "Core/Math/Quat.h"

#include <array>
#include <vector>

enum class EMorvekHyperShape : uint8
{
    Tesseract = 0,
    Cell16 = 1,
    Cell24 = 2,
    Duoprism = 3,
    HopfBands = 4,
};
MORVEK_ENUM(EMorvekHyperShape, Tesseract, Cell16, Cell24, Duoprism, HopfBands)

struct FMorvekHyperObject
{
    MORVEK_STRUCT(FMorvekHyperObject)

    EMorvekHyperShape Shape = EMorvekHyperShape::Tesseract;
    float Along = 0.5f;                 // X as a share of the credits length (may exceed 1)
    float Side = -10000.0f;             // Y offset from the credits origin
    float Height = 2600.0f;             // Z of the centre
    float Radius = 2500.0f;             // scale of the unit-size shape
    float TurnXW = 0.32f;               // rad per time unit, X-W plane
    float TurnYZ = 0.21f;               // rad per time unit, Y-Z plane
    float RockZW = 0.5f;                // rad, amplitude of the Z-W rocking
    float Phase = 0.0f;                 // time offset
    FRotator Tilt = FRotator(24.0, 30.0, 12.0);   // fixed 3D rotation of the projection
    float EdgeWidth = 0.014f;           // least edge half-width, share of Radius (times perspective)
    FLinearColor NearColour = FLinearColor(1.0f, 0.72f, 0.26f, 1.0f);
    FLinearColor FarColour = FLinearColor(0.5f, 0.3f, 0.95f, 1.0f);
    FLinearColor PaneColour = FLinearColor(0.46f, 0.3f, 0.95f, 1.0f);
    float EdgeLight = 1.0f;
    float PaneLight = 0.16f;
};

struct FMorvekHyperEntry
{
    FVector Location = FVector::ZeroVector;
    FQuat Rotation = FQuat::Identity;   // of Tilt
    int32 VertexCount = 0;              // written at setup
};

// What a mesh write needs of the camera.
struct FMorvekHyperView
{
    FVector Eye = FVector::ZeroVector;
    FVector Right = FVector(0.0, 1.0, 0.0);   // the camera's unit axes
    FVector Up = FVector(0.0, 0.0, 1.0);
    float CellTangent = 0.007f;         // one pixel-look cell per cm of distance
    float Time = 0.0f;
    float Reveal = 1.0f;
};

// A unit-size 4D shape: every vertex on the unit 3-sphere.
struct FMorvekHyperSolid
{
    std::vector<std::array<double, 4>> Vertices;   // x, y, z, w
    std::vector<std::array<int32, 2>> Edges;
    std::vector<std::array<int32, 4>> Faces;       // the fourth is -1 for a triangle
};

// The shape's solid, built on first use and kept for the program's life; shapes above Duoprism
// map to Duoprism (the bands are written without a solid).
[[nodiscard]] const FMorvekHyperSolid& GetHyperSolid(EMorvekHyperShape Shape);
