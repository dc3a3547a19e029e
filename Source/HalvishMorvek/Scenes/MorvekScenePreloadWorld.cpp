/*
 * Drives scene preloading from the life of one world. Begin-play names the active scene, puts back
 * any shortened fade and hands the name to UMorvekScenePreload; Tick then watches for the end of
 * the breakout and, in record mode, writes a list once. The saved fade lives in the game
 * instance's subsystem, because the world that shortens it is gone when the next one restores it.
 * Nothing in Tick runs until begin-play has set bBegun.
 */
#include "Scenes/MorvekScenePreloadWorld.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "Scenes/MorvekSceneBuilder.h"
#include "Scenes/MorvekSceneHost.h"
#include "Scenes/MorvekScenePreload.h"

#include "Assets/MaterialInterface.h"
#include "Assets/Package.h"
#include "Assets/PackageName.h"
#include "Assets/SoundBase.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture.h"
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/Parse.h"
#include "Core/PlatformMisc.h"
#include "Core/Strings.h"
#include "Framework/EngineGlobals.h"
#include "Framework/World.h"
#include "Object/ObjectArray.h"

#include <algorithm>
#include <unordered_set>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekPreload);

namespace
{
// Floor under the reflected tunable: a BreakoutFadeOutSeconds of 0.05 still gives a fade of 0.12.
constexpr float ShortestBreakoutFadeOut = 0.12f;

bool HasSwitch(std::string_view Switch)
{
    return FParse::Param(FCommandLine::Get(), Switch);
}

AMorvekSceneBuilder* GetActiveScene(const UWorld* World)
{
    return IMorvekSceneHost::FindActiveScene(World);
}

// The member of Object named Key without regard to case, made (as null) when there is none.
FJsonValue& FindOrAddMember(FJsonValue& Object, const FString& Key)
{
    // A linear search, so an existing "breakout" is reused for "Breakout" and the file doesn't
    // gain a second key that differs only in case.
    for (auto It = Object.begin(); It != Object.end(); ++It)
        if (Str::EqualsIgnoreCase(It.key(), Key))
            return *It;
    return Object[Key];
}

// Sort record for one package; kind 2 is the group for classes without a rank of their own.
struct FRecordedAsset
{
    int32 Kind = 2;
    FString PackageName;
};
}

bool UMorvekScenePreloadWorld::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return Super::DoesSupportWorldType(WorldType);
}

void UMorvekScenePreloadWorld::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    // Returning before bBegun is set is what keeps Tick idle too.
    if (IsRunningDedicatedServer() || HasSwitch("MorvekAutoTest"))
        return;

    const AMorvekSceneBuilder* Scene = GetActiveScene(&InWorld);
    SceneName = Scene ? Scene->GetSceneName() : FName();
    bBegun = true;

    UMorvekScenePreload* Preload = UMorvekScenePreload::Get(&InWorld);
    if (!Preload)
        return;
    // Restored before the new scene's list starts. The value goes back to -1 so that a later
    // breakout can save again.
    if (Preload->SavedFadeOutSeconds >= 0.0f)
    {
        if (UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(&InWorld))
            Flow->FadeOutSeconds = Preload->SavedFadeOutSeconds;
        Preload->SavedFadeOutSeconds = -1.0f;
    }
    Preload->PreloadForScene(SceneName);
}

void UMorvekScenePreloadWorld::Tick(float DeltaSeconds)
{
    UMorvekScenePreload* Preload = bBegun ? UMorvekScenePreload::Get(this) : nullptr;
    if (!Preload)
        return;
    ElapsedSeconds += DeltaSeconds;

    if (!bBreakoutCompleted)
    {
        const AMorvekSceneBuilder* Scene = GetActiveScene(GetWorld());
        // Polled until it first holds; the flag then latches even if the fade is left alone.
        if (Scene && Scene->GetSceneName() == FName("Breakout") && Scene->HasCompletedScene())
        {
            bBreakoutCompleted = true;
            UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
            // The breakout ends on black already, so its fade out is kept short; the next world's
            // begin-play puts the flow's own value back.
            if (!HasSwitch("MorvekNoPreload") && Flow && Preload->SavedFadeOutSeconds < 0.0f &&
                Flow->FadeOutSeconds > Preload->BreakoutFadeOutSeconds)
            {
                Preload->SavedFadeOutSeconds = Flow->FadeOutSeconds;
                Flow->FadeOutSeconds = std::max(Preload->BreakoutFadeOutSeconds, ShortestBreakoutFadeOut);
            }
        }
    }

    // Latched before the scan, since frames may still run after the exit request. The exit is
    // requested even when the scan returns false.
    if (!bRecorded && ElapsedSeconds >= RecordDelaySeconds && HasSwitch("MorvekPreloadRecord"))
    {
        bRecorded = true;
        ScanAssets(SceneName);
        FPlatformMisc::RequestExit(false);
    }
}

