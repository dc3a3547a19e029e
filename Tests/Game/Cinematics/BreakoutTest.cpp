/*
 * Runs the breakout's scene, its stage and its saved record without drawing anything, through a
 * real game instance and worlds built for each test. A test calls StartGame first, which makes the
 * game instance and finds its breakout subsystem, and then BeginWorld if it needs the scene. The
 * subsystem belongs to the game instance, so its flags outlive a world and can pass from one to
 * the next. Saved files go to a temporary folder that SetUp creates and TearDown deletes. Time
 * moves either by Step, which ticks the world, or by setting the scene's clock or the stage's time
 * directly.
 */
#include "Cinematics/MorvekBreakoutScene.h"
#include "Cinematics/MorvekBreakoutStage.h"
#include "Cinematics/MorvekBreakoutWorldSubsystem.h"
#include "Flow/MorvekBreakoutSave.h"
#include "Flow/MorvekBreakoutSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Game/MorvekGameMode.h"

#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/Texture.h"
#include "Framework/Components/InstancedStaticMeshComponent.h"
#include "Framework/GameInstance.h"
#include "Framework/GameplayStatics.h"
#include "Framework/URL.h"
#include "Framework/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

// A game instance with its own Saved folder, and worlds built by the game's own game mode.
class FBreakoutTest : public testing::Test
{
protected:
    // The folder name holds the suite, the test and the process id, so tests running in parallel
    // processes never share save files. The entry switch flag is static and outlives a game
    // instance, so it is cleared here or the result of WantsEntry would depend on which tests ran
    // earlier.
    void SetUp() override
    {
        const auto* Info = testing::UnitTest::GetInstance()->current_test_info();
        Saved = std::filesystem::temp_directory_path() /
                (FString("MorvekBreakout_") + Info->test_suite_name() + "_" + Info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Saved);
        std::filesystem::create_directories(Saved);
        FPaths::SetSavedDir(Saved.string());
        UMorvekBreakoutWorldSubsystem::bEntrySwitchUsed = false;
    }

    // The game stops while the Saved folder still points at the temporary one, so anything written
    // during shutdown lands there. The error code overload keeps a failed delete from throwing out
    // of the teardown.
    void TearDown() override
    {
        StopGame();
        FCommandLine::Set("");
        FPaths::SetSavedDir("");
        std::error_code Ignored;
        std::filesystem::remove_all(Saved, Ignored);
    }

    // Also serves as a restart: a game already running is stopped first, while the files in Saved
    // stay, which is how a test checks what a new start reads back. The command line must be set
    // before Init, because the subsystem chooses its slot and reads its record as the instance
    // starts.
    void StartGame(const FString& Switches = "")
    {
        StopGame();
        FCommandLine::Set(Switches);
        GameInstance = NewObject<UGameInstance>();
        GameInstance->Init();
        Breakout = UMorvekBreakoutSubsystem::Get(GameInstance);
        ASSERT_NE(Breakout, nullptr);
    }

    // The world goes first, since EndWorld still needs the game instance to detach it. Does
    // nothing more without an instance, so StartGame and TearDown can both call it at any time.
    void StopGame()
    {
        EndWorld();
        if (!GameInstance)
            return;
        GameInstance->Shutdown();
        GameInstance->MarkAsGarbage();
        CollectGarbage();
        GameInstance = nullptr;
        Breakout = nullptr;
    }

    // Options are appended to the map's URL, as in "?Scene=Breakout". The instance must know the
    // world before actors are initialised, and the game mode has its active scene only after
    // BeginPlay. Scene stays null when the active scene is of another class, so tests assert it
    // before use.
    void BeginWorld(const FString& Options)
    {
        EndWorld();
        World = UWorld::CreateWorld(EWorldType::Game, GameInstance, FURL("/Game/MorvekDemo/Maps/M_Graybox" + Options));
        GameInstance->SetWorld(World);
        World->InitializeActorsForPlay(AMorvekGameMode::StaticClass());
        World->BeginPlay();
        const AMorvekGameMode* GameMode = World->GetAuthGameMode<AMorvekGameMode>();
        Scene = GameMode ? Cast<AMorvekBreakoutScene>(GameMode->ActiveScene.Get()) : nullptr;
    }

