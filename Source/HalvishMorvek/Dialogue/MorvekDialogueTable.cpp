/*
 * Turns JSON text into a map of entries by line id and builds the line to show from an entry.
 * Parse empties the map, reads each element field by field and gathers refused values for one
 * report at the end. The index from PickOption is then given to MakeLine, which uses it for the
 * option's text, length, cue and typing schedule; the last three lists may be shorter than the
 * options.
 */
#include "Dialogue/MorvekDialogueTable.h"

#include "Json/DataFileRefusals.h"
#include "Json/Json.h"

#include "Core/Log.h"
#include "Core/Strings.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekDialogueTable);

namespace
{
// One typing schedule: an array of [time, letters] pairs; letters may be a string (its length).
std::vector<FVector2D> ReadSchedule(const FJsonValue& Element)
{
    std::vector<FVector2D> Points;
    if (!Element.is_array())
        return Points;
    for (const FJsonValue& Pair : Element)
    {
        // A bad pair is dropped alone and the other points stay. Elements after the second are
        // ignored.
        if (!Pair.is_array() || Pair.size() < 2 || !Pair[0].is_number())
            continue;
        // A string counts by code points, not bytes: [1.5, "hello"] becomes the point (1.5, 5).
        double Letters = 0.0;
        if (Pair[1].is_number())
            Letters = Pair[1].get<double>();
        else if (Pair[1].is_string())
            Letters = double(Str::CodePointCount(Pair[1].get<FString>()));
        else
            continue;
        // Seconds and letters of a line: far larger numbers are no schedule.
        if (!(std::fabs(Pair[0].get<double>()) < 1.0e6 && std::fabs(Letters) < 1.0e6))
            continue;
        // The negated test above also drops NaN, for which both comparisons are false.
        Points.emplace_back(Pair[0].get<double>(), Letters);
    }
    return Points;
}

std::vector<float> ReadNumbers(const FJsonValue& Object, std::string_view Key, const FString& Id, FDataFileRefusals& Refusals)
{
    std::vector<float> Out;
    if (const FJsonValue* Array = FJson::TryGetArray(Object, Key))
        for (const FJsonValue& V : *Array)
        {
            float F = 0.f;
            if (!FJson::AsFloat(V, F))
                Refusals.Note(Id + "." + FString(Key), "a value that is no number", "0");
            // A bad value still takes its slot, as 0, so later ones keep their index: [4, "x", 3]
            // is read as 4, 0, 3.
            Out.push_back(FJson::AsFloat(V, F) ? F : 0.f);
        }
    return Out;
}
}

bool FMorvekDialogueTable::Parse(const FString& Text)
{
    Lines.clear();
    FJsonValue Root;
    if (!FJson::Parse(Text, Root, "dialogue.json") || !Root.is_object())
        return false;
    // A missing or mistyped "lines" still counts as a successful parse, with an empty table; only
    // the mistyped one is logged.
    const FJsonValue* Array = FJson::TryGetArray(Root, "lines");
    if (!Array)
    {
        if (FJson::Find(Root, "lines"))
            UE_LOG(LogMorvekDialogueTable, Warning, "dialogue.json: \"lines\" is not an array; there are no dialogue lines");
        return true;
    }
    FDataFileRefusals Refusals("dialogue.json");
    for (size_t I = 0; I < Array->size(); ++I)
    {
        const FJsonValue& Object = (*Array)[I];
        FString Id;
        if (!Object.is_object() || !FJson::TryGetString(Object, "Id", Id) || Id.empty())
        {
            Refusals.Note(Printf("lines[%d]", int32(I)), "without an Id", "left out");
            continue;
        }

        FMorvekDialogueEntry Entry;
        FJson::TryGetString(Object, "Speaker", Entry.Speaker);
        if (const FJsonValue* Options = FJson::TryGetArray(Object, "Options"))
            for (const FJsonValue& Option : *Options)
                if (Option.is_string())
                    Entry.Options.push_back(Option.get<FString>());
        float Seconds = 0.f;
        // A length that is refused leaves the entry's default of 2.6 s. It is noted only when the
        // field is there, so leaving it out is silent.
        if (FJson::TryGetNumber(Object, "Seconds", Seconds) && Seconds > 0.f && std::isfinite(Seconds))
            Entry.Seconds = Seconds;
        else if (FJson::Find(Object, "Seconds"))
            Refusals.Note(Id + ".Seconds", "not a length above 0", Printf("%g", double(Entry.Seconds)));
        Entry.OptionSeconds = ReadNumbers(Object, "OptionSeconds", Id, Refusals);
        Entry.Cue = ReadNumbers(Object, "Cue", Id, Refusals);
        // An element that is no array adds an empty schedule, which keeps the index of those after
        // it.
        if (const FJsonValue* Reveal = FJson::TryGetArray(Object, "Reveal"))
            for (const FJsonValue& Element : *Reveal)
                Entry.Reveal.push_back(ReadSchedule(Element));
        Lines[FName(Id)] = std::move(Entry);
    }
    Refusals.Report(LogMorvekDialogueTable);
    return true;
}

FMorvekDialogueEntry* FMorvekDialogueTable::Find(FName Key)
{
    const auto It = Lines.find(Key);
    return It == Lines.end() ? nullptr : &It->second;
}

int32 FMorvekDialogueTable::PickOption(FMorvekDialogueEntry& Entry, int32 RandomIndex)
{
    const int32 Count = int32(Entry.Options.size());
    if (Count <= 0)
        return 0;
    // The clamp lets an index outside 0..n-1 through without harm to the lookup.
    int32 Pick = RandomIndex < 0 ? 0 : (RandomIndex >= Count ? Count - 1 : RandomIndex);
    // With 3 options and a last pick of 2, a draw of 2 becomes 0, so option 0 gets two of the
    // three draws. The initial LastPick of -1 matches no pick, so the first one is free.
    if (Count > 1 && Pick == Entry.LastPick)
        Pick = (Pick + 1) % Count;
    Entry.LastPick = Pick;
    return Pick;
}

FMorvekDialogueLine FMorvekDialogueTable::MakeLine(FName Key, const FMorvekDialogueEntry& Entry, int32 Pick)
{
    FMorvekDialogueLine Line;
    Line.Key = Key;
    Line.Speaker = Entry.Speaker;
    // A negative Pick is read as 0. One past the end gives an empty text, the entry's own length,
    // no schedule and a cue of 0.
    const size_t P = size_t(Pick < 0 ? 0 : Pick);
    Line.Text = P < Entry.Options.size() ? Entry.Options[P] : FString();
    // With Seconds 2.6 and OptionSeconds [0, 4], option 0 lasts 2.6 s and option 1 lasts 4 s.
    Line.Seconds = P < Entry.OptionSeconds.size() && Entry.OptionSeconds[P] > 0.f ? Entry.OptionSeconds[P] : Entry.Seconds;
    Line.Take = int32(P);
    if (P < Entry.Reveal.size())
        Line.Reveal = Entry.Reveal[P];
    Line.Cue = P < Entry.Cue.size() ? Entry.Cue[P] : 0.f;
    return Line;
}
