/*
 * Runs the scene preload inside real game worlds and checks what it does there: starting a scene's
 * asset list when play begins, shortening the flow's fade-out after a completed breakout, and
 * rewriting the list file in record mode. The fixture makes one game instance per test, and its
 * preload and flow subsystems outlive the worlds that BeginWorld and EndWorld swap underneath
 * them. That is how a test sees what one world hands on to the next. The command line steers the
 * preload, so it has to be set before BeginWorld. A separate table test pins the asset kinds on
 * which the recorded order rests.
 */
#include "Flow/MorvekFlowSlotSave.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Game/MorvekGameMode.h"
#include "Scenes/MorvekSceneBuilder.h"
#include "Scenes/MorvekScenePreload.h"
#include "Scenes/MorvekScenePreloadWorld.h"
#include "Support/PropTestContent.h"

#include "Assets/AssetLoader.h"
#include "Assets/AssetPaths.h"
#include "Assets/Material.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/Package.h"
#include "Assets/SoundWave.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Core/Strings.h"
#include "Framework/GameInstance.h"
#include "Framework/URL.h"
#include "Framework/World.h"
#include "Render/MeshRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace
{
// The scene of the test worlds: the game mode finds it by its class name, and each test renames
// the spawned builder to the scene it plays.
class APreloadTestScene : public AMorvekSceneBuilder
{
    MORVEK_CLASS(APreloadTestScene, AMorvekSceneBuilder)
public:
    // Read from a member rather than fixed, so that one class can stand for Void, Breakout, Boss
    // or Credits.
    FName GetSceneName() const override { return Scene; }
    FTransform BuildScene() override { return FTransform::Identity; }
    bool WantsPlayerPawn() const override { return false; }
    bool HasCompletedScene() const override { return bCompleted; }

    FName Scene = "PreloadTestScene";
    // Set by the fade-out test in mid-play; the change has to take effect on the next tick.
    bool bCompleted = false;
};
}
MORVEK_IMPLEMENT_CLASS(APreloadTestScene, CLASS_None) {}

