#pragma once
// AMorvekBreakoutEntry: the axe moment that opens the Boss scene straight after the breakout. The
// screen starts black; the player stands StandDistance in front of the boss in a third-person 3D
// view; the boss starts its overhead axe and rushes in from DashLength behind its place; shortly
// before the blow the picture cuts open, time nearly stops and the player gets one parry. Then
// the player, the boss, the music and the time scale go back to the fight and the actor goes.
//
// Two looks, chosen at the first StartMoment: the fog look (the black fog post-process on the
// player's camera: only a crack of light and the enlarged axe show, colour spreading after the
// blow) and, when the fog cannot be made ("MorvekNoBlackFog", no camera, no material), the slash
// look (the black cover broken by a slash dissolve, a grey picture returning to colour).
//
// Durations marked real are undilated seconds (the tick divides out the world's dilation); the
// boss's attack clock and the world's time run dilated. Everything taken over between the first
// StartMoment and Finish is handed back by Finish, which EndPlay also runs.
// Game thread only.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Player/DefenseOutcome.h"

#include <memory>
#include <vector>

class AMorvekBoss;
class AMorvekPlayerCharacter;
class SMorvekBreakoutEntryOverlay;
class UMaterialInstanceDynamic;
class UMorvekDreamSprite;

enum class EMorvekBreakoutEntryPhase : uint8
{
    Waiting = 0,
    Windup = 1,
    Check = 2,
    Aftermath = 3,
    Flatten = 4,
    Done = 5,
};
MORVEK_ENUM(EMorvekBreakoutEntryPhase, Waiting, Windup, Check, Aftermath, Flatten, Done)

class AMorvekBreakoutEntry : public AActor
{
    MORVEK_CLASS(AMorvekBreakoutEntry, AActor)
public:
    AMorvekBreakoutEntry();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    // ---- Queries (the overlay, the self-tests) ----
    // The boss's seconds to its next hit on the attack clock; -1 without a boss or a pending hit.
    [[nodiscard]] float GetSecondsToImpact() const;
    // 0 before the cut, 1 from the aftermath on; in between how far the attack clock has come
    // from the cut toward the blow.
    [[nodiscard]] float GetApproachProgress() const;
    // The share of the check's real time that has passed (the check runs at FarTimeDilation until
    // the prompt, at CheckTimeDilation x CheckDilationScale after it).
    [[nodiscard]] float GetRealTimeProgress() const;
    // Horizontal cm from the boss to BossStartLocation; 0 without a boss or before an attack.
    [[nodiscard]] float GetBossDistance2D() const;
    // The player's perfect-parry window (s); 0.13 without a player.
    [[nodiscard]] float GetPerfectParryWindow() const;
    // Screen positions in viewport pixels through the player's controller.
    bool GetAxeScreenPosition(FVector2D& Out) const;
    bool GetCueScreenPosition(FVector2D& Out) const;

    // ---- The moment ----
    bool StartMoment();
    void Cut();
    void ResolveOutcome(EDefenseOutcome InOutcome);
    // Hands everything back; the only way into Done, runs once.
    void Finish();
    void PlaceBoss();
    void AimAtBoss();
    void SetBossMusicLevel(float Level, float FadeSeconds);

    // ---- The look (MorvekBreakoutEntryLook.cpp) ----
    void StartBlackFog();
    void UpdateFog(float RealDt);
    void StopBlackFog();
    void UpdateCue();
    void UpdateColourReturn(float RealDt);
    // The boss figure's held axe: Scale times its size (1 = normal), moved by Offset (world cm).
    void SetAxeShow(float Scale, const FVector& Offset);
    // Blends the over-the-shoulder shot in by ShotWeight (cm, degrees; in and out).
    void ModifyView(FVector& Location, FRotator& Rotation, float& FOV);

