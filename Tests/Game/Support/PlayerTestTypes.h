#pragma once
// A small world for the player character: a floor (top at z = 0), boxes for walls and ledges, a
// player controller possessing an AMorvekPlayerCharacter, fixed steps, and a fixture movement
// profile in place of the shipped one.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Framework/World.h"
#include "Boss/MorvekBoss.h"
#include "Player/MorvekMovementProfileTable.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/SwordHittable.h"

class APlayerController;
class UGameInstance;
class UBoxComponent;
class UCharacterMovementComponent;

// A blocking box (world static unless changed).
class ATestBlockBox : public AActor
{
    MORVEK_CLASS(ATestBlockBox, AActor)
public:
    ATestBlockBox();
    UBoxComponent* Box = nullptr;
};

// A blocking box that the sword can strike (never a wall to slide on).
class ATestHittableBox : public ATestBlockBox, public ISwordHittable
{
    MORVEK_CLASS(ATestHittableBox, ATestBlockBox)
public:
    void OnSwordHit(AActor* Striker, float Damage) override { ++Hits; (void)Striker; (void)Damage; }
    int32 Hits = 0;
};

// A boss the dash strike can pass through: an overlapping box of 40 cm each way.
class ATestDashBoss : public AMorvekBoss
{
    MORVEK_CLASS(ATestDashBoss, AMorvekBoss)
public:
    ATestDashBoss();
    void OnSwordHit(AActor* Striker, float Damage) override
    {
        ++Hits;
        TotalDamage += Damage;
        (void)Striker;
    }
    UBoxComponent* Box = nullptr;
    int32 Hits = 0;
    float TotalDamage = 0.0f;
};

// The process-wide movement profile table and the console variable that picks one, as they stood
// when it was made, put back when it goes: a fixture that swaps in its own profiles leaves the
// shipped ones to the next test.
class FMovementProfilesKept
{
public:
    FMovementProfilesKept();
    ~FMovementProfilesKept();
    FMovementProfilesKept(const FMovementProfilesKept&) = delete;
    FMovementProfilesKept& operator=(const FMovementProfilesKept&) = delete;

private:
    FMorvekMovementProfileTable Table;
    int32 Profile = 0;
};

class FPlayerTestWorld
{
public:
    // The fixture profile "Balanced" keeps the character's own defaults (unless Profiles is given:
    // the text of a profile file), and the console variable selects it.
    // bGameInstance: the world gets a game instance (and its subsystems, the visual slots among
    // them) with a Saved folder of its own.
    explicit FPlayerTestWorld(double InStep = 1.0 / 120.0, const char* Profiles = nullptr, bool bGameInstance = false);
    ~FPlayerTestWorld();

    UWorld* operator->() const { return World; }
    [[nodiscard]] float Now() const { return float(World->GetTimeSeconds()); }
    void Tick(int32 Frames = 1);
    void RunFor(double Seconds);
    // Ticks until Done() holds (at most Limit frames); the frames run, or -1.
    template <class F>
    int32 TickUntil(F Done, int32 Limit = 2000)
    {
        for (int32 I = 1; I <= Limit; ++I)
        {
            Tick();
            if (Done())
                return I;
        }
        return -1;
    }

    ATestBlockBox* AddBox(const FVector& Center, const FVector& HalfExtent);
    // The player with its feet at FeetLocation, possessed by a player controller.
    AMorvekPlayerCharacter* SpawnPlayer(const FVector& FeetLocation = FVector(0.0, 0.0, 0.0));
    [[nodiscard]] double FeetZ() const;

    // Replaces the process-wide profile table with Text (the shipped file is not read again).
    static void UseProfiles(const char* Text);
    static const char* const FixtureProfiles;

    FMovementProfilesKept KeptProfiles;   // first: restored after the world is gone
    TObjectPtr<UWorld> World;   // reads null once a test has destroyed the world
    UGameInstance* GameInstance = nullptr;
    FString SavedDir;
    double Step;
    ATestBlockBox* Floor = nullptr;
    APlayerController* Controller = nullptr;
    AMorvekPlayerCharacter* Player = nullptr;
    UCharacterMovementComponent* Move = nullptr;
};
