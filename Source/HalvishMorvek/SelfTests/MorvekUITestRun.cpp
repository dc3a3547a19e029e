/*
 * Keeps the progress of the UI self-test in one shared object and holds the rules that need no
 * running game. The steps read and advance the step, the sub-step and their clocks through Get,
 * and the time is always handed in by the caller. StartClocks has to come before the waits are
 * measured, and a key given to HoldKey stays until TakeKeyToRelease hands it back. The other
 * helpers work only on the facts passed to them, such as the scene, the fade or the command line.
 */
#include "SelfTests/MorvekUITestRun.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Core/Parse.h"
#include "Core/Strings.h"

#include <cmath>

FMorvekUITestRun& FMorvekUITestRun::Get()
{
    static FMorvekUITestRun Run;
    return Run;
}

void FMorvekUITestRun::StartClocks(double Now)
{
    // Only the first call sets the clocks; later calls must not, or each wait would start over.
    if (bClocksStarted)
        return;
    bClocksStarted = true;
    StepClock = SubStepClock = Now;
}

void FMorvekUITestRun::Record(bool bPassed, const FString& Sentence, const FString& Detail)
{
    Report.Add(bPassed, Sentence, Detail);
}

// The form is looked up by the switch name on first use and then kept. If no family has that
// switch, a plain result form with CRLF line ends is used.
const FMorvekTestLineForm& FMorvekUITestRun::Form()
{
    static const FMorvekTestLineForm UIForm = [] {
        for (const FMorvekSelfTestFamily& Family : FMorvekSelfTestRun::GetFamilies())
            if (Family.Switch == "MorvekUITest")
                return Family.Form;
        return FMorvekTestLineForm::CrLf(FMorvekTestLineForm::Result());
    }();
    return UIForm;
}

void FMorvekUITestRun::NextStep(double Now)
{
    ++Step;
    SubStep = 0;
    StepClock = SubStepClock = Now;
}

void FMorvekUITestRun::NextSubStep(double Now)
{
    ++SubStep;
    SubStepClock = Now;
}

// There is room for one key only: a second call replaces the first key and its release time, so
// the first has to be taken back before another is held.
void FMorvekUITestRun::HoldKey(const FKey& Key, double Now)
{
    HeldKey = Key;
    ReleaseTime = Now + KeyHoldSeconds;
}

FKey FMorvekUITestRun::TakeKeyToRelease(double Now)
{
    if (!HeldKey.IsValid() || Now < ReleaseTime)
        return FKey();
    FKey Key = HeldKey;
    // Cleared before the key is returned, so each held key is handed out for release once. An
    // invalid key means that nothing is due yet.
    HeldKey = FKey();
    return Key;
}

void FMorvekUITestRun::Finish(double Now)
{
    bFinished = true;
    FinishTime = Now;
}

FString FMorvekUITestRun::FolderNameForViewport(double Width, double Height)
{
    if (Width <= 0.0 || Height <= 0.0)
        return "1280x720";
    // Adding 0.5 before the cut rounds to the nearest whole pixel: 1919.6 becomes 1920.
    return Printf("%dx%d", int32(Width + 0.5), int32(Height + 0.5));
}

bool FMorvekUITestRun::OrderHas(std::span<const FName> Order, FName Scene)
{
    for (const FName& Name : Order)
        if (Name == Scene)
            return true;
    return false;
}

// The scene after the last one is Title, a scene that is not in the order leads to its first
// entry, and an empty order gives no name.
FName FMorvekUITestRun::NextSceneAfter(std::span<const FName> Order, FName Scene)
{
    if (Order.empty())
        return FName();
    for (size_t I = 0; I < Order.size(); ++I)
        if (Order[I] == Scene)
            return I + 1 < Order.size() ? Order[I + 1] : FName("Title");
    return Order.front();
}

bool FMorvekUITestRun::IsSceneReady(const FSceneFacts& Facts, FName Scene, double Seconds)
{
    // An open screen must have been up as long as the world has to be, so a screen that opened
    // late delays the answer. Outside the menu scenes a pawn is needed too, except in Breakout.
    return Facts.CurrentScene == Scene && IsSettled(Facts.bTransitioning, Facts.FadeAlpha) && Facts.WorldUpSeconds >= Seconds &&
           (!Facts.bScreenOpen || Facts.ScreenAgeSeconds >= Seconds) &&
           (Facts.bMenuScene || Facts.bHasPawn || Scene == FName("Breakout"));
}

bool FMorvekUITestRun::SelectRow(const std::function<FString()>& SelectedLabel, const std::function<void()>& MoveDown,
                                 const FString& Label)
{
    for (int32 I = 0; I < SelectRowMoves; ++I)
    {
        // The label is tested before each move, so a row that is already selected stays put. The
        // limit on moves ends the search when no row has the label, and the last comparison then
        // returns false.
        if (Str::EqualsIgnoreCase(SelectedLabel(), Label))
            break;
        MoveDown();
    }
    return Str::EqualsIgnoreCase(SelectedLabel(), Label);
}

FString FMorvekUITestRun::TimeoutSentence(int32 InStep)
{
    return Printf("step %d timed out", InStep);
}

FString FMorvekUITestRun::StatusText(int32 InSubStep, FName Scene, FName Screen, float FadeAlpha, bool bTransitioning, bool bHasPawn,
                                     double WorldUpSeconds)
{
    return Printf("sub-step %d, scene '%s', screen '%s', fade %.2f, %s, %s, world up %.0fs", InSubStep, Scene.ToString().c_str(),
                  Screen.IsNone() ? "None" : Screen.ToString().c_str(), FadeAlpha, bTransitioning ? "in transition" : "not in transition",
                  bHasPawn ? "pawn" : "no pawn", WorldUpSeconds);
}

// Without the switch this returns true and leaves -1. False means that the switch is there but its
// value is no whole number: " 7 " gives 7, while "abc" gives false and -1.
bool FMorvekUITestRun::ReadStopAfter(std::string_view CommandLine, int32& OutStep)
{
    OutStep = -1;
    FString Text;
    if (!FParse::Value(CommandLine, "MorvekUITestStopAfter=", Text))
        return true;
    int32 Value = 0;
    if (!Str::TryParseInt(Str::Trim(Text), Value))
        return false;
    OutStep = Value;
    return true;
}

int32 FMorvekUITestRun::CountCreditGroups(std::span<const FString> Lines)
{
    int32 Groups = 0;
    for (const FString& Raw : Lines)
    {
        const FString Line = Str::Trim(Raw);
        // Empty lines, lines that begin with # and the Team: line are not groups: of "# note", "",
        // "Team: A" and "Music" only the last counts, which gives 1.
        if (!Line.empty() && !Str::StartsWith(Line, "#", true) && !Str::StartsWith(Line, "Team:", true))
            ++Groups;
    }
    return Groups;
}
