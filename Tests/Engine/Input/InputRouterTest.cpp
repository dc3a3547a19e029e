/*
 * Checks the route an input event takes: first through the registered pre-processors in order,
 * then to the widget handler, then to the player's key state. A stage that handles an event stops
 * it there, with one exception: the release of a key that the player holds still reaches the
 * player. The fixture plugs a recorder into the first two stages, so a test can see how far an
 * event came. Controller-level keys, analog values and real mouse input under the ignore setting
 * take shorter routes, which have tests of their own.
 */
#include "Input/InputProcessor.h"
#include "Input/InputRouter.h"
#include "Input/Keys.h"
#include "InputTestPrinters.h"

#include <gtest/gtest.h>

namespace
{
// Records what it saw; swallows the key-downs of its keys and, like the hidden-sequence watcher,
// the key-ups of the keys whose key-down it swallowed.
class FRecordingProcessor : public IInputProcessor
{
public:
    explicit FRecordingProcessor(std::vector<FString>& InLog, FString InName) : Log(InLog), Name(std::move(InName)) {}

    bool HandleKeyDownEvent(FInputRouter&, const FKeyEvent& E) override
    {
        Log.push_back(Name + " down " + E.GetKey().ToString() + (E.IsRepeat() ? " repeat" : "") +
                      (E.bInjected ? " injected" : ""));
        for (const FKey& K : SwallowKeys)
            if (K == E.GetKey())
            {
                // The swallowed key is remembered so that its release can be swallowed too.
                // Repeated key-downs add it more than once.
                Consumed.push_back(K);
                return true;
            }
        return false;
    }
    bool HandleKeyUpEvent(FInputRouter&, const FKeyEvent& E) override
    {
        Log.push_back(Name + " up " + E.GetKey().ToString());
        const auto Old = Consumed.size();
        // Erasing removes all entries for the key, repeats included. A smaller list means that
        // this processor took the key-down, so it takes the release as well and lets other
        // releases pass.
        std::erase(Consumed, E.GetKey());
        return Consumed.size() != Old;
    }
    bool HandleMouseButtonDownEvent(FInputRouter&, const FPointerEvent& E) override
    {
        Log.push_back(Name + " mouse down " + E.GetEffectingButton().ToString());
        return bSwallowMouse;
    }
    const char* GetDebugName() const override { return "Recording"; }

    // A reference to a log shared by several processors, so the entries also show the order in
    // which they were called. The log must outlive the calls to the processor.
    std::vector<FString>& Log;
    FString Name;
    std::vector<FKey> SwallowKeys;
    std::vector<FKey> Consumed;
    bool bSwallowMouse = false;
};

struct InputRouter : ::testing::Test
{
    FInputRouter Router;
    std::vector<FString> Log;
    std::vector<FInputEvent> WidgetEvents;
    bool bWidgetsHandle = false;

    void SetUp() override
    {
        // The flag is read at the time of the call, so a test can change the widgets' answer
        // between two events.
        Router.SetWidgetHandler([this](const FInputEvent& E) {
            WidgetEvents.push_back(E);
            return bWidgetsHandle;
        });
    }
    std::shared_ptr<FRecordingProcessor> AddProcessor(const char* Name)
    {
        auto P = std::make_shared<FRecordingProcessor>(Log, Name);
        EXPECT_TRUE(Router.RegisterInputPreProcessor(P));
        return P;
    }
    // Calling this starts a new frame in the player's state. Keep the returned reference to check
    // several things about the same frame, because a release seen in one frame is gone after the
    // next BeginFrame.
    FInputState& Player()
    {
        Router.GetPlayerState().BeginFrame();
        return Router.GetPlayerState();
    }
};
}

