/*
 * Runs the effects test as numbered steps driven by Tick. Tick waits until the player, the effects
 * director and the pixel look exist, calls Begin once, then passes frames to RunStep until the
 * step number exceeds LastStep and Close adds the totals. AdvanceStep chooses the next step
 * through the filter and restarts the clocks. Checks collect in Lines and Failed, and WriteResults
 * saves them once and reports the outcome to the shared run. It is reached from Close, from the
 * time limit in Tick or from the timeout handler; afterwards Tick only waits to exit.
 */
#include "SelfTests/MorvekVfxTestActor.h"

#include "Boss/MorvekBoss.h"
#include "Flow/MorvekConsoleCommand.h"
#include "SelfTests/IsPlainName.h"
#include "SelfTests/MorvekSelfTestRun.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/RealityComponent.h"

#include "Core/CommandLine.h"
#include "Core/ConsoleManager.h"
#include "Core/ConsoleVariable.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Core/Strings.h"
#include "Core/TravelOptions.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/GameModeBase.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekVfxTest);

MORVEK_IMPLEMENT_CLASS(AMorvekVfxTestActor, CLASS_None) {}

namespace
{
// Filled once a process from "VfxTestSteps=".
std::set<int32>& StepFilter()
{
    static std::set<int32> Filter;
    return Filter;
}
// An empty filter is a valid result meaning that no step is left out, so emptiness cannot show
// whether the command line has been read.
bool GStepFilterRead = false;

// Clamping keeps the result within 0 to 1 for any finite input. For P = 0.25 it is 0.0625 * 2.5,
// about 0.156.
float Smoothstep(float P)
{
    const float C = std::clamp(P, 0.0f, 1.0f);
    return C * C * (3.0f - 2.0f * C);
}
}

AMorvekVfxTestActor::AMorvekVfxTestActor()
{
    PrimaryActorTick.bCanEverTick = true;
    // A late tick group lets the checks read what actors in earlier groups have done in the same
    // frame.
    PrimaryActorTick.TickGroup = TG_PostUpdateWork;
    PrimaryActorTick.bTickEvenWhenPaused = false;
}

FString AMorvekVfxTestActor::FormatCheckLine(const FString& Sentence, bool bPass, const FString& Detail)
{
    return Printf("%s  %s%s%s", bPass ? "PASS" : "FAIL", Sentence.c_str(), Detail.empty() ? "" : "  : ", Detail.c_str());
}

// With the filter {3, 9}, 3 leads to 9 and 9 leads to LastStep + 1. Numbers above LastStep are
// accepted whatever the filter holds, which ends the loop and lets the test reach Close. The
// filter acts only on advancing, so the step the actor starts in is not subject to it.
int32 AMorvekVfxTestActor::NextStep(int32 Current, const std::set<int32>& Filter)
{
    for (int32 Candidate = Current + 1;; ++Candidate)
        if (Filter.empty() || Candidate > LastStep || Filter.count(Candidate))
            return Candidate;
}

std::set<int32> AMorvekVfxTestActor::ParseStepFilter(const FString& Value)
{
    std::set<int32> Out;
    size_t Begin = 0;
    // A missing comma sets End to the size, so Begin becomes size + 1 and the loop stops. Empty
    // parts are dropped: "5,,9" gives {5, 9}. Text without a leading number becomes 0 through
    // atoi.
    while (Begin <= Value.size())
    {
        size_t End = Value.find(',', Begin);
        if (End == FString::npos)
            End = Value.size();
        const FString Part = Value.substr(Begin, End - Begin);
        if (!Part.empty())
            Out.insert(std::atoi(Part.c_str()));
        Begin = End + 1;
    }
    return Out;
}

float AMorvekVfxTestActor::Now() const
{
    const UWorld* World = GetWorld();
    return World ? float(World->GetTimeSeconds()) : 0.0f;
}

// Without a restart StageStart stays as it was, so a time can be measured across several stages.
void AMorvekVfxTestActor::SetStage(int32 NewStage, bool bRestartClock)
{
    Stage = NewStage;
    if (bRestartClock)
        StageStart = Now();
}

// The tolerance absorbs float error: 2.9995 counts as whole, 2.99 does not.
bool AMorvekVfxTestActor::IsWhole(float Value)
{
    return std::fabs(Value - std::round(Value)) <= 0.001f;
}

bool AMorvekVfxTestActor::IsSpriteEnabled(const UMorvekPlayerSprite* Sprite)
{
    return Sprite && Sprite->IsSheetLoaded();
}

