/*
 * Plays a cinematic as a list of moments on one clock. BuildScene spawns and poses the stage; each
 * Tick then advances Clock, lets FireBreakoutCues start whatever lies between the old and the new
 * value, and has the stage pose itself from the same clock and beat times. Stairs, space and crab
 * are switched by visibility, partly from dissolve callbacks. Skip moves the clock forward without
 * firing what it jumps over, and CompleteBreakout ends the run and hands over to the flow or opens
 * a map itself.
 */
#include "Cinematics/MorvekBreakoutScene.h"

#include "Audio/MorvekAudio.h"
#include "Cinematics/MorvekBreakoutCinematic.h"
#include "Cinematics/MorvekBreakoutStage.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Flow/MorvekBreakoutSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Overlays/MorvekDissolve.h"
#include "Overlays/MorvekDreamShift.h"
#include "Overlays/MorvekPixelLook.h"
#include "Scenes/MorvekGameViewport.h"

#include "Framework/GameplayStatics.h"
#include "Framework/SceneComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Input/Keys.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekBreakoutScene);

namespace
{
const FName HumLoop("world_void_hum_loop");
constexpr const char* DefaultMapPath = "/Game/MorvekDemo/Maps/M_Graybox";

// True for the one step that crosses Time. The range is open below and closed above, and each step
// starts where the last ended, so a cue does not fire twice: 0.35 to 0.45 passes 0.4, the next
// step from 0.45 does not.
bool Passes(float Previous, float New, float Time)
{
    return Previous < Time && New >= Time;
}

// The flag does more than mirror visibility: the stage's Update chooses its camera path by it and
// moves the motes only while it is set.
void ShowStairs(AMorvekBreakoutStage& Stage, bool bShown)
{
    Stage.bStairsShown = bShown;
    if (Stage.StairsRoot)
        Stage.StairsRoot->SetVisibility(bShown, true);
}

void ShowSpace(AMorvekBreakoutStage& Stage, bool bShown)
{
    if (Stage.SpaceRoot)
        Stage.SpaceRoot->SetVisibility(bShown, true);
}

void ShowCrab(AMorvekBreakoutStage& Stage, bool bShown)
{
    Stage.bCrabShown = bShown;
    if (Stage.CrabRoot)
        Stage.CrabRoot->SetVisibility(bShown, true);
}
}

AMorvekBreakoutScene::AMorvekBreakoutScene()
{
    PrimaryActorTick.bCanEverTick = true;
}

FTransform AMorvekBreakoutScene::BuildScene()
{
    UWorld* World = GetWorld();
    if (!World)
        return FTransform::Identity;
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    Stage = World->SpawnActor<AMorvekBreakoutStage>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
    if (AMorvekBreakoutStage* Built = Stage)
    {
        // Order matters here: the post process needs the stage's ExposureBias, and Update needs
        // the stair end and crab height that the two Build calls work out.
        SpawnScenePostProcess(World, Built->ExposureBias);
        Built->BuildRuins();
        Built->BuildCrab();
        UE_LOG(LogMorvekBreakoutScene, Log, "Breakout stage built: %d pieces, %d worlds, %d fog layers, ruin meshes %s, crab mesh %s, crystal %s",
               int32(Built->Pieces.size()), int32(Built->WorldOrbits.size()), int32(Built->FogLayers.size()), Built->bRuinMeshes ? "yes" : "no",
               Built->bCrabMesh ? "yes" : "no", Built->bCrystal ? "yes" : "no");
        ShowStairs(*Built, true);
        ShowCrab(*Built, false);
        // Poses the stage at time 0, so its camera is in place before the first Tick.
        Built->Update(0.0f, BreakSeconds, TearSeconds, ConstellationSeconds, CrabSeconds, CrackSeconds, BlackSeconds);
    }
    return FTransform::Identity;
}

void AMorvekBreakoutScene::BeginPlay()
{
    Super::BeginPlay();
    // Without a game viewport Overlay stays null, which EndPlay allows for.
    if (FMorvekGameViewport::Exists())
    {
        Overlay = SMorvekBreakoutCinematic::Make(this);
        FMorvekGameViewport::AddOverlay(Overlay, OverlayZOrder);
    }
    // A dissolve left running by the scene before must not lie over the cinematic.
    UMorvekDissolve::Stop(this);
}

void AMorvekBreakoutScene::EndPlay(const EEndPlayReason::Type Reason)
{
    if (Overlay && FMorvekGameViewport::Exists())
        FMorvekGameViewport::RemoveOverlay(Overlay);
    Overlay.reset();
    Super::EndPlay(Reason);
}

