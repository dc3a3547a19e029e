// The visual slot table: rows from the file's text, look-ups ignoring case, assets by object path
// only, and slot meshes put on a component.

#include "Meshes/MorvekVisuals.h"

#include "Support/LogCapture.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <gtest/gtest.h>

namespace
{
// Fills a new table straight from text in the test, so the rows under test stand beside the checks
// and need no game instance.
UMorvekVisuals* TableOf(const char* Text)
{
    UMorvekVisuals* Visuals = NewObject<UMorvekVisuals>();
    Visuals->ParseTable(Text);
    return Visuals;
}
}

TEST(VisualSlotsTable, RowsKeepFileOrderDefaultsAndTheFirstOfDuplicates)
{
    UMorvekVisuals* V = TableOf(R"({"slots": [
        {"Slot": "void.chair", "Asset": "/Engine/BasicShapes/Cube.Cube", "Scale": 2, "Offset": {"X": 1, "Y": 2, "Z": 3},
         "Rotation": {"Pitch": 10, "Yaw": 20, "Roll": 30}, "Bone": "hand_r", "Start": 0.5, "Time": 0.7, "End": 0.9,
         "StrikeTimes": [0.6, 0.8], "Unknown": true},
        {"Slot": "Void.Chair", "Asset": "/Engine/BasicShapes/Sphere.Sphere"},
        {"Slot": "Door.Exit"},
        {"Slot": "Door.Exit.Sign", "Asset": ""},
        {"Asset": "/Engine/BasicShapes/Cone.Cone"},
        {"Slot": "Bad.Scale", "Asset": "/Engine/BasicShapes/Cone.Cone", "Scale": {"X": 1}},
        "not an object",
        {"Slot": "Door.Exit.Panel", "Asset": "/Engine/BasicShapes/Plane.Plane"}
    ]})");
    ASSERT_EQ(V->Slots.size(), 3u);

    FMorvekVisualSlot Out;
    // Two rows differ just in the case of their names. The look-up uses the second one's spelling
    // and must still give the cube of the first.
    ASSERT_TRUE(V->FindSlot("Void.Chair", Out));
    EXPECT_EQ(Out.Asset, "/Engine/BasicShapes/Cube.Cube");
    EXPECT_FLOAT_EQ(Out.Scale, 2.0f);
    EXPECT_EQ(Out.Offset, FVector(1, 2, 3));
    EXPECT_EQ(Out.Rotation, FRotator(10, 20, 30));
    EXPECT_EQ(Out.Bone, "hand_r");
    EXPECT_FLOAT_EQ(Out.Start, 0.5f);
    EXPECT_FLOAT_EQ(Out.Time, 0.7f);
    EXPECT_FLOAT_EQ(Out.End, 0.9f);
    EXPECT_EQ(Out.StrikeTimes, (std::vector<float>{0.6f, 0.8f}));

    FMorvekVisualSlot Panel;
    // This row gives a name and an asset alone, so the checks show the defaults. Scale has to
    // default to 1, since 0 would shrink the mesh to nothing.
    ASSERT_TRUE(V->FindSlot("DOOR.EXIT.PANEL", Panel));
    EXPECT_FLOAT_EQ(Panel.Scale, 1.0f);
    EXPECT_EQ(Panel.Offset, FVector::ZeroVector);

    // Rows without an asset are not in the table; a miss leaves Out as it was.
    FMorvekVisualSlot Untouched;
    // 7 is neither the default nor a value in the table, so a miss that reset or filled the struct
    // would show in the last check.
    Untouched.Scale = 7.0f;
    EXPECT_FALSE(V->FindSlot("Door.Exit", Untouched));
    EXPECT_FALSE(V->FindSlot("Door.Exit.Sign", Untouched));
    // Scale has to be a number. An object in its place drops the whole row; it does not fall back
    // to a scale of 1.
    EXPECT_FALSE(V->FindSlot("Bad.Scale", Untouched));
    // One row has an asset but no slot name, and an empty name must not find it.
    EXPECT_FALSE(V->FindSlot(NAME_None, Untouched));
    EXPECT_FLOAT_EQ(Untouched.Scale, 7.0f);
}

TEST(VisualSlotsTable, MalformedTextGivesAnEmptyTable)
{
    // In order: no text, a list at the top level, slots that are no list, no slots key, and text
    // that breaks off inside a row.
    for (const char* Text : {"", "[]", "{\"slots\": 3}", "{\"rows\": []}", "{\"slots\": [ {\"Slot\": \"A\""})
    {
        // Begins with a good row in the table, so ParseTable has to clear what was there even when
        // the new text cannot be read.
        UMorvekVisuals* V = TableOf(R"({"slots": [{"Slot": "A", "Asset": "/Engine/BasicShapes/Cube.Cube"}]})");
        V->ParseTable(Text);
        EXPECT_TRUE(V->Slots.empty()) << Text;
        FMorvekVisualSlot Out;
        EXPECT_FALSE(V->FindSlot("A", Out)) << Text;
    }
}

