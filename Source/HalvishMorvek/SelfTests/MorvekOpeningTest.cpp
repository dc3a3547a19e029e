/*
 * Drives the scripted playthrough from the core ticker. Each pass advances two clocks, looks up
 * the current world and its objects afresh, since travel replaces them, and hands that view to
 * RunStep. The steps report through ReportCheck and TakeShot and move on with NextStep, which also
 * remembers the world so that IsSceneReady can tell a new map from the old one. A finished script,
 * a step or total limit, and the shared run's timeout all end in WriteResults, which acts once.
 */
#include "SelfTests/MorvekOpeningTest.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Cinematics/MorvekAssemble.h"
#include "Cinematics/MorvekFlowPrologueScene.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Game/MorvekGameMode.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Framework/GameInstance.h"
#include "Framework/World.h"
#include "Object/DelegateWeakCheck.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekOpeningTest);

MORVEK_IMPLEMENT_CLASS(UMorvekOpeningTest, CLASS_None) {}

bool UMorvekOpeningTest::ShouldCreateSubsystem(UObject* Outer) const
{
    (void)Outer;
    return FParse::Param(FCommandLine::Get(), "MorvekOpeningTest");
}

FString UMorvekOpeningTest::GetFolder()
{
    return FMorvekSelfTestRun::SavedPath("OpeningTest");
}

void UMorvekOpeningTest::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // Only its own folder, emptied and made again at once: the shots and the results go there.
    IFileManager::Get().DeleteDirectory(GetFolder(), false, true);
    IFileManager::Get().MakeDirectory(GetFolder(), true);
    // The handler holds a bare this, so Deinitialize has to clear it before the object goes. Once
    // the results are written, a late timeout adds no failure.
    FMorvekSelfTestRun::Get().SetTimeoutHandler([this](const FString& Detail) {
        if (!bFinished)
        {
            ReportCheck(false, FMorvekSelfTestRun::TimeoutSentence, Detail);
            WriteResults();
        }
    });
    TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateUObject(this, &UMorvekOpeningTest::TickTest));
}

void UMorvekOpeningTest::Deinitialize()
{
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    if (TickerHandle.IsValid())
    {
        FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
        TickerHandle.Reset();
    }
    Super::Deinitialize();
}

FString UMorvekOpeningTest::FormatLine(bool bPass, const FString& Sentence, const FString& Detail)
{
    // The joined detail is a temporary that lives until the end of the whole expression, so its
    // pointer still holds while Printf reads it.
    return Printf("%s: %s%s", bPass ? "PASS" : "FAIL", Sentence.c_str(), Detail.empty() ? "" : ("  [" + Detail + "]").c_str());
}

float UMorvekOpeningTest::ClampDelta(float DeltaSeconds)
{
    // A map load that takes 3 s in one frame adds only 0.1 s to the clocks, so slow loading hardly
    // uses up the limits.
    return std::clamp(DeltaSeconds, 0.0f, 0.1f);
}

FString UMorvekOpeningTest::ShotFileName(int32 Count, const FString& Name)
{
    return Printf("%02d_%s.png", Count, Name.c_str());
}

float UMorvekOpeningTest::HealthShare(const AMorvekPlayerCharacter* Player)
{
    // Secure 2 and ghost 1 of 100 give 0.03. The -1 lies outside the real shares, so a missing
    // player fails the Near checks instead of passing as empty health.
    const UGhostHealthComponent* Health = Player ? Player->Health.Get() : nullptr;
    if (!Health || Health->MaxHP <= 0.0f)
        return -1.0f;
    return (Health->SecureHP + Health->GhostHP) / Health->MaxHP;
}

void UMorvekOpeningTest::ReportCheck(bool bPass, const FString& Sentence, const FString& Detail)
{
    ++(bPass ? Passed : Failed);
    Lines.push_back(FormatLine(bPass, Sentence, Detail));
    UE_LOG(LogMorvekOpeningTest, Display, "%s", Lines.back().c_str());
}

