#pragma once
// AMorvekUITest: the UI self-test ("-MorvekUITest"). One is spawned in every game world after its
// UI director; it plays the menus, the HUD and the chain of scenes from the player's side: keys and
// gamepad buttons go through the Slate application's key path, clicks and moves through its mouse
// path, and a few menu operations are called on the director. Each rule checked is one line of
// UITest/<W>x<H>/results.txt under the Saved folder; the program exits 1.5 s after writing it,
// with a non-zero status unless every check passed.
//
// The run (step, sub-step, clocks, lines) is process-wide (FMorvekUITestRun), so it survives the
// map loads of the flow. The actor ticks while the game is paused. Times are platform seconds.
//
// Files: MorvekUITest.cpp (the frame of the step machine, input, results), MorvekUITestTitle.cpp
// (the title, the settings and the controls card), MorvekUITestRecords.cpp (the hidden settings,
// the false records, the intro card), MorvekUITestChain.cpp (the prologue and the scene chain),
// MorvekUITestContract.cpp (the pause menu and the first death's contract), MorvekUITestBossBar.cpp
// (the boss bar's placement and styles), MorvekUITestEnding.cpp (the false victory, the credits,
// the end card, the prologue's rescue), MorvekUITestGraybox.cpp (the gray-box room and the HUD's
// health), MorvekUITestDummy.cpp (the parry, the hitbox view, the dash's clauses, the cut),
// MorvekUITestDialogue.cpp (the dialogue box, subtitles, the debug HUD), MorvekUITestPause.cpp
// (the pause menu in play, the hidden sequence on the gamepad, Quit to title),
// MorvekUITestLaterDeaths.cpp (the later deaths' contract, the victory screen, abandon, refusal),
// MorvekUITestBindings.cpp (menu keys, key bindings, Restart game).
// Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/Vector2D.h"
#include "Framework/Actor.h"
#include "Input/Key.h"

#include <vector>

class AMorvekBoss;
class AMorvekGameMode;
class AMorvekPlayerCharacter;
class AMorvekUIDirector;
class UMorvekAudio;
class UMorvekFlowSubsystem;
class UWorld;

class AMorvekUITest : public AActor
{
    MORVEK_CLASS(AMorvekUITest, AActor)
public:
    AMorvekUITest();

    // The UI world subsystem's hook: spawns one at the origin under "MorvekUITest".
    static void SpawnIfAsked(UWorld& World);

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void Tick(float DeltaSeconds) override;

    // ---- The runner's operations ----
    void PressKey(const FKey& Key);
    // A synthetic left click at an absolute screen point; true when the button-down was handled.
    bool ClickAt(const FVector2D& Point);
    void HoverAt(const FVector2D& Point);
    void RecordCheck(bool bPassed, const FString& Sentence, const FString& Detail = FString());
    void TakeShot(const FString& Name);
    [[nodiscard]] FString GetOutputFolder() const;
    void WriteResults();
    void NextStep();
    void NextSubStep();
    [[nodiscard]] bool IsSceneReady(FName Scene, double Seconds) const;
    [[nodiscard]] FName NextSceneAfter(FName Scene) const;
    [[nodiscard]] int32 CueCount(FName Cue) const;
    bool SelectRow(const FString& Label);
    // The hidden sequence the director watches, as keyboard keys, in the order to enter them.
    [[nodiscard]] static const std::vector<FKey>& SecretSequenceKeys();
    // The same sequence as gamepad buttons.
    [[nodiscard]] static const std::vector<FKey>& SecretSequenceGamepadKeys();

private:
    // What the frame gathers for the steps.
    struct FFrame
    {
        UMorvekFlowSubsystem* Flow = nullptr;
        AMorvekUIDirector* Director = nullptr;
        AMorvekGameMode* GameMode = nullptr;
        AMorvekPlayerCharacter* Pawn = nullptr;
        UMorvekAudio* Audio = nullptr;
        FName Scene;
        FName Screen;
        double Now = 0.0;
        double WorldUp = 0.0;
        double Age = 0.0;       // of the sub-step
        bool bSettled = false;
    };

    // The seconds the sub-step clock has run at least Seconds.
    [[nodiscard]] bool Dwelt(double Seconds) const { return F.Age >= Seconds; }
    [[nodiscard]] FString SelectedLabel() const;
    void RunStep();
    void StepTitle();          // 0
    void StepSettings();       // 1
    void StepHiddenSettings(); // 2
    void StepFalseRecords();   // 3
    void StepIntroCard();      // 4
    void StepPrologue();       // 5
    void StepChain();          // 6
    void StepContract();       // 7
    void StepBossBar();        // 8
    void StepEnding();         // 9
    void StepRescue();         // 10
    void StepGraybox();        // 11
    void StepHealthHud();      // 12
    void StepParry();          // 13
    void StepHitboxes();       // 14
    void StepDashClauses();    // 15
    void StepCut();            // 16
    void StepDialogue();       // 17
    void StepDebugHud();       // 18
    void StepPause();          // 19
    void StepPauseCode();      // 20
    void StepLaterDeath();     // 21
    void StepQuitToTitle();    // 22
    void StepAbandon();        // 23
    void StepBindings();       // 24
    void StepRestartGame();    // 25
    // Freezes the fight boss and heals a living pawn while no screen is open.
    void HoldBossAndHeal();
    // The dialogue box (or subtitle line) lies inside the viewport; OutDetail gives its corners or
    // "no box".
    bool CheckDialogueBoxOnScreen(FString& OutDetail) const;
    // Heals the pawn, places it 200 cm before the target, keeps its dash strikes and secure health
    // (remembered counter and float), and presses dash.
    void DashAtDummy(AMorvekPlayerCharacter& Pawn, const AMorvekBoss& Target);
    // The boss bar in the side view, on screen and clear of both fighters: under their feet
    // (bUnder) or over their heads, with a margin of 1 % of the viewport's height. OutDetail says
    // where the bar and the fighters lie, or why the bar is not shown.
    bool CheckBossBarPlacement(bool bUnder, FString& OutDetail) const;
    // One placement and, when it fails, the other; the detail is the last one's.
    bool EitherPlacement(bool bUnderFirst, FString& OutDetail) const;

    double BeganPlayAt = 0.0;
    FFrame F;
};
