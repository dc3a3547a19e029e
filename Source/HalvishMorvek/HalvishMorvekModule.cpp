// The game's settings for the engine (which game mode every world of the one map uses), and the
// wiring of the hooks through which a lower folder reaches code above it (see LAYERS): the flow's
// fade overlay, the props' screen cues, the boss's class for the pixel look and the self-tests'
// spawners. This file sits above every folder, so it alone may include any of them.

#include "Boss/MorvekBoss.h"
#include "Cinematics/MorvekBreakoutWorldSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Flow/MorvekSelfTestSwitches.h"
#include "Game/MorvekGameMode.h"
#include "Overlays/MorvekDreamShift.h"
#include "Overlays/MorvekPixelLook.h"
#include "Overlays/MorvekRealityCrack.h"
#include "Props/MorvekPropScreenCues.h"
#include "SelfTests/MorvekAutoTest.h"
#include "SelfTests/MorvekBossFightScripted.h"
#include "SelfTests/MorvekBreakoutTest.h"
#include "SelfTests/MorvekClimbShots.h"
#include "SelfTests/MorvekCrackGallery.h"
#include "SelfTests/MorvekFigureShots.h"
#include "SelfTests/MorvekUITest.h"
#include "SelfTests/MorvekVoidHitTest.h"
#include "UI/MorvekUIFade.h"
#include "UI/MorvekUIWorldSubsystem.h"
#include "Void/MorvekVoidHitsSubsystem.h"

#include "Framework/EngineHooks.h"
#include "Framework/GameMapsSettings.h"

namespace
{
struct FHalvishMorvekModule
{
    FHalvishMorvekModule()
    {
        FGameMapsSettings& Settings = FGameMapsSettings::Get();
        Settings.GameDefaultMap = "/Game/MorvekDemo/Maps/M_Graybox";
        Settings.GlobalDefaultGameMode = AMorvekGameMode::StaticClass();

        // A self-test's settings live apart from the player's before any subsystem reads one.
        FEngineHooks::Get().Startup.AddStatic(&FMorvekSelfTestSwitches::ApplyToConfig);

        UMorvekFlowSubsystem::MakeFadeWidget = &SMorvekUIFade::AddToViewport;
        FMorvekPropScreenCues::PlayShift = &UMorvekDreamShift::PlayShift;
        FMorvekPropScreenCues::CrackScreen = &UMorvekRealityCrack::CrackScreen;
        UMorvekPixelLook::HerClass = AMorvekBoss::StaticClass();

        AMorvekGameMode::StartPlayHooks().Add(&AMorvekAutoTest::SpawnIfAsked);
        AMorvekGameMode::StartPlayHooks().Add(&AMorvekBossFightScripted::SpawnIfAsked);
        AMorvekGameMode::StartPlayHooks().Add(&AMorvekFigureShots::SpawnIfAsked);
        UMorvekBreakoutWorldSubsystem::BeginPlayHooks().Add(&AMorvekBreakoutTest::SpawnIfAsked);
        UMorvekVoidHitsSubsystem::BeginPlayHooks().Add(&AMorvekVoidHitTest::SpawnIfAsked);
        UMorvekVoidHitsSubsystem::BeginPlayHooks().Add(&AMorvekCrackGallery::SpawnIfAsked);
        UMorvekVoidHitsSubsystem::BeginPlayHooks().Add(&AMorvekClimbShots::SpawnIfAsked);
        UMorvekUIWorldSubsystem::BeginPlayHooks().Add(&AMorvekUITest::SpawnIfAsked);
    }
};
const FHalvishMorvekModule Module;
}
