/*
 * Loads the line table once, at the latest on the first PlayLine, keeps one active line and
 * decides whether it still runs. PlayLine picks an option and builds its line, SayLine fills one
 * by hand, and both end in ShowLine, which stamps start time and world and then broadcasts. No
 * timer ends a line: whether it runs is worked out from the clock each time it is asked.
 */
#include "Dialogue/MorvekDialogueSubsystem.h"

#include "Core/FileHelper.h"
#include "Core/Math/MathUtility.h"
#include "Core/Paths.h"
#include "Framework/GameplayStatics.h"
#include "Framework/World.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekDialogue);

MORVEK_IMPLEMENT_CLASS(UMorvekDialogueSubsystem, CLASS_None) {}

namespace
{
// The world the active line was shown in: process-wide, and weak, so a line never outlives it.
TWeakObjectPtr<UWorld>& LineWorld()
{
    static TWeakObjectPtr<UWorld> World;
    return World;
}

double RealTimeOf(const UWorld* World)
{
    return World ? World->GetRealTimeSeconds() : 0.0;
}
}

UMorvekDialogueSubsystem* UMorvekDialogueSubsystem::Get(const UObject* WorldContext)
{
    return GetGameInstanceSubsystem<UMorvekDialogueSubsystem>(WorldContext);
}

void UMorvekDialogueSubsystem::EnsureLoaded()
{
    if (bLoaded)
        return;
    // Set before the read, so a missing or broken file is tried and logged once, not on every
    // PlayLine.
    bLoaded = true;
    const FString Path = FPaths::Combine(FPaths::ProjectContentDir(), "Data/dialogue.json");
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, Path))
    {
        UE_LOG(LogMorvekDialogue, Warning, "No dialogue lines: %s could not be read", Path.c_str());
        return;
    }
    if (!Lines.Parse(Text))
        UE_LOG(LogMorvekDialogue, Warning, "No dialogue lines: %s is not a JSON object", Path.c_str());
}

bool UMorvekDialogueSubsystem::IsLineRunningIn(const UWorld* World) const
{
    if (!bLineActive)
        return false;
    UWorld* Shown = LineWorld().Get();
    // A null Shown means either that the line was shown without a world or that its world is gone.
    // Only the first case may match a null World.
    if (Shown != World || (!Shown && !LineWorld().IsExplicitlyNull()))
        return false;
    // The end counts as running: a 4 s line started at 10 s still runs at 14 s.
    return RealTimeOf(World) - ActiveLine.StartSeconds <= double(ActiveLine.Seconds);
}

bool UMorvekDialogueSubsystem::PlayLine(const UObject* WorldContext, FName Key, bool bForce)
{
    EnsureLoaded();
    FMorvekDialogueEntry* Entry = Lines.Find(Key);
    if (!Entry || Entry->Options.empty())
        return false;
    // Tested before the pick, so a refused call leaves the entry's LastPick untouched.
    if (!bForce && IsLineRunningIn(UGameplayStatics::GetWorld(WorldContext)))
        return false;
    const int32 Pick = FMorvekDialogueTable::PickOption(*Entry, FMath::RandHelper(int32(Entry->Options.size())));
    ShowLine(WorldContext, FMorvekDialogueTable::MakeLine(Key, *Entry, Pick));
    return true;
}

void UMorvekDialogueSubsystem::SayLine(const UObject* WorldContext, const FString& Speaker, const FString& Text, float Seconds)
{
    FMorvekDialogueLine Line;
    Line.Speaker = Speaker;
    Line.Text = Text;
    Line.Seconds = Seconds;
    ShowLine(WorldContext, Line);
}

const FMorvekDialogueLine* UMorvekDialogueSubsystem::GetActiveLine(const UObject* WorldContext) const
{
    return IsLineRunningIn(UGameplayStatics::GetWorld(WorldContext)) ? &ActiveLine : nullptr;
}

void UMorvekDialogueSubsystem::ShowLine(const UObject* WorldContext, const FMorvekDialogueLine& Line)
{
    UWorld* World = UGameplayStatics::GetWorld(WorldContext);
    ActiveLine = Line;
    ActiveLine.StartSeconds = RealTimeOf(World);
    LineWorld() = World;
    bLineActive = true;
    // Comes last, so a listener that calls GetActiveLine is already answered for the new line.
    OnLineShown.Broadcast(ActiveLine);
}