    // Ends play as a level transition and keeps the game instance, so the subsystem's pending flag
    // is still there for the next BeginWorld. World and Scene are cleared because both are dead
    // after the collection.
    void EndWorld()
    {
        if (!World)
            return;
        World->DestroyWorld(EEndPlayReason::LevelTransition);
        GameInstance->SetWorld(nullptr);
        CollectGarbage();
        World = nullptr;
        Scene = nullptr;
    }

    // Delta goes to the world unshortened; the scene itself counts at most 0.1 s of a frame, so
    // long waits need many frames rather than one long one.
    void Step(int32 Frames, double Delta)
    {
        for (int32 I = 0; I < Frames; ++I)
            World->Tick(Delta);
    }

    // Loads the slot from disk instead of asking the subsystem, so it proves that the write
    // happened. A missing file or a record of another class gives false.
    [[nodiscard]] bool SavedSeen(const FString& Slot = "MorvekBreakout") const
    {
        const UMorvekBreakoutSave* Save = Cast<UMorvekBreakoutSave>(UGameplayStatics::LoadGameFromSlot(Slot, 0));
        return Save && Save->bSeen;
    }

    std::filesystem::path Saved;
    UGameInstance* GameInstance = nullptr;
    // Owned by the game instance: it stays valid across worlds and is replaced by each StartGame.
    UMorvekBreakoutSubsystem* Breakout = nullptr;
    TObjectPtr<UWorld> World;
    // Belongs to World and is valid only until EndWorld.
    AMorvekBreakoutScene* Scene = nullptr;
};

TEST_F(FBreakoutTest, ViewingIsRecordedOnceAndAFailedWriteIsRetried)
{
    StartGame();
    int32 Seconds = -1, Hits = -1, Twinkles = -1;
    EXPECT_FALSE(Breakout->GetRunResult(Seconds, Hits, Twinkles));
    // Left untouched, the three would add up to -3, so this shows that a refused read still zeroes
    // its outputs.
    EXPECT_EQ(Seconds + Hits + Twinkles, 0);
    EXPECT_FALSE(Breakout->bSeen);

    // A folder where the slot's file belongs makes the write fail.
    const FString Path = UGameplayStatics::GetSaveGamePath("MorvekBreakout");
    std::filesystem::create_directories(Path);
    Breakout->RecordViewing();
    // The viewing counts for this run even though the write failed; only bSeenWritten stays false,
    // and that is what lets the next call try again.
    EXPECT_TRUE(Breakout->bSeen);
    EXPECT_TRUE(Breakout->bEntryPending);
    EXPECT_FALSE(Breakout->bSeenWritten);

    std::filesystem::remove_all(Path);
    // Lowered by hand to show that every viewing raises it again, not just the first.
    Breakout->bEntryPending = false;
    Breakout->RecordViewing();
    EXPECT_TRUE(Breakout->bSeenWritten);
    EXPECT_TRUE(Breakout->bEntryPending);
    EXPECT_TRUE(SavedSeen());

    // Written once: a later viewing leaves the file alone.
    std::filesystem::remove(Path);
    // bSeenWritten is already true, so the deleted file must not come back.
    Breakout->RecordViewing();
    EXPECT_FALSE(std::filesystem::exists(Path));

    Breakout->SetRunResult(312, 4, 7);
    EXPECT_TRUE(Breakout->GetRunResult(Seconds, Hits, Twinkles));
    EXPECT_EQ(Seconds, 312);
    EXPECT_EQ(Hits, 4);
    EXPECT_EQ(Twinkles, 7);
}

TEST_F(FBreakoutTest, StartReadsTheSeenFlagAndBadRecordsReadUnseen)
{
    struct FCase
    {
        const char* Name;
        FString Contents;   // empty: a real record with bSeen true
        bool bSeen;
    };
    const FCase Cases[] = {
        {"seen record", "", true},
        {"garbage", "not json {", false},
        {"foreign class", R"({"Class":"MorvekFlowProfileSave","UserIndex":0,"Properties":{}})", false},
    };
    const FString Path = UGameplayStatics::GetSaveGamePath("MorvekBreakout");
    for (const FCase& Case : Cases)
    {
        // Clears the previous case's record, so each start reads only what its own case wrote.
        std::filesystem::remove_all(Path);
        if (Case.Contents.empty())
        {
            UMorvekBreakoutSave* Save = NewObject<UMorvekBreakoutSave>();
            Save->bSeen = true;
            ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Save, "MorvekBreakout", 0));
        }
        else
        {
            ASSERT_TRUE(FFileHelper::SaveStringToFile(Case.Contents, Path));
        }
        // A new game instance is needed per case, because the record is read at the start.
        StartGame();
        EXPECT_EQ(Breakout->bSeen, Case.bSeen) << Case.Name;
    }

    // Test runs wipe and use their own slot; auto-test runs read nothing.
    StartGame("-MorvekBreakoutTest");
    EXPECT_EQ(Breakout->SlotName, "MorvekBreakoutTest");
    EXPECT_FALSE(Breakout->bSeen);
    Breakout->RecordViewing();
    EXPECT_TRUE(SavedSeen("MorvekBreakoutTest"));
    StartGame("-MorvekUITest");
    EXPECT_FALSE(Breakout->bSeen);
    StartGame("-MorvekAutoTest");
    EXPECT_FALSE(Breakout->bSeen);
}

