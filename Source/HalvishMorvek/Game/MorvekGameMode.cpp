/*
 * Decides what a new world holds: a scene made by a scene builder class, the gray-box room, or the
 * map as it stands. InitGame makes that choice and leaves a start in GrayboxStart, which
 * ChoosePlayerStart later hands to the player. It may also clear DefaultPawnClass, so it has to
 * run before any player is spawned. StartPlay then runs the hooks that other code has registered.
 */
#include "Game/MorvekGameMode.h"

#include "Boss/MorvekBoss.h"
#include "Game/MorvekHUD.h"
#include "Player/CutSeam.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Scenes/MorvekSceneBuilder.h"

#include "Assets/ConstructorHelpers.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Core/CommandLine.h"
#include "Core/ConfigCache.h"
#include "Core/ConfigFile.h"
#include "Core/Paths.h"
#include "Core/Parse.h"
#include "Core/TravelOptions.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/DirectionalLight.h"
#include "Framework/Components/DirectionalLightComponent.h"
#include "Framework/Components/SkyAtmosphere.h"
#include "Framework/Components/SkyLight.h"
#include "Framework/Components/SkyLightComponent.h"
#include "Framework/Components/StaticMeshActor.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/GameEngine.h"
#include "Framework/EngineGlobals.h"
#include "Framework/PlayerStart.h"
#include "Framework/World.h"

namespace
{
// Centre is the middle of the box and Size its full edge lengths, not half extents: the floor,
// centred at z = -50 and 100 high, has its top at z = 0.
struct FGrayboxBox
{
    FVector Centre;
    FVector Size;
    FLinearColor Colour;
};

// The gray-box test room, in cm.
const FGrayboxBox GrayboxBoxes[] = {
    {{0, -500, -50}, {9000, 5000, 100}, {0.22f, 0.22f, 0.26f, 1.f}},    // floor
    {{0, -3000, 700}, {9000, 100, 1400}, {0.14f, 0.13f, 0.20f, 1.f}},   // back wall
    {{-4500, -500, 700}, {100, 5000, 1400}, {0.14f, 0.13f, 0.20f, 1.f}}, // left wall
    {{4500, -500, 700}, {100, 5000, 1400}, {0.14f, 0.13f, 0.20f, 1.f}},  // right wall
    {{-1900, 0, 80}, {350, 400, 40}, {0.45f, 0.35f, 0.60f, 1.f}},       // low step
    {{-1450, 0, 180}, {350, 400, 40}, {0.45f, 0.35f, 0.60f, 1.f}},      // high step
    {{500, 0, 300}, {120, 700, 600}, {0.5f, 0.2f, 0.2f, 1.f}},          // red block
};

// Spawns with these parameters are not refused or moved because of an overlap, which matters here
// as the room's walls and floor touch each other.
FActorSpawnParameters AlwaysSpawn()
{
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    return Params;
}
}

AMorvekGameMode::AMorvekGameMode()
{
    // The finders are static, so the assets are looked up once, at the first construction.
    static ConstructorHelpers::FObjectFinder<UStaticMesh> Cube(TEXT("/Engine/BasicShapes/Cube.Cube"));
    static ConstructorHelpers::FObjectFinder<UMaterialInterface> Material(
        TEXT("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial"));
    CubeMesh = Cube.Object;
    ShapeMaterial = Material.Object;
    DefaultPawnClass = AMorvekPlayerCharacter::StaticClass();
    HUDClass = AMorvekHUD::StaticClass();

    // The player's Game.ini (under Saved) wins over the shipped Config/DefaultGame.ini.
    if (!FConfigCache::Get().GetString(ConfigSection, "DefaultScene", DefaultScene, "Game"))
    {
        FConfigFile Shipped;
        if (Shipped.Read(FPaths::Combine(FPaths::ProjectDir(), "Config/DefaultGame.ini")))
            Shipped.GetString(ConfigSection, "DefaultScene", DefaultScene);
    }
}

