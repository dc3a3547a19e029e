#pragma once
// FMorvekShardField: a picture cut into seeded glass shards. Points are picture fractions
// ((0, 0) top left, (1, 1) bottom right); triangles index them, grouped into shards whose
// triangles are contiguous in Indices; Edges are the crack edges: the picture's border edges
// and the edges between two different shards, in the order first met.
//
// Fields are built once, when an overlay is made, never per frame. The same arguments always
// give the same field: every random draw comes from an FRandomStream seeded with the caller's
// seed, in a fixed order. The shards always cover the whole picture without overlap.

#include "CoreMinimal.h"
#include "Core/Math/RandomStream.h"
#include "Core/Math/Vector2f.h"

#include <vector>

struct FMorvekShard
{
    FVector2f Centre = FVector2f::ZeroVector;   // mean of its triangles' centroids
    FVector2f Dir = FVector2f(0.f, 1.f);        // unit, away from the picture's middle (x stretched 16:9, jittered)
    float R1 = 0.f;                             // the shard's own random numbers, each in 0..1
    float R2 = 0.f;
    float R3 = 0.f;
    int32 FirstIndex = 0;                       // first entry in Indices
    int32 IndexCount = 0;                       // three per triangle
};

struct FMorvekShardEdge
{
    int32 PointA = 0;   // in the order of the first triangle that has the edge
    int32 PointB = 0;
    int32 ShardA = 0;   // shard of that first triangle
    int32 OppositeA = 0;
    int32 ShardB = -1;   // -1 on the picture's border
    int32 OppositeB = -1;
};

// Build-time triangle: three points, its group (shard to be) and centroid.
struct FMorvekShardTriangle
{
    int32 PointA = 0;
    int32 PointB = 0;
    int32 PointC = 0;
    int32 Group = 0;
    FVector2f Centroid = FVector2f::ZeroVector;
};

class FMorvekShardField
{
public:
    std::vector<FVector2f> Points;
    std::vector<int32> Indices;
    std::vector<FMorvekShard> Shards;
    std::vector<FMorvekShardEdge> Edges;

    // A jittered grid of Columns x Rows cells (each limited to 1..48), every cell split into two
    // triangles. Jitter moves inner points by up to Jitter cells (callers use 0.48 and 0.5).
    // Clusters > 0 gathers the triangles into that many shards around random centres; 0 or less
    // makes every triangle its own shard.
    void BuildGrid(int32 Columns, int32 Rows, float Jitter, int32 Seed, int32 Clusters);
    // A radial crack pattern around Centre (limited to the picture) with Spokes (3..48) spokes and
    // Rings (1..12) rings, for a picture of width / height Aspect (positive).
    void BuildRadial(const FVector2f& Centre, int32 Spokes, int32 Rings, int32 Seed, float Aspect);

    void Reset();
    [[nodiscard]] int32 NumTriangles() const { return int32(Indices.size() / 3); }

private:
    // Groups the triangles into shards (group order), draws each shard's numbers and collects the
    // crack edges.
    void BuildShards(const std::vector<FMorvekShardTriangle>& Triangles, int32 GroupCount, FRandomStream& Stream);
};