void AMorvekBreakoutScene::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (bFinished)
        return;
    const float Previous = Clock;
    // A long hitch slows the cinematic instead of skipping beats: a frame of 2 s moves the clock
    // by 0.1 s.
    Clock += std::min(DeltaSeconds, LongestStepSeconds);
    FireBreakoutCues(Previous, Clock);

    UWorld* World = GetWorld();
    APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    if (AMorvekBreakoutStage* Built = Stage)
    {
        // Runs after the cues, so a crab shown by this step's cue is posed in the same frame.
        Built->Update(Clock, BreakSeconds, TearSeconds, ConstellationSeconds, CrabSeconds, CrackSeconds, BlackSeconds);
        // Every frame, so nothing can take the view away from the stage's camera.
        if (Controller && Controller->GetViewTarget() != Built)
            Controller->SetViewTargetWithBlend(Built, 0.0f);
    }

    const UMorvekBreakoutSubsystem* Breakout = UMorvekBreakoutSubsystem::Get(this);
    if (Breakout && Breakout->bSeen && Controller)
    {
        static const FKey SkipKeys[] = {EKeys::F, EKeys::SpaceBar, EKeys::Enter, EKeys::LeftMouseButton,
                                        EKeys::RightMouseButton, EKeys::Gamepad_FaceButton_Bottom,
                                        EKeys::Gamepad_FaceButton_Left};
        for (const FKey& Key : SkipKeys)
            if (Controller->WasInputKeyJustPressed(Key))
            {
                Skip();
                break;
            }
    }

    if (Clock >= EndSeconds)
        CompleteBreakout();
}

EMorvekBreakoutBeat AMorvekBreakoutScene::GetBeat() const
{
    if (bFinished)
        return EMorvekBreakoutBeat::Done;
    // Sorted from latest to earliest, so the first start that has been reached is the current
    // beat. At 9 s the rows for 17, 14.7 and 12.5 fail and 8.7 gives Crab.
    const std::pair<float, EMorvekBreakoutBeat> Beats[] = {
        {BlackSeconds, EMorvekBreakoutBeat::Out},       {DissolveSeconds, EMorvekBreakoutBeat::Dissolve},
        {CrackSeconds, EMorvekBreakoutBeat::Crack},     {CrabSeconds, EMorvekBreakoutBeat::Crab},
        {ConstellationSeconds, EMorvekBreakoutBeat::Constellation}, {TearSeconds, EMorvekBreakoutBeat::Tear},
        {BreakSeconds, EMorvekBreakoutBeat::Breaking},
    };
    for (const auto& [From, Beat] : Beats)
        if (Clock >= From)
            return Beat;
    return EMorvekBreakoutBeat::Black;
}

void AMorvekBreakoutScene::Skip()
{
    const UMorvekBreakoutSubsystem* Breakout = UMorvekBreakoutSubsystem::Get(this);
    const float SkipTo = BlackSeconds - 0.5f;
    if (!Breakout || !Breakout->bSeen || bFinished || Clock >= SkipTo)
        return;
    // The next step starts from here, so with the default times cues before 16.5 s that have not
    // fired stay unfired. The lines below end what earlier cues may have left going: a dissolve,
    // the pictures, the spoken line and the hum.
    Clock = SkipTo;
    bSkipped = true;
    UMorvekDissolve::Stop(this);
    if (AMorvekBreakoutStage* Built = Stage)
    {
        ShowStairs(*Built, false);
        ShowSpace(*Built, false);
        ShowCrab(*Built, false);
    }
    if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        Dialogue->ClearLine();
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->StopLoop(HumLoop, 0.3f);
}

