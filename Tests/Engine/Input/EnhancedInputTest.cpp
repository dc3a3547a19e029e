/*
 * Drives the input mapping code frame by frame and compares the fired action events with expected
 * lists. The fixture feeds key changes into a key state, latches them, and lets the mapping stack
 * evaluate its contexts and call the bindings of one input component. Callbacks write to a shared
 * log that is emptied before each evaluation, so a returned list belongs to one frame. Because a
 * key's history matters, the steps inside a test depend on their order, and many frames are run
 * just to release a key. The last two tests need no fixture and check the context's mapping list
 * and the value type by themselves.
 */
#include "Input/EnhancedInputComponent.h"
#include "Input/InputAction.h"
#include "Input/InputMappingContext.h"
#include "Input/InputMappingStack.h"
#include "Input/InputModifiers.h"
#include "Input/Keys.h"
#include "InputTestPrinters.h"
#include "Object/Class.h"

#include <gtest/gtest.h>

namespace
{
// A player's input without a world: key state, mapping stack, one input component, and a log of
// every event fired, as "IA_Name Event".
struct EnhancedInput : ::testing::Test
{
    UObject* Owner = nullptr;
    FInputState State;
    FInputMappingStack Stack;
    UEnhancedInputComponent* Component = nullptr;
    std::vector<FString> Log;
    bool bPaused = false;

    void SetUp() override
    {
        Owner = NewObject<UObject>(nullptr, FName("InputTestOwner"));
        Component = NewObject<UEnhancedInputComponent>(Owner);
    }
    void TearDown() override
    {
        // Actions, contexts and the component are created with Owner as their outer object, so the
        // test marks just the owner and then collects.
        Owner->MarkAsGarbage();
        CollectGarbage();
    }

    UInputAction* MakeAction(const char* Name, EInputActionValueType Type = EInputActionValueType::Boolean)
    {
        UInputAction* A = NewObject<UInputAction>(Owner, FName(Name));
        A->ValueType = Type;
        return A;
    }
    UInputMappingContext* MakeContext(const char* Name) { return NewObject<UInputMappingContext>(Owner, FName(Name)); }

    void BindAll(UInputAction* Action)
    {
        for (ETriggerEvent E : {ETriggerEvent::Started, ETriggerEvent::Triggered, ETriggerEvent::Completed})
        {
            // The names are indexed by the numeric value of the event, so Started, Triggered and
            // Completed must stay 0, 1 and 2. The array is static, which lets the callback use it
            // after BindAll has returned.
            static const char* Names[] = {"Started", "Triggered", "Completed"};
            Component->BindAction(Action, E, [this, Action, E](const FInputActionValue&) {
                Log.push_back(Action->GetName() + " " + Names[int32(E)]);
            });
        }
    }

    // One frame: apply the key changes ("+Key" press, "-Key" release), latch, evaluate. Returns
    // the events fired in the frame.
    std::vector<FString> Frame(std::initializer_list<const char*> Changes = {})
    {
        // The first character is the sign and the rest is the key name: "+D" presses D. A sign
        // other than '+' counts as a release.
        for (const char* C : Changes)
            State.InputKey(FKey(C + 1), C[0] == '+');
        // Latching must come after the key changes and before Evaluate, or the changes would not
        // belong to this frame.
        State.BeginFrame();
        Log.clear();
        Stack.Evaluate(State, 1.f / 60.f, bPaused, {Component});
        // The caller gets a copy. Log itself keeps the events until the next Frame call, so a test
        // may also read it directly.
        return Log;
    }
};

using FLog = std::vector<FString>;
}

