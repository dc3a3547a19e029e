/*
 * Drives the game through its scene order, measures peak memory per scene and judges the figures.
 * Initialize reads the switches, measures direct starts in child processes and adds a ticker;
 * TickTest then alternates between waiting for the scene at Index to settle and holding it,
 * storing one FScenePeak per hold. Finish, reached from the last hold or the time-out handler,
 * writes the lines and requests the exit. The children run this same class with bDirect set, and
 * the parent parses their results, so both sides depend on the text of FormatPeak.
 */
#include "SelfTests/MorvekTravelLapTest.h"
#include "SelfTests/MorvekSelfTestRun.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Flow/MorvekSceneOrder.h"
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformMemory.h"
#include "Framework/GameInstance.h"
#include "Overlays/MorvekDissolve.h"
#include "Framework/World.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekTravelLapTest);

MORVEK_IMPLEMENT_CLASS(UMorvekTravelLapTest, CLASS_None) {}

bool UMorvekTravelLapTest::ShouldCreateSubsystem(UObject* Outer) const
{
    (void)Outer;
    return FParse::Param(FCommandLine::Get(), "MorvekTravelLapTest");
}

FString UMorvekTravelLapTest::GetFolder()
{
    return FMorvekSelfTestRun::SavedPath("TravelLapTest");
}

void UMorvekTravelLapTest::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // The children's folders lie inside this one, so it has to be emptied before
    // MeasureDirectStarts fills it, not after.
    IFileManager::Get().DeleteDirectory(GetFolder(), false, true);
    IFileManager::Get().MakeDirectory(GetFolder(), true);
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    Run.ReadSwitch("TravelLapLaps=", 1, 10, Laps);
    Run.ReadSwitch("TravelLapSeconds=", 0.5, 120.0, HoldSeconds);
    bDirect = FParse::Param(FCommandLine::Get(), "TravelLapDirect");
    Order = FMorvekSceneOrder::MakeDefault();
    // A child must skip this, or it would start children of its own. The call blocks until every
    // child has ended, and the ticker is added only afterwards.
    if (!bDirect)
        MeasureDirectStarts();
    // A time-out still writes what was measured so far; the scenes not reached then fail the count
    // check in Finish.
    Run.SetTimeoutHandler([this](const FString& Detail) {
        UE_LOG(LogMorvekTravelLapTest, Error, "TravelLapTest: timed out (%s)", Detail.c_str());
        Finish();
    });
    TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateUObject(this, &UMorvekTravelLapTest::TickTest));
}

void UMorvekTravelLapTest::Deinitialize()
{
    // The handler captures this object, so it must be removed before the object goes away.
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    if (TickerHandle.IsValid())
    {
        FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
        TickerHandle.Reset();
    }
    Super::Deinitialize();
}

FString UMorvekTravelLapTest::FormatPeak(const FScenePeak& Peak)
{
    return Printf("PEAK lap=%d scene=%s kib=%lld", Peak.Lap, Peak.Scene.ToString().c_str(), static_cast<long long>(Peak.PeakKiB));
}

std::vector<FString> UMorvekTravelLapTest::CompareLaps(const std::vector<FScenePeak>& Peaks, int32& OutFailed)
{
    std::vector<FString> Lines;
    std::map<FString, int64> FirstLap;
    for (const FScenePeak& Peak : Peaks)
        if (Peak.Lap == 1)
            FirstLap[Peak.Scene.ToString()] = Peak.PeakKiB;
    for (const FScenePeak& Peak : Peaks)
    {
        if (Peak.Lap <= 1)
            continue;
        const auto First = FirstLap.find(Peak.Scene.ToString());
        // With a first-lap peak of 100000 KiB, 101000 passes and 103000 fails. A scene without a
        // first-lap peak fails too and is printed with -1.
        const bool bPass = First != FirstLap.end() && double(Peak.PeakKiB) <= double(First->second) * LaterLapSlack;
        OutFailed += bPass ? 0 : 1;
        Lines.push_back(Printf("%s: %s in lap %d peaks at most 2 %% over lap 1  [%lld KiB, lap 1 %lld KiB]",
                               bPass ? "PASS" : "FAIL", Peak.Scene.ToString().c_str(), Peak.Lap,
                               static_cast<long long>(Peak.PeakKiB),
                               static_cast<long long>(First != FirstLap.end() ? First->second : -1)));
    }
    return Lines;
}

