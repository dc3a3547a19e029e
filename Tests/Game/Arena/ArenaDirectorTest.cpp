/*
 * Builds arena directors and checks what a build leaves behind: the components on the actor, the
 * anti-aliasing console variable and the values drawn from the seeded random stream. Each check
 * compares two states, such as before and after a second build or one director against the next,
 * so directors are destroyed before the following one is spawned.
 */
#include "Support/ArenaTestWorld.h"

#include "Core/ConsoleManager.h"
#include "Core/ConsoleVariable.h"
#include "Framework/Components/LightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <gtest/gtest.h>

namespace
{
using ArenaDirector = FArenaTestWorld;

int32 CountOf(const AActor* Actor, bool bLights)
{
    int32 N = 0;
    // A cast also succeeds for derived classes, so every kind of light or static mesh component is
    // counted.
    for (UActorComponent* C : Actor->GetComponents())
        N += bLights ? (Cast<ULightComponent>(C) ? 1 : 0) : (Cast<UStaticMeshComponent>(C) ? 1 : 0);
    return N;
}
}

TEST_F(ArenaDirector, BuildsEveryPieceOnceAndASecondBuildAddsNothing)
{
    MakeArena(true);
    const int32 Meshes = CountOf(Director, false);
    const int32 Lights = CountOf(Director, true);
    EXPECT_GE(Director->BuiltMeshes, 240);
    EXPECT_GE(Director->BuiltLights, 60);
    EXPECT_EQ(Meshes, Director->BuiltMeshes);
    // The crab comes from its visual slot, whose mesh stands on its own legs: no leg meshes, a
    // spray at each of its eight feet and two far out.
    EXPECT_TRUE(Director->Legs.empty());
    EXPECT_EQ(Director->Sprayers.size(), 10u) << "a spray at each foot and two far out";
    EXPECT_NE(Director->NearRoot, nullptr);
    EXPECT_NE(Director->DeckMaterial, nullptr);
    // The director is already built here, so this call must find that out and leave the component
    // counts as they were.
    Director->BuildArena();
    EXPECT_EQ(CountOf(Director, false), Meshes);
    EXPECT_EQ(CountOf(Director, true), Lights);
}

TEST_F(ArenaDirector, CheaperAntiAliasingIsGivenBackAtEndPlay)
{
    BeginPlay();
    IConsoleVariable* Method = IConsoleManager::Get().FindConsoleVariable("r.AntiAliasingMethod");
    ASSERT_NE(Method, nullptr);
    const int32 Original = Method->GetInt();
    struct FCase
    {
        int32 Before;
        bool bCheaper;
        int32 During;
    };
    // With the flag set, method 4 is lowered to 2 but 3 is left alone; with the flag clear, 4
    // stays.
    const FCase Cases[] = {{4, true, 2}, {3, true, 3}, {4, false, 4}};
    for (const FCase& C : Cases)
    {
        Method->Set(C.Before, ECVF_SetByConsole);
        auto* D = World->SpawnActor<AMorvekArenaDirector>(FVector::ZeroVector, FRotator());
        D->bCheaperAntiAliasing = C.bCheaper;
        D->BuildArena();
        EXPECT_EQ(Method->GetInt(), C.During) << C.Before;
        D->Destroy();
        EXPECT_EQ(Method->GetInt(), C.Before) << C.Before;
    }
    // The variable outlives this test's world, so the value found at the start is put back for
    // later tests.
    Method->Set(Original, ECVF_SetByConsole);
}

TEST_F(ArenaDirector, TheWeatherSeedGivesTheSameArenaAndStormEveryRun)
{
    auto Run = [&](std::vector<float>& Out) {
        auto* D = World->SpawnActor<AMorvekArenaDirector>(FVector::ZeroVector, FRotator());
        D->BuildArena();
        for (const FMorvekArenaSwinger& S : D->Swingers)
        {
            Out.push_back(S.Phase);
            Out.push_back(S.Rate);
        }
        // Three automatic strikes: their times and the thunder that follows each.
        for (int32 Strike = 0; Strike < 3; ++Strike)
        {
            // Passing the due time itself sets off the strike without stepping the world. Times
            // are stored relative to it, so the two runs compare by their gaps.
            const float At = D->NextLightningSeconds;
            D->UpdateLightning(At);
            Out.push_back(D->NextLightningSeconds - At);
            Out.push_back(D->ThunderAtSeconds - At);
            Out.push_back(float(D->FlashDirection.Z));
        }
        D->Destroy();
    };
    std::vector<float> First;
    std::vector<float> Second;
    Run(First);
    Run(Second);
    // The strikes give 9 values, so at least 16 swingers with two values each are needed to pass
    // 40.
    ASSERT_GT(First.size(), 40u);
    EXPECT_EQ(First, Second);
    FRandomStream Stream(1979);
    // The order of draws is part of the result: one more draw ahead of the first banner would
    // shift every later value.
    const float Banner = Stream.GetFraction() * 6.28f;
    EXPECT_FLOAT_EQ(First[0], Banner) << "the first draw goes to the first wall banner";
}
