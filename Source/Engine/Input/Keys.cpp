/*
 * Holds the engine's key table and looks keys up in it by name. MORVEK_KEY_LIST is expanded twice,
 * once to define the EKeys constants and once to fill the table, so the two cannot list different
 * keys. The table is built on the first lookup and does not change afterwards. GetKeyIndex does
 * the actual search, and GetKeyDetails builds on it; the index it gives is also the position in
 * GetAllKeys, and FInputState uses it to number its slots.
 */
#include "Input/Keys.h"

#include <unordered_map>

// The one list of keys: engine name, display name, flags. Its order is the table's order.
#define MORVEK_KEY_LIST(KEY_)                                                                          \
    KEY_(AnyKey, "Any Key", 0)                                                                         \
    KEY_(MouseX, "Mouse X", Axis1D)                                                                    \
    KEY_(MouseY, "Mouse Y", Axis1D)                                                                    \
    KEY_(Mouse2D, "Mouse XY 2D-Axis", Axis2D)                                                          \
    KEY_(MouseScrollUp, "Mouse Wheel Up", MouseButton)                                                 \
    KEY_(MouseScrollDown, "Mouse Wheel Down", MouseButton)                                             \
    KEY_(MouseWheelAxis, "Mouse Wheel Axis", Axis1D)                                                   \
    KEY_(LeftMouseButton, "Left Mouse Button", MouseButton)                                            \
    KEY_(RightMouseButton, "Right Mouse Button", MouseButton)                                          \
    KEY_(MiddleMouseButton, "Middle Mouse Button", MouseButton)                                        \
    KEY_(ThumbMouseButton, "Thumb Mouse Button", MouseButton)                                          \
    KEY_(ThumbMouseButton2, "Thumb Mouse Button 2", MouseButton)                                       \
    KEY_(BackSpace, "Backspace", 0)                                                                    \
    KEY_(Tab, "Tab", 0)                                                                                \
    KEY_(Enter, "Enter", 0)                                                                            \
    KEY_(Pause, "Pause", 0)                                                                            \
    KEY_(CapsLock, "Caps Lock", 0)                                                                     \
    KEY_(Escape, "Escape", 0)                                                                          \
    KEY_(SpaceBar, "Space Bar", 0)                                                                     \
    KEY_(PageUp, "Page Up", 0)                                                                         \
    KEY_(PageDown, "Page Down", 0)                                                                     \
    KEY_(End, "End", 0)                                                                                \
    KEY_(Home, "Home", 0)                                                                              \
    KEY_(Left, "Left", 0)                                                                              \
    KEY_(Up, "Up", 0)                                                                                  \
    KEY_(Right, "Right", 0)                                                                            \
    KEY_(Down, "Down", 0)                                                                              \
    KEY_(Insert, "Insert", 0)                                                                          \
    KEY_(Delete, "Delete", 0)                                                                          \
    KEY_(Zero, "0", 0)                                                                                 \
    KEY_(One, "1", 0)                                                                                  \
    KEY_(Two, "2", 0)                                                                                  \
    KEY_(Three, "3", 0)                                                                                \
    KEY_(Four, "4", 0)                                                                                 \
    KEY_(Five, "5", 0)                                                                                 \
    KEY_(Six, "6", 0)                                                                                  \
    KEY_(Seven, "7", 0)                                                                                \
    KEY_(Eight, "8", 0)                                                                                \
    KEY_(Nine, "9", 0)                                                                                 \
    KEY_(A, "A", 0) KEY_(B, "B", 0) KEY_(C, "C", 0) KEY_(D, "D", 0) KEY_(E, "E", 0) KEY_(F, "F", 0) KEY_(G, "G", 0)      \
    KEY_(H, "H", 0) KEY_(I, "I", 0) KEY_(J, "J", 0) KEY_(K, "K", 0) KEY_(L, "L", 0) KEY_(M, "M", 0) KEY_(N, "N", 0)      \
    KEY_(O, "O", 0) KEY_(P, "P", 0) KEY_(Q, "Q", 0) KEY_(R, "R", 0) KEY_(S, "S", 0) KEY_(T, "T", 0) KEY_(U, "U", 0)      \
    KEY_(V, "V", 0) KEY_(W, "W", 0) KEY_(X, "X", 0) KEY_(Y, "Y", 0) KEY_(Z, "Z", 0)                                \
    KEY_(NumPadZero, "Num 0", 0)                                                                       \
    KEY_(NumPadOne, "Num 1", 0)                                                                        \
    KEY_(NumPadTwo, "Num 2", 0)                                                                        \
    KEY_(NumPadThree, "Num 3", 0)                                                                      \
    KEY_(NumPadFour, "Num 4", 0)                                                                       \
    KEY_(NumPadFive, "Num 5", 0)                                                                       \
    KEY_(NumPadSix, "Num 6", 0)                                                                        \
    KEY_(NumPadSeven, "Num 7", 0)                                                                      \
    KEY_(NumPadEight, "Num 8", 0)                                                                      \
    KEY_(NumPadNine, "Num 9", 0)                                                                       \
    KEY_(Multiply, "Num *", 0)                                                                         \
    KEY_(Add, "Num +", 0)                                                                              \
    KEY_(Subtract, "Num -", 0)                                                                         \
    KEY_(Decimal, "Num .", 0)                                                                          \
    KEY_(Divide, "Num /", 0)                                                                           \
    KEY_(F1, "F1", 0) KEY_(F2, "F2", 0) KEY_(F3, "F3", 0) KEY_(F4, "F4", 0) KEY_(F5, "F5", 0) KEY_(F6, "F6", 0)       \
    KEY_(F7, "F7", 0) KEY_(F8, "F8", 0) KEY_(F9, "F9", 0) KEY_(F10, "F10", 0) KEY_(F11, "F11", 0) KEY_(F12, "F12", 0) \
    KEY_(NumLock, "Num Lock", 0)                                                                       \
    KEY_(ScrollLock, "Scroll Lock", 0)                                                                 \
    KEY_(LeftShift, "Left Shift", 0)                                                                   \
    KEY_(RightShift, "Right Shift", 0)                                                                 \
    KEY_(LeftControl, "Left Ctrl", 0)                                                                  \
    KEY_(RightControl, "Right Ctrl", 0)                                                                \
    KEY_(LeftAlt, "Left Alt", 0)                                                                       \
    KEY_(RightAlt, "Right Alt", 0)                                                                     \
    KEY_(LeftCommand, "Left Cmd", 0)                                                                   \
    KEY_(RightCommand, "Right Cmd", 0)                                                                 \
    KEY_(Semicolon, ";", 0)                                                                            \
    KEY_(Equals, "=", 0)                                                                               \
    KEY_(Comma, ",", 0)                                                                                \
    KEY_(Hyphen, "-", 0)                                                                               \
    KEY_(Period, ".", 0)                                                                               \
    KEY_(Slash, "/", 0)                                                                                \
    KEY_(Tilde, "`", 0)                                                                                \
    KEY_(LeftBracket, "[", 0)                                                                          \
    KEY_(Backslash, "\\", 0)                                                                           \
    KEY_(RightBracket, "]", 0)                                                                         \
    KEY_(Apostrophe, "'", 0)                                                                           \
    KEY_(Gamepad_LeftX, "Gamepad Left Thumbstick X-Axis", GamepadKey | Axis1D)                         \
    KEY_(Gamepad_LeftY, "Gamepad Left Thumbstick Y-Axis", GamepadKey | Axis1D)                         \
    KEY_(Gamepad_Left2D, "Gamepad Left Thumbstick 2D-Axis", GamepadKey | Axis2D)                       \
    KEY_(Gamepad_RightX, "Gamepad Right Thumbstick X-Axis", GamepadKey | Axis1D)                       \
    KEY_(Gamepad_RightY, "Gamepad Right Thumbstick Y-Axis", GamepadKey | Axis1D)                       \
    KEY_(Gamepad_Right2D, "Gamepad Right Thumbstick 2D-Axis", GamepadKey | Axis2D)                     \
    KEY_(Gamepad_LeftTriggerAxis, "Gamepad Left Trigger Axis", GamepadKey | Axis1D)                    \
    KEY_(Gamepad_RightTriggerAxis, "Gamepad Right Trigger Axis", GamepadKey | Axis1D)                  \
    KEY_(Gamepad_LeftThumbstick, "Gamepad Left Thumbstick Button", GamepadKey)                         \
    KEY_(Gamepad_RightThumbstick, "Gamepad Right Thumbstick Button", GamepadKey)                       \
    KEY_(Gamepad_Special_Left, "Gamepad Special Left", GamepadKey)                                     \
    KEY_(Gamepad_Special_Right, "Gamepad Special Right", GamepadKey)                                   \
    KEY_(Gamepad_FaceButton_Bottom, "Gamepad Face Button Bottom", GamepadKey)                          \
    KEY_(Gamepad_FaceButton_Right, "Gamepad Face Button Right", GamepadKey)                            \
    KEY_(Gamepad_FaceButton_Left, "Gamepad Face Button Left", GamepadKey)                              \
    KEY_(Gamepad_FaceButton_Top, "Gamepad Face Button Top", GamepadKey)                                \
    KEY_(Gamepad_LeftShoulder, "Gamepad Left Shoulder", GamepadKey)                                    \
    KEY_(Gamepad_RightShoulder, "Gamepad Right Shoulder", GamepadKey)                                  \
    KEY_(Gamepad_LeftTrigger, "Gamepad Left Trigger", GamepadKey)                                      \
    KEY_(Gamepad_RightTrigger, "Gamepad Right Trigger", GamepadKey)                                    \
    KEY_(Gamepad_DPad_Up, "Gamepad D-pad Up", GamepadKey)                                              \
    KEY_(Gamepad_DPad_Down, "Gamepad D-pad Down", GamepadKey)                                          \
    KEY_(Gamepad_DPad_Right, "Gamepad D-pad Right", GamepadKey)                                        \
    KEY_(Gamepad_DPad_Left, "Gamepad D-pad Left", GamepadKey)                                          \
    KEY_(Gamepad_LeftStick_Up, "Gamepad Left Thumbstick Up", GamepadKey)                               \
    KEY_(Gamepad_LeftStick_Down, "Gamepad Left Thumbstick Down", GamepadKey)                           \
    KEY_(Gamepad_LeftStick_Right, "Gamepad Left Thumbstick Right", GamepadKey)                         \
    KEY_(Gamepad_LeftStick_Left, "Gamepad Left Thumbstick Left", GamepadKey)                           \
    KEY_(Gamepad_RightStick_Up, "Gamepad Right Thumbstick Up", GamepadKey)                             \
    KEY_(Gamepad_RightStick_Down, "Gamepad Right Thumbstick Down", GamepadKey)                         \
    KEY_(Gamepad_RightStick_Right, "Gamepad Right Thumbstick Right", GamepadKey)                       \
    KEY_(Gamepad_RightStick_Left, "Gamepad Right Thumbstick Left", GamepadKey)