bool UMorvekTravelLapTest::TickTest(float DeltaSeconds)
{
    // Returning true keeps the ticker registered, so it goes on being called after the test has
    // finished, until Deinitialize removes it.
    if (bFinished || Order.empty())
        return true;
    const UGameInstance* Instance = GetGameInstance();
    UWorld* World = Instance ? Instance->GetWorld() : nullptr;
    UMorvekFlowSubsystem* Flow = World ? UMorvekFlowSubsystem::Get(World) : nullptr;
    if (!World || !World->HasBegunPlay() || !Flow || Flow->IsTransitioning())
        return true;
    const FName Current = Flow->GetCurrentScene();
    if (!bHolding)
    {
        // A direct start has no fixed order: the list shrinks to the scene the process opened
        // with, which makes Index 0 match it from here on.
        if (bDirect)
            Order = {Current};
        else if (Current != Order[size_t(Index)])
            return true;
        // The frozen frame of a dissolve into the scene is the travel's, given back as it ends; a
        // scene started directly has none.
        if (const UMorvekDissolve* Dissolve = UMorvekDissolve::Get(World); Dissolve && (Dissolve->bRunning || Dissolve->bWaitingForFrame))
            return true;
        // The scene is current: what it holds from here on is its own or left over. Without the
        // restart every later peak would be the process's and the comparisons would say nothing.
        bPeakRefused |= !FPlatformMemory::ResetPeak();
        // The hold starts counting on the next tick; this frame's delta is left out.
        bHolding = true;
        HeldSeconds = 0.0;
        FMorvekSelfTestRun::Get().SetWaiting(Printf("%s in lap %d", Current.ToString().c_str(), bDirect ? 0 : Lap));
        return true;
    }
    // The clamp stops one long frame from using up the hold: a 3 s hitch counts as 0.1 s, so a
    // hold of 5 s takes at least 50 ticks.
    HeldSeconds += double(std::clamp(DeltaSeconds, 0.0f, 0.1f));
    // Cinematic scenes move on by themselves; their peak is taken as they go.
    const bool bMovedOn = Current != Order[size_t(Index)];
    if (!bMovedOn && HeldSeconds < HoldSeconds)
        return true;
    const FName Scene = Order[size_t(Index)];
    const bool bInPlace = !LastScene.IsNone() && FMorvekSceneOrder::IsInPlaceSwap(LastScene, Scene);
    // The host is carried along a chain of swaps: a second scene swapped in over the first gets
    // the first as host, and a third swapped in over the second still gets the first. A scene that
    // opens its own world resets it to None.
    const FName Host = bInPlace ? (LastWorld.IsNone() ? LastScene : LastWorld) : FName();
    Peaks.push_back({bDirect ? 0 : Lap, Scene, FPlatformMemory::GetPeakResidentKiB(), Host});
    LastScene = Scene;
    LastWorld = Host;
    UE_LOG(LogMorvekTravelLapTest, Display, "%s", FormatPeak(Peaks.back()).c_str());
    bHolding = false;
    if (bDirect || (Index + 1 == int32(Order.size()) && Lap == Laps))
    {
        Finish();
        return true;
    }
    // Past the last scene the index wraps and the next lap begins. The check above has already
    // ended the run on the last scene of the last lap, so Lap never exceeds Laps.
    if (++Index == int32(Order.size()))
    {
        Index = 0;
        ++Lap;
    }
    // A scene that moved on by itself may already have led to the next one in the order, and then
    // no travel is needed.
    if (Current != Order[size_t(Index)])
        UMorvekFlowSubsystem::TravelToScene(World, Order[size_t(Index)]);
    return true;
}

FString UMorvekTravelLapTest::MakeDirectCommand(const FString& Executable, const FString& CommandLine, FName Scene,
                                                const FString& SavedDir)
{
    // The parent's switches (render mode, size, step) without its map and Saved folder.
    std::istringstream Tokens(CommandLine);
    FString Command = "'" + Executable + "' '?Scene=" + Scene.ToString() + "'";
    for (FString Token; Tokens >> Token;)
    {
        // Tokens are split at whitespace and wrapped in single quotes for the shell, so one that
        // contains a single quote would end its quoting early and is dropped. The switch that
        // creates this subsystem passes through, which is what makes the child run the test.
        if (Token.starts_with("?") || Token.starts_with("-SavedDir=") || Token.find('\'') != FString::npos)
            continue;
        Command += " '" + Token + "'";
    }
    return Command + " -TravelLapDirect '-SavedDir=" + SavedDir + "' >/dev/null 2>&1";
}

void UMorvekTravelLapTest::MeasureDirectStarts()
{
    // Each scene started on its own in a fresh process: what a lap's scene is held against.
    std::error_code Error;
    // On Linux this link names the running program. If it can't be read, Direct stays empty and
    // every line of CompareWithDirect fails.
    const FString Executable = std::filesystem::read_symlink("/proc/self/exe", Error).string();
    if (Error)
    {
        UE_LOG(LogMorvekTravelLapTest, Error, "TravelLapTest: cannot find the game's executable to start scenes directly");
        return;
    }
    for (const FName Scene : Order)
    {
        const FString Saved = FPaths::Combine(GetFolder(), "direct_" + Scene.ToString());
        // The exit status is only logged. A child that failed shows up as a scene without a peak.
        const int Status = std::system(MakeDirectCommand(Executable, FCommandLine::Get(), Scene, Saved).c_str());
        std::vector<FString> Lines;
        // The child used this folder as its saved folder, so its own GetFolder is the
        // TravelLapTest folder inside it.
        FFileHelper::LoadFileToStringArray(Lines, FPaths::Combine(Saved, "TravelLapTest", "results.txt"));
        // Must match the start of what FormatPeak writes for lap 0, since the number is read right
        // after it: "PEAK lap=0 scene=Title kib=512000" yields 512000.
        const FString Prefix = Printf("PEAK lap=0 scene=%s kib=", Scene.ToString().c_str());
        for (const FString& Line : Lines)
            if (Line.starts_with(Prefix))
                Direct.push_back({0, Scene, std::atoll(Line.c_str() + Prefix.size())});
        UE_LOG(LogMorvekTravelLapTest, Display, "%s started directly: status %d, %s", Scene.ToString().c_str(), Status,
               Direct.empty() || Direct.back().Scene != Scene ? "no peak" : FormatPeak(Direct.back()).c_str());
    }
}

