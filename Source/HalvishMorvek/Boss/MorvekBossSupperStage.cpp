/*
 * Carries a boss and a player into a separate dining room, runs a giant fork over the fight there,
 * and then puts both back. Begin records where they stood and what it will change before it moves
 * them, and End writes those values back. In between, Tick passes the boss's state and attack
 * clock to UpdateFork, which steers the fork through ForkX, ForkY and ForkTip and places the pivot
 * one fork length above the tip. The flags bBegun and bEnded let the stage run once, and EndPlay
 * calls End as well, so destroying the actor midway also restores everybody.
 */
#include "Boss/MorvekBossSupperStage.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekDiningRoom.h"
#include "Boss/MorvekSupper2D.h"
#include "Meshes/MorvekVisuals.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Controller.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekBossSupperStage, CLASS_None)
{
    MORVEK_PROPERTY(RoomLocation);
    MORVEK_PROPERTY(PlayerLaneX);
    MORVEK_PROPERTY(BossAhead);
    MORVEK_PROPERTY(ForkHoverHeight);
    MORVEK_PROPERTY(ForkReadyHeight);
    MORVEK_PROPERTY(ForkStabSeconds);
    MORVEK_PROPERTY(ForkStuckSeconds);
    MORVEK_PROPERTY(ForkLiftSeconds);
    MORVEK_PROPERTY(ForkFollowSpeed);
    MORVEK_PROPERTY(TableWarningScale);
    MORVEK_PROPERTY(FlashAmount);
    MORVEK_PROPERTY(FlashSeconds);
    MORVEK_PROPERTY(ForkPivot);
    MORVEK_PROPERTY(ForkMesh);
    MORVEK_PROPERTY(Room);
    MORVEK_PROPERTY(Supper2D);
}

namespace
{
const FLinearColor StageTint(1.0f, 0.93f, 0.8f, 1.0f);

// Moves From towards To by the share K, so 0 to 100 with K 0.25 gives 25. Within 0.0001 cm it
// returns To itself, which ends the endless approach.
double Ease(double From, double To, double K)
{
    return (To - From) * (To - From) < 1e-8 ? To : From + (To - From) * K;
}
}

AMorvekBossSupperStage::AMorvekBossSupperStage()
{
    PrimaryActorTick.bCanEverTick = true;
    ForkPivot = CreateDefaultSubobject<USceneComponent>("ForkPivot");
    SetRootComponent(ForkPivot);
    ForkMesh = CreateDefaultSubobject<UStaticMeshComponent>("ForkMesh");
    ForkMesh->SetupAttachment(ForkPivot);
    ForkMesh->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"), nullptr, LOAD_Quiet));
    if (UMaterialInterface* Material =
            LoadObject<UMaterialInterface>(nullptr, TEXT("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial"), nullptr, LOAD_Quiet))
        ForkMesh->SetMaterial(0, Material);
    // The engine cube is 100 cm wide with its origin in the middle. Scaled by 8 it is 800 long,
    // and hung 400 below the pivot it reaches from the pivot down to 800 beneath it, which matches
    // the fallback ForkLength.
    ForkMesh->SetRelativeLocation(FVector(0.0, 0.0, -400.0));
    ForkMesh->SetRelativeScale3D(FVector(0.6, 0.25, 8.0));
    ForkMesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    ForkMesh->SetGenerateOverlapEvents(false);
    ForkMesh->SetCastShadow(false);
}

void AMorvekBossSupperStage::PlayStartEffects()
{
    if (UMorvekPixelLook* Look = UMorvekPixelLook::Get(this))
        Look->Tint(StageTint, FlashAmount, FlashSeconds);
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
    {
        Audio->PlayCue(this, FName("reality_cut_start"));
        Audio->PlayCue(this, FName("reality_cut_commit"));
    }
}

// Runs after the boss has been moved, on the way in and on the way back, so that blows still to
// come are not held to a spot locked at the place she left. Blows that have already started keep
// their lock.
void AMorvekBossSupperStage::UnlockHitCentres(AMorvekBoss& InBoss) const
{
    for (FBossHitState& Hit : InBoss.HitStates)
        if (!Hit.bStarted)
            Hit.bAimLocked = false;
}