    // ---- Reflected tuning ----
    FString EntryAttackID = "morvek_axe_overhead";
    std::vector<FString> FallbackAttackIDs = {"B02_cradle_breaker", "morvek_shell_sweep"};
    float StandDistance = 300.0f;        // cm
    float DashLength = 2000.0f;          // cm
    float CutLeadSeconds = 0.62f;
    float FarTimeDilation = 0.085f;
    float PromptLeadSeconds = 0.33f;
    float FogWallStartCm = 390.0f;
    float FogWallEndCm = 760.0f;
    float FogWallSoftCm = 120.0f;
    float CrackStartCm = 26.0f;
    float CrackEndCm = 540.0f;
    float FogGlow = 0.55f;
    float FogAloneSeconds = 0.8f;
    float FogClearSeconds = 1.7f;
    float ApproachSeconds = 0.12f;
    float ApproachTimeDilation = 0.35f;
    float CheckTimeDilation = 0.25f;
    float CutTimeDilation = 0.03f;
    float CutFreezeSeconds = 1.1f;       // real
    float SlashSeconds = 1.6f;           // declared tunable; nothing reads it
    float DissolveSeconds = 3.0f;
    float RevealSaturation = 0.0f;
    float ColorReturnSeconds = 7.0f;
    float ColourReachAtBlowCm = 380.0f;
    float CueLeadSeconds = 0.3f;
    float CueMagnify = 3.0f;
    float AxeShowScale = 2.3f;
    float AxeShowAheadCm = 230.0f;
    FVector2D SlashOrigin = FVector2D(0.5, 0.45);
    FVector2D SlashDirection = FVector2D(-0.36, 1.0);
    float AftermathSeconds = 0.9f;       // real
    float HoldIn3DSeconds = 15.0f;
    FName AfterLineId = FName("Boss.BreakoutAfter");
    float TimeoutSeconds = 12.0f;        // real
    float ShotBack = 215.0f;
    float ShotSide = 85.0f;
    float ShotHeight = 28.0f;
    float ShotLookUp = 160.0f;
    float ShotFOV = 84.0f;
    TObjectPtr<UMaterialInstanceDynamic> FogMaterial;
    TObjectPtr<UMorvekDreamSprite> CueGlint;

    // ---- The moment's state ----
    TWeakObjectPtr<AMorvekPlayerCharacter> Player;
    TWeakObjectPtr<AMorvekBoss> Boss;
    EMorvekBreakoutEntryPhase Phase = EMorvekBreakoutEntryPhase::Waiting;
    EDefenseOutcome Outcome = EDefenseOutcome::None;
    float ElapsedSeconds = 0.0f;         // real
    float PhaseSeconds = 0.0f;           // real
    float SecondsSinceCut = -1.0f;       // real; -1 before the cut
    float AftermathClock = -1.0f;        // real; -1 before the aftermath
    int32 TickCount = 0;
    int32 FailedStarts = 0;
    bool bSetupDone = false;
    bool bSavedAutoAttack = true;
    bool bSavedChasePlayer = false;
    bool bSavedHopAround = false;
    bool bSavedForceReality = true;
    bool bSavedThirdPerson = true;
    bool bSavedManualCut = true;
    FVector BossStartLocation = FVector::ZeroVector;
    FVector BossFarLocation = FVector::ZeroVector;
    float LeadSeconds = 0.0f;
    float MomentStartTime = 0.0f;        // world seconds
    float CheckDilationScale = 1.0f;
    float ShotWeight = 0.0f;
    bool bCameraModifierBound = false;
    bool bHoldReleased = false;
    bool bEndingPlay = false;
    FVector2D SlashScreenPoint = FVector2D(0.5, 0.45);
    FLinearColor SavedDissolveColours[2];
    bool bDissolveColoursSaved = false;

    // ---- The look's state ----
    bool bFogActive = false;
    bool bCoverUp = true;
    int32 FogFrames = 0;
    float FogClock = 0.0f;               // real, from the aftermath on
    float DensityValue = 1.0f;
    float CrackLengthCm = 0.0f;
    float CrackOpenValue = 0.0f;
    float SaturationValue = 1.0f;
    float ColourRadiusValue = 0.0f;
    float ColourClock = -1.0f;           // real
    float ColourShare = 0.0f;
    float AxeShowNow = 1.0f;
    FVector AxeBasePoint = FVector(0.0, 0.0, -100000.0);   // Z -100000: not yet known
    FVector AxeTipPoint = FVector(0.0, 0.0, -100000.0);
    FVector AxePoint = FVector(0.0, 0.0, -100000.0);
    FVector2D CrackScreenPoint = FVector2D(0.5, 0.4);
    bool bCueShown = false;
    bool bCueInSafeArea = false;
    bool bColourOverride = false;
    std::shared_ptr<SMorvekBreakoutEntryOverlay> Overlay;

    static constexpr int32 OverlayZOrder = 45;

private:
    void TickWaiting();
    void TickWindup();
    void TickCheck();
    void TickAftermath();
    void TickFlatten();
    void HoldIn3D();
    void SetTimeDilation(float Value);
    [[nodiscard]] FVector2D ViewportSize() const;
};
