// The auto test's own judging: the ghost health it expects back during the recovery, and its run
// without the gray-box room (one FAIL "setup" after 10 s, the file of two CRLF lines, exit 1 only
// 1.5 s after the file).

#include "SelfTests/MorvekAutoTest.h"
#include "SelfTests/MorvekSelfTestRun.h"

#include "Support/MorvekFlowTestFixture.h"

#include "Core/FileHelper.h"
#include "Core/PlatformMisc.h"

#include <filesystem>

TEST(AutoTest, ExpectedRecoveryWaitsThenReturnsAtItsRateUpToWhatWasHeld)
{
    const float Share = 1.0f / 15.0f;
    const struct
    {
        float Held;
        float Elapsed;
        float Expected;
    } Cases[] = {
        {0.5f, 2.1f, 0.0f},          // still waiting
        {0.5f, 2.5f, 0.0f},          // the wait just over
        {0.5f, 3.25f, 0.5f},         // 10 x 1/15 x 0.75 = 0.5, all of it
        {2.0f, 3.25f, 0.5f},         // more was held: only what the rate gives
        {0.3f, 3.25f, 0.3f},         // never more than was held
        {2.0f, 4.0f, 1.0f},          // 1.5 s of return
        {0.0f, 9.0f, 0.0f},          // nothing held, nothing back
        {-1.0f, 9.0f, 0.0f},
    };
    for (const auto& C : Cases)
        EXPECT_NEAR(AMorvekAutoTest::ExpectedRecovery(C.Held, Share, 10.0f, C.Elapsed, 2.5f), C.Expected, 1e-5f)
            << C.Held << " held, " << C.Elapsed << " s";
}

class AutoTestRun : public FMorvekFlowTest
{
protected:
    void TearDown() override
    {
        FMorvekSelfTestRun::Get().End();
        FPlatformMisc::ClearExitRequest();
        FMorvekFlowTest::TearDown();
    }
};

TEST_F(AutoTestRun, WithoutTheRoomItWritesOneSetupFailureAndExitsOne)
{
    // A plain game mode: no gray-box room, no boss, dummy or seam.
    FPlatformMisc::ClearExitRequest();
    Start("?Scene=Title", "-MorvekAutoTest");
    ASSERT_TRUE(FMorvekSelfTestRun::Get().IsRunning());
    EXPECT_EQ(FMorvekSelfTestRun::Get().GetFamily().Switch, "MorvekAutoTest");
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    AMorvekAutoTest* Test = World()->SpawnActor<AMorvekAutoTest>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
    ASSERT_NE(Test, nullptr);

    const FString Path = AMorvekAutoTest::GetResultPath();
    Step(990);   // 9.9 s: it still waits for the room
    EXPECT_FALSE(Test->IsFinished());
    EXPECT_FALSE(std::filesystem::exists(Path));
    ASSERT_GT(StepUntil([&] { return Test->IsFinished(); }, 200), 0);

    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, Path));
    EXPECT_EQ(Text, "FAIL: setup -- player, game mode, boss, dummy or seam missing\r\nRESULT: 0 passed, 1 failed\r\n");
    EXPECT_EQ(FPlatformMisc::GetExitStatus(), 1);
    EXPECT_FALSE(FPlatformMisc::IsExitRequested());
    Step(140);   // 1.4 s after the file
    EXPECT_FALSE(FPlatformMisc::IsExitRequested());
    ASSERT_GT(StepUntil([] { return FPlatformMisc::IsExitRequested(); }, 20), 0);
    EXPECT_EQ(FPlatformMisc::GetExitStatus(), 1);
}