void AMorvekGameMode::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
    Super::InitGame(MapName, Options, ErrorMessage);

    FString SceneName = FTravelOptions::ParseOption(Options, "Scene");
    const bool bGrayboxOption = FTravelOptions::HasOption(Options, "Graybox");
    // DefaultScene applies only when the options name neither a scene nor the gray-box room; a
    // Scene option is tried even if Graybox is given too.
    if (SceneName.empty() && !bGrayboxOption)
        SceneName = DefaultScene;

    // A name that no builder answers, or whose spawn fails, falls through to the gray-box checks
    // below.
    if (!SceneName.empty() && !Str::EqualsIgnoreCase(SceneName, "Graybox") && SpawnSceneByName(SceneName))
        return;

    if (!bBuildGrayboxRoom)
        return;
    // Looked up before the room is built, because BuildGrayboxRoom adds a player start itself.
    const bool bWorldHasStart = TActorIterator<APlayerStart>(GetWorld()) ? true : false;
    // A map with its own start is left as it is unless its name or the options ask for the room.
    // The map that TravelToScene opens has Graybox in its name, so a scene that cannot be built
    // ends in this room there.
    if (Str::Contains(MapName, "Graybox", true) || bGrayboxOption || !bWorldHasStart)
        BuildGrayboxRoom();
}

bool AMorvekGameMode::SpawnSceneByName(const FString& SceneName)
{
    UWorld* World = GetWorld();
    if (!World)
        return false;
    for (UClass* Class : GetDerivedClasses(AMorvekSceneBuilder::StaticClass()))
    {
        // The scene name is read from the class default object, so no builder has to be spawned
        // just to be asked.
        const AMorvekSceneBuilder* Default = Class->GetDefaultObject<AMorvekSceneBuilder>();
        if (!Default || !Str::EqualsIgnoreCase(Default->GetSceneName().ToString(), SceneName))
            continue;

        // The first class that answers decides, even if its spawn fails.
        ActiveScene = World->SpawnActor<AMorvekSceneBuilder>(Class, FTransform::Identity, AlwaysSpawn());
        if (!ActiveScene)
            return false;
        const FTransform Start = ActiveScene->BuildScene();
        PlayerStartLocation = Start.GetLocation();
        // Only rotation and location are passed on; any scale in the builder's transform is
        // dropped.
        GrayboxStart = SpawnPlayerStart(FTransform(Start.GetRotation(), Start.GetLocation()));
        // With no pawn class the game mode has nothing to spawn for the player, which leaves the
        // view to the scene.
        if (!ActiveScene->WantsPlayerPawn())
            DefaultPawnClass = nullptr;
        return true;
    }
    return false;
}

AActor* AMorvekGameMode::SpawnPlayerStart(const FTransform& Transform)
{
    UWorld* World = GetWorld();
    return World ? World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), Transform, AlwaysSpawn()) : nullptr;
}

