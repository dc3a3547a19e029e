/*
 * Waits for a boss to fall in its false victory, then plays the ending from one clock,
 * ClockSeconds. StartFalseVictory moves the timings onto the music's cue marks, spawns the crowd
 * and a dark light, and seeds the clock; TickRunning then holds the player and fires each moment
 * as the clock passes it, until TryLeave gets a scene change going. CloseUpView bends the camera
 * while bound to the player's Reality component. GetRibbonClock and GetRibbonState change nothing:
 * they work out the ribbon's look for a time T from the same timings.
 */
#include "Cinematics/MorvekEndingDirector.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekBoss.h"
#include "Cinematics/MorvekEndingOverlay.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Flow/MorvekBreakoutSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Meshes/MorvekVisuals.h"
#include "Overlays/MorvekDreamShift.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Player/SwordHittable.h"
#include "Scenes/MorvekGameViewport.h"
#include "UI/MorvekUIDirector.h"

#include "Assets/LoadObject.h"
#include "Assets/StaticMesh.h"
#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/Math/RandomStream.h"
#include "Core/Parse.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/PointLight.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/GameplayStatics.h"
#include "Framework/PlayerController.h"
#include "Framework/Components/StaticMeshActor.h"
#include "Framework/World.h"
#include "Core/Math/MathUtility.h"

#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekEnding);

namespace
{
const FName FalseVictoryMusic("music_false_victory");
// Opened by TryLeave only when there is no flow subsystem to name a map.
constexpr const char* DefaultMapPath = "/Game/MorvekDemo/Maps/M_Graybox";


AMorvekPlayerCharacter* FirstPlayer(UWorld* World)
{
    APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    return Controller ? Cast<AMorvekPlayerCharacter>(Controller->GetPawn()) : nullptr;
}

// Lets a tuning list be shorter than NoteSeconds: notes past its end take the caller's fallback.
float EntryOr(const std::vector<float>& Values, size_t Index, float Fallback)
{
    return Index < Values.size() ? Values[Index] : Fallback;
}

// The time gained by a pace change of 1 eased in over D seconds, X seconds after it began.
float PaceGain(float X, float D)
{
    // The pace follows the smoothstep 3U² - 2U³, whose integral is U³ - U⁴/2. Both branches give
    // D/2 at X = D, so the clock never jumps there: with D 0.3 the gain is 0.15 at 0.3 s and 0.85
    // at 1 s.
    if (X <= 0.0f)
        return 0.0f;
    if (X >= D)
        return X - D / 2.0f;
    const float U = X / D;
    return D * (U * U * U - U * U * U * U / 2.0f);
}
}

AMorvekEndingDirector::AMorvekEndingDirector()
{
    PrimaryActorTick.bCanEverTick = true;
}

void AMorvekEndingDirector::BeginPlay()
{
    Super::BeginPlay();
    if (FMorvekGameViewport::Exists())
    {
        Overlay = std::make_shared<SMorvekEndingOverlay>(this);
        FMorvekGameViewport::AddOverlay(Overlay, OverlayZOrder);
    }
}

void AMorvekEndingDirector::EndPlay(const EEndPlayReason::Type Reason)
{
    // The overlay was built with a pointer to this director, so it is taken off the viewport
    // before the director goes.
    if (Overlay && FMorvekGameViewport::Exists())
        FMorvekGameViewport::RemoveOverlay(Overlay);
    Overlay.reset();
    if (bCameraModifierBound)
    {
        // Unbinds only while the override is still this director's, so a binding made since by
        // another object survives.
        if (AMorvekPlayerCharacter* Player = FirstPlayer(GetWorld()); Player && Player->Reality
            && Player->Reality->ViewOverride.IsBoundToObject(this))
            Player->Reality->ViewOverride.Unbind();
        bCameraModifierBound = false;
    }
    Super::EndPlay(Reason);
}

