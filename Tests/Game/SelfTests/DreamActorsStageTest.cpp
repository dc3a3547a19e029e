// The dream-actors stage and its runner in a world without the game mode: the stage's table puts
// every kind where the lane's world X says, the leaf crab there strikes a player standing before
// its wall, and the runner times a step out with every enemy's state in the detail, clears the
// one-time flag on every advance, reports a missing actor and writes the summary first.

#include "SelfTests/MorvekDreamActorsScene.h"
#include "SelfTests/MorvekDreamActorsTest.h"

#include "Dream/MorvekDreamBoulder.h"
#include "Dream/MorvekDreamCampfire.h"
#include "Dream/MorvekDreamChargerCrab.h"
#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamCrab.h"
#include "Dream/MorvekDreamFallRock.h"
#include "Dream/MorvekDreamHealPickup.h"
#include "Dream/MorvekDreamLeafCrab.h"
#include "Dream/MorvekDreamShells.h"
#include "Dream/MorvekDreamSpikedCrab.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Support/FirstActor.h"

#include "Core/CommandLine.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/BoxComponent.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Framework/GameInstance.h"
#include "Framework/PlayerController.h"
#include "Framework/URL.h"
#include "Framework/World.h"
#include "Object/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace
{
// The stage built as the game mode builds it, a possessed player at its start, fixed 60 Hz steps.
class FDreamActorsStage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep tests that run side by side from sharing one
        // results file.
        Saved = std::filesystem::temp_directory_path() / (FString("MorvekDreamActors_") + Info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Saved);
        FPaths::SetSavedDir(Saved.string());
        GameInstance = NewObject<UGameInstance>();
        GameInstance->Init();
        World = UWorld::CreateWorld(EWorldType::Game, GameInstance, FURL("/Game/Test/Maps/M_DreamActors"));
        GameInstance->SetWorld(World);
        Scene = World->SpawnActor<AMorvekDreamActorsScene>(FVector::ZeroVector, FRotator());
        // Gives the player's start, which BeginPlay below needs. Play has not begun yet, so a test
        // can still choose whether there is a player.
        Start = Scene->BuildScene();
    }

    void TearDown() override
    {
        // The world goes first, while its game instance is still whole; the instance is marked as
        // garbage before the collection so that this one can free it.
        World->DestroyWorld(EEndPlayReason::Quit, true);
        GameInstance->SetWorld(nullptr);
        GameInstance->Shutdown();
        GameInstance->MarkAsGarbage();
        CollectGarbage();
        // The dream origin, the saved directory and the command line belong to the whole process
        // and would otherwise carry over into the next test.
        SetDreamOrigin(FVector::ZeroVector);
        FPaths::SetSavedDir("");
        FCommandLine::Set("");
        // With an error code remove_all reports a failed delete here instead of throwing, and a
        // folder left behind does not fail the test.
        std::error_code Ignored;
        std::filesystem::remove_all(Saved, Ignored);
    }

    void BeginPlay(bool bWithPlayer = true)
    {
        if (bWithPlayer)
        {
            // Possessed before the world begins play, so actors that look for the player in their
            // own BeginPlay can find one.
            Controller = World->SpawnActor<APlayerController>(FVector::ZeroVector, FRotator());
            Player = World->SpawnActor<AMorvekPlayerCharacter>(Start.GetLocation(), FRotator());
            Controller->Possess(Player);
        }
        World->BeginPlay();
    }

    void Tick(int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            World->Tick(1.0f / 60.0f);
            // Collecting after each frame frees destroyed actors early, so a pointer kept across
            // Tick must belong to an actor that still lives.
            CollectGarbage();
        }
    }

    std::filesystem::path Saved;
    UGameInstance* GameInstance = nullptr;
    UWorld* World = nullptr;
    AMorvekDreamActorsScene* Scene = nullptr;
    APlayerController* Controller = nullptr;
    AMorvekPlayerCharacter* Player = nullptr;
    FTransform Start;
};

template <class T>
double FirstX(UWorld* World)
{
    const T* A = FirstActor<T>(World);
    // A missing actor gives an X far off the lane, so the comparison fails with a message instead
    // of crashing on a null pointer.
    return A ? A->GetActorLocation().X : -1e9;
}
}

