/*
 * Drives a boss fight by polling each frame instead of waiting for spawn events. Tick looks for a
 * boss and hands it to BeginFight, which copies the fight settings onto it, resets it and listens
 * for its defeat. OnBossDefeated only stamps DefeatTime and fades loops; Tick later reads that
 * stamp to complete the scene. DefeatTime is therefore the shared state: negative means no defeat
 * yet, and BeginFight sets it back to -1. Boss and stage are held weakly, so each use checks that
 * they still exist.
 */
#include "Boss/MorvekBossFightSubsystem.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSupperStage.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Meshes/MorvekVisuals.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Scenes/MorvekSceneBuilder.h"
#include "Scenes/MorvekSceneHost.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/ActorIterator.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekBossFightSubsystem, CLASS_None)
{
    MORVEK_PROPERTY(Preloaded);
}

namespace
{
// Visual slots that BeginFight resolves up front. A name that resolves to nothing is skipped, so
// an entry may lack an asset.
const char* const PreloadSlots[] = {"Dining.Shell",         "Dining.Furniture",        "Dining.Tabletop",
                                    "Dining.Mother",        "Dining.Mother.Anim",      "Boss.SupperFork",
                                    "Boss.Giant.Mother",    "Boss.Giant.Mother.Anim",  "Boss.Giant.Mother.Weapon",
                                    "Boss.Giant.Mother.Stagger", "Boss.Giant.Mother.Stagger.Anim"};

// Null without a world or a player controller, or when the pawn is of another class; callers must
// check.
AMorvekPlayerCharacter* FirstPlayer(UWorld* World)
{
    const APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    return Controller ? Controller->GetPawn<AMorvekPlayerCharacter>() : nullptr;
}
}

UMorvekBossFightSubsystem* UMorvekBossFightSubsystem::Get(const UObject* WorldContext)
{
    return GetWorldSubsystem<UMorvekBossFightSubsystem>(WorldContext);
}

float UMorvekBossFightSubsystem::GetWorldTime() const
{
    const UWorld* World = GetWorld();
    return World ? float(World->GetTimeSeconds()) : 0.0f;
}

// False while the attack data or the active scene is not there yet, so Tick simply asks again next
// frame. The names are compared without regard to case.
bool UMorvekBossFightSubsystem::IsFightScene() const
{
    UWorld* World = GetWorld();
    UMorvekAttackData* Data = UMorvekAttackData::Get(World);
    const AMorvekSceneBuilder* Scene = IMorvekSceneHost::FindActiveScene(World);
    return Data && Scene && Str::EqualsIgnoreCase(Scene->GetSceneName().ToString(), Data->GetFightSettings().Scene);
}

void UMorvekBossFightSubsystem::Tick(float DeltaSeconds)
{
    (void)DeltaSeconds;
    UWorld* World = GetWorld();
    UMorvekAttackData* Data = UMorvekAttackData::Get(World);
    if (!World || !World->IsGameWorld() || !Data)
        return;

    // The flag is set only once a pawn was found, so a late spawn is still caught. After that
    // bManualCutEnabled is left alone here.
    if (!bPlayerPrepared && IsFightScene())
        if (AMorvekPlayerCharacter* Player = FirstPlayer(World))
        {
            Player->bManualCutEnabled = false;
            bPlayerPrepared = true;
        }

    // The DefeatTime test keeps a finished fight from starting again once the beaten boss is gone
    // and the weak pointer has gone stale.
    if (!Boss.IsValid() && DefeatTime < 0.0f && !FParse::Param(FCommandLine::Get(), "MorvekBossTest") && IsFightScene())
        for (AMorvekBoss* Candidate : TActorRange<AMorvekBoss>(World))
            if (!Candidate->bHarmless && Candidate->HasActorBegunPlay())
            {
                BeginFight(Candidate);
                break;
            }

    // AttackSerial tells one attack from the next, so an attack is handled once although it runs
    // over many frames.
    if (AMorvekBoss* Running = Boss.Get(); Running && Running->IsAttacking() && Running->AttackSerial != LastAttackSerial)
    {
        AMorvekBossSupperStage* Stage = SupperStage.Get();
        // While an earlier stage still runs the serial is not recorded, so this attack is looked
        // at again next frame.
        if (!Stage || Stage->HasEnded())
        {
            // Recorded before the checks below: an attack with another stage name, or one met by a
            // dead player, is passed over for good.
            LastAttackSerial = Running->AttackSerial;
            AMorvekPlayerCharacter* Player = FirstPlayer(World);
            if (Player && !Player->IsDead() && Str::EqualsIgnoreCase(Running->CurrentAttack.Stage, "Dining"))
            {
                FActorSpawnParameters Params;
                Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
                if (AMorvekBossSupperStage* NewStage = World->SpawnActor<AMorvekBossSupperStage>(AMorvekBossSupperStage::StaticClass(), FTransform::Identity, Params))
                {
                    SupperStage = NewStage;
                    NewStage->Begin(Running, Player);
                }
            }
        }
    }

    const FBossFightSettings& Fight = Data->GetFightSettings();
    // With FalseVictoryBeatSeconds at 3 and a defeat at world time 40, the scene completes in the
    // first tick at 43 or later.
    if (DefeatTime >= 0.0f && !bSceneCompleted && Fight.CompleteSceneAfterFalseVictory && GetWorldTime() - DefeatTime >= Fight.FalseVictoryBeatSeconds)
    {
        // Set before the call, so the scene is completed once per fight even if no flow subsystem
        // is found.
        bSceneCompleted = true;
        UE_LOG(LogMorvekBoss, Log, "The fight is over: the scene completes");
        if (UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(World))
            Flow->CompleteScene();
    }
}