TEST_F(EnhancedInput, PressHoldReleaseFiresStartedTriggeredCompleted)
{
    UInputAction* Jump = MakeAction("IA_Jump");
    UInputMappingContext* Ctx = MakeContext("IMC_Test");
    Ctx->MapKey(Jump, EKeys::SpaceBar);
    Stack.AddMappingContext(Ctx, 0);
    BindAll(Jump);

    struct FStep { std::initializer_list<const char*> Changes; FLog Expected; };
    // The steps form one continuous sequence: a step's expected events depend on the keys left
    // down by the steps before it.
    const FStep Steps[] = {
        {{}, {}},
        {{"+SpaceBar"}, {"IA_Jump Started", "IA_Jump Triggered"}},
        {{}, {"IA_Jump Triggered"}},
        {{}, {"IA_Jump Triggered"}},
        {{"-SpaceBar"}, {"IA_Jump Completed"}},
        {{}, {}},
        // A tap between two frames still starts and completes the action.
        {{"+SpaceBar", "-SpaceBar"}, {"IA_Jump Started", "IA_Jump Triggered"}},
        {{}, {"IA_Jump Completed"}},
    };
    int32 I = 0;
    for (const FStep& S : Steps)
        EXPECT_EQ(Frame(S.Changes), S.Expected) << "frame " << I++;
}

// The player's move mapping: WASD with Negate and Swizzle, values added before any clamp.
TEST_F(EnhancedInput, Axis2DMoveFromKeysWithNegateAndSwizzle)
{
    UInputAction* Move = MakeAction("IA_Move", EInputActionValueType::Axis2D);
    UInputMappingContext* Ctx = MakeContext("IMC_MorvekDefault");
    // A plain key gives (1, 0). Swizzle moves that to (0, 1) and Negate flips the sign, so D, A, W
    // and S become (1, 0), (-1, 0), (0, 1) and (0, -1).
    auto AddModifiers = [&](FEnhancedActionKeyMapping& M, bool bSwizzle, bool bNegate) {
        if (bSwizzle)
            M.Modifiers.push_back(NewObject<UInputModifierSwizzleAxis>(Ctx));
        if (bNegate)
            M.Modifiers.push_back(NewObject<UInputModifierNegate>(Ctx));
    };
    AddModifiers(Ctx->MapKey(Move, EKeys::D), false, false);
    AddModifiers(Ctx->MapKey(Move, EKeys::A), false, true);
    AddModifiers(Ctx->MapKey(Move, EKeys::W), true, false);
    AddModifiers(Ctx->MapKey(Move, EKeys::S), true, true);
    Ctx->MapKey(Move, EKeys::Gamepad_Left2D);
    Stack.AddMappingContext(Ctx, 0);
    // (99, 99) is a marker that these mappings cannot produce, so it shows whether the Triggered
    // callback ran.
    FVector2D Last(99, 99);
    Component->BindAction(Move, ETriggerEvent::Triggered, [&](const FInputActionValue& V) { Last = V.Get<FVector2D>(); });

    struct FCase { std::vector<const char*> Held; FVector2D Expected; };
    // Sums are not normalised: D and W give (1, 1), not a unit vector. With W, S and D held, the Y
    // parts cancel and (1, 0) is left.
    const FCase Cases[] = {
        {{"D"}, {1, 0}}, {{"A"}, {-1, 0}}, {{"W"}, {0, 1}}, {{"S"}, {0, -1}},
        {{"D", "W"}, {1, 1}}, {{"A", "S"}, {-1, -1}}, {{"W", "S", "D"}, {1, 0}},
    };
    for (const FCase& C : Cases)
    {
        for (const char* K : C.Held)
            State.InputKey(FKey(K), true);
        Frame();
        EXPECT_EQ(Stack.GetActionValue(Move).Get<FVector2D>(), C.Expected);
        // The value handed to the callback must match the one the stack stores for the action.
        EXPECT_EQ(Last, C.Expected);
        for (const char* K : C.Held)
            State.InputKey(FKey(K), false);
        // A frame with the keys up ends the action, so the next case starts from zero.
        Frame();
    }

    // Opposite keys cancel to zero: no Triggered, and the press ends the action.
    State.InputKey(EKeys::D, true);
    Frame();
    // D has already fired with (1, 0), so the marker is set again before A is pressed. D and A
    // then sum to (0, 0), and an unchanged marker means that Triggered did not fire.
    Last = FVector2D(99, 99);
    State.InputKey(EKeys::A, true);
    Frame();
    EXPECT_EQ(Last, FVector2D(99, 99));

    // The stick adds its own value.
    State.InputKey(EKeys::A, false);
    // D is still down, so its (1, 0) and the stick's (0, 0.5) make (1, 0.5). The event names the Y
    // axis alone, yet it reaches the action through the mapping of the two-axis stick key.
    State.ApplyEvent(FInputEvent::MakeAxis(EKeys::Gamepad_LeftY, 0.5f));
    Frame();
    EXPECT_EQ(Last, FVector2D(1, 0.5));
}

