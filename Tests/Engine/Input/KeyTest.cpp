/*
 * Pins down the table behind the engine's input keys: which kind flags a key carries, how a name
 * finds its entry, and what order and uniqueness the entries keep. The tests mostly build keys
 * from plain strings, so they go through name lookup before they ask the key or EKeys anything.
 * They share no state and can run in any order. Checks inside the loops stream the key name, so a
 * failing row names itself and the remaining rows still run.
 */
#include "Core/Strings.h"
#include "Input/Keys.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Expected flags of one key. Analog and digital have no field here because the test derives them
// from the two axis flags, and touch is expected to be false throughout.
struct FKeyFlagCase
{
    const char* Name;
    bool bGamepad;
    bool bMouseButton;
    bool bAxis1D;
    bool bAxis2D;
};
}

// The rows pair up names that are easy to confuse: Gamepad_LeftTrigger is a button but
// Gamepad_LeftTriggerAxis is a 1D axis, and MouseScrollUp counts as a mouse button while
// MouseWheelAxis does not.
TEST(Keys, FlagsPerKey)
{
    const FKeyFlagCase Cases[] = {
        {"SpaceBar", false, false, false, false},
        {"LeftShift", false, false, false, false},
        {"Zero", false, false, false, false},
        {"F3", false, false, false, false},
        {"LeftMouseButton", false, true, false, false},
        {"ThumbMouseButton2", false, true, false, false},
        {"MouseScrollUp", false, true, false, false},
        {"MouseX", false, false, true, false},
        {"MouseWheelAxis", false, false, true, false},
        {"Mouse2D", false, false, false, true},
        {"Gamepad_FaceButton_Bottom", true, false, false, false},
        {"Gamepad_Special_Right", true, false, false, false},
        {"Gamepad_LeftStick_Up", true, false, false, false},
        {"Gamepad_LeftTrigger", true, false, false, false},
        {"Gamepad_LeftTriggerAxis", true, false, true, false},
        {"Gamepad_RightY", true, false, true, false},
        {"Gamepad_Left2D", true, false, false, true},
        {"Gamepad_Right2D", true, false, false, true},
    };
    for (const FKeyFlagCase& C : Cases)
    {
        const FKey Key(C.Name);
        EXPECT_TRUE(Key.IsValid()) << C.Name;
        EXPECT_EQ(Key.IsGamepadKey(), C.bGamepad) << C.Name;
        EXPECT_EQ(Key.IsMouseButton(), C.bMouseButton) << C.Name;
        EXPECT_EQ(Key.IsAxis1D(), C.bAxis1D) << C.Name;
        EXPECT_EQ(Key.IsAxis2D(), C.bAxis2D) << C.Name;
        // A key is analog when it is an axis of either kind. Gamepad_Left2D has bAxis1D false and
        // bAxis2D true, so it must read analog and not digital.
        EXPECT_EQ(Key.IsAnalog(), C.bAxis1D || C.bAxis2D) << C.Name;
        EXPECT_EQ(Key.IsDigital(), !(C.bAxis1D || C.bAxis2D)) << C.Name;
        EXPECT_FALSE(Key.IsTouch()) << C.Name;
    }
}

TEST(Keys, LookupIgnoresCaseAndKeepsEngineSpelling)
{
    const FKey Lower("spacebar");
    EXPECT_EQ(Lower, EKeys::SpaceBar);
    EXPECT_EQ(Lower.ToString(), "SpaceBar");
    EXPECT_EQ(FKey("GAMEPAD_DPAD_LEFT").ToString(), "Gamepad_DPad_Left");
    // Details are compared by address, so both spellings must reach the same table entry, not just
    // equal ones.
    EXPECT_EQ(EKeys::GetKeyDetails(FKey("f4")), EKeys::GetKeyDetails(EKeys::F4));
    EXPECT_EQ(EKeys::SpaceBar.GetDisplayName(), "Space Bar");
    EXPECT_EQ(EKeys::LeftShift.GetDisplayName(), "Left Shift");
    EXPECT_EQ(EKeys::Zero.GetDisplayName(), "0");
}

