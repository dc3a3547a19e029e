/*
 * Scans argument text in place, tracking double quotes so that quoted content is not mistaken for
 * a key or switch. The string form of Value finds the key and cuts out its text; the numeric and
 * bool forms call it and convert the result, and Number adds strict checks. No state is kept
 * between calls.
 */
#include "Core/Parse.h"

#include "Core/Strings.h"

#include <cmath>

namespace
{
bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }

bool IsNameChar(char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' || C == '.';
}

bool MatchesAt(std::string_view Stream, size_t Pos, std::string_view Key)
{
    // The length test must come first: it keeps a key that runs past the end from matching and
    // substr from starting out of range.
    return Pos + Key.size() <= Stream.size() && Str::EqualsIgnoreCase(Stream.substr(Pos, Key.size()), Key);
}

// Offset just past the first unquoted Key that starts a name, or npos.
size_t FindKey(std::string_view Stream, std::string_view Key)
{
    // An empty key would otherwise match at the first position tried.
    if (Key.empty())
        return std::string_view::npos;
    bool bInQuotes = false;
    for (size_t Pos = 0; Pos < Stream.size(); ++Pos)
    {
        // A quote only toggles the state, so after an unclosed one the rest of the stream is
        // skipped.
        if (Stream[Pos] == '"')
        {
            bInQuotes = !bInQuotes;
            continue;
        }
        if (bInQuotes || (Pos > 0 && IsNameChar(Stream[Pos - 1])))
            continue;
        if (MatchesAt(Stream, Pos, Key))
            return Pos + Key.size();
    }
    return std::string_view::npos;
}
}

bool FParse::Param(std::string_view Stream, std::string_view Name)
{
    if (Name.empty())
        return false;
    bool bInQuotes = false;
    for (size_t Pos = 0; Pos < Stream.size(); ++Pos)
    {
        const char C = Stream[Pos];
        if (C == '"')
        {
            bInQuotes = !bInQuotes;
            continue;
        }
        if (bInQuotes || C != '-' || (Pos > 0 && !IsBlank(Stream[Pos - 1])))
            continue;
        // End is read only after MatchesAt has proved it lies within the stream, and the size test
        // guards the index when the switch comes last.
        const size_t End = Pos + 1 + Name.size();
        if (MatchesAt(Stream, Pos + 1, Name) && (End == Stream.size() || IsBlank(Stream[End])))
            return true;
    }
    return false;
}

bool FParse::Value(std::string_view Stream, std::string_view Key, FString& Out, bool bShouldStopOnSeparator)
{
    size_t Pos = FindKey(Stream, Key);
    if (Pos == std::string_view::npos)
        return false;

    if (Pos < Stream.size() && Stream[Pos] == '"')
    {
        const size_t Close = Stream.find('"', Pos + 1);
        // Without a closing quote the value runs to the end. For K="ab" the quotes are at 2 and 5,
        // so 5 - 2 - 1 = 2 characters are taken.
        Out = FString(Stream.substr(Pos + 1, Close == std::string_view::npos ? std::string_view::npos : Close - Pos - 1));
        return true;
    }
    size_t End = Pos;
    while (End < Stream.size() && !IsBlank(Stream[End]) &&
           !(bShouldStopOnSeparator && (Stream[End] == ',' || Stream[End] == ')')))
        ++End;
    Out = FString(Stream.substr(Pos, End - Pos));
    return true;
}

bool FParse::Value(std::string_view Stream, std::string_view Key, int32& Out)
{
    FString Text;
    if (!Value(Stream, Key, Text))
        return false;
    // The text was cut with the default separators, so "5,9" arrives here as "5".
    Out = Str::ToInt(Text);
    return true;
}

bool FParse::Value(std::string_view Stream, std::string_view Key, float& Out)
{
    FString Text;
    if (!Value(Stream, Key, Text))
        return false;
    Out = Str::ToFloat(Text);
    return true;
}

bool FParse::Value(std::string_view Stream, std::string_view Key, double& Out)
{
    FString Text;
    if (!Value(Stream, Key, Text))
        return false;
    Out = Str::ToDouble(Text);
    return true;
}

FParse::ENumber FParse::Number(std::string_view Stream, std::string_view Key, double Min, double Max, bool bWhole, double& Out,
                              FString& OutGiven)
{
    if (!Value(Stream, Key, OutGiven))
        return ENumber::Absent;
    double V = 0.0;
    // Parsing goes first because V means nothing until it succeeds. Min and Max are inclusive, and
    // with bWhole 2.5 is refused since it truncates to 2. Working on V keeps Out unchanged on
    // refusal.
    if (!Str::TryParseDouble(OutGiven, V) || !std::isfinite(V) || V < Min || V > Max || (bWhole && V != std::trunc(V)))
        return ENumber::Refused;
    Out = V;
    return ENumber::Read;
}

bool FParse::Value(std::string_view Stream, std::string_view Key, bool& Out)
{
    FString Text;
    if (!Value(Stream, Key, Text))
        return false;
    // The words are tested first because the numeric fallback would read them as 0, hence false.
    if (Str::EqualsIgnoreCase(Text, "true") || Str::EqualsIgnoreCase(Text, "yes") || Str::EqualsIgnoreCase(Text, "on"))
        Out = true;
    else
        Out = Str::ToInt(Text) != 0;
    return true;
}