void AMorvekEndingDirector::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    AMorvekPlayerCharacter* Player = FirstPlayer(World);
    if (!World || !Player)
        return;

    if (!bStarted)
    {
        for (TActorIterator<AMorvekBoss> It(World); It; ++It)
        {
            AMorvekBoss* Fallen = *It;
            if (Fallen->bFalseVictoryRunning && Fallen->State == EBossState::Dead && Fallen->StateSeconds >= 0.0f)
            {
                StartFalseVictory(Fallen);
                break;
            }
        }
    }
    // The switch fells a boss two seconds into play. The search above has already run this tick,
    // so the ending starts on a later one; until then the hit is repeated on each boss that is not
    // yet dead.
    if (!bStarted && FParse::Param(FCommandLine::Get(), "MorvekEndingNow"))
    {
        EndingNowSeconds += DeltaSeconds;
        if (EndingNowSeconds > 2.0f)
            for (TActorIterator<AMorvekBoss> It(World); It; ++It)
            {
                AMorvekBoss* Target = *It;
                if (!Target->bHarmless && Target->bFalseVictoryEnding && Target->State != EBossState::Dead)
                    if (ISwordHittable* Hittable = Cast<ISwordHittable>(Target))
                        Hittable->OnSwordHit(Player, 100000.0f);
            }
    }
    if (!bStarted)
        return;

    // The ending runs on the application's frame time, not on the DeltaSeconds passed in. One
    // frame adds at most 1 s, so a long stall cannot skip the whole sequence. Old is read after a
    // start in this same tick, so it already holds the seeded clock.
    const float Old = ClockSeconds;
    ClockSeconds += std::clamp(float(FApp::GetDeltaTime()), 0.0f, 1.0f);
    TickRunning(*Player, Old);
}

void AMorvekEndingDirector::StartFalseVictory(AMorvekBoss* InBoss)
{
    bStarted = true;
    Boss = InBoss;
    UE_LOG(LogMorvekEnding, Log, "False victory: the ending begins");

    AMorvekUIDirector* UI = AMorvekUIDirector::Get(this);
    // The run time is cut to whole seconds, 83.9 becoming 83.
    if (UMorvekBreakoutSubsystem* Breakout = UMorvekBreakoutSubsystem::Get(this); UI && Breakout)
        Breakout->SetRunResult(int32(std::floor(UI->GetRunSeconds())), UI->HitsTaken, UI->PerfectParries);

    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
    {
        // Each lookup passes the present value as its fallback, so a missing mark keeps the
        // configured time.
        SilenceSeconds = Audio->GetCueMark(FalseVictoryMusic, FName("FanfareCut"), SilenceSeconds);
        const float MusicBox = Audio->GetCueMark(FalseVictoryMusic, FName("MusicBox"), -1.0f);
        // The mark is asked for with -1 as "not there". All notes move by one amount, which keeps
        // their spacing: notes at 5, 6 and 7.5 with the mark at 5.4 become 5.4, 6.4 and 7.9. Shift
        // must be taken before the loop, which changes NoteSeconds[0].
        if (MusicBox >= 0.0f && !NoteSeconds.empty())
        {
            const float Shift = MusicBox - NoteSeconds[0];
            for (float& Note : NoteSeconds)
                Note += Shift;
        }
        BreakSeconds = Audio->GetCueMark(FalseVictoryMusic, FName("Break"), BreakSeconds);
        BlackSeconds = Audio->GetCueMark(FalseVictoryMusic, FName("BreakPeak"), BlackSeconds);
    }

    // The clock starts at the time the boss has already spent dead, so a late start still lines up
    // with what began at the death.
    ClockSeconds = 0.0f;
    if (InBoss && InBoss->bFalseVictoryRunning && InBoss->State == EBossState::Dead && InBoss->StateSeconds > 0.0f)
        ClockSeconds = InBoss->StateSeconds;
    if (InBoss)
        InBoss->ClearFalseVictoryTimer();

    AMorvekPlayerCharacter* Player = FirstPlayer(GetWorld());
    SpawnCrowd(Player);
    UWorld* World = GetWorld();
    if (Player && World)
    {
        FActorSpawnParameters Params;
        Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        const FVector At = Player->GetActorLocation() + FVector(0.0, 300.0, 130.0);
        if (APointLight* Light = World->SpawnActor<APointLight>(At, FRotator::ZeroRotator, Params))
            if (UPointLightComponent* Component = Light->PointLightComponent)
            {
                Component->SetMobility(EComponentMobility::Movable);
                Component->SetIntensityUnits(ELightUnits::Candelas);
                // Starts dark; TickRunning raises it to CheerLightCandelas over the 1.6 s after
                // CrabsSeconds.
                Component->SetIntensity(0.0f);
                Component->SetLightColor(FLinearColor(1.0f, 0.74f, 0.36f, 1.0f), true);
                Component->SetAttenuationRadius(1100.0f);
                Component->SetSourceRadius(40.0f);
                Component->SetCastShadows(false);
                CheerLight = Component;
            }
    }
}

