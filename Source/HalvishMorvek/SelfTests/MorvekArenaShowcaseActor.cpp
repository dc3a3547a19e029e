/*
 * Drives two unattended capture tools from Tick: bPerfMode picks the frame-rate capture, otherwise
 * the picture tour runs. Both are step machines over Step and StepStartSeconds; NextStep moves on
 * and re-arms FirstFrameOfStep, which lets a step do its one-off work before it waits. Steps are
 * timed by the world's clock, while frame times and the A/B phases use the wall clock kept in
 * LastClockSeconds. The tour moves one camera through a table of views; the capture sums frame
 * times and appends lines to Report. Both endings set bFinished, which stops further steps, and
 * ask for the exit.
 */
#include "SelfTests/MorvekArenaShowcaseActor.h"

#include "Arena/MorvekArenaDirector.h"
#include "Boss/MorvekBoss.h"
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/Parse.h"
#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Flow/MorvekConsoleCommand.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraActor.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/EngineGlobals.h"
#include "Framework/GameEngine.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"
#include "SelfTests/MorvekSelfTestRun.h"
#include "SelfTests/MorvekTestReport.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekShowcase);

namespace
{
// One fixed view. At and LookAt are both points in the world; the camera's rotation comes from
// their difference, so they must not coincide.
struct FTourShot
{
    const char* Name;
    FVector At;
    FVector LookAt;
    float Fov;
    bool bOfHer = false;   // she is stood where the view looks, facing it
};

// Tour steps 1 to 10 use entries 0 to 9, so a change in length also needs the bounds in TickTour
// changed. The names leave out 15 and 16, which the two lightning pictures take.
const FTourShot TourShots[10] = {
    {"10_establishing", FVector(-5600, 7200, 2300), FVector(400, -200, 100), 55.0f},
    {"11_sea_from_rim", FVector(-300, -2950, 300), FVector(-1500, -12000, -1500), 80.0f},
    {"12_along_terrace", FVector(-2700, -500, 230), FVector(1500, -1700, 420), 75.0f},
    {"13_toward_moon", FVector(-500, 1300, 200), FVector(-1700, -9000, 900), 45.0f},
    {"14_boss_low", FVector(-250, 900, 120), FVector(900, 0, 380), 70.0f, true},
    {"17_legs_from_far_rim", FVector(300, -3150, 300), FVector(900, -4600, -1500), 85.0f},
    {"18_claws_from_west_rim", FVector(-3150, 200, 300), FVector(-4500, -300, -1600), 85.0f},
    {"19_low_over_water", FVector(-7800, -7200, -450), FVector(-400, -400, -500), 62.0f},
    {"20_camera_side_from_inside", FVector(-300, -1500, 240), FVector(200, 3200, 420), 82.0f},
    {"21_ledges_west", FVector(-1700, 620, 230), FVector(-3000, -40, 170), 58.0f},
};

// Called from the measuring steps 1, 3 and 5 only; whatever is neither 1 nor 3 gets the last
// label.
const char* MeasureLabel(int32 Step)
{
    return Step == 1 ? "side view (2D)" : (Step == 3 ? "first person, facing the boss" : "first person, facing the sea and colonnade");
}

// Splits at the first bar only, so "a 1 | b 2 | c" gives "a 1" and "b 2 | c". Without a bar the
// whole text goes to OutFirst, as substr takes npos for "to the end", and OutSecond is empty.
void SplitPair(const FString& Pair, FString& OutFirst, FString& OutSecond)
{
    const size_t Bar = Pair.find('|');
    OutFirst = Str::Trim(std::string_view(Pair).substr(0, Bar));
    OutSecond = Bar == FString::npos ? FString() : Str::Trim(std::string_view(Pair).substr(Bar + 1));
}
}

MORVEK_IMPLEMENT_CLASS(AMorvekArenaShowcaseActor, CLASS_None)
{
    MORVEK_PROPERTY(Camera);
}

AMorvekArenaShowcaseActor::AMorvekArenaShowcaseActor()
{
    PrimaryActorTick.bCanEverTick = true;
}

void AMorvekArenaShowcaseActor::BeginPlay()
{
    Super::BeginPlay();
    // Gives the first Tick a starting point, so its frame time is not counted from zero.
    LastClockSeconds = FPlatformTime::WallSeconds();
}

