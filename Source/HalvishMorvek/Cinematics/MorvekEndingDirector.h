#pragma once
// AMorvekEndingDirector: stages the false victory that ends the boss fight. It stands in every
// Boss world from begin-play and waits; once a boss lies dead with its false-victory ending it
// runs one clock of beats (real seconds, counted from the boss's death): the run's result is
// stored, a crowd of crabs pops up cheering under a warm light, the side camera closes in on the
// fallen boss, the music falls silent, three music-box notes sound, the world breaks like glass,
// the screen goes black, the boss speaks and the game moves on to the credits. The player is held
// throughout. The marks of the cue "music_false_victory" move the beats when the clock starts.
// The full-screen picture is SMorvekEndingOverlay (z-order 60), which reads this actor.
// Game thread only.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <memory>
#include <vector>

class AMorvekBoss;
class AMorvekPlayerCharacter;
class AStaticMeshActor;
class SMorvekEndingOverlay;
class UPointLightComponent;

struct FMorvekEndingCrab
{
    TWeakObjectPtr<AStaticMeshActor> Actor;
    double X = 0.0, Y = 0.0;
    double BaseZ = 0.0;          // standing height, cm
    float Yaw = 0.0f;            // degrees
    float PopSeconds = 0.0f;     // on the ending clock
    float Phase = 0.0f;          // radians
    bool bPopped = false;
};

class AMorvekEndingDirector : public AActor
{
    MORVEK_CLASS(AMorvekEndingDirector, AActor)
public:
    AMorvekEndingDirector();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    // Starts the clock from the boss's seconds since death and sets up the crowd and light.
    void StartFalseVictory(AMorvekBoss* InBoss);
    // The hidden crowd around the boss (or the player), seed 17: the same crowd every time.
    void SpawnCrowd(AMorvekPlayerCharacter* Player);
    // The side camera slides over the fallen boss and narrows to CloseUpFOV (cm, degrees).
    void CloseUpView(FVector& Location, FRotator& Rotation, float& FOV);

    // The ribbons' animation time (s) at ending time T.
    [[nodiscard]] float GetRibbonClock(float T) const;
    // The ribbons' look at ending time T; all 0 before the start or before the first beat.
    void GetRibbonState(float T, float& OutIntensity, float& OutOpacity, float& OutWiggle) const;

    // ---- Beats, seconds on the ending clock (reflected) ----
    float CrabsSeconds = 0.4f;
    float CrabGapSeconds = 0.15f;
    float CloseUpFromSeconds = 2.6f;
    float CloseUpRampSeconds = 1.8f;
    float PlateSeconds = 4.0f;
    float SilenceSeconds = 9.38f;                           // the music's "FanfareCut" mark
    std::vector<float> NoteSeconds = {10.34f, 11.1f, 12.1f};  // moved to the "MusicBox" mark
    float BreakSeconds = 13.25f;                            // the "Break" mark
    float BlackSeconds = 14.1f;                             // the "BreakPeak" mark
    float LineAfterBlackSeconds = 1.3f;
    float LeaveSeconds = 23.6f;
    // ---- Ribbon look (see GetRibbonState / GetRibbonClock) ----
    std::vector<float> RibbonDartIn = {0.38f, 0.64f, 0.9f};
    std::vector<float> RibbonRestIn = {0.26f, 0.44f, 0.62f};
    std::vector<float> RibbonNoteWiggle = {0.35f, 0.8f, 1.2f};
    float RibbonBreakIn = 1.36f;
    float RibbonBreakWiggle = 1.8f;
    float RibbonStayWiggle = 0.55f;
    float RibbonLeaveSeconds = 5.0f;
    std::vector<float> RibbonNoteLurch = {0.3f, 0.6f, 0.9f};
    float RibbonBreakLurch = 1.5f;
    float RibbonLurchSeconds = 0.7f;
    std::vector<float> RibbonNotePace = {1.25f, 1.6f, 2.0f};
    float RibbonStayPace = 1.4f;
    float RibbonLeaveRewind = 0.8f;
    // ---- Staging ----
    FName NextScene = FName("Credits");   // started when the current scene is not Boss
    int32 CrabCount = 14;
    FName CrabSlot = FName("Arena.Crab");
    float CrabWidth = 150.0f;             // cm; also the pop depth and hop height
    float CloseUpFOV = 9.5f;              // degrees
    float CloseUpHeight = 80.0f;          // cm above the player
    float CheerLightCandelas = 1500.0f;

    // ---- State ----
    std::vector<FMorvekEndingCrab> Crabs;
    TWeakObjectPtr<AMorvekBoss> Boss;
    TWeakObjectPtr<UPointLightComponent> CheerLight;
    std::shared_ptr<SMorvekEndingOverlay> Overlay;
    float ClockSeconds = 0.0f;
    float EndingNowSeconds = 0.0f;
    int32 NotesPlayed = 0;
    int32 CrabsUp = 0;
    float CrabBottomOffset = 0.0f;
    bool bStarted = false;
    bool bBroken = false;
    bool bLineSaid = false;
    bool bLeft = false;                 // the leave is due (it is retried until a change starts)
    bool bLeaveStarted = false;         // a scene change was started; never a second one
    bool bCameraModifierBound = false;

    static constexpr int32 OverlayZOrder = 60;

private:
    void TickRunning(AMorvekPlayerCharacter& Player, float Old);
    void UpdateCrowd();
    void TryLeave();
};