void AMorvekBreakoutScene::FireBreakoutCues(float Previous, float New)
{
    // The dissolve callbacks run later and may outlive the stage, so they hold it weakly.
    const TWeakObjectPtr<AMorvekBreakoutStage> WeakStage(Stage.Get());

    if (Passes(Previous, New, 0.12f))
        UMorvekDreamShift::PlayShift(this, 1.0f, true, false);
    if (Passes(Previous, New, 0.3f))
        if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        {
            // Remembered so that the stop near the end is sent only if a start was.
            bHumStarted = true;
            Audio->StartLoop(this, HumLoop, 0.5f);
        }
    if (Passes(Previous, New, BreakSeconds))
        PlayCueOrFallback(this, FName("breakout_crack"), FName("world_mirror_crack"));
    if (Passes(Previous, New, BreakSeconds + 0.55f))
        PlayCueOrFallback(this, FName("breakout_shatter"), FName("world_mirror_shatter"));
    // With the default times the dissolve lasts 6.3 - 3.7 = 2.6 s; the max keeps it to at least 1
    // s. Its callback clears bStairsShown, which also moves the stage's camera to the space shot.
    if (Passes(Previous, New, TearSeconds))
        UMorvekDissolve::DissolveScreen(this, std::max(ConstellationSeconds - TearSeconds, 1.0f), FVector2D(0.5, 0.45),
                                        FVector2D(0.0, 0.0),
                                        [WeakStage]()
                                        {
                                            if (AMorvekBreakoutStage* Built = WeakStage.Get())
                                            {
                                                ShowStairs(*Built, false);
                                                ShowSpace(*Built, true);
                                            }
                                        },
                                        uint8(EMorvekDissolveStyle::Paper));
    // Due 0.1 s ahead of the dissolve, although it stands below it here.
    if (Passes(Previous, New, TearSeconds - 0.1f))
        PlayCueOrFallback(this, FName("breakout_tear"), FName("reality_cut_whoosh"));
    if (Passes(Previous, New, ConstellationSeconds))
        PlayCueOrFallback(this, FName("breakout_constellation"), FName("motif_three_note"));
    if (Passes(Previous, New, CrabSeconds))
    {
        if (AMorvekBreakoutStage* Built = Stage)
            ShowCrab(*Built, true);
        PlayCueOrFallback(this, FName("breakout_crab_reveal"), FName("boss_phase_two"));
    }
    if (Passes(Previous, New, LineSeconds))
        if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
            Dialogue->PlayLine(this, LineId, true);
    if (Passes(Previous, New, CrackSeconds - CrackLeadSeconds))
    {
        // The cracks run for the lead and the picture gives way at CrackSeconds.
        const float Duration = std::max(BlackSeconds - CrackSeconds, 1.0f) + CrackLeadSeconds;
        // By default the dissolve runs 4.5 + 0.8 = 5.3 s, and 0.8 / 5.3, about 0.15 of it, goes to
        // the cracks. The share is set first because it applies to the next dissolve started.
        UMorvekDissolve::SetNextCrackShare(this, CrackLeadSeconds / Duration);
        UMorvekDissolve::DissolveScreen(this, Duration, FVector2D(0.5, 0.6), FVector2D(0.0, 0.0),
                                        [WeakStage]()
                                        {
                                            if (AMorvekBreakoutStage* Built = WeakStage.Get())
                                                ShowCrab(*Built, false);
                                        },
                                        uint8(EMorvekDissolveStyle::Shards));
    }
    if (Passes(Previous, New, CrackSeconds))
    {
        PlayCueOrFallback(this, FName("breakout_crack"), FName("world_mirror_crack"));
        PlayCueOrFallback(this, FName("breakout_shatter"), FName("world_mirror_shatter"));
        if (UMorvekDreamShift::Get(this))
            UMorvekDreamShift::PlayShiftWithCrack(this, 0.5f);
    }
    if (Passes(Previous, New, DissolveSeconds))
        PlayCueOrFallback(this, FName("breakout_dissolve"), FName("reality_repair"));
    // The 0.4 s fade ends as the clock reaches BlackSeconds.
    if (Passes(Previous, New, BlackSeconds - 0.4f))
        if (UMorvekAudio* Audio = UMorvekAudio::Get(this); Audio && bHumStarted)
            Audio->StopLoop(HumLoop, 0.4f);
}

void AMorvekBreakoutScene::CompleteBreakout()
{
    // Set first, since it stops Tick and makes HasCompletedScene true before the flow is asked to
    // move on.
    bFinished = true;
    if (UMorvekBreakoutSubsystem* Breakout = UMorvekBreakoutSubsystem::Get(this))
        Breakout->RecordViewing();

    UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    if (Flow)
    {
        // Asks only when no transition is running, then looks again: a transition now under way,
        // whoever began it, makes the direct map open below unnecessary.
        if (!Flow->IsTransitioning())
            Flow->CompleteScene();
        if (Flow->IsTransitioning())
            return;
    }
    // No flow, or it did not take the request (as under "MorvekAutoTest"): open the next scene.
    const FString Map = Flow ? Flow->MapPath : FString(DefaultMapPath);
    UE_LOG(LogMorvekBreakoutScene, Log, "Breakout opens %s directly", FallbackNextScene.ToString().c_str());
    // The scene name travels as an option of the map, Scene=Boss by default.
    UGameplayStatics::OpenLevel(this, FName(Map), true, Printf("Scene=%s", FallbackNextScene.ToString().c_str()));
}

// Settings and the stage are listed; the running state, such as Clock and bFinished, is not.
MORVEK_IMPLEMENT_CLASS(AMorvekBreakoutScene, CLASS_None)
{
    MORVEK_PROPERTY(BreakSeconds);
    MORVEK_PROPERTY(TearSeconds);
    MORVEK_PROPERTY(ConstellationSeconds);
    MORVEK_PROPERTY(CrabSeconds);
    MORVEK_PROPERTY(LineSeconds);
    MORVEK_PROPERTY(CrackSeconds);
    MORVEK_PROPERTY(CrackLeadSeconds);
    MORVEK_PROPERTY(DissolveSeconds);
    MORVEK_PROPERTY(BlackSeconds);
    MORVEK_PROPERTY(EndSeconds);
    MORVEK_PROPERTY(LineId);
    MORVEK_PROPERTY(FallbackNextScene);
    MORVEK_PROPERTY(Stage);
}
