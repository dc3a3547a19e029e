#pragma once
// Reflected properties: a name plus a type description and a way to reach the member inside its
// container. The type descriptions are built once per C++ type (TPropertyTypeOf<T>::Get()) and
// carry type-erased operations for arrays, maps, enums and object pointers, so the JSON converter,
// save games and set-by-name work on any reflected type without templates.

#include "Core/CoreTypes.h"
#include "Core/Name.h"

#include <functional>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <vector>

class UEnum;
class UScriptStruct;
class UClass;
class UObject;

enum class EPropertyKind : uint8
{
    Bool,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float,
    Double,
    String,
    Name,
    Enum,
    Struct,
    Array,
    Map,
    Object, // TObjectPtr / TWeakObjectPtr: reflected for set-by-name, never written to files
};

struct FPropertyType
{
    EPropertyKind Kind = EPropertyKind::Bool;

    // Enum
    const UEnum* (*GetEnum)() = nullptr;
    int64 (*GetEnumValue)(const void* Value) = nullptr;
    void (*SetEnumValue)(void* Value, int64 NewValue) = nullptr;

    // Struct
    const UScriptStruct* (*GetStruct)() = nullptr;

    // Array (Inner = element) and Map (Key is String or Name, Inner = value)
    const FPropertyType* Inner = nullptr;
    const FPropertyType* Key = nullptr;
    size_t (*ArrayNum)(const void* Array) = nullptr;
    void (*ArrayResize)(void* Array, size_t Num) = nullptr;
    void* (*ArrayAt)(void* Array, size_t Index) = nullptr;
    void (*MapClear)(void* Map) = nullptr;
    void* (*MapFindOrAdd)(void* Map, const FString& Key) = nullptr;
    // Visits entries in the map's own order (sorted for std::map, unspecified for hash maps).
    void (*MapForEach)(const void* Map, const std::function<void(const FString&, const void*)>& Visit) = nullptr;

    // Object
    UClass* (*GetObjectClass)() = nullptr;
    UObject* (*GetObject)(const void* Value) = nullptr;
    void (*SetObject)(void* Value, UObject* NewValue) = nullptr;
};

class FProperty
{
public:
    FProperty(FName InName, const FPropertyType* InType, void* (*InAccess)(void*))
        : Name(InName), Type(InType), Access(InAccess) {}

    [[nodiscard]] FName GetFName() const { return Name; }
    [[nodiscard]] const FString& GetName() const { return Name.ToString(); }
    [[nodiscard]] const FPropertyType& GetType() const { return *Type; }
    [[nodiscard]] EPropertyKind GetKind() const { return Type->Kind; }

    // Container is the struct instance, or the object as UObject* for class properties.
    [[nodiscard]] void* ContainerPtrToValuePtr(void* Container) const { return Access(Container); }
    [[nodiscard]] const void* ContainerPtrToValuePtr(const void* Container) const
    {
        return Access(const_cast<void*>(Container));
    }

    // Sets the value from text ("12", "0.5", "true", an enum name, a string); false on a bad value.
    bool SetValueFromString(void* Container, const FString& Text) const;
    // The value as text (numbers, booleans, enum names, strings); empty for containers.
    [[nodiscard]] FString GetValueAsString(const void* Container) const;

private:
    FName Name;
    const FPropertyType* Type;
    void* (*Access)(void*);
};

template <class T, class Enable = void>
struct TPropertyTypeOf; // specialised below and by the object, enum and struct headers

// A type the reflection understands; see the specialisations.
template <class T>
concept ReflectableProperty = requires { TPropertyTypeOf<T>::Get(); };

namespace PropertyDetail
{
template <EPropertyKind K>
const FPropertyType* Plain()
{
    static const FPropertyType Type{K};
    return &Type;
}
}

#define MORVEK_PLAIN_PROPERTY(CppType, KindName)                                                   \
    template <>                                                                                    \
    struct TPropertyTypeOf<CppType>                                                                \
    {                                                                                              \
        static const FPropertyType* Get() { return PropertyDetail::Plain<EPropertyKind::KindName>(); } \
    };
