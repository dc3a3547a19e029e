// The look check's yaw and pitch arithmetic: turns are measured wrapped to -180..180, so a view
// turned across the seam still reads as the small turn it was.

#include "SelfTests/MorvekLookCheck.h"

#include <gtest/gtest.h>

TEST(LookCheck, TurnsWrapToTheShortWayRound)
{
    const struct
    {
        double Degrees;
        float Wrapped;
    } Cases[] = {
        {0.0, 0.0f}, {55.0, 55.0f}, {-55.0, -55.0f}, {179.0, 179.0f}, {181.0, -179.0f}, {-181.0, 179.0f},
        {350.0 - 10.0, -20.0f},   // 350 now, 10 at the stage's start: 20 degrees to the left
        {10.0 - 350.0, 20.0f},    // across the seam the other way
        {720.0 + 30.0, 30.0f}, {-720.0 - 30.0, -30.0f},
    };
    for (const auto& C : Cases)
        EXPECT_NEAR(UMorvekLookCheck::WrapDegrees(C.Degrees), C.Wrapped, 1e-4f) << C.Degrees;
    // The seam itself lands on one side.
    EXPECT_NEAR(std::abs(UMorvekLookCheck::WrapDegrees(180.0)), 180.0f, 1e-4f);
}

TEST(LookCheck, LinesCountTheirFailures)
{
    UMorvekLookCheck* Check = NewObject<UMorvekLookCheck>();
    Check->ReportCheck(true, "the pawn is in first person");
    Check->ReportCheck(false, "Look: Arrow keys: the mouse turns nothing -- 3.0 deg");
    ASSERT_EQ(Check->Lines.size(), 2u);
    EXPECT_EQ(Check->Lines[0], "PASS: the pawn is in first person");
    EXPECT_EQ(Check->Lines[1], "FAIL: Look: Arrow keys: the mouse turns nothing -- 3.0 deg");
    EXPECT_EQ(Check->Failed, 1);
    Check->MarkAsGarbage();
}
