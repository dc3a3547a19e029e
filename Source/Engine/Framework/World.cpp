/*
 * Runs a world from creation through play to teardown, and owns the actor list that the rest works
 * on. SpawnActor appends to that list, RemoveActor only nulls a slot, and CompactActorList closes
 * the gaps at the end of Tick, so index loops over the list stay valid while gameplay code spawns
 * and destroys actors. Tick advances the clocks first, then passes the same dilated delta to
 * hooks, tick groups and subsystems. Two flags steer the life cycle: bBegunPlay makes play start
 * once, and bIsTearingDown blocks spawning, ticking and a second teardown.
 */
#include "Framework/World.h"

#include "Framework/Components/DebugDrawList.h"
#include "Framework/FrameworkLog.h"
#include "Framework/GameInstance.h"
#include "Framework/GameModeBase.h"
#include "Framework/SceneComponent.h"
#include "Framework/TickableWorldSubsystem.h"
#include "Framework/WorldDelegates.h"
#include "Framework/WorldSettings.h"
#include "Framework/WorldSubsystem.h"
#include "Physics/CollisionScene.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(UWorld, CLASS_None) {}

// ---- FWorldClock --------------------------------------------------------------------------------

void FWorldClock::Advance(double Delta)
{
    // A changed step folds the time so far into Base, which must be read before Count and Step
    // change. At 1/60 for 90 frames the time is 90 / 60 = 1.5; a step of 0.02 then starts from
    // Base 1.5 with Rate 50, giving 1.52 after one frame.
    if (Delta != Step)
    {
        Base = Get();
        Count = 0;
        Step = Delta;
        const double Inverse = Delta > 0.0 ? 1.0 / Delta : 0.0;
        const double Whole = std::round(Inverse);
        // The relative tolerance absorbs the rounding of 1 / Delta. A step of 0.03 gives 33.33,
        // which is not whole, so Rate stays 0 and Get multiplies by Step instead.
        Rate = (Whole >= 1.0 && std::fabs(Inverse - Whole) < 1e-9 * Whole) ? Whole : 0.0;
    }
    ++Count;
}

double FWorldClock::Get() const
{
    // Dividing by a whole rate gives the same value as frames / fps, exactly.
    return Rate > 0.0 ? Base + double(Count) / Rate : Base + double(Count) * Step;
}

// ---- Life ---------------------------------------------------------------------------------------

UWorld::UWorld()
    : CollisionScene(std::make_unique<FCollisionScene>()), DebugDrawList(std::make_unique<FDebugDrawList>()),
      Subsystems(UWorldSubsystem::StaticClass())
{
}

UWorld::~UWorld() = default;

UWorld* UWorld::CreateWorld(EWorldType::Type InWorldType, UGameInstance* OwningGameInstance, const FURL& InURL)
{
    // The game instance is stored only as the outer; GetGameInstance finds it again by walking the
    // outers.
    UWorld* World = NewObject<UWorld>(OwningGameInstance);
    if (!World)
        return nullptr;
    World->WorldType = InWorldType;
    World->URL = InURL;
    // The settings actor is spawned before the subsystems are initialized, so they can already
    // read it from the world.
    World->WorldSettings = World->SpawnActor<AWorldSettings>();
    World->Subsystems.Initialize(World);
    // PostInitialize is a separate pass, so it runs only after Initialize has returned for the
    // whole collection.
    for (USubsystem* S : World->Subsystems.GetSubsystems())
        static_cast<UWorldSubsystem*>(S)->PostInitialize();
    FWorldDelegates::OnPostWorldInitialization.Broadcast(World);
    return World;
}

UGameInstance* UWorld::GetGameInstance() const { return GetTypedOuter<UGameInstance>(); }

