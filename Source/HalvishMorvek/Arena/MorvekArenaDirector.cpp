/*
 * Sets up the boss arena and undoes its one global change when play ends. The constructor fills
 * the layout lists, then BuildArena runs the builders once, choosing between a deck supplied by a
 * visual slot and the full set of built pieces. It then settles the command-line switches and may
 * lower a renderer console variable, whose old value is held in SavedAntiAliasingMethod until
 * EndPlay puts it back.
 */
#include "Arena/MorvekArenaDirector.h"

#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Meshes/MorvekVisuals.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/CommandLine.h"
#include "Core/ConsoleManager.h"
#include "Core/ConsoleVariable.h"
#include "Core/Parse.h"
#include "Framework/Components/DirectionalLightComponent.h"
#include "Framework/Components/ExponentialHeightFogComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/PostProcessComponent.h"
#include "Framework/Components/SkyLightComponent.h"
#include "Framework/Components/SpotLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekArenaDirector);

// Only the object pointers are listed here; the swinger's plain values, such as its base
// transform, phase and rate, are not.
MORVEK_IMPLEMENT_STRUCT(FMorvekArenaSwinger)
{
    MORVEK_PROPERTY(Pivot);
    MORVEK_PROPERTY(Light);
    MORVEK_PROPERTY(ChainMaterial);

}

MORVEK_IMPLEMENT_STRUCT(FMorvekArenaSprayer)
{
    MORVEK_PROPERTY(Material);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekArenaLeg)
{
    MORVEK_PROPERTY(Mesh);
}

// Lists the tunable values, the built components and the lists of built parts. The run-time state,
// such as bBuilt, WeatherStream and the lightning times, is left out, and so is Root.
MORVEK_IMPLEMENT_CLASS(AMorvekArenaDirector, CLASS_None)
{
    MORVEK_PROPERTY(DeckRadius);
    MORVEK_PROPERTY(SeaLevel);
    MORVEK_PROPERTY(bFramingLegs);
    MORVEK_PROPERTY(CrabFlatten);
    MORVEK_PROPERTY(bRimBlocks);
    MORVEK_PROPERTY(LedgeTops);
    MORVEK_PROPERTY(LedgeSizes);
    MORVEK_PROPERTY(NearSinkCm);
    MORVEK_PROPERTY(NearRiseSeconds);
    MORVEK_PROPERTY(ClawBayDegrees);
    MORVEK_PROPERTY(PodiumLocation);
    MORVEK_PROPERTY(WaveAmplitude);
    MORVEK_PROPERTY(WaveChop);
    MORVEK_PROPERTY(WaveSpeed);
    MORVEK_PROPERTY(MoonYaw);
    MORVEK_PROPERTY(MoonElevation);
    MORVEK_PROPERTY(MoonColor);
    MORVEK_PROPERTY(SkyGain);
    MORVEK_PROPERTY(FloorWetness);
    MORVEK_PROPERTY(InlayGlow);
    MORVEK_PROPERTY(MoonLightElevation);
    MORVEK_PROPERTY(MoonLightLux);
    MORVEK_PROPERTY(MoonLightColor);
    MORVEK_PROPERTY(FillLightLux);
    MORVEK_PROPERTY(FillLightColor);
    MORVEK_PROPERTY(SkyLightIntensity);
    MORVEK_PROPERTY(SkyLightColor);
    MORVEK_PROPERTY(LanternCandelas);
    MORVEK_PROPERTY(LanternColor);
    MORVEK_PROPERTY(BossKeyCandelas);
    MORVEK_PROPERTY(BossRimCandelas);
    MORVEK_PROPERTY(UnderRimCandelas);
    MORVEK_PROPERTY(PlayerSpotCandelas);
    MORVEK_PROPERTY(bUseLumen);
    MORVEK_PROPERTY(bCheaperAntiAliasing);
    MORVEK_PROPERTY(ExposureBias);
    MORVEK_PROPERTY(BloomIntensity);
    MORVEK_PROPERTY(FogDensity);
    MORVEK_PROPERTY(FogColor);
    MORVEK_PROPERTY(bVolumetricFog);
    MORVEK_PROPERTY(RainVelocity);
    MORVEK_PROPERTY(RainIntensity);
    MORVEK_PROPERTY(LightningInterval);
    MORVEK_PROPERTY(LightningLux);
    MORVEK_PROPERTY(LightningFlash);
    MORVEK_PROPERTY(StepSeconds);
    MORVEK_PROPERTY(SwayRollDegrees);
    MORVEK_PROPERTY(SwayPitchDegrees);
    MORVEK_PROPERTY(BobCentimetres);
    MORVEK_PROPERTY(LegLiftCentimetres);
    MORVEK_PROPERTY(LegRockDegrees);
    MORVEK_PROPERTY(LegScale);
    MORVEK_PROPERTY(FloorDrainSeconds);
    MORVEK_PROPERTY(Sea);
    MORVEK_PROPERTY(BoltCard);
    MORVEK_PROPERTY(NearRoot);
    MORVEK_PROPERTY(MoonLight);
    MORVEK_PROPERTY(FillLight);
    MORVEK_PROPERTY(FlashLight);
    MORVEK_PROPERTY(PlayerSpot);
    MORVEK_PROPERTY(PlayerRim);
    MORVEK_PROPERTY(SkyLight);
    MORVEK_PROPERTY(Fog);
    MORVEK_PROPERTY(PostProcess);
    MORVEK_PROPERTY(SeaMaterial);
    MORVEK_PROPERTY(SkyMaterial);
    MORVEK_PROPERTY(BoltMaterial);
    MORVEK_PROPERTY(DeckMaterial);
    MORVEK_PROPERTY(FlashMaterials);
    MORVEK_PROPERTY(BannerMaterials);
    MORVEK_PROPERTY(KeptMaterials);
    MORVEK_PROPERTY(Swingers);
    MORVEK_PROPERTY(Sprayers);
    MORVEK_PROPERTY(Legs);
}