// A game instance and its worlds run by the game's own game mode, with the preload reading and
// writing the test's own data folder.
class FScenePreloadWorldTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const auto* Info = testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep tests that run at the same time out of each
        // other's folders.
        Saved = std::filesystem::temp_directory_path() /
                (FString("MorvekPreloadWorld_") + Info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Saved);
        std::filesystem::create_directories(Saved / "Data");
        FPaths::SetSavedDir(Saved.string());
        FCommandLine::Set("");
        GameInstance = NewObject<UGameInstance>();
        GameInstance->Init();
        Preload = UMorvekScenePreload::Get(GameInstance);
        Flow = UMorvekFlowSubsystem::Get(GameInstance);
        ASSERT_TRUE(Preload && Flow);
        // Done after Init and before any world begins, so the lists the tests read and write lie
        // in the temporary folder.
        Preload->DataDir = (Saved / "Data").string() + "/";
    }

    void TearDown() override
    {
        // The world goes before the game instance it was created on.
        EndWorld();
        GameInstance->Shutdown();
        GameInstance->MarkAsGarbage();
        CollectGarbage();
        FCommandLine::Set("");
        // The record test ends with an exit requested, which would otherwise still be set for
        // later tests in this process.
        FPlatformMisc::ClearExitRequest();
        FPaths::SetSavedDir("");
        // With an error code the removal reports a failure instead of throwing out of TearDown.
        std::error_code Ignored;
        std::filesystem::remove_all(Saved, Ignored);
    }

    // A world whose active scene is named Scene, begun.
    void BeginWorld(FName Scene)
    {
        // Does nothing on the first call; later it lets one test play several worlds in a row on
        // the same game instance.
        EndWorld();
        World = UWorld::CreateWorld(EWorldType::Game, GameInstance, FURL("/Game/Test/Maps/M_Preload?Scene=PreloadTestScene"));
        GameInstance->SetWorld(World);
        World->InitializeActorsForPlay(AMorvekGameMode::StaticClass());
        AMorvekGameMode* GameMode = World->GetAuthGameMode<AMorvekGameMode>();
        ASSERT_NE(GameMode, nullptr);
        ActiveScene = Cast<APreloadTestScene>(GameMode->ActiveScene.Get());
        ASSERT_NE(ActiveScene, nullptr);
        // The rename must fall between InitializeActorsForPlay, after which the game mode has its
        // active scene, and BeginPlay, when the preload takes the scene's name.
        ActiveScene->Scene = Scene;
        World->BeginPlay();
        PreloadWorld = GetWorldSubsystem<UMorvekScenePreloadWorld>(World);
        ASSERT_NE(PreloadWorld, nullptr);
    }

    void EndWorld()
    {
        if (!World)
            return;
        World->DestroyWorld(EEndPlayReason::LevelTransition);
        GameInstance->SetWorld(nullptr);
        CollectGarbage();
        World = nullptr;
        // Both raw pointers lead to objects of the world just destroyed, so they are cleared along
        // with it.
        ActiveScene = nullptr;
        PreloadWorld = nullptr;
    }

    // Each frame advances the world by Delta seconds: the fade-out test takes frames of 0.01, the
    // record test frames of 1.0.
    void Step(int32 Frames, double Delta = 0.01)
    {
        for (int32 I = 0; I < Frames; ++I)
            World->Tick(Delta);
    }

    [[nodiscard]] FString ListFile() const { return Preload->GetFilePath(); }
    void WriteLists(const FString& Json) const { ASSERT_TRUE(FFileHelper::SaveStringToFile(Json, ListFile())); }
    [[nodiscard]] FJsonValue ReadLists() const
    {
        // A file that cannot be read gives a default value here, which the record test tells from
        // a real list with is_object.
        const std::shared_ptr<FJsonValue> Root = UMorvekScenePreload::ReadJsonFile(ListFile());
        return Root ? *Root : FJsonValue();
    }

    std::filesystem::path Saved;
    UGameInstance* GameInstance = nullptr;
    UMorvekScenePreload* Preload = nullptr;
    UMorvekFlowSubsystem* Flow = nullptr;
    TObjectPtr<UWorld> World;   // reads null once a test has destroyed the world
    APreloadTestScene* ActiveScene = nullptr;
    UMorvekScenePreloadWorld* PreloadWorld = nullptr;
};

TEST_F(FScenePreloadWorldTest, BeginPlayNamesTheSceneAndStartsItsListUnlessIdle)
{
    // Void has a list on disk in every case below, so a case that ends without one owes that to
    // its switch and not to a missing entry.
    WriteLists(R"({"Void": {"Assets": ["/Engine/BasicShapes/Cube", "/Game/MorvekDemo/Art/VFX/M_MorvekVfx_Glow"]}})");
    struct FCase
    {
        const char* Switches;
        bool bBegun;
        const char* List;
    };
    const FCase Cases[] = {
        {"", true, "Void"},
        {"-MorvekAutoTest", false, ""},   // idle: no scene name, no list
        {"-MorvekNoPreload", true, ""},
        {"-MorvekPreloadRecord", true, ""},
    };
    for (const FCase& Case : Cases)
    {
        FCommandLine::Set(Case.Switches);
        // The preload outlives the worlds; without this, the list of the case before could pass
        // for this one's.
        Preload->ClearList();
        BeginWorld("Void");
        EXPECT_EQ(PreloadWorld->bBegun, Case.bBegun) << Case.Switches;
        EXPECT_EQ(PreloadWorld->SceneName, Case.bBegun ? FName("Void") : FName()) << Case.Switches;
        EXPECT_EQ(Preload->CurrentList, FName(Case.List)) << Case.Switches;
    }

    // The list belongs to the scene being played: a world without a list lets it go.
    FCommandLine::Set("");
    BeginWorld("Void");
    ASSERT_EQ(Preload->CurrentList, FName("Void"));
    // Credits has no entry in the file, so beginning it must drop both the name and the paths left
    // by Void.
    BeginWorld("Credits");
    EXPECT_TRUE(Preload->CurrentList.IsNone());
    EXPECT_TRUE(Preload->ListPaths.empty());
}

