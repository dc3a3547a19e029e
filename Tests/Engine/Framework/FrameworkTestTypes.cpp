/*
 * Keeps one process-wide log of "Who:What" strings, to which the test actors, components, game
 * mode and subsystems add as the engine calls them, so that a test can compare the order of those
 * calls. The objects also hold counters and snapshots of their own for checks on a single object.
 * FTestWorld wraps a game world around this: creating one empties the log, each tick is followed
 * by a garbage collection, and its destructor destroys the world.
 */
#include "FrameworkTestTypes.h"

#include "Framework/ActorIterator.h"

#include <algorithm>

namespace FrameworkTest
{
std::vector<FString>& Events()
{
    static std::vector<FString> List;
    return List;
}

void Record(const FString& Who, const char* What) { Events().push_back(Who + ":" + What); }

std::vector<FString> EventsOf(const char* What)
{
    // The colon is part of the suffix, so only whole event names match: "Play" does not find
    // "Actor:EndPlay".
    const FString Suffix = FString(":") + What;
    std::vector<FString> Out;
    // The length is checked first because the subtraction is unsigned and would wrap around for an
    // entry shorter than the suffix.
    for (const FString& E : Events())
        if (E.size() >= Suffix.size() && E.compare(E.size() - Suffix.size(), Suffix.size(), Suffix) == 0)
            Out.push_back(E.substr(0, E.size() - Suffix.size()));
    return Out;
}

// Read when a subsystem is about to be created, so it must be set before the engine or world
// starts. While it is off, worlds get none of the subsystems that log.
bool bTestSubsystemsEnabled = false;
bool bDependencyFirst = false;
}

using FrameworkTest::Record;

// ---- Components and actors ----------------------------------------------------------------------

MORVEK_IMPLEMENT_CLASS(UTestTickComponent, CLASS_None) {}

UTestTickComponent::UTestTickComponent() { PrimaryComponentTick.bCanEverTick = true; }

void UTestTickComponent::TickComponent(float DeltaTime, ELevelTick, FActorComponentTickFunction*)
{
    ++TickCount;
    LastDelta = DeltaTime;
    // Logged as "Owner.Component", which keeps a component's tick apart from the tick of its
    // actor.
    Record(GetOwner()->GetName() + "." + GetName(), "Tick");
}

void UTestTickComponent::BeginPlay()
{
    UActorComponent::BeginPlay();
    Record(GetName(), "BeginPlay");
}

void UTestTickComponent::EndPlay(const EEndPlayReason::Type Reason)
{
    ++EndPlayCount;
    UActorComponent::EndPlay(Reason);
}

MORVEK_IMPLEMENT_CLASS(ATestActor, CLASS_None)
{
    MORVEK_PROPERTY(Height);
}

ATestActor::ATestActor()
{
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    RootComponent = Root;
}

// Counts over all test actors and is not reset here, so compare it with a value taken beforehand.
int32 ATestActor::DestructorCount = 0;

ATestActor::~ATestActor() { ++DestructorCount; }

void ATestActor::Tick(float DeltaSeconds)
{
    ++TickCount;
    LastDelta = DeltaSeconds;
    SumDelta += DeltaSeconds;
    Record(GetName(), "Tick");
}

void ATestActor::BeginPlay()
{
    // The count, the snapshot and the log entry come before the base call, so they precede
    // whatever that call sets off.
    ++BeginPlayCount;
    SeenAtBeginPlay = Height;
    Record(GetName(), "BeginPlay");
    AActor::BeginPlay();
    // Spawns another actor in the middle of begin play, after this one has been logged. The cast
    // gives the null a type, which selects the overload taking a transform pointer.
    if (SpawnOnBeginPlay)
        GetWorld()->SpawnActor(SpawnOnBeginPlay, static_cast<const FTransform*>(nullptr));
}

void ATestActor::EndPlay(const EEndPlayReason::Type Reason)
{
    ++EndPlayCount;
    LastEndPlayReason = Reason;
    Record(GetName(), "EndPlay");
    AActor::EndPlay(Reason);
}

void ATestActor::OnConstruction(const FTransform& Transform)
{
    AActor::OnConstruction(Transform);
    // Together with SeenAtBeginPlay this shows which value Height had in each phase, so a test can
    // tell whether a value was set in time.
    SeenAtConstruction = Height;
    Record(GetName(), "Construction");
}

MORVEK_IMPLEMENT_CLASS(ATestTickActor, CLASS_None) {}

ATestTickActor::ATestTickActor()
{
    PrimaryActorTick.bCanEverTick = true;
    Comp = CreateDefaultSubobject<UTestTickComponent>("Comp");
}

MORVEK_IMPLEMENT_CLASS(ATestChildActor, CLASS_None) {}