// The entry for SpaceBar becomes const FKey EKeys::SpaceBar("SpaceBar"); so the identifier and the
// key's name are the same text. Display and Flags are unused in this expansion, which is why the
// flag names need not be visible here. A new entry in the list also needs its declaration in
// EKeys, or this definition will not compile. An entry must not share its name with a macro
// either, since EKeys::Name would be expanded while #Name would not.
#define MORVEK_DEFINE_KEY(Name, Display, Flags) const FKey EKeys::Name(#Name);
// Each definition brings its own semicolon, so none follows the list. These are namespace-scope
// objects set up by a constructor, and C++ does not fix their order against such objects in other
// source files. A static initialiser elsewhere that needs a key should therefore make it from its
// name, as the table does, rather than copy an EKeys member.
MORVEK_KEY_LIST(MORVEK_DEFINE_KEY)
#undef MORVEK_DEFINE_KEY

namespace
{
// The key entries and an index from name to position. The rule between the two members is that
// Keys[IndexByName[Name]] is the entry with that name, so anything that reordered or removed
// entries would have to rebuild the map.
struct FKeyTable
{
    // In list order, starting at 0: AnyKey is 0, MouseX 1, MouseY 2, and SpaceBar comes out at 18.
    // Inserting a key in the middle of the list shifts every later index, so an index should not
    // be stored beyond the running process; the name is the stable identity.
    std::vector<FKeyDetails> Keys;
    std::unordered_map<FName, int32> IndexByName;
};

// Built from the literals rather than the EKeys members, so a lookup made before Keys.cpp's
// statics are initialised still finds every key.
const FKeyTable& Table()
{
    // The lambda is called on the spot, and C++ runs a local static's initialiser once, on the
    // first pass, even if several threads arrive together. Filling the table in a lambda lets the
    // finished object be const.
    static const FKeyTable Instance = [] {
        using namespace EKeyFlags;
        FKeyTable T;
// The entry for Gamepad_LeftX adds its key, the spelling "Gamepad_LeftX", its display name and
// uint32(GamepadKey | Axis1D). The values are given by position, so their order has to match
// FKeyDetails. The flag names are found through the using directive above, and the cast gives
// plain 0 and combined flags one type. The name is kept as text as well because FKey::ToString
// returns the table's spelling, whatever case the caller used.
#define MORVEK_ADD_KEY(Name, Display, Flags) T.Keys.push_back(FKeyDetails{FKey(#Name), #Name, Display, uint32(Flags)});
        // Every entry is added before the loop below numbers them, so each index is final when it
        // is stored. Names compare without regard to case, and emplace keeps the first of two
        // equal names; an entry differing from an earlier one only by case would therefore take up
        // a position that no lookup by name could reach.
        MORVEK_KEY_LIST(MORVEK_ADD_KEY)
#undef MORVEK_ADD_KEY
        for (int32 I = 0; I < int32(T.Keys.size()); ++I)
            T.IndexByName.emplace(T.Keys[I].Key.GetFName(), I);
        // The map holds indices rather than pointers into the vector, so it stays correct however
        // T is handed over to Instance.
        return T;
    }();
    return Instance;
}
}

