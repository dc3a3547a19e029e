#pragma once
// FMorvekDreamActorRegistry: the one place that turns a dream level object record into an actor.
// Each kind ("crab", "boulder", ...) registers a factory once, from the static initialiser in
// MorvekDreamActorRegistryKinds.cpp; the Dream scene spawns every level object through Spawn. Kind names are
// FNames, so "Crab" finds "crab". Game thread only (registration runs before any world exists).

#include "CoreMinimal.h"
#include "Core/Math/Vector.h"

#include <functional>
#include <map>
#include <unordered_map>

class AActor;
class UWorld;

// Record keys compare without regard to case.
struct FMorvekDreamRecordKeyLess
{
    bool operator()(const FString& A, const FString& B) const;
};
using FMorvekDreamRecord = std::map<FString, FString, FMorvekDreamRecordKeyLess>;

struct FMorvekDreamSpawnInfo
{
    FName Kind;
    FVector Location = FVector::ZeroVector;   // world cm, where the actor's root goes
    FMorvekDreamRecord Record;                // every field of the object record, as text
};

using FMorvekDreamActorFactory = std::function<AActor*(UWorld*, const FMorvekDreamSpawnInfo&)>;

class FMorvekDreamActorRegistry
{
public:
    [[nodiscard]] static std::unordered_map<FName, FMorvekDreamActorFactory>& Get();
    // Adds the kind; a kind already present has its factory replaced.
    static void Register(FName Kind, FMorvekDreamActorFactory Factory);
    [[nodiscard]] static bool Contains(FName Kind);
    // Null for an unknown kind, a null world or an empty factory; else the factory's result.
    static AActor* Spawn(UWorld* World, const FMorvekDreamSpawnInfo& Info);
    // Spawns Kind at dream pixel (X, Y) on the level plane with a copy of Record.
    static AActor* SpawnAtPixel(UWorld* World, FName Kind, float X, float Y, const FMorvekDreamRecord& Record);
};

// The record's text for Key, or Default when it is missing.
[[nodiscard]] FString FindRecordValue(const FMorvekDreamSpawnInfo& Info, const FString& Key, const FString& Default = FString());
// A record number: the leading decimal number of the text, 0 when it does not begin with one.
[[nodiscard]] float ParseRecordNumber(const FString& Text);
