/*
 * Holds the command line as a single string, built from argv or set directly, and cuts the leading
 * URL out of it on request. Joining would lose the borders between arguments, so those with white
 * space are quoted first.
 */
#include "Core/CommandLine.h"

namespace
{
FString& StoredLine()
{
    static FString Line;
    return Line;
}

bool HasWhiteSpace(std::string_view S)
{
    for (char C : S)
        if (C == ' ' || C == '\t' || C == '\n' || C == '\r')
            return true;
    return false;
}

FString QuoteArgument(std::string_view Arg)
{
    // An argument that already has a quote is left alone, as a second pair would upset the
    // pairing. An empty one goes on to be written as "".
    if (Arg.find('"') != std::string_view::npos || (!Arg.empty() && !HasWhiteSpace(Arg)))
        return FString(Arg);
    const size_t Equals = Arg.find('=');
    // The quotes open after the first '=', so the name stays joined to its dash and '='.
    if (!Arg.empty() && Arg[0] == '-' && Equals != std::string_view::npos)
        return FString(Arg.substr(0, Equals + 1)) + '"' + FString(Arg.substr(Equals + 1)) + '"';
    return '"' + FString(Arg) + '"';
}
}

void FCommandLine::Set(int32 Argc, const char* const* Argv)
{
    FString Line;
    // Starts at 1 to skip the program name.
    for (int32 I = 1; I < Argc; ++I)
    {
        if (!Argv[I])
            continue;
        if (!Line.empty())
            Line += ' ';
        Line += QuoteArgument(Argv[I]);
    }
    StoredLine() = Line;
}

void FCommandLine::Set(std::string_view Line) { StoredLine() = FString(Line); }

const FString& FCommandLine::Get() { return StoredLine(); }

FString FCommandLine::GetURL()
{
    const FString& Line = StoredLine();
    size_t Pos = Line.find_first_not_of(" \t\r\n");
    if (Pos == FString::npos || Line[Pos] == '-')
        return FString();

    FString Url;
    bool bInQuotes = false;
    for (; Pos < Line.size(); ++Pos)
    {
        const char C = Line[Pos];
        // A quote only switches the mode and is not copied, so it may open anywhere: "My Map"?A=1
        // -B gives My Map?A=1. An unclosed quote runs to the end of the line.
        if (C == '"')
            bInQuotes = !bInQuotes;
        else if (!bInQuotes && (C == ' ' || C == '\t' || C == '\r' || C == '\n'))
            break;
        else
            Url += C;
    }
    return Url;
}
