/*
 * Checks numbers against their limits, replaces refused ones with a fallback, and collects a note
 * on each so that Report can put them all into one warning.
 */
#include "Json/DataFileRefusals.h"

#include "Core/Strings.h"

#include <cmath>

namespace
{
constexpr size_t MostListed = 6;
}

void FDataFileRefusals::AtLeast(int32& Value, int32 Min, int32 Fallback, std::string_view Member)
{
    if (Value >= Min)
        return;
    // Noted before the overwrite, while Value still holds the refused number.
    Note(Member, Printf("%d", Value), Printf("%d", Fallback));
    Value = Fallback;
}

void FDataFileRefusals::Within(float& Value, float Min, float Max, float Fallback, std::string_view Member)
{
    // NaN and infinities are refused whatever the limits are.
    if (std::isfinite(Value) && Value >= Min && Value <= Max)
        return;
    Note(Member, Printf("%g", double(Value)), Printf("%g", double(Fallback)));
    Value = Fallback;
}

void FDataFileRefusals::Note(std::string_view Member, std::string_view What, std::string_view Instead)
{
    Members.push_back(FString(Member) + " " + FString(What) + " (" + FString(Instead) + ")");
}

void FDataFileRefusals::Report(const FLogCategory& Category, std::string_view Consequence) const
{
    if (Members.empty())
        return;
    FString Listed;
    for (size_t I = 0; I < Members.size() && I < MostListed; ++I)
        Listed += (I ? ", " : "") + Members[I];
    // With 8 notes, six are listed, followed by "and 2 more".
    if (Members.size() > MostListed)
        Listed += Printf(" and %d more", int32(Members.size() - MostListed));
    // The precision argument bounds Consequence, which need not be null-terminated.
    UE_LOG(Category, Warning, "%s: %d values refused: %s; %.*s", SourceName.c_str(), int32(Members.size()),
           Listed.c_str(), int32(Consequence.size()), Consequence.data());
}
