// The null back end: draws nothing. FRenderer has already built every view's draw list into the
// frame record, so the bookkeeping is complete; this adds the counts a GPU frame would report.

#include "Render/RenderBackend.h"

#include "Render/RenderScene.h"
#include "Render/TextureRegistry.h"

#include <algorithm>

namespace
{
class FNullRenderBackend final : public IRenderBackend
{
public:
    FNullRenderBackend(int32 InWidth, int32 InHeight) : Width(std::max(InWidth, 1)), Height(std::max(InHeight, 1)) {}

    void Shutdown() override {}
    void GetOutputSize(int32& OutWidth, int32& OutHeight) const override
    {
        OutWidth = Width;
        OutHeight = Height;
    }
    void SetOutputSize(int32 InWidth, int32 InHeight) override
    {
        Width = std::max(InWidth, 1);
        Height = std::max(InHeight, 1);
    }
    bool IsNull() const override { return true; }

    void RenderFrame(const FRenderFrameInputs& Inputs, FRenderFrameRecord& Record) override
    {
        // Keep the CPU copies: with no GPU they are the only pixels there are.
        FTextureRegistry::Get().ProcessChanges(nullptr, nullptr, true);
        for (const FRenderViewRecord& View : Record.Views)
        {
            for (const FMeshDrawItem& Item : View.DrawList.Items)
            {
                ++Record.Stats.DrawCalls;
                Record.Stats.Triangles += int64(Item.NumTriangles) * Item.NumInstances;
                if (Item.Info && Item.Info->Desc.Kind == EPrimitiveKind::SkinnedMesh)
                {
                    ++Record.Stats.SkinnedDraws;
                    Record.Stats.SkinnedBones += static_cast<int32>(Item.Info->BonePalette.size());
                }
            }
        }
        Record.Stats.DrawCalls += static_cast<int32>(Record.OverlayBatches.size());
        Record.Stats.Triangles += Record.OverlayTriangles;
        for (FImage* Out : {Inputs.OutSceneOnly, Inputs.OutWithUI})
            if (Out)
                *Out = FImage(Width, Height, FImagePixel{0, 0, 0, 255});
    }

    void Present() override {}

private:
    int32 Width;
    int32 Height;
};
}

std::unique_ptr<IRenderBackend> CreateNullRenderBackend(int32 Width, int32 Height)
{
    return std::make_unique<FNullRenderBackend>(Width, Height);
}
