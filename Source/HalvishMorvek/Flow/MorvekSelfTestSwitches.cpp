/*
 * Turns the command line into a save prefix and, for runs that are not the player's, a config
 * folder of their own. FindSwitch walks the list from GetSwitches, GetSavePrefix builds on its
 * answer, and ApplyToConfig acts on the prefix. A new test tool needs its switch in that list, or
 * its run counts as a player's run.
 */
#include "Flow/MorvekSelfTestSwitches.h"

#include "Core/CommandLine.h"
#include "Core/ConfigCache.h"
#include "Core/FileManager.h"
#include "Core/Parse.h"
#include "Core/Paths.h"

const std::vector<const char*>& FMorvekSelfTestSwitches::GetSwitches()
{
    static const std::vector<const char*> Switches = {
        // The fight, the arena, the audio, the breakout and the ending.
        "MorvekBossTest", "MorvekBossTestShots", "MorvekBossFightScripted", "MorvekFigureShots", "MorvekArenaTest",
        "MorvekArenaShots", "MorvekArenaPerf", "MorvekAudioTest", "MorvekBreakoutTest", "MorvekBreakoutCapture",
        "MorvekEndingTest", "MorvekBoss2DTest", "MorvekBoss2DShots",
        // Scenes, menus and effects.
        "MorvekTutorialTest", "MorvekUITest", "MorvekVfxTest", "MorvekVoidHitTest", "MorvekCrackGallery",
        "MorvekClimbShots", "MorvekDreamActorsTest", "MorvekDreamActorsShots", "MorvekCreditsProbe", "MorvekDreamTest",
        "MorvekDreamShots", "MorvekFlipShots", "MorvekLookCheck", "MorvekOpeningTest", "MorvekWebMoveTest",
        "MorvekPanCapture", "MorvekPogoTest", "MorvekPerfProbe", "MorvekShowcase", "MorvekTurnaround",
        "MorvekArenaWide", "MorvekDemoReel", "MorvekOutcomeShots", "MorvekDreamBandsTest", "MorvekTravelLapTest",
    };
    return Switches;
}

FString FMorvekSelfTestSwitches::FindSwitch(const FString& CommandLine)
{
    // The list's order decides, not the command line's: with MorvekVfxTest typed before
    // MorvekBossTest, the answer is MorvekBossTest.
    for (const char* Switch : GetSwitches())
        if (FParse::Param(CommandLine, Switch))
            return Switch;
    return FString();
}

FString FMorvekSelfTestSwitches::GetSavePrefix(const FString& CommandLine)
{
    // Must be asked first: this switch is also in the list and would otherwise yield
    // SelfTestPrefix.
    if (FParse::Param(CommandLine, "MorvekUITest"))
        return UITestPrefix;
    return IsSelfTestRun(CommandLine) ? SelfTestPrefix : PlayerPrefix;
}

void FMorvekSelfTestSwitches::ApplyToConfig()
{
    const FString Prefix = GetSavePrefix(FCommandLine::Get());
    // This return must stay ahead of the delete below, so that a player's run has no folder
    // removed or redirected.
    if (Prefix == PlayerPrefix)
        return;
    // A fresh folder, so every run starts from the shipped defaults whatever an earlier run set.
    IFileManager::Get().DeleteDirectory(FPaths::Combine(FPaths::ProjectSavedDir(), "Config", Prefix), false, true);
    FConfigCache::Get().SetSubFolder(Prefix);
}
