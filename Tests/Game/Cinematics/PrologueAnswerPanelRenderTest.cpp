// The prologue's answer panel on the smallest screen (640 x 360 offscreen, one art pixel a screen
// pixel), where the boss bar stays at the bottom: the viewport's widgets are painted with the
// answers up and again with them gone, and every pixel the panel changes lies above the bar with a
// clear row between them. Skipped without a GL context; set MORVEK_FX_SHOTS to keep the frames.

#include "Cinematics/MorvekFlowPrologueScene.h"
#include "Player/MorvekPlayerCharacter.h"
#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIHUD.h"

#include "Support/MorvekBossRenderTest.h"

#include "Framework/ActorIterator.h"
#include "Slate/SlateApplication.h"

namespace
{
class PrologueAnswerPanelRender : public FMorvekBossRenderTest
{
protected:
    PrologueAnswerPanelRender() : FMorvekBossRenderTest(640, 360) {}
    // The launcher brings the UI up before the engine, so the director makes its HUD.
    void SetUp() override
    {
        FMorvekBossRenderTest::SetUp();
        FSlateApplication::Get().Initialize();
    }
    void TearDown() override
    {
        Stop();
        FSlateApplication::Get().Shutdown();
        FMorvekBossRenderTest::TearDown();
    }
};
}

TEST_F(PrologueAnswerPanelRender, TheAnswersStandAboveTheBossBarAtTheBottom)
{
    Start("?Scene=Prologue");
    AMorvekFlowPrologueScene* Prologue = nullptr;
    ASSERT_GT(StepUntil(
                  [&] {
                      for (AMorvekFlowPrologueScene* S : TActorRange<AMorvekFlowPrologueScene>(World()))
                          Prologue = S;
                      return Prologue && Prologue->Phase == EMorvekProloguePhase::Choice && Prologue->GetChoicePanelAlpha() > 0.99f;
                  },
                  6000),
              0)
        << "the answers never came up";
    const AMorvekUIDirector* Director = AMorvekUIDirector::Get(World());
    ASSERT_TRUE(Director && Director->Hud);
    // The bar already eased in, as it is by the time she asks.
    static_cast<SMorvekUIHUD*>(Director->Hud.get())->BossBarVisibility = 1.f;
    FBox2f Bar;
    for (int32 I = 0; I < 20 && !Director->GetBossBarRect(Bar); ++I)
        Offscreen->Shoot();
    ASSERT_TRUE(Director->GetBossBarRect(Bar)) << "the boss bar is not shown";
    ASSERT_GT(Bar.Min.Y, 180.f) << "the bar is not at the bottom on this screen";

    Prologue->PhaseClock = 1.0f;   // the panel at full strength, the time bar partly run down
    const FImage With = Offscreen->Shoot();
    const EMorvekProloguePhase Phase = Prologue->Phase;
    Prologue->Phase = EMorvekProloguePhase::Exchange;
    const FImage Without = Offscreen->Shoot();
    Prologue->Phase = Phase;
    int32 Panel = 0, Lowest = -1;
    for (int32 Y = 0; Y < With.Height; ++Y)
        for (int32 X = 0; X < With.Width; ++X)
        {
            const FImagePixel P = With.GetPixel(X, Y), Q = Without.GetPixel(X, Y);
            if (P.R != Q.R || P.G != Q.G || P.B != Q.B)
            {
                ++Panel;
                Lowest = Y;
            }
        }
    EXPECT_GT(Panel, 200) << "the panel is drawn";
    EXPECT_LT(float(Lowest), Bar.Min.Y - 1.f) << "the panel reaches y " << Lowest << ", the bar starts at y " << Bar.Min.Y;
    Stop();
}
