#pragma once
// UMorvekBossVisual: the boss's skinned 3D figure, with an axe in each hand, an umbrella (canopy
// on a pole), eight crab legs that rise from under her and key and rim lights that follow the
// camera. It hides her shape body and each frame poses the figure from her state and the running
// attack: idle rocking, stagger, defeat, attack clips time-warped so each strike of the clip lands
// on a hit of the attack, a lean and stretch from her motion, a turn toward the side-view camera,
// flinches, a weight shift while she stands, a crouch squash, a head turning to the player, arms
// held out while she whirls, axes hidden while thrown and glowing as a strike winds up. The
// umbrella flies off as her spinning top (lit, with a motion blur) and comes back; whirl rings
// trail her axes while she spins, and a strike crack pops up toward the camera just before a blow
// lands in 3D. Smoothed values hold still while the player's view shifts between 2D and 3D.
// Without the "Boss.Figure" slot she keeps her shape body and this does nothing.

#include "Boss/MorvekBossSprite.h"
#include "Figures/MorvekFigureVisual.h"
#include "Player/AttackTiming.h"

#include <map>

class AMorvekBoss;
class AMorvekPlayerCharacter;
class UMaterialInstanceDynamic;
class UPointLightComponent;
class USceneComponent;

class UMorvekBossVisual : public UMorvekFigureVisual
{
    MORVEK_CLASS(UMorvekBossVisual, UMorvekFigureVisual)
public:
    UMorvekBossVisual();

    // ---- Tuning ----
    float SideViewTurnDegrees = 50.0f;
    float CanopyTiltDegrees = 32.0f;
    float CanopyLiftCm = 80.0f;
    float TopBlurOpacity = 0.5f;
    float CanopyPivotDropCm = 330.0f;
    float MotionLeanDegrees = 14.0f;
    float MotionStretch = 0.12f;
    float LegEmergeSeconds = 0.3f;
    float LegStaggerSeconds = 0.14f;
    float LegRiseCm = 260.0f;
    float HeadYawLimit = 72.0f;
    float HeadPitchLimit = 28.0f;
    float HeadTurnSpeed = 7.0f;
    float KeyLightCandelas = 230.0f;
    float TopLightCandelas = 55.0f;
    FLinearColor KeyLightColor = FLinearColor(1.0f, 0.86f, 0.62f, 1.0f);
    float RimLightCandelas = 420.0f;
    FLinearColor RimLightColor = FLinearColor(0.86f, 0.9f, 1.0f, 1.0f);
    float WeightShiftCm = 7.0f;
    float WeightShiftDegrees = 1.6f;
    float WeightShiftSeconds = 4.6f;
    float FlinchCm = 38.0f;
    float FlinchDegrees = 14.0f;
    float CrouchSquash = 0.2f;
    float AxeGlowStrength = 2.2f;
    float StrikeCueLeadSeconds = 0.3f;
    float StrikeCrackRaiseCm = 120.0f;
    float StrikeCrackForwardCm = 240.0f;
    float StrikeCrackSize = 1.9f;
    float WhirlTiltDegrees = 11.0f;
    float WhirlRingOpacity = 0.55f;

    // ---- Clips ----
    FMorvekClip Idle, Stagger, Defeat, DefaultAttack;
    std::map<FString, FMorvekClip, FAttackEventKeyLess> AttackClips;

    // ---- Components ----
    TObjectPtr<USceneComponent> VisualRoot;
    TObjectPtr<UStaticMeshComponent> AxeRight;
    TObjectPtr<UStaticMeshComponent> AxeLeft;
    TObjectPtr<UMaterialInstanceDynamic> AxeGlow;
    std::vector<TObjectPtr<USceneComponent>> LegPivots;
    TObjectPtr<UPointLightComponent> KeyLight;
    TObjectPtr<UPointLightComponent> TopLight;
    TObjectPtr<UPointLightComponent> RimLight;
    TObjectPtr<USceneComponent> UmbrellaRoot;
    TObjectPtr<UStaticMeshComponent> Canopy;
    TObjectPtr<UStaticMeshComponent> CanopyPole;
    TObjectPtr<UStaticMeshComponent> StrikeCrack;
    TObjectPtr<UMaterialInstanceDynamic> StrikeCrackGlow;

