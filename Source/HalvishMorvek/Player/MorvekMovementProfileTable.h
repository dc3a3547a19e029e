#pragma once
// The movement profiles of Content/Data/movement_profiles.json: profile name → (key → value).
//
// File: {"scaledKeys": [key, ...], "profiles": {name: {"unit": "px"|..., key: number, ...}}}.
// In a profile whose unit is "px" (any letter case) the keys listed in "scaledKeys" are written in
// art pixels and are multiplied by 4 (cm) on reading. Only number members are kept, so a flag is
// written 1 or 0. Profile names and keys compare without regard to case. Values are floats.
//
// One process-wide table (Get) is read from the file only when the file's time stamp changed
// since the last attempt, or while the table is empty; a file that cannot be read or parsed
// leaves the table as it was. A negative member is left out (the code's value stands in), said once
// with the others. Game thread only.

#include "CoreMinimal.h"
#include "Core/DateTime.h"

#include <map>
#include <unordered_map>

struct FMorvekCaseInsensitiveLess
{
    bool operator()(const FString& A, const FString& B) const { return Str::CompareIgnoreCase(A, B) < 0; }
};

using FMorvekProfileValues = std::map<FString, float, FMorvekCaseInsensitiveLess>;

struct FMorvekMovementProfileTable
{
    std::unordered_map<FName, FMorvekProfileValues> Profiles;
    // Time stamp of the last read attempt (FDateTime::MinValue() before the first, and for a missing file).
    FDateTime LastTimeStamp = FDateTime::MinValue();

    [[nodiscard]] bool IsEmpty() const { return Profiles.empty(); }
    [[nodiscard]] const FMorvekProfileValues* Find(FName Profile) const;

    // Replaces the contents with what Text holds; false, and nothing changed, when Text is not a
    // JSON object (one warning naming SourceName). A missing or non-object "profiles" leaves the
    // table empty.
    bool ReadFromText(const FString& Text, const FString& SourceName = "Data/movement_profiles.json");
    // Reads Path when its time stamp differs from the last attempt or the table is empty.
    void RefreshFromFile(const FString& Path);

    // The process-wide table.
    [[nodiscard]] static FMorvekMovementProfileTable& Get();
    // Content/Data/movement_profiles.json.
    [[nodiscard]] static FString GetDefaultPath();
};
