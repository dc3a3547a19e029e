#pragma once
// FMorvekConsoleCommand: the game's console-command entry. It carries out only what it knows:
// "stat unit" (the engine keeps its unit times whatever; the command is accepted) and an
// assignment to a registered console variable ("name value", set as by the console). Anything
// else (an unknown variable, another command, a line without a value) is refused: nothing runs.
// Game thread only.

#include "CoreMinimal.h"

class FMorvekConsoleCommand
{
public:
    // Whether Execute would carry Command out; changes nothing.
    [[nodiscard]] static bool IsAccepted(const FString& Command);
    // True when Command was carried out; a refused one logs one warning naming it.
    static bool Execute(const FString& Command);
};
