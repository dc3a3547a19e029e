#pragma once
// UStruct: the reflected property list shared by classes and structures, with the registration
// builder both use. Properties are listed in registration order, parent class first.

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Object/Property.h"

#include <type_traits>
#include <vector>

class UObject;

class UStruct
{
public:
    explicit UStruct(FString InName) : Name(std::move(InName)) {}
    virtual ~UStruct() = default;

    [[nodiscard]] const FString& GetName() const { return Name; }
    [[nodiscard]] FName GetFName() const { return FName(Name); }
    // Own properties only; with GetSuperStruct walk for inherited ones, or use ForEachProperty.
    [[nodiscard]] const std::vector<FProperty>& GetOwnProperties() const { return Properties; }
    [[nodiscard]] virtual const UStruct* GetSuperStruct() const { return nullptr; }

    // Finds a property by name (without regard to case), inherited ones included.
    [[nodiscard]] const FProperty* FindPropertyByName(FName PropertyName) const;

    // All properties, parent's first.
    template <class F>
    void ForEachProperty(F&& Visit) const
    {
        if (const UStruct* SuperStruct = GetSuperStruct())
            SuperStruct->ForEachProperty(Visit);
        for (const FProperty& P : Properties)
            Visit(P);
    }

    void AddProperty(FProperty Property) { Properties.push_back(std::move(Property)); }

private:
    FString Name;
    std::vector<FProperty> Properties;
};

namespace PropertyDetail
{
template <class T>
struct TMemberPointer;
template <class C, class M>
struct TMemberPointer<M C::*>
{
    using Class = C;
    using Member = M;
};
}

// The registration block's builder: Reg.Property<&Owner::Member>("Member").
template <class Owner_, bool bIsObject>
class TPropertyBuilder
{
public:
    using Owner = Owner_;

    explicit TPropertyBuilder(UStruct& InTarget) : Target(InTarget) {}

    template <auto MemberPtr>
    void Property(const char* PropertyName)
    {
        using Traits = PropertyDetail::TMemberPointer<decltype(MemberPtr)>;
        using M = typename Traits::Member;
        using C = typename Traits::Class;
        static_assert(ReflectableProperty<M>, "this member's type cannot be reflected");
        Target.AddProperty(FProperty(FName(PropertyName), TPropertyTypeOf<M>::Get(), &Access<C, MemberPtr>));
    }

private:
    template <class C, auto MemberPtr>
    static void* Access(void* Container)
    {
        if constexpr (bIsObject)
            return &(dynamic_cast<Owner*>(static_cast<UObject*>(Container))->*MemberPtr);
        else
            return &(static_cast<Owner*>(Container)->*MemberPtr);
    }

    UStruct& Target;
};
