#pragma once
// The flow's engine run with a 960 x 540 offscreen renderer, for tests that photograph the boss
// scene. Skips where no offscreen GL context can be made.

#include "Game/MorvekGameMode.h"
#include "Support/MorvekFlowTestFixture.h"
#include "Support/MorvekFxTestSupport.h"

#include <memory>

class FMorvekBossRenderTest : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
        Offscreen = std::make_unique<FMorvekFxOffscreen>(960, 540);
        if (!Offscreen->Ok())
            GTEST_SKIP() << "no offscreen GL";
    }
    void TearDown() override
    {
        FMorvekFlowTest::TearDown();
        Offscreen.reset();
    }

    // The world as the player's camera sees it; kept under Name when MORVEK_FX_SHOTS is set.
    FImage Shoot(const char* Name) { return Offscreen->ShootWorld(*World(), Name); }

    std::unique_ptr<FMorvekFxOffscreen> Offscreen;
};