MORVEK_IMPLEMENT_CLASS(ATestGameMode, CLASS_None) {}

void ATestGameMode::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
    AGameModeBase::InitGame(MapName, Options, ErrorMessage);
    SeenMap = MapName;
    SeenOptions = Options;
    Record("GameMode", "InitGame");
    // The scene is built here, before anything begins play.
    GetWorld()->SpawnActor<ATestActor>(FVector(1, 2, 3), FRotator(0, 0, 0));
}

void ATestGameMode::StartPlay()
{
    // Logged ahead of the base call, so the entry stands before anything that call starts.
    Record("GameMode", "StartPlay");
    AGameModeBase::StartPlay();
}

MORVEK_IMPLEMENT_CLASS(UTestSaveGame, CLASS_None)
{
    MORVEK_PROPERTY(Level);
    MORVEK_PROPERTY(PlayerName);
    MORVEK_PROPERTY(Times);
    MORVEK_PROPERTY(Counters);
}

// ---- Subsystems ---------------------------------------------------------------------------------

MORVEK_IMPLEMENT_CLASS(UTestGameInstanceSubsystemA, CLASS_None) {}

bool UTestGameInstanceSubsystemA::ShouldCreateSubsystem(UObject*) const { return FrameworkTest::bTestSubsystemsEnabled; }

void UTestGameInstanceSubsystemA::Initialize(FSubsystemCollectionBase& Collection)
{
    UGameInstanceSubsystem::Initialize(Collection);
    ++InitCount;
    Record("GISubsystemA", "Initialize");
}

void UTestGameInstanceSubsystemA::Deinitialize() { Record("GISubsystemA", "Deinitialize"); }

MORVEK_IMPLEMENT_CLASS(UTestGameInstanceSubsystemB, CLASS_None) {}

bool UTestGameInstanceSubsystemB::ShouldCreateSubsystem(UObject*) const { return FrameworkTest::bTestSubsystemsEnabled; }

void UTestGameInstanceSubsystemB::Initialize(FSubsystemCollectionBase& Collection)
{
    // Asking through the collection gets A initialized first, whichever of the two is reached
    // first. B logs only afterwards, so A's entry comes before B's.
    Dependency = Collection.InitializeDependency<UTestGameInstanceSubsystemA>();
    Record("GISubsystemB", "Initialize");
}

void UTestGameInstanceSubsystemB::Deinitialize() { Record("GISubsystemB", "Deinitialize"); }

MORVEK_IMPLEMENT_CLASS(UTestWorldSubsystem, CLASS_None) {}

bool UTestWorldSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    // The base class is still asked, so it can refuse a world even while the flag is on.
    return FrameworkTest::bTestSubsystemsEnabled && UTickableWorldSubsystem::ShouldCreateSubsystem(Outer);
}

void UTestWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    UTickableWorldSubsystem::Initialize(Collection);
    Record("WorldSubsystem", "Initialize");
}

void UTestWorldSubsystem::Deinitialize() { Record("WorldSubsystem", "Deinitialize"); }

void UTestWorldSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Record("WorldSubsystem", "OnWorldBeginPlay");
    // Counts the test actors that have already begun play at this moment; with the scene from
    // InitGame that is 1.
    ActorsBegunAtWorldBeginPlay = 0;
    for (ATestActor* A : TActorRange<ATestActor>(&InWorld))
        ActorsBegunAtWorldBeginPlay += A->HasActorBegunPlay() ? 1 : 0;
}

void UTestWorldSubsystem::Tick(float) { ++TickCount; }

MORVEK_IMPLEMENT_CLASS(UTestEditorOnlySubsystem, CLASS_None) {}

bool UTestEditorOnlySubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    // Refuses game worlds, so looking this subsystem up in one gives null.
    return WorldType == EWorldType::Editor;
}

// ---- FTestWorld ---------------------------------------------------------------------------------

FTestWorld::FTestWorld(bool bBeginPlay)
{
    // Cleared before the world is made, so the log also holds what happens during creation and
    // begin play.
    FrameworkTest::Events().clear();
    World = UWorld::CreateWorld(EWorldType::Game, nullptr, FURL("/Game/Test/Maps/M_Test"));
    if (bBeginPlay)
        World->BeginPlay();
}

FTestWorld::~FTestWorld()
{
    if (World)
        World->DestroyWorld(EEndPlayReason::Quit, true);
    // Collected right away, so the objects of this world do not linger into the next test.
    CollectGarbage();
}

void FTestWorld::Tick(int32 Frames, double Delta)
{
    for (int32 I = 0; I < Frames; ++I)
    {
        World->Tick(Delta);
        // Collecting after each frame, not once at the end, lets a test see destroyed objects
        // freed between frames.
        CollectGarbage();
    }
}
