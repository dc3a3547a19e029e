#pragma once
// FSDLInputDevice: keyboard, mouse and gamepads through SDL2, converted into engine FInputEvents.
// The only file that knows SDL's input API; the platform's event pump hands it every SDL event.
//
// Keyboard keys map by the layout's key code (a key labelled A is A), falling back to the physical
// position for letters and digits on layouts whose key codes are not Latin. Gamepads are SDL game
// controllers, opened when SDL reports them added (also those present at start-up) and closed
// when removed; a removed controller releases its held buttons and returns its axes to 0. Stick
// and trigger readings pass through FGamepadAnalogKeys (dead zone, synthesised digital keys).
// When the window loses focus every held keyboard key and mouse button is released, so no key
// stays down while the game cannot see its release.

#include "Core/CoreTypes.h"
#include "Input/GamepadAnalogKeys.h"
#include "Input/InputEvent.h"

#include <unordered_map>
#include <vector>

union SDL_Event;
class FInputRouter;

class FSDLInputDevice
{
public:
    FSDLInputDevice() = default;
    ~FSDLInputDevice();
    FSDLInputDevice(const FSDLInputDevice&) = delete;
    FSDLInputDevice& operator=(const FSDLInputDevice&) = delete;

    // Starts SDL's game-controller subsystem, with joystick events delivered also while the window
    // has no focus (offscreen windows never get it). False, with a warning, when SDL refuses;
    // keyboard and mouse conversion work either way.
    bool Initialize();
    // Closes every controller and stops the subsystem Initialize started.
    void Shutdown();

    // Appends the engine events for one SDL event. Returns true when the event was keyboard, mouse,
    // text or controller input; false for anything else (window and quit events stay the
    // platform's, although losing focus still appends the releases described above).
    bool ConvertEvent(const SDL_Event& Event, std::vector<FInputEvent>& Out);
    // ConvertEvent, then routes every resulting event through Router. Same result.
    bool HandleEvent(const SDL_Event& Event, FInputRouter& Router);

    // Relative mouse mode: the cursor is hidden and held in the window, and motion still arrives
    // as cursor deltas (for mouse look).
    void SetRelativeMouseMode(bool bEnabled);
    void SetCursorVisible(bool bVisible);
    // Keeps mouse events coming while a button is held outside the window.
    void SetMouseCapture(bool bEnabled);

    // Controllers opened and not yet removed.
    [[nodiscard]] int32 GetControllerCount() const;

private:
    struct FController
    {
        void* Handle = nullptr;   // SDL_GameController*
        std::vector<FKey> HeldButtons;
    };

    void OpenController(int32 DeviceIndex);
    void CloseController(int32 InstanceId, std::vector<FInputEvent>& Out);
    void ReleaseHeldKeys(std::vector<FInputEvent>& Out);

    std::unordered_map<int32, FController> Controllers;   // by SDL joystick instance id
    std::vector<FKey> HeldKeys;                           // keyboard keys and mouse buttons
    FVector2D LastCursor;
    FGamepadAnalogKeys Analog;
    bool bSubsystemStarted = false;
};
