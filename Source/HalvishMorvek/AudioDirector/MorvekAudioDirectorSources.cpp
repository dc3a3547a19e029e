/*
 * Fills plain view structs from live game objects, so the code that reads the views needs no game
 * types. The readings are independent lambdas that capture nothing and work only from the world
 * they are handed. Those that return a bool write to their output only after finding their source
 * object, so a false answer leaves the caller's view as it was.
 */
#include "AudioDirector/MorvekAudioDirectorSources.h"

#include "Boss/MorvekBoss.h"
#include "Cinematics/MorvekBreakoutScene.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Scenes/MorvekSceneBuilder.h"
#include "Scenes/MorvekSceneHost.h"

#include "Framework/Actor.h"
#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/GameplayStatics.h"
#include "Framework/World.h"

FMorvekAudioDirectorSources& FMorvekAudioDirectorSources::Get()
{
    // Built on the first call and shared from then on. The reference is mutable, so replacing one
    // function here changes what later callers of Get read.
    static FMorvekAudioDirectorSources Sources = MakeDefault();
    return Sources;
}

FMorvekAudioDirectorSources FMorvekAudioDirectorSources::MakeDefault()
{
    FMorvekAudioDirectorSources Sources;
    Sources.SceneName = [](UWorld& World, FString& OutSceneName)
    {
        const IMorvekSceneHost* Host = IMorvekSceneHost::Get(&World);
        if (!Host)
            return false;
        const AMorvekSceneBuilder* Scene = Host->GetActiveScene();
        // A host without an active scene still answers true, with the name "Graybox"; only a
        // missing host answers false.
        OutSceneName = Scene ? Scene->GetSceneName().ToString() : FString("Graybox");
        return true;
    };
    Sources.Player = [](UWorld& World, FMorvekAudioPlayerView& Out)
    {
        APlayerController* Controller = World.GetFirstPlayerController();
        // A pawn of another class counts as no player at all.
        AMorvekPlayerCharacter* Player = Controller ? Cast<AMorvekPlayerCharacter>(Controller->GetPawn()) : nullptr;
        if (!Player)
            return false;
        Out.Pawn = Player;
        Out.Controller = Controller;
        Out.Camera = Player->Camera.Get();
        Out.Reality = Player->Reality;
        // Without a combat component these five fields keep what the view held on entry, so a view
        // reused between frames would still show its old counts.
        if (const UCombatComponent* Combat = Player->Combat)
        {
            Out.SwingCount = Combat->SwingCount;
            Out.SwordHitCount = Combat->SwordHitCount;
            Out.LastOutcome = Combat->LastOutcome;
            Out.LastOutcomeTime = Combat->LastOutcomeTime;
            Out.LastOutcomeDamage = Combat->LastOutcomeDamage;
        }
        Out.bDashing = Player->IsDashing();
        const UCharacterMovementComponent* Movement = Player->GetCharacterMovement();
        // Without a movement component the player counts as standing still on the ground.
        Out.bOnGround = Movement ? Movement->IsMovingOnGround() : true;
        Out.Velocity = Movement ? Movement->Velocity : FVector::ZeroVector;
        Out.bDead = Player->IsDead();
        Out.Location = Player->GetActorLocation();
        Out.Facing = Player->GetFacingVector();
        return true;
    };
    Sources.Bosses = [](UWorld& World, std::vector<FMorvekAudioBossView>& Out)
    {
        // Views are appended and the vector is not cleared first, so the caller must pass an empty
        // one to get just this frame's bosses.
        for (AMorvekBoss* Boss : TActorRange<AMorvekBoss>(&World))
        {
            FMorvekAudioBossView View;
            View.Boss = Boss;
            // The cast goes by number, so a state added to one enumeration must take the same
            // place in the other.
            View.State = EMorvekBossSoundPhase(Boss->GetState());   // the two enumerations list the same states
            View.Health = Boss->HP;
            View.MaxHP = Boss->MaxHP;
            View.bHarmless = Boss->bHarmless;
            View.WindupSeconds = Boss->CurrentAttack.WindupSeconds;
            View.Location = Boss->GetActorLocation();
            Out.push_back(View);
        }
    };
    Sources.DinnerTable = [](UWorld& World) -> AActor*
    {
        std::vector<AActor*> Tables;
        UGameplayStatics::GetAllActorsWithTag(&World, FName("Void.DinnerTable"), Tables);
        return Tables.empty() ? nullptr : Tables.front();
    };
    Sources.Breakout = [](UWorld& World, FMorvekAudioBreakoutView& Out)
    {
        const AMorvekBreakoutScene* Scene = Cast<AMorvekBreakoutScene>(IMorvekSceneHost::FindActiveScene(&World));
        if (!Scene)
            return false;
        Out.Clock = Scene->Clock;
        Out.bSkipped = Scene->bSkipped;
        Out.TearSeconds = Scene->TearSeconds;
        Out.DissolveSeconds = Scene->DissolveSeconds;
        Out.BlackSeconds = Scene->BlackSeconds;
        return true;
    };
    return Sources;
}