void AMorvekArenaShowcaseActor::TakeShot(const FString& Name)
{
    FMorvekSelfTestRun::RequestShot(FMorvekSelfTestRun::SavedPath("ArenaShots/" + Name + ".png"), false);
}

// Returns the first director the iterator meets, or null when there is none or no world; the tour
// then goes on without lightning.
AMorvekArenaDirector* AMorvekArenaShowcaseActor::FindArenaDirector(const UWorld* World)
{
    if (!World)
        return nullptr;
    for (TActorIterator<AMorvekArenaDirector> It(World); It; ++It)
        return *It;
    return nullptr;
}

std::vector<FString> AMorvekArenaShowcaseActor::ReadABPairs(const FString& Text, int32& OutRefused)
{
    OutRefused = 0;
    std::vector<FString> Pairs;
    size_t Start = 0;
    while (Start < Text.size())
    {
        size_t End = Text.find('\n', Start);
        // The last line may lack a newline, and then runs to the end of the text.
        if (End == FString::npos)
            End = Text.size();
        const FString Line = Str::Trim(std::string_view(Text).substr(Start, End - Start));
        // Moved on before the continue below, which would otherwise read the same line for ever.
        Start = End + 1;
        // Blank lines and notes without a bar are passed over and do not count as refused.
        if (Line.find('|') == FString::npos)
            continue;
        // The halves serve only for the check. The whole line is stored, and step 10 of the
        // capture splits it again in the same way.
        FString First, Second;
        SplitPair(Line, First, Second);
        // Only console-variable assignments run: a file must not be a way to run any command.
        if (FMorvekConsoleCommand::IsAccepted(First) && FMorvekConsoleCommand::IsAccepted(Second))
            Pairs.push_back(Line);
        else
        {
            ++OutRefused;
            UE_LOG(LogMorvekShowcase, Warning, "ab.txt: \"%s\" is not two console-variable assignments; skipped", Line.c_str());
        }
    }
    return Pairs;
}

void AMorvekArenaShowcaseActor::NextStep(float Now, int32 To)
{
    // The default of -1 means the following step; any To from 0 up is a jump.
    Step = To >= 0 ? To : Step + 1;
    StepStartSeconds = Now;
    bStepStarted = false;
}

// True once per step and false until NextStep is called. Asking uses it up, so a step should ask
// in one place only.
bool AMorvekArenaShowcaseActor::FirstFrameOfStep()
{
    if (bStepStarted)
        return false;
    bStepStarted = true;
    return true;
}

void AMorvekArenaShowcaseActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    // Looked up afresh every frame, so the steps below never work with a pawn the controller has
    // since given up.
    Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    Player = Controller ? Cast<AMorvekPlayerCharacter>(Controller->GetPawn()) : nullptr;
    const double Clock = FPlatformTime::WallSeconds();
    const double FrameSeconds = Clock - LastClockSeconds;
    // Updated before the early return, so time spent waiting for the pawn does not end up in one
    // huge frame.
    LastClockSeconds = Clock;
    if (bFinished || !Player || !Controller)
    {
        FMorvekSelfTestRun::Get().SetWaiting(bFinished ? "the exit" : "the player pawn");
        return;
    }
    FMorvekSelfTestRun::Get().SetWaiting(Printf("%s step %d", bPerfMode ? "capture" : "tour", Step));
    // She holds her attacks all through both tools, every frame: the fight begins a frame after
    // the tool's first and arms them again, and left to fight she kills the idle player within
    // the tour, whose death screen then stops the world before its last views.
    for (TActorIterator<AMorvekBoss> It(World); It; ++It)
        It->bAutoAttack = false;
    const float Now = float(World->GetTimeSeconds());
    if (bPerfMode)
        TickPerf(Now, FrameSeconds);
    else
        TickTour(Now);
}