TEST_F(FDreamActorsStage, EveryKindStandsAtItsWorldXOnTheLane)
{
    EXPECT_EQ(Scene->SpawnedCount, 10);
    EXPECT_EQ(GetDreamOrigin(), FVector(-3968.0, 0.0, 1920.0));
    // A dream pixel is 4 cm: 992 * 4 - 3968 = 0 across, and 1920 - 480 * 4 = 0 in height, since
    // pixel y counts downward.
    EXPECT_EQ(DreamPixelToWorld(992.0f, 480.0f, 0.0f), FVector::ZeroVector);   // the start's pixel is the origin
    EXPECT_EQ(Start.GetLocation(), FVector(0.0, 0.0, 92.0));
    BeginPlay();

    // The lane from left to right, in world cm.
    EXPECT_DOUBLE_EQ(FirstX<AMorvekDreamCampfire>(World), -1408.0);
    EXPECT_DOUBLE_EQ(FirstX<AMorvekDreamShells>(World), -768.0);
    EXPECT_DOUBLE_EQ(FirstX<AMorvekDreamHealPickup>(World), 7072.0);
    const auto* Rock = FirstActor<AMorvekDreamFallRock>(World);
    ASSERT_NE(Rock, nullptr);
    EXPECT_FLOAT_EQ(Rock->TriggerX, 6656.0f);
    const auto* Boulder = FirstActor<AMorvekDreamBoulder>(World);
    ASSERT_NE(Boulder, nullptr);
    // Half the width in pixels times 4 cm is 2 * WidthPx, which leads from the actor's centre to
    // its left edge.
    EXPECT_DOUBLE_EQ(Boulder->GetActorLocation().X - 2.0 * Boulder->WidthPx, 4680.0);   // its record x is its left edge
    const auto* Leaf = FirstActor<AMorvekDreamLeafCrab>(World);
    ASSERT_NE(Leaf, nullptr);
    EXPECT_DOUBLE_EQ(Leaf->HomeLocation.X, 5760.0);

    const std::pair<const char*, double> Enemies[] = {{"crab_attack", 512.0}, {"crab_pogo", 1408.0}, {"crab_parry", 2688.0}, {"crab_dash", 4096.0}};
    for (const auto& [Id, X] : Enemies)
    {
        const AMorvekDreamEnemy* E = nullptr;
        // Looked up by id, since the class alone does not tell one enemy from another.
        for (TActorIterator<AMorvekDreamEnemy> It(World); It; ++It)
            if (It->EnemyId == Id)
                E = *It;
        ASSERT_NE(E, nullptr) << Id;
        EXPECT_DOUBLE_EQ(E->HomeLocation.X, X) << Id;
        EXPECT_NEAR(E->HomeLocation.Z, 0.0, 0.01) << Id;
    }
}

// The crab stands 64 px inside its wall: its claw must still reach a player 60 cm before the wall,
// 316 cm from the crab, or it winds up for ever without landing (it swung and missed before).
TEST_F(FDreamActorsStage, TheLeafCrabsClawLandsOnAPlayerBeforeItsWall)
{
    BeginPlay();
    AMorvekDreamLeafCrab* Leaf = FirstActor<AMorvekDreamLeafCrab>(World);
    ASSERT_NE(Leaf, nullptr);
    const FBoxSphereBounds& Wall = Leaf->Block->GetBounds();
    // The wall's near face less 60 cm. The crab is 64 px, or 256 cm, behind that face, which makes
    // the 316 cm checked next.
    const double StandX = Wall.Origin.X - Wall.BoxExtent.X - 60.0;
    EXPECT_NEAR(Leaf->GetActorLocation().X - StandX, 316.0, 0.5);
    const float Secure = Player->Health->SecureHP;
    // Stops at the first swing, or after 10 s if none comes, so the counts below describe exactly
    // one swing.
    for (int32 Frame = 0; Frame < 600 && Leaf->SwingCount == 0; ++Frame)
    {
        // Put back before each tick, so neither falling nor a push can change the distance under
        // test.
        Player->PlaceAt(FVector(StandX, 0.0, 92.0), 1.0f);
        Tick();
    }
    EXPECT_EQ(Leaf->SwingCount, 1);
    EXPECT_EQ(Leaf->ShedCount, 1) << Leaf->State.ToString();
    EXPECT_EQ(Leaf->State, FName("Shed"));
    EXPECT_NEAR(Player->Health->SecureHP, Secure, 0.01f);   // the claw does no damage
    EXPECT_TRUE(Leaf->Block->IsCollisionEnabled());

    // Beyond the windup's reach it neither winds up nor swings.
    Tick(int32(2.5 * 60));
    const int32 Swings = Leaf->SwingCount;
    for (int32 Frame = 0; Frame < 300; ++Frame)
    {
        // Measured from where the crab is now, so the 400 cm hold even if it moves.
        Player->PlaceAt(FVector(Leaf->GetActorLocation().X - 400.0, 0.0, 92.0), 1.0f);
        Tick();
    }
    EXPECT_EQ(Leaf->SwingCount, Swings);
    EXPECT_NE(Leaf->State, FName("Windup"));
}

