/*
 * Keeps the slot table and answers look-ups by slot name. Each look-up goes through FindSlot,
 * which loads the file on first use and then scans the rows in order. ParseTable does the
 * filtering, so rows stored by it have a slot, an asset and a bounded transform. ResolveSlot and
 * LoadSlotMesh add the path check and the asset load on top.
 */
#include "Meshes/MorvekVisuals.h"

#include "Assets/AssetPaths.h"
#include "Assets/LoadObject.h"
#include "Assets/StaticMesh.h"
#include "Core/FileHelper.h"
#include "Core/Log.h"
#include "Core/Paths.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Json/Json.h"
#include "Json/JsonObjectConverter.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(UMorvekVisuals, CLASS_None)
{
    MORVEK_PROPERTY(Slots);
}

DEFINE_LOG_CATEGORY_STATIC(LogMorvekVisuals);

UMorvekVisuals* UMorvekVisuals::Get(const UObject* WorldContext)
{
    return GetGameInstanceSubsystem<UMorvekVisuals>(WorldContext);
}

void UMorvekVisuals::LoadTable()
{
    if (bLoaded)
        return;
    // Set before reading, so a missing file is tried and logged once rather than on every look-up.
    bLoaded = true;
    const FString Path = FPaths::Combine(FPaths::ProjectContentDir(), "Data/visual_slots.json");
    FString Text;
    if (FFileHelper::LoadFileToString(Text, Path))
        ParseTable(Text, Path);
    else
        UE_LOG(LogMorvekVisuals, Warning, "%s cannot be read; no visual slot is replaced", Path.c_str());
}

bool UMorvekVisuals::HasSaneTransform(const FMorvekVisualSlot& Entry)
{
    // Doubles take 1e308, and a mesh placed there is not finite once its parent's transform is
    // applied: the limits lie far past any scene yet well inside what transforms survive. A scale
    // of 0 or below hides or turns the mesh inside out.
    constexpr double MostOffsetCm = 1.0e6;
    constexpr double MostRotationDegrees = 36000.0;
    constexpr float MostScale = 10000.f;
    // The finite test rejects NaN and infinity; the limit itself is allowed.
    auto Within = [](double V, double Limit) { return std::isfinite(V) && std::abs(V) <= Limit; };
    if (!Within(Entry.Offset.X, MostOffsetCm) || !Within(Entry.Offset.Y, MostOffsetCm) || !Within(Entry.Offset.Z, MostOffsetCm) ||
        !Within(Entry.Rotation.Pitch, MostRotationDegrees) || !Within(Entry.Rotation.Yaw, MostRotationDegrees) ||
        !Within(Entry.Rotation.Roll, MostRotationDegrees) || !Within(Entry.Scale, MostScale) || !(Entry.Scale > 0.f))
        return false;
    // Key times only have to be finite: their order and sign are not checked here.
    for (const float T : {Entry.Start, Entry.Time, Entry.End})
        if (!std::isfinite(T))
            return false;
    return std::all_of(Entry.StrikeTimes.begin(), Entry.StrikeTimes.end(), [](float T) { return std::isfinite(T); });
}

bool UMorvekVisuals::ParseTable(const FString& Text, const FString& SourceName)
{
    // Marks the table as read so that a text parsed directly is not replaced by the file at the
    // next FindSlot.
    bLoaded = true;
    // Cleared before parsing, so a rejected text leaves no rows of the former table behind.
    Slots.clear();
    FJsonValue Root;
    const FJsonValue* Rows = nullptr;
    if (FJson::Parse(Text, Root, SourceName.c_str()) && Root.is_object())
        Rows = FJson::TryGetArray(Root, "slots");
    if (!Rows)
    {
        UE_LOG(LogMorvekVisuals, Warning, "%s is not an object with a \"slots\" array; no visual slot is replaced", SourceName.c_str());
        return false;
    }
    FJsonConversionProblems Problems;
    // FirstSkipped counts from 1: bad rows at indices 2 and 5 give Skipped 2 and FirstSkipped 3.
    int32 Skipped = 0, FirstSkipped = 0;
    for (size_t I = 0; I < Rows->size(); ++I)
    {
        const FJsonValue& Row = (*Rows)[I];
        // Entries that are not objects are passed over without counting as skipped, but they still
        // take up a row number.
        if (!Row.is_object())
            continue;
        FMorvekVisualSlot Entry;
        if (FJsonObjectConverter::JsonObjectToUStruct(Row, &Entry) && !Entry.Slot.empty() && !Entry.Asset.empty() && HasSaneTransform(Entry))
            Slots.push_back(std::move(Entry));
        else if (Skipped++ == 0)
            FirstSkipped = int32(I + 1);
    }
    if (Skipped > 0)
        UE_LOG(LogMorvekVisuals, Warning,
               "%s: %d rows without a slot, an asset, with a value of the wrong type or a transform past any scene are skipped (the first is row %d)",
               SourceName.c_str(), Skipped, FirstSkipped);
    return true;
}

bool UMorvekVisuals::FindSlot(FName Slot, FMorvekVisualSlot& Out)
{
    LoadTable();
    const FString Name = Slot.ToString();
    // The first match wins, so a later row with the same name is never reached.
    for (const FMorvekVisualSlot& Entry : Slots)
    {
        if (Str::EqualsIgnoreCase(Entry.Slot, Name))
        {
            Out = Entry;
            return true;
        }
    }
    return false;
}

UObject* UMorvekVisuals::ResolveSlot(FName Slot)
{
    FMorvekVisualSlot Entry;
    if (!FindSlot(Slot, Entry) || FAssetPaths::NormalizeAssetPath(Entry.Asset).empty())
        return nullptr;
    return LoadObject<UObject>(nullptr, Entry.Asset, nullptr, LOAD_Quiet);
}

bool UMorvekVisuals::LoadSlotMesh(UStaticMeshComponent* Mesh, FName Slot)
{
    FMorvekVisualSlot Entry;
    // Everything that can fail is checked before Mesh is touched, so a false return leaves the
    // component as it was.
    if (!Mesh || !FindSlot(Slot, Entry) || FAssetPaths::NormalizeAssetPath(Entry.Asset).empty())
        return false;
    UStaticMesh* Asset = LoadObject<UStaticMesh>(nullptr, Entry.Asset, nullptr, LOAD_Quiet);
    if (!Asset)
        return false;
    // Override materials set for the former mesh would otherwise cover the new asset's own.
    Mesh->EmptyOverrideMaterials();
    Mesh->SetStaticMesh(Asset);
    Mesh->SetRelativeLocation(Entry.Offset);
    Mesh->SetRelativeRotation(Entry.Rotation);
    Mesh->SetRelativeScale3D(FVector(Entry.Scale, Entry.Scale, Entry.Scale));
    return true;
}
