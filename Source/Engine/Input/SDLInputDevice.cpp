/*
 * Turns SDL events into FInputEvents: small lookup functions translate SDL codes to engine keys,
 * ConvertEvent builds the events, and HandleEvent passes them on to the router. Held keys and
 * mouse buttons are remembered for the whole device, and held buttons per controller, so that
 * releases can be made up when focus is lost or a pad is unplugged. Stick and trigger values go
 * through Analog, which appends to the same output list. Controllers are opened and closed in
 * answer to SDL's added and removed events, which need the subsystem that Initialize starts;
 * Shutdown closes what is still open before stopping it.
 */
#include "Input/SDLInputDevice.h"

#include "Core/Log.h"
#include "Core/Strings.h"
#include "Input/InputRouter.h"
#include "Input/Keys.h"

#include <SDL.h>

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogInput);

namespace
{
// The key Offset places after First in the key table (letters, digits, F keys and the number pad
// are contiguous runs there, as in SDL's codes).
FKey KeyAfter(const FKey& First, int32 Offset)
{
    // First must be in the table, because its index is used unchecked. SDLK_d is 3 past SDLK_a, so
    // First = A with Offset 3 gives the entry three places after A, which is D.
    return EKeys::GetAllKeys()[size_t(EKeys::GetKeyIndex(First) + Offset)].Key;
}

FKey KeyFromKeycode(SDL_Keycode Code)
{
    if (Code >= SDLK_a && Code <= SDLK_z)
        return KeyAfter(EKeys::A, int32(Code - SDLK_a));
    if (Code >= SDLK_0 && Code <= SDLK_9)
        return KeyAfter(EKeys::Zero, int32(Code - SDLK_0));
    if (Code >= SDLK_F1 && Code <= SDLK_F12)
        return KeyAfter(EKeys::F1, int32(Code - SDLK_F1));
    // SDL numbers the keypad 1 to 9 and then 0, so SDLK_KP_0 cannot join this run and has its own
    // case below.
    if (Code >= SDLK_KP_1 && Code <= SDLK_KP_9)
        return KeyAfter(EKeys::NumPadOne, int32(Code - SDLK_KP_1));
    switch (Code)
    {
    case SDLK_BACKSPACE: return EKeys::BackSpace;
    case SDLK_TAB: return EKeys::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return EKeys::Enter;
    case SDLK_PAUSE: return EKeys::Pause;
    case SDLK_CAPSLOCK: return EKeys::CapsLock;
    case SDLK_ESCAPE: return EKeys::Escape;
    case SDLK_SPACE: return EKeys::SpaceBar;
    case SDLK_PAGEUP: return EKeys::PageUp;
    case SDLK_PAGEDOWN: return EKeys::PageDown;
    case SDLK_END: return EKeys::End;
    case SDLK_HOME: return EKeys::Home;
    case SDLK_LEFT: return EKeys::Left;
    case SDLK_UP: return EKeys::Up;
    case SDLK_RIGHT: return EKeys::Right;
    case SDLK_DOWN: return EKeys::Down;
    case SDLK_INSERT: return EKeys::Insert;
    case SDLK_DELETE: return EKeys::Delete;
    case SDLK_KP_0: return EKeys::NumPadZero;
    case SDLK_KP_MULTIPLY: return EKeys::Multiply;
    case SDLK_KP_PLUS: return EKeys::Add;
    case SDLK_KP_MINUS: return EKeys::Subtract;
    case SDLK_KP_PERIOD: return EKeys::Decimal;
    case SDLK_KP_DIVIDE: return EKeys::Divide;
    case SDLK_NUMLOCKCLEAR: return EKeys::NumLock;
    case SDLK_SCROLLLOCK: return EKeys::ScrollLock;
    case SDLK_LSHIFT: return EKeys::LeftShift;
    case SDLK_RSHIFT: return EKeys::RightShift;
    case SDLK_LCTRL: return EKeys::LeftControl;
    case SDLK_RCTRL: return EKeys::RightControl;
    case SDLK_LALT: return EKeys::LeftAlt;
    case SDLK_RALT: return EKeys::RightAlt;
    case SDLK_LGUI: return EKeys::LeftCommand;
    case SDLK_RGUI: return EKeys::RightCommand;
    case SDLK_SEMICOLON: return EKeys::Semicolon;
    case SDLK_EQUALS: return EKeys::Equals;
    case SDLK_COMMA: return EKeys::Comma;
    case SDLK_MINUS: return EKeys::Hyphen;
    case SDLK_PERIOD: return EKeys::Period;
    case SDLK_SLASH: return EKeys::Slash;
    case SDLK_BACKQUOTE: return EKeys::Tilde;
    case SDLK_LEFTBRACKET: return EKeys::LeftBracket;
    case SDLK_BACKSLASH: return EKeys::Backslash;
    case SDLK_RIGHTBRACKET: return EKeys::RightBracket;
    case SDLK_QUOTE: return EKeys::Apostrophe;
    // An invalid key makes ConvertEvent try the physical position next.
    default: return FKey();
    }
}

// Physical position, for layouts whose letter and digit key codes are not Latin.
FKey KeyFromScancode(SDL_Scancode Code)
{
    // On a Cyrillic layout the key in the A position reports a Cyrillic letter as its key code,
    // which KeyFromKeycode does not know; its scancode still leads to EKeys::A.
    if (Code >= SDL_SCANCODE_A && Code <= SDL_SCANCODE_Z)
        return KeyAfter(EKeys::A, int32(Code - SDL_SCANCODE_A));
    // Scancodes place 0 after 9, while key codes place it before 1, so this run starts at One and
    // 0 is tested apart. The 5 key is 4 past SDL_SCANCODE_1 and gives Five.
    if (Code >= SDL_SCANCODE_1 && Code <= SDL_SCANCODE_9)
        return KeyAfter(EKeys::One, int32(Code - SDL_SCANCODE_1));
    if (Code == SDL_SCANCODE_0)
        return EKeys::Zero;
    return FKey();
}

FKey KeyFromMouseButton(uint8 Button)
{
    switch (Button)
    {
    case SDL_BUTTON_LEFT: return EKeys::LeftMouseButton;
    case SDL_BUTTON_RIGHT: return EKeys::RightMouseButton;
    case SDL_BUTTON_MIDDLE: return EKeys::MiddleMouseButton;
    case SDL_BUTTON_X1: return EKeys::ThumbMouseButton;
    case SDL_BUTTON_X2: return EKeys::ThumbMouseButton2;
    default: return FKey();
    }
}

// The analog triggers have no case here because SDL reports them as axes; their digital keys come
// out of Analog instead.
FKey KeyFromControllerButton(uint8 Button)
{
    switch (Button)
    {
    case SDL_CONTROLLER_BUTTON_A: return EKeys::Gamepad_FaceButton_Bottom;
    case SDL_CONTROLLER_BUTTON_B: return EKeys::Gamepad_FaceButton_Right;
    case SDL_CONTROLLER_BUTTON_X: return EKeys::Gamepad_FaceButton_Left;
    case SDL_CONTROLLER_BUTTON_Y: return EKeys::Gamepad_FaceButton_Top;
    case SDL_CONTROLLER_BUTTON_BACK: return EKeys::Gamepad_Special_Left;
    case SDL_CONTROLLER_BUTTON_START: return EKeys::Gamepad_Special_Right;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return EKeys::Gamepad_LeftThumbstick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return EKeys::Gamepad_RightThumbstick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return EKeys::Gamepad_LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return EKeys::Gamepad_RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return EKeys::Gamepad_DPad_Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return EKeys::Gamepad_DPad_Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return EKeys::Gamepad_DPad_Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return EKeys::Gamepad_DPad_Right;
    default: return FKey();   // guide, paddles, touchpad: no engine key
    }
}

// Out is written only when the result is true, so a caller must not read it after false.
bool AxisFromController(uint8 Axis, EGamepadAxis& Out)
{
    switch (Axis)
    {
    case SDL_CONTROLLER_AXIS_LEFTX: Out = EGamepadAxis::LeftX; return true;
    case SDL_CONTROLLER_AXIS_LEFTY: Out = EGamepadAxis::LeftY; return true;
    case SDL_CONTROLLER_AXIS_RIGHTX: Out = EGamepadAxis::RightX; return true;
    case SDL_CONTROLLER_AXIS_RIGHTY: Out = EGamepadAxis::RightY; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: Out = EGamepadAxis::LeftTrigger; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: Out = EGamepadAxis::RightTrigger; return true;
    default: return false;
    }
}

// Keeps Held free of duplicates: a key-repeat down finds the key already there, and an up for a
// key that is not held changes nothing. Releases made from the list therefore name each key once,
// in the order the keys went down.
void Remember(std::vector<FKey>& Held, const FKey& Key, bool bDown)
{
    auto It = std::find(Held.begin(), Held.end(), Key);
    if (bDown && It == Held.end())
        Held.push_back(Key);
    else if (!bDown && It != Held.end())
        Held.erase(It);
}
}

