#include "Meshes/MorvekVisuals.h"

#include "Assets/AssetPaths.h"
#include "Assets/LoadObject.h"
#include "Assets/StaticMesh.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Json/Json.h"
#include "Json/JsonObjectConverter.h"

MORVEK_IMPLEMENT_CLASS(UMorvekVisuals, CLASS_None)
{
    MORVEK_PROPERTY(Slots);
}

UMorvekVisuals* UMorvekVisuals::Get(const UObject* WorldContext)
{
    return GetGameInstanceSubsystem<UMorvekVisuals>(WorldContext);
}

void UMorvekVisuals::LoadTable()
{
    if (bLoaded)
        return;
    bLoaded = true;
    FString Text;
    if (FFileHelper::LoadFileToString(Text, FPaths::Combine(FPaths::ProjectContentDir(), "Data/visual_slots.json")))
        ParseTable(Text);
}

bool UMorvekVisuals::ParseTable(const FString& Text)
{
    bLoaded = true;
    Slots.clear();
    FJsonValue Root;
    if (!FJson::Parse(Text, Root, "visual_slots.json") || !Root.is_object())
        return false;
    const FJsonValue* Rows = FJson::TryGetArray(Root, "slots");
    if (!Rows)
        return false;
    for (const FJsonValue& Row : *Rows)
    {
        if (!Row.is_object())
            continue;
        FMorvekVisualSlot Entry;
        if (FJsonObjectConverter::JsonObjectToUStruct(Row, &Entry) && !Entry.Slot.empty() && !Entry.Asset.empty())
            Slots.push_back(std::move(Entry));
    }
    return true;
}

bool UMorvekVisuals::FindSlot(FName Slot, FMorvekVisualSlot& Out)
{
    LoadTable();
    const FString Name = Slot.ToString();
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
    if (!Mesh || !FindSlot(Slot, Entry) || FAssetPaths::NormalizeAssetPath(Entry.Asset).empty())
        return false;
    UStaticMesh* Asset = LoadObject<UStaticMesh>(nullptr, Entry.Asset, nullptr, LOAD_Quiet);
    if (!Asset)
        return false;
    Mesh->EmptyOverrideMaterials();
    Mesh->SetStaticMesh(Asset);
    Mesh->SetRelativeLocation(Entry.Offset);
    Mesh->SetRelativeRotation(Entry.Rotation);
    Mesh->SetRelativeScale3D(FVector(Entry.Scale, Entry.Scale, Entry.Scale));
    return true;
}
