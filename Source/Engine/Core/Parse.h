#pragma once
// Reading switches and values out of a command line (or any text in the same form):
//   Param(Line, "MorvekDebug")            true for "-MorvekDebug" (a whole switch, any letter case)
//   Value(Line, "ArenaHazard=", Out)      the text after the key
// Keys compare without regard to case and only where a name starts (the character before the key
// is not a letter, digit, '_' or '.'), so "fps=" does not match inside "-FixedFPS=60".
// A value in double quotes runs to the closing quote and keeps commas and blanks; otherwise it
// ends at white space and, with bShouldStopOnSeparator (the default), also at ',' or ')'.
// Passing false reads the value whole, commas included ("VfxTestSteps=5,9" gives "5,9").
// The first occurrence of a key wins. Text inside quotes is never taken for a key or switch.

#include "Core/CoreTypes.h"

#include <string_view>

class FParse
{
public:
    // True when Stream holds the switch "-Name" as a whole argument: "-MorvekBossTestOnly=x" and
    // "-MorvekBossTestShots" do not hold "MorvekBossTest".
    [[nodiscard]] static bool Param(std::string_view Stream, std::string_view Name);

    // Each returns true when the key is present (Out then holds the value; an empty value is still
    // "present") and false with Out untouched otherwise. Numbers are read leniently: the leading
    // number of the value, 0 when there is none. A bool is true for "true", "yes", "on" or a
    // non-zero number, false otherwise.
    static bool Value(std::string_view Stream, std::string_view Key, FString& Out, bool bShouldStopOnSeparator = true);
    static bool Value(std::string_view Stream, std::string_view Key, int32& Out);
    static bool Value(std::string_view Stream, std::string_view Key, float& Out);
    static bool Value(std::string_view Stream, std::string_view Key, double& Out);
    static bool Value(std::string_view Stream, std::string_view Key, bool& Out);
    static bool Bool(std::string_view Stream, std::string_view Key, bool& Out) { return Value(Stream, Key, Out); }

    // A number read strictly, for switches whose value must be usable: the whole value is one
    // finite number from Min to Max (a whole one with bWhole). Refused leaves Out untouched and
    // puts the value as given in OutGiven, for the warning that names it.
    enum class ENumber : uint8
    {
        Absent,
        Read,
        Refused,
    };
    static ENumber Number(std::string_view Stream, std::string_view Key, double Min, double Max, bool bWhole, double& Out,
                          FString& OutGiven);
};