float AMorvekVfxTestActor::GetPixelSize() const
{
    const UMorvekPixelLook* Look = UMorvekPixelLook::Get(this);
    return Look ? Look->PixelSize : 0.0f;
}

// Without a boss the player's start position stands in, so callers still get a usable X.
float AMorvekVfxTestActor::BossX() const
{
    const AMorvekBoss* Her = Boss.Get();
    return Her ? float(Her->GetActorLocation().X) : float(StartLocation.X);
}

// An effect without an entry and a missing director both count as 0.
int32 AMorvekVfxTestActor::EffectCount(const char* Effect) const
{
    const UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(this);
    if (!Director)
        return 0;
    const auto It = Director->EffectCounts.find(FName(Effect));
    return It == Director->EffectCounts.end() ? 0 : It->second;
}

void AMorvekVfxTestActor::ReportCheck(const FString& Sentence, bool bPass, const FString& Detail)
{
    if (!bPass)
        ++Failed;
    Lines.push_back(FormatCheckLine(Sentence, bPass, Detail));
}

// The warning is keyed by the text before the first space, so the same command with other
// arguments is not reported again. Without a space, find gives npos and substr takes the whole
// command.
void AMorvekVfxTestActor::ConsoleCommand(const FString& Command)
{
    // The buffer-view commands have no entry in this engine: say so once each, not every step.
    if (FMorvekConsoleCommand::IsAccepted(Command))
        FMorvekConsoleCommand::Execute(Command);
    else if (WarnedCommands.insert(Command.substr(0, Command.find(' '))).second)
        UE_LOG(LogMorvekVfxTest, Log, "Console command '%s' has no effect in this engine", Command.c_str());
}

// Movement input is cleared first so that it does not carry the player off the new spot. The
// player lands 520 units below the boss on X, at Y 0, and keeps the present height.
void AMorvekVfxTestActor::StandBeforeBoss(AMorvekPlayerCharacter& Player)
{
    Player.SetMoveInput(FVector2D(0.0, 0.0));
    const FVector At = Player.GetActorLocation();
    Player.PlaceAt(FVector(BossX() - 520.0, 0.0, At.Z), 1.0f);
}

void AMorvekVfxTestActor::AdvanceStep()
{
    if (!GStepFilterRead)
    {
        GStepFilterRead = true;
        // The final false keeps the value from ending at a comma, so "5,9" reaches ParseStepFilter
        // whole.
        if (FString Value; FParse::Value(FCommandLine::Get(), "VfxTestSteps=", Value, false))
            StepFilter() = ParseStepFilter(Value);
    }
    Step = NextStep(Step, StepFilter());
    Stage = 0;
    StepStart = Now();
    StageStart = StepStart;
}

// Called once, from the first Tick that finds everything the test needs. StartLocation is taken
// before any step moves the player, because BossX falls back on it.
void AMorvekVfxTestActor::Begin(AMorvekPlayerCharacter& Player)
{
    bStarted = true;
    StepStart = Now();
    StageStart = StepStart;
    StartLocation = Player.GetActorLocation();
    bBuffers = FParse::Param(FCommandLine::Get(), "VfxTestBuffers");

    SceneName = "Graybox";
    if (const AGameModeBase* Mode = GetWorld()->GetAuthGameMode())
        if (FString Scene = FTravelOptions::ParseOption(Mode->OptionsString, "Scene"); !Scene.empty())
            SceneName = Scene;

    FString Out;
    FParse::Value(FCommandLine::Get(), "VfxTestOut=", Out);
    if (!Out.empty() && !IsPlainName(Out))
    {
        UE_LOG(LogMorvekVfxTest, Warning, "VfxTestOut=%s is not one plain name (letters, digits, '_', '.', '-'): writing to VfxTest itself",
               Out.c_str());
        Out.clear();
    }
    OutputDir = FPaths::ConvertRelativePathToFull(Out.empty() ? FPaths::Combine(FPaths::ProjectSavedDir(), "VfxTest")
                                                              : FPaths::Combine(FPaths::ProjectSavedDir(), "VfxTest", Out));
    IFileManager::Get().MakeDirectory(OutputDir, true);

    // Takes the first boss not marked harmless. With none, Boss stays unset and the check at the
    // end of Begin records the failure.
    for (AMorvekBoss* Candidate : TActorRange<AMorvekBoss>(GetWorld()))
        if (!Candidate->bHarmless)
        {
            Boss = Candidate;
            break;
        }
    if (AMorvekBoss* Her = Boss.Get())
    {
        // The range must be saved before it is zeroed, since WriteResults gives this value back to
        // her.
        SavedAggroRange = Her->AggroRange;
        Her->AggroRange = 0.0f;
        Her->bForceReality = false;
    }
    // Input from the controller is switched off so that it cannot mix with the moves the test
    // makes itself.
    if (APlayerController* Controller = Cast<APlayerController>(Player.GetController()))
        Player.DisableInput(Controller);

    AddLine(Printf("Effect test, scene %s", SceneName.c_str()));
    ReportCheck("A boss to fight exists", Boss.IsValid());
}

