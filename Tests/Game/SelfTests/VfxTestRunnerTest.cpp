// The effects self-test's runner: its line form, step order under a filter and the defence
// cases' table.

#include "SelfTests/MorvekVfxTestActor.h"

#include <gtest/gtest.h>

// An empty detail drops the separator along with the text, so the first line ends right after the
// check's name. The text "0" is a detail like any other and has to appear.
TEST(VfxTestRunner, CheckLinesCarryTheirDetailAfterAColonOnlyWhenGiven)
{
    EXPECT_EQ(AMorvekVfxTestActor::FormatCheckLine("Dash seen", true, ""), "PASS  Dash seen");
    EXPECT_EQ(AMorvekVfxTestActor::FormatCheckLine("Running makes footstep puffs", false, "0"), "FAIL  Running makes footstep puffs  : 0");
}

TEST(VfxTestRunner, TheStepFilterPicksAmongStepsOneToSeventeen)
{
    struct FCase
    {
        const char* Filter;
        std::vector<int32> Order;   // the steps after step 0, then the closing (18)
    };
    // A filter whose numbers are all out of range, such as "40", goes straight to the closing
    // step, while an empty filter runs every step.
    const FCase Cases[] = {
        {"5,9", {5, 9, 18}},
        {"40", {18}},
        {",,3,,x,17", {3, 17, 18}},   // empty parts dropped; "x" is 0, which step 0 already was
        {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Filter);
        const std::set<int32> Filter = AMorvekVfxTestActor::ParseStepFilter(C.Filter);
        std::vector<int32> Order;
        // NextStep's result is stored and recorded before the loop condition sees it, which is how
        // the closing 18 lands in Order. For "5,9" the walk is 0, 5, 9, 18, and 18 then ends the
        // loop.
        for (int32 Step = 0; Step <= AMorvekVfxTestActor::LastStep;)
            Order.push_back(Step = AMorvekVfxTestActor::NextStep(Step, Filter));
        EXPECT_EQ(Order, C.Order);
    }
}

TEST(VfxTestRunner, DefenceCasesPressTheirDefenceAgainstTheirAttack)
{
    struct FCase
    {
        int32 Step;
        const char* Name;
        size_t AfterShots;
        bool bCounter;
    };
    const FCase Cases[] = {
        {5, "perfect parry vs morvek_axe_overhead", 3, true}, {6, "guard vs morvek_shell_sweep", 1, false},
        {7, "take hit vs morvek_axe_overhead", 3, false},     {8, "dodge vs morvek_axe_overhead", 1, false},
        {12, "perfect parry vs morvek_axe_overhead", 2, true}, {13, "take hit vs morvek_shell_sweep", 1, false},
        {14, "take hit vs morvek_axe_overhead", 2, false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Step);
        const FMorvekVfxDefenceCase Case = AMorvekVfxTestActor::MakeStepCase(C.Step);
        EXPECT_EQ(Case.GetName(), C.Name);
        EXPECT_EQ(Case.AfterShots.size(), C.AfterShots);
        // A delay above zero marks a case that strikes back; in this table only the two perfect
        // parries do.
        EXPECT_EQ(Case.CounterDelay > 0.0f, C.bCounter);
        // Looking at the last shot alone covers the others only while AfterShots is listed by
        // rising delay.
        EXPECT_GT(Case.Settle, Case.AfterShots.back().Delay);   // every after shot is due before the case ends
    }
}