FSDLInputDevice::~FSDLInputDevice()
{
    Shutdown();
}

bool FSDLInputDevice::Initialize()
{
    // SDL counts subsystem starts, so a repeated call must not start it again: Shutdown stops it
    // just once. After a failure the flag stays false and a later call tries anew.
    if (bSubsystemStarted)
        return true;
    // Set before the subsystem starts, so that it applies from the first joystick event on.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        UE_LOG(LogInput, Warning, "Gamepads unavailable: %s", SDL_GetError());
        return false;
    }
    bSubsystemStarted = true;
    return true;
}

void FSDLInputDevice::Shutdown()
{
    // Handles must be closed while the subsystem still runs, as they do not outlive it. A second
    // call finds an empty map and a false flag and does nothing, so the destructor may follow an
    // explicit Shutdown.
    for (auto& [Id, Pad] : Controllers)
        if (Pad.Handle)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(Pad.Handle));
    Controllers.clear();
    if (bSubsystemStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        bSubsystemStarted = false;
    }
}

void FSDLInputDevice::OpenController(int32 DeviceIndex)
{
    SDL_GameController* Pad = SDL_GameControllerOpen(DeviceIndex);
    if (!Pad)
    {
        UE_LOG(LogInput, Warning, "Cannot open gamepad %d: %s", DeviceIndex, SDL_GetError());
        return;
    }
    // DeviceIndex is only a position in SDL's current device list and shifts as pads come and go.
    // The instance id stays with the pad while it is connected, and later events carry it, so the
    // map is keyed by that.
    const int32 InstanceId = int32(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Pad)));
    FController& Entry = Controllers[InstanceId];
    // Opening a pad that is already open returns the same handle with its reference count raised,
    // so the close below drops just the extra reference. An entry without a handle, made by an
    // earlier button event, is filled in instead.
    if (Entry.Handle)
    {
        SDL_GameControllerClose(Pad);   // SDL reports pads found at start-up more than once
        return;
    }
    Entry.Handle = Pad;
    const char* Name = SDL_GameControllerName(Pad);
    UE_LOG(LogInput, Log, "Gamepad connected: %s (id %d)", Name ? Name : "unnamed", InstanceId);
}

