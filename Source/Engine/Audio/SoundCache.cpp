/*
 * Answers from the map, decoding through FSoundDecoder only on a miss.
 */
#include "Audio/SoundCache.h"

#include "Audio/SoundDecoder.h"

std::shared_ptr<const FSoundData> FSoundCache::Load(const FString& Path)
{
    if (auto It = Sounds.find(Path); It != Sounds.end())
        return It->second;
    auto Sound = std::make_shared<FSoundData>();
    std::shared_ptr<const FSoundData> Result;
    if (FSoundDecoder::LoadFromFile(Path, *Sound))
        Result = std::move(Sound);
    // Result is null after a failed decode; storing it makes the next find hit.
    Sounds.emplace(Path, Result);
    return Result;
}
