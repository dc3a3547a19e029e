/*
 * Feeds hand-filled SDL events to FSDLInputDevice and checks the engine events that come out, so
 * most tests need neither a window nor a real controller. ConvertEvent appends its results to a
 * vector, and its return value is a separate answer from whether anything was appended.
 * HandleEvent goes one step further and delivers to a router, whose player state shows the change
 * after the next BeginFrame. The device remembers held keys, buttons and sticks between calls, so
 * the order of events within a test matters. The last test lets SDL produce the events itself from
 * a virtual controller.
 */
#include "Input/InputRouter.h"
#include "Input/Keys.h"
#include "Input/SDLInputDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The scancode defaults to unknown, so unless a test passes one the keycode alone must identify
// the key. The union is zeroed first so that fields not set here have a defined value.
SDL_Event KeyEvent(uint32 Type, SDL_Keycode Sym, SDL_Scancode Scan = SDL_SCANCODE_UNKNOWN, bool bRepeat = false)
{
    SDL_Event E;
    std::memset(&E, 0, sizeof(E));
    E.type = Type;
    E.key.keysym.sym = Sym;
    E.key.keysym.scancode = Scan;
    E.key.repeat = bRepeat ? 1 : 0;
    E.key.state = Type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return E;
}

// Which is SDL's controller instance id, which the device passes on as the event's ControllerId.
SDL_Event ControllerButton(uint32 Type, int32 Which, uint8 Button)
{
    SDL_Event E;
    std::memset(&E, 0, sizeof(E));
    E.type = Type;
    E.cbutton.which = Which;
    E.cbutton.button = Button;
    return E;
}

// Value is SDL's raw 16-bit reading, from -32768 to 32767, before the dead zone or any change of
// sign.
SDL_Event ControllerAxis(int32 Which, uint8 Axis, int16 Value)
{
    SDL_Event E;
    std::memset(&E, 0, sizeof(E));
    E.type = SDL_CONTROLLERAXISMOTION;
    E.caxis.which = Which;
    E.caxis.axis = Axis;
    E.caxis.value = Value;
    return E;
}

// Starts from an empty vector and drops ConvertEvent's return value. Tests that care about that
// value call ConvertEvent directly.
std::vector<FInputEvent> Convert(FSDLInputDevice& Device, const SDL_Event& E)
{
    std::vector<FInputEvent> Out;
    Device.ConvertEvent(E, Out);
    return Out;
}

// Returns the first match, or null if there is none. The pointer refers into Events, so it is
// valid only until that vector is changed or destroyed.
const FInputEvent* FindKeyEvent(const std::vector<FInputEvent>& Events, EInputEventType Type, const FKey& Key)
{
    for (const FInputEvent& E : Events)
        if (E.Type == Type && E.Key == Key)
            return &E;
    return nullptr;
}
}

// Two keycodes may share an engine key, as SDLK_RETURN and SDLK_KP_ENTER both give Enter, while
// the keypad digits have keys of their own. Each key is released before the next row, so nothing
// stays held in the shared device.
TEST(SDLInputDevice, KeyboardKeycodesMapToEngineKeys)
{
    struct FCase { SDL_Keycode Sym; const FKey* Key; };
    const FCase Cases[] = {
        {SDLK_SPACE, &EKeys::SpaceBar}, {SDLK_LSHIFT, &EKeys::LeftShift}, {SDLK_RSHIFT, &EKeys::RightShift},
        {SDLK_0, &EKeys::Zero},         {SDLK_9, &EKeys::Nine},           {SDLK_a, &EKeys::A},
        {SDLK_z, &EKeys::Z},            {SDLK_F1, &EKeys::F1},            {SDLK_F12, &EKeys::F12},
        {SDLK_ESCAPE, &EKeys::Escape},  {SDLK_RETURN, &EKeys::Enter},     {SDLK_KP_ENTER, &EKeys::Enter},
        {SDLK_BACKSPACE, &EKeys::BackSpace}, {SDLK_TAB, &EKeys::Tab},     {SDLK_LEFT, &EKeys::Left},
        {SDLK_UP, &EKeys::Up},          {SDLK_DOWN, &EKeys::Down},        {SDLK_RIGHT, &EKeys::Right},
        {SDLK_KP_0, &EKeys::NumPadZero}, {SDLK_KP_9, &EKeys::NumPadNine}, {SDLK_LCTRL, &EKeys::LeftControl},
        {SDLK_RALT, &EKeys::RightAlt},  {SDLK_CAPSLOCK, &EKeys::CapsLock}, {SDLK_BACKQUOTE, &EKeys::Tilde},
    };
    FSDLInputDevice Device;
    for (const FCase& C : Cases)
    {
        const std::vector<FInputEvent> Down = Convert(Device, KeyEvent(SDL_KEYDOWN, C.Sym));
        ASSERT_EQ(Down.size(), 1u) << SDL_GetKeyName(C.Sym);
        EXPECT_EQ(Down[0].Type, EInputEventType::KeyDown);
        EXPECT_EQ(Down[0].Key.ToString(), C.Key->ToString()) << SDL_GetKeyName(C.Sym);
        const std::vector<FInputEvent> Up = Convert(Device, KeyEvent(SDL_KEYUP, C.Sym));
        ASSERT_EQ(Up.size(), 1u);
        EXPECT_EQ(Up[0].Type, EInputEventType::KeyUp);
        EXPECT_EQ(Up[0].Key, *C.Key);
    }
}