void UWorld::InitializeActorsForPlay(UClass* GameModeClass)
{
    // Only the first game mode counts: a later call changes nothing once one is set.
    if (GameMode || !GameModeClass)
        return;
    if (!GameModeClass->IsChildOf(AGameModeBase::StaticClass()))
    {
        UE_LOG(LogFramework, Error, "%s is not a game mode class", GameModeClass->GetCppName().c_str());
        return;
    }
    FActorSpawnParameters Params;
    GameMode = Cast<AGameModeBase>(SpawnActor(GameModeClass, static_cast<const FTransform*>(nullptr), Params));
    if (AGameModeBase* Mode = GameMode.Get())
    {
        FString Error;
        Mode->InitGame(GetMapName(), URL.Options, Error);
        // An error text from InitGame is only logged; the player is still spawned and play can
        // begin.
        if (!Error.empty())
            UE_LOG(LogFramework, Warning, "InitGame: %s", Error.c_str());
        // The player joins once the scene is built and before play begins.
        if (IsGameWorld() && !Mode->IsActorBeingDestroyed())
            Mode->SpawnLocalPlayer();
    }
}

void UWorld::BeginPlay()
{
    if (bBegunPlay || bIsTearingDown)
        return;
    // When StartPlay has already begun the actors, bBegunPlay is set and the dispatch below
    // returns at once. The subsystems hear of play only after the actors have begun.
    if (AGameModeBase* Mode = GameMode.Get())
        Mode->StartPlay();
    // Also when there is no game mode, or it skipped the base StartPlay.
    DispatchBeginPlayToActors();
    for (USubsystem* S : Subsystems.GetSubsystems())
        static_cast<UWorldSubsystem*>(S)->OnWorldBeginPlay(*this);
    FWorldDelegates::OnWorldBeginPlay.Broadcast(this);
}

void UWorld::DispatchBeginPlayToActors()
{
    // The flag is set after the loop, so HasBegunPlay is still false inside the actors' BeginPlay.
    // Actors not yet initialized are passed over.
    if (bBegunPlay)
        return;
    // Index loop: actors spawned by a BeginPlay land at the end and are begun in turn.
    for (size_t I = 0; I < Actors.size(); ++I)
        if (AActor* A = Actors[I].Get(); A && A->IsActorInitialized())
            A->DispatchBeginPlay();
    bBegunPlay = true;
}

void UWorld::DestroyWorld(EEndPlayReason::Type Reason, bool bSessionEnded)
{
    if (bIsTearingDown)
        return;
    // Set before any callback runs, so an EndPlay handler can neither spawn an actor nor start the
    // teardown again.
    bIsTearingDown = true;
    for (size_t I = 0; I < Actors.size(); ++I)
        if (AActor* A = Actors[I].Get())
            A->RouteEndPlay(Reason);
    // A second pass, so that every actor receives EndPlay before this loop unregisters any
    // components. Subsystems are deinitialized later still and can be used from EndPlay.
    for (size_t I = 0; I < Actors.size(); ++I)
        if (AActor* A = Actors[I].Get())
            A->UnregisterAllComponents();
    Subsystems.Deinitialize();
    FWorldDelegates::OnWorldCleanup.Broadcast(this, bSessionEnded, true);
    TimerManager.ClearAll();
    OnProcessPlayerInput.Clear();
    OnUpdateCameras.Clear();
    // The game instance may already point at another world, which must not be cleared.
    if (UGameInstance* GameInstance = GetGameInstance(); GameInstance && GameInstance->GetWorld() == this)
        GameInstance->SetWorld(nullptr);
    MarkAsGarbage();
}

// ---- Tick ---------------------------------------------------------------------------------------

