#include "Input/GamepadAnalogKeys.h"
#include "Input/InputState.h"
#include "Input/Keys.h"
#include "InputTestPrinters.h"

#include <gtest/gtest.h>

TEST(InputState, EdgesOverFrames)
{
    FInputState S;
    struct FStep { const char* Action; bool bDown, bPressed, bReleased; float Value; };
    // Press, hold two frames, release, idle.
    const FStep Steps[] = {{"down", true, true, false, 1.f},
                           {"", true, false, false, 1.f},
                           {"", true, false, false, 1.f},
                           {"up", false, false, true, 0.f},
                           {"", false, false, false, 0.f}};
    int32 Frame = 0;
    for (const FStep& Step : Steps)
    {
        if (FString(Step.Action) == "down")
            S.ApplyEvent(FInputEvent::MakeKeyDown(EKeys::SpaceBar));
        if (FString(Step.Action) == "up")
            S.ApplyEvent(FInputEvent::MakeKeyUp(EKeys::SpaceBar));
        S.BeginFrame();
        EXPECT_EQ(S.IsKeyDown(EKeys::SpaceBar), Step.bDown) << "frame " << Frame;
        EXPECT_EQ(S.WasKeyPressed(EKeys::SpaceBar), Step.bPressed) << "frame " << Frame;
        EXPECT_EQ(S.WasKeyReleased(EKeys::SpaceBar), Step.bReleased) << "frame " << Frame;
        EXPECT_EQ(S.GetKeyValue(EKeys::SpaceBar), Step.Value) << "frame " << Frame;
        ++Frame;
    }
    EXPECT_EQ(S.GetFrameCount(), 5u);
}

// A key pressed and released between two frames is still one frame's press.
TEST(InputState, TapWithinOneFrameIsSeen)
{
    FInputState S;
    S.ApplyEvent(FInputEvent::MakeKeyDown(EKeys::J));
    S.ApplyEvent(FInputEvent::MakeKeyUp(EKeys::J));
    S.BeginFrame();
    EXPECT_FALSE(S.IsKeyDown(EKeys::J));
    EXPECT_TRUE(S.WasKeyPressed(EKeys::J));
    EXPECT_TRUE(S.WasKeyReleased(EKeys::J));
    EXPECT_EQ(S.GetKeyValue(EKeys::J), 1.f);
    S.BeginFrame();
    EXPECT_FALSE(S.WasKeyPressed(EKeys::J));
    EXPECT_EQ(S.GetKeyValue(EKeys::J), 0.f);
}

// Events applied after a frame's latch (a self-test's key press from its tick) show from the
// next frame on; readers in the same frame all see the same state.
TEST(InputState, MidFrameEventsWaitForTheNextFrame)
{
    FInputState S;
    S.BeginFrame();
    S.InputKey(EKeys::F3, true);
    S.ApplyEvent(FInputEvent::MakeKeyDown(EKeys::F3, true));   // a repeat changes nothing
    EXPECT_FALSE(S.IsKeyDown(EKeys::F3));
    S.BeginFrame();
    EXPECT_TRUE(S.IsKeyDown(EKeys::F3));
    EXPECT_TRUE(S.WasKeyPressed(EKeys::F3));
    S.ReleaseAll();
    S.BeginFrame();
    EXPECT_FALSE(S.IsKeyDown(EKeys::F3));
    EXPECT_TRUE(S.WasKeyReleased(EKeys::F3));
}

