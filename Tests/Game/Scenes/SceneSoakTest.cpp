// Long runs of the playable scenes: the real engine and game mode headless in fixed step, with the
// player's keys driven through the input router as a device would send them. Thirty minutes of
// game time each must hold their memory (no growth past the first minute beyond 5 %) and, under
// the sanitizer build, raise no report.

#include "Flow/MorvekGameMode.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/Paths.h"
#include "Framework/EngineHooks.h"
#include "Framework/GameEngine.h"
#include "Framework/GameMapsSettings.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Input/InputRouter.h"
#include "Input/Key.h"
#include "Player/MorvekPlayerCharacter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_purge_allocator();
#endif

namespace
{
constexpr double FramesPerSecond = 60.0;
constexpr int32 SoakFrames = int32(30.0 * 60.0 * FramesPerSecond);
constexpr int32 WarmFrames = int32(60.0 * FramesPerSecond);

// Resident memory with the allocator's caches given back (the sanitizer's quarantine of freed
// blocks included), so what is left is what the program still holds.
size_t SettledResidentBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#else
    malloc_trim(0);
#endif
    std::ifstream Statm("/proc/self/statm");
    size_t Pages = 0, Resident = 0;
    Statm >> Pages >> Resident;
    return Resident * size_t(sysconf(_SC_PAGESIZE));
}

// One key of the player's script: held from Start for Hold seconds of every cycle.
struct FScriptedKey
{
    const char* Key;
    double Start;
    double Hold;
};

// An eight-second round of play: run both ways, jump, dash, strike, guard, fire the super, and
// switch between the third- and first-person views, so every system that makes and frees
// things each frame is exercised again and again.
constexpr double CycleSeconds = 8.0;
constexpr FScriptedKey PlayerScript[] = {
    {"D", 0.0, 2.5},        {"SpaceBar", 0.4, 0.3}, {"LeftShift", 1.2, 0.1}, {"J", 1.6, 0.1},
    {"J", 1.9, 0.1},        {"J", 2.2, 0.1},        {"F", 2.8, 0.6},         {"A", 3.6, 2.5},
    {"SpaceBar", 4.0, 0.6}, {"J", 4.4, 0.1},        {"LeftShift", 5.0, 0.1}, {"K", 5.5, 0.1},
    {"V", 6.4, 0.1},        {"W", 6.6, 0.8},        {"SpaceBar", 6.9, 0.2},  {"J", 7.5, 0.1},
};

bool IsHeld(const FScriptedKey& Key, double CycleTime)
{
    return CycleTime >= Key.Start && CycleTime < Key.Start + Key.Hold;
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
        // As the platform pumps its devices: the keys of this frame, then the frame is latched.
        PumpHandle = FEngineHooks::Get().PumpEvents.AddLambda([this](float DeltaSeconds) { DriveKeys(DeltaSeconds); });
    }

    void TearDown() override
    {
        if (Engine)
        {
            Engine->Shutdown();
            Engine->MarkAsGarbage();
            CollectGarbage();
        }
        FEngineHooks::Get().PumpEvents.Remove(PumpHandle);
        FInputRouter::Get().GetPlayerState().ReleaseAll();
        FGameMapsSettings::Get().GlobalDefaultGameMode = SavedGameMode;
        FCommandLine::Set("");
        FPaths::SetSavedDir("");
        FApp::ResetClock();
        std::filesystem::remove_all(Saved);
    }

    void DriveKeys(float DeltaSeconds)
    {
        FInputRouter& Router = FInputRouter::Get();
        Router.Tick(DeltaSeconds);
        const double CycleTime = std::fmod(double(Frame) / FramesPerSecond, CycleSeconds);
        for (const FScriptedKey& Key : PlayerScript)
        {
            const FKey Name(Key.Key);
            const bool bDown = Router.GetPlayerState().IsKeyDown(Name);
            if (IsHeld(Key, CycleTime) && !bDown)
                Router.InjectKeyDown(Name);
            else if (!IsHeld(Key, CycleTime) && bDown && !AnyHolds(Key.Key, CycleTime))
                Router.InjectKeyUp(Name);
        }
        Router.GetPlayerState().BeginFrame();
        ++Frame;
    }

    [[nodiscard]] static bool AnyHolds(const char* Key, double CycleTime)
    {
        for (const FScriptedKey& Other : PlayerScript)
            if (std::string_view(Other.Key) == Key && IsHeld(Other, CycleTime))
                return true;
        return false;
    }

    std::filesystem::path Saved;
    UClass* SavedGameMode = nullptr;
    FDelegateHandle PumpHandle;
    UGameEngine* Engine = nullptr;
    int64 Frame = 0;
};
}

TEST_P(SceneSoak, ThirtyMinutesOfPlayHoldTheirMemory)
{
    const FString URL = GetParam();
    FCommandLine::Set(URL + " -NullRender -FixedFPS=60");
    FApp::ResetClock();
    Engine = NewObject<UGameEngine>();
    FEngineStartupOptions Options = FEngineStartupOptions::Parse(FCommandLine::Get());
    Options.bNoSound = true;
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
    const size_t WarmResident = SettledResidentBytes();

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
    const size_t EndResident = SettledResidentBytes();
    EXPECT_LE(double(EndResident), double(WarmResident) * 1.05)
        << "resident " << WarmResident / 1024 << " KiB after a minute, " << EndResident / 1024 << " KiB after thirty";
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneSoak, ::testing::Values("?Graybox", "?Scene=Dining"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                             return Info.index == 0 ? FString("Graybox") : FString("Dining");
                         });