void UWorld::Tick(double DeltaSeconds)
{
    if (bIsTearingDown)
        return;
    bIsTicking = true;
    ++FrameNumber;
    // Read once per frame: a dilation changed during the frame takes effect on the next one. With
    // 0.5 and a delta of 1/60, the game clock steps by 1/120.
    const float Dilation = WorldSettings ? WorldSettings->GetEffectiveTimeDilation() : 1.0f;
    DeltaRealTimeSeconds = float(DeltaSeconds);
    DeltaTimeSeconds = float(DeltaSeconds * Dilation);
    RealClock.Advance(DeltaSeconds);
    RealTimeSeconds = RealClock.Get();
    UnpausedClock.Advance(double(DeltaSeconds) * Dilation);
    UnpausedTimeSeconds = UnpausedClock.Get();
    // A paused frame leaves GameClock's count alone, so game time resumes without a jump.
    // DeltaTimeSeconds is not zeroed while paused.
    if (!bPaused)
    {
        GameClock.Advance(double(DeltaSeconds) * Dilation);
        TimeSeconds = GameClock.Get();
    }
    // Timers set by input or tick functions later in this frame count from this frame's time, not
    // the last one's.
    TimerManager.SetTime(TimeSeconds);
    DebugDrawList->Tick(DeltaTimeSeconds);

    OnProcessPlayerInput.Broadcast(DeltaTimeSeconds);

    TickTaskManager.StartFrame(DeltaTimeSeconds, bPaused);
    TickTaskManager.RunTickGroup(TG_PrePhysics);
    TickTaskManager.RunTickGroup(TG_DuringPhysics);
    TickTaskManager.RunTickGroup(TG_PostPhysics);
    UpdateOverlaps();

    // The flag is read again here, so a pause set earlier in the same frame already holds the
    // timers back, although the game clock has advanced.
    if (!bPaused)
        TimerManager.Tick(TimeSeconds);

    for (USubsystem* S : Subsystems.GetSubsystems())
        if (UTickableWorldSubsystem* T = Cast<UTickableWorldSubsystem>(S))
            if (T->IsTickable() && (!bPaused || T->IsTickableWhenPaused()))
                T->Tick(DeltaTimeSeconds);

    OnUpdateCameras.Broadcast(DeltaTimeSeconds);

    TickTaskManager.RunTickGroup(TG_PostUpdateWork);
    TickTaskManager.EndFrame();
    bIsTicking = false;
    // Compaction waits until the frame's loops and callbacks are done, because it shifts list
    // indices.
    CompactActorList();
}

// ---- Spawning -----------------------------------------------------------------------------------

AActor* UWorld::SpawnActor(UClass* Class, const FVector* Location, const FRotator* Rotation, const FActorSpawnParameters& SpawnParameters)
{
    // A null location or rotation leaves that part of the default transform unchanged.
    FTransform Transform;
    if (Location)
        Transform.SetLocation(*Location);
    if (Rotation)
        Transform.SetRotation(Rotation->Quaternion());
    return SpawnActor(Class, &Transform, SpawnParameters);
}

AActor* UWorld::SpawnActor(UClass* Class, const FTransform* Transform, const FActorSpawnParameters& SpawnParameters)
{
    if (!Class || !Class->IsChildOf(AActor::StaticClass()) || Class->IsAbstract())
    {
        UE_LOG(LogFramework, Warning, "SpawnActor: %s is not a concrete actor class", Class ? Class->GetCppName().c_str() : "null");
        return nullptr;
    }
    if (bIsTearingDown)
    {
        UE_LOG(LogFramework, Warning, "SpawnActor: %s while its world is torn down", Class->GetCppName().c_str());
        return nullptr;
    }
    // Actors already being destroyed do not count here, because FindActorByName skips them.
    if (!SpawnParameters.Name.IsNone() && FindActorByName(SpawnParameters.Name))
    {
        UE_LOG(LogFramework, Error, "SpawnActor: the name %s is taken", SpawnParameters.Name.ToString().c_str());
        return nullptr;
    }
    AActor* Actor = NewObject<AActor>(this, Class, SpawnParameters.Name);
    if (!Actor)
        return nullptr;
    // The slot number lets RemoveActor find the entry without a search; it must equal the position
    // the push below gives.
    Actor->WorldListIndex = int32(Actors.size());
    Actor->CreationTime = TimeSeconds;
    Actors.push_back(Actor);
    // Owner and instigator are set before components register and construction finishes, so both
    // steps can rely on them.
    Actor->SetOwner(SpawnParameters.Owner);
    Actor->SetInstigator(SpawnParameters.Instigator);

    const FTransform SpawnTransform = Transform ? *Transform : FTransform();
    if (USceneComponent* Root = Actor->GetRootComponent())
    {
        // The root's own scale is saved before it is overwritten, then multiplied by the spawn
        // scale: a root built at 2 and spawned at 3 ends at 6.
        Actor->RootConstructionScale = Root->GetRelativeScale3D();
        Root->SetWorldTransform(FTransform(SpawnTransform.GetRotation(), SpawnTransform.GetLocation(),
                                           Actor->RootConstructionScale * SpawnTransform.GetScale3D()));
    }
    Actor->RegisterAllComponents();
    // A deferred actor is returned listed and with its components registered, but the caller must
    // still call FinishSpawning.
    if (!SpawnParameters.bDeferConstruction)
        Actor->FinishSpawning(SpawnTransform, true);
    return Actor;
}

