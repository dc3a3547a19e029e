#pragma once
// Small stand-ins for the combat tests: a player that reports whatever state a test sets, an
// attacker and a hittable target that record what they are told, and a world ticked in fixed steps.

#include "Player/CombatComponent.h"
#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Framework/World.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekAttacker.h"
#include "Player/MorvekCombatOwner.h"
#include "Player/MorvekSweepTarget.h"
#include "Player/RealityComponent.h"
#include "Player/SwordHittable.h"

#include <vector>

class UBoxComponent;
class USceneComponent;

class ATestCombatPlayer : public AActor, public IMorvekCombatOwner
{
    MORVEK_CLASS(ATestCombatPlayer, AActor)
public:
    ATestCombatPlayer();

    bool IsDead() const override { return bDead || (Health && Health->bDead); }
    bool IsInvulnerable() const override { return bInvulnerable || (Reality && Reality->IsInCutGrace()); }
    bool IsDashEvadingAt(double) const override { return bDashEvading; }
    bool IsInputBlocked() const override { return bInputBlocked || (Reality && Reality->bShifting); }
    ERealityMode GetRealityMode() const override { return Reality ? Reality->Mode : ERealityMode::Side2D; }
    FVector GetFacingVector() const override;
    float GetFacing() const override { return Facing; }
    FVector2D GetMoveInput() const override { return MoveInput; }
    bool IsMovingOnGround() const override { return bOnGround; }
    FVector GetVelocity() const override { return Velocity; }
    float GetScaledCapsuleHalfHeight() const override { return 90.0f; }
    bool GetControlRotation(FRotator& Out) const override;
    void SetFacing(float NewFacing) override { Facing = NewFacing; }
    void SetControlRotation(const FRotator& NewRotation) override { ControlRotation = NewRotation; }
    void LaunchPogo(const FVector& NewVelocity) override;
    void StartRecoil(float Speed, float Seconds) override { Recoils.push_back({Speed, Seconds}); }
    void ApplyViewMode(ERealityMode Mode) override { AppliedModes.push_back(Mode); }
    void AddSuperHitCharge() override { ++SuperHitCharges; }
    void AddSuperParryCharge() override { ++SuperParryCharges; }

    USceneComponent* Root = nullptr;
    UBoxComponent* Body = nullptr;   // a pawn body, which the sword's own query must ignore
    UCombatComponent* Combat = nullptr;
    UGhostHealthComponent* Health = nullptr;
    URealityComponent* Reality = nullptr;

    bool bDead = false;
    bool bInvulnerable = false;
    bool bDashEvading = false;
    bool bInputBlocked = false;
    float Facing = 1.0f;
    FVector ViewDirection = FVector(1.0, 0.0, 0.0);  // 3D facing
    FVector2D MoveInput = FVector2D(0.0, 0.0);
    bool bOnGround = true;
    FVector Velocity = FVector::ZeroVector;
    bool bHasController = true;
    FRotator ControlRotation;

    std::vector<FVector> PogoLaunches;
    std::vector<std::pair<float, float>> Recoils;
    std::vector<ERealityMode> AppliedModes;
    int32 SuperHitCharges = 0;
    int32 SuperParryCharges = 0;
};

class ATestAttacker : public AActor, public IMorvekAttacker
{
    MORVEK_CLASS(ATestAttacker, AActor)
public:
    ATestAttacker();
    void OnDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack) override;

    USceneComponent* Root = nullptr;
    std::vector<EDefenseOutcome> Outcomes;
    std::vector<const FAttackTiming*> Strikes;
    // The combat component's listeners had already been told when the attacker was.
    EDefenseOutcome LastOutcomeSeenByListeners = EDefenseOutcome::None;
    UCombatComponent* Combat = nullptr;
};

// Any actor the sword can strike; optionally the boss, a dream enemy or the shells for the sweep.
class ATestSwordTarget : public AActor, public ISwordHittable, public IMorvekSweepTarget
{
    MORVEK_CLASS(ATestSwordTarget, AActor)
public:
    ATestSwordTarget();
    void OnSwordHit(AActor* Striker, float Damage) override;
    EMorvekSweepTargetKind GetSweepTargetKind() const override { return Kind; }
    bool IsArmed() const override { return bArmed; }
    EMorvekDreamHit GetLastDreamHit() const override { return StoredAnswer; }
    void GetTravellingProjectiles(std::vector<FMorvekThrownWeapon>& Out) const override { Out = Thrown; }
    void OnAxeClash(int32 HitIndex) override { Clashes.push_back(HitIndex); }

    USceneComponent* Root = nullptr;
    EMorvekSweepTargetKind Kind = EMorvekSweepTargetKind::Other;
    bool bArmed = false;
    EMorvekDreamHit AnswerOnHit = EMorvekDreamHit::Hit;   // what a dream enemy stores when hit
    EMorvekDreamHit StoredAnswer = EMorvekDreamHit::None;
    std::vector<FMorvekThrownWeapon> Thrown;
    std::vector<int32> Clashes;
    int32 Hits = 0;
    float Damage = 0.0f;
    AActor* LastStriker = nullptr;
};

// A hittable target with a collision box of 20 cm each way, for the world's own overlap query.
class ATestSolidTarget : public ATestSwordTarget
{
    MORVEK_CLASS(ATestSolidTarget, ATestSwordTarget)
public:
    ATestSolidTarget();
    UBoxComponent* Box = nullptr;
};

// A plain actor without any interface (something in the box the sword must ignore).
class ATestProp : public AActor
{
    MORVEK_CLASS(ATestProp, AActor)
public:
    ATestProp();
    USceneComponent* Root = nullptr;
};

// A world ticked in fixed steps: world time is frames × step, exact on every machine.
class FCombatTestWorld
{
public:
    explicit FCombatTestWorld(double InStep = 1.0 / 1000.0);
    ~FCombatTestWorld();
    UWorld* operator->() const { return World; }
    [[nodiscard]] double Now() const { return World->GetTimeSeconds(); }
    void Tick(int32 Frames = 1);
    // Ticks until world time reaches Seconds (to within half a step).
    void RunUntil(double Seconds);
    void RunFor(double Seconds) { RunUntil(Now() + Seconds); }

    // The player at the origin with its three components.
    ATestCombatPlayer* SpawnPlayer();
    template <class T>
    T* SpawnAt(const FVector& Location) { return World->SpawnActor<T>(Location, FRotator()); }

    // Answers the sword's box query with every given actor whose location lies inside the box.
    static void QueryActorsInBox(UCombatComponent* Combat, std::vector<AActor*> Candidates);

    TObjectPtr<UWorld> World;   // reads null once a test has destroyed the world
    double Step;
};
