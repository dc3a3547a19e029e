// The dream level's kinds, registered once at program start. The mirror reads nothing of its record.

#include "Dream/MorvekDreamActorRegistry.h"
#include "Dream/MorvekDreamBoulder.h"
#include "Dream/MorvekDreamCampfire.h"
#include "Dream/MorvekDreamChargerCrab.h"
#include "Dream/MorvekDreamCrab.h"
#include "Dream/MorvekDreamFallRock.h"
#include "Dream/MorvekDreamHealPickup.h"
#include "Dream/MorvekDreamLeafCrab.h"
#include "Dream/MorvekDreamMirror.h"
#include "Dream/MorvekDreamShells.h"
#include "Dream/MorvekDreamSpikedCrab.h"

#include "Framework/World.h"

namespace
{
// Spawns T deferred at the info's location, lets Read see the record, then finishes the spawn so
// BeginPlay sees the record's values.
template <class T, class ReadFn>
FMorvekDreamActorFactory MakeDreamFactory(ReadFn Read)
{
    // Read is captured by copy because the returned factory outlives this call: it stays in the
    // registry and runs once per spawn.
    return [Read](UWorld* World, const FMorvekDreamSpawnInfo& Info) -> AActor* {
        if (!World)
            return nullptr;
        const FTransform Transform(FRotator(0.0, 0.0, 0.0), Info.Location, FVector(1.0, 1.0, 1.0));
        // AlwaysSpawn places the actor even where it overlaps something, so a level object is not
        // lost because its spot is taken.
        T* Actor = World->SpawnActorDeferred<T>(T::StaticClass(), Transform, nullptr, nullptr,
                                                ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
        if (!Actor)
            return nullptr;
        // Read takes a reference, hence the null test before it. It must stay ahead of
        // FinishSpawning, or BeginPlay would run on default values.
        Read(*Actor, Info);
        Actor->FinishSpawning(Transform);
        return Actor;
    };
}

// For classes with an ApplyObjectRecord method. The call is resolved at compile time, so T needs
// no common base, and a class without the method fails to build.
template <class T>
FMorvekDreamActorFactory MakeEnemyFactory()
{
    return MakeDreamFactory<T>([](T& Actor, const FMorvekDreamSpawnInfo& Info) { Actor.ApplyObjectRecord(Info); });
}

// The same for classes whose method is called ReadRecord; it too is given the whole spawn info,
// location included.
template <class T>
FMorvekDreamActorFactory MakeRecordFactory()
{
    return MakeDreamFactory<T>([](T& Actor, const FMorvekDreamSpawnInfo& Info) { Actor.ReadRecord(Info); });
}

// For kinds that take nothing from their record: the empty reader leaves the actor with its own
// defaults, and fields in the record have no effect.
template <class T>
FMorvekDreamActorFactory MakePlainFactory()
{
    return MakeDreamFactory<T>([](T&, const FMorvekDreamSpawnInfo&) {});
}

// The constant exists for its initialiser, which runs the registrations; its value carries no
// information. A new kind needs its header included above and a line here, with the factory maker
// that fits its class. Using a name twice would replace the earlier factory.
const bool bDreamKindsRegistered = [] {
    FMorvekDreamActorRegistry::Register(FName("boulder"), MakeRecordFactory<AMorvekDreamBoulder>());
    FMorvekDreamActorRegistry::Register(FName("campfire"), MakePlainFactory<AMorvekDreamCampfire>());
    FMorvekDreamActorRegistry::Register(FName("charger"), MakeEnemyFactory<AMorvekDreamChargerCrab>());
    FMorvekDreamActorRegistry::Register(FName("crab"), MakeEnemyFactory<AMorvekDreamCrab>());
    FMorvekDreamActorRegistry::Register(FName("fallrock"), MakeRecordFactory<AMorvekDreamFallRock>());
    FMorvekDreamActorRegistry::Register(FName("flask"), MakePlainFactory<AMorvekDreamHealPickup>());
    FMorvekDreamActorRegistry::Register(FName("leafcrab"), MakeEnemyFactory<AMorvekDreamLeafCrab>());
    FMorvekDreamActorRegistry::Register(FName("mirror"), MakePlainFactory<AMorvekDreamMirror>());
    FMorvekDreamActorRegistry::Register(FName("shells"), MakeRecordFactory<AMorvekDreamShells>());
    FMorvekDreamActorRegistry::Register(FName("spiked"), MakeEnemyFactory<AMorvekDreamSpikedCrab>());
    return true;
}();
}
