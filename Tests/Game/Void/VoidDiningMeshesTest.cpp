// The void's dining room, cage and clocks as shipped: each slot in visual_slots.json names a mesh
// built in code, at life size; the standing ones have their foot at the origin. With them the
// void builds its dining room of slot meshes, so the things it tags answer the sword.

#include "Support/PropTestWorld.h"

#include "Assets/StaticMesh.h"
#include "Render/MeshRegistry.h"

#include <algorithm>

namespace
{
struct FDiningSize
{
    const char* Slot;
    FVector Size;   // cm, X deep, Y wide, Z high
    bool bStands;   // its foot at the origin
};
const FDiningSize Pieces[] = {
    {"Void.DinnerTable", FVector(120.0, 120.0, 77.6), true},
    {"Void.Plate", FVector(26.0, 26.0, 1.9), true},
    {"Void.Rug", FVector(300.0, 220.0, 1.2), true},
    {"Void.Picture", FVector(6.0, 70.0, 90.0), false},
    {"Void.PictureOrnate", FVector(11.0, 106.0, 136.0), false},
    {"Void.Fireplace", FVector(48.0, 180.0, 142.0), true},
    {"Void.CandleTriple", FVector(14.0, 31.0, 39.0), true},
    {"Void.Pedestal", FVector(80.0, 80.0, 61.0), true},
    {"Void.Cage", FVector(110.0, 110.0, 160.0), true},
    {"Void.Clock.Face", FVector(10.0, 115.0, 115.0), true},
};
}

class VoidDiningMeshes : public FPropTestWorld
{
};

TEST_F(VoidDiningMeshes, ShippedSlotsNameLifeSizeMeshes)
{
    for (const FDiningSize& D : Pieces)
    {
        SCOPED_TRACE(D.Slot);
        FMorvekVisualSlot Entry;
        ASSERT_TRUE(Visuals->FindSlot(D.Slot, Entry));
        EXPECT_NE(FMeshRegistry::Get().Find(Entry.Asset), nullptr) << Entry.Asset;
        auto* Mesh = Cast<UStaticMesh>(Visuals->ResolveSlot(D.Slot));
        ASSERT_NE(Mesh, nullptr);
        const FMeshBounds Bounds = Mesh->GetBounds();
        const FVector Size = Bounds.BoxExtent * 2.0;
        for (int32 Axis = 0; Axis < 3; ++Axis)
            EXPECT_NEAR(Size[Axis], D.Size[Axis], std::max(0.1 * D.Size[Axis], 3.0)) << "axis " << Axis << " is " << Size[Axis];
        if (D.bStands)
            EXPECT_NEAR(Bounds.Origin.Z - Bounds.BoxExtent.Z, 0.0, 2.5) << "its foot at the origin";
    }
}

TEST_F(VoidDiningMeshes, EveryTaggedDiningSlotNamesAMeshOfItsOwn)
{
    // The hit subsystem tags a thing by its mesh: two slots sharing one would answer as one.
    std::vector<const UObject*> Seen;
    for (const char* Slot : {"Void.DinnerTable", "Void.DinnerTable.Cloth", "Void.Plate", "Void.Teacup", "Void.VaseLilies", "Void.Teapot",
                             "Void.Cake", "Void.Croissant", "Void.PendantLamp", "Void.Picture", "Void.PictureOrnate", "Void.Fireplace",
                             "Void.CandleTriple", "Void.Pedestal", "Void.Cage", "Void.Flower", "Void.Clock.Face", "Void.Clock.Alarm",
                             "Mother.Seated"})
    {
        const UObject* Mesh = Visuals->ResolveSlot(Slot);
        ASSERT_NE(Mesh, nullptr) << Slot;
        EXPECT_EQ(std::count(Seen.begin(), Seen.end(), Mesh), 0) << Slot;
        Seen.push_back(Mesh);
    }
}
