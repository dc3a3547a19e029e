/*
 * Photographs the flip from 3D to the side view from several starting positions and logs where
 * player, boss and camera stood in each picture. Tick is a small state machine: CaseIndex picks
 * the set-up, CaseStartSeconds tells whether it has been placed, FlipSeconds whether its flip has
 * begun, and ShotIndex which picture is next. A negative time means that step has not happened
 * yet. After the last set-up the log is written, the shared self-test run is concluded and the
 * exit requested.
 */
#include "SelfTests/MorvekFlipShotsActor.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSupperStage.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekFlipShots);

MORVEK_IMPLEMENT_CLASS(AMorvekFlipShotsActor, CLASS_None)
{
}

AMorvekFlipShotsActor::AMorvekFlipShotsActor()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.TickGroup = TG_PostUpdateWork;
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

const std::vector<FMorvekFlipShotsSetup>& AMorvekFlipShotsActor::GetSetups()
{
    // In each row the second and fourth numbers match and the third is the first plus 520, as from
    // -600 to -80, so the spacing stays equal and only the place changes.
    static const std::vector<FMorvekFlipShotsSetup> Setups = {
        {"a_far_side", -600.0, -950.0, -80.0, -950.0},
        {"b_camera_side", -400.0, 750.0, 120.0, 750.0},
        {"c_lane_end_far", -2100.0, -500.0, -1580.0, -500.0},
        {"d_on_lane", -600.0, 0.0, -80.0, 0.0},
    };
    return Setups;
}

const std::vector<float>& AMorvekFlipShotsActor::GetShotTimes()
{
    // Seconds after the accepted flip, in rising order: Tick waits for one entry at a time, so a
    // smaller value after a larger one would be taken late.
    static const std::vector<float> Times = {0.2f, 0.5f, 0.8f, 1.05f, 1.6f, 3.0f};
    return Times;
}

FString AMorvekFlipShotsActor::MakeFileName(const char* Setup, float ShotSeconds)
{
    // Rounding matters because 1.05f is slightly below 1.05 and plain truncation would give 1049;
    // "a_far_side" becomes a_far_side_1050.png. The padding keeps names in time order when sorted.
    return Printf("%s_%04d.png", Setup, int32(std::lround(double(ShotSeconds) * 1000.0)));
}

FString AMorvekFlipShotsActor::GetFolder()
{
    return FPaths::Combine(FPaths::ProjectSavedDir(), "FlipShots");
}

void AMorvekFlipShotsActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    if (!World)
        return;
    const float Now = float(World->GetTimeSeconds());
    // The clock starts at the first tick, which also makes the folder before any picture is asked
    // for.
    if (StartSeconds < 0.0f)
    {
        StartSeconds = Now;
        IFileManager::Get().MakeDirectory(GetFolder(), true);
    }
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    AMorvekBoss* Boss = nullptr;
    for (AMorvekBoss* B : TActorRange<AMorvekBoss>(World))
    {
        Boss = B;
        break;
    }
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // She holds her attacks all through: a row with a stage of its own (her supper) carries both
    // fighters to its room and back, and a set-up that moved them meanwhile would leave the
    // stage's view over the arena, a picture no player sees.
    if (Boss)
        Boss->bAutoAttack = false;
    // Besides the opening 6 s, this pauses the tour whenever a fighter is absent; the case fields
    // stay as they are and the tour goes on from there.
    if (Now < StartSeconds + 6.0f || !Player || !Boss || !Player->Reality)
    {
        Run.SetWaiting(!Boss ? "waiting for the boss" : !Player ? "waiting for the player" : "waiting 6 s before the first set-up");
        return;
    }

    const std::vector<FMorvekFlipShotsSetup>& Setups = GetSetups();
    // Reached one tick after the last picture. Switching the tick off keeps the log and the exit
    // request from being repeated while the program closes.
    if (CaseIndex >= int32(Setups.size()))
    {
        const bool bWritten = FFileHelper::SaveStringArrayToFile(Lines, FPaths::Combine(GetFolder(), "flipshots.txt"));
        if (!bWritten)
            UE_LOG(LogMorvekFlipShots, Error, "FlipShots: cannot write flipshots.txt");
        UE_LOG(LogMorvekFlipShots, Display, "FlipShots: %d pictures", int32(Lines.size()));
        Run.Conclude(bWritten, 0);
        Run.RequestExit();
        SetActorTickEnabled(false);
        return;
    }
    const FMorvekFlipShotsSetup& Setup = Setups[size_t(CaseIndex)];
    Run.SetWaiting(Printf("set-up %s, picture %d", Setup.Name, ShotIndex));
    URealityComponent* Reality = Player->Reality;
    if (CaseStartSeconds < 0.0f)
    {
        const bool bStaged = TActorRange<AMorvekBossSupperStage>(World).begin() != TActorRange<AMorvekBossSupperStage>(World).end();
        // Holding her attacks stops new ones only; one already running, or a supper stage still in
        // the world, must end before anyone is moved.
        if (Boss->GetState() != EBossState::Idle || bStaged)
        {
            Run.SetWaiting(Printf("set-up %s: waiting for her attack to end", Setup.Name));
            return;
        }
        CaseStartSeconds = Now;
        ShotIndex = 0;
        FlipSeconds = -1.0f;
        // Her own reality and flip settings are cleared, since this actor sets the mode itself,
        // and damage is turned off so the fight cannot end the tour.
        Boss->bForceReality = false;
        Boss->FlipEverySeconds = 0.0f;
        Boss->DamageScale = 0.0f;
        if (Player->Health)
            Player->Health->bCannotDie = true;
        Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
        // Both moves keep the current height and skip the sweep, so nothing between the old and
        // new place stops them.
        Player->SetActorLocation(FVector(Setup.PlayerX, Setup.PlayerY, Player->GetActorLocation().Z), false);
        // Yaw 180 turns her toward -X.
        Boss->SetActorLocationAndRotation(FVector(Setup.BossX, Setup.BossY, Boss->GetActorLocation().Z), FRotator(0.0, 180.0, 0.0), false);
        return;
    }
    if (FlipSeconds < 0.0f)
    {
        if (Now >= CaseStartSeconds + 1.2f && !Reality->bShifting)
        {
            // She may have drifted during the 1.2 s of settling, so she is put back just before
            // the flip.
            Boss->SetActorLocation(FVector(Setup.BossX, Setup.BossY, Boss->GetActorLocation().Z), false);
            // The picture clock starts only when the shift is accepted; a refused request is tried
            // again on the next tick.
            if (Reality->RequestShift(ERealityMode::Side2D))
                FlipSeconds = Now;
        }
        return;
    }
    const std::vector<float>& Times = GetShotTimes();
    // At most one picture is taken per tick. With the flip at 20.0 s, the 0.5 s picture comes on
    // the first tick at or after 20.5 s; its name holds the planned time and its log line the real
    // one.
    if (ShotIndex < int32(Times.size()) && Now - FlipSeconds >= Times[size_t(ShotIndex)])
    {
        const FString File = MakeFileName(Setup.Name, Times[size_t(ShotIndex)]);
        FMorvekSelfTestRun::RequestShot(FPaths::Combine(GetFolder(), File), true);
        const FVector P = Player->GetActorLocation();
        const FVector B = Boss->GetActorLocation();
        const APlayerController* Controller = World->GetFirstPlayerController<APlayerController>();
        const APlayerCameraManager* Camera = Controller ? Controller->GetPlayerCameraManager() : nullptr;
        const FVector C = Camera ? Camera->GetCameraLocation() : FVector::ZeroVector;
        Lines.push_back(Printf("%s t=%.2f mode=%s cut=%d playerY=%.0f bossY=%.0f playerX=%.0f bossX=%.0f playerZ=%.0f camera=%.0f,%.0f,%.0f holder=%s",
                               File.c_str(), Now - FlipSeconds, Reality->Mode == ERealityMode::Side2D ? "Side2D" : "3D", Reality->bShifting ? 1 : 0,
                               P.Y, B.Y, P.X, B.X, P.Z, C.X, C.Y, C.Z, Player->GetHolder() ? Player->GetHolder()->GetName().c_str() : "none"));
        ++ShotIndex;
    }
    if (ShotIndex >= int32(Times.size()))
    {
        // Clearing the start time makes the next tick place the next set-up, which resets
        // ShotIndex and FlipSeconds itself.
        ++CaseIndex;
        CaseStartSeconds = -1.0f;
    }
}