void AMorvekEndingDirector::SpawnCrowd(AMorvekPlayerCharacter* Player)
{
    UWorld* World = GetWorld();
    if (!World || !Player || CrabCount <= 0)
        return;

    UStaticMesh* Mesh = nullptr;
    if (UMorvekVisuals* Visuals = UMorvekVisuals::Get(this))
        Mesh = Cast<UStaticMesh>(Visuals->ResolveSlot(CrabSlot));
    // An engine sphere stands in when the slot gives no static mesh.
    if (!Mesh)
        Mesh = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Sphere.Sphere"));
    if (!Mesh)
        return;

    const FMeshBounds Bounds = Mesh->GetBounds();
    // Scales the wider horizontal side to CrabWidth: half extents of 50 and 40 with a CrabWidth of
    // 40 give 40 / 100 = 0.4. The floor of 1 keeps a mesh without width from dividing by zero.
    const double Scale = CrabWidth / std::max(2.0 * std::max(Bounds.BoxExtent.X, Bounds.BoxExtent.Y), 1.0);
    // How far the scaled mesh reaches below its pivot. Added to the ground height it stands the
    // crab on its underside: a bottom at -50 scaled by 0.4 lifts the pivot by 20.
    CrabBottomOffset = float(-(Bounds.Origin.Z - Bounds.BoxExtent.Z) * Scale);
    const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
    const double Ground = Player->GetActorLocation().Z - (Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0f);
    const FVector Reference = Boss.IsValid() ? Boss->GetActorLocation() : Player->GetActorLocation();

    // The fixed seed gives the same crowd every run. Each crab draws four numbers in a set order,
    // so an added or moved draw reshapes the crabs after it.
    FRandomStream Stream(17);
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    for (int32 I = 0; I < CrabCount; ++I)
    {
        const double Side = (I % 2 == 1) ? 1.0 : -1.0;
        const float R1 = Stream.GetFraction(), R2 = Stream.GetFraction(), R3 = Stream.GetFraction(), R4 = Stream.GetFraction();
        FMorvekEndingCrab Crab;
        // Even crabs go to -X and odd ones to +X, in pairs working outward. The first pair stands
        // 97 to 133 from the reference and the next 159 to 195; steps of 62 against a spread of 36
        // keep neighbours on a side at least 26 apart, centre to centre. The middle stays free.
        Crab.X = Side * (62.0 * (I / 2) + 115.0 + 36.0 * R2 - 18.0) + Reference.X;
        Crab.Y = 140.0 + 120.0 * R1;
        Crab.BaseZ = Ground + CrabBottomOffset;
        // Turns the two sides opposite ways: -50 to -26 degrees at +X, 26 to 50 at -X.
        Crab.Yaw = float(24.0 * R3 - 12.0 - 38.0 * Side);
        Crab.PopSeconds = CrabsSeconds + float(I) * CrabGapSeconds;
        Crab.Phase = 6.28f * R4;
        // Begins 1.5 widths under its standing height, where UpdateCrowd's rise starts, and stays
        // hidden until it pops.
        const FVector At(Crab.X, Crab.Y, Crab.BaseZ - 1.5 * CrabWidth);
        if (AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>(At, FRotator(0.0, Crab.Yaw, 0.0), Params))
        {
            if (UStaticMeshComponent* Component = Actor->GetStaticMeshComponent())
            {
                Component->SetMobility(EComponentMobility::Movable);
                Component->SetStaticMesh(Mesh);
                Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
            }
            Actor->SetActorScale3D(FVector(Scale, Scale, Scale));
            Actor->SetActorHiddenInGame(true);
            Crab.Actor = Actor;
        }
        // Kept even when the spawn failed; UpdateCrowd skips an entry without an actor.
        Crabs.push_back(Crab);
    }
}

