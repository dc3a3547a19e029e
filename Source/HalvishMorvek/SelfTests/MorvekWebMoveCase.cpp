/*
 * Turns the two JSON texts of a movement case into one FMorvekWebMoveCase. Read loads both files
 * of a case and hands their text to Parse, which fills a local case and moves it to Out as its
 * last act, so a refused case leaves the caller's data alone.
 */
#include "SelfTests/MorvekWebMoveCase.h"

#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Json/Json.h"

namespace
{
// A missing key gives an empty list, and entries that are not strings are passed over.
std::vector<FString> Names(const FJsonValue& Event, const char* Key)
{
    std::vector<FString> Out;
    if (const FJsonValue* List = FJson::TryGetArray(Event, Key))
        for (const FJsonValue& Name : *List)
            if (Name.is_string())
                Out.push_back(Str::ToLower(Name.get<FString>()));
    return Out;
}
}

bool FMorvekWebMoveCase::Parse(const FString& InputText, const FString& ReferenceText, FMorvekWebMoveCase& Out)
{
    FJsonValue Input, Reference;
    if (!FJson::Parse(InputText, Input, "web-move case") || !Input.is_object() ||
        !FJson::Parse(ReferenceText, Reference, "web-move reference", FJson::NoListLimit) || !Reference.is_object())
        return false;
    FMorvekWebMoveCase Case;
    const FJsonValue* Start = FJson::TryGetObject(Input, "start");
    if (!Start || !FJson::TryGetNumber(*Start, "x", Case.StartX) || !FJson::TryGetNumber(*Start, "y", Case.StartY))
        return false;
    Case.Facing = FJson::GetFloat(*Start, "face", 1.0f) < 0.0f ? -1.0f : 1.0f;
    Case.Description = FJson::GetString(Input, "description");
    FJson::TryGetNumber(Input, "settleSteps", Case.SettleSteps);
    if (const FJsonValue* Events = FJson::TryGetArray(Input, "inputs"))
        for (const FJsonValue& E : *Events)
        {
            FMorvekWebMoveEvent Event;
            // An event without a step number can't be placed in time, so it is dropped and the
            // rest of the script still plays.
            if (!E.is_object() || !FJson::TryGetNumber(E, "step", Event.Step))
                continue;
            Event.Press = Names(E, "press");
            Event.Release = Names(E, "release");
            Case.Events.push_back(std::move(Event));
        }
    const FJsonValue* Frames = FJson::TryGetArray(Reference, "frames");
    if (!Frames)
        return false;
    for (const FJsonValue& F : *Frames)
    {
        FMorvekWebMoveFrame Frame;
        // One bad frame refuses the whole case: a frame's index is its step number, so skipping
        // one would shift all later frames by a step.
        if (!F.is_object() || !FJson::TryGetNumber(F, "x", Frame.X) || !FJson::TryGetNumber(F, "feetY", Frame.FeetY))
            return false;
        Case.Frames.push_back(Frame);
    }
    // Frame 0 is the start and is not compared, so a usable path needs at least frame 1.
    if (Case.Frames.size() < 2)
        return false;
    Out = std::move(Case);
    return true;
}

bool FMorvekWebMoveCase::Read(const FString& Folder, const FString& Name, FMorvekWebMoveCase& Out)
{
    FString InputText, ReferenceText;
    if (!FFileHelper::LoadFileToString(InputText, FPaths::Combine(Folder, Name + ".input.json")) ||
        !FFileHelper::LoadFileToString(ReferenceText, FPaths::Combine(Folder, Name + ".json")))
        return false;
    return Parse(InputText, ReferenceText, Out);
}
