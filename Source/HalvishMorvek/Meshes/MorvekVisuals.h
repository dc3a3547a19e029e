#pragma once
// UMorvekVisuals: the visual slot table of the game instance, read once from
// Content/Data/visual_slots.json on the first look-up ({"slots": [ {row}, ... ]}, rows in file
// order). Whatever has no row keeps its shape-part look; every failure is silent (a missing or
// malformed file is an empty table, a bad row is dropped, an asset that does not load is null).
// Asset paths come from a hand-written file, so only object paths under /Game or /Engine load:
// a path with ".." or a file-system path is treated as a missing asset.

#include "CoreMinimal.h"
#include "Framework/GameInstanceSubsystem.h"
#include "Meshes/MorvekVisualSlot.h"

#include <vector>

class UStaticMeshComponent;

class UMorvekVisuals : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekVisuals, UGameInstanceSubsystem)
public:
    // The table of the context's game instance; null without a world or game instance.
    [[nodiscard]] static UMorvekVisuals* Get(const UObject* WorldContext);

    // Reads the file once per game instance (whether or not it exists).
    void LoadTable();
    // Replaces the table with the rows of Text (the file's format) and marks it read; false when
    // Text is not an object with an array "slots" (the table is then empty).
    // A rejected text or row is said once, naming SourceName.
    bool ParseTable(const FString& Text, const FString& SourceName = "Data/visual_slots.json");
    // False for a row whose offset, rotation, scale or key times are not finite or lie past any
    // scene (offsets beyond 10 km, rotations beyond 100 turns, scales not in (0, 10,000]); such a row
    // is skipped with the others.
    [[nodiscard]] static bool HasSaneTransform(const FMorvekVisualSlot& Entry);

    // True with every field of the first row named Slot (ignoring case); Out untouched otherwise.
    bool FindSlot(FName Slot, FMorvekVisualSlot& Out);
    // The slot's asset, whatever its class; null when the slot or its asset is missing.
    [[nodiscard]] UObject* ResolveSlot(FName Slot);
    // Puts the slot's static mesh on Mesh (its own materials, the slot's offset, rotation and
    // uniform scale); false when Mesh is null, the slot is missing or its asset is no static mesh.
    bool LoadSlotMesh(UStaticMeshComponent* Mesh, FName Slot);

    std::vector<FMorvekVisualSlot> Slots;

private:
    bool bLoaded = false;
};
