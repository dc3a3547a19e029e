/*
 * Ticks an FTSTicker by hand with fixed deltas and checks which callbacks ran, how often, and how
 * many entries are left. An entry leaves when its callback returns false, when its handle is
 * removed, or when the object a weak delegate is bound to dies. Changes made from inside a running
 * tick take part too, so the order of the callbacks matters. The last test uses the shared core
 * ticker and has to clean up after itself.
 */
#include "Core/Ticker.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A fresh ticker per test keeps the process-wide core ticker out of it; it is the same type.
class FTickerTest : public ::testing::Test
{
protected:
    FTSTicker Ticker;
};
}

TEST_F(FTickerTest, ReturnFalseRemovesAndDelayIsTheInterval)
{
    int32 Every = 0, Twice = 0, Slow = 0;
    float LastDelta = 0.0f;
    Ticker.AddTicker([&](float Dt) { ++Every; LastDelta = Dt; return true; });
    // The first call gives 1 < 2 and stays; the second gives 2 < 2, which is false and drops the
    // entry.
    Ticker.AddTicker([&](float) { return ++Twice < 2; });
    Ticker.AddTicker([&](float) { ++Slow; return true; }, 0.5f);
    EXPECT_EQ(Ticker.Num(), 3);
    for (int32 Frame = 0; Frame < 10; ++Frame)
        Ticker.Tick(0.1f);
    EXPECT_EQ(Every, 10);
    EXPECT_FLOAT_EQ(LastDelta, 0.1f);
    EXPECT_EQ(Twice, 2);
    EXPECT_EQ(Slow, 2);   // at 0.5 s and 1.0 s
    EXPECT_EQ(Ticker.Num(), 2);
}

TEST_F(FTickerTest, RemovalAndAddingDuringTick)
{
    std::string Order;
    // Declared before the callbacks, which capture them by reference and read them only once the
    // tick runs, after both are assigned.
    FTSTicker::FDelegateHandle B, C;
    Ticker.AddTicker([&](float) {
        Order += 'A';
        Ticker.RemoveTicker(C);   // C comes later in this tick and must not run
        return true;
    });
    B = Ticker.AddTicker([&](float) {
        Order += 'B';
        Ticker.RemoveTicker(B);   // itself
        // Added during the tick, so it waits for the next one: "AB" first, then "AN".
        Ticker.AddTicker([&](float) { Order += 'N'; return true; });
        return true;
    });
    C = Ticker.AddTicker([&](float) { Order += 'C'; return true; });

    Ticker.Tick(0.016f);
    EXPECT_EQ(Order, "AB");
    Order.clear();
    Ticker.Tick(0.016f);
    EXPECT_EQ(Order, "AN");
    Ticker.RemoveTicker(FTSTicker::FDelegateHandle());   // harmless
    EXPECT_EQ(Ticker.Num(), 2);
}

TEST_F(FTickerTest, WeakDelegatesDropWhenTheirOwnerGoes)
{
    auto Owner = std::make_shared<int32>(0);
    struct FCounter
    {
        int32 Calls = 0;
        bool Tick(float) { ++Calls; return true; }
    };
    auto Counter = std::make_shared<FCounter>();
    Ticker.AddTicker(FTickerDelegate::CreateSP(Counter, &FCounter::Tick));
    Ticker.Tick(0.1f);
    EXPECT_EQ(Counter->Calls, 1);
    std::weak_ptr<FCounter> Weak = Counter;
    // The delegate holds no strong reference, so this destroys the counter and the next tick drops
    // the entry.
    Counter.reset();
    Ticker.Tick(0.1f);
    EXPECT_EQ(Ticker.Num(), 0);
    EXPECT_FALSE(Ticker.AddTicker(FTickerDelegate()).IsValid());
    EXPECT_FALSE(Ticker.AddTicker(std::function<bool(float)>()).IsValid());
}

TEST(CoreTicker, IsOneProcessWideInstance)
{
    EXPECT_EQ(&FTSTicker::GetCoreTicker(), &FTSTicker::GetCoreTicker());
    int32 Calls = 0;
    const auto Handle = FTSTicker::GetCoreTicker().AddTicker([&](float) { ++Calls; return true; });
    FTSTicker::GetCoreTicker().Tick(0.02f);
    // The callback refers to a local, so it must not stay in the shared ticker.
    FTSTicker::GetCoreTicker().RemoveTicker(Handle);
    FTSTicker::GetCoreTicker().Tick(0.02f);
    EXPECT_EQ(Calls, 1);
}
