/*
 * Maps kind names to factory functions and spawns actors through them. Register fills the map and
 * Spawn looks up and calls the factory; SpawnAtPixel only converts the position and packs the
 * record before it hands over to Spawn.
 */
#include "Dream/MorvekDreamActorRegistry.h"

#include "Dream/MorvekDreamCoordinates.h"

#include "Core/Strings.h"

#include <cstdlib>

bool FMorvekDreamRecordKeyLess::operator()(const FString& A, const FString& B) const
{
    return Str::CompareIgnoreCase(A, B) < 0;
}

std::unordered_map<FName, FMorvekDreamActorFactory>& FMorvekDreamActorRegistry::Get()
{
    // Built on the first call, so a static initialiser in another source file can register kinds
    // whatever order the files are initialised in.
    static std::unordered_map<FName, FMorvekDreamActorFactory> Registry;
    return Registry;
}

void FMorvekDreamActorRegistry::Register(FName Kind, FMorvekDreamActorFactory Factory)
{
    Get()[Kind] = std::move(Factory);
}

bool FMorvekDreamActorRegistry::Contains(FName Kind)
{
    return Get().count(Kind) > 0;
}

AActor* FMorvekDreamActorRegistry::Spawn(UWorld* World, const FMorvekDreamSpawnInfo& Info)
{
    if (!World)
        return nullptr;
    const auto It = Get().find(Info.Kind);
    // Calling an empty std::function would throw, so an empty factory is treated like an unknown
    // kind.
    if (It == Get().end() || !It->second)
        return nullptr;
    return It->second(World, Info);
}

AActor* FMorvekDreamActorRegistry::SpawnAtPixel(UWorld* World, FName Kind, float X, float Y, const FMorvekDreamRecord& Record)
{
    FMorvekDreamSpawnInfo Info;
    Info.Kind = Kind;
    Info.Location = DreamPixelToWorld(X, Y, 0.0f);
    Info.Record = Record;
    return Spawn(World, Info);
}

FString FindRecordValue(const FMorvekDreamSpawnInfo& Info, const FString& Key, const FString& Default)
{
    const auto It = Info.Record.find(Key);
    return It == Info.Record.end() ? Default : It->second;
}

float ParseRecordNumber(const FString& Text)
{
    const FString T = Str::Trim(Text);
    char* End = nullptr;
    const double V = std::strtod(T.c_str(), &End);
    // strtod leaves End at the start when it reads no number: "12px" gives 12, "px" gives 0.
    return End == T.c_str() ? 0.0f : float(V);
}
