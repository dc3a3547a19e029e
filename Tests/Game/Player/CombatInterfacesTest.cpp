/*
 * Checks that an object's interfaces can be found from its class and called through a plain object
 * pointer. One test class carries both combat interfaces and the other carries neither, so lookups
 * are tried both ways. Calls made through the cast interface pointers must arrive at the same
 * object, which records them in its own fields for the test to read back.
 */
#include "Player/AttackTiming.h"
#include "Player/MorvekAttacker.h"
#include "Player/SwordHittable.h"

#include <gtest/gtest.h>

namespace
{
// Hittable first, attacker right after it, as the boss and the crabs carry them.
class UTestBothWays : public UObject, public ISwordHittable, public IMorvekAttacker
{
    MORVEK_CLASS(UTestBothWays, UObject)
public:
    void OnSwordHit(AActor*, float Damage) override { TakenDamage += Damage; }
    void OnDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack) override
    {
        Outcomes.push_back(Outcome);
        // -2 stands for a null strike as well as for no call so far, so it must stay a value that
        // no strike here uses.
        LastHitIndex = Attack ? Attack->HitIndex : -2;
    }
    float TakenDamage = 0.0f;
    std::vector<EDefenseOutcome> Outcomes;
    int32 LastHitIndex = -2;
};

class UTestPlain : public UObject
{
    MORVEK_CLASS(UTestPlain, UObject)
};
}
MORVEK_IMPLEMENT_CLASS(UTestBothWays, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(UTestPlain, CLASS_None) {}

TEST(CombatInterfaces, LookupByClassTokenAndCast)
{
    EXPECT_EQ(USwordHittable::StaticClass()->GetName(), "SwordHittable");
    EXPECT_EQ(UMorvekAttacker::StaticClass()->GetName(), "MorvekAttacker");
    EXPECT_TRUE(UTestBothWays::StaticClass()->ImplementsInterface(USwordHittable::StaticClass()));
    EXPECT_FALSE(UTestPlain::StaticClass()->ImplementsInterface(UMorvekAttacker::StaticClass()));

    UTestBothWays* Both = NewObject<UTestBothWays>();
    // Dropping to the base pointer hides the interfaces from the compiler, so the casts below must
    // find them from the runtime class.
    UObject* AsObject = Both;
    ASSERT_TRUE(AsObject->Implements<USwordHittable>());
    ASSERT_TRUE(AsObject->Implements<UMorvekAttacker>());
    ISwordHittable* Hittable = Cast<ISwordHittable>(AsObject);
    IMorvekAttacker* Attacker = Cast<IMorvekAttacker>(AsObject);
    ASSERT_NE(Hittable, nullptr);
    ASSERT_NE(Attacker, nullptr);
    EXPECT_EQ(Hittable->GetInterfaceObject(), AsObject);
    EXPECT_EQ(Attacker->GetInterfaceObject(), AsObject);

    Hittable->OnSwordHit(nullptr, 1.0f);
    FAttackTiming Strike;
    Strike.HitIndex = 3;
    Attacker->OnDefenseOutcome(EDefenseOutcome::Guarded, &Strike);
    EXPECT_FLOAT_EQ(Both->TakenDamage, 1.0f);
    EXPECT_EQ(Both->Outcomes, std::vector<EDefenseOutcome>{EDefenseOutcome::Guarded});
    EXPECT_EQ(Both->LastHitIndex, 3);

    UObject* Plain = NewObject<UTestPlain>();
    EXPECT_FALSE(Plain->Implements<USwordHittable>());
    EXPECT_EQ(Cast<ISwordHittable>(Plain), nullptr);

    EXPECT_EQ(EnumToString(EDefenseOutcome::Evaded), "Evaded");
    Both->MarkAsGarbage();
    Plain->MarkAsGarbage();
    CollectGarbage();
}
