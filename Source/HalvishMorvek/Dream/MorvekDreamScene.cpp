/*
 * Loads the dream level's text into Level and answers simple queries on the parsed result.
 * LoadLevel reads the file and hands its text to LoadLevelFromText, which level text from
 * elsewhere can enter directly, so both routes parse and report alike. The build step relies on
 * the returned bool, and the queries read Level as the last parse left it. EndPlay undoes the
 * moment subscription made at the end of a successful build.
 */
#include "Dream/MorvekDreamScene.h"

#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamGroundBands.h"

#include "Flow/MorvekMoments.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/SceneComponent.h"

MORVEK_IMPLEMENT_CLASS(AMorvekDreamScene, CLASS_None)
{
    MORVEK_PROPERTY(BlockDepthTiles);
    MORVEK_PROPERTY(CeilingHeadroomCm);
    MORVEK_PROPERTY(SideFOV);
    MORVEK_PROPERTY(BackLayerY);
    MORVEK_PROPERTY(TerrainLayerY);
    MORVEK_PROPERTY(FrontLayerY);
    MORVEK_PROPERTY(GroundBandsY);
    MORVEK_PROPERTY(bSayLessons);
    MORVEK_PROPERTY(SidePlaneReturnSpeed);
    MORVEK_PROPERTY(BackgroundDepth);
    MORVEK_PROPERTY(LayerSelfLight);
    MORVEK_PROPERTY(BlockSelfLight);
    MORVEK_PROPERTY(MirrorHitsToLeave);
    MORVEK_PROPERTY(NextScene);
    MORVEK_PROPERTY(BackLayer);
    MORVEK_PROPERTY(TerrainLayer);
    MORVEK_PROPERTY(FrontLayer);
    MORVEK_PROPERTY(BackMaterial);
    MORVEK_PROPERTY(TerrainMaterial);
    MORVEK_PROPERTY(FrontMaterial);
    MORVEK_PROPERTY(BackdropMaterial);
    MORVEK_PROPERTY(GroundBands);
    MORVEK_PROPERTY(LightLayer);
    MORVEK_PROPERTY(LightMaterial);
    MORVEK_PROPERTY(VignetteMaterial);
    MORVEK_PROPERTY(Blocks);
    MORVEK_PROPERTY(BlockMaterials);
    MORVEK_PROPERTY(Parts);
    MORVEK_PROPERTY(Materials);
    MORVEK_PROPERTY(SpawnedActors);
}

namespace
{
const char* const LevelFile = "Data/dream_tutorial.json";
}

AMorvekDreamScene::AMorvekDreamScene()
{
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.TickGroup = TG_PostPhysics;
}

bool AMorvekDreamScene::LoadLevel()
{
    const FString Path = FPaths::Combine(FPaths::ProjectContentDir(), LevelFile);
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, Path))
    {
        UE_LOG(LogMorvekDream, Warning, "%s: the dream level could not be read; nothing is built", Path.c_str());
        return false;
    }
    return LoadLevelFromText(Text, Path);
}

bool AMorvekDreamScene::LoadLevelFromText(const FString& Text, const FString& SourceName)
{
    FString Reason;
    if (Level.Parse(Text, &Reason))
    {
        // Unusable numbers do not fail the level: it loads with their defaults and the warning
        // gives the count.
        if (Level.IgnoredNumbers > 0)
            UE_LOG(LogMorvekDream, Warning, "%s: %d numbers are not finite or beyond 10000000; they read as their defaults",
                   SourceName.c_str(), Level.IgnoredNumbers);
        return true;
    }
    UE_LOG(LogMorvekDream, Warning, "%s: %s; the dream level is not built", SourceName.c_str(), Reason.c_str());
    return false;
}

// Counts sign records by their bSaid flag, so the result follows the play state kept inside Level.
int32 AMorvekDreamScene::CountSaidLessons() const
{
    int32 Count = 0;
    for (const FMorvekDreamSignEntry& Sign : Level.Signs)
        Count += Sign.bSaid ? 1 : 0;
    return Count;
}

FVector AMorvekDreamScene::GetWarpPoint(FName Warp) const
{
    const FVector2D* Px = Level.FindWarp(Warp);
    // The 90 cm raise matches the one BuildLoadedLevel gives the start point. Callers cannot tell
    // an unknown warp from one that really lies at the zero vector.
    return Px ? DreamPixelToWorld(float(Px->X), float(Px->Y), 0.0f) + FVector(0.0, 0.0, 90.0) : FVector::ZeroVector;
}

void AMorvekDreamScene::EndPlay(const EEndPlayReason::Type Reason)
{
    // The handle is valid only if a build got as far as subscribing. Removing it here stops
    // moments from calling into a scene that has ended.
    if (MomentHandle.IsValid())
    {
        FMorvekMoments::Get().Remove(MomentHandle);
        MomentHandle.Reset();
    }
    Super::EndPlay(Reason);
}