const std::vector<FKeyDetails>& EKeys::GetAllKeys()
{
    return Table().Keys;
}

// Null means the key is not in the table, and callers have to test for it, as FKey's queries do.
// Otherwise the pointer refers to an entry the table owns; it stays valid until the table is
// destroyed at program exit, because the vector does not grow after it is built.
const FKeyDetails* EKeys::GetKeyDetails(const FKey& Key)
{
    const int32 Index = GetKeyIndex(Key);
    return Index == INDEX_NONE ? nullptr : &Table().Keys[Index];
}

// Searches by engine name only, not by display name: FKey("SpaceBar") gives 18 and so does
// FKey("spacebar"), but FKey("Space Bar") gives INDEX_NONE. In the same way the digit key 1 is
// found as "One", not as "1".
int32 EKeys::GetKeyIndex(const FKey& Key)
{
    // A key with no name is answered without a search, and without building the table if this is
    // the first call.
    if (Key.GetFName().IsNone())
        return INDEX_NONE;
    const FKeyTable& T = Table();
    // The table is const, so the search uses find; operator[] would add an entry at index 0 for
    // each unknown name, making it look like AnyKey.
    auto It = T.IndexByName.find(Key.GetFName());
    // 0 is a real index, that of AnyKey, so callers must compare the result with INDEX_NONE and
    // not test it as true or false.
    return It == T.IndexByName.end() ? INDEX_NONE : It->second;
}