TEST(SDLInputDevice, RepeatFlagScancodeFallbackAndUnknownKeys)
{
    FSDLInputDevice Device;
    // An auto-repeat is still passed on as an event, marked as a repeat, and is not dropped here.
    std::vector<FInputEvent> Out = Convert(Device, KeyEvent(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W, true));
    ASSERT_EQ(Out.size(), 1u);
    EXPECT_TRUE(Out[0].IsRepeat());

    // A Cyrillic layout reports a non-Latin key code for the key in W's place.
    Out = Convert(Device, KeyEvent(SDL_KEYDOWN, SDLK_w + 0x400, SDL_SCANCODE_W));
    ASSERT_EQ(Out.size(), 1u);
    EXPECT_EQ(Out[0].Key, EKeys::W);
    // The fallback covers digits too: this keycode matches no engine key, so the scancode decides
    // and the result is Zero.
    Out = Convert(Device, KeyEvent(SDL_KEYDOWN, 0x430, SDL_SCANCODE_0));
    ASSERT_EQ(Out.size(), 1u);
    EXPECT_EQ(Out[0].Key, EKeys::Zero);

    // A key the engine has no name for is still a keyboard event: the call returns true but
    // appends nothing. An empty result therefore doesn't mean the event was refused.
    SDL_Event Unknown = KeyEvent(SDL_KEYDOWN, SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP);
    Out.clear();
    EXPECT_TRUE(Device.ConvertEvent(Unknown, Out));
    EXPECT_TRUE(Out.empty());

    // Quit is not input, so the call returns false and leaves Out as it was.
    SDL_Event Quit;
    std::memset(&Quit, 0, sizeof(Quit));
    Quit.type = SDL_QUIT;
    EXPECT_FALSE(Device.ConvertEvent(Quit, Out));
    EXPECT_TRUE(Out.empty());
}

