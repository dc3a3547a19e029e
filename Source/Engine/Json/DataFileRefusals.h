#pragma once
// FDataFileRefusals: the values of one data file that a loader would not take, gathered while it
// checks them, so the file says once, naming itself and the members, what was refused and what
// stands in their place. Members are named as the file writes them ("Barrage.Strikes").

#include "Core/CoreTypes.h"
#include "Core/Log.h"

#include <string_view>
#include <vector>

class FDataFileRefusals
{
public:
    explicit FDataFileRefusals(FString InSourceName) : SourceName(std::move(InSourceName)) {}

    // A count below Min is refused: Value becomes Fallback and the member is noted.
    void AtLeast(int32& Value, int32 Min, int32 Fallback, std::string_view Member);
    // A number that is not finite or lies outside [Min, Max] is refused: Value becomes Fallback.
    void Within(float& Value, float Min, float Max, float Fallback, std::string_view Member);
    // Notes a refusal the caller made itself; What says what was refused ("-1").
    void Note(std::string_view Member, std::string_view What, std::string_view Instead);

    [[nodiscard]] bool IsEmpty() const { return Members.empty(); }
    [[nodiscard]] int32 Num() const { return int32(Members.size()); }
    // One warning with the first few refusals, when there are any; Consequence ends it
    // ("the code defaults stand in").
    void Report(const FLogCategory& Category, std::string_view Consequence = "their defaults stand in") const;

private:
    FString SourceName;
    std::vector<FString> Members;   // "Member (what, instead)"
};
