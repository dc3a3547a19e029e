/*
 * Sets up a lit floor and back wall and lines up the table's actors along the lane. The dream
 * origin goes in first, because the registry places each entry by its dream pixel; the slabs and
 * lights follow, then the actors in table order. SpawnedCount gathers what the registry really
 * returned and goes to the log, so a kind that fails to spawn shows up there as a lower number.
 */
#include "SelfTests/MorvekDreamActorsScene.h"

#include "Dream/MorvekDreamCoordinates.h"
#include "Overlays/MorvekPixelLook.h"
#include "Props/MorvekPropActor.h"

#include "Framework/Components/DirectionalLightComponent.h"
#include "Framework/Components/DirectionalLight.h"
#include "Framework/World.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekDreamActors);

MORVEK_IMPLEMENT_CLASS(AMorvekDreamActorsScene, CLASS_None)
{
    MORVEK_PROPERTY(SpawnedCount);
}

namespace
{
void SpawnLight(UWorld* World, const FVector& Location, const FRotator& Rotation, float Intensity, bool bShadows)
{
    // AlwaysSpawn keeps an overlap at the spawn point from refusing the light.
    FActorSpawnParameters Always;
    Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    if (ADirectionalLight* Sun = World->SpawnActor<ADirectionalLight>(Location, Rotation, Always))
        if (UDirectionalLightComponent* Light = Sun->GetComponent())
        {
            Light->SetMobility(EComponentMobility::Movable);
            Light->SetIntensity(Intensity);
            Light->SetCastShadows(bShadows);
            Light->SetAtmosphereSunLight(false);
        }
}

void SpawnSlab(UWorld* World, const FVector& Location, const FVector& SizeCm, const FLinearColor& Color,
               const TCHAR* Surface, const FLinearColor& Tint)
{
    AMorvekPropActor* Slab = SpawnPropActor(World, Location, FRotator(0.0, 0.0, 0.0));
    if (!Slab)
        return;
    Slab->AddBox(FVector::ZeroVector, SizeCm, Color, true);
    Slab->ApplySurfaceMaterial(Surface, 400.0f, Tint, 0.9f);
}
}

// The table is built on the first call and shared afterwards, so the returned reference stays
// valid. A pixel is 4 cm wide here: the first crab at pixel 1120 stands at (1120 - 992) * 4 = 512
// cm, and pixel row 480 is Z = 0. The fall rock's pixel is left at zero; its record carries
// triggerX and ceilY instead.
const std::vector<FMorvekDreamActorsStageEntry>& AMorvekDreamActorsScene::GetStageEntries()
{
    static const std::vector<FMorvekDreamActorsStageEntry> Entries = {
        {FName("crab"), 1120, 480, {{"minX", "1056"}, {"maxX", "1200"}, {"sheet", "crab"}, {"id", "crab_attack"}}},
        {FName("spiked"), 1344, 480, {{"minX", "1280"}, {"maxX", "1392"}, {"id", "crab_pogo"}}},
        {FName("crab"), 1664, 480,
         {{"minX", "1568"}, {"maxX", "1776"}, {"sheet", "crab_guard"}, {"guard", "true"}, {"hp", "3"}, {"id", "crab_parry"}}},
        {FName("charger"), 2016, 480, {{"minX", "1808"}, {"maxX", "2040"}, {"id", "crab_dash"}}},
        {FName("campfire"), 640, 480, {}},
        {FName("shells"), 800, 480, {{"n", "3"}}},
        {FName("boulder"), 2162, 480, {{"w", "44"}, {"h", "48"}}},
        {FName("leafcrab"), 2432, 480, {{"blockX0", "2368"}, {"blockX1", "2528"}, {"blockY0", "384"}, {"wakeDist", "150"}}},
        {FName("fallrock"), 0, 0, {{"triggerX", "2656"}, {"ceilY", "388"}}},
        {FName("flask"), 2760, 480, {}},
    };
    return Entries;
}

FTransform AMorvekDreamActorsScene::BuildScene()
{
    SetDreamOrigin(GetStageOrigin());
    UWorld* World = GetWorld();
    SpawnedCount = 0;
    if (World)
    {
        // Centred 100 cm below zero and 200 cm thick, so its top lies at Z = 0; it runs from X =
        // -4000 to 14000, which takes in the test's parking spot at X = -2000.
        SpawnSlab(World, FVector(5000.0, 0.0, -100.0), FVector(18000.0, 1200.0, 200.0), FLinearColor(0.78f, 0.66f, 0.48f, 1.0f),
                  TEXT("shell_floor_01/shell_floor_01_diff_2k"), FLinearColor(1.2f, 1.1f, 1.0f, 1.0f));
        SpawnSlab(World, FVector(5000.0, -700.0, 600.0), FVector(18000.0, 100.0, 1400.0), FLinearColor(0.32f, 0.27f, 0.30f, 1.0f),
                  TEXT("seaworn_stone_tiles/seaworn_stone_tiles_diff_2k"), FLinearColor(0.7f, 0.65f, 0.75f, 1.0f));
        SpawnLight(World, FVector(0.0, 1000.0, 1500.0), FRotator(-35.0, -60.0, 0.0), 6.0f, true);
        SpawnLight(World, FVector(0.0, 1000.0, 800.0), FRotator(-10.0, -100.0, 0.0), 2.0f, false);
        SpawnScenePostProcess(World, 0.0f);
        for (const FMorvekDreamActorsStageEntry& E : GetStageEntries())
            if (FMorvekDreamActorRegistry::SpawnAtPixel(World, E.Kind, E.X, E.Y, E.Record))
                ++SpawnedCount;
    }
    UE_LOG(LogMorvekDreamActors, Display, "Built scene DreamActors: actors=%d", SpawnedCount);
    // 92 cm is the height the test also uses when it puts the player down on the floor.
    return FTransform(FQuat::Identity, FVector(0.0, 0.0, 92.0));
}
