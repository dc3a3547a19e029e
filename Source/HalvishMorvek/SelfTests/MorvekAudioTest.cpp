/*
 * Runs the audio self-test as a stage machine driven by Tick. Stage 0 waits until it recognises
 * the scene, runs the cases that need none and branches; stages 1 to 4 move the player about and
 * read the dining level after a wait, while stage 10 holds until the break-apart can be judged.
 * Check puts each verdict into Report, and WriteResults closes that report once, hands the outcome
 * to the shared run and asks for the exit. The run's timeout handler ends in the same two methods.
 */
#include "SelfTests/MorvekAudioTest.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Audio/MorvekAudio.h"
#include "AudioDirector/MorvekAudioDirector.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekPropActor.h"

#include "Core/CommandLine.h"
#include "Core/Log.h"
#include "Core/Parse.h"
#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/World.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekAudioTest);

namespace
{
constexpr const char* Switch = "MorvekAudioTest";

// The run object is shared by the self-tests, so the handler and the verdict are touched only when
// the running family is this one.
bool IsOurRun(const FMorvekSelfTestRun& Run)
{
    return Run.IsRunning() && Run.GetFamily().Switch == Switch;
}
}

MORVEK_IMPLEMENT_CLASS(UMorvekAudioTest, CLASS_None) {}

UMorvekAudioTest::UMorvekAudioTest()
    : Report(FMorvekTestLineForm::CrLf(FMorvekTestLineForm::Result()))
{
}

bool UMorvekAudioTest::ShouldCreateSubsystem(UObject* Outer) const
{
    // Both must agree: even with the switch given, the base class can still refuse the world.
    return FParse::Param(FCommandLine::Get(), Switch) && Super::ShouldCreateSubsystem(Outer);
}

void UMorvekAudioTest::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (IsOurRun(Run))
        Run.SetTimeoutHandler([this](const FString& Detail) {
            Check(false, FMorvekSelfTestRun::TimeoutSentence, Detail);
            WriteResults();
        });
}

void UMorvekAudioTest::Deinitialize()
{
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // The handler captured this object. The run outlives the subsystem, so the handler has to go
    // before the subsystem does.
    if (IsOurRun(Run))
        Run.ClearTimeoutHandler();
    Super::Deinitialize();
}

FString UMorvekAudioTest::GetResultPath()
{
    return FMorvekSelfTestRun::SavedPath("AudioTest/results.txt");
}

void UMorvekAudioTest::Check(bool bOk, const FString& Sentence, const FString& Detail)
{
    const FString& Line = Report.Add(bOk, Sentence, Detail);
    UE_LOG(LogMorvekAudioTest, Display, "%s", Line.c_str());
}

int32 UMorvekAudioTest::FixedIndexOf(UMorvekAudio* Audio, FName CueID)
{
    const FMorvekAudioCue* Cue = Audio ? Audio->FindCue(CueID) : nullptr;
    // The empty test must come before the clamp, whose upper bound would otherwise be -1, below
    // its lower bound. With 4 files a PickIndex of 9 gives 3 and one of -2 gives 0.
    if (!Cue || Cue->Files.empty() || !Str::EqualsIgnoreCase(Cue->PickMode, "Fixed"))
        return -1;
    return std::clamp(Cue->PickIndex, 0, int32(Cue->Files.size()) - 1);
}

int32 UMorvekAudioTest::LastPickOf(const UMorvekAudio* Audio, FName CueID)
{
    if (!Audio)
        return -1;
    const auto It = Audio->PickStates.find(CueID);
    return It == Audio->PickStates.end() ? -1 : It->second.LastIndex;
}

FString UMorvekAudioTest::ListMissing(const std::vector<FString>& Names, const std::function<bool(const FString&)>& Known)
{
    FString Missing;
    for (const FString& Name : Names)
        if (!Known(Name))
            Missing += Name + " ";
    return Missing;
}

// Serves as the sign that this world is the break-apart scene; Tick asks it only when there is no
// player.
bool UMorvekAudioTest::IsBreakoutMusicHeard() const
{
    const UMorvekAudio* Audio = UMorvekAudio::Get(GetWorld());
    return Audio && Audio->GetPlayCount(FName("music_breakout")) > 0;
}

void UMorvekAudioTest::WriteResults()
{
    if (bFinished)
        return;
    // Set before anything is written, so a timeout arriving after a normal end cannot write or
    // conclude a second time.
    bFinished = true;
    const bool bWritten = Report.WriteTo(GetResultPath());
    UE_LOG(LogMorvekAudioTest, Display, "%s", Report.Form.FormatSummary(Report.PassedCount, Report.FailedCount).c_str());
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (IsOurRun(Run))
    {
        Run.Conclude(bWritten, Report.FailedCount);
        Run.SetWaiting("the exit after the results were written");
    }
    // Outside the test above, so the exit is requested even when no run of this family is active.
    Run.RequestExit();
}