void UMorvekOpeningTest::TakeShot(const FString& Name)
{
    // Counted before the name is made, so the first shot is number 01.
    ++ShotCount;
    FMorvekSelfTestRun::RequestShot(FPaths::Combine(GetFolder(), ShotFileName(ShotCount, Name)), true);
}

void UMorvekOpeningTest::NextStep()
{
    ++Step;
    StepSeconds = 0.0f;
    const UGameInstance* Instance = GetGameInstance();
    // Must be taken while the old map is still current: a step that asks for travel calls NextStep
    // in the same pass, and IsSceneReady then refuses this world.
    StepWorld = Instance ? Instance->GetWorld() : nullptr;
}

bool UMorvekOpeningTest::IsSceneReady(FName Scene, float MinSeconds) const
{
    const UGameInstance* Instance = GetGameInstance();
    UWorld* World = Instance ? Instance->GetWorld() : nullptr;
    const UMorvekFlowSubsystem* Flow = World ? UMorvekFlowSubsystem::Get(World) : nullptr;
    // Comparing worlds, not just scene names, keeps the map being left from passing as the one
    // awaited.
    return World && World != StepWorld.Get() && World->HasBegunPlay() && Flow && !Flow->IsTransitioning() &&
           Flow->GetCurrentScene() == Scene && World->GetRealTimeSeconds() >= double(MinSeconds) &&
           AMorvekPlayerCharacter::Get(World) != nullptr;
}

void UMorvekOpeningTest::WriteResults()
{
    if (bFinished)
        return;
    // Set before anything is written, so later ticks and the timeout handler do nothing more.
    bFinished = true;
    Lines.push_back(Printf("OPENING TEST: %d passed, %d failed", Passed, Failed));
    IFileManager::Get().MakeDirectory(GetFolder(), true);
    bWritten = FFileHelper::SaveStringArrayToFile(Lines, FPaths::Combine(GetFolder(), "results.txt"));
    if (!bWritten)
        UE_LOG(LogMorvekOpeningTest, Error, "OpeningTest: cannot write %s/results.txt", GetFolder().c_str());
    UE_LOG(LogMorvekOpeningTest, Display, "OpeningTest: %s", Lines.back().c_str());
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    Run.Conclude(bWritten, Failed);
    Run.RequestExit();
}

bool UMorvekOpeningTest::TickTest(float DeltaSeconds)
{
    // Returning true keeps the ticker registered; Deinitialize is what removes it.
    if (bFinished)
        return true;
    const float Dt = ClampDelta(DeltaSeconds);
    StepSeconds += Dt;
    TotalSeconds += Dt;
    FView V;
    const UGameInstance* Instance = GetGameInstance();
    V.World = Instance ? Instance->GetWorld() : nullptr;
    V.Flow = V.World ? UMorvekFlowSubsystem::Get(V.World) : nullptr;
    V.Assemble = V.World ? UMorvekAssemble::Get(V.World) : nullptr;
    // While a map changes one of these can be null. The pass then ends before any step runs,
    // though both clocks have already moved.
    if (!V.World || !V.Flow || !V.Assemble)
        return true;
    // From here on a null is allowed: player, scene, boss and line may be missing, and each step
    // tests for what it needs.
    V.Player = AMorvekPlayerCharacter::Get(V.World);
    const AMorvekGameMode* Mode = Cast<AMorvekGameMode>(V.World->GetAuthGameMode());
    V.Scene = Mode ? Cast<AMorvekFlowPrologueScene>(Mode->GetActiveScene()) : nullptr;
    V.Boss = V.Scene ? V.Scene->Boss.Get() : nullptr;
    const UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(V.World);
    V.Line = Dialogue ? Dialogue->GetActiveLine(V.World) : nullptr;
    V.LineName = V.Line ? V.Line->Key.ToString() : FString("no line");
    FMorvekSelfTestRun::Get().SetWaiting(Printf("step %d", Step));

    if (TotalSeconds > TotalLimitSeconds || StepSeconds > StepLimitSeconds)
    {
        ReportCheck(false, "the opening test runs to its end", Printf("stuck at step %d", Step));
        WriteResults();
        return true;
    }
    RunStep(V);
    return true;
}
