#pragma once
// UEnum: the value names of a reflected enumeration, listed once beside it:
//   enum class EBossState : uint8 { Idle, Windup, Active };
//   MORVEK_ENUM(EBossState, Idle, Windup, Active)
// Names are the short names ("Windup"); lookups accept the short or the qualified name
// ("EBossState::Windup") without regard to case.

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Object/ForEachMacro.h"
#include "Object/Property.h"

#include <initializer_list>
#include <string_view>
#include <vector>

class UEnum
{
public:
    UEnum(const char* InName, const char* CommaSeparatedNames, std::initializer_list<int64> InValues);

    [[nodiscard]] const FString& GetName() const { return Name; }
    [[nodiscard]] int32 NumEnums() const { return int32(Values.size()); }
    [[nodiscard]] int64 GetValueByIndex(int32 Index) const;
    [[nodiscard]] FName GetNameByIndex(int32 Index) const;
    // The short name of Value, or an empty string when no entry has it.
    [[nodiscard]] FString GetNameStringByValue(int64 Value) const;
    // INDEX_NONE when no entry matches.
    [[nodiscard]] int64 GetValueByName(std::string_view EntryName) const;
    [[nodiscard]] bool IsValidEnumValue(int64 Value) const;

    static const UEnum* FindEnum(std::string_view EnumName);

private:
    FString Name;
    std::vector<FName> Names;
    std::vector<int64> Values;
};

template <class E>
const UEnum* StaticEnum(); // defined for each enumeration by MORVEK_ENUM

template <class E>
concept ReflectedEnum = std::is_enum_v<E> && requires { StaticEnum<E>(); };

template <class E>
struct TPropertyTypeOf<E, std::enable_if_t<ReflectedEnum<E>>>
{
    static const FPropertyType* Get()
    {
        static const FPropertyType Type = [] {
            FPropertyType T{EPropertyKind::Enum};
            T.GetEnum = &StaticEnum<E>;
            T.GetEnumValue = [](const void* V) { return int64(*static_cast<const E*>(V)); };
            T.SetEnumValue = [](void* V, int64 N) { *static_cast<E*>(V) = E(N); };
            return T;
        }();
        return &Type;
    }
};

// Text of an enum value: the short name, or the number when it has no name.
template <class E>
FString EnumToString(E Value)
{
    FString S = StaticEnum<E>()->GetNameStringByValue(int64(Value));
    return S.empty() ? std::to_string(int64(Value)) : S;
}

#define MORVEK_ENUM_VALUE_(EnumType, Entry) int64(EnumType::Entry),
#define MORVEK_ENUM(EnumType, ...)                                                                 \
    template <>                                                                                    \
    inline const UEnum* StaticEnum<EnumType>()                                                     \
    {                                                                                              \
        static const UEnum Enum(#EnumType, #__VA_ARGS__,                                           \
                                {MORVEK_FOR_EACH(MORVEK_ENUM_VALUE_, EnumType, __VA_ARGS__)});      \
        return &Enum;                                                                              \
    }
