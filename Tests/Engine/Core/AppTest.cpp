/*
 * Tests the application clock in fixed-step and real-delta mode, then the process-wide exit
 * request, exit status and unattended switch. The clock tests choose a mode, advance frames and
 * compare the time, delta and frame count. All of this is static state shared by the whole
 * process, so the fixture resets the clock and the exit test clears what it has set.
 */
#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/PlatformMisc.h"
#include "Core/PlatformTime.h"

#include <gtest/gtest.h>

namespace
{
// Resetting on both sides keeps a fixed step or frame count from leaking in from an earlier test
// or out to a later one.
class FAppClockTest : public ::testing::Test
{
protected:
    void SetUp() override { FApp::ResetClock(); }
    void TearDown() override { FApp::ResetClock(); }
};
}

TEST_F(FAppClockTest, FixedStepTimeIsFramesOverRateNotASum)
{
    FApp::SetFixedStep(100.0);
    ASSERT_TRUE(FApp::IsFixedStep());
    EXPECT_DOUBLE_EQ(FApp::GetFixedDeltaTime(), 0.01);
    // Thirteen frames divided by a rate of 100 round once, while thirteen additions of 0.01 round
    // again and again. That is why the time below can be compared with EXPECT_EQ.
    for (int32 Frame = 1; Frame <= 13; ++Frame)
        FApp::AdvanceFrame(5.0);   // real delta is ignored
    EXPECT_EQ(FApp::GetFrameCount(), 13u);
    EXPECT_EQ(FApp::GetCurrentTime(), 0.13);   // exactly, as a sum of 0.01s would not be
    EXPECT_EQ(FApp::GetDeltaTime(), 0.01);

    // The platform clock follows the fixed step, and stands still within a frame.
    const double Before = FPlatformTime::Seconds();
    EXPECT_EQ(FPlatformTime::Seconds(), Before);
    FApp::AdvanceFrame(0.0);
    // Both sides subtract two doubles of the same large size and so lose the same low bits. A
    // plain 0.01 would not compare equal here.
    EXPECT_EQ(FPlatformTime::Seconds() - Before, 16777216.14 - 16777216.13);
    EXPECT_EQ(FApp::GetCurrentTime(), 0.14);

    struct FCase { double Fps; int32 Frames; double Expected; };
    // 6 / 60 is 0.1, 7200 / 60 is 120 and 9 / 30 is 0.3, all expected exactly.
    for (const FCase& C : {FCase{60.0, 6, 0.1}, FCase{60.0, 7200, 120.0}, FCase{30.0, 9, 0.3}})
    {
        FApp::ResetClock();
        FApp::SetFixedStep(C.Fps);
        for (int32 I = 0; I < C.Frames; ++I)
            FApp::AdvanceFrame(0.0);
        EXPECT_EQ(FApp::GetCurrentTime(), C.Expected) << C.Fps << " x " << C.Frames;
    }
}

TEST_F(FAppClockTest, RealDeltaIsClampedAndModeSwitchesKeepTheClock)
{
    struct FCase { double Real; double Delta; };
    double Expected = 0.0;
    // An ordinary delta passes unchanged, 2.0 is cut to the maximum and -1.0 becomes 0. Expected
    // adds up the clamped values, so the last case also shows that time does not run backwards.
    for (const FCase& C : {FCase{0.016, 0.016}, FCase{2.0, FApp::MaxDeltaSeconds}, FCase{-1.0, 0.0}})
    {
        FApp::AdvanceFrame(C.Real);
        Expected += C.Delta;
        EXPECT_DOUBLE_EQ(FApp::GetDeltaTime(), C.Delta) << C.Real;
        EXPECT_DOUBLE_EQ(FApp::GetCurrentTime(), Expected) << C.Real;
    }
    // At 50 frames per second the next frame adds 0.02 to the time already gathered and ignores
    // the 1.0 passed in.
    FApp::SetFixedStep(50.0);
    FApp::AdvanceFrame(1.0);
    EXPECT_DOUBLE_EQ(FApp::GetCurrentTime(), Expected + 0.02);
    // A rate of zero turns the fixed step off. The next real 0.05 comes on top of the 0.02, hence
    // 0.07, and the frames number 3 + 1 + 1 = 5.
    FApp::SetFixedStep(0.0);
    EXPECT_FALSE(FApp::IsFixedStep());
    EXPECT_EQ(FApp::GetFixedDeltaTime(), 0.0);
    FApp::AdvanceFrame(0.05);
    EXPECT_DOUBLE_EQ(FApp::GetCurrentTime(), Expected + 0.07);
    EXPECT_EQ(FApp::GetFrameCount(), 5u);
}

TEST(PlatformMisc, ExitRequestIsAFlagTheLoopReads)
{
    // An earlier test may have left a request behind, so the flag is cleared before its first
    // check.
    FPlatformMisc::ClearExitRequest();
    EXPECT_FALSE(FApp::IsExitRequested());
    FApp::RequestExit();
    FPlatformMisc::RequestExit(false);   // again: harmless
    EXPECT_TRUE(FPlatformMisc::IsExitRequested());
    FPlatformMisc::ClearExitRequest();
    EXPECT_FALSE(FApp::IsExitRequested());

    // The status a request carries is what the launcher returns; a plain request keeps it.
    EXPECT_EQ(FPlatformMisc::GetExitStatus(), 0);
    FPlatformMisc::RequestExitWithStatus(false, 1);
    FPlatformMisc::RequestExit(false);
    EXPECT_TRUE(FPlatformMisc::IsExitRequested());
    EXPECT_EQ(FPlatformMisc::GetExitStatus(), 1);
    FPlatformMisc::ClearExitRequest();
    EXPECT_EQ(FPlatformMisc::GetExitStatus(), 0);
    // Setting a status does not by itself ask for an exit.
    FPlatformMisc::SetExitStatus(3);
    EXPECT_FALSE(FPlatformMisc::IsExitRequested());
    EXPECT_EQ(FPlatformMisc::GetExitStatus(), 3);
    FPlatformMisc::ClearExitRequest();

    FCommandLine::Set("-NullRender -unattended");
    EXPECT_TRUE(FApp::IsUnattended());
    // Emptying the command line also keeps -unattended from reaching later tests.
    FCommandLine::Set("");
    EXPECT_FALSE(FApp::IsUnattended());
}