void AMorvekEndingDirector::TickRunning(AMorvekPlayerCharacter& Player, float Old)
{
    Player.SetMoveInput(FVector2D(0.0, 0.0));
    // Taken 0.4 s in, and only when nobody else holds the player. The test runs every tick, so a
    // hold that was busy or lost is taken as soon as it is free.
    if (ClockSeconds > 0.4f && !Player.GetHolder())
    {
        Player.ReleaseParry();
        Player.SetHolder(this);
        Player.bManualCutEnabled = false;
    }
    if (URealityComponent* Reality = Player.Reality)
    {
        // Asked again each tick until the side view is reached; bShifting keeps requests from
        // piling up during a shift.
        if (Reality->Mode != ERealityMode::Side2D && !Reality->bShifting)
            Reality->RequestShift(ERealityMode::Side2D);
        if (!bCameraModifierBound)
        {
            Reality->ViewOverride.BindUObject(this, &AMorvekEndingDirector::CloseUpView);
            bCameraModifierBound = true;
        }
    }
    if (AMorvekUIDirector* UI = AMorvekUIDirector::Get(this))
        UI->bHudSuppressed = true;

    // Sent anew each frame with a growing strength: 0 until 0.2 s, 0.25 at 1.35 s, and 0.5 from
    // 2.5 s on while the plate time has not come.
    if (ClockSeconds < PlateSeconds)
        if (UMorvekPixelLook* Look = UMorvekPixelLook::Get(this))
            Look->FlashColor(FLinearColor(1.0f, 0.72f, 0.3f, 1.0f), 0.5f * std::clamp((ClockSeconds - 0.2f) / 2.3f, 0.0f, 1.0f));

    UpdateCrowd();

    if (UPointLightComponent* Light = CheerLight.Get())
        Light->SetIntensity(CheerLightCandelas * FMath::SmoothStep(0.0f, 1.0f, (ClockSeconds - CrabsSeconds) / 1.6f));

    // A note fires in the one frame whose span, open at Old and closed at ClockSeconds, contains
    // it. It is neither missed nor repeated at any frame rate, and a long frame that covers two
    // notes fires both in order. The strength climbs 0.14, 0.21, 0.28.
    for (size_t I = 0; I < NoteSeconds.size(); ++I)
        if (Old < NoteSeconds[I] && NoteSeconds[I] <= ClockSeconds)
        {
            NotesPlayed = int32(I) + 1;
            if (UMorvekDreamShift* Shift = UMorvekDreamShift::Get(this))
            {
                ++Shift->ShiftCount;
                Shift->Begin(0.14f + 0.07f * float(I), true);
            }
        }

    if (Old < BreakSeconds && BreakSeconds <= ClockSeconds)
    {
        bBroken = true;
        UMorvekDreamShift::PlayShift(this, 1.0f, true, false);
        PlayCueOrFallback(this, FName("ending_break"), FName("world_mirror_shatter"));
        // Hands over the time from break to black, but at least 0.2 s in case the marks lie close
        // together or out of order.
        if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
            Audio->StopAllLoops(std::max(BlackSeconds - BreakSeconds, 0.2f));
    }

    // A latch and not a crossing test, so the line is still spoken if the clock was seeded past
    // this moment. The boss speaks it while he exists; otherwise the dialogue subsystem plays it
    // directly.
    if (!bLineSaid && ClockSeconds >= BlackSeconds + LineAfterBlackSeconds)
    {
        bLineSaid = true;
        if (AMorvekBoss* Fallen = Boss.Get())
            Fallen->SayFalseVictoryLine();
        else if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
            Dialogue->PlayLine(this, FName("Boss.FalseVictory"), true);
    }

    if (ClockSeconds >= LeaveSeconds)
        bLeft = true;
    // bLeft marks that the time has come, bLeaveStarted that a change is under way; TryLeave runs
    // in between.
    if (bLeft && !bLeaveStarted)
        TryLeave();
}