    // ---- State ----
    std::vector<FRotator> LegRestRotations;
    FVector LegOffset = FVector::ZeroVector;
    float CrouchSmoothed = 0.0f;
    FVector FlinchOffset = FVector::ZeroVector;
    float HeadYaw = 0.0f;
    float HeadPitch = 0.0f;
    float LookWeight = 0.0f;
    float WeightShiftWeight = 0.0f;
    float WeightShiftClock = 0.0f;
    std::vector<float> LegLeadFlags;
    FVector CanopyRestLocation = FVector::ZeroVector;
    FRotator CanopyRestRotation = FRotator(0.0, 0.0, 0.0);
    float OverheadBlend = 0.0f;
    bool bAxeGlowOn = false;
    bool bLightingChannelsSet = false;
    FVector BodyRestLocation = FVector::ZeroVector;
    FVector HipsRest = FVector::ZeroVector;
    bool bHipsCaptured = false;
    bool bReady = false;
    uint8 LastBossState = 255;
    float StateSeconds = 0.0f;
    float StrikeLift = 0.0f;
    FVector UmbrellaRootRest = FVector::ZeroVector;
    FVector CanopyRestScale = FVector::OneVector;
    FVector BodyRestScale = FVector::OneVector;
    FVector AxeRightScale = FVector::OneVector;
    FVector AxeLeftScale = FVector::OneVector;
    FVector AxeRightRest = FVector::ZeroVector;
    FVector AxeLeftRest = FVector::ZeroVector;
    bool bAxeRestCaptured = false;
    bool bHeldAxeActive = false;
    bool bHeldAxeChosen = false;
    bool bRightAxeUpper = true;
    float HeldAxeScale = 1.0f;                      // written by the breakout cinematic
    FVector HeldAxeOffset = FVector::ZeroVector;    // world cm, written by the breakout cinematic
    bool bSuppressStrikeCrack = false;
    FUmbrellaPose CurrentUmbrellaPose;
    float SpinAngle = 0.0f;
    float CanopyTopZ = 420.0f;
    float CanopyBottomZ = 330.0f;
    float CanopyRadius = 230.0f;
    float FigureSpin = 0.0f;
    FVector StrikeCrackRestScale = FVector::OneVector;
    FRotator StrikeCrackRestRotation = FRotator(0.0, 0.0, 0.0);
    FVector TopLean = FVector::ZeroVector;   // degrees along the top's heading
    bool bUmbrellaFlying = false;            // the umbrella root is placed in world space
    FVector LastLocation = FVector::ZeroVector;
    bool bHaveLastLocation = false;
    float LeanSmoothed = 0.0f;
    float StretchSmoothed = 0.0f;

    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // The attack id's clip ("Boss.Anim." + id), loaded on first use; null when it has no animation.
    const FMorvekClip* FindOrLoadAttackClip(const FString& AttackId);
    // The clip time that puts each strike of Clip on a hit of the timeline.
    [[nodiscard]] static float WarpClipTime(const FMorvekBossAnimTimeline& Timeline, const FMorvekClip& Clip);

private:
    struct FFrame
    {
        AMorvekBoss* Boss = nullptr;
        AMorvekPlayerCharacter* Player = nullptr;
        float Dt = 0.0f;
        bool bShifting = false;
        bool bGiant = false;
        bool bShown = false;
        float F = 1.0f;
        FVector ToCamera = FVector(1.0, 0.0, 0.0);
        bool bHaveTimeline = false;   // Timeline holds this frame's answer
        // The running top (Open 0 and size factor 1 when none is out).
        bool bTopOut = false;
        FVector TopLocation = FVector::ZeroVector;
        FVector TopVelocity = FVector::ZeroVector;
        float TopOpen = 0.0f;
        float TopSpin = 0.0f;          // degrees per second
        float TopLeanDegrees = 0.0f;
        float TopScale = 1.0f;         // 1 + (Size - 1) × Open
    };
    void BuildLegs(USceneComponent& Root);
    void BuildUmbrella();
    void BuildStrikeCrack();
    void PoseBody(FFrame& Frame);
    void BlendUmbrellaPose(FFrame& Frame);
    void PlaceBody(FFrame& Frame);
    void MoveRoot(FFrame& Frame);
    void AimHeadAndArms(FFrame& Frame);
    void UpdateStrikeLift(FFrame& Frame);
    void UpdateUmbrella(FFrame& Frame);
    // MorvekBossVisualEffects.cpp: the top's light, flight and blur, the whirl rings, the crack.
    void ReadTop(FFrame& Frame);
    void UpdateTopLight(FFrame& Frame);
    // Places the flying umbrella on the top in world space and draws its blur.
    void FlyUmbrella(FFrame& Frame, const FQuat& Tilt, const FVector& Posed, float Scale);
    void DrawWhirlRings(FFrame& Frame);
    void UpdateStrikeCrack(FFrame& Frame);
    void UpdateAxes(FFrame& Frame);
    void UpdateAxeGlow(FFrame& Frame);
    void UpdateLegs(FFrame& Frame);

    FMorvekBossAnimTimeline Timeline;   // kept, so its hit list is not made anew each frame
};
