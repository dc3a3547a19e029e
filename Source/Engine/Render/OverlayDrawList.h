#pragma once
// FOverlayDrawList: the frame's 2D overlay triangles, drawn after the 3D scene and post-process.
// Coordinates are target pixels, origin top-left, Y down. Vertex colours are 8-bit sRGB and the
// overlay blends in that (display-encoded) space. Triangles are grouped into batches that share
// a key; the list draws in ascending (ZOrder, Layer) with submission order breaking ties, and
// consecutive submissions with the same key merge into one draw.
// Reset at the start of each frame by the renderer's user; filled by the UI layer.

#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector2f.h"
#include "Render/RenderHandles.h"

#include <span>
#include <vector>

enum class EOverlayBlend : uint8
{
    Alpha,           // dst = src * a + dst * (1 - a)
    Additive,        // dst = src * a + dst
    Premultiplied,   // dst = src + dst * (1 - a); alpha 0 makes it additive
};

struct FOverlayVertex
{
    FVector2f Position;
    FVector2f UV;
    FColor Color = FColor(255, 255, 255, 255);
};

// Pixel rectangle outside which nothing is drawn.
struct FOverlayClipRect
{
    int32 X = 0;
    int32 Y = 0;
    int32 Width = 0;
    int32 Height = 0;
    friend bool operator==(const FOverlayClipRect&, const FOverlayClipRect&) = default;
};

struct FOverlayBatchKey
{
    int32 ZOrder = 0;               // the widget's place in the viewport's stack
    int32 Layer = 0;                // within a widget
    FTextureHandle Texture;         // invalid: untextured (white)
    EOverlayBlend Blend = EOverlayBlend::Alpha;
    bool bIgnoreTextureAlpha = false;
    bool bClip = false;
    FOverlayClipRect Clip;
    friend bool operator==(const FOverlayBatchKey&, const FOverlayBatchKey&) = default;
};

struct FOverlayBatch
{
    FOverlayBatchKey Key;
    uint32 FirstIndex = 0;
    uint32 NumIndices = 0;
    uint32 Sequence = 0;   // submission order of its first triangles
};

class FOverlayDrawList
{
public:
    void Reset();

    // Appends triangles; Indices refer to Vertices (three per triangle). Bad indices are refused.
    bool AddTriangles(const FOverlayBatchKey& Key, std::span<const FOverlayVertex> Vertices,
                      std::span<const uint32> Indices);
    // A rectangle as two triangles, UV 0..1 unless given.
    void AddQuad(const FOverlayBatchKey& Key, const FVector2f& TopLeft, const FVector2f& Size, FColor Color,
                 const FVector2f& UV0 = FVector2f(0.0f, 0.0f), const FVector2f& UV1 = FVector2f(1.0f, 1.0f));

    // Batches in draw order (sorted on first call after a change).
    [[nodiscard]] const std::vector<FOverlayBatch>& GetBatches() const;
    [[nodiscard]] const std::vector<FOverlayVertex>& GetVertices() const { return Vertices; }
    // Indices in draw order: each batch's range in GetBatches() refers into this array.
    [[nodiscard]] const std::vector<uint32>& GetIndices() const;
    [[nodiscard]] int32 GetNumTriangles() const { return static_cast<int32>(RawIndices.size() / 3); }
    [[nodiscard]] bool IsEmpty() const { return RawIndices.empty(); }

private:
    std::vector<FOverlayVertex> Vertices;
    std::vector<uint32> RawIndices;          // submission order
    std::vector<FOverlayBatch> RawBatches;   // ranges into RawIndices
    mutable std::vector<FOverlayBatch> SortedBatches;
    mutable std::vector<uint32> SortedIndices;
    mutable bool bSorted = true;
};