// ---- Actors -------------------------------------------------------------------------------------

int32 UWorld::GetNumActors() const
{
    int32 N = 0;
    for (const TObjectPtr<AActor>& A : Actors)
        if (AActor* Live = A.Get(); Live && !Live->IsActorBeingDestroyed())
            ++N;
    return N;
}

AActor* UWorld::FindActorByName(FName ActorName) const
{
    for (const TObjectPtr<AActor>& A : Actors)
        if (AActor* Live = A.Get(); Live && !Live->IsActorBeingDestroyed() && Live->GetFName() == ActorName)
            return Live;
    return nullptr;
}

void UWorld::RemoveActor(AActor* Actor)
{
    const int32 Index = Actor ? Actor->WorldListIndex : INDEX_NONE;
    // The slot must still point to this actor, so a second removal or a stale index cannot null
    // another actor's entry.
    if (Index >= 0 && size_t(Index) < Actors.size() && Actors[size_t(Index)].PointsTo(Actor))
    {
        Actors[size_t(Index)] = nullptr;
        ++NumNullActors;
        Actor->WorldListIndex = INDEX_NONE;
    }
    // Called for any actor; one that is not a player controller simply matches no entry.
    RemovePlayerController(Actor);
}

void UWorld::CompactActorList()
{
    // The counter covers only RemoveActor, so the scan also looks for pointers that went null by
    // themselves.
    if (NumNullActors == 0 && std::all_of(Actors.begin(), Actors.end(), [](const TObjectPtr<AActor>& A) { return A.Get(); }))
        return;
    std::erase_if(Actors, [](const TObjectPtr<AActor>& A) { return !A.Get(); });
    // Erasing moves later actors down: in A, null, C the index of C goes from 2 to 1, and
    // RemoveActor relies on the stored value.
    for (size_t I = 0; I < Actors.size(); ++I)
        Actors[I].Get()->WorldListIndex = int32(I);
    NumNullActors = 0;
}

void UWorld::AddPlayerController(AActor* Controller)
{
    // Adding a controller twice keeps its first position, which decides who is the first player
    // controller.
    if (IsValid(Controller) && std::find(PlayerControllers.begin(), PlayerControllers.end(), Controller) == PlayerControllers.end())
        PlayerControllers.push_back(Controller);
}

void UWorld::RemovePlayerController(AActor* Controller)
{
    // Entries that have gone null are swept out along with the given controller.
    std::erase_if(PlayerControllers, [Controller](const TObjectPtr<AActor>& C) { return !C || C.Get() == Controller; });
}

AActor* UWorld::GetFirstPlayerControllerActor() const
{
    for (const TObjectPtr<AActor>& C : PlayerControllers)
        if (AActor* Live = C.Get(); Live && !Live->IsActorBeingDestroyed())
            return Live;
    return nullptr;
}

std::vector<AActor*> UWorld::GetPlayerControllers() const
{
    // The result is a separate list, so a caller may add or remove controllers while looping over
    // it.
    std::vector<AActor*> Out;
    for (const TObjectPtr<AActor>& C : PlayerControllers)
        if (AActor* Live = C.Get(); Live && !Live->IsActorBeingDestroyed())
            Out.push_back(Live);
    return Out;
}