TEST_F(FScenePreloadWorldTest, CompletedBreakoutShortensTheFadeOutUntilTheNextWorld)
{
    struct FCase
    {
        const char* Scene;
        const char* Switches;
        float FlowFadeOut;
        float BreakoutFadeOut;
        float ExpectedFadeOut;
        float ExpectedSaved;
    };
    // The limit is the larger of BreakoutFadeOut and 0.12, and it applies only where it is shorter
    // than the flow's value. With 0.05 the limit becomes 0.12, which replaces 0.28, and 0.28 is
    // saved. With a flow value of 0.1 the limit of 0.12 is no shorter, so nothing changes and the
    // saved value stays at -1, meaning nothing to put back.
    const FCase Cases[] = {
        {"Breakout", "", 0.28f, 0.12f, 0.12f, 0.28f},
        {"breakout", "", 0.28f, 0.05f, 0.12f, 0.28f},   // never below 0.12 s
        {"Breakout", "", 0.28f, 0.2f, 0.2f, 0.28f},
        {"Breakout", "", 0.1f, 0.12f, 0.1f, -1.0f},      // already short enough
        {"Breakout", "-MorvekNoPreload", 0.28f, 0.12f, 0.28f, -1.0f},
        {"Void", "", 0.28f, 0.12f, 0.28f, -1.0f},        // only the breakout scene
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Scene << " " << Case.Switches << " " << Case.FlowFadeOut << " " << Case.BreakoutFadeOut);
        FCommandLine::Set(Case.Switches);
        Flow->FadeOutSeconds = Case.FlowFadeOut;
        Preload->BreakoutFadeOutSeconds = Case.BreakoutFadeOut;
        // Has to precede BeginWorld: a saved value of 0 or more would be put back over the
        // FadeOutSeconds just set.
        Preload->SavedFadeOutSeconds = -1.0f;
        BeginWorld(Case.Scene);

        Step(3);
        EXPECT_FLOAT_EQ(Flow->FadeOutSeconds, Case.FlowFadeOut);   // still playing
        ActiveScene->bCompleted = true;
        Step(1);
        EXPECT_FLOAT_EQ(Flow->FadeOutSeconds, Case.ExpectedFadeOut);
        EXPECT_FLOAT_EQ(Preload->SavedFadeOutSeconds, Case.ExpectedSaved);

        // Once per world: a later change of the flow's value is left alone.
        Flow->FadeOutSeconds = 0.5f;
        Step(2);
        EXPECT_FLOAT_EQ(Flow->FadeOutSeconds, 0.5f);

        // The next world puts the saved value back.
        BeginWorld("Boss");
        // In the first case 0.28 was saved, so it replaces the 0.5 set above; in the fourth
        // nothing was saved and 0.5 stays.
        EXPECT_FLOAT_EQ(Flow->FadeOutSeconds, Case.ExpectedSaved >= 0.0f ? Case.ExpectedSaved : 0.5f);
        EXPECT_FLOAT_EQ(Preload->SavedFadeOutSeconds, -1.0f);
    }
}