std::vector<FString> UMorvekTravelLapTest::CompareWithDirect(const std::vector<FScenePeak>& Peaks,
                                                          const std::vector<FScenePeak>& Direct, int32& OutFailed)
{
    std::vector<FString> Lines;
    std::map<FString, int64> Started;
    for (const FScenePeak& Peak : Direct)
        Started[Peak.Scene.ToString()] = Peak.PeakKiB;
    for (const FScenePeak& Peak : Peaks)
    {
        const auto Own = Started.find(Peak.Scene.ToString());
        const auto Host = Peak.HostWorld.IsNone() ? Started.end() : Started.find(Peak.HostWorld.ToString());
        // The scene's own direct start is required; the host's can only raise the reference. With
        // 400000 KiB of its own and 500000 for the host, the limit is 550000, so a peak of 520000
        // passes although it is over 440000. Without its own figure the reference stays -1 and the
        // line fails.
        int64 Reference = Own != Started.end() ? Own->second : -1;
        if (Own != Started.end() && Host != Started.end())
            Reference = std::max(Reference, Host->second);
        const bool bPass = Reference >= 0 && double(Peak.PeakKiB) <= double(Reference) * DirectSlack;
        OutFailed += bPass ? 0 : 1;
        const FString Over = Peak.HostWorld.IsNone()
                                 ? FString()
                                 : Printf(", %s it is shown over %lld KiB", Peak.HostWorld.ToString().c_str(),
                                          static_cast<long long>(Host != Started.end() ? Host->second : -1));
        Lines.push_back(Printf("%s: %s in lap %d peaks within 10 %% of the scene started directly  [%lld KiB, directly %lld KiB%s]",
                               bPass ? "PASS" : "FAIL", Peak.Scene.ToString().c_str(), Peak.Lap,
                               static_cast<long long>(Peak.PeakKiB),
                               static_cast<long long>(Own != Started.end() ? Own->second : -1), Over.c_str()));
    }
    return Lines;
}

void UMorvekTravelLapTest::Finish()
{
    // Both the ticker and the time-out handler can get here; only the first call writes results
    // and requests the exit.
    if (bFinished)
        return;
    bFinished = true;
    std::vector<FString> Lines;
    for (const FScenePeak& Peak : Peaks)
        Lines.push_back(FormatPeak(Peak));
    int32 Failed = 0;
    // Two laps of ten scenes expect 20 peaks. A run that timed out has fewer and fails this check.
    const size_t Expected = bDirect ? 1 : Order.size() * size_t(Laps);
    const bool bAll = Peaks.size() == Expected;
    Failed += bAll ? 0 : 1;
    Lines.push_back(Printf("%s: every scene was reached and measured  [%zu of %zu]", bAll ? "PASS" : "FAIL", Peaks.size(), Expected));
    Failed += bPeakRefused ? 1 : 0;
    Lines.push_back(Printf("%s: the peak restarted as each scene became current", bPeakRefused ? "FAIL" : "PASS"));
    // Failed is passed by reference and keeps adding up across the comparisons.
    for (FString& Line : CompareLaps(Peaks, Failed))
        Lines.push_back(std::move(Line));
    if (!bDirect)
    {
        for (const FScenePeak& Peak : Direct)
            Lines.push_back(FormatPeak(Peak));
        for (FString& Line : CompareWithDirect(Peaks, Direct, Failed))
            Lines.push_back(std::move(Line));
    }
    // The peak lines are not checks, so they are taken off before the failures. A direct start
    // with one peak and two passing checks has 3 lines, giving 3 - 1 - 0 - 0 = 2 passed. This must
    // come before the summary line is appended, or that would count as a pass.
    const int32 Passed = int32(Lines.size() - Peaks.size() - (bDirect ? 0 : Direct.size())) - Failed;
    Lines.push_back(Printf("TRAVEL LAP TEST: %d passed, %d failed", Passed, Failed));
    const bool bWritten = FFileHelper::SaveStringArrayToFile(Lines, FPaths::Combine(GetFolder(), "results.txt"));
    UE_LOG(LogMorvekTravelLapTest, Display, "TravelLapTest: %s", Lines.back().c_str());
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // The outcome of writing the file is handed over with the failure count, before the exit is
    // requested.
    Run.Conclude(bWritten, Failed);
    Run.RequestExit();
}