// One SDL_Event is reused for all the cases. It is a union, so it is zeroed before each new kind;
// otherwise bytes of the previous event would be read as fields of the next.
TEST(SDLInputDevice, MouseMotionButtonsWheelAndText)
{
    FSDLInputDevice Device;
    SDL_Event E;
    std::memset(&E, 0, sizeof(E));
    E.type = SDL_MOUSEMOTION;
    E.motion.x = 100;
    E.motion.y = 50;
    E.motion.xrel = 4;
    E.motion.yrel = -3;
    std::vector<FInputEvent> Out = Convert(Device, E);
    ASSERT_EQ(Out.size(), 1u);
    EXPECT_EQ(Out[0].Type, EInputEventType::MouseMove);
    EXPECT_EQ(Out[0].ScreenPosition, FVector2D(100, 50));
    // The previous position is the current one minus the relative motion: 100 - 4 = 96 and 50 -
    // (-3) = 53.
    EXPECT_EQ(Out[0].LastScreenPosition, FVector2D(96, 53));
    EXPECT_EQ(Out[0].CursorDelta, FVector2D(4, -3));

    struct FButtonCase { uint8 Button; const FKey* Key; };
    const FButtonCase Buttons[] = {{SDL_BUTTON_LEFT, &EKeys::LeftMouseButton},
                                   {SDL_BUTTON_RIGHT, &EKeys::RightMouseButton},
                                   {SDL_BUTTON_MIDDLE, &EKeys::MiddleMouseButton},
                                   {SDL_BUTTON_X1, &EKeys::ThumbMouseButton},
                                   {SDL_BUTTON_X2, &EKeys::ThumbMouseButton2}};
    for (const FButtonCase& C : Buttons)
    {
        std::memset(&E, 0, sizeof(E));
        E.type = SDL_MOUSEBUTTONDOWN;
        E.button.button = C.Button;
        E.button.x = 7;
        E.button.y = 9;
        Out = Convert(Device, E);
        ASSERT_EQ(Out.size(), 1u);
        EXPECT_EQ(Out[0].Type, EInputEventType::MouseButtonDown);
        EXPECT_EQ(Out[0].GetEffectingButton(), *C.Key);
        EXPECT_EQ(Out[0].ScreenPosition, FVector2D(7, 9));
    }

    // The last row has a whole step of 0 but a precise step of 0.5 and expects 0.5, so the
    // fraction must come from preciseY. A flipped wheel has its sign turned back: 1 becomes -1.
    struct FWheelCase { int32 Y; float PreciseY; uint32 Direction; float Expected; };
    const FWheelCase Wheels[] = {{1, 1.f, SDL_MOUSEWHEEL_NORMAL, 1.f},
                                 {-2, -2.f, SDL_MOUSEWHEEL_NORMAL, -2.f},
                                 {1, 1.f, SDL_MOUSEWHEEL_FLIPPED, -1.f},
                                 {0, 0.5f, SDL_MOUSEWHEEL_NORMAL, 0.5f}};
    for (const FWheelCase& C : Wheels)
    {
        std::memset(&E, 0, sizeof(E));
        E.type = SDL_MOUSEWHEEL;
        E.wheel.y = C.Y;
        E.wheel.preciseY = C.PreciseY;
        E.wheel.direction = C.Direction;
        Out = Convert(Device, E);
        ASSERT_EQ(Out.size(), 1u);
        EXPECT_FLOAT_EQ(Out[0].WheelDelta, C.Expected);
    }

    std::memset(&E, 0, sizeof(E));
    E.type = SDL_TEXTINPUT;
    // SDL sends text as UTF-8, and one event can hold several characters. These four bytes are two
    // code points, one byte for 'a' and three for 0x2014, so two engine events must come out and
    // not four.
    std::strcpy(E.text.text, "a\xE2\x80\x94");   // "a—"
    Out = Convert(Device, E);
    ASSERT_EQ(Out.size(), 2u);
    EXPECT_EQ(Out[0].Character, uint32('a'));
    EXPECT_EQ(Out[1].Character, 0x2014u);
}