TEST_F(FBreakoutTest, BeatsFollowTheClockAndLongFramesCountATenth)
{
    StartGame();
    BeginWorld("?Scene=Breakout");
    ASSERT_NE(Scene, nullptr);
    // The scene plays without a pawn for the player.
    EXPECT_FALSE(Scene->WantsPlayerPawn());
    // A single frame of 0.5 s moves the clock by 0.1 s only, so a hitch while loading can't
    // swallow a beat.
    Step(1, 0.5);
    EXPECT_FLOAT_EQ(Scene->Clock, 0.1f);

    // A beat begins exactly on its start time: 3.69 is still Breaking and 3.7 is already Tear,
    // just as 16.99 is Dissolve and 17.0 is Out.
    const std::pair<float, EMorvekBreakoutBeat> Table[] = {
        {0.0f, EMorvekBreakoutBeat::Black},        {0.4f, EMorvekBreakoutBeat::Breaking},
        {3.69f, EMorvekBreakoutBeat::Breaking},    {3.7f, EMorvekBreakoutBeat::Tear},
        {6.3f, EMorvekBreakoutBeat::Constellation}, {8.7f, EMorvekBreakoutBeat::Crab},
        {11.7f, EMorvekBreakoutBeat::Crab},        {12.5f, EMorvekBreakoutBeat::Crack},
        {14.7f, EMorvekBreakoutBeat::Dissolve},    {16.99f, EMorvekBreakoutBeat::Dissolve},
        {17.0f, EMorvekBreakoutBeat::Out},
    };
    for (const auto& [Clock, Beat] : Table)
    {
        // The beat is worked out from the clock alone, so setting the clock is enough and no tick
        // is needed.
        Scene->Clock = Clock;
        EXPECT_EQ(Scene->GetBeat(), Beat) << Clock;
    }
}

TEST_F(FBreakoutTest, SkipIsRefusedUnseenAndJumpsOnceSeen)
{
    StartGame();
    BeginWorld("?Scene=Breakout");
    ASSERT_NE(Scene, nullptr);
    // Thirty frames of 0.1 s bring the clock to about 3 s, well inside the Breaking beat.
    Step(30, 0.1);
    const float Before = Scene->Clock;
    Scene->Skip();
    EXPECT_FLOAT_EQ(Scene->Clock, Before);
    EXPECT_FALSE(Scene->bSkipped);

    // Stands in for an earlier viewing, without going through the save file.
    Breakout->bSeen = true;
    Scene->Skip();
    // The jump lands 0.5 s before Out at 17.0, so a skipped scene still plays the end of its
    // dissolve. The stairs and the crab must be hidden at once, since the beats that would have
    // hidden them are passed over.
    EXPECT_FLOAT_EQ(Scene->Clock, 16.5f);
    EXPECT_TRUE(Scene->bSkipped);
    ASSERT_NE(Scene->Stage, nullptr);
    EXPECT_FALSE(Scene->Stage->bStairsShown);
    EXPECT_FALSE(Scene->Stage->bCrabShown);
    Scene->Skip();
    EXPECT_FLOAT_EQ(Scene->Clock, 16.5f);
    Step(1, 0.01);
    EXPECT_EQ(Scene->GetBeat(), EMorvekBreakoutBeat::Dissolve);
}

