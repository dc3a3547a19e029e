#pragma once
// The lines of Content/Data/dialogue.json by id, and the choice of an option.
//
// File form: { "lines": [ { "Id": "Boss.Hurt", "Speaker": "Morvek", "Options": ["..", ".."],
//   "Seconds": 2.6, "OptionSeconds": [0, 4], "Cue": [1.2, 0], "Reveal": [[[0.4, 3], [1.5, "hello"]]] } ] }
// Read field by field; anything malformed is skipped and the rest is read. Ids are names, so they
// compare without regard to case, and a repeated id replaces the whole earlier entry.

#include "Dialogue/MorvekDialogueLine.h"

#include <unordered_map>
#include <vector>

struct FMorvekDialogueEntry
{
    FString Speaker;
    std::vector<FString> Options;               // alternative wordings; none: cannot be played
    float Seconds = 2.6f;                       // length of a shown option
    std::vector<float> OptionSeconds;           // per option; used when present and above 0
    std::vector<std::vector<FVector2D>> Reveal; // per option: typing schedule
    std::vector<float> Cue;                     // per option: a number handed on with the line
    int32 LastPick = -1;                        // option picked last time
};

class FMorvekDialogueTable
{
public:
    // Replaces the table with the lines of Text. False (table empty) when Text is not a JSON
    // object; elements that are not usable lines are skipped.
    bool Parse(const FString& Text);

    [[nodiscard]] FMorvekDialogueEntry* Find(FName Key);
    [[nodiscard]] int32 Num() const { return int32(Lines.size()); }

    // Picks an option of Entry (which must have one) from a uniform random index RandomIndex in
    // 0..n-1: the pick after the last one replaces a repeat, so one wording never plays twice in
    // a row. Records the pick.
    static int32 PickOption(FMorvekDialogueEntry& Entry, int32 RandomIndex);

    // The line for option Pick of Entry (start time left at 0).
    [[nodiscard]] static FMorvekDialogueLine MakeLine(FName Key, const FMorvekDialogueEntry& Entry, int32 Pick);

private:
    std::unordered_map<FName, FMorvekDialogueEntry> Lines;
};