namespace
{
AMorvekDreamActorsTest* SpawnRunner(UWorld* World)
{
    auto* Test = World->SpawnActor<AMorvekDreamActorsTest>(FVector::ZeroVector, FRotator());
    // Drops any steps the runner holds after spawning, so a test runs only those it adds, or one
    // full list from BuildTestList and not two.
    Test->Tests.clear();
    return Test;
}

std::vector<FString> ReadResults()
{
    std::vector<FString> Lines;
    // Lies under the folder that SetUp made the saved directory, so only this test's runner writes
    // it.
    FFileHelper::LoadFileToStringArray(Lines, FPaths::Combine(FPaths::ProjectSavedDir(), "DreamActors/results.txt"));
    return Lines;
}
}

TEST_F(FDreamActorsStage, ARunnerTimesAStepOutWithTheEnemiesStatesAndClearsItsFlagOnAdvance)
{
    BeginPlay();
    AMorvekDreamActorsTest* Test = SpawnRunner(World);
    // Starts as true, so the check below also fails if the next step does not run at all.
    bool bFlagSeenByNextStep = true;
    float LastElapsed = -1.0f;
    // Returning false means not done yet, so only the 0.5 s limit can end this step; returning
    // true, as the next one does, ends it at once.
    AddTestStep(*Test, "Waits", 0.5f, [&](float T) {
        Test->bOnceFlag = true;
        Test->SavedCount = 7;
        LastElapsed = T;
        return false;
    });
    AddTestStep(*Test, "Next", 1.0f, [&](float T) {
        bFlagSeenByNextStep = Test->bOnceFlag;
        EXPECT_EQ(Test->SavedCount, 7);   // only the one-time flag is cleared
        EXPECT_EQ(T, 0.0f);
        ReportTestLine(*Test, true, "next step ran", "");
        return true;
    });
    // One second covers the 0.5 s limit and the single call that the second step needs.
    Tick(60);

    EXPECT_TRUE(Test->bFinished);
    EXPECT_FALSE(bFlagSeenByNextStep);
    EXPECT_LE(LastElapsed, 0.5f);
    ASSERT_EQ(Test->Lines.size(), 3u);
    EXPECT_EQ(Test->Lines[0], "DreamActors: 1 passed, 1 failed");
    const FString& Out = Test->Lines[1];
    // Finding the text at position 0 means that the line begins with it; the rest varies with the
    // enemies' states.
    EXPECT_EQ(Out.rfind("FAIL Waits : timed out; player x 0; crab_attack ", 0), 0u) << Out;
    for (const char* Id : {"; crab_attack ", "; crab_pogo ", "; crab_parry ", "; crab_dash "})
        EXPECT_NE(Out.find(Id), FString::npos) << Id << " in " << Out;
    // 0.53 s is 32 frames of 1/60 s, so this text changes if the runner starts or times out on
    // another frame.
    EXPECT_NE(Out.find("; crab_dash Rest 0.53s x 4096 strikes 0"), FString::npos) << Out;   // it rests until the player comes
    EXPECT_EQ(ReadResults(), Test->Lines);
}

TEST_F(FDreamActorsStage, AStepWhoseActorIsMissingFailsInsteadOfEndingSilently)
{
    BeginPlay();
    for (TActorIterator<AMorvekDreamEnemy> It(World); It; ++It)
        It->Destroy();
    // One frame lets the destroyed enemies be collected before the runner looks for them.
    Tick();
    AMorvekDreamActorsTest* Test = SpawnRunner(World);
    Test->BuildTestList();
    // Up to a minute of game time for the full list, which must have finished by then.
    Tick(int32(60 * 60));

    ASSERT_TRUE(Test->bFinished);
    const std::vector<FString> Lines = ReadResults();
    ASSERT_FALSE(Lines.empty());
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), "FAIL CrabPinchHits : not found"), Lines.end());
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), "FAIL crab_attack spawned through the registry"), Lines.end());
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), "FAIL Depth3DHit : not found"), Lines.end());
    EXPECT_EQ(Lines[0], Printf("DreamActors: %d passed, %d failed", Test->PassedCount, Test->FailedCount));
    // A loose bound: many steps need an enemy, and adding further steps should not break this
    // test.
    EXPECT_GT(Test->FailedCount, 20);
}

TEST_F(FDreamActorsStage, WithoutAPlayerTheRunnerRecordsNothing)
{
    BeginPlay(false);
    AMorvekDreamActorsTest* Test = SpawnRunner(World);
    Test->BuildTestList();
    Tick(120);
    // Still -1 after two seconds: without a player not even the first step is begun, so no
    // failures are written either.
    EXPECT_EQ(Test->TestIndex, -1);
    EXPECT_TRUE(Test->Lines.empty());
    EXPECT_FALSE(Test->bFinished);
}