TEST_F(FBreakoutTest, TheEndRecordsTheViewingAndHandsOverToBoss)
{
    StartGame();
    BeginWorld("?Scene=Breakout");
    ASSERT_NE(Scene, nullptr);
    UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(GameInstance);
    ASSERT_NE(Flow, nullptr);
    // 170 frames of 0.1 s reach about 17.0, where Out begins but the scene is not yet complete;
    // two more frames take it to Done.
    Step(170, 0.1);
    EXPECT_FALSE(Scene->HasCompletedScene());
    Step(2, 0.1);
    EXPECT_TRUE(Scene->HasCompletedScene());
    EXPECT_EQ(Scene->GetBeat(), EMorvekBreakoutBeat::Done);
    EXPECT_TRUE(Breakout->bSeen);
    EXPECT_TRUE(Breakout->bEntryPending);
    EXPECT_TRUE(SavedSeen());
    EXPECT_TRUE(Flow->IsTransitioning());
}

TEST_F(FBreakoutTest, TheNextWorldTakesThePendingFlag)
{
    StartGame();
    Breakout->bEntryPending = true;
    BeginWorld("?Scene=Breakout");
    // The flag is used up by whichever world starts next, even one that is not a Boss world, so it
    // can't linger and trigger an entry later.
    EXPECT_FALSE(Breakout->bEntryPending);
    const auto* WorldBreakout = GetWorldSubsystem<UMorvekBreakoutWorldSubsystem>(World);
    ASSERT_NE(WorldBreakout, nullptr);
    EXPECT_FALSE(WorldBreakout->bBossWorld);
    EXPECT_FALSE(WorldBreakout->bEntryWanted);

    // The switch serves the first Boss world of the process only; the flag and option always.
    EXPECT_TRUE(UMorvekBreakoutWorldSubsystem::WantsEntry(false, false, true));
    // The same call as above now fails because the first one used up the switch, so the order of
    // these lines matters. Either of the first two arguments still wins after that.
    EXPECT_FALSE(UMorvekBreakoutWorldSubsystem::WantsEntry(false, false, true));
    EXPECT_TRUE(UMorvekBreakoutWorldSubsystem::WantsEntry(true, false, true));
    EXPECT_TRUE(UMorvekBreakoutWorldSubsystem::WantsEntry(false, true, false));
    EXPECT_FALSE(UMorvekBreakoutWorldSubsystem::WantsEntry(false, false, false));
}

