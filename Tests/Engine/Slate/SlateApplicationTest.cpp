/*
 * Sends input events to the Slate application and reads a shared log to see which widget got them
 * and in what order. A key goes to the pre-processors, then to the focused widget, and if still
 * unhandled to the player's input state. A mouse press walks the widgets under the cursor from the
 * top down, unless a widget has captured the mouse. The application is a process-wide singleton,
 * so the fixture initialises it with a new router for each test and shuts it down afterwards.
 */
#include "Input/InputProcessor.h"
#include "Input/InputRouter.h"
#include "Input/Keys.h"
#include "Slate/LeafWidget.h"
#include "Slate/SlateApplication.h"
#include "Slate/SlateWindowElementList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A menu-like widget: logs what reaches it; handles keys and left clicks; a left click inside
// its top half starts a drag that captures the mouse until the button comes up.
class SRecordingWidget : public SLeafWidget
{
public:
    SRecordingWidget(std::vector<FString>& InLog, FString InName) : Log(InLog), Name(std::move(InName)) {}

    int32 OnPaint(const FPaintArgs&, const FGeometry&, const FSlateRect&, FSlateWindowElementList&, int32 LayerId,
                  const FWidgetStyle&, bool) const override
    {
        return LayerId;
    }
    FVector2D ComputeDesiredSize(float) const override { return FVector2D(1920.0, 1080.0); }
    bool SupportsKeyboardFocus() const override { return true; }

    FReply OnKeyDown(const FGeometry&, const FKeyEvent& E) override
    {
        // Logged before the reply is chosen, so a key the widget turns down still leaves a line.
        Log.push_back(Name + " key " + E.GetKey().ToString());
        return bHandleKeys ? FReply::Handled() : FReply::Unhandled();
    }
    FReply OnMouseButtonDown(const FGeometry& G, const FPointerEvent& E) override
    {
        // At 1280 x 720 a pixel is 1.5 units, so the logged numbers are 1.5 times the event's
        // position.
        const FVector2D Local = G.AbsoluteToLocal(E.GetScreenSpacePosition());
        Log.push_back(Name + Printf(" down %.0f,%.0f", Local.X, Local.Y));
        // This test comes first, so other buttons never start a capture, wherever they land.
        if (E.GetEffectingButton() != EKeys::LeftMouseButton)
            return FReply::Unhandled();
        // 540 is half of the 1080 units of height. The capture ignores bHandleClicks, and
        // shared_from_this needs the widget to be owned by a shared_ptr, so create it with
        // make_shared.
        if (Local.Y < 540.0)
            return FReply::Handled().CaptureMouse(shared_from_this());
        return bHandleClicks ? FReply::Handled() : FReply::Unhandled();
    }
    FReply OnMouseButtonUp(const FGeometry&, const FPointerEvent&) override
    {
        Log.push_back(Name + " up");
        // The release of any button ends the capture, not just the one that began it.
        return FReply::Handled().ReleaseMouseCapture();
    }
    FReply OnMouseMove(const FGeometry&, const FPointerEvent&) override
    {
        Log.push_back(Name + " move");
        return FReply::Unhandled();
    }

    // Held by reference: both widgets write to one vector, which gives their events a common
    // order. The vector has to outlive them.
    std::vector<FString>& Log;
    FString Name;
    bool bHandleKeys = true;
    // Matters only for left clicks in the lower half; the upper half is handled regardless.
    bool bHandleClicks = true;
};

// Claims the key-down of one key by returning true and lets the rest pass.
class FSwallowKey : public IInputProcessor
{
public:
    explicit FSwallowKey(FKey InKey) : Key(InKey) {}
    bool HandleKeyDownEvent(FInputRouter&, const FKeyEvent& E) override { return E.GetKey() == Key; }
    FKey Key;
};

class SlateApplicationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The application is set up before its viewport is touched. These tests never paint, so
        // the size set here is what turns pixels into layout units.
        App.Initialize(&Router);
        App.GetGameViewportWidgets().SetViewportSize(FIntPoint(1280, 720));
        Menu = std::make_shared<SRecordingWidget>(Log, "menu");
        Top = std::make_shared<SRecordingWidget>(Log, "top");
        App.GetGameViewportWidgets().AddViewportWidgetContent(Menu, 100);
        App.GetGameViewportWidgets().AddViewportWidgetContent(Top, 150);
    }
    // One test has already shut the application down by the time this runs, so Shutdown must
    // accept a second call.
    void TearDown() override { App.Shutdown(); }

    FInputRouter Router;
    FSlateApplication& App = FSlateApplication::Get();
    // Declared before the widgets so that it is destroyed after them; they hold a reference to it.
    std::vector<FString> Log;
    std::shared_ptr<SRecordingWidget> Menu;
    std::shared_ptr<SRecordingWidget> Top;
};