void AMorvekEndingDirector::UpdateCrowd()
{
    CrabsUp = 0;
    const double W = CrabWidth;
    for (FMorvekEndingCrab& Crab : Crabs)
    {
        AStaticMeshActor* Actor = Crab.Actor.Get();
        const float D = ClockSeconds - Crab.PopSeconds;
        if (!Actor || D < 0.0f)
            continue;
        ++CrabsUp;
        if (!Crab.bPopped)
        {
            Crab.bPopped = true;
            Actor->SetActorHiddenInGame(false);
            PlayCueOrFallback(this, FName("ending_crab_pop"), FName("world_crab_step"));
        }
        // The pop takes 0.42 s, and U is its progress.
        const double U = std::clamp(D / 0.42, 0.0, 1.0);
        const double Hop = std::sin(6.5 * D + Crab.Phase);
        // Rise goes from 0 to 1 with an overshoot: it already reaches 1.0 at U 0.5, is about 1.11
        // at U 0.7 and settles back to 1. Z turns it into height, from 1.5 widths below up to the
        // ground.
        const double Rise = 0.25 * std::sin(3.14159265358979 * U) + 1.0 - (1.0 - U) * (1.0 - U);
        // The absolute value makes two hops of each sine wave, up to 0.45 widths high and growing
        // in with U. The roll below keeps the sign, so the crab leans to the other side on each
        // hop.
        const double Z = Crab.BaseZ + std::fabs(Hop) * W * 0.45 * U - 1.5 * W * (1.0 - Rise);
        Actor->SetActorLocationAndRotation(FVector(Crab.X, Crab.Y, Z), FRotator(0.0, Crab.Yaw, 9.0 * Hop));
    }
}

// Retried every tick until a change has started: a running transition or a flow that does not
// take the request must not leave the held player in the black.
void AMorvekEndingDirector::TryLeave()
{
    UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    if (Flow)
    {
        if (Flow->IsTransitioning())
            return;   // someone else's change; try again once it is over
        if (Flow->GetCurrentScene() == FName("Boss"))
            Flow->CompleteScene();
        else
            Flow->StartScene(NextScene);
        // A flow that took the request is in transition right after the call. If it is not, the
        // code falls through and opens the level itself.
        if (Flow->IsTransitioning())
        {
            bLeaveStarted = true;
            return;
        }
    }
    const FString Map = Flow ? Flow->MapPath : FString(DefaultMapPath);
    UE_LOG(LogMorvekEnding, Log, "The ending opens %s directly", NextScene.ToString().c_str());
    // Set before the level opens, so that the tick does not ask a second time.
    bLeaveStarted = true;
    UGameplayStatics::OpenLevel(this, FName(Map), true, Printf("Scene=%s", NextScene.ToString().c_str()));
}

void AMorvekEndingDirector::CloseUpView(FVector& Location, FRotator&, float& FOV)
{
    if (!bStarted)
        return;
    AMorvekPlayerCharacter* Player = FirstPlayer(GetWorld());
    // While the shift blend is above 0.05 the view passes through untouched, so the close-up does
    // not fight the change of view.
    if (!Player || !Player->Reality || Player->Reality->GetShiftBlend() > 0.05f)
        return;
    // K eases from 0 to 1 over the ramp: starting at 2 s with a ramp of 1 s it is 0.5 at 2.5 s.
    // The 0.1 floor avoids a division by zero. Location.Y and the rotation are left alone.
    const float K = FMath::SmoothStep(0.0f, 1.0f, (ClockSeconds - CloseUpFromSeconds) / std::max(CloseUpRampSeconds, 0.1f));
    const FVector PlayerAt = Player->GetActorLocation();
    const double TargetX = Boss.IsValid() ? Boss->GetActorLocation().X : PlayerAt.X;
    Location.X = FMath::Lerp(Location.X, TargetX, double(K));
    Location.Z = FMath::Lerp(Location.Z, PlayerAt.Z + CloseUpHeight, double(K));
    FOV = FMath::Lerp(FOV, CloseUpFOV, K);
}

