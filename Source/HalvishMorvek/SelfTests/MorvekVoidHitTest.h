#pragma once
// AMorvekVoidHitTest ("-MorvekVoidHitTest", in ?Scene=Void): strikes the void's household things
// one at a time with the player's own sword and checks what each does: the tagged things are
// bound and their cues exist, a swing sounds the thing's material, things that break, shatter or
// are sliced hang in pieces and come back whole, candles go out and relight, the cage sparks, a
// chair struck in the side view does as in 3D. Spawned by the void-hits subsystem at world begin
// play. Results: <Saved>/VoidHitTest/results.txt, the summary "VoidHits: %d passed, %d failed"
// first, then "PASS sentence : detail" lines; pictures in VoidHitTest/Shots. Exits 1.5 s (platform
// clock) after writing, 0 only when nothing failed; the shared watchdog ends a run that hangs.

#include "SelfTests/MorvekTimedTestStep.h"

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <vector>

class UMorvekHitReaction;
class UWorld;

enum class EVoidHitSide : uint8
{
    Outward,   // from the owning actor's origin through the thing's centre
    Front,     // the owning actor's forward
    Room,      // from the thing's centre toward (0, -1900)
    Given,
};

enum class EVoidHitAfter : uint8
{
    None,
    Pieces,
    Candles,
    CageSparks,
};

class AMorvekVoidHitTest : public AActor
{
    MORVEK_CLASS(AMorvekVoidHitTest, AActor)
public:
    AMorvekVoidHitTest();

    static constexpr float BuildAfterSeconds = 1.5f;
    static constexpr int32 MinBoundThings = 20;

    std::vector<FTimedTestStep> Tests;
    int32 TestIndex = -1;
    double StepStartSeconds = 0.0;
    bool bStepStarting = true;
    int32 PassedCount = 0;
    int32 FailedCount = 0;
    std::vector<FString> Lines;
    bool bFinished = false;
    double ExitAtSeconds = 0.0;

    // Spawns one when the switch is on (bound to the void-hits subsystem's begin play).
    static void SpawnIfAsked(UWorld& World);

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    void BuildSteps();
    void AddThingStep(const FString& Name, std::function<UMorvekHitReaction*()> Finder, EVoidHitSide Side, FName Cue,
                      float TimeLimitSeconds, EVoidHitAfter After, const FString& ShotName = FString(),
                      FVector2D Given = FVector2D(1.0, 0.0));
    void WriteResults();
    // <Saved>/VoidHitTest/Shots/<Name>.png, without the UI.
    void TakeShot(const FString& Name) const;

    // Of the bound things tagged Tag with a part, the one whose first part is nearest the void
    // scene's dinner spot; null without a void scene.
    [[nodiscard]] UMorvekHitReaction* FindNearDinner(FName Tag) const;
    // The ground-plane direction of Side for Thing, normalised; (1, 0) when it has no length.
    [[nodiscard]] static FVector2D SideDirection(const UMorvekHitReaction& Thing, EVoidHitSide Side, FVector2D Given);
    // How many parts (components) stand among the targets of more than one thing.
    [[nodiscard]] static int32 CountPartsBoundTwice(const std::vector<UMorvekHitReaction*>& Things);

private:
    bool StrikeThing(float T, const FString& Name, const std::function<UMorvekHitReaction*()>& Finder, EVoidHitSide Side,
                     FName Cue, EVoidHitAfter After, const FString& ShotName, FVector2D Given);
    void FaceThing(UMorvekHitReaction& Thing, EVoidHitSide Side, FVector2D Given);
    void StepBackFromThing(UMorvekHitReaction& Thing);
    void AimAt(const FVector& Point);
    bool CheckThingsFound();
    bool CheckPieces(UMorvekHitReaction& Thing, float S, const FString& Label, const FString& ShotName);
    bool CheckCandles(UMorvekHitReaction& Thing, float S);
    bool CheckCageSparks(UMorvekHitReaction& Thing, float S);
    bool CheckSideView(float T);
    [[nodiscard]] int32 CuePlays(FName Cue) const;
    void Advance();

    TWeakObjectPtr<UMorvekHitReaction> Thing;
    int32 CueCountBefore = 0;
    int32 HitsBefore = 0;
    bool bSwung = false;
    bool bHeard = false;
    bool bAfterFirst = false;
    bool bAfterSecond = false;
    double StrikeSeconds = 0.0;
};