TEST_F(InputRouter, PreProcessorsSeeKeysFirstAndMaySwallowThem)
{
    auto First = AddProcessor("first");
    auto Second = AddProcessor("second");
    First->SwallowKeys = {EKeys::B};

    EXPECT_TRUE(Router.InjectKeyDown(EKeys::B));
    // The entry for "second" is missing because the first processor's true ends the round before
    // it.
    EXPECT_EQ(Log, (std::vector<FString>{"first down B injected"}));
    EXPECT_TRUE(WidgetEvents.empty());
    EXPECT_FALSE(Player().IsKeyDown(EKeys::B));

    // Its release is swallowed too, and the player never saw the key.
    EXPECT_TRUE(Router.InjectKeyUp(EKeys::B));
    EXPECT_TRUE(WidgetEvents.empty());
    EXPECT_FALSE(Player().WasKeyReleased(EKeys::B));

    Log.clear();
    // The first processor swallows B alone, so Up passes both processors and the widgets. The
    // result is false because none of them handled it.
    EXPECT_FALSE(Router.InjectKeyDown(EKeys::Up, true));
    EXPECT_EQ(Log, (std::vector<FString>{"first down Up repeat injected", "second down Up repeat injected"}));
    ASSERT_EQ(WidgetEvents.size(), 1u);
    EXPECT_EQ(WidgetEvents.back().GetKey(), EKeys::Up);
    EXPECT_TRUE(WidgetEvents.back().IsRepeat());
}

TEST_F(InputRouter, WidgetsHandleBeforeThePlayerButReleasesAlwaysReachIt)
{
    // A key the player holds, then a widget takes the keyboard: its release must still reach
    // the player, or the key would stay down for ever.
    Router.ProcessEvent(FInputEvent::MakeKeyDown(EKeys::D));
    EXPECT_TRUE(Player().IsKeyDown(EKeys::D));
    bWidgetsHandle = true;
    // The widget handles both events, so both calls return true. The press of W stops there, while
    // the release of D goes on to the player.
    EXPECT_TRUE(Router.ProcessEvent(FInputEvent::MakeKeyDown(EKeys::W)));
    EXPECT_TRUE(Router.ProcessEvent(FInputEvent::MakeKeyUp(EKeys::D)));
    FInputState& S = Player();
    EXPECT_FALSE(S.IsKeyDown(EKeys::W));
    EXPECT_FALSE(S.IsKeyDown(EKeys::D));
    EXPECT_TRUE(S.WasKeyReleased(EKeys::D));

    // Character events go to widgets only.
    WidgetEvents.clear();
    Router.ProcessEvent(FInputEvent::MakeChar('x'));
    ASSERT_EQ(WidgetEvents.size(), 1u);
    EXPECT_EQ(WidgetEvents[0].GetCharacter(), uint32('x'));
}

TEST_F(InputRouter, SwallowedReleaseOfAPlayerKeyStillReleasesIt)
{
    Router.InjectKeyDown(EKeys::SpaceBar);
    auto P = AddProcessor("late");
    P->SwallowKeys = {EKeys::SpaceBar};
    // The processor arrives after the press, so its memory is filled by hand to make it swallow
    // the release. The player holds SpaceBar and must still be told that it is up.
    P->Consumed = {EKeys::SpaceBar};
    EXPECT_TRUE(Router.InjectKeyUp(EKeys::SpaceBar));
    EXPECT_FALSE(Player().IsKeyDown(EKeys::SpaceBar));
}

TEST_F(InputRouter, RealMouseIgnoredByWidgetsWhileInjectedMouseGetsThrough)
{
    auto P = AddProcessor("pre");
    Router.SetIgnoreRealMouse(true);

    EXPECT_FALSE(Router.ProcessEvent(FInputEvent::MakeMouseButtonDown(EKeys::LeftMouseButton, FVector2D(5, 5))));
    EXPECT_TRUE(WidgetEvents.empty());
    EXPECT_EQ(Log.size(), 1u);   // pre-processors still see it
    // The cursor position is updated even though the widgets did not get the click.
    EXPECT_EQ(Router.GetCursorPosition(), FVector2D(5, 5));

    bWidgetsHandle = true;
    EXPECT_TRUE(Router.InjectMouseMove(FVector2D(100, 200), FVector2D(96, 196)));
    EXPECT_TRUE(Router.InjectMouseButtonDown(EKeys::LeftMouseButton, FVector2D(100, 200)));
    EXPECT_TRUE(Router.InjectMouseButtonUp(EKeys::LeftMouseButton, FVector2D(100, 200)));
    ASSERT_EQ(WidgetEvents.size(), 3u);
    EXPECT_EQ(WidgetEvents[0].Type, EInputEventType::MouseMove);
    // The delta is the new position minus the old one: (100 - 96, 200 - 196) = (4, 4).
    EXPECT_EQ(WidgetEvents[0].GetCursorDelta(), FVector2D(4, 4));
    EXPECT_TRUE(WidgetEvents[1].bInjected);
    EXPECT_EQ(WidgetEvents[1].GetScreenSpacePosition(), FVector2D(100, 200));

    Router.SetIgnoreRealMouse(false);
    WidgetEvents.clear();
    Router.ProcessEvent(FInputEvent::MakeMouseMove(FVector2D(1, 1), FVector2D(0, 0)));
    EXPECT_EQ(WidgetEvents.size(), 1u);

    // A pre-processor may swallow a click as well.
    P->bSwallowMouse = true;
    WidgetEvents.clear();
    EXPECT_TRUE(Router.InjectMouseButtonDown(EKeys::RightMouseButton, FVector2D(0, 0)));
    EXPECT_TRUE(WidgetEvents.empty());
    EXPECT_FALSE(Player().IsKeyDown(EKeys::RightMouseButton));
}

