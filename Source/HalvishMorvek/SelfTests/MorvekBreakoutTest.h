#pragma once
// AMorvekBreakoutTest: the breakout and ending self-tests and the breakout captures. The breakout's
// world subsystem spawns one in every world while "-MorvekBreakoutTest", "-MorvekEndingTest" or
// "-MorvekBreakoutCapture" is given (never under "-MorvekAutoTest"); what must outlive a scene is
// in FMorvekBreakoutRunState. Each frame it runs its scene's script: in the void it asks for the
// boss scene (which the flow turns into the breakout), in the breakout it checks the cinematic
// beat by beat and photographs it, in the boss scene it follows the axe moment phase by phase,
// parries it, tries the shared dissolve once and runs the assemble transition in three forms,
// then writes its results. The ending test starts in the boss scene once the fight is won: there
// it watches the false victory by the ending director's clock, in the credits it walks the player
// through the words, cuts into 3D and back, cuts a word and walks on to the end card. Lines "PASS: sentence  [detail]" in
// <Saved>/BreakoutTest/results.txt, last "BREAKOUT TEST: %d passed, %d failed" (the capture
// writes none), pictures "%02d_<name>.png" numbered across the run; 480 s of platform time at
// most. "-MorvekShotTimes=1.5,3" only photographs at those seconds of its clock and quits;
// "-MorvekShotShift" photographs five times after every dream shift; "-MorvekShotNoUI" leaves the
// UI out of the pictures. Its clock counts undilated seconds, at most 0.1 a frame.
// Implementation: MorvekBreakoutTest.cpp (harness), MorvekBreakoutTestCinematic.cpp (breakout),
// MorvekBreakoutTestAxe.cpp (the axe moment and the dissolve), MorvekBreakoutTestAssemble.cpp,
// MorvekBreakoutTestEnding.cpp (the false victory and the credits).
// Game thread only.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <vector>

class AMorvekBreakoutEntry;
class AMorvekBreakoutScene;
class AMorvekCreditsScene;
class AMorvekPlayerCharacter;

class AMorvekBreakoutTest : public AActor
{
    MORVEK_CLASS(AMorvekBreakoutTest, AActor)
public:
    AMorvekBreakoutTest();

    // Spawns one at the origin when the command line asks for it; the breakout's world subsystem
    // calls it when the world begins play.
    static void SpawnIfAsked(UWorld& World);

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    // Records one line and counts it; nothing unless a test switch is given (not for captures).
    void Check(bool bOk, const FString& Sentence, const FString& Detail = FString());
    // Requests one picture "%02d_<Name>.png" in the test's folder, numbered across the run.
    void TakeShot(const FString& Name);
    // Once a run: the file (test switches only), then the exit a second of the clock later.
    void WriteResults();

    // ---- Pure parts (tests) ----
    // "PASS: sentence  [detail]", without the brackets for an empty detail.
    [[nodiscard]] static FString FormatLine(bool bOk, const FString& Sentence, const FString& Detail);
    [[nodiscard]] static FString FormatSummary(int32 Passed, int32 Failed);
    // The times of "-MorvekShotTimes=" and their texts: pieces split at commas and trimmed, empty
    // ones dropped; a piece that is no finite number is refused and named in OutRefused.
    [[nodiscard]] static std::vector<float> ParseShotTimes(const FString& Value, std::vector<FString>& OutTexts,
                                                           std::vector<FString>& OutRefused);
    // A picture's name part from outside text: letters, digits, "_" and "-" are kept, "." becomes
    // "_", anything else is dropped.
    [[nodiscard]] static FString SafeShotName(const FString& Text);
    // The clock's step for a frame: Delta / max(Dilation, 0.0001), at most 0.1.
    [[nodiscard]] static float UndilatedStep(float DeltaSeconds, float Dilation);
    [[nodiscard]] static FString GetFolder();

    float Clock = 0.0f;
    float DoneTime = -1.0f;
    int32 Step = 0;
    float StepClock = 0.0f;
    int32 SubStep = 0;
    int32 AssembleShotIndex = 0;
    float AssembleSeconds = 2.6f;
    float LastClockStep = 0.0f;

private:
    [[nodiscard]] FString GetSceneName() const;
    void RunShiftShots(const FString& Scene);
    void RunShotTimes(const FString& Scene);
    void RunVoid();
    // The breakout cinematic's script (MorvekBreakoutTestCinematic.cpp).
    void RunBreakout();
    void BreakoutFirstFrame(AMorvekBreakoutScene& Scene);
    // The axe moment's script and the dissolve try after it (MorvekBreakoutTestAxe.cpp).
    void RunAxeMoment();
    void RunDissolveTry(AMorvekBreakoutEntry* Entry);
    // The assemble case of Step (2 own view, 3 picture file, 4 reduced effects) and its frames.
    void StartAssembleCase();
    void UpdateAssembleCase(float DeltaSeconds);
    // The ending test (MorvekBreakoutTestEnding.cpp): steps 0-7 in the boss scene, 10-16 in the
    // credits; the end card's check runs in whichever world stands 1.5 s after the hand-over.
    void RunFalseVictory();
    void RunCredits();
    void RunCreditsWordCut(AMorvekCreditsScene& Scene, AMorvekPlayerCharacter& Player);
    void RunEndCard();
    void NextEndingStep();

    std::vector<float> ShotTimes;
    std::vector<FString> ShotTimeTexts;
    bool bShotTimesRead = false;
    // Per scene: the breakout script's once-flags and eye pictures.
    bool bBreakoutFirstDone = false;
    bool bTearChecked = false;
    bool bFadeChecked = false;
    bool bSkyChecked = false;
    bool bCrackChecked = false;
    bool bClosingChecked = false;
    int32 EyeShotIndex = 0;
    int32 FramesSinceEyeShot = 0;
    // Per scene: the axe moment's once-flags.
    bool bAxeFirstDone = false;
    bool bWindupChecked = false;
    bool bCheckFirstDone = false;
    bool bCutShotTaken = false;
    bool bParryShotTaken = false;
    bool bParryPressed = false;
    bool bOutcomeChecked = false;
    bool bFlattenShotTaken = false;
    bool bDissolveFrozenChecked = false;
    bool bDissolveShotTaken = false;
    bool bAssembleClosingChecked = false;
    bool bAssembleShardsChecked = false;
    bool bAssembleMovingChecked = false;
    bool bSwitchedReducedOn = false;
    // Per scene: the ending test's first-frame checks.
    bool bEndingFirstDone = false;
    bool bCreditsFirstDone = false;
};