TEST_F(EnhancedInput, SeveralKeysAddUpAndCompleteOnlyWhenAllAreUp)
{
    UInputAction* Move = MakeAction("IA_Move", EInputActionValueType::Axis2D);
    UInputMappingContext* Ctx = MakeContext("IMC_Test");
    Ctx->MapKey(Move, EKeys::D);
    Ctx->MapKey(Move, EKeys::Right);
    Stack.AddMappingContext(Ctx, 0);
    BindAll(Move);

    EXPECT_EQ(Frame({"+D"}), (FLog{"IA_Move Started", "IA_Move Triggered"}));
    // The action is already running, so the second key raises its value without a second Started.
    EXPECT_EQ(Frame({"+Right"}), (FLog{"IA_Move Triggered"}));
    // Both keys are mapped without modifiers and give (1, 0) each; the sum (2, 0) is not clamped.
    EXPECT_EQ(Stack.GetActionValue(Move).Get<FVector2D>(), FVector2D(2, 0));
    EXPECT_EQ(Frame({"-D"}), (FLog{"IA_Move Triggered"}));
    EXPECT_EQ(Stack.GetActionValue(Move).Get<FVector2D>(), FVector2D(1, 0));
    EXPECT_EQ(Frame({"-Right"}), (FLog{"IA_Move Completed"}));
}

// The menu context outranks the player's for the keys they share; closing the menu under the key
// that closed it must not make the player jump.
TEST_F(EnhancedInput, HigherPriorityContextWinsASharedKey)
{
    UInputAction* Jump = MakeAction("IA_Jump");
    UInputAction* Accept = MakeAction("IA_UI_Accept");
    UInputAction* Vignette = MakeAction("IA_UI_DreamVignette");
    UInputMappingContext* Player = MakeContext("IMC_MorvekDefault");
    UInputMappingContext* Menu = MakeContext("IMC_MorvekUI_Menu");
    Player->MapKey(Jump, EKeys::SpaceBar);
    Player->MapKey(Jump, EKeys::Gamepad_FaceButton_Bottom);
    Menu->MapKey(Accept, EKeys::SpaceBar);
    Menu->MapKey(Vignette, EKeys::SpaceBar);
    Stack.AddMappingContext(Player, 0);
    Stack.AddMappingContext(Menu, 100);
    BindAll(Jump);
    BindAll(Accept);
    Component->BindAction(Vignette, ETriggerEvent::Started, [&](const FInputActionValue&) { Log.push_back("vignette"); });

    // Both menu actions on SpaceBar fire, so a key is taken away from lower contexts but not from
    // other mappings in the same context. The vignette action is bound to Started alone and
    // therefore logs one entry.
    EXPECT_EQ(Frame({"+SpaceBar"}), (FLog{"IA_UI_Accept Started", "IA_UI_Accept Triggered", "vignette"}));
    // A key only the lower context maps still works.
    EXPECT_EQ(Frame({"+Gamepad_FaceButton_Bottom"}), (FLog{"IA_Jump Started", "IA_Jump Triggered", "IA_UI_Accept Triggered"}));
    Frame({"-Gamepad_FaceButton_Bottom"});

    // SpaceBar is held while the menu goes away. Accept gets its Completed in the next frame, but
    // the key now falls to the player's context and must stay silent until it has been released
    // and pressed again.
    Stack.RemoveMappingContext(Menu);
    EXPECT_FALSE(Stack.HasMappingContext(Menu));
    EXPECT_EQ(Frame(), (FLog{"IA_UI_Accept Completed"}));
    EXPECT_EQ(Frame(), FLog{});
    EXPECT_EQ(Frame({"-SpaceBar"}), FLog{});
    EXPECT_EQ(Frame({"+SpaceBar"}), (FLog{"IA_Jump Started", "IA_Jump Triggered"}));

    // Equal priorities: the context added first keeps the key.
    Stack.ClearAllMappings();
    // SpaceBar has to be up before the contexts are added, or it would be ignored as a key already
    // held.
    Frame({"-SpaceBar"});
    // The menu goes in first this time, so at equal priority it takes SpaceBar although the
    // player's context is added later.
    Stack.AddMappingContext(Menu, 5);
    Stack.AddMappingContext(Player, 5);
    EXPECT_EQ(Frame({"+SpaceBar"}), (FLog{"IA_UI_Accept Started", "IA_UI_Accept Triggered", "vignette"}));
}