TEST_F(InputRouter, ControllerLevelKeysSkipPreProcessorsAndWidgets)
{
    auto P = AddProcessor("pre");
    // The processor would swallow Right if the key came its way, so the empty log and the held key
    // prove that it was bypassed.
    P->SwallowKeys = {EKeys::Right};
    Router.InputKey(EKeys::Right, true);
    EXPECT_TRUE(Log.empty());
    EXPECT_TRUE(WidgetEvents.empty());
    EXPECT_TRUE(Player().IsKeyDown(EKeys::Right));
    Router.InputKey(EKeys::Right, false);
    EXPECT_FALSE(Player().IsKeyDown(EKeys::Right));
}

TEST_F(InputRouter, AnalogEventsSkipWidgets)
{
    Router.ProcessEvent(FInputEvent::MakeAxis(EKeys::Gamepad_LeftX, 0.75f, 0));
    EXPECT_TRUE(WidgetEvents.empty());
    // The stick value reaches the player unchanged at 0.75.
    EXPECT_EQ(Player().GetKeyValue(EKeys::Gamepad_LeftX), 0.75f);
}

TEST_F(InputRouter, RegistrationOrderAndRemovalDuringRouting)
{
    auto A = AddProcessor("a");
    auto B = std::make_shared<FRecordingProcessor>(Log, "b");
    // Position 0 puts "b" ahead of "a", although "a" was registered earlier.
    EXPECT_TRUE(Router.RegisterInputPreProcessor(B, 0));
    EXPECT_FALSE(Router.RegisterInputPreProcessor(B));
    EXPECT_FALSE(Router.RegisterInputPreProcessor(nullptr));
    EXPECT_EQ(Router.GetInputPreProcessorCount(), 2);

    // A handler that unregisters a processor mid-event: the event finishes its round, the next
    // event no longer reaches the removed one.
    class FRemover : public IInputProcessor
    {
    public:
        FRemover(FInputRouter& R, std::shared_ptr<IInputProcessor> V) : Router(R), Victim(std::move(V)) {}
        bool HandleKeyDownEvent(FInputRouter&, const FKeyEvent&) override
        {
            Router.UnregisterInputPreProcessor(Victim);
            return false;
        }
        FInputRouter& Router;
        // Shared ownership keeps the removed processor alive for as long as this one exists.
        std::shared_ptr<IInputProcessor> Victim;
    };
    // The order is now remover, "b", "a". The remover therefore acts on K before "a" has had its
    // turn, and "a" must still see that event.
    Router.RegisterInputPreProcessor(std::make_shared<FRemover>(Router, A), 0);

    Router.InjectKeyDown(EKeys::K);
    EXPECT_EQ(Log, (std::vector<FString>{"b down K injected", "a down K injected"}));
    Log.clear();
    // The remover unregisters "a" a second time here, which has to be harmless.
    Router.InjectKeyDown(EKeys::Q);
    EXPECT_EQ(Log, (std::vector<FString>{"b down Q injected"}));
    Router.UnregisterInputPreProcessor(B);
    // With "a" and "b" gone, the remover is the one left.
    EXPECT_EQ(Router.GetInputPreProcessorCount(), 1);
}