TEST_F(FBreakoutTest, StageBuildsItsPlacesAndTheSkyFadesIn)
{
    StartGame();
    BeginWorld("?Scene=Breakout");
    ASSERT_NE(Scene, nullptr);
    AMorvekBreakoutStage* Stage = Scene->Stage;
    ASSERT_NE(Stage, nullptr);
    // The ruin stair: 10 steps, 11 slabs, the crowning arch and 4 far slabs; five steps end near
    // (2600, 0, 1200).
    EXPECT_TRUE(Stage->bRuinMeshes);
    EXPECT_EQ(Stage->Pieces.size(), 26u);
    // The stair's end may vary by 130 along X and 60 in height, but must lie exactly on the centre
    // line.
    EXPECT_NEAR(Stage->StairEnd.X, 2600.0, 130.0);
    EXPECT_EQ(Stage->StairEnd.Y, 0.0);
    EXPECT_NEAR(Stage->StairEnd.Z, 1200.0, 60.0);
    EXPECT_EQ(Stage->Motes.size(), 70u);
    // The crystal crab, about 0.35 of its width high, its worlds in glass on golden rings.
    EXPECT_TRUE(Stage->bCrabMesh);
    EXPECT_TRUE(Stage->bCrystal);
    UTexture* CrabPicture = nullptr;
    // The crystal is recognised as the material that has a CellSize parameter, and its base
    // texture is then read.
    for (UMaterialInstanceDynamic* Material : Stage->Materials)
    {
        float Cell = 0.0f;
        if (Material && Material->GetScalarParameterValue("CellSize", Cell))
            Material->GetTextureParameterValue("BaseTexture", CrabPicture);
    }
    EXPECT_NE(CrabPicture, nullptr) << "the crystal takes the crab's own picture";
    EXPECT_NEAR(Stage->CrabHeight, 0.35f * Stage->CrabWidth, 0.03f * Stage->CrabWidth);
    EXPECT_EQ(Stage->WorldOrbits.size(), 5u);
    EXPECT_EQ(Stage->Textures.size(), 5u) << "each world wears its picture";
    ASSERT_NE(Stage->Rings.Get(), nullptr);
    // Four rings for five worlds, each ring made of 160 bars: 640 instances.
    EXPECT_EQ(Stage->Rings->GetInstanceCount(), 4 * 160) << "a bar ring round each orbiting world";
    EXPECT_EQ(Stage->FogLayers.size(), 6u);
    ASSERT_TRUE(Stage->bHasStars);
    UInstancedStaticMeshComponent* Stars = Stage->Stars.Get();
    ASSERT_NE(Stars, nullptr);
    // After the time come the starts of Breaking, Tear, Constellation, Crab, Crack and Out, the
    // same numbers as in the beat table. Dissolve's 14.7 is not passed.
    Stage->Update(0.0f, 0.4f, 3.7f, 6.3f, 8.7f, 12.5f, 17.0f);
    for (int32 I = 0; I < Stars->GetInstanceCount(); ++I)
        ASSERT_FLOAT_EQ(Stars->GetCustomDataValue(I, 3), 0.0f) << I;

    // Negative: Dimmest below Brightest, or Swirl strictly between 0 and 1.
    struct FSky
    {
        float Time;
        float Dimmest, Brightest, Swirl;
    };
    // The sky is dark at 0, uneven while it fades in at 5.0, fully lit but still swirling at 6.5,
    // at rest by 7.1 and dark again at 16.7, shortly before Out.
    const FSky Table[] = {
        {0.0f, 0.0f, 0.0f, 1.0f},   {5.0f, -1.0f, -1.0f, -1.0f}, {6.5f, 1.0f, 1.0f, -1.0f},
        {7.1f, 1.0f, 1.0f, 0.0f},   {16.7f, 0.0f, 0.0f, 0.0f},
    };
    for (const FSky& Row : Table)
    {
        Stage->Update(Row.Time, 0.4f, 3.7f, 6.3f, 8.7f, 12.5f, 17.0f);
        if (Row.Dimmest >= 0.0f)
        {
            EXPECT_NEAR(Stage->SkyDimmest, Row.Dimmest, 1e-4f) << Row.Time;
            EXPECT_NEAR(Stage->SkyBrightest, Row.Brightest, 1e-4f) << Row.Time;
        }
        else
        {
            EXPECT_LT(Stage->SkyDimmest, Stage->SkyBrightest) << Row.Time;
        }
        if (Row.Swirl >= 0.0f)
        {
            EXPECT_NEAR(Stage->SkySwirl, Row.Swirl, 1e-4f) << Row.Time;
        }
        else
        {
            EXPECT_GT(Stage->SkySwirl, 0.0f) << Row.Time;
            EXPECT_LT(Stage->SkySwirl, 1.0f) << Row.Time;
        }
    }
    // The final fade has nearly ended 0.4 s before black.
    Stage->Update(16.6f, 0.4f, 3.7f, 6.3f, 8.7f, 12.5f, 17.0f);
    EXPECT_LT(Stage->SkyBrightest, 0.05f);
}

TEST_F(FBreakoutTest, WithoutRuinMeshesTheStairIsBuiltOfBoxes)
{
    StartGame();
    BeginWorld("?Scene=Breakout");
    // A second stage, apart from the scene's own. Spawning it builds no stair, so the pieces
    // counted below come from BuildBoxStair alone, and its root has to be made by hand first.
    AMorvekBreakoutStage* Stage = World->SpawnActor<AMorvekBreakoutStage>(FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Stage, nullptr);
    Stage->StairsRoot = Stage->AddPivot(FVector::ZeroVector);
    Stage->BuildBoxStair();
    EXPECT_FALSE(Stage->bRuinMeshes);
    EXPECT_EQ(Stage->StairEnd, FVector(2850.0, 0.0, 1320.0));
    // 30 rows of two sides, the ones narrower than 40 cm left out.
    EXPECT_GE(Stage->Pieces.size(), 20u);
    // 30 rows of two sides give at most 60 boxes.
    EXPECT_LE(Stage->Pieces.size(), 60u);
    EXPECT_TRUE(Stage->Motes.empty());
}