TEST(VisualSlotsTable, RowsPlacedPastAnySceneAreRefusedWithOneWarning)
{
    // 1e308 fits the file's doubles but no transform; each such row is dropped, the rest kept.
    const char* Text = R"({"slots": [
        {"Slot": "Kept", "Asset": "/Engine/BasicShapes/Cube.Cube", "Offset": {"X": 0, "Y": 0, "Z": -1920}, "Scale": 25},
        {"Slot": "Far", "Asset": "/Engine/BasicShapes/Cube.Cube", "Offset": {"X": 1e308, "Y": 0, "Z": 0}},
        {"Slot": "Spun", "Asset": "/Engine/BasicShapes/Cube.Cube", "Rotation": {"Pitch": 0, "Yaw": 1e308, "Roll": 0}},
        {"Slot": "Huge", "Asset": "/Engine/BasicShapes/Cube.Cube", "Scale": 1e308},
        {"Slot": "Inside out", "Asset": "/Engine/BasicShapes/Cube.Cube", "Scale": -1},
        {"Slot": "Late", "Asset": "/Engine/BasicShapes/Cube.Cube", "StrikeTimes": [0.5, 1e308]},
        {"Slot": "Turned", "Asset": "/Engine/BasicShapes/Cube.Cube", "Rotation": {"Pitch": -90, "Yaw": 720, "Roll": 0}}]})";
    // Has to exist before the table is parsed, because the warning is given during parsing.
    FLogCapture Log;
    UMorvekVisuals* V = TableOf(Text);
    std::vector<FString> Kept;
    for (const FMorvekVisualSlot& Row : V->Slots)
        Kept.push_back(Row.Slot);
    // An offset of -1920, a scale of 25 and a yaw of 720 degrees are large but usable, so those
    // two rows stay, in file order. A negative scale is refused like the huge values. StrikeTimes
    // holds floats, which end near 3.4e38, and one such entry drops the whole Late row.
    EXPECT_EQ(Kept, (std::vector<FString>{"Kept", "Turned"}));
    // Five refused rows share a single warning that carries their count, so a bad file does not
    // flood the log. The ASSERT protects the reads of Warnings[0] below.
    ASSERT_EQ(Log.Warnings.size(), 1u);
    EXPECT_NE(Log.Warnings[0].find("visual_slots.json"), FString::npos) << Log.Warnings[0];
    EXPECT_NE(Log.Warnings[0].find("5 rows"), FString::npos) << Log.Warnings[0];
}

TEST(VisualSlotsTable, AssetsLoadByObjectPathOnly)
{
    UMorvekVisuals* V = TableOf(R"({"slots": [
        {"Slot": "Cube", "Asset": "/Engine/BasicShapes/Cube.Cube"},
        {"Slot": "Material", "Asset": "/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial"},
        {"Slot": "Missing", "Asset": "/Game/MorvekDemo/Art/Nothing/SM_Nothing.SM_Nothing"},
        {"Slot": "Up", "Asset": "/Game/MorvekDemo/../../../etc/passwd"},
        {"Slot": "Relative", "Asset": "../Content/Data/visual_slots.json"},
        {"Slot": "File", "Asset": "/etc/passwd"},
        {"Slot": "Dots", "Asset": "/Engine/BasicShapes/../BasicShapes/Cube.Cube"}
    ]})");
    UObject* Cube = V->ResolveSlot("cube");
    ASSERT_NE(Cube, nullptr);
    EXPECT_NE(dynamic_cast<UStaticMesh*>(Cube), nullptr);
    EXPECT_NE(V->ResolveSlot("Material"), nullptr);   // whatever its class
    // Dots would lead back to the cube that loads above, so its null shows that the spelling is
    // refused before the path is followed. Missing is well formed with nothing behind it, and
    // NotInTable has no row.
    for (const char* Slot : {"Missing", "Up", "Relative", "File", "Dots", "NotInTable"})
        EXPECT_EQ(V->ResolveSlot(Slot), nullptr) << Slot;
}

TEST(VisualSlotsTable, SlotMeshReplacesMaterialsAndPlacesTheMesh)
{
    UMorvekVisuals* V = TableOf(R"({"slots": [
        {"Slot": "Chair", "Asset": "/Engine/BasicShapes/Cylinder.Cylinder", "Scale": 1.5, "Offset": {"X": 10, "Z": -5},
         "Rotation": {"Yaw": 90}},
        {"Slot": "NotAMesh", "Asset": "/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial"}
    ]})");
    UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>();
    UMaterialInterface* Override = LoadObject<UMaterialInterface>(nullptr, "/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial");
    // An override is put on first, so that the test can see it survive the failed calls and go
    // with the successful one.
    Mesh->SetMaterial(0, Override);
    EXPECT_FALSE(V->LoadSlotMesh(nullptr, "Chair"));
    // This slot does load, but as a material. The class has to be checked before the component is
    // changed, as the two checks after these calls require.
    EXPECT_FALSE(V->LoadSlotMesh(Mesh, "NotAMesh"));
    EXPECT_FALSE(V->LoadSlotMesh(Mesh, "Nothing"));
    EXPECT_EQ(Mesh->GetStaticMesh(), nullptr);
    EXPECT_EQ(Mesh->OverrideMaterials.size(), 1u);

    ASSERT_TRUE(V->LoadSlotMesh(Mesh, "chair"));
    ASSERT_NE(Mesh->GetStaticMesh(), nullptr);
    EXPECT_EQ(Mesh->GetStaticMesh()->GetName(), "Cylinder");
    // The old overrides must go, or they would hide the materials that the new mesh brings.
    EXPECT_TRUE(Mesh->OverrideMaterials.empty());
    // Y is not in the row and counts as 0, and so do the pitch and roll left out of the rotation.
    // Parts may be absent here, whereas the single Scale number is used on the three axes.
    EXPECT_EQ(Mesh->GetRelativeLocation(), FVector(10, 0, -5));
    EXPECT_TRUE(Mesh->GetRelativeRotation().Equals(FRotator(0, 90, 0), 1e-6));
    EXPECT_EQ(Mesh->GetRelativeScale3D(), FVector(1.5, 1.5, 1.5));
    Mesh->MarkAsGarbage();
}

TEST(VisualSlotsTable, NoGameInstanceNoTable)
{
    // Without a context object there is no game instance to hold a table, so the answer is null
    // and callers have to check for it.
    EXPECT_EQ(UMorvekVisuals::Get(nullptr), nullptr);
}
