/*
 * Pictures the boss at twelve yaws 30 degrees apart, first with the legs in, then with them out,
 * then with a static model in her place. Tick works as a small state machine: it waits for the
 * player and the boss, sets the scene up once, then alternates between a shot and a turn.
 * ShotIndex counts within a series and StepStart times the waits, while bLegsOut and Model tell
 * which series is running, so a change of series has to reset the first two as well.
 */
#include "SelfTests/MorvekTurnaroundActor.h"

#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSprite.h"
#include "Figures/MorvekBossVisual.h"
#include "Player/MorvekPlayerCharacter.h"
#include "SelfTests/FindFightBoss.h"
#include "SelfTests/MorvekSelfTestRun.h"

#include "Assets/LoadObject.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/StaticMeshActor.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(AMorvekTurnaroundActor, CLASS_None) {}

AMorvekTurnaroundActor::AMorvekTurnaroundActor()
{
    PrimaryActorTick.bCanEverTick = true;
}

// Index 1 gives the angle 030 and index 11 gives 330; the zero padding keeps a series in turning
// order when sorted by name.
FString AMorvekTurnaroundActor::ShotName(const FString& Series, int32 Index)
{
    return Printf("%s_%03d", Series.c_str(), Index * 30);
}

void AMorvekTurnaroundActor::Turn(AMorvekBoss& Boss, double Yaw)
{
    if (AStaticMeshActor* M = Model.Get())
        M->SetActorRotation(FRotator(0.0, Yaw, 0.0));
    else
        Boss.SetActorRotation(FRotator(0.0, Yaw, 0.0));
}

void AMorvekTurnaroundActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (!World || Shots.bFinished)
        return;
    AMorvekBoss* Boss = FindFightBoss(this);
    const float Now = float(World->GetTimeSeconds());
    if (!Player || !Boss || Now < 6.0f)
    {
        Run.SetWaiting(Printf("the start: %s, %s and 6 s of play", Player ? "the player" : "no player character yet",
                              Boss ? "the boss" : "no boss yet"));
        return;
    }
    if (!bSetUp)
    {
        bSetUp = true;
        Boss->bAutoAttack = Boss->bHopAround = Boss->bChasePlayer = Boss->bSpeaks = false;
        // With her actor tick off, code in her Tick cannot change the yaw that Turn sets between
        // two shots.
        Boss->SetActorTickEnabled(false);
        if (UMorvekBossVisual* Visual = Boss->FindComponentByClass<UMorvekBossVisual>())
            Visual->SideViewTurnDegrees = 0.0f;
        // The side view draws her as a sprite, which never turns: the turn is her figure's.
        if (UMorvekBossSprite* Sprite = Boss->FindComponentByClass<UMorvekBossSprite>())
            Sprite->bShowFigure = true;
        const FVector B = Boss->GetActorLocation();
        Player->SetActorHiddenInGame(true);
        Player->PlaceAt(FVector(B.X - 260.0, B.Y, B.Z), 1.0f);
        if (APlayerController* PC = Player->GetController<APlayerController>())
            Player->DisableInput(PC);
        StepStart = Now;
        ShotIndex = 0;
        Turn(*Boss, 180.0);
        return;
    }
    const FString Series = Model.Get() ? "firstmodel" : (bLegsOut ? "legs" : "nolegs");
    Run.SetWaiting(Printf("turnaround %s, shot %d", Series.c_str(), ShotIndex));
    // Shot 0 of a series waits 2.5 s because the subject has just been changed; the others wait
    // 0.6 s after a turn. The short wait also runs once after the twelfth shot, before the series
    // is switched.
    if (Now - StepStart < (ShotIndex == 0 ? 2.5f : 0.6f))
        return;
    if (ShotIndex < ShotsPerSeries)
    {
        Shots.Take("Turnaround/" + ShotName(Series, ShotIndex) + ".png", false);
        ++ShotIndex;
        StepStart = Now;
        // The index has already moved on, so after shot 0 the yaw becomes 1 * 30 + 180 = 210,
        // ready for the next picture.
        if (ShotIndex < ShotsPerSeries)
            Turn(*Boss, ShotIndex * 30.0 + 180.0);
        return;
    }
    if (Series == "nolegs")
    {
        Boss->SetLegsOut(true);
        bLegsOut = true;
        Turn(*Boss, 180.0);
        ShotIndex = 0;
        StepStart = Now;
        return;
    }
    if (Series == "legs")
    {
        UStaticMesh* Mesh = LoadObject<UStaticMesh>(nullptr, ModelPath);
        AStaticMeshActor* Actor = Mesh ? World->SpawnActor<AStaticMeshActor>(FVector::ZeroVector, FRotator::ZeroRotator) : nullptr;
        // A model that fails to load or spawn ends the run here, with two series pictured.
        if (!Actor)
        {
            Shots.Finish("Turnaround/shots.txt");
            return;
        }
        const FMeshBounds Bounds = Mesh->GetBounds();
        // Scales the mesh to a height of 760 cm: a half height of 95 gives 760 / 190 = 4. The
        // floor of 1 keeps a flat mesh from dividing by zero.
        const double Scale = 760.0 / std::max(2.0 * Bounds.BoxExtent.Z, 1.0);
        const FVector B = Boss->GetActorLocation();
        UStaticMeshComponent* Component = Actor->GetStaticMeshComponent();
        Component->SetMobility(EComponentMobility::Movable);
        Component->SetStaticMesh(Mesh);
        Actor->SetActorScale3D(FVector(Scale, Scale, Scale));
        Actor->SetActorEnableCollision(false);
        // Puts the lowest point of the mesh at her feet: with its bottom at -10 and a scale of 4,
        // the actor's origin goes 40 cm above GetFeetZ.
        Actor->SetActorLocationAndRotation(FVector(B.X, B.Y, Boss->GetFeetZ() - (Bounds.Origin.Z - Bounds.BoxExtent.Z) * Scale),
                                           FRotator(0.0, 180.0, 0.0));
        Boss->SetGiantShown(true);
        Model = Actor;
        ShotIndex = 0;
        StepStart = Now;
        return;
    }
    Shots.Finish("Turnaround/shots.txt");
}