bool UMorvekScenePreloadWorld::ScanAssets(FName Scene)
{
    const UMorvekScenePreload* Preload = UMorvekScenePreload::Get(this);
    if (!Preload || Scene.IsNone())
        return false;

    // Every asset that sits in a package under its package's own short name.
    std::vector<FRecordedAsset> Assets;
    std::unordered_set<const UObject*> Recorded;
    const FUObjectArray& Objects = FUObjectArray::Get();
    for (int32 I = 0; I < Objects.Num(); ++I)
    {
        const UObject* Asset = Objects.GetObject(I);
        const UObject* Package = Asset ? Asset->GetOuter() : nullptr;
        // Only direct children of a package count, and one entry is enough for each package. In
        // "/Game/A/B" the object "B" is recorded; a neighbour "C" or anything nested deeper is
        // not.
        if (!Package || !Package->IsA<UPackage>() || Recorded.contains(Package))
            continue;
        const FString& PackageName = Package->GetName();
        if (!Str::StartsWith(PackageName, "/Game/", true) || Str::Contains(PackageName, "/Maps/", true) ||
            !Str::EqualsIgnoreCase(Asset->GetName(), FPackageName::GetShortName(PackageName)))
            continue;
        Recorded.insert(Package);
        Assets.push_back({GetAssetKind(Asset->GetClass()), PackageName});
    }
    // Sorting makes the file independent of object array order. Kind wins over name: static mesh
    // "/Game/Z" (1) comes before material "/Game/A" (3).
    std::sort(Assets.begin(), Assets.end(), [](const FRecordedAsset& A, const FRecordedAsset& B) {
        if (A.Kind != B.Kind)
            return A.Kind < B.Kind;
        return Str::CompareIgnoreCase(A.PackageName, B.PackageName) < 0;
    });

    const FString Path = Preload->GetFilePath();
    std::shared_ptr<FJsonValue> Root = UMorvekScenePreload::ReadJsonFile(Path);
    // ReadJsonFile gives null for a malformed file as well as a missing one, so either is replaced
    // by a file holding just this scene.
    if (!Root)
        Root = std::make_shared<FJsonValue>(FJsonValue::object());
    // List refers into Root, so Root must stay alive and unchanged in its own members until the
    // write. A newly made member is null and becomes an object below.
    FJsonValue& List = FindOrAddMember(*Root, Scene.ToString());
    if (!List.is_object())
        List = FJsonValue::object();
    FJsonValue Names = FJsonValue::array();
    for (const FRecordedAsset& Asset : Assets)
        Names.push_back(Asset.PackageName);
    // Only "Assets" is replaced; the scene's "Scan" and "During" arrays stay.
    FindOrAddMember(List, "Assets") = std::move(Names);

    const bool bWritten = FFileHelper::SaveStringToFile(FJson::Write(*Root, true) + "\n", Path);
    UE_LOG(LogMorvekPreload, Display, "Recorded %d assets of '%s' into %s%s", int32(Assets.size()),
           Scene.ToString().c_str(), Path.c_str(), bWritten ? "" : " (not written)");
    return bWritten;
}

// Subclasses take the rank of their base. A null class, or one that matches no test, falls into
// the middle group.
int32 UMorvekScenePreloadWorld::GetAssetKind(const UClass* Class)
{
    if (!Class)
        return 2;
    // Looked up by name: the engine has no skeletal meshes yet.
    if (const UClass* Skeletal = UClass::FindClass("SkeletalMesh"); Skeletal && Class->IsChildOf(Skeletal))
        return 0;
    if (Class->IsChildOf(UStaticMesh::StaticClass()))
        return 1;
    if (Class->IsChildOf(UMaterialInterface::StaticClass()))
        return 3;
    if (Class->IsChildOf(UTexture::StaticClass()))
        return 4;
    if (Class->IsChildOf(USoundBase::StaticClass()))
        return 5;
    return 2;
}

MORVEK_IMPLEMENT_CLASS(UMorvekScenePreloadWorld, CLASS_None)
{
    MORVEK_PROPERTY(RecordDelaySeconds);
}
