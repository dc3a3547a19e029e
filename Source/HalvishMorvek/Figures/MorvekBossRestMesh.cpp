#include "Figures/MorvekBossRestMesh.h"

#include "Meshes/MorvekVisuals.h"

#include "Assets/SkeletalMesh.h"
#include "Render/MeshRegistry.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekBossRestMesh);

namespace
{
// A picture on the mesh's own UVs; the palette's cells are the figure's colours.
constexpr const char* PictureMaterialPath = "/Game/MorvekDemo/Art/Tutorial/M_MorvekTutorial_Panel";
constexpr const char* PalettePath = "/Game/MorvekDemo/Art/Figures/T_MorvekFigure_Palette";
}

bool FMorvekBossRestMesh::Register(const UObject* WorldContext)
{
    FMeshRegistry& Registry = FMeshRegistry::Get();
    if (Registry.Find(Path))
        return true;
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(WorldContext);
    const auto* Figure = Visuals ? Cast<USkeletalMesh>(Visuals->ResolveSlot(FName("Boss.Figure"))) : nullptr;
    const std::shared_ptr<const FMeshData>& Source = Figure ? Figure->GetMeshData() : nullptr;
    if (!Source)
    {
        UE_LOG(LogMorvekBossRestMesh, Warning, "The boss's figure did not load; %s is not made", Path);
        return false;
    }
    // The bind pose is the rest pose: the same vertices without their skin.
    auto Mesh = std::make_shared<FMeshData>(*Source);
    Mesh->Skin.clear();
    Mesh->MaterialPath = PictureMaterialPath;
    Mesh->TexturePath = PalettePath;
    Mesh->ComputeBounds();
    return Registry.Register(Path, std::move(Mesh));
}