void FSDLInputDevice::CloseController(int32 InstanceId, std::vector<FInputEvent>& Out)
{
    auto It = Controllers.find(InstanceId);
    if (It != Controllers.end())
    {
        // The releases are built before the entry is erased, since HeldButtons goes with it.
        for (const FKey& Key : It->second.HeldButtons)
        {
            FInputEvent E = FInputEvent::MakeKeyUp(Key);
            E.ControllerId = InstanceId;
            Out.push_back(E);
        }
        if (It->second.Handle)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(It->second.Handle));
        Controllers.erase(It);
        UE_LOG(LogInput, Log, "Gamepad disconnected (id %d)", InstanceId);
    }
    // Outside the if because axis events do not create an entry in Controllers: a pad may have
    // analog state to reset without having one.
    Analog.RemoveController(InstanceId, Out);
}

void FSDLInputDevice::ReleaseHeldKeys(std::vector<FInputEvent>& Out)
{
    // Mouse releases need a position but no mouse event supplies one here, so the last one seen
    // stands in.
    for (const FKey& Key : HeldKeys)
        Out.push_back(Key.IsMouseButton() ? FInputEvent::MakeMouseButtonUp(Key, LastCursor) : FInputEvent::MakeKeyUp(Key));
    // Without this the next loss of focus would release the same keys again.
    HeldKeys.clear();
}

