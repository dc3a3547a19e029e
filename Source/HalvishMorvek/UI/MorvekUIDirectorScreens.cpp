// The director's screen makers: which screen each scene shows, the pause screen, the victory card.
#include "Dialogue/MorvekDialogueLine.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/MorvekPlayerCharacter.h"
#include "UI/MorvekUIContractScreen.h"
#include "UI/MorvekUICreditsScreen.h"
#include "UI/MorvekUIDeathScreen.h"
#include "UI/MorvekUIDialogue.h"
#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIDirectorHud.h"
#include "UI/MorvekUIHUD.h"
#include "UI/MorvekUIIntroScreen.h"
#include "UI/MorvekUIPauseScreen.h"
#include "UI/MorvekUISaveSlotsScreen.h"
#include "UI/MorvekUITitleScreen.h"

#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Slate/SlateApplication.h"

// Save slots, credits and intro are matched by name; any other name, NAME_None included, falls
// through to the title screen. The result is null while Slate is not initialised, so a caller has
// to cope with getting no screen.
std::shared_ptr<SMorvekUIScreen> AMorvekUIDirector::MakeSceneScreen(FName Scene)
{
    if (!FSlateApplication::IsInitialized())
        return nullptr;
    const double T = FPlatformTime::Seconds();
    if (Scene == FName("SaveSlots"))
    {
        auto Slots = std::make_shared<SMorvekUISaveSlotsScreen>(Flow.Get(), this);
        Slots->ShownAt = Slots->SelectedAt = T;
        return Slots;
    }
    if (Scene == FName("Credits"))
        return std::make_shared<SMorvekUICreditsScreen>(Flow.Get(), this);
    if (Scene == FName("Intro"))
        return std::make_shared<SMorvekUIIntroScreen>(Flow.Get(), this);
    return std::make_shared<SMorvekUITitleScreen>(Flow.Get(), this);
}

std::shared_ptr<SMorvekUIScreen> AMorvekUIDirector::MakePauseScreen()
{
    return FSlateApplication::IsInitialized() ? std::make_shared<SMorvekUIPauseScreen>(Flow.Get(), this) : nullptr;
}

std::shared_ptr<SMorvekUIScreen> AMorvekUIDirector::MakeVictoryScreen()
{
    // The death screen class serves victory too: the true passed first picks that form.
    return FSlateApplication::IsInitialized() ? std::make_shared<SMorvekUIDeathScreen>(true, Flow.Get(), this) : nullptr;
}

std::shared_ptr<SMorvekUIScreen> AMorvekUIDirector::MakeContractScreen(bool bFirstDeath)
{
    SMorvekUIContractScreen::FArguments Args;
    Args.bFirstDeath = bFirstDeath;
    return FSlateApplication::IsInitialized() ? std::make_shared<SMorvekUIContractScreen>(Args, Flow.Get(), this) : nullptr;
}

// ---- HUD ----------------------------------------------------------------------------------------

void MorvekMakeHud(AMorvekUIDirector& Director)
{
    // Without Slate neither widget is made here, which is why MorvekTickHud and
    // MorvekShowDialogueLine test their pointers before use.
    if (!FSlateApplication::IsInitialized())
        return;
    auto Hud = std::make_shared<SMorvekUIHUD>(Director.Flow.Get());
    // Starts collapsed; MorvekTickHud reveals it once there is a player and neither the debug HUD
    // nor suppression is on.
    Hud->SetVisibility(EVisibility::Collapsed);
    Director.Hud = Hud;
    FSlateApplication::Get().GetGameViewportWidgets().AddViewportWidgetContent(Hud, AMorvekUIDirector::HudZOrder);
    auto Box = std::make_shared<SMorvekUIDialogue>(Director.Flow.Get());
    // The HUD has to exist first, because the dialogue box takes it here and reads the boss bar's
    // place from it.
    Box->Hud = Hud;
    Director.DialogueBox = Box;
    FSlateApplication::Get().GetGameViewportWidgets().AddViewportWidgetContent(Box, AMorvekUIDirector::DialogueZOrder);
}

void MorvekTickHud(AMorvekUIDirector& Director, AMorvekPlayerCharacter* Current)
{
    // The cast relies on MorvekMakeHud having stored an SMorvekUIHUD; a widget of another class in
    // Director.Hud would break it.
    auto* Hud = static_cast<SMorvekUIHUD*>(Director.Hud.get());
    if (!Hud)
        return;
    // A change of player clears the remembered health. Without that, going from a player with 5 HP
    // to one with 3 would count as a hit and flash the bar.
    if (Hud->TrackedPlayer.Get() != Current)
    {
        Hud->TrackedPlayer = Current;
        Hud->ResetPlayerState();
    }
    Hud->TwinkleCount = Director.Twinkles;
    const bool bShown = Current && !Director.bDebugHud && !Director.bHudSuppressed;
    Hud->SetVisibility(bShown ? EVisibility::HitTestInvisible : EVisibility::Collapsed);

    auto* Box = static_cast<SMorvekUIDialogue*>(Director.DialogueBox.get());
    if (!Box)
        return;
    // These conditions differ from the HUD's: the box can stay up while the HUD is collapsed for
    // the debug HUD or for want of a player.
    const bool bHidden = Director.bPaused || Director.Contract || Director.GetScreenName() == FName("Victory");
    Box->SetVisibility(bHidden ? EVisibility::Collapsed : EVisibility::HitTestInvisible);
    Box->Player = Director.bHudSuppressed ? nullptr : Current;
    const double Now = FPlatformTime::Seconds();
    const UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(&Director);
    // Ends a line early when the subsystem has dropped it but the box still shows it. A 4 s line
    // begun at 10 s and dropped at 12 s gets LineEnd 12. A LineEnd of 0 or more is left alone, so
    // later ticks do not push the end back.
    if (Dialogue && Box->IsLineShowing(Now) && !Dialogue->GetActiveLine(&Director) && Box->LineEnd < 0.0 &&
        Now - Box->LineStart < Box->LineDuration)
        Box->LineEnd = Now;
}

void MorvekShowDialogueLine(AMorvekUIDirector& Director, const FMorvekDialogueLine& Line)
{
    auto* Box = static_cast<SMorvekUIDialogue*>(Director.DialogueBox.get());
    // Lines whose speaker is "Contract", in any letter case, never reach the dialogue box.
    if (!Box || Str::EqualsIgnoreCase(Line.Speaker, "Contract"))
        return;
    Box->SetLine(Line.Speaker, Line.Text, Line.Reveal, Line.Seconds, FPlatformTime::Seconds());
}
