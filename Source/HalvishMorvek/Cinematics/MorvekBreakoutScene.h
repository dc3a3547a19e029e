#pragma once
// AMorvekBreakoutScene: the "Breakout" scene, the 17-second cinematic between the void and the
// boss fight. It wants no pawn: the player watches its stage through the stage's camera. A clock
// of its own (each frame counts at most 0.1 s) fires the beats' sounds, dissolves, dream shifts
// and the boss's line as it passes them; at EndSeconds it records the viewing (the seen flag,
// bEntryPending) and completes its scene toward Boss. Once the cinematic has been watched to its
// end, a skip key jumps the clock to half a second before black.
// Game thread only.

#include "CoreMinimal.h"
#include "Scenes/MorvekSceneBuilder.h"

#include <memory>

class AMorvekBreakoutStage;
class SWidget;

enum class EMorvekBreakoutBeat : uint8
{
    Black = 0,
    Breaking = 1,
    Tear = 2,
    Constellation = 3,
    Crab = 4,
    Crack = 5,
    Dissolve = 6,
    Out = 7,
    Done = 8,
};
MORVEK_ENUM(EMorvekBreakoutBeat, Black, Breaking, Tear, Constellation, Crab, Crack, Dissolve, Out, Done)

class AMorvekBreakoutScene : public AMorvekSceneBuilder
{
    MORVEK_CLASS(AMorvekBreakoutScene, AMorvekSceneBuilder)
public:
    AMorvekBreakoutScene();

    [[nodiscard]] FName GetSceneName() const override { return FName("Breakout"); }
    [[nodiscard]] bool WantsPlayerPawn() const override { return false; }
    [[nodiscard]] bool HasCompletedScene() const override { return bFinished; }
    FTransform BuildScene() override;
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    [[nodiscard]] EMorvekBreakoutBeat GetBeat() const;
    // Jumps to BlackSeconds - 0.5; only once the cinematic has been seen, and only before then.
    void Skip();
    // Fires every event T with Previous < T <= New, in table order.
    void FireBreakoutCues(float Previous, float New);
    // Records the viewing and hands over to the next scene (the flow, else a direct map open).
    void CompleteBreakout();

    // ---- Beat times, seconds on the scene's clock (reflected) ----
    float BreakSeconds = 0.4f;
    float TearSeconds = 3.7f;
    float ConstellationSeconds = 6.3f;
    float CrabSeconds = 8.7f;
    float LineSeconds = 11.7f;
    float CrackSeconds = 12.5f;
    float CrackLeadSeconds = 0.8f;   // the cracks run this long before the crab breaks
    float DissolveSeconds = 14.7f;
    float BlackSeconds = 17.0f;
    float EndSeconds = 17.1f;
    FName LineId = FName("Boss.Breakout");
    FName FallbackNextScene = FName("Boss");
    TObjectPtr<AMorvekBreakoutStage> Stage;

    // ---- State ----
    std::shared_ptr<SWidget> Overlay;
    float Clock = 0.0f;
    bool bSkipped = false;
    bool bFinished = false;
    bool bHumStarted = false;

    static constexpr float LongestStepSeconds = 0.1f;
    static constexpr int32 OverlayZOrder = 40;
};
