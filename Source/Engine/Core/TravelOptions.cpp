/*
 * Cuts a map URL at its first '?' and looks up options in the remainder. Both lookups hand a
 * visitor to one shared walker, which stops as soon as the visitor returns true, so the first
 * match decides.
 */
#include "Core/TravelOptions.h"

#include "Core/Strings.h"

namespace
{
// Calls Visit(Key, Value) for each option until it returns true; returns whether it did.
template <class FVisit>
bool ForEachOption(std::string_view Options, FVisit&& Visit)
{
    size_t Pos = 0;
    while (Pos <= Options.size())
    {
        size_t Next = Options.find('?', Pos);
        if (Next == std::string_view::npos)
            Next = Options.size();
        const std::string_view Pair = Options.substr(Pos, Next - Pos);
        // The leading '?' yields an empty piece, skipped here: "?Scene=Boss?Graybox" visits Scene
        // with "Boss", then Graybox with an empty value.
        if (!Pair.empty())
        {
            const size_t Equals = Pair.find('=');
            // Without '=' the count is npos and the whole piece is the key. Only the first '='
            // splits, so "A=b=c" has the value "b=c".
            const std::string_view Key = Pair.substr(0, Equals);
            const std::string_view Value = Equals == std::string_view::npos ? std::string_view() : Pair.substr(Equals + 1);
            if (Visit(Key, Value))
                return true;
        }
        Pos = Next + 1;
    }
    return false;
}
}

void FTravelOptions::Split(std::string_view Url, FString& OutMap, FString& OutOptions)
{
    const size_t Question = Url.find('?');
    OutMap = FString(Url.substr(0, Question));
    OutOptions = Question == std::string_view::npos ? FString() : FString(Url.substr(Question));
}

FString FTravelOptions::ParseOption(std::string_view Options, std::string_view Key)
{
    FString Found;
    ForEachOption(Options, [&](std::string_view K, std::string_view V) {
        if (!Str::EqualsIgnoreCase(K, Key))
            return false;
        Found = FString(V);
        return true;
    });
    return Found;
}

bool FTravelOptions::HasOption(std::string_view Options, std::string_view Key)
{
    return ForEachOption(Options, [&](std::string_view K, std::string_view) { return Str::EqualsIgnoreCase(K, Key); });
}