TEST(InputState, MouseMotionWheelAndButtons)
{
    FInputState S;
    S.ApplyEvent(FInputEvent::MakeMouseMove(FVector2D(10, 10), FVector2D(7, 12)));
    S.ApplyEvent(FInputEvent::MakeMouseMove(FVector2D(12, 5), FVector2D(10, 10)));
    S.ApplyEvent(FInputEvent::MakeMouseWheel(1.f, FVector2D(12, 5)));
    S.ApplyEvent(FInputEvent::MakeMouseButtonDown(EKeys::LeftMouseButton, FVector2D(12, 5)));
    S.BeginFrame();
    EXPECT_EQ(S.GetMouseDelta(), FVector2D(5, -7));
    EXPECT_EQ(S.GetMousePosition(), FVector2D(12, 5));
    // Mouse axes read Y up: the cursor moved 7 pixels up the screen.
    EXPECT_EQ(S.GetKeyVector(EKeys::Mouse2D), FVector2D(5, 7));
    EXPECT_EQ(S.GetKeyValue(EKeys::MouseX), 5.f);
    EXPECT_EQ(S.GetKeyValue(EKeys::MouseWheelAxis), 1.f);
    EXPECT_TRUE(S.IsKeyDown(EKeys::MouseScrollUp));
    EXPECT_TRUE(S.WasKeyPressed(EKeys::MouseScrollUp));
    EXPECT_FALSE(S.IsKeyDown(EKeys::MouseScrollDown));
    EXPECT_TRUE(S.IsKeyDown(EKeys::LeftMouseButton));

    S.BeginFrame();
    EXPECT_EQ(S.GetKeyVector(EKeys::Mouse2D), FVector2D(0, 0));
    EXPECT_FALSE(S.IsKeyDown(EKeys::MouseScrollUp));
    EXPECT_TRUE(S.WasKeyReleased(EKeys::MouseScrollUp));
    EXPECT_TRUE(S.IsKeyDown(EKeys::LeftMouseButton));
}

TEST(InputState, AnalogAxesAndTheirPairs)
{
    FInputState S;
    S.ApplyEvent(FInputEvent::MakeAxis(EKeys::Gamepad_LeftX, 0.5f));
    S.ApplyEvent(FInputEvent::MakeAxis(EKeys::Gamepad_LeftY, -0.25f));
    S.ApplyEvent(FInputEvent::MakeAxis(EKeys::Gamepad_RightTriggerAxis, 0.75f));
    S.ApplyEvent(FInputEvent::MakeAxis(EKeys::SpaceBar, 1.f));   // not an axis: ignored
    S.BeginFrame();
    EXPECT_EQ(S.GetKeyVector(EKeys::Gamepad_Left2D), FVector2D(0.5, -0.25));
    EXPECT_EQ(S.GetKeyValue(EKeys::Gamepad_RightTriggerAxis), 0.75f);
    EXPECT_EQ(S.GetKeyValue(EKeys::SpaceBar), 0.f);
    EXPECT_EQ(S.GetKeyVector(EKeys::Gamepad_Right2D), FVector2D(0, 0));
    EXPECT_EQ(S.GetKeyValue(FKey("NotAKey")), 0.f);
    S.ReleaseAll();
    S.BeginFrame();
    EXPECT_EQ(S.GetKeyVector(EKeys::Gamepad_Left2D), FVector2D(0, 0));
}

namespace
{
// Whether each synthesised key is down after the events (a key's last event wins).
bool IsDownAfter(const std::vector<FInputEvent>& Events, const FKey& Key, bool bWasDown)
{
    bool bDown = bWasDown;
    for (const FInputEvent& E : Events)
        if (E.Key == Key && (E.Type == EInputEventType::KeyDown || E.Type == EInputEventType::KeyUp))
            bDown = E.Type == EInputEventType::KeyDown;
    return bDown;
}

float AxisAfter(const std::vector<FInputEvent>& Events, const FKey& Key, float Before)
{
    float V = Before;
    for (const FInputEvent& E : Events)
        if (E.Type == EInputEventType::Axis && E.Key == Key)
            V = E.AxisValue;
    return V;
}
}