// Turns T into the ribbon's own time. Each note before the break adds a jump that eases out over L
// and a change of pace; with L 0.5 and a lurch of 0.3, a quarter second after the note 0.225 has
// been added. Notes still ahead add nothing, so any T can be asked for in any order.
float AMorvekEndingDirector::GetRibbonClock(float T) const
{
    const float L = std::max(RibbonLurchSeconds, 0.1f);
    float Clock = T, Pace = 1.0f;
    for (size_t I = 0; I < NoteSeconds.size() && NoteSeconds[I] < BreakSeconds; ++I)
    {
        const float F = T - NoteSeconds[I];
        const float Lurch = EntryOr(RibbonNoteLurch, I, 0.3f * float(I + 1));
        const float NewPace = EntryOr(RibbonNotePace, I, Pace + 0.35f);
        const float Eased = 1.0f - std::clamp(F / L, 0.0f, 1.0f);
        Clock += Lurch * (1.0f - Eased * Eased) + (NewPace - Pace) * PaceGain(F, 0.3f);
        Pace = NewPace;
    }
    const float BreakEase = 1.0f - std::clamp((T - BreakSeconds) / (1.5f * L), 0.0f, 1.0f);
    // The pace changes are differences, so they add up to RibbonStayPace once this ramp, from 0.4
    // to 2 s after the break, is done.
    Clock += RibbonBreakLurch * (1.0f - BreakEase * BreakEase) + (RibbonStayPace - Pace) * PaceGain(T - BreakSeconds - 0.4f, 1.6f);
    // Takes away the staying pace and RibbonLeaveRewind on top, so the settled clock runs
    // backwards: 0.6 - (0.6 + 1.2) = -1.2.
    Clock -= (RibbonStayPace + RibbonLeaveRewind) * PaceGain(T - BlackSeconds - LineAfterBlackSeconds, 1.0f);
    return Clock;
}

void AMorvekEndingDirector::GetRibbonState(float T, float& OutIntensity, float& OutOpacity, float& OutWiggle) const
{
    OutIntensity = OutOpacity = OutWiggle = 0.0f;
    // The ribbon appears with the first note, or with the break if that comes first or there are
    // no notes.
    const float S = NoteSeconds.empty() ? BreakSeconds : std::min(NoteSeconds[0], BreakSeconds);
    if (!bStarted || T < S)
        return;

    float Intensity = 0.0f, Wiggle = 0.0f, Flash = 0.0f;
    float PreviousRest = 0.0f;
    // Each passed note overwrites the values, so the latest one rules and only PreviousRest
    // carries over. The early break relies on NoteSeconds being in ascending order.
    for (size_t I = 0; I < NoteSeconds.size(); ++I)
    {
        const float F = T - NoteSeconds[I];
        if (F < 0.0f || NoteSeconds[I] >= BreakSeconds)
            break;
        const float Fi = float(I);
        const float Dart = EntryOr(RibbonDartIn, I, 0.2f + 0.28f * Fi);
        const float Rest = EntryOr(RibbonRestIn, I, 0.1f + 0.18f * Fi);
        const float Vig = EntryOr(RibbonNoteWiggle, I, 0.35f + 0.4f * Fi);
        const float In = 1.0f - std::clamp(F / 0.16f, 0.0f, 1.0f);
        // Darts from the last rest to Dart within 0.16 s, then sinks to Rest between 0.24 and 0.8
        // s. By the fallbacks the first note peaks at 0.2 and rests at 0.1, the second at 0.48 and
        // 0.28.
        Intensity = PreviousRest + (Dart - PreviousRest) * (1.0f - In * In * In) - (Dart - Rest) * FMath::SmoothStep(0.0f, 1.0f, (F - 0.24f) / 0.56f);
        const float Q = FMath::SmoothStep(0.0f, 1.0f, (F - 0.2f) / 0.65f);
        const float H = std::clamp(F / 0.06f, 0.0f, 1.0f);
        // Rises in 0.06 s, then falls to 22 percent of the note's wiggle by 0.85 s.
        Wiggle = (1.0f - 0.78f * Q) * H * Vig;
        Flash = (1.0f - Q) * H;
        PreviousRest = Rest;
    }
    float Opacity = 0.5f * std::clamp(10.0f * (T - S), 0.0f, 1.0f) + 0.18f * Flash;

    const float B = T - BreakSeconds;
    if (B >= 0.0f)
    {
        const float In = 1.0f - std::clamp(2.0f * B, 0.0f, 1.0f);
        const float U = 1.0f - In * In * In;
        // W runs from 0.45 s after the break to black, or to 0.6 s after the break if black comes
        // sooner, so the span is about 0.15 s at the least.
        const float Span = std::max(std::max(BreakSeconds + 0.6f, BlackSeconds) - (BreakSeconds + 0.45f), 0.0001f);
        const float W = FMath::SmoothStep(0.0f, 1.0f, (T - (BreakSeconds + 0.45f)) / Span);
        // Within half a second U carries the intensity to 86 percent of RibbonBreakIn; W adds the
        // rest by black. The sine is a passing swell, 0.06 at its peak 0.65 s after the break.
        Intensity = Intensity + (RibbonBreakIn * (0.86f + 0.14f * W) - Intensity) * U
                    + 0.06f * std::sin(3.14159265f * std::clamp((B - 0.2f) / 0.9f, 0.0f, 1.0f));
        const float V = Opacity + (0.62f - Opacity) * U;
        // Opacity heads for 0.62 by U and is then closed to full by W.
        Opacity = V + (1.0f - V) * W;
        const float Burst = (1.0f - FMath::SmoothStep(0.0f, 1.0f, (B - 0.35f) / 1.55f)) * std::clamp(B / 0.08f, 0.0f, 1.0f)
                            * (RibbonBreakWiggle - RibbonStayWiggle);
        Wiggle = std::max(Burst + U * RibbonStayWiggle, (1.0f - U) * Wiggle);
    }

    const float X = T - BlackSeconds - LineAfterBlackSeconds;
    if (X >= 0.0f)
    {
        const float Ln = FMath::SmoothStep(0.0f, 1.0f, (X - 0.3f) / std::max(std::max(RibbonLeaveSeconds, 0.6f) - 0.3f, 0.0001f));
        // Falls toward 0.12 and drops to 0 at the end. The jump does not show, since the opacity
        // fades over the last quarter of Ln and is 0 by then.
        Intensity = Ln >= 1.0f ? 0.0f : Intensity + (0.12f - Intensity) * Ln;
        Opacity *= 1.0f - std::clamp(4.0f * (Ln - 0.75f), 0.0f, 1.0f);
        // A last shiver, up within 0.05 s and gone by 0.7 s, on top of the fading wiggle.
        Wiggle = 0.5f * (1.0f - std::clamp((X - 0.05f) / 0.65f, 0.0f, 1.0f)) * std::clamp(20.0f * X, 0.0f, 1.0f)
                 + (1.0f - 0.6f * Ln) * Wiggle;
    }
    OutIntensity = std::max(Intensity, 0.0f);
    OutOpacity = Opacity;
    OutWiggle = Wiggle;
}

