#pragma once
// UScriptStruct: a reflected value structure (data rows, save fields). Declared with MORVEK_STRUCT
// in the body and MORVEK_IMPLEMENT_STRUCT in the .cpp; types the engine cannot touch (the math
// types) are registered from outside with MORVEK_EXTERNAL_STRUCT.

#include "Object/ObjectMacros.h"
#include "Object/Struct.h"

#include <memory>

class UScriptStruct : public UStruct
{
public:
    struct FOps
    {
        void* (*New)() = nullptr;               // a default-constructed instance on the heap
        void (*Delete)(void*) = nullptr;
        void (*Copy)(void* Dest, const void* Src) = nullptr;
    };

    UScriptStruct(FString InName, FOps InOps) : UStruct(std::move(InName)), Ops(InOps) {}

    // A default instance, freed by the returned holder; for convert-into-a-copy-then-commit.
    [[nodiscard]] std::unique_ptr<void, void (*)(void*)> NewInstance() const
    {
        return std::unique_ptr<void, void (*)(void*)>(Ops.New(), Ops.Delete);
    }
    void CopyScriptStruct(void* Dest, const void* Src) const { Ops.Copy(Dest, Src); }

    static const UScriptStruct* FindStruct(FName StructName);

    template <class T>
    static UScriptStruct* RegisterNative(const char* StructName)
    {
        FOps Ops;
        Ops.New = []() -> void* { return new T(); };
        Ops.Delete = [](void* P) { delete static_cast<T*>(P); };
        Ops.Copy = [](void* D, const void* S) { *static_cast<T*>(D) = *static_cast<const T*>(S); };
        UScriptStruct* Struct = new UScriptStruct(StructName, Ops); // lives for the process
        TPropertyBuilder<T, false> Builder(*Struct);
        Describe<T>(Builder);
        AddToRegistry(Struct);
        return Struct;
    }

private:
    template <class T>
    static void Describe(TPropertyBuilder<T, false>& Builder);

    static void AddToRegistry(UScriptStruct* Struct);

    FOps Ops;
};

template <class T>
class TStructBuilder : public TPropertyBuilder<T, false>
{
    using TPropertyBuilder<T, false>::TPropertyBuilder;
};

// Structures from outside the object system (math types) provide a free DescribeStruct overload.
template <class T>
struct TStructTraits
{
};

template <class T>
    requires requires { T::StaticStruct(); }
struct TStructTraits<T>
{
    static const UScriptStruct* Get() { return T::StaticStruct(); }
};

template <class T>
void UScriptStruct::Describe(TPropertyBuilder<T, false>& Builder)
{
    if constexpr (requires { T::DescribeStruct; })
        T::DescribeStruct(static_cast<TStructBuilder<T>&>(Builder));
    else
        DescribeExternalStruct(static_cast<T*>(nullptr), static_cast<TStructBuilder<T>&>(Builder));
}

template <class T>
concept ReflectedStruct = requires { TStructTraits<T>::Get(); } && std::is_class_v<T>;

template <class S>
struct TPropertyTypeOf<S, std::enable_if_t<ReflectedStruct<S>>>
{
    static const FPropertyType* Get()
    {
        static const FPropertyType Type = [] {
            FPropertyType T{EPropertyKind::Struct};
            T.GetStruct = []() -> const UScriptStruct* { return TStructTraits<S>::Get(); };
            return T;
        }();
        return &Type;
    }
};

template <class T>
const UScriptStruct* StaticStruct() { return TStructTraits<T>::Get(); }

// For a type that cannot carry MORVEK_STRUCT: declare in a header
//   MORVEK_EXTERNAL_STRUCT(FVector)
// and define its properties in a .cpp with MORVEK_IMPLEMENT_EXTERNAL_STRUCT(FVector) { ... }.
#define MORVEK_EXTERNAL_STRUCT(Type)                                                               \
    void DescribeExternalStruct(Type*, TStructBuilder<Type>& Reg);                                 \
    template <>                                                                                    \
    struct TStructTraits<Type>                                                                     \
    {                                                                                              \
        static const UScriptStruct* Get();                                                         \
    };

#define MORVEK_IMPLEMENT_EXTERNAL_STRUCT(Type)                                                     \
    const UScriptStruct* TStructTraits<Type>::Get()                                                \
    {                                                                                              \
        static UScriptStruct* Struct = UScriptStruct::RegisterNative<Type>(#Type);                 \
        return Struct;                                                                             \
    }                                                                                              \
    [[maybe_unused]] static const UScriptStruct* const Type##_StaticRegistration = TStructTraits<Type>::Get(); \
    void DescribeExternalStruct(Type*, [[maybe_unused]] TStructBuilder<Type>& Reg)