void AMorvekBossSupperStage::RemoveSoon()
{
    // Inside EndPlay the actor is already being removed, so no life span is set there.
    if (!bEnding)
        SetLifeSpan(0.1f);
}

void AMorvekBossSupperStage::Begin(AMorvekBoss* InBoss, AMorvekPlayerCharacter* InPlayer)
{
    UWorld* World = GetWorld();
    // bBegun is set after this check, so a call with a missing boss or player changes nothing and
    // a later call can still start the stage.
    if (bBegun || !InBoss || !InPlayer || !World)
        return;
    bBegun = true;
    Boss = InBoss;
    Player = InPlayer;
    SavedPlayerLocation = InPlayer->GetActorLocation();
    // Facing is reduced to a sign, and zero counts as positive: 0.3 and 0 give 1, -0.2 gives -1.
    SavedPlayerFacing = InPlayer->Facing >= 0.0f ? 1.0f : -1.0f;
    if (AController* Controller = InPlayer->GetController())
        SavedControlRotation = Controller->GetControlRotation();
    SavedBossTransform = InBoss->GetActorTransform();
    if (InPlayer->Camera)
        SavedPostProcess = InPlayer->Camera->PostProcessSettings;
    if (InPlayer->Reality)
    {
        SavedSidePivotHeight = InPlayer->Reality->SidePivotHeight;
        SavedSideNearClipMargin = InPlayer->Reality->SideNearClipMargin;
    }
    PlayStartEffects();

    Room = World->SpawnActor<AMorvekDiningRoom>(RoomLocation, FRotator::ZeroRotator);
    // Nobody has been moved yet, so bEnded is set directly. Calling End here would write
    // SavedFloorWarningScale to the boss before it has been read from her.
    if (!Room)
    {
        bEnded = true;
        RemoveSoon();
        return;
    }
    if (InPlayer->Camera)
    {
        InPlayer->Camera->PostProcessSettings.bOverride_AutoExposureMethod = true;
        InPlayer->Camera->PostProcessSettings.AutoExposureMethod = EAutoExposureMethod::Histogram;
    }
    InPlayer->PlaceAt(Room->GetLanePoint(PlayerLaneX, 100.0f), 1.0f);
    // Height of her origin above her feet, measured before the move, because the lane point takes
    // a height. With the defaults she lands at lane X -200, 300 ahead of the player, and yaw 180
    // turns her back towards him.
    const float BossHeight = float(InBoss->GetActorLocation().Z) - InBoss->GetFeetZ();
    InBoss->SetActorLocationAndRotation(Room->GetLanePoint(PlayerLaneX + BossAhead, BossHeight), FRotator(0.0, 180.0, 0.0));
    InBoss->SetGiantShown(true);
    SavedFloorWarningScale = InBoss->FloorWarningScale;
    InBoss->FloorWarningScale = TableWarningScale;
    UnlockHitCentres(*InBoss);

    bool bForkSlot = false;
    if (UMorvekVisuals* Visuals = UMorvekVisuals::Get(this))
        bForkSlot = Visuals->LoadSlotMesh(ForkMesh, FName("Boss.SupperFork"));
    if (bForkSlot && ForkMesh->GetStaticMesh())
    {
        FVector Min, Max;
        ForkMesh->GetLocalBounds(Min, Max);
        const FVector Half = (Max - Min) * 0.5;
        const FVector Scale = ForkMesh->GetRelativeScale3D();
        // Longest side of the bounds times the largest scale. A half size of 150 with scale 2
        // gives 2 * 2 * 150 = 600.
        ForkLength = std::max({Scale.X, Scale.Y, Scale.Z}) * 2.0 * std::max({Half.X, Half.Y, Half.Z});
    }
    else
    {
        if (UMaterialInstanceDynamic* Instance = ForkMesh->CreateDynamicMaterialInstance(0))
            Instance->SetVectorParameterValue("Color", FLinearColor(0.85f, 0.86f, 0.92f, 1.0f));
        ForkLength = 800.0;
    }
    const FVector At = InBoss->GetActorLocation();
    ForkX = At.X;
    ForkY = At.Y;
    // Starts at twice the hover height, 1300 above her feet by default, so the fork is first seen
    // coming down from above.
    ForkTip = InBoss->GetFeetZ() + 2.0 * ForkHoverHeight;
    ForkAim = FVector(ForkX, ForkY, InBoss->GetFeetZ());
    ForkPivot->SetWorldLocation(FVector(ForkX, ForkY, ForkTip + ForkLength));
    Supper2D = UMorvekSupper2D::Create(this);
}

