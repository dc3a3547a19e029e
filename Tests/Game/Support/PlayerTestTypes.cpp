/*
 * Builds the player character's test world and tears it down again, and moves its clock in fixed
 * steps. The profile table, its console variable, the key state and the Saved folder are
 * process-wide, so the constructor sets them up before the world begins play and the destructor
 * puts them back or clears them. A test calls SpawnPlayer, changes keys or adds boxes, then uses
 * Tick or RunFor, which latch input before each world step. FeetZ and SpawnPlayer share the same
 * 88 cm offset between the actor's centre and its feet.
 */
#include "Support/PlayerTestTypes.h"

#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Framework/GameInstance.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/PlayerController.h"
#include "Input/InputRouter.h"
#include "Input/InputState.h"
#include "Flow/MorvekConsoleVariables.h"
#include "Player/MorvekMovementProfileTable.h"
#include "Physics/CollisionProfile.h"

#include <filesystem>
#include <unistd.h>

MORVEK_IMPLEMENT_CLASS(ATestBlockBox, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(ATestHittableBox, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(ATestDashBoss, CLASS_None) {}

ATestBlockBox::ATestBlockBox()
{
    Box = CreateDefaultSubobject<UBoxComponent>("Box");
    Box->InitBoxExtent(FVector(50.0, 50.0, 50.0));
    Box->SetCollisionProfileName(FCollisionProfile::BlockAll_ProfileName);
    SetRootComponent(Box);
}

ATestDashBoss::ATestDashBoss()
{
    Box = CreateDefaultSubobject<UBoxComponent>("Box");
    Box->InitBoxExtent(FVector(40.0, 40.0, 40.0));
    Box->SetCollisionObjectType(ECC_WorldDynamic);
    // Queries find the box, but it has no physics body and overlaps every channel, so a dash can
    // register it without being stopped by it.
    Box->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    Box->SetCollisionResponseToAllChannels(ECR_Overlap);
    SetRootComponent(Box);
    bAutoAttack = false;   // a target, never an attacker
    Capsule->SetCollisionEnabled(ECollisionEnabled::NoCollision);   // only the box is struck
}

// The character's own numbers: nothing the classic layer would change, the dash shares and the
// gravity scale of 1.58 kept.
const char* const FPlayerTestWorld::FixtureProfiles = R"({
  "profiles": {
    "Balanced": {"unit": "cm", "dashStartShare": 1.5, "dashEndShare": 0.6, "gravityUp": 1548.4, "gravityDown": 1548.4}
  }
})";

FMovementProfilesKept::FMovementProfilesKept()
    : Table(FMorvekMovementProfileTable::Get())
    , Profile(CVarMorvekMovementProfile->GetInt())
{
}

// The saved table is a full copy, so whatever a test read into the live one is overwritten whole.
FMovementProfilesKept::~FMovementProfilesKept()
{
    FMorvekMovementProfileTable::Get() = Table;
    CVarMorvekMovementProfile->Set(Profile, ECVF_SetByCode);
}

void FPlayerTestWorld::UseProfiles(const char* Text)
{
    FMorvekMovementProfileTable& Table = FMorvekMovementProfileTable::Get();
    Table.ReadFromText(Text);
    // Stamping the table with the shipped file's own time makes it look up to date, so a check for
    // a newer file does not replace Text.
    Table.LastTimeStamp = IFileManager::Get().GetTimeStamp(FMorvekMovementProfileTable::GetDefaultPath());
}

namespace
{
// Releases every key a previous test left down, and latches that.
void ResetKeys()
{
    FInputState& Keys = FInputRouter::Get().GetPlayerState();
    Keys.ReleaseAll();
    Keys.BeginFrame();
    // The second latch makes the release a frame old before the test's first step.
    Keys.BeginFrame();
}
}

// KeptProfiles is a member, so it has saved the table and the variable before this body replaces
// them.
FPlayerTestWorld::FPlayerTestWorld(double InStep, const char* Profiles, bool bGameInstance) : Step(InStep)
{
    ResetKeys();
    UseProfiles(Profiles ? Profiles : FixtureProfiles);
    CVarMorvekMovementProfile->Set(2, ECVF_SetByCode);
    if (bGameInstance)
    {
        // The process id keeps test processes running side by side out of each other's folder. The
        // path is set before Init, so the game instance's subsystems start with it.
        SavedDir = (std::filesystem::temp_directory_path() / ("MorvekPlayerTest_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(SavedDir);
        FPaths::SetSavedDir(SavedDir);
        GameInstance = NewObject<UGameInstance>();
        GameInstance->Init();
    }
    World = UWorld::CreateWorld(EWorldType::Game, GameInstance, FURL("/Game/Test/Maps/M_Player"));
    if (GameInstance)
        GameInstance->SetWorld(World);
    World->BeginPlay();
    // Centre -50 plus half height 50 puts the top at z = 0.
    Floor = AddBox(FVector(0.0, 0.0, -50.0), FVector(5000.0, 5000.0, 50.0));
}

FPlayerTestWorld::~FPlayerTestWorld()
{
    // World reads null when the test has already destroyed it, and then this step is skipped.
    if (World)
        World->DestroyWorld(EEndPlayReason::Quit, true);
    if (GameInstance)
    {
        GameInstance->SetWorld(nullptr);
        GameInstance->Shutdown();
        GameInstance->MarkAsGarbage();
    }
    CollectGarbage();
    ResetKeys();
    // The folder goes after the world and game instance have been shut down and collected. The
    // error code overload keeps a failed delete from throwing out of the destructor.
    if (!SavedDir.empty())
    {
        FPaths::SetSavedDir("");
        std::error_code Ignored;
        std::filesystem::remove_all(SavedDir, Ignored);
    }
}

void FPlayerTestWorld::Tick(int32 Frames)
{
    for (int32 I = 0; I < Frames; ++I)
    {
        // Key changes since the last frame count from this one, as the engine loop latches them.
        FInputRouter::Get().GetPlayerState().BeginFrame();
        World->Tick(float(Step));
        CollectGarbage();
    }
}

void FPlayerTestWorld::RunFor(double Seconds)
{
    // Rounds to the nearest frame, so a quotient just below a whole number does not lose one. At
    // 1/120 s, 0.1 s is 12 frames and 0.02 s (2.4) is 2.
    const int32 Frames = int32(std::floor(Seconds / Step + 0.5));
    Tick(Frames);
}

ATestBlockBox* FPlayerTestWorld::AddBox(const FVector& Center, const FVector& HalfExtent)
{
    ATestBlockBox* Box = World->SpawnActor<ATestBlockBox>(Center, FRotator());
    Box->Box->SetBoxExtent(HalfExtent);
    return Box;
}

AMorvekPlayerCharacter* FPlayerTestWorld::SpawnPlayer(const FVector& FeetLocation)
{
    Controller = World->SpawnActor<APlayerController>(FVector::ZeroVector, FRotator());
    // The extra 2 cm keeps the capsule clear of the floor at spawn: feet at 0 put the centre at z
    // = 90. FeetZ reads about 2 until the player has dropped, so let it settle before measuring
    // from the ground.
    Player = World->SpawnActor<AMorvekPlayerCharacter>(FeetLocation + FVector(0.0, 0.0, 88.0 + 2.0), FRotator());
    Controller->Possess(Player);
    Move = Player->GetCharacterMovement();
    return Player;
}

double FPlayerTestWorld::FeetZ() const
{
    return Player->GetActorLocation().Z - 88.0;
}
