#pragma once
// UMorvekAudioTest: the audio self-test ("-MorvekAudioTest"), a tickable world subsystem that
// exists only with its switch. At 1 s of world time it runs the 24 cases that need no scene (the
// cue table, the pick modes, the volumes, the music's named times, the voice names, the voice
// option and the spoken lines; RunCases); then, in a world with the player (the Void), it checks
// the dining tune's level at the start, at the dinner table, halfway back and at the start again,
// 0.8 s apart after a 2 s pause; in a world without him where the break-apart's music has played
// (the Breakout), the break-apart's music and sounds at 6.8 s. One line per rule
// ("PASS: sentence -- detail", last "RESULT: %d passed, %d failed", CRLF) in
// <Saved>/AudioTest/results.txt; the program exits as soon as it is written (status 0 only when
// nothing failed), or with one FAIL "test finished in time" after 40 s of world time.
// The voice option it sets goes to the run's own settings file (self-test runs keep their ini files
// apart) and is put back. World time in seconds, lengths in cm. Game thread only.

#include "CoreMinimal.h"
#include "Framework/TickableWorldSubsystem.h"
#include "SelfTests/MorvekTestReport.h"

#include <functional>
#include <vector>

class UMorvekAudio;

class UMorvekAudioTest : public UTickableWorldSubsystem
{
    MORVEK_CLASS(UMorvekAudioTest, UTickableWorldSubsystem)
public:
    UMorvekAudioTest();

    static constexpr float TimeLimitSeconds = 40.0f;
    static constexpr float BreakoutCheckSeconds = 6.8f;
    static constexpr float DiningPauseSeconds = 2.0f;
    static constexpr float DiningStageSeconds = 0.8f;

    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    void Tick(float DeltaTime) override;

    // Counts and records one check line.
    void Check(bool bOk, const FString& Sentence, const FString& Detail = FString());
    // The cases that need no scene, all at once (MorvekAudioTestCases.cpp).
    void RunCases();
    // Once: the RESULT line, the file, the run's verdict and the exit request.
    void WriteResults();

    // The file a "Fixed" cue plays: its PickIndex clamped to its files; -1 when the cue is not in
    // the table, has no files or picks otherwise (PickMode compared without regard to case).
    [[nodiscard]] static int32 FixedIndexOf(UMorvekAudio* Audio, FName CueID);
    // The index of the file the cue picked last; -1 when never picked (or without audio).
    [[nodiscard]] static int32 LastPickOf(const UMorvekAudio* Audio, FName CueID);
    // The names of Names that Known refuses, each followed by a space ("" when none).
    [[nodiscard]] static FString ListMissing(const std::vector<FString>& Names, const std::function<bool(const FString&)>& Known);
    // Every cue name the game asks the table for, in the order the case lists them.
    [[nodiscard]] static const std::vector<FString>& GetRequiredCues();

    [[nodiscard]] const FMorvekTestReport& GetReport() const { return Report; }
    [[nodiscard]] bool IsFinished() const { return bFinished; }
    [[nodiscard]] static FString GetResultPath();

    int32 Stage = 0;   // 0 waiting, 1 pause after the cases, 2..4 dining checks, 10 break-apart checks
    float StageTime = 0.0f;
    FVector StartLocation = FVector::ZeroVector;
    FVector TableLocation = FVector::ZeroVector;

private:
    void RunDialogueCases(UMorvekAudio& Audio);
    void RunDiningStage(float T);
    void RunBreakoutChecks();
    // The audio exists and "music_breakout" has played at least once.
    [[nodiscard]] bool IsBreakoutMusicHeard() const;

    FMorvekTestReport Report;
    bool bFinished = false;
};
