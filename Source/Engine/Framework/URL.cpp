/*
 * Splits a travel address into map and options and answers questions about both. The constructors
 * bring the options into one stored form, which the lookups then hand to FTravelOptions.
 */
#include "Framework/URL.h"

#include "Core/TravelOptions.h"

FURL::FURL(std::string_view Url) { FTravelOptions::Split(Url, Map, Options); Options = NormalizeOptions(Options); }

FURL::FURL(std::string_view InMap, std::string_view InOptions) : Map(InMap), Options(NormalizeOptions(InOptions)) {}

FString FURL::NormalizeOptions(std::string_view InOptions)
{
    while (!InOptions.empty() && (InOptions.front() == ' ' || InOptions.front() == '?'))
        InOptions.remove_prefix(1);
    while (!InOptions.empty() && InOptions.back() == ' ')
        InOptions.remove_suffix(1);
    return InOptions.empty() ? FString() : "?" + FString(InOptions);
}

bool FURL::HasOption(std::string_view Key) const { return FTravelOptions::HasOption(Options, Key); }

FString FURL::GetOption(std::string_view Key, std::string_view Default) const
{
    // An empty result cannot tell a missing key from a bare one, so both give Default.
    const FString Value = FTravelOptions::ParseOption(Options, Key);
    return Value.empty() ? FString(Default) : Value;
}

FString FURL::GetShortMapName() const
{
    std::string_view Name = Map;
    // The path goes first, so a dot in a folder name cannot cut the result short.
    if (const size_t Slash = Name.find_last_of('/'); Slash != std::string_view::npos)
        Name.remove_prefix(Slash + 1);
    if (const size_t Dot = Name.find('.'); Dot != std::string_view::npos)
        Name = Name.substr(0, Dot);
    return FString(Name);
}
