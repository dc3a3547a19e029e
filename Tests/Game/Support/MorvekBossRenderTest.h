#pragma once
// The flow's engine run with an offscreen renderer (960 x 540 unless a fixture asks for another
// size), for tests that photograph the boss scene. Skips where no offscreen GL context can be made.

#include "Boss/MorvekBoss.h"
#include "Game/MorvekGameMode.h"
#include "Support/MorvekFlowTestFixture.h"
#include "Support/MorvekFxTestSupport.h"

#include "Framework/ActorIterator.h"

#include <memory>

class FMorvekBossRenderTest : public FMorvekFlowTest
{
protected:
    explicit FMorvekBossRenderTest(int32 InViewWidth = 960, int32 InViewHeight = 540)
        : ViewWidth(InViewWidth), ViewHeight(InViewHeight)
    {
    }

    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
        Offscreen = std::make_unique<FMorvekFxOffscreen>(ViewWidth, ViewHeight);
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

    // The boss scene a second in, her attacks held; null when she is missing.
    AMorvekBoss* StartBossScene()
    {
        Start("M_Graybox?Scene=Boss");
        Step(60);
        AMorvekBoss* Boss = nullptr;
        for (AMorvekBoss* Candidate : TActorRange<AMorvekBoss>(World()))
            Boss = Candidate;
        if (Boss)
            Boss->bAutoAttack = false;
        return Boss;
    }

    const int32 ViewWidth;
    const int32 ViewHeight;
    std::unique_ptr<FMorvekFxOffscreen> Offscreen;
};