// Drops the old fight first: its stage is ended and its defeat binding removed, so an earlier boss
// can't end the new fight. With a null boss or no attack data it stops there, leaving no defeat
// bound.
void UMorvekBossFightSubsystem::BeginFight(AMorvekBoss* NewBoss)
{
    if (AMorvekBossSupperStage* Stage = SupperStage.Get(); Stage && !Stage->HasEnded())
        Stage->End();
    if (AMorvekBoss* Previous = Boss.Get(); Previous && DefeatBinding.IsValid())
        Previous->OnDefeated.Remove(DefeatBinding);
    DefeatBinding = FDelegateHandle();
    Boss = NewBoss;
    DefeatTime = -1.0f;
    bSceneCompleted = false;

    UMorvekAttackData* Data = UMorvekAttackData::Get(GetWorld());
    if (!NewBoss || !Data)
        return;
    const FBossFightSettings S = Data->GetFightSettings();
    NewBoss->bUsePhaseDirector = S.UsePhaseDirector;
    NewBoss->bFalseVictoryEnding = S.FalseVictoryEnding;
    NewBoss->bChasePlayer = S.ChasePlayer;
    NewBoss->bHopAround = S.HopAround;
    // A radius of zero or less leaves the boss its own move centre and radius. Otherwise the
    // centre takes X and Y from the settings and its height from the boss's root.
    if (S.ArenaRadius > 0.0f)
    {
        const USceneComponent* Root = NewBoss->GetRootComponent();
        NewBoss->MoveCenter = FVector(S.ArenaCenterX, S.ArenaCenterY, Root ? Root->GetComponentLocation().Z : 0.0);
        NewBoss->MoveRadius = S.ArenaRadius;
        NewBoss->bUseSpawnAsMoveCenter = false;
    }
    // Only raises the range; a boss that already sees farther than 7000 keeps its value.
    NewBoss->AggroRange = FMath::Max(NewBoss->AggroRange, 7000.0f);
    NewBoss->bAutoAttack = true;
    NewBoss->FlipEverySeconds = 14.0f;
    NewBoss->DamageScale = 1.5f;
    // Zero or less means the boss keeps its own MaxHP; IdleSeconds below follows the same rule.
    if (S.BossMaxHP > 0.0f)
        NewBoss->MaxHP = S.BossMaxHP;
    NewBoss->GuaranteedAttackIDs = S.GuaranteedAttacks;
    if (S.IdleSeconds > 0.0f)
        NewBoss->IdleSeconds = S.IdleSeconds;
    // Comes after the settings above, so the reset runs with the new MaxHP and attack list in
    // place.
    NewBoss->ResetFight();
    DefeatBinding = NewBoss->OnDefeated.AddUObject(this, &UMorvekBossFightSubsystem::OnBossDefeated);
    UE_LOG(LogMorvekBoss, Log, "Fight begins: %.1f HP", NewBoss->MaxHP);

    // Filled by the first fight and reused by later ones; if nothing resolved, the list stays
    // empty and the next fight tries again.
    if (Preloaded.empty())
        if (UMorvekVisuals* Visuals = UMorvekVisuals::Get(GetWorld()))
            for (const char* Slot : PreloadSlots)
                if (UObject* Asset = Visuals->ResolveSlot(FName(Slot)))
                    Preloaded.push_back(Asset);
    if (!FParse::Param(FCommandLine::Get(), "MorvekNoPreload"))
        NewBoss->WarmGiantForms();
}

void UMorvekBossFightSubsystem::OnBossDefeated(AMorvekBoss* DefeatedBoss)
{
    (void)DefeatedBoss;
    // Stamped before the early return, so the scene can still complete when there is no audio to
    // fade.
    DefeatTime = GetWorldTime();
    UMorvekAttackData* Data = UMorvekAttackData::Get(GetWorld());
    UMorvekAudio* Audio = UMorvekAudio::Get(GetWorld());
    if (!Data || !Audio)
        return;
    const FBossFightSettings& Fight = Data->GetFightSettings();
    for (const FString& Loop : Fight.StopLoopsOnFalseVictory)
        Audio->StopLoop(FName(Loop), Fight.StopLoopFadeSeconds);
}

float UMorvekBossFightSubsystem::GetSecondsSinceBossDefeat() const
{
    return DefeatTime < 0.0f ? -1.0f : GetWorldTime() - DefeatTime;
}

AMorvekBossSupperStage* UMorvekBossFightSubsystem::GetSupperStage() const
{
    // A stage that has ended counts as none, even while its actor still exists.
    AMorvekBossSupperStage* Stage = SupperStage.Get();
    return Stage && !Stage->HasEnded() ? Stage : nullptr;
}