void AMorvekArenaShowcaseActor::TickTour(float Now)
{
    // StepStartSeconds begins at 0, so in step 0 this is the world's own time, including any wait
    // for the pawn.
    const float T = Now - StepStartSeconds;
    AMorvekArenaDirector* Director = FindArenaDirector(GetWorld());
    if (Step == 0)
    {
        if (FirstFrameOfStep())
        {
            if (float X = 0.0f; FParse::Value(FCommandLine::Get(), "ShowcaseX=", X))
                Player->PlaceAt(FVector(X, 0.0, 95.0), 1.0f);
            // The free views look at the arena from everywhere; the side view's flat picture
            // draws only its lane, so they are taken with the player in 3D (the whole tour
            // with -ArenaShots3D).
            if (Player->Reality)
                Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
            for (TActorIterator<AMorvekBoss> It(GetWorld()); It; ++It)
                It->bForceReality = false;
        }
        if (T > 8.0f)
            NextStep(Now);
        return;
    }
    if (Step >= 1 && Step <= 10)
    {
        // Only step 5 shows her. From LookAt (900, 0) to At (-250, 900) the difference is (-1150,
        // 900), so she is turned to a yaw of about 142 degrees, towards the camera.
        const FTourShot& Shot = TourShots[Step - 1];
        if (FirstFrameOfStep())
        {
            if (!Camera)
            {
                // The camera is spawned once and moved for later views. AlwaysSpawn lets it appear
                // even where a view point overlaps geometry.
                FActorSpawnParameters Params;
                Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
                Camera = GetWorld()->SpawnActor<ACameraActor>(Shot.At, FRotator::ZeroRotator, Params);
            }
            if (Camera)
            {
                Camera->SetActorLocation(Shot.At);
                Camera->SetActorRotation((Shot.LookAt - Shot.At).Rotation());
                if (UCameraComponent* Component = Camera->GetCameraComponent())
                {
                    // Lets the view fill the whole viewport, with no bars to keep a camera aspect
                    // ratio.
                    Component->SetConstraintAspectRatio(false);
                    Component->SetFieldOfView(Shot.Fov);
                }
                Controller->SetViewTargetWithBlend(Camera.Get(), 0.0f);
            }
        }
        // Every frame: she walks back to her lane otherwise.
        if (Shot.bOfHer)
            for (TActorIterator<AMorvekBoss> It(GetWorld()); It; ++It)
                It->SetActorLocationAndRotation(FVector(Shot.LookAt.X, Shot.LookAt.Y, It->GetActorLocation().Z),
                                                FRotator(0.0, (Shot.At - Shot.LookAt).Rotation().Yaw, 0.0), false);
        // Each view is held for 1.6 s after the cut, so the ten take about 16 s and the lightning
        // steps begin some 24 s in.
        if (T > 1.6f)
        {
            TakeShot(Shot.Name);
            NextStep(Now);
        }
        return;
    }
    switch (Step)
    {
    case 11:
        if (FirstFrameOfStep())
        {
            // Hands the view back from the tour camera to the player before the lightning
            // pictures.
            Controller->SetViewTargetWithBlend(Player.Get(), 0.0f);
            if (Player->Reality && !FParse::Param(FCommandLine::Get(), "ArenaShots3D"))
                Player->Reality->SetModeImmediate(ERealityMode::Side2D);
        }
        if (T > 1.2f)
        {
            // Strike and NextStep share a frame, so T in step 12 counts from the flash.
            if (Director)
                Director->StrikeLightning(-86.0f);
            NextStep(Now);
        }
        return;
    case 12:
        // Short, to catch the flash: at 30 frames a second the frames fall at 0.033 and 0.067 s,
        // so the second one takes the picture.
        if (T > 0.05f)
        {
            TakeShot("15_lightning_side");
            NextStep(Now);
        }
        return;
    case 13:
        if (T > 1.0f)
        {
            // Unlike SetModeImmediate this starts a shift that takes time, which is why step 14
            // also waits for bShifting to clear.
            if (Player->Reality)
                Player->Reality->RequestShift(ERealityMode::FirstPerson3D);
            NextStep(Now);
        }
        return;
    case 14:
        if (T > 2.0f && (!Player->Reality || !Player->Reality->bShifting))
        {
            // The player is turned only after the shift has ended, and in the same frame as the
            // strike.
            Controller->SetControlRotation(FRotator(4.0, -55.0, 0.0));
            if (Director)
                Director->StrikeLightning(-50.0f);
            NextStep(Now);
        }
        return;
    case 15:
        if (T > 0.06f)
        {
            TakeShot("16_lightning_3d");
            NextStep(Now);
        }
        return;
    default:
        // The last picture was asked for as step 15 ended; the exit follows 1.5 s later.
        if (T > 1.5f)
            Finish();
        return;
    }
}