bool FSDLInputDevice::ConvertEvent(const SDL_Event& Event, std::vector<FInputEvent>& Out)
{
    switch (Event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        FKey Key = KeyFromKeycode(Event.key.keysym.sym);
        if (!Key.IsValid())
            Key = KeyFromScancode(Event.key.keysym.scancode);
        // An unmapped key is still keyboard input, so the result is true although nothing is
        // appended.
        if (!Key.IsValid())
            return true;
        const bool bDown = Event.type == SDL_KEYDOWN;
        Remember(HeldKeys, Key, bDown);
        Out.push_back(bDown ? FInputEvent::MakeKeyDown(Key, Event.key.repeat != 0) : FInputEvent::MakeKeyUp(Key));
        return true;
    }
    case SDL_TEXTINPUT:
        // One text event can hold several characters, and a character can take several UTF-8
        // bytes; each decoded code point becomes its own event.
        for (char32_t C : Str::DecodeUtf8(Event.text.text))
            Out.push_back(FInputEvent::MakeChar(uint32(C)));
        return true;
    case SDL_MOUSEMOTION:
    {
        const FVector2D Position(Event.motion.x, Event.motion.y);
        const FVector2D Delta(Event.motion.xrel, Event.motion.yrel);
        // The previous position is derived from SDL's relative motion, not from LastCursor,
        // because in relative mode the cursor stands still while the motion goes on. Position
        // (100, 50) with motion (5, -2) gives a previous position of (95, 52).
        FInputEvent E = FInputEvent::MakeMouseMove(Position, Position - Delta);
        LastCursor = Position;
        Out.push_back(E);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const FKey Button = KeyFromMouseButton(Event.button.button);
        if (!Button.IsValid())
            return true;
        const FVector2D Position(Event.button.x, Event.button.y);
        const bool bDown = Event.type == SDL_MOUSEBUTTONDOWN;
        LastCursor = Position;
        Remember(HeldKeys, Button, bDown);
        Out.push_back(bDown ? FInputEvent::MakeMouseButtonDown(Button, Position)
                            : FInputEvent::MakeMouseButtonUp(Button, Position));
        return true;
    }
    case SDL_MOUSEWHEEL:
    {
        // The precise value keeps fractions of a notch from smooth-scrolling devices; the
        // whole-notch value serves when it is zero. A flipped direction means SDL's values are
        // reversed, so the sign is turned back.
        float Delta = Event.wheel.preciseY != 0.f ? Event.wheel.preciseY : float(Event.wheel.y);
        if (Event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            Delta = -Delta;
        // A purely horizontal scroll leaves Delta at 0 and yields no event.
        if (Delta != 0.f)
            Out.push_back(FInputEvent::MakeMouseWheel(Delta, FVector2D(Event.wheel.mouseX, Event.wheel.mouseY)));
        return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // In the added event "which" is a device index, but in the removed event below it is an
        // instance id; the two must not be mixed.
        OpenController(Event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(Event.cdevice.which, Out);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    {
        const FKey Key = KeyFromControllerButton(Event.cbutton.button);
        if (!Key.IsValid())
            return true;
        const int32 Id = int32(Event.cbutton.which);
        const bool bDown = Event.type == SDL_CONTROLLERBUTTONDOWN;
        // Indexing creates the entry when there is none, so a button is tracked even for a pad
        // that has no handle here.
        Remember(Controllers[Id].HeldButtons, Key, bDown);
        FInputEvent E = bDown ? FInputEvent::MakeKeyDown(Key) : FInputEvent::MakeKeyUp(Key);
        E.ControllerId = Id;
        Out.push_back(E);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION:
    {
        EGamepadAxis Axis;
        if (!AxisFromController(Event.caxis.axis, Axis))
            return true;
        // The raw range is lopsided: -32768 / 32767 falls just below -1 and is clamped, while
        // 32767 gives exactly 1. Clamping before the flip keeps the negated value within -1..1
        // too: a stick pushed fully up reads -32768, becomes -1 and ends as 1.
        float Value = std::max(float(Event.caxis.value) / 32767.f, -1.f);
        // SDL's stick Y grows downwards; the engine's grows upwards.
        if (Axis == EGamepadAxis::LeftY || Axis == EGamepadAxis::RightY)
            Value = -Value;
        Analog.SetAxis(int32(Event.caxis.which), Axis, Value, Out);
        return true;
    }
    case SDL_WINDOWEVENT:
        // Controller buttons stay held, since the hint set in Initialize lets their real releases
        // arrive without focus.
        if (Event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            ReleaseHeldKeys(Out);
        return false;
    default:
        return false;
    }
}

bool FSDLInputDevice::HandleEvent(const SDL_Event& Event, FInputRouter& Router)
{
    std::vector<FInputEvent> Events;
    // Conversion finishes before any routing, so the held keys and cursor are up to date when the
    // router sees the first event. The events are routed even when bInput is false, which is how
    // the releases on lost focus get through.
    const bool bInput = ConvertEvent(Event, Events);
    for (const FInputEvent& E : Events)
        Router.ProcessEvent(E);
    return bInput;
}

int32 FSDLInputDevice::GetControllerCount() const
{
    // Entries made by a button event alone have no handle and are not counted.
    return int32(std::count_if(Controllers.begin(), Controllers.end(), [](const auto& P) { return P.second.Handle != nullptr; }));
}

void FSDLInputDevice::SetRelativeMouseMode(bool bEnabled)
{
    // A refusal is only logged; the caller is not told and the mode stays as it was.
    if (SDL_SetRelativeMouseMode(bEnabled ? SDL_TRUE : SDL_FALSE) != 0)
        UE_LOG(LogInput, Warning, "Relative mouse mode unavailable: %s", SDL_GetError());
}

void FSDLInputDevice::SetCursorVisible(bool bVisible)
{
    SDL_ShowCursor(bVisible ? SDL_ENABLE : SDL_DISABLE);
}

void FSDLInputDevice::SetMouseCapture(bool bEnabled)
{
    if (SDL_CaptureMouse(bEnabled ? SDL_TRUE : SDL_FALSE) != 0)
        UE_LOG(LogInput, Warning, "Mouse capture unavailable: %s", SDL_GetError());
}
