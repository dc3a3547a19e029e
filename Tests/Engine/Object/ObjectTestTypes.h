/*
 * Declares the structs, enum, interface and classes that serve as reflection samples. The structs
 * give their members defaults, so a value left alone can be told from one that was written. The
 * classes form two small trees: one whose child also implements a plain C++ interface, and one
 * with an abstract root and two concrete leaves told apart by a virtual call.
 */
#pragma once
// Small reflected types shared by the object and JSON tests.

#include "Object/Class.h"
#include "Object/Enum.h"
#include "Object/Interface.h"
#include "Object/Object.h"
#include "Object/ObjectPtr.h"
#include "Object/ScriptStruct.h"

#include <map>
#include <vector>

// The gap before Sleepy makes value and position differ: it is third in the list but holds 7, so
// code that mixes up the two gets a wrong result.
enum class ETestMood : uint8 { Calm, Angry, Sleepy = 7 };
MORVEK_ENUM(ETestMood, Calm, Angry, Sleepy)

struct FTestHit
{
    MORVEK_STRUCT(FTestHit)
    float Damage = 10.f;
    FString Shape = "Box";
};

struct FTestRow
{
    MORVEK_STRUCT(FTestRow)
    FString Id;
    int32 Count = 3;
    bool bEnabled = true;
    double Weight = 0.5;
    FName Tag = "Default";
    ETestMood Mood = ETestMood::Calm;
    std::vector<FTestHit> Hits;
    std::vector<float> Marks;
    std::map<FString, float> Levels;
    FTestHit Main;
};

class ITestHittable
{
public:
    virtual ~ITestHittable() = default;
    virtual int32 OnTestHit(int32 Damage) = 0;
};
MORVEK_INTERFACE(UTestHittable, ITestHittable)

class UTestThing : public UObject
{
    MORVEK_CLASS(UTestThing, UObject)
public:
    UTestThing();
    int32 Health = 100;
    FString Label = "thing";
    TObjectPtr<UObject> Friend;
    class UTestThing* Child = nullptr;
};

class UTestCritter : public UTestThing, public ITestHittable
{
    MORVEK_CLASS(UTestCritter, UTestThing)
public:
    float Speed = 250.f;
    // Health is not clamped: from 100, a hit of 30 returns 70 and a hit of 130 returns -30.
    int32 OnTestHit(int32 Damage) override { Health -= Damage; return Health; }
};

class UTestAbstractBase : public UObject
{
    MORVEK_CLASS(UTestAbstractBase, UObject)
public:
    virtual FString GetKind() const { return "base"; }
};

class UTestConcreteA : public UTestAbstractBase
{
    MORVEK_CLASS(UTestConcreteA, UTestAbstractBase)
public:
    FString GetKind() const override { return "a"; }
};

class UTestConcreteB : public UTestAbstractBase
{
    MORVEK_CLASS(UTestConcreteB, UTestAbstractBase)
public:
    FString GetKind() const override { return "b"; }
};
