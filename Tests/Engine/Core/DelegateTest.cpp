/*
 * Tests single-cast and multicast delegates: the kinds of binding, stored payloads, weak bindings
 * that die with their object, and changes to the listener list during a broadcast. Listeners
 * append letters to a string or values to a vector, so the tests can check both who was called and
 * in which order. A broadcast runs from the newest listener to the oldest, and the expected
 * strings below rest on that.
 */
#include "Core/Delegate.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Stands in for an engine object: weak bindings ask its flag.
struct FFakeObject
{
    bool bAlive = true;
    std::vector<int32> Got;
    void OnValue(int32 V) { Got.push_back(V); }
    // Packs both arguments into one number, so a value of 4 with tag 7 is recorded as 407.
    void OnValueTagged(int32 V, int32 Tag) { Got.push_back(V * 100 + Tag); }
    int32 Twice(int32 V) const { return V * 2; }
};
}

// The specialisation has to be declared before the first weak binding to FFakeObject, since that
// would otherwise instantiate the general template.
template <>
struct TDelegateWeakCheck<FFakeObject>
{
    // The check keeps a plain pointer and reads the flag when asked. A "dead" object in these
    // tests is one with the flag off, still in memory, so it must outlive its bindings.
    static std::function<bool()> Make(const FFakeObject* Obj) { return [Obj] { return Obj->bAlive; }; }
    static const void* Owner(const FFakeObject* Obj) { return DelegateIdentity(Obj); }
};

namespace
{
DECLARE_MULTICAST_DELEGATE_OneParam(FOnValue, int32);
DECLARE_DELEGATE_RetVal_OneParam(int32, FIntOp, int32);
DECLARE_DELEGATE_ThreeParams(FViewOverride, int32&, float&, std::string&);

int32 Negate(int32 V) { return -V; }
int32 AddTo(int32 V, int32 Payload) { return V + Payload; }
}

TEST(Delegate, SingleCastBindingsAndWeakness)
{
    FIntOp Op;
    EXPECT_FALSE(Op.IsBound());
    EXPECT_EQ(Op.Execute(3), 0);   // logs, returns the default
    EXPECT_FALSE(Op.ExecuteIfBound(3));

    Op.BindStatic(&Negate);
    EXPECT_EQ(Op.Execute(3), -3);
    // The 10 is stored in the binding and handed over after the call's own argument: 3 + 10 = 13.
    Op.BindStatic(&AddTo, 10);
    EXPECT_EQ(Op.Execute(3), 13);
    Op.BindLambda([](int32 V) { return V + 1; });
    EXPECT_EQ(Op.Execute(3), 4);

    FFakeObject Obj;
    Op.BindRaw(&Obj, &FFakeObject::Twice);
    EXPECT_EQ(Op.Execute(3), 6);
    EXPECT_TRUE(Op.IsBoundToObject(&Obj));

    Op.BindUObject(&Obj, &FFakeObject::Twice);
    EXPECT_TRUE(Op.IsBound());
    // The copy is made while the object is alive, yet it turns unbound as well, because it asks
    // the same flag.
    const FIntOp Copy = Op;
    Obj.bAlive = false;
    EXPECT_FALSE(Op.IsBound());
    EXPECT_FALSE(Copy.IsBound());
    EXPECT_FALSE(Op.ExecuteIfBound(1));
    // Back to life, so that the weak lambda below first runs and then stops when the flag goes off
    // again. Calls stays at 1.
    Obj.bAlive = true;

    int32 Calls = 0;
    Op.BindWeakLambda(&Obj, [&Calls](int32 V) { ++Calls; return V; });
    EXPECT_TRUE(Op.ExecuteIfBound(1));
    Obj.bAlive = false;
    EXPECT_FALSE(Op.ExecuteIfBound(1));
    EXPECT_EQ(Calls, 1);

    auto Shared = std::make_shared<FFakeObject>();
    Op.BindSP(Shared, &FFakeObject::Twice);
    EXPECT_EQ(Op.Execute(5), 10);
    // The binding does not keep the object alive, so dropping the one shared pointer ends it.
    Shared.reset();
    EXPECT_FALSE(Op.IsBound());

    Op.Unbind();
    EXPECT_FALSE(Op.IsBound());

    // Out parameters by reference, as a camera-override hook uses them.
    FViewOverride View;
    View.BindLambda([](int32& I, float& F, std::string& S) { I = 7; F = 0.5f; S = "bent"; });
    int32 I = 0;
    float F = 0.0f;
    std::string S;
    View.Execute(I, F, S);
    EXPECT_EQ(I, 7);
    EXPECT_EQ(F, 0.5f);
    EXPECT_EQ(S, "bent");
}

TEST(MulticastDelegate, LatestBoundListenerIsCalledFirst)
{
    FOnValue Event;
    std::string Order;
    // C was added after A and is called before it, hence "CA". The listeners between and after
    // them leave the string alone.
    Event.AddLambda([&](int32) { Order += 'A'; });
    FFakeObject Obj;
    Event.AddRaw(&Obj, &FFakeObject::OnValueTagged, 7);
    Event.AddLambda([&](int32) { Order += 'C'; });
    Event.AddStatic([](int32) {});
    EXPECT_TRUE(Event.IsBound());
    Event.Broadcast(4);
    EXPECT_EQ(Order, "CA");
    EXPECT_EQ(Obj.Got, std::vector<int32>{407});
}

