/*
 * Plays the boss fight from Tick, as a chain of early returns that is run again each frame. Last
 * frame's taps are let go first, then the time limit is checked, then the player and boss are
 * looked up, and the fight is prepared once. A dead boss leads to the ending checks. Otherwise the
 * frame sets the walking keys, then either parries or swings. Finish is the one way out: it lets
 * the walking keys go, writes the verdict and asks for the exit.
 */
#include "SelfTests/MorvekBossFightScripted.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"

#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossFightSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Input/InputRouter.h"
#include "Input/Keys.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekSelfTest);

void AMorvekBossFightScripted::SpawnIfAsked(UWorld& World)
{
    if (!FParse::Param(FCommandLine::Get(), "MorvekBossFightScripted"))
        return;
    FActorSpawnParameters Params;
    // AlwaysSpawn keeps geometry at the origin from blocking the spawn.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    World.SpawnActor<AMorvekBossFightScripted>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
}

MORVEK_IMPLEMENT_CLASS(AMorvekBossFightScripted, CLASS_None)
{
    MORVEK_PROPERTY(ScriptedMaxHP);
    MORVEK_PROPERTY(TimeLimitSeconds);
    MORVEK_PROPERTY(StrikeDistanceCm);
}

AMorvekBossFightScripted::AMorvekBossFightScripted()
{
    PrimaryActorTick.bCanEverTick = true;
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

// A tap lasts one frame: the key goes into Released, and the next Tick sends its key-up before
// doing anything else with the fight.
void AMorvekBossFightScripted::Press(const FKey& Key)
{
    FInputRouter::Get().InjectKeyDown(Key);
    Released.push_back(Key);
}

void AMorvekBossFightScripted::Hold(const FKey& Key, bool bDown)
{
    // Any key other than D shares the left flag, so only D and A may be passed here.
    bool& bHeld = Key == EKeys::D ? bHoldingRight : bHoldingLeft;
    // Tick calls this each frame with the wanted state; only a change is sent on, so a held key
    // gives one key-down and one key-up.
    if (bHeld == bDown)
        return;
    bHeld = bDown;
    if (bDown)
        FInputRouter::Get().InjectKeyDown(Key);
    else
        FInputRouter::Get().InjectKeyUp(Key);
}

void AMorvekBossFightScripted::Finish(bool bPass, const FString& Reason)
{
    // The first verdict stands. RequestExit may let further frames run, and a later call must not
    // overwrite the result file.
    if (bDone)
        return;
    bDone = true;
    Hold(EKeys::D, false);
    Hold(EKeys::A, false);
    const FString Summary = Printf("%s %s (parries %d, swings %d)", bPass ? "PASS" : "FAIL", Reason.c_str(), Parries, Swings);
    UE_LOG(LogMorvekSelfTest, Log, "BossFightScripted: %s", Summary.c_str());
    const FString Folder = FPaths::Combine(FPaths::ProjectSavedDir(), "SelfTests");
    IFileManager::Get().MakeDirectory(Folder, true);
    FFileHelper::SaveStringToFile(Summary + "\n", FPaths::Combine(Folder, "BossFightScripted.txt"));
    FPlatformMisc::RequestExit(false);
}

void AMorvekBossFightScripted::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Runs before the bDone check, so a key tapped on the frame before the verdict is still let
    // go.
    for (const FKey& Key : Released)
        FInputRouter::Get().InjectKeyUp(Key);
    Released.clear();
    UWorld* World = GetWorld();
    if (bDone || !World)
        return;
    const float Now = float(World->GetTimeSeconds());
    // Tested before the player and boss are looked up, so a scene where either is missing still
    // ends in a FAIL.
    if (Now > TimeLimitSeconds)
    {
        Finish(false, "time limit reached before the scene completed");
        return;
    }

    UMorvekBossFightSubsystem* Fight = UMorvekBossFightSubsystem::Get(World);
    const APlayerController* Controller = World->GetFirstPlayerController<APlayerController>();
    AMorvekPlayerCharacter* Player = Controller ? Controller->GetPawn<AMorvekPlayerCharacter>() : nullptr;
    AMorvekBoss* Current = Fight ? Fight->Boss.Get() : nullptr;
    if (!Player || !Current)
        return;

    if (!bPrepared)
    {
        bPrepared = true;
        Boss = Current;
        // MaxHP is lowered before ResetFight, so that the fight restarts from the lowered value.
        Current->MaxHP = ScriptedMaxHP;
        Current->bForceReality = false;
        Current->ResetFight();
        if (Player->Health)
            Player->Health->bCannotDie = true;
        UE_LOG(LogMorvekSelfTest, Log, "BossFightScripted: the fight is reset at %.1f HP", Current->MaxHP);
    }

    if (Current->State == EBossState::Dead)
    {
        Hold(EKeys::D, false);
        Hold(EKeys::A, false);
        if (DefeatTime < 0.0f)
            DefeatTime = Now;
        if (!Current->bFalseVictoryRunning)
        {
            Finish(false, "defeated without the false victory");
            return;
        }
        // Without attack data the beat falls back to 5 seconds.
        UMorvekAttackData* Data = UMorvekAttackData::Get(World);
        const float Beat = Data ? Data->GetFightSettings().FalseVictoryBeatSeconds : 5.0f;
        const float Waited = Now - Fight->DefeatTime;
        const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(World);
        // An ending that leaves the scene first passes only if it beats the fight's own timer:
        // with a 5 s beat, leaving after 4.2 s passes and after 5.3 s fails.
        if (!Fight->bSceneCompleted && Flow && Flow->IsTransitioning())
        {
            // The ending's leave comes before the fight's beat, which only stands behind it.
            Finish(Waited < Beat, Printf("the ending left the scene %.3f s after the false victory (beat %.3f s)", Waited, Beat));
            return;
        }
        if (Fight->bSceneCompleted)
        {
            // Allows two frames and a millisecond either way: at 60 fps about 0.034 s, so for a 5
            // s beat 5.03 s passes and 5.05 s fails.
            const bool bOnTime = std::abs(Waited - Beat) <= 2.0f * DeltaSeconds + 1e-3f;
            Finish(bOnTime, Printf("scene completed %.3f s after the false victory (beat %.3f s)", Waited, Beat));
        }
        return;
    }

    // Stay in striking distance: walk toward her along the side view's x.
    const double Dx = Current->GetActorLocation().X - Player->GetActorLocation().X;
    // With the default 170 cm, a Dx of 300 holds D, -300 holds A, and 100 lets both go.
    const bool bFar = std::abs(Dx) > StrikeDistanceCm;
    Hold(EKeys::D, bFar && Dx > 0.0);
    Hold(EKeys::A, bFar && Dx < 0.0);

    // Parry each parryable blow a moment before it lands.
    if (Current->IsAttacking())
    {
        const int32 Next = Current->GetNextHitIndex();
        if (Next >= 0 && Next < int32(Current->CurrentAttack.Hits.size()))
        {
            const FAttackHit& Hit = Current->CurrentAttack.Hits[Next];
            const float ToHit = Current->GetSecondsToHit(Next);
            // The attack serial and hit index together name one blow, so it is parried once
            // although several frames may fall inside the 0.05 s window.
            const bool bNew = ParriedSerial != Current->AttackSerial || ParriedHit != Next;
            if (Hit.Parryable && !Hit.Feint && bNew && ToHit >= 0.0f && ToHit <= 0.05f)
            {
                ParriedSerial = Current->AttackSerial;
                ParriedHit = Next;
                ++Parries;
                Press(EKeys::F);
                return;
            }
        }
    }

    // Strike while she is open.
    if (Current->State == EBossState::Staggered && !bFar && Now >= NextSwingTime)
    {
        // Swings are at least 0.2 s apart, which also leaves time for the last tap's key-up.
        NextSwingTime = Now + 0.2f;
        ++Swings;
        Press(EKeys::J);
    }
}