// Clears the sums of one measurement. Report is left alone, as it gathers the lines of all of
// them.
void AMorvekArenaShowcaseActor::ResetMeasure()
{
    SumFrameSeconds = WorstFrameSeconds = SecondAccumSeconds = BestSecondFps = 0.0;
    SumGameMs = SumDrawMs = SumGpuMs = 0.0;
    FrameCount = SecondFrames = 0;
    FMorvekSelfTestRun::Get().ReadSwitch("ArenaPerfSeconds=", 0.1, 3600, MeasureSeconds);
}

// Without pairs the path is 0, 1, 2, 3, 4, 5 and then 6, which writes the report. With pairs it is
// 0, 2, 10, 6, and -ArenaPerfABSide leaves out step 2, so the pairs are compared without the shift
// to first person.
void AMorvekArenaShowcaseActor::TickPerf(float Now, double FrameSeconds)
{
    const float T = Now - StepStartSeconds;
    const double Clock = LastClockSeconds;
    const bool bPairs = !ABPairs.empty();
    switch (Step)
    {
    case 0:
        if (FirstFrameOfStep())
        {
            if (float X = 0.0f; FParse::Value(FCommandLine::Get(), "ShowcaseX=", X))
                Player->PlaceAt(FVector(X, 0.0, 95.0), 1.0f);
            FMorvekConsoleCommand::Execute("stat unit");
            for (TActorIterator<AMorvekBoss> It(GetWorld()); It; ++It)
                It->bForceReality = false;
            // If ab.txt cannot be read or no pair is accepted, ABPairs stays empty and the three
            // normal measurements run instead.
            if (FParse::Param(FCommandLine::Get(), "ArenaPerfAB"))
            {
                FString Text;
                int32 Refused = 0;
                if (FFileHelper::LoadFileToString(Text, FMorvekSelfTestRun::SavedPath("ArenaPerf/ab.txt")))
                    ABPairs = ReadABPairs(Text, Refused);
            }
        }
        if (T > 12.0f)
            NextStep(Now, ABPairs.empty() ? 1 : (FParse::Param(FCommandLine::Get(), "ArenaPerfABSide") ? 10 : 2));
        return;
    case 1:
    case 3:
    case 5:
    {
        // The time of this frame belongs to the step before, so counting starts with the next one.
        if (FirstFrameOfStep())
        {
            ResetMeasure();
            return;
        }
        ++FrameCount;
        SumFrameSeconds += FrameSeconds;
        WorstFrameSeconds = std::max(WorstFrameSeconds, FrameSeconds);
        if (GEngine)
        {
            const UGameEngine::FUnitTimes& Unit = GEngine->GetUnitTimes();
            SumGameMs += Unit.GameMs;
            SumDrawMs += Unit.DrawMs;
            SumGpuMs += Unit.GpuMs;
        }
        SecondAccumSeconds += FrameSeconds;
        ++SecondFrames;
        // A window closes on the first frame that reaches a second and is divided by its real
        // length: 61 frames in 1.01 s give 60.4 fps. An unfinished window at the end is dropped.
        if (SecondAccumSeconds >= 1.0)
        {
            BestSecondFps = std::max(BestSecondFps, SecondFrames / SecondAccumSeconds);
            SecondAccumSeconds = 0.0;
            SecondFrames = 0;
        }
        // At least one frame is required because the averages below divide by the count. For
        // example, 720 frames summing to 12 s give 60 fps and 16.67 ms.
        if (T < MeasureSeconds || FrameCount < 1)
            return;
        const double Frames = double(FrameCount);
        // The label says which view was meant; this records the mode the player was really in.
        const bool b3D = Player->Reality && Player->Reality->Mode == ERealityMode::FirstPerson3D;
        Report += Printf("%-44s avg %.1f fps (%.2f ms), best second %.1f fps, worst frame %.2f ms, %d frames; game %.1f ms, draw %.1f ms, GPU %.1f ms; "
                         "view at the end: %s\n",
                         MeasureLabel(Step), SumFrameSeconds > 0.0 ? Frames / SumFrameSeconds : 0.0, SumFrameSeconds * 1000.0 / Frames, BestSecondFps,
                         WorstFrameSeconds * 1000.0, FrameCount, SumGameMs / Frames, SumDrawMs / Frames, SumGpuMs / Frames,
                         b3D ? "FirstPerson3D" : "Side2D");
        NextStep(Now);
        return;
    }
    case 2:
        // FirstFrameOfStep stands first so that it is used up even when there is no Reality.
        if (FirstFrameOfStep() && Player->Reality)
            Player->Reality->RequestShift(ERealityMode::FirstPerson3D);
        if (T > 2.5f && (!Player->Reality || !Player->Reality->bShifting))
            NextStep(Now, bPairs ? 10 : 3);
        return;
    case 4:
        if (FirstFrameOfStep())
            Controller->SetControlRotation(FRotator(0.0, -70.0, 0.0));
        if (T > 1.5f)
            NextStep(Now);
        return;
    // Each pair takes twelve phases of 1.8 s, even ones under the first command and odd ones under
    // the second, so slow drift falls on both alike. The first 0.6 s of a phase is left out while
    // the change settles, which leaves about 6 times 1.2 s, or 7.2 s, for each side.
    case 10:
    {
        if (FirstFrameOfStep())
        {
            ABIndex = 0;
            // At -1 the wait below is skipped and the increment gives phase 0 in this same call.
            ABPhase = -1;
        }
        if (ABPhase >= 0 && Clock - ABPhaseStartSeconds < 1.8)
        {
            if (Clock - ABPhaseStartSeconds >= 0.6)
            {
                ABSumSeconds[size_t(ABPhase % 2)] += FrameSeconds;
                ++ABFrames[size_t(ABPhase % 2)];
            }
            return;
        }
        ++ABPhase;
        FString First, Second;
        if (ABIndex < int32(ABPairs.size()))
            SplitPair(ABPairs[size_t(ABIndex)], First, Second);
        // Phase 12 is one past the end. The result is written and this call goes straight on to
        // phase 0 of the next pair, hence the second split.
        if (ABPhase > 11)
        {
            const double A = ABFrames[0] ? ABSumSeconds[0] * 1000.0 / ABFrames[0] : 0.0;
            const double B = ABFrames[1] ? ABSumSeconds[1] * 1000.0 / ABFrames[1] : 0.0;
            // A negative difference means the second command is faster: 16.70 and 15.90 ms print
            // as -0.80.
            Report += Printf("A/B  [%s] %.2f ms   [%s] %.2f ms   second minus first: %+.2f ms\n", First.c_str(), A, Second.c_str(), B, B - A);
            ++ABIndex;
            ABPhase = 0;
            if (ABIndex < int32(ABPairs.size()))
                SplitPair(ABPairs[size_t(ABIndex)], First, Second);
        }
        // After the last pair no command is run; step 6 falls to the default case.
        if (ABIndex >= int32(ABPairs.size()))
        {
            NextStep(Now, 6);
            return;
        }
        if (ABPhase == 0)
        {
            ABSumSeconds = {0.0, 0.0};
            ABFrames = {0, 0};
        }
        FMorvekConsoleCommand::Execute(ABPhase % 2 == 0 ? First : Second);
        ABPhaseStartSeconds = Clock;
        return;
    }
    default:
        WriteReport();
        return;
    }
}

