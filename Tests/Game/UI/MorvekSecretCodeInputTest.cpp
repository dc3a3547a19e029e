#include "Support/UIDirectorTestSupport.h"

#include "UI/MorvekSecretCodeInput.h"

#include "Input/InputEvent.h"
#include "Input/InputRouter.h"
#include "Slate/SlateApplication.h"

namespace
{
// The keyboard keys of each symbol class.
const char* const KeyboardKeys[] = {"Up", "Down", "Left", "Right", "B", "A"};
const char* const PadKeys[] = {"Gamepad_DPad_Up", "Gamepad_DPad_Down", "Gamepad_DPad_Left", "Gamepad_DPad_Right",
                               "Gamepad_FaceButton_Right", "Gamepad_FaceButton_Bottom"};

class MorvekSecretCodeInput : public FUIDirectorTest
{
protected:
    // A real press and release through the application's input path, a few frames each.
    void Press(const FKey& Key)
    {
        FSlateApplication::Get().ProcessKeyDownEvent(FInputEvent::MakeKeyDown(Key));
        InputFrames(2);
        FSlateApplication::Get().ProcessKeyUpEvent(FInputEvent::MakeKeyUp(Key));
        InputFrames(2);
    }
    // Frames as the launcher runs them: the input state latches the events, then the engine ticks.
    void InputFrames(int32 Frames)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            FInputRouter::Get().GetPlayerState().BeginFrame();
            Step();
        }
    }
};
}

TEST_F(MorvekSecretCodeInput, TheTenthPressUnlocksAndTypingItChangesNoValue)
{
    for (const char* const* Keys : {KeyboardKeys, PadKeys})
    {
        Flow->SetSecretsUnlocked(false);
        const std::shared_ptr<STestUIScreen> Settings = ShowTestScreen("Settings");
        for (size_t I = 0; I < AMorvekUIDirector::SecretSequence.size(); ++I)
        {
            EXPECT_FALSE(Flow->AreSecretsUnlocked()) << I;
            Press(FKey(Keys[AMorvekUIDirector::SecretSequence[I]]));
        }
        EXPECT_TRUE(Flow->AreSecretsUnlocked());
        // Only the row moves of Up and Down reached the page; no value changed, nothing was accepted.
        EXPECT_EQ(Settings->SideMoves, 0);
        EXPECT_EQ(Settings->Accepts, 0);
        EXPECT_EQ(Settings->Backs, 0);
        EXPECT_GT(Settings->RowMoves, 0);
        EXPECT_TRUE(Director->SecretCodeInput->ConsumedKeys.empty());   // every swallowed press had its release swallowed
    }
}

TEST_F(MorvekSecretCodeInput, ElsewhereNothingIsWatchedOrRemembered)
{
    ShowTestScreen("Pause");
    for (const uint8 Code : AMorvekUIDirector::SecretSequence)
        EXPECT_FALSE(Director->FeedSecretCode(FKey(KeyboardKeys[Code]), false));
    EXPECT_FALSE(Flow->AreSecretsUnlocked());
    EXPECT_TRUE(Director->CodeHistory.empty());

    ShowTestScreen("Settings");
    Director->ListeningRow = 3;   // a rebinding press never counts
    for (const uint8 Code : AMorvekUIDirector::SecretSequence)
        Director->FeedSecretCode(FKey(KeyboardKeys[Code]), false);
    EXPECT_FALSE(Flow->AreSecretsUnlocked());
    Director->ListeningRow = INDEX_NONE;
}

TEST_F(MorvekSecretCodeInput, AWrongPressKeepsAMatchingTailAndRepeatsCountOnce)
{
    ShowTestScreen("Settings");
    const auto& Seq = AMorvekUIDirector::SecretSequence;
    for (size_t I = 0; I < 7; ++I)
        Director->FeedSecretCode(FKey(KeyboardKeys[Seq[I]]), false);
    EXPECT_EQ(Director->CodeProgress, 7);
    Director->FeedSecretCode(FKey("Q"), false);
    EXPECT_EQ(Director->CodeProgress, 0);
    for (size_t I = 0; I < Seq.size(); ++I)
    {
        Director->FeedSecretCode(FKey(KeyboardKeys[Seq[I]]), false);
        Director->FeedSecretCode(FKey(KeyboardKeys[Seq[I]]), true);   // held and repeating
        EXPECT_LE(Director->CodeHistory.size(), Seq.size());
    }
    EXPECT_TRUE(Flow->AreSecretsUnlocked());
    EXPECT_TRUE(Director->CodeHistory.empty());
}
