#include "Object/Enum.h"

#include "Core/Log.h"
#include "Core/Strings.h"

#include <mutex>
#include <unordered_map>

namespace
{
std::unordered_map<FName, const UEnum*>& EnumRegistry()
{
    static std::unordered_map<FName, const UEnum*> Registry;
    return Registry;
}

std::mutex& EnumRegistryLock()
{
    static std::mutex Lock;
    return Lock;
}
}

UEnum::UEnum(const char* InName, const char* CommaSeparatedNames, std::initializer_list<int64> InValues)
    : Name(InName), Values(InValues)
{
    for (const FString& Entry : Str::Split(CommaSeparatedNames, ",", true))
        Names.emplace_back(Str::Trim(Entry));
    // A mismatch is only logged, so the lookups that pair both lists stop at the shorter one.
    if (Names.size() != Values.size())
        UE_LOG(LogEngine, Error, "Enum %s: %zu names for %zu values", InName, Names.size(), Values.size());
    std::lock_guard<std::mutex> Guard(EnumRegistryLock());
    EnumRegistry()[FName(Name)] = this;
}

int64 UEnum::GetValueByIndex(int32 Index) const
{
    return (Index >= 0 && size_t(Index) < Values.size()) ? Values[size_t(Index)] : INDEX_NONE;
}

FName UEnum::GetNameByIndex(int32 Index) const
{
    return (Index >= 0 && size_t(Index) < Names.size()) ? Names[size_t(Index)] : NAME_None;
}

// When two entries share a value, the first listed gives the name.
FString UEnum::GetNameStringByValue(int64 Value) const
{
    for (size_t I = 0; I < Values.size() && I < Names.size(); ++I)
        if (Values[I] == Value)
            return Names[I].ToString();
    return FString();
}

int64 UEnum::GetValueByName(std::string_view EntryName) const
{
    // For "EBossState::Windup" the part before the colons must match this enum's name, and
    // "Windup" is then looked up.
    const size_t Colons = EntryName.rfind("::");
    if (Colons != std::string_view::npos)
    {
        if (!Str::EqualsIgnoreCase(EntryName.substr(0, Colons), Name))
            return INDEX_NONE;
        EntryName = EntryName.substr(Colons + 2);
    }
    const FName Wanted = FName::Find(EntryName);
    if (Wanted.IsNone())
        return INDEX_NONE;
    for (size_t I = 0; I < Names.size() && I < Values.size(); ++I)
        if (Names[I] == Wanted)
            return Values[I];
    return INDEX_NONE;
}

bool UEnum::IsValidEnumValue(int64 Value) const
{
    for (int64 V : Values)
        if (V == Value)
            return true;
    return false;
}

// MORVEK_ENUM builds its UEnum inside StaticEnum, so an enumeration is found only after its
// StaticEnum has first run.
const UEnum* UEnum::FindEnum(std::string_view EnumName)
{
    std::lock_guard<std::mutex> Guard(EnumRegistryLock());
    auto It = EnumRegistry().find(FName::Find(EnumName));
    return It == EnumRegistry().end() ? nullptr : It->second;
}