void AMorvekGameMode::BuildGrayboxRoom()
{
    UWorld* World = GetWorld();
    if (!World)
        return;

    for (const FGrayboxBox& Box : GrayboxBoxes)
    {
        // The engine cube is 100 cm along each edge, so size / 100 is the scale: the floor's 9000
        // by 5000 by 100 becomes 90 by 50 by 1.
        const FTransform Transform(FQuat::Identity, Box.Centre, Box.Size / 100.0);
        AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>(AStaticMeshActor::StaticClass(), Transform, AlwaysSpawn());
        if (!Actor)
            continue;
        UStaticMeshComponent* Mesh = Actor->GetStaticMeshComponent();
        Mesh->SetMobility(EComponentMobility::Movable);
        Mesh->SetStaticMesh(CubeMesh);
        Mesh->SetMaterial(0, ShapeMaterial);
        // Each box gets its own material instance; setting the colour on the shared material would
        // tint all of them alike.
        if (UMaterialInstanceDynamic* Instance = Mesh->CreateDynamicMaterialInstance(0))
            Instance->SetVectorParameterValue("Color", Box.Colour);
    }

    Seam = World->SpawnActor<ACutSeam>(FVector(100, 0, 130), FRotator::ZeroRotator, AlwaysSpawn());

    FActorSpawnParameters Deferred = AlwaysSpawn();
    // Construction waits for FinishSpawning, so the attack list and the other fields set below are
    // in place when the boss is constructed. Both bosses use these parameters, and each needs its
    // own FinishSpawning call with the transform it was spawned at.
    Deferred.bDeferConstruction = true;
    // A yaw of 180 degrees turns her to face along -X, and the scale of 0.7 makes her smaller than
    // the room's boss, who keeps full size.
    const FTransform DummyAt(FRotator(0, 180, 0).Quaternion(), FVector(-900, 0, 105), FVector(0.7));
    ParryDummy = World->SpawnActor<AMorvekBoss>(AMorvekBoss::StaticClass(), DummyAt, Deferred);
    if (AMorvekBoss* Dummy = ParryDummy)
    {
        // A small harmless boss that repeats one overhead blow, for parry practice.
        Dummy->bHarmless = true;
        Dummy->AttackIDs = {TEXT("morvek_axe_overhead")};
        Dummy->AggroRange = 2500.0f;   // she swings as soon as the player comes into the room
        Dummy->FinishSpawning(DummyAt);
    }
    const FTransform BossAt(FRotator(0, 180, 0).Quaternion(), FVector(2200, 0, 150));
    Boss = World->SpawnActor<AMorvekBoss>(AMorvekBoss::StaticClass(), BossAt, Deferred);
    if (AMorvekBoss* RoomBoss = Boss)
    {
        // The room is for the core rules of defence: she keeps to her two plain axe blows, which
        // can be parried and guarded from the front. The arena's floats, thrown weapons, time holds
        // and umbrella rows need the fight they were made for.
        RoomBoss->AttackIDs = {TEXT("morvek_axe_overhead"), TEXT("morvek_shell_sweep")};
        RoomBoss->FinishSpawning(BossAt);
    }

    // The identity rotation makes the player start out facing along +X.
    GrayboxStart = SpawnPlayerStart(FTransform(FQuat::Identity, PlayerStartLocation));

    if (ADirectionalLight* Sun = World->SpawnActor<ADirectionalLight>(FVector(0, 0, 2000), FRotator(-45, -110, 0), AlwaysSpawn()))
    {
        UDirectionalLightComponent* Light = Sun->GetComponent();
        // Movable lights work without baked lighting, which a room spawned at run time does not
        // have.
        Light->SetMobility(EComponentMobility::Movable);
        Light->SetIntensity(5.f);
        Light->SetAtmosphereSunLight(true);
    }
    World->SpawnActor<ASkyAtmosphere>(FVector::ZeroVector, FRotator::ZeroRotator, AlwaysSpawn());
    if (ASkyLight* Sky = World->SpawnActor<ASkyLight>(FVector::ZeroVector, FRotator::ZeroRotator, AlwaysSpawn()))
        Sky->GetLightComponent()->SetMobility(EComponentMobility::Movable);
}

AActor* AMorvekGameMode::ChoosePlayerStart(AController* Player)
{
    // Despite its name, GrayboxStart also holds the start of a built scene. When neither was made,
    // the base class chooses among the map's own starts.
    if (AActor* Start = GrayboxStart)
        return Start;
    return Super::ChoosePlayerStart(Player);
}

void AMorvekGameMode::StartPlay()
{
    Super::StartPlay();
    // The flag belongs to the engine, not to this world, so the messages stay off after a travel
    // as well.
    if (!FParse::Param(FCommandLine::Get(), "MorvekDebug") && GEngine)
        GEngine->bEnableOnScreenDebugMessages = false;
    // The hooks run after Super::StartPlay, so they must not be relied on for anything the base
    // class needs while it starts play.
    if (UWorld* World = GetWorld())
        StartPlayHooks().Run(*World);
}

FWorldHookList& AMorvekGameMode::StartPlayHooks()
{
    // A function-local static exists from the first call on, so hooks can be added before any game
    // mode is made, and the list is kept from one world to the next.
    static FWorldHookList Hooks;
    return Hooks;
}

MORVEK_IMPLEMENT_CLASS(AMorvekGameMode, CLASS_None)
{
    MORVEK_PROPERTY(bBuildGrayboxRoom);
    MORVEK_PROPERTY(DefaultScene);
    MORVEK_PROPERTY(CubeMesh);
    MORVEK_PROPERTY(ShapeMaterial);
    MORVEK_PROPERTY(Boss);
    MORVEK_PROPERTY(ParryDummy);
    MORVEK_PROPERTY(Seam);
    MORVEK_PROPERTY(GrayboxStart);
    MORVEK_PROPERTY(ActiveScene);
}
