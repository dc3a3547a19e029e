#pragma once
// The declaration macros of reflected types.
//
//   class AMorvekBoss : public ACharacter, public ISwordHittable
//   {
//       MORVEK_CLASS(AMorvekBoss, ACharacter)
//   public: ...
//   };
//   // In AMorvekBoss.cpp, the one registration block of its reflected properties:
//   MORVEK_IMPLEMENT_CLASS(AMorvekBoss, CLASS_None)
//   {
//       MORVEK_PROPERTY(Health);
//   }
//
// Structures use MORVEK_STRUCT / MORVEK_IMPLEMENT_STRUCT the same way; enumerations list their
// value names once with MORVEK_ENUM(EBossState, Idle, Windup, ...) after the enum, at namespace scope.

#include "Object/ForEachMacro.h"

#include <type_traits>

class UClass;
class UScriptStruct;
template <class T>
class TClassBuilder;
template <class T>
class TStructBuilder;

enum EClassFlags : unsigned
{
    CLASS_None = 0,
    CLASS_Abstract = 1u << 0,  // never spawned by class iteration; still has a default object
    CLASS_Interface = 1u << 1,
};

#define MORVEK_CLASS(ThisClass, SuperClass)                                                        \
public:                                                                                            \
    using Super = SuperClass;                                                                      \
    using ThisClassType = ThisClass;                                                               \
    static UClass* StaticClass();                                                                  \
    static void DescribeClass(TClassBuilder<ThisClass>& Reg);                                      \
                                                                                                   \
private:

#define MORVEK_IMPLEMENT_CLASS(ThisClass, Flags)                                                   \
    UClass* ThisClass::StaticClass()                                                               \
    {                                                                                              \
        static UClass* Class = UClass::RegisterNative<ThisClass>(#ThisClass, Flags);               \
        return Class;                                                                              \
    }                                                                                              \
    [[maybe_unused]] static UClass* const ThisClass##_StaticRegistration = ThisClass::StaticClass(); \
    void ThisClass::DescribeClass([[maybe_unused]] TClassBuilder<ThisClass>& Reg)

#define MORVEK_STRUCT(ThisStruct)                                                                  \
public:                                                                                            \
    using ThisStructType = ThisStruct;                                                             \
    static UScriptStruct* StaticStruct();                                                          \
    static void DescribeStruct(TStructBuilder<ThisStruct>& Reg);

#define MORVEK_IMPLEMENT_STRUCT(ThisStruct)                                                        \
    UScriptStruct* ThisStruct::StaticStruct()                                                      \
    {                                                                                              \
        static UScriptStruct* Struct = UScriptStruct::RegisterNative<ThisStruct>(#ThisStruct);     \
        return Struct;                                                                             \
    }                                                                                              \
    [[maybe_unused]] static UScriptStruct* const ThisStruct##_StaticRegistration = ThisStruct::StaticStruct(); \
    void ThisStruct::DescribeStruct([[maybe_unused]] TStructBuilder<ThisStruct>& Reg)

// Inside a registration block: one reflected property, stored under the member's own name.
#define MORVEK_PROPERTY(Member) Reg.template Property<&std::remove_reference_t<decltype(Reg)>::Owner::Member>(#Member)