TEST_F(EnhancedInput, KeyHeldWhileContextIsAddedIsIgnoredUntilReleased)
{
    UInputAction* Pause = MakeAction("IA_UI_Pause");
    UInputAction* Debug = MakeAction("IA_UI_DebugHUD");
    UInputMappingContext* Global = MakeContext("IMC_MorvekUI_Global");
    Global->MapKey(Pause, EKeys::Escape);
    Global->MapKey(Debug, EKeys::F3);
    BindAll(Pause);
    BindAll(Debug);

    // With no context added yet, this frame just records Escape as down.
    Frame({"+Escape"});
    Stack.AddMappingContext(Global, 50);
    // Escape was down before the add; F3 is pressed in the frame the context arrives.
    EXPECT_EQ(Frame({"+F3"}), (FLog{"IA_UI_DebugHUD Started", "IA_UI_DebugHUD Triggered"}));
    EXPECT_EQ(Frame({"-F3"}), (FLog{"IA_UI_DebugHUD Completed"}));
    EXPECT_EQ(Frame(), FLog{});
    EXPECT_EQ(Frame({"-Escape"}), FLog{});
    EXPECT_EQ(Frame({"+Escape"}), (FLog{"IA_UI_Pause Started", "IA_UI_Pause Triggered"}));
    // Escape is let go here so that the second half can press it anew while no context maps it.
    Frame({"-Escape"});

    // Without the option a held key acts at once.
    Stack.RemoveMappingContext(Global);
    Frame({"+Escape"});
    FModifyContextOptions Options;
    // The option defaults to ignoring held keys, as the first half shows, so it has to be switched
    // off explicitly.
    Options.bIgnoreAllPressedKeysUntilRelease = false;
    Stack.AddMappingContext(Global, 50, Options);
    EXPECT_EQ(Frame(), (FLog{"IA_UI_Pause Started", "IA_UI_Pause Triggered"}));
}

TEST_F(EnhancedInput, RemapInPlaceTakesEffectAfterRebuild)
{
    UInputAction* Jump = MakeAction("IA_Jump");
    UInputMappingContext* Ctx = MakeContext("IMC_MorvekDefault");
    Ctx->MapKey(Jump, EKeys::SpaceBar);
    Stack.AddMappingContext(Ctx, 0);
    Component->BindAction(Jump, ETriggerEvent::Started, [&](const FInputActionValue&) { Log.push_back("jump"); });
    // One frame with the original key comes first, so the edit below changes a mapping that is
    // already in use.
    Frame();

    // The rebinding capture: H is held when the mapping is edited and the rebuild requested.
    Frame({"+H"});
    ASSERT_EQ(Ctx->GetNumMappings(), 1);
    // GetMapping returns a reference, so this edits the context itself. The stack goes on using
    // the mappings it built earlier until a rebuild is requested, which is why SpaceBar still
    // jumps in the next frame.
    Ctx->GetMapping(0).Key = EKeys::H;
    EXPECT_EQ(Frame({"+SpaceBar"}), FLog{"jump"});   // not rebuilt yet
    Frame({"-SpaceBar"});
    Stack.RequestRebuildControlMappings();
    EXPECT_EQ(Frame(), FLog{});                       // H still held from the capture
    EXPECT_EQ(Frame({"-H"}), FLog{});
    // After the rebuild SpaceBar has no mapping left, and H works because it was released in the
    // frame before.
    EXPECT_EQ(Frame({"+SpaceBar"}), FLog{});
    EXPECT_EQ(Frame({"+H"}), FLog{"jump"});
}

