#pragma once
// FMorvekHyperMeshWriter: writes one four-dimensional object's mesh. In full mode every vertex,
// colour and triangle is appended (the topology, written once); in update mode the same calls
// walk the same vertices in the same order and only rewrite positions (finite ones only) and
// colours, so the topology stays as built. Each vertex carries the RGB of its colour and, as
// alpha, the square root of its brightness clamped to 0..1.
//
// World positions in cm; the view gives the eye and the camera's axes.

#include "Credits/MorvekHyperObject.h"

struct FMeshData;

class FMorvekHyperMeshWriter
{
public:
    // MinEdgeCells: the least edge width in pixel-look cells on screen.
    FMorvekHyperMeshWriter(FMeshData& InMesh, bool bInFull, const FMorvekHyperView& InView, float InMinEdgeCells = 1.5f);

    // The next vertex; its index.
    int32 AddVertex(const FVector& P, const FLinearColor& Colour, float Brightness);
    // A ring of four vertices around P across the direction U (unit), half-width H.
    void AddEdgeEnd(const FVector& P, const FVector& U, float H, const FLinearColor& Colour, float Brightness);
    // The eight triangles joining the ring at A to the ring after it.
    void AddTube(int32 A);
    // A triangle or quad pane (Count 3 or 4), brightest seen edge-on.
    void AddPane(const FVector* Corners, const float* Brightnesses, int32 Count, const FLinearColor& Colour);
    // A glowing diamond of radius R facing the camera.
    void AddNode(const FVector& P, float R, const FLinearColor& Colour, float Brightness);
    void AddTriangle(int32 A, int32 B, int32 C);

    // The object drawn from Solid: edges as tubes, faces as panes, vertices as nodes.
    void WriteSolid(const FMorvekHyperObject& Object, const FMorvekHyperEntry& Entry, const FMorvekHyperSolid& Solid,
                    double Alpha, double Beta, double Gamma, double EyeW);
    // Six bands of Hopf circles: a pane strip with a tube along each border.
    void WriteHopfBands(const FMorvekHyperObject& Object, const FMorvekHyperEntry& Entry, double Alpha, double Beta, double Gamma);

    [[nodiscard]] int32 GetVertexCount() const { return Count; }

private:
    FMeshData& Mesh;
    bool bFull;
    FMorvekHyperView View;
    float MinEdgeCells;
    int32 Count = 0;
};