void UMorvekAudioTest::Tick(float DeltaTime)
{
    Super::Tick(DeltaTime);
    UWorld* World = GetWorld();
    if (bFinished || !World || !World->HasBegunPlay())
        return;
    const float T = float(World->GetTimeSeconds());
    FMorvekSelfTestRun::Get().SetWaiting(Printf("stage %d", Stage));
    // Checked ahead of the stages, so a stage that never completes still ends with the lines
    // gathered so far in the file.
    if (T > TimeLimitSeconds)
    {
        Check(false, "test finished in time");
        WriteResults();
        return;
    }

    const bool bHasPawn = AMorvekPlayerCharacter::Get(this) != nullptr;
    switch (Stage)
    {
    case 0:
        // With neither a player nor the music, the stage stays 0 and both are looked for again
        // each tick until the time limit. A player takes precedence when both are present.
        if (T < 1.0f)
            return;
        if (bHasPawn)
        {
            RunCases();
            Stage = 1;
            StageTime = T;
        }
        else if (IsBreakoutMusicHeard())
        {
            RunCases();
            Stage = 10;
            RunBreakoutChecks();
        }
        return;
    case 10:
        RunBreakoutChecks();
        return;
    default:
        RunDiningStage(T);
        return;
    }
}

void UMorvekAudioTest::RunDiningStage(float T)
{
    UWorld* World = GetWorld();
    UMorvekAudio* Audio = UMorvekAudio::Get(World);
    const UMorvekAudioDirector* Director = World->GetSubsystem<UMorvekAudioDirector>();
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    // With the cases run at 1.0 s, the four dining stages come no earlier than 3.0, 3.8, 4.6 and
    // 5.4 s.
    const float Wait = Stage == 1 ? DiningPauseSeconds : DiningStageSeconds;
    if (T - StageTime < Wait)
        return;
    // -1 marks a missing director; it would pass a plain "below 0.05" test, which is why the last
    // stage also asks for the director.
    const float Level = Director ? Director->GetDiningLevel() : -1.0f;

    // Each stage judges the place chosen by the stage before it, then moves the player for the
    // next one. The wait in between gives the level time to follow.
    switch (Stage)
    {
    case 1:
        if (Audio)
        {
            // The cases' run of four parries ended on index 0, so a continued run would now give
            // index 1. Getting 0 again shows that the pause restarted the order.
            Audio->PlayCue(World, FName("player_parry_perfect"));
            Check(LastPickOf(Audio, FName("player_parry_perfect")) == 0, "a single parry after a pause plays sound 1");
        }
        if (IsBreakoutMusicHeard())
        {
            Stage = 10;
            return;
        }
        if (!Director || Level < 0.0f || !Player)
        {
            WriteResults();
            return;
        }
        for (AMorvekPropActor* Prop : TActorRange<AMorvekPropActor>(World))
            if (Prop->VisualSlot == FName("Void.DinnerTable"))
                TableLocation = Prop->GetActorLocation();
        // Must be read before the teleport below, because the halfway point and the return are
        // both worked out from it.
        StartLocation = Player->GetActorLocation();
        Check(Level < 0.05f, "the dining tune is silent where the black area begins",
              Printf("level %.2f, %.0f cm from the table", Level, FVector::Dist2D(StartLocation, TableLocation)));
        // An offset of 170 cm on both axes puts him about 240 cm from the table's origin across
        // the floor, and 120 cm above it.
        Player->SetActorLocation(TableLocation + FVector(170.0, 170.0, 120.0), false, nullptr, ETeleportType::TeleportPhysics);
        break;
    case 2:
        Check(Director && Level > 0.9f, "the dining tune is at full level at the dinner table", Printf("level %.2f", Level));
        if (Player)
            Player->SetActorLocation(FVector(0.5 * (StartLocation.X + TableLocation.X), 0.5 * (StartLocation.Y + TableLocation.Y),
                                             StartLocation.Z + 20.0),
                                     false, nullptr, ETeleportType::TeleportPhysics);
        break;
    case 3:
        Check(Level < 0.9f, "the dining tune falls as the player walks away", Printf("level %.2f halfway", Level));
        if (Player)
            Player->SetActorLocation(StartLocation + FVector(0.0, 0.0, 20.0), false, nullptr, ETeleportType::TeleportPhysics);
        break;
    default:
        Check(Director && Level < 0.05f, "the dining tune is silent again back at the start", Printf("level %.2f", Level));
        WriteResults();
        return;
    }
    // Stages 1 to 3 reach this by their break; the last stage and the early exits return before
    // it.
    ++Stage;
    StageTime = T;
}

void UMorvekAudioTest::RunBreakoutChecks()
{
    UWorld* World = GetWorld();
    // This is world time, not time since the stage began, so the call made straight from stage 0
    // usually returns here.
    if (float(World->GetTimeSeconds()) < BreakoutCheckSeconds)
        return;
    UMorvekAudio* Audio = UMorvekAudio::Get(World);
    // Without audio the count is 0, so the checks that need a sound played fail instead of reading
    // a null pointer.
    const auto Played = [Audio](const char* Cue) { return Audio ? Audio->GetPlayCount(FName(Cue)) : 0; };
    const int32 Picked = LastPickOf(Audio, FName("music_breakout"));
    Check(Played("music_breakout") > 0, "the break-apart's music starts with the scene");
    Check(Picked == FixedIndexOf(Audio, FName("music_breakout")), "the break-apart plays the version of its music that the data names",
          Printf("file %d", Picked));
    Check(Played("breakout_space_loop") > 0, "the space behind the picture has its bed");
    for (const char* Cue : {"breakout_crack", "breakout_shatter", "breakout_tear", "breakout_constellation"})
        Check(Played(Cue) > 0, Printf("the break-apart played its own sound: %s", Cue));
    WriteResults();
}
