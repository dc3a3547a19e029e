#pragma once
// FMorvekUITestRun: the UI self-test's run record and the rules of its runner that need no world.
// The flow reopens the map for most scene changes and every new world spawns a new test actor,
// so the run lives here, process-wide (Get), not in the actor. The helpers below are pure so the
// unit tests pin them: the output folder's name, the scene
// that follows another, whether a scene is up and settled, the row search and the timeout text.
//
// Times are seconds of the platform clock (FPlatformTime::Seconds, the application clock under
// -FixedFPS). Game thread only.

#include "CoreMinimal.h"
#include "Input/Key.h"
#include "SelfTests/MorvekTestReport.h"

#include <functional>
#include <span>
#include <vector>

struct FMorvekUITestRun
{
    // Longest a sub-step may wait before the run ends with a timeout.
    static constexpr double SubStepLimitSeconds = 70.0;
    // How long a pressed key stays down.
    static constexpr double KeyHoldSeconds = 0.08;
    // Between writing the result file and asking the platform to exit.
    static constexpr double ExitDelaySeconds = 1.5;
    // Moves SelectRow makes at most before it gives up.
    static constexpr int32 SelectRowMoves = 28;

    int32 Step = 0;
    int32 SubStep = 0;
    double StepClock = 0.0;
    double SubStepClock = 0.0;
    bool bClocksStarted = false;
    bool bMachineStarted = false;     // the first frame of the step machine has run
    FMorvekTestReport Report{Form()};   // the check lines and their counts
    FKey HeldKey;
    double ReleaseTime = 0.0;
    float RememberedFloat = 0.f;
    int32 RememberedA = 0;
    int32 RememberedB = 0;
    double KeptTime = 0.0;
    bool bOnceOnly = false;
    FName ExpectedScene;
    int32 ScenesWalked = 0;           // scenes the chain walk has passed through since its start
    bool bFinished = false;
    double FinishTime = 0.0;

    // The process's one run.
    [[nodiscard]] static FMorvekUITestRun& Get();

    // Starts both clocks once per process.
    void StartClocks(double Now);
    // Appends a check's line and counts it.
    void Record(bool bPassed, const FString& Sentence, const FString& Detail);
    void NextStep(double Now);
    void NextSubStep(double Now);
    // Remembers Key as held until Now + KeyHoldSeconds.
    void HoldKey(const FKey& Key, double Now);
    // The held key when its release time has come (and forgets it); none otherwise.
    [[nodiscard]] FKey TakeKeyToRelease(double Now);
    // Marks the run finished at Now.
    void Finish(double Now);
    [[nodiscard]] bool ShouldExit(double Now) const { return bFinished && Now - FinishTime > ExitDelaySeconds; }

    // The UI family's line form: "PASS: sentence -- detail" (no " -- " without a detail), last
    // "RESULT: %d passed, %d failed", every line ended by CR LF, no BOM.
    [[nodiscard]] static const FMorvekTestLineForm& Form();
    // "%dx%d" of a viewport size rounded to whole pixels; 1280x720 when there is none (0 or less).
    [[nodiscard]] static FString FolderNameForViewport(double Width, double Height);
    // The entry after Scene in Order; "Title" after the last; the first entry for a scene not in
    // Order (none for an empty order).
    [[nodiscard]] static FName NextSceneAfter(std::span<const FName> Order, FName Scene);
    // Whether Scene is in Order (ignoring case, as names compare).
    [[nodiscard]] static bool OrderHas(std::span<const FName> Order, FName Scene);

    // What IsSceneReady looks at, gathered by the caller.
    struct FSceneFacts
    {
        FName CurrentScene;
        bool bTransitioning = false;
        float FadeAlpha = 0.f;
        double WorldUpSeconds = 0.0;
        bool bScreenOpen = false;
        double ScreenAgeSeconds = 0.0;
        bool bMenuScene = false;
        bool bHasPawn = false;
    };
    // The flow's fade must be below this for the picture to count as settled.
    static constexpr float SettledFadeAlpha = 0.02f;
    [[nodiscard]] static bool IsSettled(bool bTransitioning, float FadeAlpha)
    {
        return !bTransitioning && FadeAlpha < SettledFadeAlpha;
    }
    // Scene is current, settled, the world has been up Seconds, any open screen has been shown
    // Seconds, and it is a menu scene, a pawn exists, or it is the pawnless Breakout.
    [[nodiscard]] static bool IsSceneReady(const FSceneFacts& Facts, FName Scene, double Seconds);

    // Moves down (MoveDown) up to SelectRowMoves times until SelectedLabel equals Label ignoring
    // case; true when it does at the end.
    static bool SelectRow(const std::function<FString()>& SelectedLabel, const std::function<void()>& MoveDown,
                          const FString& Label);

    // "step %d timed out" and its detail, the status text of the frame.
    [[nodiscard]] static FString TimeoutSentence(int32 Step);
    [[nodiscard]] static FString StatusText(int32 SubStep, FName Scene, FName Screen, float FadeAlpha, bool bTransitioning,
                                            bool bHasPawn, double WorldUpSeconds);
    // The scene walk has passed as many scenes as the order holds without meeting the one it wants.
    [[nodiscard]] static bool HasWalkedWholeOrder(int32 Walked, size_t OrderSize) { return Walked >= int32(OrderSize); }
    // The credit groups of credits.txt's lines: those not empty once trimmed that start with
    // neither "#" nor "Team:" (any case).
    [[nodiscard]] static int32 CountCreditGroups(std::span<const FString> Lines);
    // Reads the optional "MorvekUITestStopAfter=" value: true with OutStep -1 when it is absent,
    // true with the step when it is a whole number, false when it is present but not one.
    static bool ReadStopAfter(std::string_view CommandLine, int32& OutStep);
};
