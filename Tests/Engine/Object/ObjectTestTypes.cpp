/*
 * Registers the test types with the reflection macros: a struct or class block names the members
 * to expose, and an empty block registers a type that adds none of its own.
 */
#include "ObjectTestTypes.h"

MORVEK_IMPLEMENT_STRUCT(FTestHit)
{
    MORVEK_PROPERTY(Damage);
    MORVEK_PROPERTY(Shape);
}

// Members are listed in declaration order and include the nested types, so FTestHit needs its own
// registration above as well.
MORVEK_IMPLEMENT_STRUCT(FTestRow)
{
    MORVEK_PROPERTY(Id);
    MORVEK_PROPERTY(Count);
    MORVEK_PROPERTY(bEnabled);
    MORVEK_PROPERTY(Weight);
    MORVEK_PROPERTY(Tag);
    MORVEK_PROPERTY(Mood);
    MORVEK_PROPERTY(Hits);
    MORVEK_PROPERTY(Marks);
    MORVEK_PROPERTY(Levels);
    MORVEK_PROPERTY(Main);
}

MORVEK_IMPLEMENT_INTERFACE(UTestHittable, ITestHittable)

UTestThing::UTestThing()
{
    // Only objects made at run time get a child; the class default object stays bare.
    if (!IsTemplate())
        Child = nullptr;
}

MORVEK_IMPLEMENT_CLASS(UTestThing, CLASS_None)
{
    MORVEK_PROPERTY(Health);
    MORVEK_PROPERTY(Label);
    MORVEK_PROPERTY(Friend);
}

MORVEK_IMPLEMENT_CLASS(UTestCritter, CLASS_None)
{
    MORVEK_PROPERTY(Speed);
}

MORVEK_IMPLEMENT_CLASS(UTestAbstractBase, CLASS_Abstract) {}
MORVEK_IMPLEMENT_CLASS(UTestConcreteA, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(UTestConcreteB, CLASS_None) {}
