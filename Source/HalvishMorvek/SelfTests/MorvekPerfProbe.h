#pragma once
// AMorvekPerfProbe ("-MorvekPerfProbe"): frame times of the scene the run opens. After a warm-up
// it records the player standing (and with "PerfWalk" walking) in each view of "PerfModes=", then
// with "PerfFight=" the boss fight by view, then each attack of "PerfAttack=" (ids split at "+")
// started one by one, once or twice. One statistics line a part (frames, mean / median / p95 /
// p99 / longest ms, frames over 20 and 33 ms, game / render / GPU ms, draw calls, triangles), a
// line per hitch, written to Saved/PerfProbe/<scene>[_<tag>].txt; then the game quits unless
// "PerfStay". Frame times are wall-clock milliseconds between two of the probe's ticks.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <array>
#include <vector>

class AMorvekBoss;

struct FMorvekPerfSample
{
    double FrameMs = 0.0;
    double GameMs = 0.0;
    double RenderMs = 0.0;
    double GpuMs = 0.0;
    double DrawCalls = 0.0;
    double Triangles = 0.0;
};

class AMorvekPerfProbe : public AActor
{
    MORVEK_CLASS(AMorvekPerfProbe, AActor)
public:
    AMorvekPerfProbe();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    // "<label>: n | mean / median / p95 / p99 / longest | >20 / >33 | game / render / GPU | calls / tris k",
    // or "<label>: no frames".
    [[nodiscard]] static FString FormatStats(const FString& Label, std::vector<FMorvekPerfSample> Samples);
    // The entries "2D" and "3D" (any case) of a ","-separated list, in order.
    [[nodiscard]] static std::vector<FString> ParseModes(const FString& Value);
    void AddStatsLine(const FString& Label, const std::vector<FMorvekPerfSample>& Samples) { Lines.push_back(FormatStats(Label, Samples)); }
    [[nodiscard]] FString DescribeMoment() const;
    void WriteResults();

    // Settings
    float WarmSeconds = 8.0f;
    float PartSeconds = 12.0f;
    float FightSeconds = 0.0f;
    float HitchMs = 40.0f;
    FString Tag;
    bool bWalk = false;
    bool bGpu = false;
    bool bParry = false;
    bool bShots = false;
    float AttackShotSeconds = 0.0f;
    bool bAttackOnce = false;
    std::vector<FString> Modes = {"2D", "3D"};
    std::vector<FString> AttackIds;

    // State
    std::vector<FString> Lines;
    std::vector<FMorvekPerfSample> Samples;
    std::array<std::vector<FMorvekPerfSample>, 3> FightSamples;   // side view, 3D, changing view
    FString PartLabel;
    FString SceneName = "Default";
    bool bGpuAsked = false;
    bool bModeShotTaken = false;
    int32 WalkShots = 0;
    int32 AttackShots = 0;
    int32 LastParriedHit = -1;
    double LastParryTime = 0.0;
    bool bRecording = false;
    bool bPartStarted = false;   // the current part (or the fight) has made its first tick's changes
    int32 Phase = 0;   // 0 warm-up, 1 modes, 2 fight, 3 attacks, 4 writing
    int32 ModeIndex = 0;
    int32 AttackIndex = 0;
    int32 AttackRun = 0;
    double PhaseStart = 0.0;
    double LastTick = 0.0;
    bool bFinished = false;
    bool bSavedAutoAttack = true;

private:
    void Shot(const FString& Name) const;
    void TickModes(class AMorvekPlayerCharacter& Player, AMorvekBoss* Boss, double T, double Now);
    void TickAttacks(class AMorvekPlayerCharacter& Player, AMorvekBoss& Boss, double T, double Now);
    void NextAttack();
    [[nodiscard]] FString FilePart() const;
};
