// The director's screen makers: which screen each scene shows, the pause screen, the victory card.
#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIDeathScreen.h"
#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIIntroScreen.h"
#include "UI/MorvekUIPauseScreen.h"
#include "UI/MorvekUISaveSlotsScreen.h"
#include "UI/MorvekUITitleScreen.h"

#include "Core/PlatformTime.h"
#include "Slate/SlateApplication.h"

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
    return FSlateApplication::IsInitialized() ? std::make_shared<SMorvekUIDeathScreen>(true, Flow.Get(), this) : nullptr;
}

// The contract screen comes with its own file; until then a death lets the player rise by himself.
std::shared_ptr<SMorvekUIScreen> AMorvekUIDirector::MakeContractScreen(bool)
{
    return nullptr;
}
