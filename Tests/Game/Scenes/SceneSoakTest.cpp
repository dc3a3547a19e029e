// Long runs of the playable scenes: the launcher's platform, the engine and the game mode headless
// in fixed step, with the player's keys played from an -InputScript file. Thirty minutes of game
// time each must hold their memory (no growth past the first minute beyond 5 %) and, under the
// sanitizer build, raise no report.

#include "Game/MorvekGameMode.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Framework/GameEngine.h"
#include "Framework/GameMapsSettings.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Input/InputRouter.h"
#include "Launch/LaunchPlatform.h"
#include "Player/MorvekPlayerCharacter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{
constexpr double FramesPerSecond = 60.0;
constexpr int32 SoakFrames = int32(30.0 * 60.0 * FramesPerSecond);
constexpr int32 WarmFrames = int32(60.0 * FramesPerSecond);

// Resident memory, with the allocator's free lists given back to the system first.
size_t ResidentBytes()
{
    malloc_trim(0);
    std::ifstream Statm("/proc/self/statm");
    size_t Pages = 0, Resident = 0;
    Statm >> Pages >> Resident;
    return Resident * size_t(sysconf(_SC_PAGESIZE));
}

// The memory the program holds. Under the address sanitizer resident memory also counts the
// sanitizer's own bookkeeping (shadow memory, freed blocks held back in quarantine, the stack of
// every allocation site), which keeps growing for a while on its own; there the allocator's count
// of live heap bytes stands in for it.
size_t HeldBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return ResidentBytes();
#endif
}

// One key of the player's round: pressed at Start seconds into every round, held for Hold.
struct FScriptedKey
{
    const char* Key;
    double Start;
    double Hold;
};

// An eight-second round of play: run both ways, jump, dash, strike, guard, fire the super, and
// switch between the third- and first-person views, so every system that makes and frees
// things each frame is exercised again and again.
constexpr double RoundSeconds = 8.0;
constexpr FScriptedKey PlayerRound[] = {
    {"D", 0.0, 2.5},        {"SpaceBar", 0.4, 0.3}, {"LeftShift", 1.2, 0.1}, {"J", 1.6, 0.1},
    {"J", 1.9, 0.1},        {"J", 2.2, 0.1},        {"F", 2.8, 0.6},         {"A", 3.6, 2.5},
    {"SpaceBar", 4.0, 0.6}, {"J", 4.4, 0.1},        {"LeftShift", 5.0, 0.1}, {"K", 5.5, 0.1},
    {"V", 6.4, 0.1},        {"W", 6.6, 0.8},        {"SpaceBar", 6.9, 0.2},  {"J", 7.5, 0.1},
};

// The -InputScript file of the whole run: the round, over and over.
FString MakeInputScript(double Seconds)
{
    FString Script = "# the soak test's player: an eight-second round of play, repeated\n";
    for (double Round = 0.0; Round + RoundSeconds <= Seconds; Round += RoundSeconds)
        for (const FScriptedKey& Key : PlayerRound)
            Script += Printf("%.3f %s down\n%.3f %s up\n", Round + Key.Start, Key.Key, Round + Key.Start + Key.Hold, Key.Key);
    return Script;
}

class SceneSoak : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        Saved = (std::filesystem::temp_directory_path() / ("MorvekSceneSoak_" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(Saved);
        std::filesystem::create_directories(Saved);
        FPaths::SetSavedDir(Saved.string());
        SavedGameMode = FGameMapsSettings::Get().GlobalDefaultGameMode;
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
    }

    void TearDown() override
    {
        if (Engine)
        {
            Engine->Shutdown();
            Engine->MarkAsGarbage();
            CollectGarbage();
        }
        Platform.Shutdown();
        FInputRouter::Get().GetPlayerState().ReleaseAll();
        FGameMapsSettings::Get().GlobalDefaultGameMode = SavedGameMode;
        FCommandLine::Set("");
        FPaths::SetSavedDir("");
        FApp::ResetClock();
        std::filesystem::remove_all(Saved);
    }

    std::filesystem::path Saved;
    UClass* SavedGameMode = nullptr;
    FLaunchPlatform Platform;
    UGameEngine* Engine = nullptr;
};
}

TEST_P(SceneSoak, ThirtyMinutesOfPlayHoldTheirMemory)
{
    const FString URL = GetParam();
    const FString ScriptFile = (Saved / "soak_input.txt").string();
    ASSERT_TRUE(FFileHelper::SaveStringToFile(MakeInputScript(SoakFrames / FramesPerSecond), ScriptFile));
    FCommandLine::Set(URL + " -NullRender -FixedFPS=60 -InputScript=" + ScriptFile);
    FApp::ResetClock();
    Engine = NewObject<UGameEngine>();
    const FEngineStartupOptions Options = FEngineStartupOptions::Parse(FCommandLine::Get());
    Platform.Init(Options);
    ASSERT_TRUE(Engine->Init(Options));

    for (int32 I = 0; I < WarmFrames; ++I)
        Engine->Tick();
    UWorld* World = Engine->GetWorld();
    ASSERT_NE(World, nullptr);
    const APlayerController* Controller = World->GetFirstPlayerController();
    ASSERT_NE(Controller, nullptr);
    const TWeakObjectPtr<AMorvekPlayerCharacter> Player(Controller->GetPawn<AMorvekPlayerCharacter>());
    ASSERT_TRUE(Player.IsValid()) << "a player to drive";
    const FVector WarmLocation = Player->GetActorLocation();
    const size_t WarmHeld = HeldBytes();
    const size_t WarmResident = ResidentBytes();

    double FarthestCm = 0.0;
    for (int32 I = WarmFrames; I < SoakFrames; ++I)
    {
        Engine->Tick();
        if (I % int32(FramesPerSecond) == 0 && Player.IsValid())
            FarthestCm = std::max(FarthestCm, FVector::Dist(Player->GetActorLocation(), WarmLocation));
    }
    ASSERT_EQ(Engine->GetWorld(), World) << "the scene stayed put";
    ASSERT_TRUE(Player.IsValid());
    EXPECT_NEAR(World->GetTimeSeconds(), SoakFrames / FramesPerSecond, 1e-6);
    EXPECT_GT(FarthestCm, 100.0) << "the script moves the player about";
    const size_t EndHeld = HeldBytes();
    const size_t EndResident = ResidentBytes();
    std::printf("%s: held %zu KiB after a minute, %zu KiB after thirty (resident %zu, %zu KiB); "
                "the player went %.0f cm away\n",
                URL.c_str(), WarmHeld / 1024, EndHeld / 1024, WarmResident / 1024, EndResident / 1024, FarthestCm);
    EXPECT_LE(double(EndHeld), double(WarmHeld) * 1.05)
        << "held " << WarmHeld / 1024 << " KiB after a minute, " << EndHeld / 1024 << " KiB after thirty";
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneSoak, ::testing::Values("?Graybox", "?Scene=Dining"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                             return Info.index == 0 ? FString("Graybox") : FString("Dining");
                         });
