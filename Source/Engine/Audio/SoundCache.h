#pragma once
// Decoded sounds by file path, each file decoded once for the life of the cache. A file that
// failed to decode is remembered as failed and not read again, so a missing sound costs one
// warning rather than one per play. Game thread only.

#include "Audio/SoundData.h"
#include "Core/CoreTypes.h"

#include <memory>
#include <unordered_map>

class FSoundCache
{
public:
    // The decoded sound of Path, or null when it cannot be read or decoded. Paths are compared
    // exactly (the file system is case-sensitive).
    std::shared_ptr<const FSoundData> Load(const FString& Path);

    // True once Path has been asked for, whether it loaded or not.
    [[nodiscard]] bool Contains(const FString& Path) const { return Sounds.contains(Path); }
    [[nodiscard]] int32 Num() const { return int32(Sounds.size()); }
    // Forgets every entry; sounds still playing stay alive through their voices.
    void Clear() { Sounds.clear(); }

private:
    std::unordered_map<FString, std::shared_ptr<const FSoundData>> Sounds;
};