// Face buttons are named by their place on the pad, not by their letter: SDL's A is the bottom one
// and Y the top one.
TEST(SDLInputDevice, ControllerButtonsAndAxes)
{
    struct FCase { uint8 Button; const FKey* Key; };
    const FCase Cases[] = {
        {SDL_CONTROLLER_BUTTON_A, &EKeys::Gamepad_FaceButton_Bottom},
        {SDL_CONTROLLER_BUTTON_B, &EKeys::Gamepad_FaceButton_Right},
        {SDL_CONTROLLER_BUTTON_X, &EKeys::Gamepad_FaceButton_Left},
        {SDL_CONTROLLER_BUTTON_Y, &EKeys::Gamepad_FaceButton_Top},
        {SDL_CONTROLLER_BUTTON_BACK, &EKeys::Gamepad_Special_Left},
        {SDL_CONTROLLER_BUTTON_START, &EKeys::Gamepad_Special_Right},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, &EKeys::Gamepad_LeftThumbstick},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, &EKeys::Gamepad_RightShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, &EKeys::Gamepad_DPad_Up},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, &EKeys::Gamepad_DPad_Left},
    };
    FSDLInputDevice Device;
    for (const FCase& C : Cases)
    {
        std::vector<FInputEvent> Out = Convert(Device, ControllerButton(SDL_CONTROLLERBUTTONDOWN, 3, C.Button));
        ASSERT_EQ(Out.size(), 1u);
        EXPECT_EQ(Out[0].Type, EInputEventType::KeyDown);
        EXPECT_EQ(Out[0].Key, *C.Key);
        EXPECT_EQ(Out[0].ControllerId, 3);
        Out = Convert(Device, ControllerButton(SDL_CONTROLLERBUTTONUP, 3, C.Button));
        ASSERT_EQ(Out.size(), 1u);
        EXPECT_EQ(Out[0].Type, EInputEventType::KeyUp);
    }
    // The guide button has no engine key, so pressing it produces nothing.
    EXPECT_TRUE(Convert(Device, ControllerButton(SDL_CONTROLLERBUTTONDOWN, 3, SDL_CONTROLLER_BUTTON_GUIDE)).empty());

    // SDL's stick Y grows downwards: pushing up is negative there and positive for the engine.
    std::vector<FInputEvent> Out = Convert(Device, ControllerAxis(3, SDL_CONTROLLER_AXIS_LEFTY, -32768));
    // One stick reading can yield several events, the axis value as well as the synthesised
    // direction key, so they are looked up by type and key and not by position.
    const FInputEvent* Axis = FindKeyEvent(Out, EInputEventType::Axis, EKeys::Gamepad_LeftY);
    ASSERT_NE(Axis, nullptr);
    EXPECT_FLOAT_EQ(Axis->AxisValue, 1.f);
    EXPECT_NE(FindKeyEvent(Out, EInputEventType::KeyDown, EKeys::Gamepad_LeftStick_Up), nullptr);

    Out = Convert(Device, ControllerAxis(3, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    // Assigning to Out invalidated the pointer found before, so Axis has to be looked up again.
    Axis = FindKeyEvent(Out, EInputEventType::Axis, EKeys::Gamepad_RightTriggerAxis);
    ASSERT_NE(Axis, nullptr);
    EXPECT_FLOAT_EQ(Axis->AxisValue, 1.f);
    EXPECT_NE(FindKeyEvent(Out, EInputEventType::KeyDown, EKeys::Gamepad_RightTrigger), nullptr);
}

// A controller that goes away mid-press releases what it held, so nothing stays down.
TEST(SDLInputDevice, RemovedControllerAndLostFocusReleaseHeldKeys)
{
    FSDLInputDevice Device;
    // Leaves the device with one real button and one synthesised stick key held, the two kinds of
    // state that removal has to undo.
    Convert(Device, ControllerButton(SDL_CONTROLLERBUTTONDOWN, 5, SDL_CONTROLLER_BUTTON_A));
    Convert(Device, ControllerAxis(5, SDL_CONTROLLER_AXIS_LEFTX, 32767));

    // The removal event carries just the controller's id. What to release must come from the
    // device's own record of that controller.
    SDL_Event Removed;
    std::memset(&Removed, 0, sizeof(Removed));
    Removed.type = SDL_CONTROLLERDEVICEREMOVED;
    Removed.cdevice.which = 5;
    std::vector<FInputEvent> Out = Convert(Device, Removed);
    EXPECT_NE(FindKeyEvent(Out, EInputEventType::KeyUp, EKeys::Gamepad_FaceButton_Bottom), nullptr);
    EXPECT_NE(FindKeyEvent(Out, EInputEventType::KeyUp, EKeys::Gamepad_LeftStick_Right), nullptr);
    // The axis needs its own event back to zero; releasing the direction key alone would leave the
    // stick value at full deflection.
    const FInputEvent* Axis = FindKeyEvent(Out, EInputEventType::Axis, EKeys::Gamepad_LeftX);
    ASSERT_NE(Axis, nullptr);
    EXPECT_EQ(Axis->AxisValue, 0.f);

    // The controller's keys are already released here, so the focus loss below has exactly this
    // key and the mouse button left to let go.
    Convert(Device, KeyEvent(SDL_KEYDOWN, SDLK_d));
    SDL_Event Button;
    std::memset(&Button, 0, sizeof(Button));
    Button.type = SDL_MOUSEBUTTONDOWN;
    Button.button.button = SDL_BUTTON_LEFT;
    Convert(Device, Button);

    SDL_Event Focus;
    std::memset(&Focus, 0, sizeof(Focus));
    Focus.type = SDL_WINDOWEVENT;
    Focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Out.clear();
    // The return is false although two releases were appended, so a caller must deliver Out
    // whatever the return value says.
    EXPECT_FALSE(Device.ConvertEvent(Focus, Out));
    ASSERT_EQ(Out.size(), 2u);
    EXPECT_NE(FindKeyEvent(Out, EInputEventType::KeyUp, EKeys::D), nullptr);
    EXPECT_NE(FindKeyEvent(Out, EInputEventType::MouseButtonUp, EKeys::LeftMouseButton), nullptr);
    // The first focus loss also cleared the record of held keys, so a second one must not release
    // them again.
    Out.clear();
    Device.ConvertEvent(Focus, Out);
    EXPECT_TRUE(Out.empty());
}

// HandleEvent converts and routes in one call. BeginFrame has to follow, because the player state
// latches events once per frame and would still show the key up without it.
TEST(SDLInputDevice, HandleEventRoutesToThePlayer)
{
    FSDLInputDevice Device;
    FInputRouter Router;
    EXPECT_TRUE(Device.HandleEvent(KeyEvent(SDL_KEYDOWN, SDLK_SPACE), Router));
    Router.GetPlayerState().BeginFrame();
    EXPECT_TRUE(Router.GetPlayerState().IsKeyDown(EKeys::SpaceBar));
}

// Hot-plug through SDL itself: a virtual game controller attached and detached at run time.
TEST(SDLInputDevice, VirtualControllerHotPlug)
{
    FSDLInputDevice Device;
    if (!Device.Initialize())
        GTEST_SKIP() << "no SDL game-controller subsystem here";

    // SDL checks the version field before it accepts the description, so it must be set after the
    // zeroing. The gamepad type, with the full set of axes and buttons, lets SDL treat the
    // joystick as a game controller.
    SDL_VirtualJoystickDesc Desc;
    std::memset(&Desc, 0, sizeof(Desc));
    Desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    Desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    Desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    Desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    Desc.name = "Morvek test pad";
    const int DeviceIndex = SDL_JoystickAttachVirtualEx(&Desc);
    // GTEST_SKIP returns from the test at once, so the device has to be shut down before it.
    if (DeviceIndex < 0)
    {
        Device.Shutdown();
        GTEST_SKIP() << "no virtual joysticks here: " << SDL_GetError();
    }

    FInputRouter Router;
    // Plays one engine frame. The update turns changes on the virtual pad into queued SDL events,
    // the loop drains them into the router, and BeginFrame comes last so that checks after Pump
    // see them all.
    auto Pump = [&] {
        SDL_GameControllerUpdate();
        SDL_Event E;
        while (SDL_PollEvent(&E))
            Device.HandleEvent(E, Router);
        Router.GetPlayerState().BeginFrame();
    };
    // The attach is announced as an SDL event, so the device learns of the controller only once
    // the queue has been pumped.
    Pump();
    EXPECT_EQ(Device.GetControllerCount(), 1);

    // SDL finds a joystick by instance id only while it is open, so this must come after the pump
    // in which the device opened the controller.
    SDL_Joystick* Joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(DeviceIndex));
    ASSERT_NE(Joy, nullptr);
    SDL_JoystickSetVirtualButton(Joy, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    Pump();
    EXPECT_TRUE(Router.GetPlayerState().IsKeyDown(EKeys::Gamepad_FaceButton_Bottom));

    // The pad is detached with A still pressed and no button-up is sent by the test, so the key
    // reads up only if the removal releases it.
    SDL_JoystickDetachVirtual(DeviceIndex);
    Pump();
    EXPECT_EQ(Device.GetControllerCount(), 0);
    EXPECT_FALSE(Router.GetPlayerState().IsKeyDown(EKeys::Gamepad_FaceButton_Bottom));
    Device.Shutdown();
}