TEST_F(EnhancedInput, PausedGameEvaluatesOnlyActionsThatTriggerWhenPaused)
{
    UInputAction* Move = MakeAction("IA_Move", EInputActionValueType::Axis2D);
    UInputAction* Back = MakeAction("IA_UI_Back");
    Back->bTriggerWhenPaused = true;
    UInputMappingContext* Ctx = MakeContext("IMC_Test");
    Ctx->MapKey(Move, EKeys::D);
    Ctx->MapKey(Back, EKeys::BackSpace);
    Stack.AddMappingContext(Ctx, 0);
    BindAll(Move);
    BindAll(Back);

    // Move is started before the pause, so it is an action in progress when evaluation of it
    // stops.
    Frame({"+D"});
    bPaused = true;
    EXPECT_EQ(Frame({"+BackSpace"}), (FLog{"IA_UI_Back Started", "IA_UI_Back Triggered"}));
    // D is released during the pause, yet Move reports nothing. Its Completed is held back until
    // the first frame after the pause.
    EXPECT_EQ(Frame({"-D", "-BackSpace"}), (FLog{"IA_UI_Back Completed"}));
    bPaused = false;
    // The move that was held into the pause ends once the game runs again.
    EXPECT_EQ(Frame(), (FLog{"IA_Move Completed"}));
}

// Receives bound calls through three kinds of method: without a parameter, with the action value,
// and with a bool result. This checks that BindAction accepts them all. The fields record what
// arrived, since these methods do not write to the fixture's log.
class UInputTestListener : public UObject
{
    MORVEK_CLASS(UInputTestListener, UObject)
public:
    int32 Presses = 0;
    FVector2D LastLook;
    bool bThirdPerson = false;
    void PressJump() { ++Presses; }
    void OnLook(const FInputActionValue& V) { LastLook = V.Get<FVector2D>(); }
    bool ToggleThirdPerson() { return bThirdPerson = !bThirdPerson; }
};

MORVEK_IMPLEMENT_CLASS(UInputTestListener, CLASS_None)
{
}

