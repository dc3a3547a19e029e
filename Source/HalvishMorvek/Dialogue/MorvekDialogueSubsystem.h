#pragma once
// UMorvekDialogueSubsystem: the spoken lines of the game by line id ("Boss.PlayerDeath"), read
// once per run from Content/Data/dialogue.json, and the one line being shown. Lines are timed on
// the world's real time (not slowed, not paused); a line shown in one world is not active in the
// next. Every shown line is announced through OnLineShown (the dialogue box and the voices).
// Failures are silent: an unknown id or a missing file makes PlayLine return false.

#include "CoreMinimal.h"
#include "Framework/GameInstanceSubsystem.h"
#include "Dialogue/MorvekDialogueLine.h"
#include "Dialogue/MorvekDialogueTable.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FMorvekDialogueLineEvent, const FMorvekDialogueLine& /*Line*/);

class UMorvekDialogueSubsystem : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekDialogueSubsystem, UGameInstanceSubsystem)
public:
    // The dialogue of the context's game instance; null without one.
    [[nodiscard]] static UMorvekDialogueSubsystem* Get(const UObject* WorldContext);

    // Shows an option of the line Key (never the one picked last time when there are several).
    // Unless bForce, a line still running in the context's world is not interrupted. False when
    // the line was refused, is unknown or has no options.
    bool PlayLine(const UObject* WorldContext, FName Key, bool bForce);
    // Shows a free line that is not in the file; never refused.
    void SayLine(const UObject* WorldContext, const FString& Speaker, const FString& Text, float Seconds = 2.6f);
    // The active line while it runs in the context's world, else null.
    [[nodiscard]] const FMorvekDialogueLine* GetActiveLine(const UObject* WorldContext) const;
    void ClearLine() { bLineActive = false; }

    FMorvekDialogueLineEvent OnLineShown;

    // Reads the data file once per run (also when it is missing or unreadable).
    void EnsureLoaded();
    [[nodiscard]] const FMorvekDialogueTable& GetLines() const { return Lines; }

private:
    void ShowLine(const UObject* WorldContext, const FMorvekDialogueLine& Line);
    [[nodiscard]] bool IsLineRunningIn(const UWorld* World) const;

    FMorvekDialogueTable Lines;
    bool bLoaded = false;
    bool bLineActive = false;
    FMorvekDialogueLine ActiveLine;
};