TEST(ScenePreloadAssetKinds, RecordOrderOfAssetClasses)
{
    struct FCase
    {
        UClass* Class;
        int32 Kind;
    };
    // A lower kind is recorded earlier. Kind 2 also takes a bare package and a null class, so an
    // asset whose class is not known sorts after meshes and before materials.
    const FCase Cases[] = {
        {UStaticMesh::StaticClass(), 1},
        {UMorvekFlowSlotSave::StaticClass(), 2},
        {UPackage::StaticClass(), 2},
        {nullptr, 2},
        {UMaterial::StaticClass(), 3},
        {UMaterialInstanceDynamic::StaticClass(), 3},
        {UTexture2D::StaticClass(), 4},
        {USoundWave::StaticClass(), 5},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(UMorvekScenePreloadWorld::GetAssetKind(Case.Class), Case.Kind) << (Case.Class ? Case.Class->GetName() : "null");
}

TEST_F(FScenePreloadWorldTest, RecordModeWritesTheScenesAssetsInKindOrderAndQuits)
{
    // Assets of every kind in memory, plus packages that must not be recorded.
    FPropTestContent Content("preload_record");
    FAssetPaths::AddContentRoot(MORVEK_GENERATED_CONTENT_DIR);
    Content.WritePng("Art/PreloadRecord/T_b.png", 4, 4);
    Content.WritePng("Art/PreloadRecord/T_A.png", 4, 4);
    std::shared_ptr<const FMeshData> Cube = FMeshRegistry::Get().Find("/Engine/BasicShapes/Cube");
    ASSERT_NE(Cube, nullptr);
    // The engine's cube is copied to a path under /Game/ because only such paths may be recorded,
    // and the list needs a mesh to show kind 1.
    ASSERT_TRUE(FMeshRegistry::Get().Register("/Game/MorvekDemo/Art/PreloadRecord/SM_Cube", std::make_shared<FMeshData>(*Cube)));
    // Listed in the order the record must give them; the number after each is its kind.
    const FString Mine[] = {
        "/Game/MorvekDemo/Art/PreloadRecord/SM_Cube",    // 1
        "/Game/MorvekDemo/PreloadRecord/DA_Other",       // 2
        "/Game/MorvekDemo/Art/VFX/M_MorvekVfx_Glow",     // 3
        "/Game/MorvekDemo/Art/PreloadRecord/T_A",        // 4
        "/Game/MorvekDemo/Art/PreloadRecord/T_b",        // 4
        "/Game/MorvekDemo/Audio/SFX/UI/ui_back",         // 5
    };
    // Mine[1] is skipped here because MakePackage builds it by hand below.
    for (const FString& Path : {Mine[0], Mine[2], Mine[3], Mine[4], Mine[5]})
        ASSERT_NE(FAssetLoader::Get().LoadAsset(Path), nullptr) << Path;
    std::vector<UObject*> HandMade;
    // Makes a package holding one object and notes both in HandMade, so the end of the test can
    // mark them as garbage.
    auto MakePackage = [&HandMade](const char* PackageName, const char* AssetName) {
        UPackage* Package = NewObject<UPackage>(nullptr, FName(PackageName));
        HandMade.push_back(Package);
        HandMade.push_back(NewObject<UMorvekFlowSlotSave>(Package, FName(AssetName)));
    };
    MakePackage(Mine[1].c_str(), "DA_Other");
    // These three must stay out, each for a reason of its own: a path under /Maps/, an asset not
    // named like its package, and a path outside /Game/.
    MakePackage("/Game/MorvekDemo/Maps/M_PreloadRecord", "M_PreloadRecord");
    MakePackage("/Game/MorvekDemo/PreloadRecord/DA_Odd", "NotItsName");
    MakePackage("/Engine/PreloadRecord/DA_Engine", "DA_Engine");

    // The member is spelled "void" while the scene is "Void", so the record has to find it without
    // regard to case instead of adding a second one. Its stale asset must go, while During and
    // Scan stay. The ui_back sound is expected under "void" even though "Always" already lists it.
    WriteLists(R"({
  "Always": {"Assets": ["/Game/MorvekDemo/Audio/SFX/UI/ui_back"], "Plates": ["title"]},
  "void": {"During": ["Dream"], "Scan": ["rooms.json"], "Assets": ["/Game/Old/Stale"]},
  "Boss": {"Assets": ["/Game/MorvekDemo/Audio/Music/music_boss_p1_loop"]}
})");
    const FJsonValue Before = ReadLists();

    FCommandLine::Set("-MorvekPreloadRecord");
    BeginWorld("Void");
    EXPECT_TRUE(Preload->CurrentList.IsNone());   // record mode loads no scene list
    // Fifteen one-second frames must leave the file untouched; the sixteenth writes it and asks to
    // quit.
    Step(15, 1.0);
    EXPECT_EQ(ReadLists(), Before);
    EXPECT_FALSE(FPlatformMisc::IsExitRequested());
    Step(1, 1.0);
    EXPECT_TRUE(FPlatformMisc::IsExitRequested());
    EXPECT_TRUE(PreloadWorld->bRecorded);

    const FJsonValue After = ReadLists();
    ASSERT_TRUE(After.is_object());
    // Every other member stays as it was, in its place.
    ASSERT_EQ(After.size(), Before.size());
    EXPECT_EQ(After["Always"], Before["Always"]);
    EXPECT_EQ(After["Boss"], Before["Boss"]);
    // The second place shows that the file's own order survives: sorted by name, "Boss" would
    // stand there.
    EXPECT_EQ(std::next(After.begin()).key(), "void");
    const FJsonValue& Void = After["void"];
    EXPECT_EQ(Void["During"], Before["void"]["During"]);
    EXPECT_EQ(Void["Scan"], Before["void"]["Scan"]);

    std::vector<FString> Assets;
    UMorvekScenePreload::ReadStringArray(Void, "Assets", Assets);
    // Other loaded game assets may stand between the expected ones, so only their relative order
    // is checked: their places must rise.
    std::vector<size_t> Places;
    for (const FString& Path : Mine)
    {
        const auto It = std::find_if(Assets.begin(), Assets.end(), [&](const FString& A) { return Str::EqualsIgnoreCase(A, Path); });
        ASSERT_NE(It, Assets.end()) << Path;
        Places.push_back(size_t(It - Assets.begin()));
    }
    EXPECT_TRUE(std::is_sorted(Places.begin(), Places.end()));
    for (const FString& Path : Assets)
    {
        EXPECT_TRUE(Str::StartsWith(Path, "/Game/", true)) << Path;
        EXPECT_FALSE(Str::Contains(Path, "/Maps/", true)) << Path;
        EXPECT_FALSE(Str::Contains(Path, "DA_Odd") || Str::Contains(Path, "Stale")) << Path;
    }
    // The whole list is ordered by kind, then by name without regard to case.
    auto KindOf = [](const FString& Package) {
        // A package without a loaded asset is judged as a null class and so falls under kind 2.
        const UObject* Asset = FAssetLoader::Get().FindLoadedAsset(Package);
        return UMorvekScenePreloadWorld::GetAssetKind(Asset ? Asset->GetClass() : nullptr);
    };
    for (size_t I = 1; I < Assets.size(); ++I)
    {
        const int32 A = KindOf(Assets[I - 1]), B = KindOf(Assets[I]);
        // The comparison is strict, so a path listed twice in a row fails as well.
        EXPECT_TRUE(A < B || (A == B && Str::CompareIgnoreCase(Assets[I - 1], Assets[I]) < 0)) << Assets[I - 1] << " / " << Assets[I];
    }

    // Without a file the list is written into a new one.
    std::filesystem::remove(ListFile());
    EXPECT_TRUE(PreloadWorld->ScanAssets("Dream"));
    const FJsonValue Fresh = ReadLists();
    ASSERT_EQ(Fresh.size(), 1u);
    // The scan takes what is loaded, whichever scene name it is given, so Dream gets as many
    // assets as Void did.
    EXPECT_EQ(FJsonValue(Fresh["Dream"]["Assets"]).size(), Assets.size());

    for (UObject* Object : HandMade)
        Object->MarkAsGarbage();
}
