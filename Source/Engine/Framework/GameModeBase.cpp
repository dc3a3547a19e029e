#include "Framework/GameModeBase.h"

#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(AGameModeBase, CLASS_None)
{
    MORVEK_PROPERTY(OptionsString);
}

AGameModeBase::AGameModeBase() = default;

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
    return nullptr;
}
