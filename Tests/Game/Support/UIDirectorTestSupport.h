#pragma once
// A world with the game mode, its player and its UI director, and a screen that counts what the
// director asks of it.

#include "Support/MorvekFlowTestFixture.h"

#include "Game/MorvekGameMode.h"
#include "Player/MorvekPlayerCharacter.h"
#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIScreen.h"

#include "Framework/GameMapsSettings.h"
#include "Slate/SlateApplication.h"

// Any page name; counts moves, accepts and backs.
class STestUIScreen : public SMorvekUIScreen
{
public:
    STestUIScreen(UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner, FName InPage)
        : SMorvekUIScreen(InFlow, InOwner), Page(InPage)
    {
    }
    FName GetPageName() const override { return Page; }
    void MoveSelection(int32 DX, int32 DY) override
    {
        (DX != 0 ? SideMoves : RowMoves) += 1;
        (void)DY;
    }
    void Accept() override { ++Accepts; }
    void Back() override { ++Backs; }

    FName Page;
    int32 SideMoves = 0;   // value changes on a settings page
    int32 RowMoves = 0;
    int32 Accepts = 0;
    int32 Backs = 0;
};

class FUIDirectorTest : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
        // The launcher brings the UI up before the engine; so does the test.
        FSlateApplication::Get().Initialize();
        BeforeStart();
        StartGraybox();
    }
    void TearDown() override
    {
        Stop();
        FSlateApplication::Get().Shutdown();
        FMorvekFlowTest::TearDown();
    }
    // Runs after the flow test's set-up, before the gray-box room starts.
    virtual void BeforeStart() {}
    void StartGraybox(const FString& Switches = "")
    {
        Start("?Scene=Graybox", Switches);
        Step(2);
        Director = AMorvekUIDirector::Get(World());
        Player = AMorvekPlayerCharacter::Get(World());
    }
    std::shared_ptr<STestUIScreen> ShowTestScreen(const char* Page)
    {
        auto Screen = std::make_shared<STestUIScreen>(Flow, Director, FName(Page));
        Screen->ShownAt = -100.0;
        Director->ShowScreen(Screen);
        return Screen;
    }

    AMorvekUIDirector* Director = nullptr;
    AMorvekPlayerCharacter* Player = nullptr;
};
