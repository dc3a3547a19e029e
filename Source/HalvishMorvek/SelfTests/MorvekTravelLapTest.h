#pragma once
// UMorvekTravelLapTest ("-MorvekTravelLapTest", from ?Scene=Title): travels the scene order
// (Title, Intro, ..., Ending, back to Title) "-TravelLapLaps=N" times (default 2), holding each
// scene "-TravelLapSeconds=S" of game time (default 5) or until it moves on by itself, and records each scene's peak resident
// memory from its first tick once the transition into it is over (the flow's fade and any
// dissolve's frozen frame): the high-water mark is restarted then, so what a scene shows is what
// it holds plus what the one before left behind. Checks that every
// scene of a later lap peaks no higher than in the first lap (2 % for the allocator's noise).
// With "-TravelLapDirect" it only holds the scene it started in and records its peak, the figure
// a lap's scene is compared with; the lap run first starts every scene so, one process each
// (its own switches passed on), and checks each lap's scene within 10 % of it (of the larger of it
// and the scene whose world it is swapped in over, for the Ending). Lines "PEAK lap=L scene=NAME kib=K" (lap 0: started directly),
// "PASS: ..." / "FAIL: ...", last "TRAVEL LAP TEST: %d passed, %d failed", in
// <Saved>/TravelLapTest/results.txt. A game-instance subsystem on the core ticker, so it lives
// across the map loads.

#include "CoreMinimal.h"
#include "Core/Ticker.h"
#include "Framework/GameInstanceSubsystem.h"

#include <vector>

class UWorld;

class UMorvekTravelLapTest : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekTravelLapTest, UGameInstanceSubsystem)
public:
    static constexpr double LaterLapSlack = 1.02;   // a later lap's peak over the first's, at most
    static constexpr double DirectSlack = 1.10;     // a lap's scene over the scene started directly

    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    bool TickTest(float DeltaSeconds);

    struct FScenePeak
    {
        int32 Lap = 0;
        FName Scene;
        int64 PeakKiB = 0;
        // The scene whose world it was shown in when the flow swapped it in place (the Ending over
        // the credits' world); None when it opened its own.
        FName HostWorld;
    };
    // "PEAK lap=L scene=NAME kib=K".
    [[nodiscard]] static FString FormatPeak(const FScenePeak& Peak);
    // One line per scene of a later lap: PASS when its peak is at most LaterLapSlack times the
    // first lap's peak of that scene; failures counted in OutFailed.
    [[nodiscard]] static std::vector<FString> CompareLaps(const std::vector<FScenePeak>& Peaks, int32& OutFailed);
    // Each lap's scene against the same scene started directly: PASS when its peak is at most
    // DirectSlack times that, or, for a scene shown in another's world, times the larger of the
    // two direct starts (a direct start opens a world of its own, which a swap in place never does).
    [[nodiscard]] static std::vector<FString> CompareWithDirect(const std::vector<FScenePeak>& Peaks,
                                                                const std::vector<FScenePeak>& Direct, int32& OutFailed);
    // The shell command that starts Scene directly with the parent's switches, into SavedDir.
    [[nodiscard]] static FString MakeDirectCommand(const FString& Executable, const FString& CommandLine, FName Scene,
                                                   const FString& SavedDir);
    [[nodiscard]] static FString GetFolder();

private:
    FTSTicker::FDelegateHandle TickerHandle;
    std::vector<FName> Order;
    std::vector<FScenePeak> Peaks;
    std::vector<FScenePeak> Direct;
    int32 Laps = 2;
    double HoldSeconds = 5.0;
    bool bDirect = false;
    int32 Lap = 1;
    int32 Index = 0;             // into Order: the scene being held or travelled to
    bool bHolding = false;
    FName LastScene;             // the scene measured before, and the world it was shown in
    FName LastWorld;
    double HeldSeconds = 0.0;    // game time, each frame's delta clamped to 0..0.1 s
    bool bFinished = false;
    bool bPeakRefused = false;   // the kernel would not restart the high-water mark

    void MeasureDirectStarts();
    void Finish();
};
