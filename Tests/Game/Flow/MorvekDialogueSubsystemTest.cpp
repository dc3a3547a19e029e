/*
 * Drives the dialogue subsystem inside a running test world and watches it two ways: through the
 * line active in that world and through the event raised when a line is shown. A line holds its
 * place until its seconds run out, it is cleared or a forced line replaces it. Each test starts a
 * scene first, because lines are played into and looked up by world.
 */
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Support/MorvekFlowTestFixture.h"

using DialogueLines = FMorvekFlowTest;

TEST_F(DialogueLines, ARunningLineIsNotInterruptedUnlessForced)
{
    Start("?Scene=Boss");
    UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(World());
    ASSERT_NE(Dialogue, nullptr);
    std::vector<FMorvekDialogueLine> Shown;
    Dialogue->OnLineShown.AddLambda([&](const FMorvekDialogueLine& Line) { Shown.push_back(Line); });

    // Forcing overrides a running line, not an unknown id.
    EXPECT_FALSE(Dialogue->PlayLine(World(), "No.SuchLine", true));
    EXPECT_EQ(Dialogue->GetActiveLine(World()), nullptr);

    Step(10);
    ASSERT_TRUE(Dialogue->PlayLine(World(), "boss.low", false));   // ids ignore case
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Key, FName("Boss.Low"));
    EXPECT_EQ(Shown[0].Speaker, "Morvek");
    EXPECT_EQ(Shown[0].Take, 0);
    EXPECT_DOUBLE_EQ(Shown[0].StartSeconds, World()->GetRealTimeSeconds());
    const FMorvekDialogueLine* Active = Dialogue->GetActiveLine(World());
    ASSERT_NE(Active, nullptr);
    EXPECT_FLOAT_EQ(Active->Seconds, 3.0f);

    EXPECT_FALSE(Dialogue->PlayLine(World(), "Boss.Hurt", false));
    // The refused line must not raise the event either.
    EXPECT_EQ(Shown.size(), 1u);
    EXPECT_TRUE(Dialogue->PlayLine(World(), "Boss.Hurt", true));
    EXPECT_EQ(Dialogue->GetActiveLine(World())->Key, FName("Boss.Hurt"));

    Step(161);   // Boss.Hurt lasts 1.6 s
    EXPECT_EQ(Dialogue->GetActiveLine(World()), nullptr);
    // Not forced: it is accepted only because the earlier line has run out. The repeat after
    // ClearLine checks the same for a cleared one.
    EXPECT_TRUE(Dialogue->PlayLine(World(), "Boss.Low", false));
    Dialogue->ClearLine();
    EXPECT_EQ(Dialogue->GetActiveLine(World()), nullptr);
    EXPECT_TRUE(Dialogue->PlayLine(World(), "Boss.Low", false));

    // A free line is never refused.
    Dialogue->SayLine(World(), "Sign", "Mind the gap.", 1.5f);
    // Asked for again, as the earlier pointer was taken for a line since replaced.
    Active = Dialogue->GetActiveLine(World());
    ASSERT_NE(Active, nullptr);
    EXPECT_TRUE(Active->Key.IsNone());
    EXPECT_EQ(Active->Text, "Mind the gap.");
    EXPECT_EQ(Active->Take, 0);
    EXPECT_EQ(Shown.back().Speaker, "Sign");
}

TEST_F(DialogueLines, TwoWordingsAlternate)
{
    Start("?Scene=Boss");
    UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(World());
    std::vector<FString> Texts;
    for (int32 I = 0; I < 8; ++I)
    {
        // Forced, because the previous wording is still running on each pass.
        ASSERT_TRUE(Dialogue->PlayLine(World(), "Boss.PlayerLow", true));
        Texts.push_back(Dialogue->GetActiveLine(World())->Text);
    }
    for (size_t I = 1; I < Texts.size(); ++I)
        EXPECT_NE(Texts[I], Texts[I - 1]);
}

TEST_F(DialogueLines, ALineBelongsToTheWorldItWasShownIn)
{
    Start("?Scene=Void");
    UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(World());
    ASSERT_TRUE(Dialogue->PlayLine(World(), "Boss.Low", false));
    Flow->StartScene("Boss");
    SettleTravel();   // Void -> Breakout, well within the line's seconds
    EXPECT_EQ(Dialogue->GetActiveLine(World()), nullptr);
    // Not forced, so a line left over from the old world would make this fail.
    EXPECT_TRUE(Dialogue->PlayLine(World(), "Boss.Breakout", false));
    const FMorvekDialogueLine* Active = Dialogue->GetActiveLine(World());
    ASSERT_NE(Active, nullptr);
    EXPECT_FLOAT_EQ(Active->Cue, 1.2f);
}