TEST(MulticastDelegate, DeadWeakListenersAreSkippedAndDropped)
{
    FOnValue Event;
    FFakeObject Alive, Dead;
    Event.AddUObject(&Alive, &FFakeObject::OnValue);
    Event.AddUObject(&Dead, &FFakeObject::OnValue);
    int32 WeakLambdaCalls = 0;
    Event.AddWeakLambda(&Dead, [&](int32) { ++WeakLambdaCalls; });

    Dead.bAlive = false;
    Event.Broadcast(1);
    EXPECT_EQ(Alive.Got, std::vector<int32>{1});
    EXPECT_TRUE(Dead.Got.empty());
    EXPECT_EQ(WeakLambdaCalls, 0);

    // Dropped, not merely skipped: coming back to life does not revive the binding.
    Dead.bAlive = true;
    Event.Broadcast(2);
    EXPECT_TRUE(Dead.Got.empty());
    EXPECT_EQ(WeakLambdaCalls, 0);

    // The two dead listeners are already gone. IsBound asks the last one's flag and reports false
    // without a broadcast to drop it first.
    Alive.bAlive = false;
    EXPECT_FALSE(Event.IsBound());
}

TEST(MulticastDelegate, RemovalAndAddingDuringBroadcast)
{
    FOnValue Event;
    std::string Order;
    // The lambdas capture the handles by reference, because a handle gets its value only after its
    // lambda has been built. A captured copy would still be empty.
    FDelegateHandle First, Third, Late;
    First = Event.AddLambda([&](int32) { Order += '1'; });
    Event.AddLambda([&](int32 Pass) {
        Order += '2';
        if (Pass > 0)
            return;
        EXPECT_TRUE(Event.Remove(First));          // not yet called in this broadcast
        Late = Event.AddLambda([&](int32) { Order += 'L'; });
    });
    Third = Event.AddLambda([&](int32) {
        Order += '3';
        EXPECT_TRUE(Event.Remove(Third));          // removes itself while running
    });

    // Listener 3 runs first and removes itself. Listener 2 then removes 1 before its turn and adds
    // L, which has to wait for the next broadcast, so the order is "32".
    Event.Broadcast(0);
    EXPECT_EQ(Order, "32");
    Order.clear();
    // A pass above 0 makes listener 2 return early, so it does not try to remove the first
    // listener again.
    Event.Broadcast(1);
    EXPECT_EQ(Order, "L2");                        // the late listener is the newest now
    // A handle already used for removal and an empty handle both give false.
    EXPECT_FALSE(Event.Remove(Third));
    EXPECT_FALSE(Event.Remove(FDelegateHandle()));

    // A nested broadcast sees the same rules and the outer one finishes cleanly.
    FOnValue Nested;
    Order.clear();
    FDelegateHandle Inner;
    Inner = Nested.AddLambda([&](int32) { Order += 'i'; });
    Nested.AddLambda([&](int32 Depth) {
        Order += 'o';
        if (Depth == 0)
        {
            Nested.Broadcast(1);
            Nested.Remove(Inner);
        }
    });
    // The outer call writes o and broadcasts again, which writes o and i. Back outside, the inner
    // listener is removed before the outer broadcast reaches it, giving "ooi" and not "ooii".
    Nested.Broadcast(0);
    EXPECT_EQ(Order, "ooi");
}

TEST(MulticastDelegate, RemoveAllAndClear)
{
    FOnValue Event;
    FFakeObject A, B;
    Event.AddRaw(&A, &FFakeObject::OnValue);
    Event.AddUObject(&A, &FFakeObject::OnValue);
    Event.AddWeakLambda(&A, [](int32) {});
    Event.AddUObject(&B, &FFakeObject::OnValue);
    // The raw, the weak and the lambda binding all count as belonging to A. The one to B stays.
    EXPECT_EQ(Event.RemoveAll(&A), 3);
    Event.Broadcast(5);
    EXPECT_TRUE(A.Got.empty());
    EXPECT_EQ(B.Got, std::vector<int32>{5});

    // The copy has a listener list of its own, so clearing Event does not keep B from receiving
    // the 6.
    FOnValue Copy = Event;
    Event.Clear();
    EXPECT_FALSE(Event.IsBound());
    Copy.Broadcast(6);
    EXPECT_EQ(B.Got, (std::vector<int32>{5, 6}));

    // Clearing from inside a broadcast stops the remaining listeners.
    FOnValue Self;
    int32 Calls = 0;
    Self.AddLambda([&](int32) { ++Calls; });
    // This newer listener runs first and clears the list, so the older one is not reached and
    // Calls ends at 1.
    Self.AddLambda([&](int32) { ++Calls; Self.Clear(); });
    Self.Broadcast(0);
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(Self.IsBound());
}
