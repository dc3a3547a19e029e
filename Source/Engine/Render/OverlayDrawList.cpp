/*
 * Collects a frame's overlay triangles in submission order and hands them back in draw order.
 * AddTriangles checks its input, appends to the shared vertex and index arrays, and extends the
 * last raw batch or opens a new one; AddQuad goes through it too. The first read after a change
 * sorts a copy of the raw batches and rebuilds the index array to match, while the vertices stay
 * where they were put. bSorted links the two halves: an accepted, non-empty submission clears it,
 * and the rebuild or Reset sets it.
 */
#include "Render/OverlayDrawList.h"

#include "Render/RenderLog.h"

#include <algorithm>

void FOverlayDrawList::Reset()
{
    Vertices.clear();
    RawIndices.clear();
    RawBatches.clear();
    SortedBatches.clear();
    SortedIndices.clear();
    // The sorted arrays were just emptied too, so they already match the empty list and no rebuild
    // is due.
    bSorted = true;
}

bool FOverlayDrawList::AddTriangles(const FOverlayBatchKey& Key, std::span<const FOverlayVertex> InVertices,
                                    std::span<const uint32> InIndices)
{
    if (InIndices.size() % 3 != 0)
    {
        UE_LOG(LogRender, Warning, "Overlay triangles: %zu indices is not a multiple of 3", InIndices.size());
        return false;
    }
    if (InIndices.empty())
        return true;
    // The largest index decides, found in one pass without an early exit (a frame's overlay is
    // tens of thousands of indices, nearly all in a few large elements).
    uint32 Largest = 0;
    for (const uint32 Index : InIndices)
        Largest = std::max(Largest, Index);
    // Both refusals come before the first append, so a refused call leaves the list as it was.
    if (Largest >= InVertices.size())
    {
        UE_LOG(LogRender, Warning, "Overlay triangles: index %u outside %zu vertices", Largest, InVertices.size());
        return false;
    }
    // Taken before the insert, since callers count vertices from 0: with 4 stored, a new quad's 0,
    // 1, 2 become 4, 5, 6.
    const uint32 Base = static_cast<uint32>(Vertices.size());
    // Raw pointers, so both copies are one block move.
    Vertices.insert(Vertices.end(), InVertices.data(), InVertices.data() + InVertices.size());
    if (RawBatches.empty() || !(RawBatches.back().Key == Key))
    {
        FOverlayBatch Batch;
        Batch.Key = Key;
        Batch.FirstIndex = static_cast<uint32>(RawIndices.size());
        Batch.Sequence = static_cast<uint32>(RawBatches.size());
        RawBatches.push_back(Batch);
    }
    // Copied whole, then moved past the vertices already in the list.
    const size_t Start = RawIndices.size();
    RawIndices.insert(RawIndices.end(), InIndices.data(), InIndices.data() + InIndices.size());
    if (Base != 0)
        for (size_t I = Start; I < RawIndices.size(); ++I)
            RawIndices[I] += Base;
    RawBatches.back().NumIndices += static_cast<uint32>(InIndices.size());
    bSorted = false;
    return true;
}

void FOverlayDrawList::AddQuad(const FOverlayBatchKey& Key, const FVector2f& TopLeft, const FVector2f& Size, FColor Color,
                               const FVector2f& UV0, const FVector2f& UV1)
{
    const FOverlayVertex V[4] = {
        {TopLeft, UV0, Color},
        {FVector2f(TopLeft.X + Size.X, TopLeft.Y), FVector2f(UV1.X, UV0.Y), Color},
        {FVector2f(TopLeft.X + Size.X, TopLeft.Y + Size.Y), UV1, Color},
        {FVector2f(TopLeft.X, TopLeft.Y + Size.Y), FVector2f(UV0.X, UV1.Y), Color},
    };
    const uint32 I[6] = {0, 1, 2, 0, 2, 3};
    AddTriangles(Key, V, I);
}

const std::vector<FOverlayBatch>& FOverlayDrawList::GetBatches() const
{
    if (!bSorted)
    {
        // Sorting a copy keeps the raw ranges in submission order, so triangles can still be added
        // after a read.
        SortedBatches = RawBatches;
        std::stable_sort(SortedBatches.begin(), SortedBatches.end(), [](const FOverlayBatch& A, const FOverlayBatch& B) {
            if (A.Key.ZOrder != B.Key.ZOrder)
                return A.Key.ZOrder < B.Key.ZOrder;
            return A.Key.Layer < B.Key.Layer;
        });
        // Rebuild the index array in draw order, merging neighbours that now share a key.
        SortedIndices.clear();
        SortedIndices.reserve(RawIndices.size());
        std::vector<FOverlayBatch> Merged;
        for (const FOverlayBatch& B : SortedBatches)
        {
            const uint32 First = static_cast<uint32>(SortedIndices.size());
            SortedIndices.insert(SortedIndices.end(), RawIndices.begin() + B.FirstIndex,
                                 RawIndices.begin() + B.FirstIndex + B.NumIndices);
            // Submissions A, B, A with B on a higher layer sort to A, A, B and leave two draws. If
            // B differs only in texture, the stable sort keeps A, B, A and all three remain, as
            // blending depends on the order.
            if (!Merged.empty() && Merged.back().Key == B.Key)
            {
                Merged.back().NumIndices += B.NumIndices;
                continue;
            }
            FOverlayBatch Out = B;
            Out.FirstIndex = First;
            Merged.push_back(Out);
        }
        SortedBatches = std::move(Merged);
        bSorted = true;
    }
    return SortedBatches;
}

// The indices are only put in order by GetBatches, so it runs first here and the two getters can
// be called in either order.
const std::vector<uint32>& FOverlayDrawList::GetIndices() const
{
    (void)GetBatches();
    return SortedIndices;
}