TEST_F(EnhancedInput, MemberBindingsAreWeakAndHandlesRemoveThem)
{
    UInputAction* Jump = MakeAction("IA_Jump");
    UInputAction* Look = MakeAction("IA_Look", EInputActionValueType::Axis2D);
    UInputAction* View = MakeAction("IA_ToggleView");
    UInputMappingContext* Ctx = MakeContext("IMC_Test");
    Ctx->MapKey(Jump, EKeys::SpaceBar);
    Ctx->MapKey(Look, EKeys::Mouse2D);
    Ctx->MapKey(View, EKeys::V);
    Stack.AddMappingContext(Ctx, 0);

    UInputTestListener* Listener = NewObject<UInputTestListener>(Owner);
    Component->BindAction(Jump, ETriggerEvent::Started, Listener, &UInputTestListener::PressJump);
    Component->BindAction(Look, ETriggerEvent::Triggered, Listener, &UInputTestListener::OnLook);
    Component->BindAction(View, ETriggerEvent::Started, Listener, &UInputTestListener::ToggleThirdPerson);
    // This second binding on the same action and event has its own handle, so it can be removed
    // without touching the listener's binding.
    const uint32 Extra = Component->BindAction(Jump, ETriggerEvent::Started, [&](const FInputActionValue&) { Log.push_back("extra"); });
    // A null action is refused with handle 0 and adds no binding, so the count below is 4 and not
    // 5.
    EXPECT_EQ(Component->BindAction(nullptr, ETriggerEvent::Started, [](const FInputActionValue&) {}), 0u);
    EXPECT_EQ(Component->GetNumActionBindings(), 4);

    // The two points differ by 10 in X and 5 in Y, and the listener is expected to receive both as
    // positive, (10, 5).
    State.ApplyEvent(FInputEvent::MakeMouseMove(FVector2D(10, 0), FVector2D(0, 5)));
    Frame({"+SpaceBar", "+V"});
    EXPECT_EQ(Listener->Presses, 1);
    EXPECT_EQ(Listener->LastLook, FVector2D(10, 5));
    EXPECT_TRUE(Listener->bThirdPerson);
    EXPECT_EQ(Log, FLog{"extra"});

    EXPECT_TRUE(Component->RemoveBindingByHandle(Extra));
    // A handle is used up by its first removal, so a second attempt reports false.
    EXPECT_FALSE(Component->RemoveBindingByHandle(Extra));
    // The object is marked but no collection has run: the mark alone must be enough for its
    // bindings to be skipped.
    Listener->MarkAsGarbage();
    Frame({"-SpaceBar"});
    EXPECT_EQ(Frame({"+SpaceBar"}), FLog{});   // the listener is gone: skipped, no crash

    Component->ClearActionBindings();
    EXPECT_EQ(Component->GetNumActionBindings(), 0);
}

TEST_F(EnhancedInput, DestroyedActionsAndContextsDropOut)
{
    UInputAction* Jump = MakeAction("IA_Jump");
    UInputAction* Dash = MakeAction("IA_Dash");
    UInputMappingContext* Ctx = MakeContext("IMC_Test");
    UInputMappingContext* Other = MakeContext("IMC_Other");
    Ctx->MapKey(Jump, EKeys::SpaceBar);
    Other->MapKey(Dash, EKeys::LeftShift);
    Ctx->MapKey(nullptr, EKeys::J);           // a mapping without an action is skipped
    Ctx->MapKey(Jump, FKey("NotAKey"));       // and one with an invalid key
    Stack.AddMappingContext(Ctx, 0);
    Stack.AddMappingContext(Other, 1);
    BindAll(Jump);
    BindAll(Dash);

    Frame({"+SpaceBar", "+LeftShift"});
    // Jump is dropped in the middle of a press and gets no Completed, while Dash carries on
    // undisturbed.
    Jump->MarkAsGarbage();
    EXPECT_EQ(Frame(), (FLog{"IA_Dash Triggered"}));
    // Here the action survives and its context goes. Dash therefore still gets a Completed, even
    // though LeftShift is held.
    Other->MarkAsGarbage();
    EXPECT_EQ(Frame(), (FLog{"IA_Dash Completed"}));
    EXPECT_FALSE(Stack.HasMappingContext(Other));
    EXPECT_EQ(Frame(), FLog{});
}