void AMorvekBossSupperStage::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!bBegun || bEnded)
        return;
    AMorvekBoss* InBoss = Boss.Get();
    AMorvekPlayerCharacter* InPlayer = Player.Get();
    if (!InBoss || !InPlayer || InBoss->State == EBossState::Idle || InBoss->State == EBossState::Dead)
    {
        End();
        return;
    }
    UpdateFork(*InBoss, *InPlayer, DeltaSeconds);
    const UMorvekSupper2D* Flat = Supper2D;
    // Without a Supper2D object the fork stays visible. Drawn cards alone do not hide it; the lady
    // must be ready too.
    const bool bHide = Flat && (Flat->bRoomHidden || (Flat->bDrawCards && Flat->bLadyReady));
    ForkMesh->SetVisibility(!bHide);
}

void AMorvekBossSupperStage::UpdateFork(AMorvekBoss& InBoss, AMorvekPlayerCharacter& InPlayer, float Dt)
{
    const EBossState State = InBoss.State;
    // In the remaining states the fork keeps its last place.
    if (State != EBossState::Windup && State != EBossState::Active && State != EBossState::Recovery && State != EBossState::Staggered)
        return;
    const double F = InBoss.GetFeetZ();
    const float Clock = InBoss.AttackClock;
    const FVector Forward = InBoss.GetActorForwardVector();
    const FVector At = InBoss.GetActorLocation();
    // Recovery passes through with these defaults: the fork eases back to hover height above the
    // last ForkAim.
    bool bEase = true;
    double Wanted = ForkHoverHeight;

    if (State == EBossState::Staggered)
    {
        ForkAim = At + Forward * 60.0;
        ForkX = ForkAim.X;
        ForkY = ForkAim.Y;
        ForkTip = F;
        bEase = false;
    }
    else if (State == EBossState::Windup || State == EBossState::Active)
    {
        const FAttackTiming& Row = InBoss.CurrentAttack;
        FollowedHit = -1;
        // The loop does not stop at the first match, so the last blow in the row whose warning has
        // begun wins. With blows at 1.0 and 2.0 s and 0.6 s warnings, the fork follows the first
        // until 1.4 and then the second.
        for (size_t I = 0; I < Row.Hits.size(); ++I)
            if (!Str::EqualsIgnoreCase(Row.Hits[I].Motion, "None") && Clock >= Row.Hits[I].TimeSeconds - Row.Hits[I].TelegraphSeconds)
                FollowedHit = int32(I);
        if (FollowedHit < 0)
        {
            ForkAim = At + Forward * 150.0;
            Wanted = 1.5 * ForkHoverHeight;
        }
        else
        {
            const FAttackHit& Hit = Row.Hits[size_t(FollowedHit)];
            const float T = Hit.TimeSeconds;
            const float L = Hit.TelegraphSeconds;
            // Each followed blow has four phases. For a blow at 2.0 s with the default times, the
            // fork aims until 1.88, stabs until 2.0, stays stuck until 2.25 and has lifted by
            // 2.70.
            if (Clock < T - ForkStabSeconds)
            {
                FVector Aim = At;
                if (Str::EqualsIgnoreCase(Hit.Shape, "Circle"))
                {
                    const double Range = Hit.RangeCm > 0.0f ? Hit.RangeCm : InBoss.AttackRange;
                    FVector Offset = InPlayer.GetActorLocation() - At;
                    Offset.Z = 0.0;
                    // A circle follows the player across the floor but not beyond its reach; past
                    // that, the aim stays on the rim in his direction.
                    if (Offset.Size() > Range)
                        Offset = Offset.GetSafeNormal() * Range;
                    Aim = At + Offset;
                }
                else if (size_t(FollowedHit) < InBoss.HitStates.size())
                    Aim = InBoss.GetHitCenter(FollowedHit);
                ForkAim = FVector(Aim.X, Aim.Y, F);
                // A negative value tells the coming stab to record its own start height.
                StabStartHeight = -1.0;
                // Sinks from hover to ready height during the warning. For a blow at 2.0 s with a
                // 0.8 s warning that is 650 at 1.2, 485 at 1.54 and 320 at 1.88.
                Wanted = ForkHoverHeight +
                         (ForkReadyHeight - ForkHoverHeight) * std::clamp((Clock - (T - L)) / std::max(L - ForkStabSeconds, 0.0001f), 0.0f, 1.0f);
            }
            else if (Clock < T)
            {
                // Easing can leave the tip short of the ready height, so the stab starts from
                // where the tip really is and does not jump. ForkX and ForkY are left alone, which
                // makes it drop straight down.
                if (StabStartHeight < 0.0)
                    StabStartHeight = std::max(ForkTip - F, 0.0);
                ForkTip = F + (1.0 - (Clock - (T - ForkStabSeconds)) / std::max(ForkStabSeconds, 0.0001f)) * StabStartHeight;
                bEase = false;
            }
            else
            {
                // Zero or less while the fork is stuck. Halfway through the default lift, 0.225 s
                // later, the tip is at 325.
                const float After = Clock - T - ForkStuckSeconds;
                ForkTip = After <= 0.0f ? F : F + std::clamp(After / std::max(ForkLiftSeconds, 0.0001f), 0.0f, 1.0f) * ForkHoverHeight;
                bEase = false;
            }
        }
    }

    if (bEase)
    {
        if (ForkFollowSpeed > 0.0f)
        {
            // At speed 7 a frame of 0.016 s covers about 11% of the way. The clamp keeps a long
            // frame from overshooting.
            const double K = std::clamp(double(ForkFollowSpeed) * Dt, 0.0, 1.0);
            ForkX = Ease(ForkX, ForkAim.X, K);
            ForkY = Ease(ForkY, ForkAim.Y, K);
            ForkTip = Ease(ForkTip, F + Wanted, K);
        }
        else
        {
            ForkX = ForkAim.X;
            ForkY = ForkAim.Y;
            ForkTip = F + Wanted;
        }
    }
    ForkPivot->SetWorldLocation(FVector(ForkX, ForkY, ForkTip + ForkLength));
}