// The dead zone and the press/release thresholds of the synthesised stick keys, as one stick
// travels: each row is the raw X reading fed in order and what the keys show after it.
TEST(GamepadAnalogKeys, StickDirectionThresholds)
{
    const float DZ = FGamepadAnalogKeys::StickDeadZone;
    const float Press = FGamepadAnalogKeys::PressThreshold;
    const float Release = FGamepadAnalogKeys::ReleaseThreshold;
    // Raw reading that filters to a given value along one axis.
    auto RawFor = [&](float Filtered) { return DZ + Filtered * (1.f - DZ); };

    struct FStep { float RawX; bool bRight; bool bLeft; };
    const FStep Steps[] = {
        {0.2f, false, false},                       // inside the dead zone
        {RawFor(Press) - 0.01f, false, false},      // just short of the press threshold
        {RawFor(Press) + 0.01f, true, false},       // pressed
        {RawFor(Release) + 0.02f, true, false},     // between the thresholds: still held
        {RawFor(Release) - 0.02f, false, false},    // released
        {RawFor(Press - 0.05f), false, false},      // back up, but below press: stays up
        {-1.f, false, true},                        // full left
        {0.f, false, false},
    };
    FGamepadAnalogKeys Keys;
    bool bRight = false, bLeft = false;
    float X = 0.f;
    for (const FStep& Step : Steps)
    {
        std::vector<FInputEvent> Out;
        Keys.SetAxis(0, EGamepadAxis::LeftX, Step.RawX, Out);
        bRight = IsDownAfter(Out, EKeys::Gamepad_LeftStick_Right, bRight);
        bLeft = IsDownAfter(Out, EKeys::Gamepad_LeftStick_Left, bLeft);
        X = AxisAfter(Out, EKeys::Gamepad_LeftX, X);
        EXPECT_EQ(bRight, Step.bRight) << "raw " << Step.RawX;
        EXPECT_EQ(bLeft, Step.bLeft) << "raw " << Step.RawX;
        EXPECT_FLOAT_EQ(X, Keys.GetValue(0, EGamepadAxis::LeftX));
        for (const FInputEvent& E : Out)
            EXPECT_EQ(E.ControllerId, 0);
    }
    EXPECT_EQ(Keys.GetValue(0, EGamepadAxis::LeftX), 0.f);
}

TEST(GamepadAnalogKeys, RadialDeadZoneKeepsDirectionAndReachesOne)
{
    FGamepadAnalogKeys Keys;
    std::vector<FInputEvent> Out;
    // A small diagonal push inside the radius reads zero on both axes, though each alone is small too.
    Keys.SetAxis(1, EGamepadAxis::RightX, 0.15f, Out);
    Keys.SetAxis(1, EGamepadAxis::RightY, 0.15f, Out);
    EXPECT_EQ(Keys.GetValue(1, EGamepadAxis::RightX), 0.f);
    EXPECT_TRUE(Out.empty());

    Keys.SetAxis(1, EGamepadAxis::RightX, 0.f, Out);
    Keys.SetAxis(1, EGamepadAxis::RightY, 1.f, Out);
    EXPECT_FLOAT_EQ(Keys.GetValue(1, EGamepadAxis::RightY), 1.f);
    EXPECT_TRUE(IsDownAfter(Out, EKeys::Gamepad_RightStick_Up, false));

    // Past full deflection on the diagonal the length is clamped to 1, the direction kept.
    Keys.SetAxis(1, EGamepadAxis::RightX, 1.f, Out);
    const float Xv = Keys.GetValue(1, EGamepadAxis::RightX);
    const float Yv = Keys.GetValue(1, EGamepadAxis::RightY);
    EXPECT_NEAR(Xv * Xv + Yv * Yv, 1.f, 1e-5f);
    EXPECT_FLOAT_EQ(Xv, Yv);
}

TEST(GamepadAnalogKeys, TriggersAreAxesAndButtons)
{
    FGamepadAnalogKeys Keys;
    std::vector<FInputEvent> Out;
    Keys.SetAxis(2, EGamepadAxis::LeftTrigger, 0.3f, Out);
    EXPECT_FLOAT_EQ(AxisAfter(Out, EKeys::Gamepad_LeftTriggerAxis, -1.f), 0.3f);
    EXPECT_FALSE(IsDownAfter(Out, EKeys::Gamepad_LeftTrigger, false));
    Out.clear();
    Keys.SetAxis(2, EGamepadAxis::LeftTrigger, 0.9f, Out);
    EXPECT_TRUE(IsDownAfter(Out, EKeys::Gamepad_LeftTrigger, false));

    // Unplugging releases the trigger and zeroes its axis.
    Out.clear();
    Keys.RemoveController(2, Out);
    EXPECT_FALSE(IsDownAfter(Out, EKeys::Gamepad_LeftTrigger, true));
    EXPECT_EQ(AxisAfter(Out, EKeys::Gamepad_LeftTriggerAxis, 1.f), 0.f);
    EXPECT_EQ(Keys.GetValue(2, EGamepadAxis::LeftTrigger), 0.f);
}
