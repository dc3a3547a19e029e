/*
 * Splits a command line at its first blank and decides whether it is one of the two accepted
 * forms. IsAccepted and Execute share the same two parsing helpers, so the answer of the one
 * matches what the other does; a new command form has to be added to both.
 */
#include "Flow/MorvekConsoleCommand.h"

#include "Core/ConsoleManager.h"
#include "Core/Strings.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekConsole);

namespace
{
struct FAssignment
{
    IConsoleVariable* Variable = nullptr;
    FString Value;
};

// "name value": a registered variable and the rest of the line (trimmed, not empty).
bool ParseAssignment(const FString& Command, FAssignment& Out)
{
    const FString Line = Str::Trim(Command);
    const size_t Blank = Line.find_first_of(" \t");
    if (Blank == FString::npos)
        return false;
    // "morvek.Vfx.Style  2" splits at index 16: the first 16 characters are looked up as the name,
    // and the rest is trimmed to "2".
    Out.Variable = IConsoleManager::Get().FindConsoleVariable(std::string_view(Line).substr(0, Blank));
    Out.Value = Str::Trim(std::string_view(Line).substr(Blank + 1));
    return Out.Variable != nullptr && !Out.Value.empty();
}

bool IsStatUnit(const FString& Command)
{
    const FString Line = Str::Trim(Command);
    const size_t Blank = Line.find_first_of(" \t");
    return Blank != FString::npos && Str::EqualsIgnoreCase(std::string_view(Line).substr(0, Blank), "stat") &&
        Str::EqualsIgnoreCase(Str::Trim(std::string_view(Line).substr(Blank + 1)), "unit");
}
}

bool FMorvekConsoleCommand::IsAccepted(const FString& Command)
{
    FAssignment Assignment;
    return IsStatUnit(Command) || ParseAssignment(Command, Assignment);
}

bool FMorvekConsoleCommand::Execute(const FString& Command)
{
    // Nothing is run for this form; it only has to be reported as carried out.
    if (IsStatUnit(Command))
        return true;
    FAssignment Assignment;
    if (!ParseAssignment(Command, Assignment))
    {
        UE_LOG(LogMorvekConsole, Warning, "Console: \"%s\" is not an assignment to a known console variable; not run", Command.c_str());
        return false;
    }
    Assignment.Variable->Set(std::string_view(Assignment.Value), ECVF_SetByConsole);
    return true;
}