void AMorvekVfxTestActor::TakeCutShot(AMorvekPlayerCharacter& Player)
{
    const UMorvekPlayerSprite* Sprite = Player.Sprite.Get();
    const URealityComponent* Reality = Player.Reality.Get();
    if (!Sprite || !Reality)
        return;
    const bool bEnabled = IsSpriteEnabled(Sprite);
    const float Share = bEnabled ? Sprite->Fade : 0.0f;
    if (!Reality->bShifting)
    {
        bCutShotTaken = false;
        return;
    }
    if (bCutShotTaken || !bEnabled || Share <= 0.25f || Share >= 0.65f)
        return;
    bCutShotTaken = true;
    // During a shift Mode is read as the side being left, so Side2D means the cut leads into 3D.
    const bool bInto3D = Reality->Mode == ERealityMode::Side2D;
    TakeShot(Printf("%s_cut%d", bInto3D ? "26_swap_into_3d" : "44_swap_into_2d", Reality->ShiftCount));
    // A cut without a duration counts as complete, which avoids a division by zero.
    const float Progress = Reality->CutDurationSeconds > 0.0f ? Reality->ShiftSeconds / Reality->CutDurationSeconds : 1.0f;
    AddLine(Printf("SWAP cut %d %s: sprite share %.2f at blend %.2f", Reality->ShiftCount, bInto3D ? "into 3D" : "into 2D", Share,
                   Smoothstep(Progress)));
}

void AMorvekVfxTestActor::BeginPlay()
{
    Super::BeginPlay();
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // The handler is set only when the running self-test is this family. It can fire before Begin
    // has run, so WriteResults must cope with an empty OutputDir.
    if (Run.IsRunning() && Run.GetFamily().Switch == "MorvekVfxTest")
        Run.SetTimeoutHandler([this](const FString& Detail) {
            ReportCheck(FMorvekSelfTestRun::TimeoutSentence, false, Detail);
            WriteResults();
        });
}

void AMorvekVfxTestActor::EndPlay(const EEndPlayReason::Type Reason)
{
    // The handler holds a bare pointer to this actor, so it must be gone before the actor is.
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

void AMorvekVfxTestActor::TakeShot(const FString& Name)
{
    (void)FMorvekSelfTestRun::RequestShot(FPaths::Combine(OutputDir, Name + ".png"), true);
}

// The check is recorded before the shot, and the shot is taken even when it fails, so the picture
// is there to show why.
void AMorvekVfxTestActor::ShotOfHer(const FString& Name)
{
    const AMorvekBoss* Her = Boss.Get();
    const bool bAlive = Her && Her->HP > 0.0f && Her->GetState() != EBossState::Dead && !Her->bFalseVictoryRunning;
    ReportCheck(Name + ": she is alive in the picture", bAlive,
                Her ? Printf("HP %.1f, state %s", Her->HP, EnumToString(Her->GetState()).c_str()) : FString("no boss"));
    TakeShot(Name);
}

void AMorvekVfxTestActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    if (!World)
        return;
    const FRenderer* Renderer = FEngineDevices::GetRenderer();
    if (bFinished)
    {
        // Both conditions must hold: the delay set by WriteResults has passed and no screenshot is
        // still pending. Without a renderer only the delay counts.
        if (Now() >= ExitTime && !(Renderer && Renderer->IsScreenshotPending()))
            FMorvekSelfTestRun::Get().RequestExit();
        return;
    }

    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (!Player || !UMorvekVfxDirector::Get(this) || !UMorvekPixelLook::Get(this))
    {
        FMorvekSelfTestRun::Get().SetWaiting(Printf("the start: player character %s, effects director %s, pixel look %s",
                                                    Player ? "found" : "missing", UMorvekVfxDirector::Get(this) ? "found" : "missing",
                                                    UMorvekPixelLook::Get(this) ? "found" : "missing"));
        return;
    }
    FMorvekSelfTestRun::Get().SetWaiting(Printf("step %d, stage %d", Step, Stage));
    if (!bStarted)
        Begin(*Player);

    // The limit is compared with the world's time, not the time since Begin, and does not apply
    // during step 0.
    if (Now() > TimeLimitSeconds && Step > 0)
    {
        ReportCheck("Finished in time", false, Printf("stuck in step %d", Step));
        WriteResults();
        return;
    }
    // Runs beside the steps, so a swap is caught whichever step started it.
    TakeCutShot(*Player);
    // Close ends in WriteResults, which sets bFinished, so it runs for one frame only.
    if (Step <= LastStep)
        RunStep(*Player, Now() - StepStart);
    else
        Close(*Player);
}

