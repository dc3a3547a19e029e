/*
 * Turns a text script into a time-sorted list of key events and plays it into the router as the
 * clock advances. Parse fills Events and resets the playback position; Play then moves Next
 * forward and never back, so its time should not decrease between calls. A tap is split over two
 * Play calls, with TapsToRelease carrying the key from one to the next.
 */
#include "Input/InputScript.h"

#include "Core/FileHelper.h"
#include "Core/Log.h"
#include "Core/Strings.h"
#include "Input/InputRouter.h"

#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogInput);

namespace
{
// Slack when comparing the clock with an event's time, as the engine compares it with -QuitAfter.
constexpr double TimeSlack = 1e-9;

void Send(FInputRouter& Router, const FKey& Key, bool bDown)
{
    if (Key.IsMouseButton())
    {
        const FVector2D& At = Router.GetCursorPosition();
        Router.ProcessEvent(bDown ? FInputEvent::MakeMouseButtonDown(Key, At) : FInputEvent::MakeMouseButtonUp(Key, At));
    }
    else
    {
        Router.ProcessEvent(bDown ? FInputEvent::MakeKeyDown(Key) : FInputEvent::MakeKeyUp(Key));
    }
}
}

bool FInputScript::LoadFile(const FString& Path)
{
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, Path))
    {
        UE_LOG(LogInput, Error, "Input script %s could not be read", Path.c_str());
        // Parsing empty text drops any earlier script, so a failed load leaves nothing to play.
        Parse("", Path);
        return false;
    }
    Parse(Text, Path);
    UE_LOG(LogInput, Log, "Input script %s: %d events", Path.c_str(), GetEventCount());
    return true;
}

void FInputScript::Parse(std::string_view Text, const FString& SourceName)
{
    Events.clear();
    Next = 0;
    TapsToRelease.clear();
    int32 LineNumber = 0;
    for (const FString& Raw : Str::Split(Str::Replace(Text, "\r", ""), "\n"))
    {
        ++LineNumber;
        const FString Line = Str::Trim(Raw);
        if (Line.empty() || Line.front() == '#')
            continue;
        const std::vector<FString> Words = Str::Split(Str::Replace(Line, "\t", " "), " ", true);
        FScriptEvent Event;
        // NaN has to be refused here: it compares false with everything, which would break the
        // ordering the sort below relies on.
        const bool bTimeOk = Str::TryParseDouble(Words[0], Event.Seconds) && std::isfinite(Event.Seconds) && Event.Seconds >= 0.0;
        if (Words.size() >= 2)
            Event.Key = FKey(Words[1]);
        // Two words leave Action at its default, Tap.
        bool bActionOk = Words.size() == 2;
        if (Words.size() == 3)
        {
            bActionOk = true;
            if (Str::EqualsIgnoreCase(Words[2], "down"))
                Event.Action = EAction::Down;
            else if (Str::EqualsIgnoreCase(Words[2], "up"))
                Event.Action = EAction::Up;
            else
                bActionOk = false;
        }
        if (!bTimeOk || !Event.Key.IsDigital() || !bActionOk)
        {
            UE_LOG(LogInput, Warning, "%s:%d: skipped \"%s\" (expected \"<seconds> <Key> [down|up]\" with a digital key)",
                   SourceName.c_str(), LineNumber, Line.c_str());
            continue;
        }
        Events.push_back(Event);
    }
    std::stable_sort(Events.begin(), Events.end(),
                     [](const FScriptEvent& A, const FScriptEvent& B) { return A.Seconds < B.Seconds; });
}

void FInputScript::Play(double Time, FInputRouter& Router)
{
    // Releases go out before new presses, so a key tapped in two successive calls goes up and then
    // down again. The list is emptied first because the loop below refills it.
    const std::vector<FKey> Releases = std::move(TapsToRelease);
    TapsToRelease.clear();
    for (const FKey& Key : Releases)
        Send(Router, Key, false);
    // The slack absorbs rounding in the summed clock: an event at 0.5 is sent when Time is
    // 0.4999999999. After a long frame, all overdue events go out in this one call.
    for (; Next < Events.size() && Time + TimeSlack >= Events[Next].Seconds; ++Next)
    {
        const FScriptEvent& Event = Events[Next];
        Send(Router, Event.Key, Event.Action != EAction::Up);
        if (Event.Action == EAction::Tap)
            TapsToRelease.push_back(Event.Key);
    }
}