AMorvekArenaDirector::AMorvekArenaDirector()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = true;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    Root->SetMobility(EComponentMobility::Movable);
    SetRootComponent(Root);
    // LedgeTops and LedgeSizes run in parallel, so an entry added to one needs its partner at the
    // same index in the other. The first ledge has its top at 105 and is 40 thick, which puts its
    // underside at 65 above the floor.
    LedgeTops = {FVector(-2770.0, 0.0, 105.0), FVector(-3030.0, 0.0, 210.0), FVector(2770.0, 0.0, 105.0)};
    // The right-hand step is 300 wide: at 260, with nothing behind it (the low step on the left has
    // the high ledge), a held full jump from 40 cm before it cleared it by a few centimetres.
    LedgeSizes = {FVector(260.0, 300.0, 40.0), FVector(260.0, 320.0, 40.0), FVector(300.0, 300.0, 40.0)};
    // The bays mirror each other about 270 degrees, the -Y side of the deck: 15 degrees to either
    // side for the inner pair and 35 for the outer.
    ClawBayDegrees = {235.0f, 255.0f, 285.0f, 305.0f};
}

void AMorvekArenaDirector::BuildArena()
{
    if (bBuilt)
        return;
    // Set before any builder runs, so even a call made during the build returns at once.
    bBuilt = true;
    FMorvekVisualSlot Slot;
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    // Only whether the slot exists is kept; the slot's contents are not used here. Without a
    // visuals object the answer is false and the full deck dressing is built.
    bDeckFromSlot = Visuals && Visuals->FindSlot("Arena.Deck", Slot);
    // The order of the builders matters to the random sequence: a builder that draws from
    // WeatherStream shifts the draws of those after it, so moving one can change the weather of
    // every run.
    BuildSky();
    BuildSea();
    BuildLighting();
    BuildDeck();
    // A deck from the slot replaces the colonnade, near wall, lanterns and ledges; the key lights,
    // crab and weather are built either way.
    if (!bDeckFromSlot)
    {
        // Angles run from +X toward +Y, so 190 starts the colonnade 10 degrees past -X, toward -Y.
        BuildColonnade(190.0f, Root);
        BuildNearWall();
        BuildFloorLanterns();
        BuildRimLanterns();
        BuildLedges();
    }
    BuildKeyLights();
    BuildCrab();
    BuildWeather();

    const FString& Line = FCommandLine::Get();
    // ArenaNoLumen wins when both switches are given; with neither, bUseLumen decides.
    bLumenOn = FParse::Param(Line, "ArenaNoLumen") ? false : (FParse::Param(Line, "ArenaLumen") ? true : bUseLumen);
    // Acts only when the variable exists and currently reads 4. With another value, or with
    // ArenaKeepAA on the command line, nothing is changed and SavedAntiAliasingMethod stays at -1.
    if (bCheaperAntiAliasing && !FParse::Param(Line, "ArenaKeepAA"))
        if (IConsoleVariable* Method = IConsoleManager::Get().FindConsoleVariable("r.AntiAliasingMethod"); Method && Method->GetInt() == 4)
        {
            SavedAntiAliasingMethod = 4;
            Method->Set(2, ECVF_SetByConsole);
        }
    // Replaces the field's initial 4 seconds with a constant, so it takes no draw from
    // WeatherStream.
    NextLightningSeconds = 5.0f;
    UE_LOG(LogMorvekArenaDirector, Log, "Arena built: %d meshes, %d lights", BuiltMeshes, BuiltLights);
}

void AMorvekArenaDirector::EndPlay(const EEndPlayReason::Type Reason)
{
    // -1 means BuildArena changed nothing, so there is nothing to restore. The console variable
    // outlives this actor, and without this step the lowered setting would carry on after the
    // arena is gone.
    if (SavedAntiAliasingMethod >= 0)
    {
        if (IConsoleVariable* Method = IConsoleManager::Get().FindConsoleVariable("r.AntiAliasingMethod"))
            Method->Set(SavedAntiAliasingMethod, ECVF_SetByConsole);
        // Marks the value as restored, so a second EndPlay would not write it again.
        SavedAntiAliasingMethod = -1;
    }
    Super::EndPlay(Reason);
}