MORVEK_PLAIN_PROPERTY(bool, Bool)
MORVEK_PLAIN_PROPERTY(int8, Int8)
MORVEK_PLAIN_PROPERTY(uint8, UInt8)
MORVEK_PLAIN_PROPERTY(int16, Int16)
MORVEK_PLAIN_PROPERTY(uint16, UInt16)
MORVEK_PLAIN_PROPERTY(int32, Int32)
MORVEK_PLAIN_PROPERTY(uint32, UInt32)
MORVEK_PLAIN_PROPERTY(int64, Int64)
MORVEK_PLAIN_PROPERTY(uint64, UInt64)
MORVEK_PLAIN_PROPERTY(float, Float)
MORVEK_PLAIN_PROPERTY(double, Double)
MORVEK_PLAIN_PROPERTY(FString, String)
MORVEK_PLAIN_PROPERTY(FName, Name)
#undef MORVEK_PLAIN_PROPERTY

template <class E>
struct TPropertyTypeOf<std::vector<E>, std::enable_if_t<ReflectableProperty<E>>>
{
    static const FPropertyType* Get()
    {
        static const FPropertyType Type = [] {
            FPropertyType T{EPropertyKind::Array};
            T.Inner = TPropertyTypeOf<E>::Get();
            T.ArrayNum = [](const void* A) { return static_cast<const std::vector<E>*>(A)->size(); };
            T.ArrayResize = [](void* A, size_t N) { static_cast<std::vector<E>*>(A)->resize(N); };
            T.ArrayAt = [](void* A, size_t I) -> void* { return &(*static_cast<std::vector<E>*>(A))[I]; };
            return T;
        }();
        return &Type;
    }
};

namespace PropertyDetail
{
template <class K>
K KeyFromString(const FString& S) { return K(S); }
inline const FString& KeyToString(const FString& K) { return K; }
inline const FString& KeyToString(const FName& K) { return K.ToString(); }

template <class MapType>
const FPropertyType* MapType_()
{
    using K = typename MapType::key_type;
    using V = typename MapType::mapped_type;
    static const FPropertyType Type = [] {
        FPropertyType T{EPropertyKind::Map};
        T.Key = TPropertyTypeOf<K>::Get();
        T.Inner = TPropertyTypeOf<V>::Get();
        T.MapClear = [](void* M) { static_cast<MapType*>(M)->clear(); };
        T.MapFindOrAdd = [](void* M, const FString& Key) -> void* {
            return &(*static_cast<MapType*>(M))[KeyFromString<K>(Key)];
        };
        T.MapForEach = [](const void* M, const std::function<void(const FString&, const void*)>& Visit) {
            for (const auto& [Key, Value] : *static_cast<const MapType*>(M))
                Visit(KeyToString(Key), &Value);
        };
        return T;
    }();
    return &Type;
}

template <class K>
concept MapKey = std::is_same_v<K, FString> || std::is_same_v<K, FName>;
}

template <class K, class V, class C, class A>
struct TPropertyTypeOf<std::map<K, V, C, A>, std::enable_if_t<PropertyDetail::MapKey<K> && ReflectableProperty<V>>>
{
    static const FPropertyType* Get() { return PropertyDetail::MapType_<std::map<K, V, C, A>>(); }
};

template <class K, class V, class H, class E, class A>
struct TPropertyTypeOf<std::unordered_map<K, V, H, E, A>,
                       std::enable_if_t<PropertyDetail::MapKey<K> && ReflectableProperty<V>>>
{
    static const FPropertyType* Get() { return PropertyDetail::MapType_<std::unordered_map<K, V, H, E, A>>(); }
};

// The game's hash map. Where a table's order matters (file order), use std::map or a vector of pairs.
template <class K, class V>
using TMap = std::unordered_map<K, V>;