TEST(InputMappingContext, MapUnmapAndScratchMapping)
{
    UInputAction* Up = NewObject<UInputAction>(nullptr, FName("IA_UI_Up"));
    UInputAction* Down = NewObject<UInputAction>(nullptr, FName("IA_UI_Down"));
    UInputMappingContext* Ctx = NewObject<UInputMappingContext>(nullptr, FName("IMC_MorvekUI_Menu"));
    Ctx->MapKey(Up, EKeys::W);
    Ctx->MapKey(Down, EKeys::S);
    Ctx->MapKey(Up, EKeys::Up);
    // The same action and key may be mapped twice; the list keeps both entries and the count
    // becomes 4.
    Ctx->MapKey(Up, EKeys::W);
    ASSERT_EQ(Ctx->GetNumMappings(), 4);
    EXPECT_EQ(Ctx->GetMappings()[2].Key, EKeys::Up);

    // Both W entries go in one call. The remaining S and Up entries keep their order, so S moves
    // to index 0.
    Ctx->UnmapKey(Up, EKeys::W);
    ASSERT_EQ(Ctx->GetNumMappings(), 2);
    EXPECT_EQ(Ctx->GetMappings()[0].Key, EKeys::S);
    Ctx->UnmapAllKeysFromAction(Down);
    ASSERT_EQ(Ctx->GetNumMappings(), 1);
    EXPECT_EQ(Ctx->GetMappings()[0].Action.Get(), Up);

    // Index 5 is out of range, so the call returns a spare mapping. Writing to it changes neither
    // the count nor the stored entry.
    FEnhancedActionKeyMapping& Scratch = Ctx->GetMapping(5);
    Scratch.Key = EKeys::Q;
    EXPECT_EQ(Ctx->GetNumMappings(), 1);
    EXPECT_EQ(Ctx->GetMapping(0).Key, EKeys::Up);

    Ctx->UnmapAll();
    EXPECT_EQ(Ctx->GetNumMappings(), 0);
    // These objects were created without an owner, so each has to be marked before the collection.
    for (UObject* O : {static_cast<UObject*>(Up), static_cast<UObject*>(Down), static_cast<UObject*>(Ctx)})
        O->MarkAsGarbage();
    CollectGarbage();
}

TEST(InputActionValue, TypesShapeTheValue)
{
    struct FCase { EInputActionValueType Type; FVector2D In; bool bBool; float Float; FVector2D Vec; };
    // A Boolean is true if either axis is non-zero and is then stored as (1, 0), so 0.3 and -2
    // both become 1. Axis1D keeps X and drops Y, which makes (0, 4) false. Axis2D keeps both, and
    // its float is X.
    const FCase Cases[] = {
        {EInputActionValueType::Boolean, {0.3, 0}, true, 1.f, {1, 0}},
        {EInputActionValueType::Boolean, {0, -2}, true, 1.f, {1, 0}},
        {EInputActionValueType::Boolean, {0, 0}, false, 0.f, {0, 0}},
        {EInputActionValueType::Axis1D, {-0.5, 4}, true, -0.5f, {-0.5, 0}},
        {EInputActionValueType::Axis1D, {0, 4}, false, 0.f, {0, 0}},
        {EInputActionValueType::Axis2D, {0.25, -1}, true, 0.25f, {0.25, -1}},
    };
    for (const FCase& C : Cases)
    {
        const FInputActionValue V(C.Type, C.In);
        EXPECT_EQ(V.Get<bool>(), C.bBool);
        EXPECT_EQ(V.Get<float>(), C.Float);
        EXPECT_EQ(V.Get<FVector2D>(), C.Vec);
    }
    EXPECT_TRUE(FInputActionValue(true).Get<bool>());
    EXPECT_EQ(FInputActionValue(2.f).GetValueType(), EInputActionValueType::Axis1D);

    // Modifiers on a 1D value: the swizzled value lands in Y, which a 1D action does not hold.
    UInputModifierSwizzleAxis* Swizzle = NewObject<UInputModifierSwizzleAxis>(nullptr);
    UInputModifierNegate* Negate = NewObject<UInputModifierNegate>(nullptr);
    // The 1 moves from X to Y, and the one-axis type then drops Y, leaving 0.
    EXPECT_EQ(Swizzle->ModifyRaw(FInputActionValue(1.f), 0.f).Get<float>(), 0.f);
    // With Y switched off, Negate flips X alone: (1, 1) becomes (-1, 1).
    Negate->bY = false;
    EXPECT_EQ(Negate->ModifyRaw(FInputActionValue(FVector2D(1, 1)), 0.f).Get<FVector2D>(), FVector2D(-1, 1));
    Swizzle->MarkAsGarbage();
    Negate->MarkAsGarbage();
    CollectGarbage();
}
