/*
 * Brings the local player into a world. SpawnLocalPlayer makes the controller and hands it to
 * PostLogin, which sets its HUD and calls RestartPlayer to choose a start, spawn a pawn there and
 * possess it. A missing player start or pawn class does not stop this; only a missing world or
 * controller does. StartPlay separately passes BeginPlay on to the world's actors.
 */
#include "Framework/GameModeBase.h"

#include "Framework/ActorIterator.h"
#include "Framework/FrameworkLog.h"
#include "Framework/HUD.h"
#include "Framework/Pawn.h"
#include "Framework/PlayerController.h"
#include "Framework/PlayerStart.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(AGameModeBase, CLASS_None)
{
    MORVEK_PROPERTY(OptionsString);
}

AGameModeBase::AGameModeBase()
{
    PlayerControllerClass = APlayerController::StaticClass();
    HUDClass = AHUD::StaticClass();
}

void AGameModeBase::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
    (void)MapName;
    (void)ErrorMessage;
    OptionsString = Options;
}

void AGameModeBase::StartPlay()
{
    if (UWorld* World = GetWorld())
        World->DispatchBeginPlayToActors();
}

AActor* AGameModeBase::ChoosePlayerStart(AController* Player)
{
    (void)Player;
    // The body returns on its first pass, so the first start the iterator yields serves whichever
    // player asks.
    for (APlayerStart* Start : TActorRange<APlayerStart>(GetWorld()))
        return Start;
    return nullptr;
}

// ---- The player ---------------------------------------------------------------------------------

APlayerController* AGameModeBase::SpawnLocalPlayer()
{
    UWorld* World = GetWorld();
    if (!World)
        return nullptr;
    UClass* ControllerClass = PlayerControllerClass ? PlayerControllerClass : APlayerController::StaticClass();
    if (!ControllerClass->IsChildOf(APlayerController::StaticClass()))
    {
        UE_LOG(LogFramework, Warning, "%s is not a player controller class; using the engine's",
               ControllerClass->GetCppName().c_str());
        ControllerClass = APlayerController::StaticClass();
    }
    // No transform is given here; RestartPlayer moves the controller to the start afterwards.
    APlayerController* PC = Cast<APlayerController>(World->SpawnActor(ControllerClass, static_cast<const FTransform*>(nullptr)));
    if (!PC)
    {
        UE_LOG(LogFramework, Error, "Cannot spawn the player controller %s", ControllerClass->GetCppName().c_str());
        return nullptr;
    }
    PostLogin(PC);
    return PC;
}

void AGameModeBase::PostLogin(APlayerController* NewPlayer)
{
    if (!NewPlayer)
        return;
    NewPlayer->ClientSetHUD(HUDClass);
    RestartPlayer(NewPlayer);
}

UClass* AGameModeBase::GetDefaultPawnClassForController(AController* InController) const
{
    (void)InController;
    // No pawn class is a valid choice and stays silent, whereas a class that is not a pawn is
    // reported; both leave the player without a pawn.
    if (!DefaultPawnClass)
        return nullptr;
    if (!DefaultPawnClass->IsChildOf(APawn::StaticClass()))
    {
        UE_LOG(LogFramework, Warning, "DefaultPawnClass %s is not a pawn class", DefaultPawnClass->GetCppName().c_str());
        return nullptr;
    }
    return DefaultPawnClass;
}

APawn* AGameModeBase::SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform)
{
    UWorld* World = GetWorld();
    UClass* PawnClass = GetDefaultPawnClassForController(NewPlayer);
    if (!World || !PawnClass)
        return nullptr;
    FActorSpawnParameters Params;
    Params.Instigator = nullptr;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    return Cast<APawn>(World->SpawnActor(PawnClass, &SpawnTransform, Params));
}

void AGameModeBase::RestartPlayer(AController* NewPlayer)
{
    if (!IsValid(NewPlayer) || NewPlayer->IsActorBeingDestroyed())
        return;
    // Used when there is no player start: the player appears at the world origin with yaw 0.
    FVector StartLocation = FVector::ZeroVector;
    FRotator StartRotation(0.0, 0.0, 0.0);
    if (AActor* Start = ChoosePlayerStart(NewPlayer))
    {
        StartLocation = Start->GetActorLocation();
        StartRotation = Start->GetActorRotation();
    }
    // The pawn stands upright facing the start's yaw; the view may keep the start's pitch.
    const FRotator PawnRotation(0.0, StartRotation.Yaw, 0.0);
    // The controller is moved even if no pawn can be spawned. For a start with pitch -20, yaw 90
    // and roll 5, controller and pawn get (0, 90, 0) and the control rotation below becomes (-20,
    // 90, 0), so the roll is dropped.
    NewPlayer->SetActorLocationAndRotation(StartLocation, PawnRotation);
    if (APawn* NewPawn = SpawnDefaultPawnAtTransform(NewPlayer, FTransform(PawnRotation, StartLocation)))
        NewPlayer->Possess(NewPawn);
    // Set last, so the start's view direction replaces any control rotation that possession may
    // have set.
    NewPlayer->SetControlRotation(FRotator(StartRotation.Pitch, StartRotation.Yaw, 0.0));
}
