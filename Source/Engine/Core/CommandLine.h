#pragma once
// The process command line, kept as one string the way it was typed:
//   HalvishMorvek [URL] [-Switch] [-Name=Value] ...
// Switches and values are read from it with FParse; the URL (map and travel options) with GetURL.
// Set once at start-up on the game thread; read anywhere afterwards.

#include "Core/CoreTypes.h"

#include <string_view>

class FCommandLine
{
public:
    // Joins argv[1..] with single spaces. An argument holding white space is re-quoted so the
    // parser reads it as one value: "-Name=a b" becomes -Name="a b", a plain "a b" becomes "a b".
    // Quotes typed inside an argument are kept as they are, so a shell argument such as
    // '-ArenaHazard="ClawSlam,Wave"' reaches the parser quoted (commas then stay in the value).
    static void Set(int32 Argc, const char* const* Argv);
    static void Set(std::string_view Line);

    [[nodiscard]] static const FString& Get();

    // The first argument when it does not start with '-': the map and its travel options, such as
    // "M_Graybox?Scene=Boss" or "?Scene=Void". Surrounding quotes are removed. Empty when absent.
    [[nodiscard]] static FString GetURL();
};