TEST_F(SlateApplicationTest, InitializeHooksTheRouterAndShutdownForgets)
{
    EXPECT_TRUE(FSlateApplication::IsInitialized());
    App.Shutdown();
    EXPECT_FALSE(FSlateApplication::IsInitialized());
    EXPECT_EQ(App.GetGameViewportWidgets().Num(), 0);
    // The router is still alive here, but with the application gone nobody takes the click.
    EXPECT_FALSE(Router.InjectMouseButtonDown(EKeys::LeftMouseButton, FVector2D(10.0, 10.0)));
    EXPECT_TRUE(Log.empty());
}

TEST_F(SlateApplicationTest, KeysGoToTheFocusedWidgetAfterPreProcessors)
{
    // Focus on the game viewport: keys go straight on to the player.
    EXPECT_FALSE(App.ProcessKeyDownEvent(FInputEvent::MakeKeyDown(EKeys::Enter)));
    EXPECT_TRUE(Log.empty());
    FInputState& Player = Router.GetPlayerState();
    Player.BeginFrame();
    EXPECT_TRUE(Player.IsKeyDown(EKeys::Enter));

    App.SetKeyboardFocus(Menu);
    EXPECT_EQ(App.GetUserFocusedWidget(0), Menu);
    EXPECT_TRUE(App.ProcessKeyDownEvent(FInputEvent::MakeKeyDown(EKeys::Down)));
    Menu->bHandleKeys = false;
    EXPECT_FALSE(App.ProcessKeyDownEvent(FInputEvent::MakeKeyDown(EKeys::W)));
    Player.BeginFrame();
    // The menu handled Down, so it stopped there. W was logged by the menu but left unhandled, and
    // went on to the player.
    EXPECT_FALSE(Player.IsKeyDown(EKeys::Down));
    EXPECT_TRUE(Player.IsKeyDown(EKeys::W));

    // A pre-processor sees the key first and can swallow it before any widget.
    const auto Code = std::make_shared<FSwallowKey>(EKeys::Zero);
    EXPECT_TRUE(App.RegisterInputPreProcessor(Code));
    EXPECT_EQ(Router.GetInputPreProcessorCount(), 1);
    EXPECT_TRUE(App.ProcessKeyDownEvent(FInputEvent::MakeKeyDown(EKeys::Zero)));
    App.UnregisterInputPreProcessor(Code);
    EXPECT_EQ(Router.GetInputPreProcessorCount(), 0);

    // Zero is absent although the menu had the focus, which shows that the pre-processor came
    // first.
    EXPECT_EQ(Log, (std::vector<FString>{"menu key Down", "menu key W"}));

    App.SetAllUserFocusToGameViewport();
    EXPECT_TRUE(App.IsGameViewportFocused(0));
    // Focus does not keep a widget alive: once its owner and the viewport let go, there is no focus.
    App.SetKeyboardFocus(Top);
    App.GetGameViewportWidgets().RemoveViewportWidgetContent(Top);
    // This drops the last owner. A strong reference inside the application would keep the widget,
    // and with it the focus.
    Top.reset();
    EXPECT_EQ(App.GetUserFocusedWidget(0), nullptr);
}

TEST_F(SlateApplicationTest, ClicksGoTopDownUntilHandled)
{
    // 1280 x 720: the pixel (640, 450) is local (960, 675), in the lower half.
    Top->bHandleClicks = false;
    // 675 is below the middle, so no capture starts: Top declines and the menu's handled reply
    // ends the walk.
    EXPECT_TRUE(App.ProcessMouseButtonDownEvent(FInputEvent::MakeMouseButtonDown(EKeys::LeftMouseButton, FVector2D(640.0, 450.0))));
    EXPECT_EQ(Log, (std::vector<FString>{"top down 960,675", "menu down 960,675"}));

    // Hit-test invisible widgets are passed over.
    Log.clear();
    Top->SetVisibility(EVisibility::HitTestInvisible);
    // The menu sees the right button but does not handle it, so the call as a whole returns false.
    EXPECT_FALSE(App.ProcessMouseButtonDownEvent(FInputEvent::MakeMouseButtonDown(EKeys::RightMouseButton, FVector2D(640.0, 450.0))));
    EXPECT_EQ(Log, (std::vector<FString>{"menu down 960,675"}));
}