// Lists the settings; running state such as ClockSeconds, Crabs and bStarted is not among them.
MORVEK_IMPLEMENT_CLASS(AMorvekEndingDirector, CLASS_None)
{
    MORVEK_PROPERTY(CrabsSeconds);
    MORVEK_PROPERTY(CrabGapSeconds);
    MORVEK_PROPERTY(CloseUpFromSeconds);
    MORVEK_PROPERTY(CloseUpRampSeconds);
    MORVEK_PROPERTY(PlateSeconds);
    MORVEK_PROPERTY(SilenceSeconds);
    MORVEK_PROPERTY(NoteSeconds);
    MORVEK_PROPERTY(BreakSeconds);
    MORVEK_PROPERTY(BlackSeconds);
    MORVEK_PROPERTY(LineAfterBlackSeconds);
    MORVEK_PROPERTY(LeaveSeconds);
    MORVEK_PROPERTY(RibbonDartIn);
    MORVEK_PROPERTY(RibbonRestIn);
    MORVEK_PROPERTY(RibbonNoteWiggle);
    MORVEK_PROPERTY(RibbonBreakIn);
    MORVEK_PROPERTY(RibbonBreakWiggle);
    MORVEK_PROPERTY(RibbonStayWiggle);
    MORVEK_PROPERTY(RibbonLeaveSeconds);
    MORVEK_PROPERTY(RibbonNoteLurch);
    MORVEK_PROPERTY(RibbonBreakLurch);
    MORVEK_PROPERTY(RibbonLurchSeconds);
    MORVEK_PROPERTY(RibbonNotePace);
    MORVEK_PROPERTY(RibbonStayPace);
    MORVEK_PROPERTY(RibbonLeaveRewind);
    MORVEK_PROPERTY(NextScene);
    MORVEK_PROPERTY(CrabCount);
    MORVEK_PROPERTY(CrabSlot);
    MORVEK_PROPERTY(CrabWidth);
    MORVEK_PROPERTY(CloseUpFOV);
    MORVEK_PROPERTY(CloseUpHeight);
    MORVEK_PROPERTY(CheerLightCandelas);
}
