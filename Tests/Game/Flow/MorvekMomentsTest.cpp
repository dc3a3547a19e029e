/*
 * Checks how the shared list of moment listeners behaves when a moment is broadcast: the newest
 * listener hears it first, a destroyed one is dropped, and one may remove itself while it is being
 * called. The list outlives each test, so the handles are kept and no listener may still be bound
 * when a test ends.
 */
#include "Flow/MorvekMoments.h"

#include <gtest/gtest.h>

namespace
{
class UMomentListener : public UObject
{
    MORVEK_CLASS(UMomentListener, UObject)
public:
    void OnMoment(FName Moment, UObject*) { Heard.push_back(Moment); }
    std::vector<FName> Heard;
    FDelegateHandle Handle;
};
}
MORVEK_IMPLEMENT_CLASS(UMomentListener, CLASS_None) {}

TEST(MorvekMoments, LatestListenerFirstAndDeadListenersDropped)
{
    FMorvekMoments::Broadcast("mirror_hit", nullptr); // nobody listening: nothing happens

    UMomentListener* First = NewObject<UMomentListener>();
    UMomentListener* Second = NewObject<UMomentListener>();
    std::vector<UObject*> Order;
    // Both lambdas hold references to locals of this test, so they must be gone from the list
    // before it returns.
    First->Handle = FMorvekMoments::Get().AddWeakLambda(First, [&](FName, UObject*) { Order.push_back(First); });
    Second->Handle = FMorvekMoments::Get().AddWeakLambda(Second, [&](FName, UObject*) { Order.push_back(Second); });
    FMorvekMoments::Broadcast("mirror_topple", nullptr);
    ASSERT_EQ(Order.size(), 2u);
    EXPECT_EQ(Order[0], Second);
    EXPECT_EQ(Order[1], First);

    // A listener destroyed without removing itself (its world went away) is not called again.
    Second->MarkAsGarbage();
    Order.clear();
    FMorvekMoments::Broadcast("mirror_land", nullptr);
    EXPECT_EQ(Order, std::vector<UObject*>{First});
    EXPECT_FALSE(FMorvekMoments::Get().Remove(Second->Handle));  // already dropped

    EXPECT_TRUE(FMorvekMoments::Get().Remove(First->Handle));
    // A handle works once; removing it again answers false.
    EXPECT_FALSE(FMorvekMoments::Get().Remove(First->Handle));
    First->MarkAsGarbage();
    CollectGarbage();
}

TEST(MorvekMoments, ListenerRemovingItselfDuringBroadcast)
{
    UMomentListener* Self = NewObject<UMomentListener>();
    UMomentListener* Other = NewObject<UMomentListener>();
    Other->Handle = FMorvekMoments::Get().AddUObject(Other, &UMomentListener::OnMoment);
    // Added after Other and so called first, which means the removal happens while Other still
    // waits for the same moment. The handle is read when the lambda runs, after the assignment
    // here is done.
    Self->Handle = FMorvekMoments::Get().AddWeakLambda(Self, [Self](FName Moment, UObject*) {
        Self->Heard.push_back(Moment);
        FMorvekMoments::Get().Remove(Self->Handle);
    });
    FMorvekMoments::Broadcast("mirror_mend", Self);
    FMorvekMoments::Broadcast("dream_shatter", Self);
    EXPECT_EQ(Self->Heard, std::vector<FName>{"mirror_mend"});
    EXPECT_EQ(Other->Heard, (std::vector<FName>{"mirror_mend", "dream_shatter"}));
    FMorvekMoments::Get().Remove(Other->Handle);
    Self->MarkAsGarbage();
    Other->MarkAsGarbage();
    CollectGarbage();
}
