#pragma once
// FInputScript: key presses read from a text file (-InputScript=FILE) and played into the input
// router on the application clock, so a fixed-step run replays the same input every time.
//
// One event a line:
//   <seconds> <Key>        taps the key: down at that time, up one frame later
//   <seconds> <Key> down   presses and holds it
//   <seconds> <Key> up     releases it
// Seconds are application time (FApp::GetCurrentTime, the clock -QuitAfter counts); an event is
// sent in the first frame whose time has reached it. Keys are the engine's digital key names in
// any case (EKeys: "Enter", "SpaceBar", "LeftMouseButton", "Gamepad_FaceButton_Bottom", ...).
// Blank lines and lines starting with '#' are skipped. A line that cannot be read (a bad time, an
// unknown or analog key, a word other than down/up) logs one warning naming the file and line and
// is skipped. Events are sent in time order, lines of the same time in file order.
//
// The presses take a device's path (FInputRouter::ProcessEvent, not marked injected), so
// pre-processors, widgets and the player's actions see them as they see a keyboard, mouse or pad;
// mouse buttons press at the router's last cursor position.

#include "Core/CoreTypes.h"
#include "Input/Key.h"

#include <string_view>
#include <vector>

class FInputRouter;

class FInputScript
{
public:
    // Reads and parses Path, replacing any earlier script. False, with an error, when the file
    // cannot be read; bad lines only warn.
    bool LoadFile(const FString& Path);
    // Parses Text, replacing any earlier script; SourceName names it in warnings.
    void Parse(std::string_view Text, const FString& SourceName);

    // Call once per frame, before the frame's input is latched: releases the keys tapped in the
    // previous call, then sends every event due by Time (seconds).
    void Play(double Time, FInputRouter& Router);

    [[nodiscard]] int32 GetEventCount() const { return int32(Events.size()); }
    // True once every event was sent and every tap released.
    [[nodiscard]] bool IsFinished() const { return Next >= Events.size() && TapsToRelease.empty(); }

private:
    enum class EAction : uint8 { Tap, Down, Up };
    struct FScriptEvent
    {
        double Seconds = 0.0;
        FKey Key;
        EAction Action = EAction::Tap;
    };

    std::vector<FScriptEvent> Events;   // sorted by time, file order kept for equal times
    size_t Next = 0;
    std::vector<FKey> TapsToRelease;
};