void AMorvekArenaShowcaseActor::WriteReport()
{
    const FIntPoint Size = FMorvekGameViewport::GetSize();
    const FString& CommandLine = FCommandLine::Get();
    // Taken from the switches alone, not from the renderer; -ArenaNoLumen wins if both are given.
    const char* Lumen = FParse::Param(CommandLine, "ArenaNoLumen") ? "Lumen off (-ArenaNoLumen)"
                                                                    : (FParse::Param(CommandLine, "ArenaLumen") ? "Lumen on (-ArenaLumen)" : "scene default");
    const FString Text = Printf("Frame rate, viewport %d x %d, %s\n", Size.X, Size.Y, Lumen) + Report;
    // The heading and each report line end in a newline, so Text is never empty and the cut
    // removes just the last one.
    const bool bWritten = FMorvekTestReport::WriteLines({Text.substr(0, Text.size() - 1)}, "\n", FMorvekSelfTestRun::SavedPath("ArenaPerf/perf.txt"));
    bFinished = true;
    // A report that could not be written makes the run's result false, whereas the tour passes
    // true.
    FMorvekSelfTestRun::Get().Conclude(bWritten, 0);
    FMorvekSelfTestRun::Get().RequestExit();
}

void AMorvekArenaShowcaseActor::Finish()
{
    bFinished = true;
    FMorvekSelfTestRun::Get().Conclude(true, 0);
    FMorvekSelfTestRun::Get().RequestExit();
}
