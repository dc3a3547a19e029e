// The void's drifting furniture as shipped: each drifter slot in visual_slots.json names a mesh
// built in code, at life size, standing on its origin; and the void's drifters show those meshes.

#include "Support/PropTestWorld.h"

#include "Void/MorvekVoidDressing.h"

#include "Assets/StaticMesh.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Props/MorvekPropActor.h"
#include "Render/MeshRegistry.h"

#include <algorithm>

namespace
{
struct FDrifterSize
{
    const char* Slot;
    FVector Size;   // cm, X deep, Y wide, Z high
};
// The check allows 10 % or 3 cm, whichever is more: the curtains' 10 cm depth may be 7 to 13, the
// bookshelf's 192 cm height may be off by 19.2.
const FDrifterSize Drifters[] = {
    {"Void.Drift.ArmChair", FVector(88.0, 86.0, 106.0)},
    {"Void.Drift.Bookshelf", FVector(34.0, 90.0, 192.0)},
    {"Void.Chair", FVector(46.0, 46.0, 96.0)},
    {"Void.Drift.Window", FVector(132.0, 18.0, 153.0)},
    {"Void.Drift.Curtains", FVector(170.0, 10.0, 165.0)},
    {"Void.Drift.Sideboard", FVector(46.0, 150.0, 86.0)},
    {"Void.Drift.Vase", FVector(26.5, 26.5, 42.0)},
    {"Void.Drift.Books", FVector(34.0, 29.0, 19.5)},
    {"Void.Cabinet", FVector(50.0, 84.0, 182.0)},
};
}

class VoidDrifterMeshes : public FPropTestWorld
{
};

TEST_F(VoidDrifterMeshes, ShippedSlotsNameLifeSizeMeshesStandingOnTheirOrigin)
{
    for (const FDrifterSize& D : Drifters)
    {
        SCOPED_TRACE(D.Slot);
        FMorvekVisualSlot Entry;
        ASSERT_TRUE(Visuals->FindSlot(D.Slot, Entry));
        // Asks the registry for the asset name itself, so a slot whose name is not registered
        // fails here whatever ResolveSlot returns below.
        EXPECT_NE(FMeshRegistry::Get().Find(Entry.Asset), nullptr) << Entry.Asset;
        EXPECT_FLOAT_EQ(Entry.Scale, 1.0f);
        auto* Mesh = Cast<UStaticMesh>(Visuals->ResolveSlot(D.Slot));
        ASSERT_NE(Mesh, nullptr);
        const FMeshBounds Bounds = Mesh->GetBounds();
        // BoxExtent is half the size, measured from the centre to a side.
        const FVector Size = Bounds.BoxExtent * 2.0;
        // Within 10 % (or 3 cm) of the size of the piece it stands for.
        for (int32 Axis = 0; Axis < 3; ++Axis)
            EXPECT_NEAR(Size[Axis], D.Size[Axis], std::max(0.1 * D.Size[Axis], 3.0)) << "axis " << Axis;
        // Centre minus half height is the lowest point of the mesh; it may lie up to 2.5 cm above
        // or below the origin.
        EXPECT_NEAR(Bounds.Origin.Z - Bounds.BoxExtent.Z, 0.0, 2.5) << "its foot at the origin";
    }
}

TEST_F(VoidDrifterMeshes, EveryDrifterShowsItsMesh)
{
    BeginPlay();
    AMorvekVoidDressing* Dressing = World->SpawnActor<AMorvekVoidDressing>(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0));
    ASSERT_NE(Dressing, nullptr);
    // Eleven drifters against nine rows in the table above: the two lists do not pair up one to
    // one, so the loop checks for a mesh folder and not for a certain slot.
    ASSERT_EQ(Dressing->Drifters.size(), 11u);
    for (const FMorvekVoidDrifter& Drifter : Dressing->Drifters)
    {
        ASSERT_NE(Drifter.Prop.Get(), nullptr);
        std::vector<UStaticMeshComponent*> Meshes;
        Drifter.Prop->GetComponents(Meshes);
        // One mesh from the void's art folder is enough, since a prop may hold other mesh
        // components too. A component with no mesh set is passed over before its path is read.
        const bool bSlotMesh = std::any_of(Meshes.begin(), Meshes.end(), [](const UStaticMeshComponent* M) {
            return M->GetStaticMesh() && M->GetStaticMesh()->GetPathName().starts_with("/Game/MorvekDemo/Art/Void/");
        });
        EXPECT_TRUE(bSlotMesh) << Drifter.Prop->GetName();
    }
}