void AMorvekVfxTestActor::RunStep(AMorvekPlayerCharacter& Player, float InStep)
{
    switch (Step)
    {
    case 0: Step0(Player, InStep); break;
    case 1: Step1(Player, InStep); break;
    case 2: Step2(Player, InStep); break;
    case 3: Step3(Player, InStep); break;
    case 4: Step4(Player, InStep); break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 12:
    case 13:
    // These seven numbers share one routine, which is not given InStep.
    case 14: StepDefence(Player); break;
    case 9: Step9(Player, InStep); break;
    case 10: Step10(Player, InStep); break;
    case 11: Step11(Player, InStep); break;
    case 15: Step15(Player, InStep); break;
    case 16: Step16(Player, InStep); break;
    case 17: Step17(Player, InStep); break;
    // A number without a case is passed over, so a gap cannot hold up the run.
    default: AdvanceStep(); break;
    }
}

void AMorvekVfxTestActor::Close(AMorvekPlayerCharacter& Player)
{
    AddLine("Effect play counts:");
    if (const UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(this))
    {
        // Copied out so the list can be sorted by name without regard to case, which keeps result
        // files easy to compare.
        std::vector<std::pair<FString, int32>> Counts;
        for (const auto& [Name, Count] : Director->EffectCounts)
            Counts.emplace_back(Name.ToString(), Count);
        std::sort(Counts.begin(), Counts.end(), [](const auto& A, const auto& B) { return Str::CompareIgnoreCase(A.first, B.first) < 0; });
        for (const auto& [Name, Count] : Counts)
            AddLine(Printf("  %s = %d", Name.c_str(), Count));
    }
    const UGhostHealthComponent* Health = Player.Health.Get();
    ReportCheck("Player survived the test", !Player.IsDead(), Printf("HP %.1f", Health ? Health->SecureHP : 0.0f));
    // Secure, ghost and lasting loss must add up to the maximum, for example 70 + 20 + 10 = 100,
    // within 0.01. A missing health component fails the check.
    ReportCheck("Health invariant held",
                Health && std::fabs(Health->SecureHP + Health->GhostHP + Health->LastingLoss - Health->MaxHP) <= 0.01f);
    WriteResults();
}

void AMorvekVfxTestActor::WriteResults()
{
    // The first call wins: a timeout arriving after the results were written changes neither the
    // file nor the reported outcome.
    if (bFinished)
        return;
    bFinished = true;
    ExitTime = Now() + 0.6f;
    if (AMorvekBoss* Her = Boss.Get())
    {
        // Undoes the change made in Begin, so the boss does not keep a zero range while the actor
        // waits to exit.
        Her->AggroRange = SavedAggroRange;
        Her->AttackIDs.clear();
    }
    if (UMorvekPixelLook* Look = UMorvekPixelLook::Get(this))
        Look->LookMode = -1;
    // Added after all checks, because it states the final count and must be the last line of the
    // file.
    AddLine(Printf("%s: %d failed", Failed == 0 ? "ALL PASSED" : "FAILED", Failed));

    FString Text;
    for (const FString& Line : Lines)
        Text += Line + "\r\n";
    if (OutputDir.empty())   // ended before it began (the watchdog)
        OutputDir = FPaths::ConvertRelativePathToFull(FPaths::Combine(FPaths::ProjectSavedDir(), "VfxTest"));
    const FString Path = FPaths::Combine(OutputDir, "results.txt");
    IFileManager::Get().MakeDirectory(OutputDir, true);
    const bool bWritten = FFileHelper::SaveStringToFile(Text, Path);
    if (!bWritten)
        UE_LOG(LogMorvekVfxTest, Error, "Could not write %s", Path.c_str());
    else
        UE_LOG(LogMorvekVfxTest, Display, "Effect test: %d failed, results in %s", Failed, Path.c_str());
    // Comes after the save, so the shared run learns both the failure count and whether the file
    // was written.
    FMorvekSelfTestRun::Get().Conclude(bWritten, Failed);
}