TEST(Keys, UnknownAndEmptyKeysAreInvalid)
{
    // An unknown name keeps its text for messages but has no entry, so the kind flags checked here
    // read false.
    const FKey Unknown("NotAKey");
    EXPECT_FALSE(Unknown.IsValid());
    EXPECT_FALSE(Unknown.IsGamepadKey());
    EXPECT_FALSE(Unknown.IsAnalog());
    // Digital is not simply "not analog": for an unknown key both are false.
    EXPECT_FALSE(Unknown.IsDigital());
    EXPECT_EQ(Unknown.GetDisplayName(), "NotAKey");
    EXPECT_EQ(Unknown.ToString(), "NotAKey");
    EXPECT_EQ(EKeys::GetKeyIndex(Unknown), INDEX_NONE);

    const FKey Empty;
    EXPECT_FALSE(Empty.IsValid());
    EXPECT_EQ(Empty.GetDisplayName(), "");
    EXPECT_EQ(EKeys::GetKeyDetails(Empty), nullptr);
}

// The key-binding screens wait for "the first held key in the engine's order": AnyKey first,
// mouse before keyboard before gamepad, and every name and display name unique.
TEST(Keys, TableOrderAndUniqueness)
{
    const std::vector<FKeyDetails>& All = EKeys::GetAllKeys();
    ASSERT_FALSE(All.empty());
    EXPECT_EQ(All.front().Key, EKeys::AnyKey);
    // These pin relative order, not fixed positions, so new keys may be added in between.
    EXPECT_LT(EKeys::GetKeyIndex(EKeys::LeftMouseButton), EKeys::GetKeyIndex(EKeys::SpaceBar));
    EXPECT_LT(EKeys::GetKeyIndex(EKeys::SpaceBar), EKeys::GetKeyIndex(EKeys::Gamepad_FaceButton_Bottom));
    EXPECT_LT(EKeys::GetKeyIndex(EKeys::A), EKeys::GetKeyIndex(EKeys::Z));

    std::set<FString> Names, Displays;
    for (int32 I = 0; I < int32(All.size()); ++I)
    {
        // A key's index is its position in GetAllKeys. Going from entry to key and back must give
        // the same number.
        EXPECT_EQ(EKeys::GetKeyIndex(All[I].Key), I) << All[I].Name;
        EXPECT_FALSE(All[I].DisplayName.empty()) << All[I].Name;
        // insert().second is false for a duplicate. Names are lower-cased first because lookup
        // ignores case: two entries differing only in case would collide. Display names are
        // compared as they stand.
        EXPECT_TRUE(Names.insert(Str::ToLower(All[I].Name)).second) << All[I].Name;
        EXPECT_TRUE(Displays.insert(All[I].DisplayName).second) << All[I].DisplayName;
        EXPECT_EQ(All[I].Key.ToString(), All[I].Name);
    }
    EXPECT_EQ(EKeys::GetKeyCount(), int32(All.size()));
}

// Every key name the game's bindings, menus and pictures use must be in the table.
TEST(Keys, GameKeyNamesExist)
{
    const char* Names[] = {
        "D", "A", "W", "S", "Right", "Left", "Up", "Down", "Gamepad_DPad_Right", "Gamepad_DPad_Left",
        "Gamepad_DPad_Up", "Gamepad_DPad_Down", "Gamepad_Left2D", "Mouse2D", "Gamepad_Right2D", "SpaceBar",
        "Gamepad_FaceButton_Bottom", "LeftShift", "Gamepad_FaceButton_Right", "LeftMouseButton", "J",
        "Gamepad_FaceButton_Left", "F", "Gamepad_LeftShoulder", "Gamepad_RightShoulder", "V", "RightMouseButton",
        "K", "Q", "E", "Gamepad_FaceButton_Top", "Escape", "Gamepad_Special_Right", "F3", "F4", "Zero",
        "Gamepad_LeftStick_Up", "Gamepad_LeftStick_Down", "Gamepad_LeftStick_Left", "Gamepad_LeftStick_Right",
        "Enter", "BackSpace", "B", "H", "P", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
        "Tab", "CapsLock", "Gamepad_LeftTrigger", "Gamepad_LeftTriggerAxis", "Gamepad_RightTrigger",
        "Gamepad_RightTriggerAxis", "Gamepad_LeftThumbstick", "Gamepad_RightThumbstick", "Gamepad_Special_Left",
        "MiddleMouseButton", "AnyKey"};
    for (const char* Name : Names)
        EXPECT_TRUE(FKey(Name).IsValid()) << Name;
}