TEST_F(SlateApplicationTest, CapturedMouseGoesToTheCaptorUntilReleased)
{
    // Top lies above the menu and would otherwise take the press and the capture itself.
    Top->SetVisibility(EVisibility::HitTestInvisible);
    // (100, 100) is (150, 150) in units, in the upper half, so the menu captures the mouse.
    EXPECT_TRUE(App.ProcessMouseButtonDownEvent(FInputEvent::MakeMouseButtonDown(EKeys::LeftMouseButton, FVector2D(100.0, 100.0))));
    EXPECT_EQ(App.GetMouseCaptor(), Menu);
    EXPECT_TRUE(App.HasAnyMouseCaptor());
    // Outside the viewport, the captor still gets the moves.
    App.ProcessMouseMoveEvent(FInputEvent::MakeMouseMove(FVector2D(5000.0, 100.0), FVector2D(100.0, 100.0)));
    EXPECT_TRUE(App.ProcessMouseButtonUpEvent(FInputEvent::MakeMouseButtonUp(EKeys::LeftMouseButton, FVector2D(5000.0, 100.0))));
    EXPECT_EQ(App.GetMouseCaptor(), nullptr);
    EXPECT_FALSE(App.HasAnyMouseCaptor());
    EXPECT_EQ(Log, (std::vector<FString>{"menu down 150,150", "menu move", "menu up"}));

    // Removing the captor ends the capture.
    App.ProcessMouseButtonDownEvent(FInputEvent::MakeMouseButtonDown(EKeys::LeftMouseButton, FVector2D(100.0, 100.0)));
    // The fixture still owns the menu, so it is the removal from the viewport that ends the
    // capture, not the widget's destruction.
    App.GetGameViewportWidgets().RemoveViewportWidgetContent(Menu);
    // Drops the line from the press, so that an empty log proves the move reached no widget.
    Log.clear();
    EXPECT_FALSE(App.ProcessMouseMoveEvent(FInputEvent::MakeMouseMove(FVector2D(110.0, 100.0), FVector2D(100.0, 100.0))));
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(App.GetMouseCaptor(), nullptr);
}

TEST_F(SlateApplicationTest, ViewportCaptureCursorAndWindowGoThroughThePlatform)
{
    std::vector<FString> Calls;
    FSlateApplication::FPlatformHooks Hooks;
    Hooks.WarpCursor = [&Calls](const FVector2D& P) { Calls.push_back(Printf("warp %.0f,%.0f", P.X, P.Y)); };
    Hooks.SetMouseCapture = [&Calls](bool b) { Calls.push_back(b ? "grab" : "free"); };
    App.SetPlatformHooks(Hooks);

    App.SetGameViewportMouseCapture(true);
    EXPECT_TRUE(App.DoesGameViewportHaveMouseCapture());
    // Capture by the viewport itself counts here too, although no widget is the captor.
    EXPECT_TRUE(App.HasAnyMouseCaptor());
    App.SetGameViewportMouseCapture(false);

    App.ProcessMouseMoveEvent(FInputEvent::MakeMouseMove(FVector2D(10.0, 20.0), FVector2D(0.0, 0.0)));
    EXPECT_EQ(App.GetCursorPos(), FVector2D(10.0, 20.0));
    // The new position is reported at once, without waiting for a mouse event from the platform.
    App.SetCursorPos(FVector2D(640.0, 360.0));
    EXPECT_EQ(App.GetCursorPos(), FVector2D(640.0, 360.0));   // until the mouse moves again
    App.ProcessMouseMoveEvent(FInputEvent::MakeMouseMove(FVector2D(11.0, 20.0), FVector2D(10.0, 20.0)));
    EXPECT_EQ(App.GetCursorPos(), FVector2D(11.0, 20.0));
    // The two mouse moves call no hook; only the explicit requests reach the platform.
    EXPECT_EQ(Calls, (std::vector<FString>{"grab", "free", "warp 640,360"}));

    EXPECT_TRUE(App.IsActive());
    App.SetActive(false);
    EXPECT_FALSE(App.IsActive());
}
}
