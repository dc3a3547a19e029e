#pragma once
// Weighted post-process materials on a settings block, named by their material objects (the
// settings hold the materials' render instances). Shared by the camera, the post-process
// component and the post-process volume.

#include "Assets/MaterialInterface.h"
#include "Render/PostProcessSettings.h"

#include <algorithm>

namespace PostProcessBlendables
{
// Sets the weight of Material's entry, appending it (last pass) when it has none.
inline void AddOrUpdate(FPostProcessSettings& Settings, UMaterialInterface* Material, float Weight)
{
    if (!Material || !Material->GetRenderInstance())
        return;
    for (FWeightedBlendable& Entry : Settings.WeightedBlendables)
        if (Entry.Material == Material->GetRenderInstance())
        {
            Entry.Weight = Weight;
            return;
        }
    Settings.WeightedBlendables.push_back(FWeightedBlendable{Material->GetRenderInstance(), Weight});
}

// Drops every entry holding Material.
inline void Remove(FPostProcessSettings& Settings, UMaterialInterface* Material)
{
    if (!Material)
        return;
    std::erase_if(Settings.WeightedBlendables,
                  [&](const FWeightedBlendable& Entry) { return Entry.Material == Material->GetRenderInstance(); });
}
}