TEST_F(FBreakoutTest, MissingStageAssetsGivePlainerLooks)
{
    StartGame();
    BeginWorld("?Scene=Breakout");
    ASSERT_NE(Scene, nullptr);
    AMorvekBreakoutStage* Stage = Scene->Stage;
    ASSERT_NE(Stage, nullptr);
    // Taken before the failing calls: a missing asset must return null and also leave no empty
    // entry in either list.
    const size_t Materials = Stage->Materials.size(), Textures = Stage->Textures.size();
    EXPECT_EQ(Stage->FindMesh("Breakout.NoSuchSlot", TEXT("/Game/MorvekDemo/Art/Breakout/SM_Nothing.SM_Nothing")), nullptr);
    EXPECT_EQ(Stage->MakeMaterial(TEXT("/Game/MorvekDemo/Art/Breakout/M_Nothing.M_Nothing")), nullptr);
    EXPECT_EQ(Stage->MakeImageMaterial("Breakout/worlds/world_nowhere", 0.45f), nullptr);
    EXPECT_EQ(Stage->Materials.size(), Materials);
    EXPECT_EQ(Stage->Textures.size(), Textures);

    // A slot wins over the path; a picture that exists comes on the panel material.
    EXPECT_NE(Stage->FindMesh("Arena.Crab", TEXT("/Game/MorvekDemo/Art/Breakout/SM_Nothing.SM_Nothing")), nullptr);
    UMaterialInstanceDynamic* Lava = Stage->MakeImageMaterial("Breakout/worlds/world_lava", 0.45f);
    ASSERT_NE(Lava, nullptr);
    UTexture* Picture = nullptr;
    EXPECT_TRUE(Lava->GetTextureParameterValue("BaseTexture", Picture));
    EXPECT_NE(Picture, nullptr);
    float Glow = 0.0f;
    EXPECT_TRUE(Lava->GetScalarParameterValue("Glow", Glow));
    EXPECT_FLOAT_EQ(Glow, 0.45f);
    // Only the picture that was found adds an entry.
    EXPECT_EQ(Stage->Textures.size(), Textures + 1);
}

TEST_F(FBreakoutTest, FogFadesInPulsesAndCalmsWithReducedEffects)
{
    StartGame();
    BeginWorld("?Scene=Breakout");
    ASSERT_NE(Scene, nullptr);
    AMorvekBreakoutStage* Stage = Scene->Stage;
    ASSERT_NE(Stage, nullptr);
    // The check that every layer is dense starts out true and would pass with no layers at all.
    ASSERT_FALSE(Stage->FogLayers.empty());
    UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(World);
    ASSERT_NE(Flow, nullptr);
    // Gives -1 when the layer's material is gone, which counts as neither dense, pushed nor
    // pulled.
    const auto Read = [](const AMorvekBreakoutStage::FFogLayer& Layer, const char* Name)
    {
        float Value = -1.0f;
        if (const UMaterialInstanceDynamic* Fog = Layer.Material.Get())
            Fog->GetScalarParameterValue(Name, Value);
        return Value;
    };
    struct FCase
    {
        float Time;
        bool bReduced;
        bool bDense;    // every layer has some density (else none has)
        bool bPushed;   // some layer is pushed: drifting in, or the steps toward the crack
        bool bPulled;   // some layer is gathered in, between the constellation and the crab
    };
    // Dark and still drifting in before the tear; gathered before the crab; pushed at the crack;
    // with reduced effects lit but never pushed or pulled.
    const FCase Cases[] = {{0.0f, false, false, true, false}, {8.0f, false, true, false, true}, {12.6f, false, true, true, false},
                           {0.0f, true, false, false, false},  {8.0f, true, true, false, false},  {12.6f, true, true, false, false}};
    for (const FCase& C : Cases)
    {
        Flow->SetReducedEffects(C.bReduced);
        Stage->Update(C.Time, 0.4f, 3.7f, 6.3f, 8.7f, 12.5f, 17.0f);
        bool bAllDense = true, bAnyDense = false, bAnyPushed = false, bAnyPulled = false;
        for (const AMorvekBreakoutStage::FFogLayer& Layer : Stage->FogLayers)
        {
            const float Density = Read(Layer, "Density");
            bAllDense = bAllDense && Density > 0.0f;
            bAnyDense = bAnyDense || Density > 0.0f;
            bAnyPushed = bAnyPushed || Read(Layer, "Push") > 0.0f;
            bAnyPulled = bAnyPulled || Read(Layer, "Pull") > 0.0f;
        }
        const FString Where = Printf("%.1f s%s", C.Time, C.bReduced ? " reduced" : "");
        // A dense case needs every layer above zero, while a dark case allows none. At 8.0 s one
        // empty layer fails the test; at 0.0 s one lit layer does.
        EXPECT_EQ(C.bDense ? bAllDense : bAnyDense, C.bDense) << Where;
        EXPECT_EQ(bAnyPushed, C.bPushed) << Where;
        EXPECT_EQ(bAnyPulled, C.bPulled) << Where;
    }
    Flow->SetReducedEffects(false);
}