void AMorvekBossSupperStage::End()
{
    if (!bBegun || bEnded)
        return;
    // Set before anything is restored, so a second call, from EndPlay for example, returns at once
    // and cannot move anybody again.
    bEnded = true;
    PlayStartEffects();
    if (AMorvekBoss* InBoss = Boss.Get())
    {
        InBoss->SetActorTransform(SavedBossTransform);
        InBoss->SetGiantShown(false);
        InBoss->FloorWarningScale = SavedFloorWarningScale;
        UnlockHitCentres(*InBoss);
    }
    // The boss and the player are restored separately, so if one is gone the other is still put
    // back.
    if (AMorvekPlayerCharacter* InPlayer = Player.Get())
    {
        InPlayer->PlaceAt(SavedPlayerLocation, SavedPlayerFacing);
        if (AController* Controller = InPlayer->GetController())
            Controller->SetControlRotation(SavedControlRotation);
        if (InPlayer->Camera)
            InPlayer->Camera->PostProcessSettings = SavedPostProcess;
        if (InPlayer->Reality)
        {
            InPlayer->Reality->SidePivotHeight = SavedSidePivotHeight;
            InPlayer->Reality->SideNearClipMargin = SavedSideNearClipMargin;
        }
    }
    if (AMorvekDiningRoom* Current = Room)
        Current->Destroy();
    Room = nullptr;
    ForkMesh->SetVisibility(false);
    RemoveSoon();
}

void AMorvekBossSupperStage::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Must come before End, whose last step is RemoveSoon.
    bEnding = true;
    End();
    Super::EndPlay(EndPlayReason);
}
