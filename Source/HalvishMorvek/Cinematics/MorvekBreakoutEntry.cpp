/*
 * Runs the entry into a boss fight as a chain of phases: it waits for the player and boss, stages
 * one boss attack, cuts to it in slow motion, waits for the player's defence, and brings normal
 * time back. Tick counts in real seconds and calls one handler per frame, which may change the
 * phase for the next frame. StartMoment saves the player and boss settings it overrides, and
 * Finish puts them back, so each way out has to pass through Finish. The time to the next hit,
 * read from the boss, drives the cut, the time dilation and the boss's position. After Finish the
 * actor lives on for a while to complete the fog and colour changes.
 */
#include "Cinematics/MorvekBreakoutEntry.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossFightSubsystem.h"
#include "Cinematics/MorvekBreakoutEntryOverlay.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Overlays/MorvekDissolve.h"
#include "Overlays/MorvekDreamShift.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekDreamSprite.h"
#include "Scenes/MorvekGameViewport.h"
#include "UI/MorvekUIDirector.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/GameplayStatics.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Core/Math/MathUtility.h"

#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekBreakoutEntry);

namespace
{
const FName BossMusicLoop("music_boss_p1_loop");


// The two states in which a blow can still be on its way; in other states the handlers treat the
// attack as over.
bool IsAttacking(const AMorvekBoss& Boss)
{
    return Boss.State == EBossState::Windup || Boss.State == EBossState::Active;
}
}

AMorvekBreakoutEntry::AMorvekBreakoutEntry()
{
    PrimaryActorTick.bCanEverTick = true;
}

void AMorvekBreakoutEntry::BeginPlay()
{
    Super::BeginPlay();
    if (FMorvekGameViewport::Exists())
    {
        Overlay = std::make_shared<SMorvekBreakoutEntryOverlay>(this);
        // The overlay needs a game viewport; the phases run the same without one.
        FMorvekGameViewport::AddOverlay(Overlay, OverlayZOrder);
    }
    UMorvekDissolve::Cover(this, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
}

void AMorvekBreakoutEntry::EndPlay(const EEndPlayReason::Type Reason)
{
    if (Phase != EMorvekBreakoutEntryPhase::Done)
    {
        // Set before Finish, which would otherwise give a new life span to an actor that is
        // already leaving play.
        bEndingPlay = true;
        Finish();
    }
    // The cover lives on the game instance: left up, it would lie over the next scene.
    if (bCoverUp)
    {
        bCoverUp = false;
        UMorvekDissolve::Stop(this);
    }
    // Switches the camera overrides off only if this actor has them on, so the grading does not
    // outlive it.
    if (bColourOverride)
        if (AMorvekPlayerCharacter* Hero = Player.Get(); Hero && Hero->Camera)
        {
            Hero->Camera->PostProcessSettings.bOverride_ColorSaturation = false;
            Hero->Camera->PostProcessSettings.bOverride_ColorContrast = false;
        }
    bColourOverride = false;
    StopBlackFog();
    if (Overlay && FMorvekGameViewport::Exists())
        FMorvekGameViewport::RemoveOverlay(Overlay);
    Overlay.reset();
    Super::EndPlay(Reason);
}

void AMorvekBreakoutEntry::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Dividing by the dilation gives real seconds, so phase lengths and the timeout do not stretch
    // in slow motion: 0.0008 s at a dilation of 0.05 counts as 0.016 s. A long frame counts as at
    // most 0.1 s.
    const float RealDt = std::min(DeltaSeconds / std::max(GetActorTimeDilation(), 0.0001f), 0.1f);
    if (Phase == EMorvekBreakoutEntryPhase::Done)
    {
        ElapsedSeconds += RealDt;
        // The seconds since the cut and the blow go on counting: the fog and colour still follow them.
        if (SecondsSinceCut >= 0.0f)
            SecondsSinceCut += RealDt;
        if (AftermathClock >= 0.0f)
            AftermathClock += RealDt;
        UpdateColourReturn(RealDt);
        UpdateFog(RealDt);
        return;
    }
    ++TickCount;
    ElapsedSeconds += RealDt;
    PhaseSeconds += RealDt;
    if (SecondsSinceCut >= 0.0f)
        SecondsSinceCut += RealDt;
    if (AftermathClock >= 0.0f)
        AftermathClock += RealDt;
    UpdateColourReturn(RealDt);
    // Set again on each tick until Finish clears it. The Done branch above returns earlier, so the
    // HUD is not hidden again afterwards.
    if (AMorvekUIDirector* UI = AMorvekUIDirector::Get(this))
        UI->bHudSuppressed = true;

    UWorld* World = GetWorld();
    // Looked up on each tick until found, since the player and the boss may appear later than this
    // actor.
    if (!Player.IsValid() && World)
        if (APlayerController* Controller = World->GetFirstPlayerController<APlayerController>())
            Player = Cast<AMorvekPlayerCharacter>(Controller->GetPawn());
    if (!Boss.IsValid() && World)
        for (TActorIterator<AMorvekBoss> It(World); It; ++It)
            if (!It->bHarmless && It->HasActorBegunPlay())
            {
                Boss = *It;
                break;
            }

    // Checked ahead of the tests for a player and a boss, so the scene still ends if either never
    // turns up or goes away.
    if (ElapsedSeconds > TimeoutSeconds)
    {
        UE_LOG(LogMorvekBreakoutEntry, Log, "Breakout entry timed out after %.1f s", ElapsedSeconds);
        Finish();
        return;
    }
    AMorvekPlayerCharacter* Hero = Player.Get();
    if (!Hero)
        return;
    if (Hero->IsDead())
    {
        Finish();
        return;
    }
    // From here on both are valid for this tick, which lets the handlers use Boss and Player
    // directly.
    if (!Boss.IsValid())
        return;

    switch (Phase)
    {
    case EMorvekBreakoutEntryPhase::Waiting: TickWaiting(); break;
    case EMorvekBreakoutEntryPhase::Windup: TickWindup(); break;
    case EMorvekBreakoutEntryPhase::Check: TickCheck(); break;
    case EMorvekBreakoutEntryPhase::Aftermath: TickAftermath(); break;
    case EMorvekBreakoutEntryPhase::Flatten: TickFlatten(); break;
    default: break;
    }
    UpdateFog(RealDt);
}

void AMorvekBreakoutEntry::TickWaiting()
{
    const UMorvekBossFightSubsystem* Fight = UMorvekBossFightSubsystem::Get(this);
    // Waits until the fight subsystem has the same boss. A missing subsystem does not block the
    // start, nor does one that still differs after one second.
    const bool bReady = !Fight || Fight->Boss.Get() == Boss.Get() || ElapsedSeconds > 1.0f;
    if (TickCount < 3 || !bReady)
        return;
    // FailedStarts counts both refused attacks and wind-ups that ended without a cut, so neither
    // can loop for ever; beyond 240 the entry gives up.
    if (StartMoment())
    {
        Phase = EMorvekBreakoutEntryPhase::Windup;
        PhaseSeconds = 0.0f;
    }
    else if (FailedStarts > 240)
        Finish();
}

void AMorvekBreakoutEntry::TickWindup()
{
    HoldIn3D();
    PlaceBoss();
    AimAtBoss();
    // A negative value means that no hit is coming. With a cut lead of 0.5 and an approach of 0.2,
    // time slows from 0.7 s before the hit and the cut comes at 0.5 s. The cut is tested first
    // because its range lies inside the slowed one.
    const float S = GetSecondsToImpact();
    if (S >= 0.0f && S <= CutLeadSeconds)
        Cut();
    else if (S >= 0.0f && S <= CutLeadSeconds + ApproachSeconds)
        SetTimeDilation(std::clamp(ApproachTimeDilation, 0.05f, 1.0f));
    else if (!IsAttacking(*Boss) || S < 0.0f)
    {
        // The attack ended or lost its hit before the cut, so time goes back to normal and
        // TickWaiting starts another one.
        Phase = EMorvekBreakoutEntryPhase::Waiting;
        SetTimeDilation(1.0f);
        ++FailedStarts;
    }
}

// Sets the slow motion between the cut and the blow, then watches for the player's defence or the
// end of the attack.
void AMorvekBreakoutEntry::TickCheck()
{
    float V;
    const float Check = CheckTimeDilation * CheckDilationScale;
    if (!bFogActive)
        V = SecondsSinceCut < CutFreezeSeconds ? CutTimeDilation : Check;
    else
    {
        const float P = std::min(PromptLeadSeconds, CutLeadSeconds);
        const float S = GetSecondsToImpact();
        // W goes from 0 to 1 over the last 0.06 s before the prompt point, which moves the
        // dilation from FarTimeDilation to Check without a step. With P = 0.2 and S = 0.23 it is
        // halfway.
        const float W = S < 0.0f ? 1.0f : 1.0f - FMath::SmoothStep(0.0f, 1.0f, (S - P) / 0.06f);
        V = FarTimeDilation + (Check - FarTimeDilation) * W;
        // In the fog the player is held until the prompt point, and the flag makes the release
        // happen once. The holder is compared first so that a hold taken by another object is left
        // alone.
        if (!bHoldReleased && (S < 0.0f || S <= P))
        {
            bHoldReleased = true;
            if (AMorvekPlayerCharacter* Hero = Player.Get(); Hero && Hero->GetHolder() == this)
                Hero->SetHolder(nullptr);
        }
    }
    SetTimeDilation(std::clamp(V, 0.001f, 1.0f));
    HoldIn3D();
    PlaceBoss();
    AimAtBoss();

    const UCombatComponent* Combat = Player.IsValid() ? Player->Combat.Get() : nullptr;
    // An outcome counts only if it is later than the start of this moment; an older one would end
    // the check at once.
    if (Combat && Combat->LastOutcomeTime > MomentStartTime && Combat->LastOutcome != EDefenseOutcome::None)
        ResolveOutcome(Combat->LastOutcome);
    else if (!IsAttacking(*Boss) && PhaseSeconds > 0.3f)
    {
        Phase = EMorvekBreakoutEntryPhase::Aftermath;
        Outcome = EDefenseOutcome::Evaded;
        PhaseSeconds = 0.0f;
        AftermathClock = 0.0f;
    }
}

void AMorvekBreakoutEntry::TickAftermath()
{
    const float F = std::clamp(CheckTimeDilation, 0.001f, 1.0f);
    // Time stays slow for 0.12 s and is back to normal at 0.5 s. Starting from a dilation of 0.2,
    // it is 0.6 at 0.31 s.
    SetTimeDilation(F + (1.0f - F) * FMath::SmoothStep(0.0f, 1.0f, (PhaseSeconds - 0.12f) / 0.38f));
    // The staged camera shot lets go from 0.3 s on and has no weight left when the phase ends.
    ShotWeight = 1.0f - FMath::SmoothStep(0.0f, 1.0f, (PhaseSeconds - 0.3f) / std::max(AftermathSeconds - 0.3f, 0.0001f));
    if (PhaseSeconds < AftermathSeconds)
        return;
    SetTimeDilation(1.0f);
    ShotWeight = 0.0f;
    // Two endings: with a hold time the boss stays in 3D until that world time and the entry is
    // over; without one, the Flatten phase takes the player back to the side view first.
    if (HoldIn3DSeconds > 0.0f)
    {
        if (const UWorld* World = GetWorld())
            Boss->KeepIn3DUntil = float(World->GetTimeSeconds()) + HoldIn3DSeconds;
        Finish();
        return;
    }
    Phase = EMorvekBreakoutEntryPhase::Flatten;
    PhaseSeconds = 0.0f;
    UMorvekDreamShift::PlayShift(this, 1.0f, true, true);
}

void AMorvekBreakoutEntry::TickFlatten()
{
    URealityComponent* Reality = Player->Reality;
    if (!Reality)
    {
        Finish();
        return;
    }
    // The request is made again on each tick while no shift is running, so one that was not taken
    // up is repeated. Finish waits until the shift has ended.
    if (Reality->Mode != ERealityMode::Side2D && !Reality->bShifting)
        Reality->RequestShift(ERealityMode::Side2D);
    else if (Reality->Mode == ERealityMode::Side2D && !Reality->bShifting)
        Finish();
}

void AMorvekBreakoutEntry::HoldIn3D()
{
    URealityComponent* Reality = Player.IsValid() ? Player->Reality.Get() : nullptr;
    if (!Reality)
        return;
    Reality->bThirdPerson = true;
    // A shift in progress counts as not being in 3D yet, so it is replaced by an immediate change
    // of mode.
    if (!(Reality->Mode == ERealityMode::FirstPerson3D && !Reality->bShifting))
        Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
}

void AMorvekBreakoutEntry::SetTimeDilation(float Value)
{
    UGameplayStatics::SetGlobalTimeDilation(this, Value);
}

bool AMorvekBreakoutEntry::StartMoment()
{
    AMorvekPlayerCharacter* Hero = Player.Get();
    AMorvekBoss* Target = Boss.Get();
    if (!Hero || !Target)
        return false;
    // Runs once, although StartMoment may be called many times. A second pass would save this
    // scene's own overrides as the settings to restore.
    if (!bSetupDone)
    {
        bSetupDone = true;
        Hero->SetMoveInput(FVector2D(0.0, 0.0));
        Hero->ReleaseParry();
        Hero->SetHolder(this);
        bSavedManualCut = Hero->bManualCutEnabled;
        Hero->bManualCutEnabled = false;

        const FVector BossAt = Target->GetActorLocation();
        // The player is put on the negative X side of the boss, at the boss's Y and the player's
        // own height. The aim and the dash direction below are taken from this new place.
        Hero->PlaceAt(FVector(BossAt.X - StandDistance, BossAt.Y, Hero->GetActorLocation().Z), 1.0f);
        if (URealityComponent* Reality = Hero->Reality)
        {
            bSavedThirdPerson = Reality->bThirdPerson;
            Reality->bThirdPerson = true;
            Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
        }
        AimAtBoss();
        if (URealityComponent* Reality = Hero->Reality)
        {
            Reality->ViewOverride.BindUObject(this, &AMorvekBreakoutEntry::ModifyView);
            bCameraModifierBound = true;
        }
        ShotWeight = 1.0f;

        bSavedAutoAttack = Target->bAutoAttack;
        bSavedChasePlayer = Target->bChasePlayer;
        bSavedHopAround = Target->bHopAround;
        bSavedForceReality = Target->bForceReality;
        // With its own behaviour switched off the boss stays where PlaceBoss puts it, and its
        // attacks come from the calls below.
        Target->bAutoAttack = Target->bChasePlayer = Target->bHopAround = Target->bForceReality = false;

        BossStartLocation = BossAt;
        FVector D = BossAt - Hero->GetActorLocation();
        D.Z = 0.0;
        // The flat direction from player to boss. If they stand on the same spot it is zero, so
        // the far point equals the start point and the boss does not travel.
        D = D.SizeSquared2D() < 1e-8 ? FVector::ZeroVector : D.GetSafeNormal2D();
        // The far point lies behind the boss as seen by the player: a stand distance of 300 and a
        // dash of 1200 put it 1500 away.
        BossFarLocation = BossStartLocation + D * double(DashLength);

        SetBossMusicLevel(0.0f, 0.0f);
        StartBlackFog();
    }

    // The fallbacks are tried in order until the boss accepts one. A refusal leaves the setup in
    // place for the next try.
    bool bAccepted = Target->StartAttackByID(EntryAttackID);
    for (size_t I = 0; !bAccepted && I < FallbackAttackIDs.size(); ++I)
        bAccepted = Target->StartAttackByID(FallbackAttackIDs[I]);
    if (!bAccepted)
    {
        ++FailedStarts;
        return false;
    }
    MomentStartTime = GetWorld() ? float(GetWorld()->GetTimeSeconds()) : 0.0f;
    const int32 Next = Target->GetNextHitIndex();
    // Kept at 0.05 or more, because PlaceBoss divides by it and does nothing while it is zero or
    // less.
    LeadSeconds = std::max(Next >= 0 ? Target->GetSecondsToHit(Next) : -1.0f, 0.05f);
    // Moves the boss to the far point at once instead of a frame later.
    PlaceBoss();
    return true;
}

void AMorvekBreakoutEntry::PlaceBoss()
{
    AMorvekBoss* Target = Boss.Get();
    if (!Target || LeadSeconds <= 0.0f)
        return;
    float Share;
    if (bFogActive)
    {
        // N and F are the nearest and farthest distances from the shot, counted from ShotBack
        // behind the player.
        const double N = std::max(double(ShotBack + StandDistance), 100.0);
        const double F = N + DashLength;
        const double P = GetRealTimeProgress();
        // Blending by powers shrinks the distance by the same ratio in equal spans of real time,
        // so the boss seems to grow at an even pace. From 2000 to 500, halfway gives 1000, and
        // with a dash of 1500 that is a Share of 0.67.
        const double Distance = std::pow(F, 1.0 - P) * std::pow(N, P);
        Share = float(std::clamp(1.0 - (Distance - N) / std::max(double(DashLength), 1.0), 0.0, 1.0));
    }
    else
    {
        const float S = GetSecondsToImpact();
        const float Base = S >= 0.0f ? std::clamp(1.0f - S / LeadSeconds, 0.0f, 1.0f) : 1.0f;
        // The exponent holds the boss back early on: half of the lead time gives a Share of 0.41.
        // With no hit left, Base is 1 and the boss stands at its start location.
        Share = std::pow(Base, 1.3f);
    }
    const FVector At = BossFarLocation + (BossStartLocation - BossFarLocation) * double(Share);
    // Only X and Y are set, so the boss keeps the height it has.
    Target->SetActorLocation(FVector(At.X, At.Y, Target->GetActorLocation().Z));
}

void AMorvekBreakoutEntry::AimAtBoss()
{
    AMorvekPlayerCharacter* Hero = Player.Get();
    AMorvekBoss* Target = Boss.Get();
    APlayerController* Controller = Hero ? Cast<APlayerController>(Hero->GetController()) : nullptr;
    if (!Controller || !Target)
        return;
    const FVector To = Target->GetActorLocation() - Hero->GetActorLocation();
    // The pitch is fixed and the yaw follows the boss. Called on each tick of the wind-up and the
    // check, this overrides the player's own look input.
    Controller->SetControlRotation(FRotator(8.0, To.Rotation().Yaw, 0.0));
}

void AMorvekBreakoutEntry::Cut()
{
    Phase = EMorvekBreakoutEntryPhase::Check;
    PhaseSeconds = 0.0f;
    SecondsSinceCut = 0.0f;
    const float S = GetSecondsToImpact();
    // Makes up for a cut that came late. With a lead of 0.5 and 0.4 s left the scale is 0.8, and
    // 0.4 s at 0.8 of the speed lasts as long in real time as 0.5 s would have.
    CheckDilationScale = S > 0.0f ? std::clamp(S / std::max(CutLeadSeconds, 0.01f), 0.2f, 1.0f) : 1.0f;

    float MusicFade;
    // With the fog active the player stays held and the cover is left alone here; TickCheck lets
    // go at the prompt point.
    if (bFogActive)
    {
        SetTimeDilation(std::clamp(FarTimeDilation, 0.001f, 1.0f));
        MusicFade = 0.6f;
    }
    else
    {
        bHoldReleased = true;
        if (AMorvekPlayerCharacter* Hero = Player.Get(); Hero && Hero->GetHolder() == this)
            Hero->SetHolder(nullptr);
        SetTimeDilation(std::clamp(CutTimeDilation, 0.001f, 1.0f));
        // SlashOrigin is the fallback. A cue position on screen replaces it as a share of the
        // viewport, kept away from the borders: 1800 of 1920 is 0.94 and becomes 0.8.
        SlashScreenPoint = SlashOrigin;
        FVector2D Cue;
        const FVector2D Size = ViewportSize();
        if (GetCueScreenPosition(Cue) && Size.X > 1.0 && Size.Y > 1.0)
            SlashScreenPoint = FVector2D(std::clamp(Cue.X / Size.X, 0.2, 0.8), std::clamp(Cue.Y / Size.Y, 0.2, 0.75));
        if (UMorvekDissolve* Dissolve = UMorvekDissolve::Get(this))
        {
            // The colours belong to the shared dissolve object, so they are saved before being
            // replaced, and Finish puts them back.
            if (!bDissolveColoursSaved)
            {
                SavedDissolveColours[0] = Dissolve->FogColor;
                SavedDissolveColours[1] = Dissolve->FogColorB;
                bDissolveColoursSaved = true;
            }
            Dissolve->FogColor = FLinearColor(0.62f, 0.62f, 0.66f, 1.0f);
            Dissolve->FogColorB = FLinearColor(0.82f, 0.82f, 0.85f, 1.0f);
        }
        UMorvekDissolve::Play(this, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), DissolveSeconds, SlashScreenPoint, SlashDirection,
                              uint8(EMorvekDissolveStyle::BreakFog));
        bCoverUp = false;   // the slash dissolve has taken the cover over
        MusicFade = 0.12f;
    }
    UMorvekDreamShift::PlayShift(this, 1.0f, false, true);
    SetBossMusicLevel(1.0f, MusicFade);
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
    {
        Audio->PlayCue(this, FName("boss_dash"));
        Audio->PlayCue(this, FName("breakout_fog_part"));
    }
}

void AMorvekBreakoutEntry::ResolveOutcome(EDefenseOutcome InOutcome)
{
    Outcome = InOutcome;
    Phase = EMorvekBreakoutEntryPhase::Aftermath;
    PhaseSeconds = 0.0f;
    AftermathClock = 0.0f;
    // The line follows a successful defence; the other outcomes pass without it.
    if (InOutcome == EDefenseOutcome::Perfect || InOutcome == EDefenseOutcome::Guarded)
        if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
            Dialogue->PlayLine(this, AfterLineId, true);
}

void AMorvekBreakoutEntry::Finish()
{
    // Makes a second call harmless, such as one from EndPlay after a normal end.
    if (Phase == EMorvekBreakoutEntryPhase::Done)
        return;
    if (bDissolveColoursSaved)
    {
        if (UMorvekDissolve* Dissolve = UMorvekDissolve::Get(this))
        {
            Dissolve->FogColor = SavedDissolveColours[0];
            Dissolve->FogColorB = SavedDissolveColours[1];
        }
        bDissolveColoursSaved = false;
    }
    // Before the cut nothing has taken the black cover away, so it is removed here. In later
    // phases a running dissolve is left to play out.
    if (Phase == EMorvekBreakoutEntryPhase::Waiting || Phase == EMorvekBreakoutEntryPhase::Windup)
    {
        UMorvekDissolve::Stop(this);
        bCoverUp = false;
    }
    // Kept for the log line below, since Phase is about to be overwritten.
    const EMorvekBreakoutEntryPhase Was = Phase;
    Phase = EMorvekBreakoutEntryPhase::Done;
    SetTimeDilation(1.0f);
    ShotWeight = 0.0f;

    if (AMorvekPlayerCharacter* Hero = Player.Get())
    {
        if (bCameraModifierBound && Hero->Reality)
        {
            // Unbinds only its own binding, so a view override set by another object since then
            // survives.
            if (Hero->Reality->ViewOverride.IsBoundToObject(this))
                Hero->Reality->ViewOverride.Unbind();
            bCameraModifierBound = false;
        }
        // The saved values exist only once the setup in StartMoment has run; without this test,
        // defaults would be written over the player's settings.
        if (bSetupDone)
        {
            if (Hero->Reality)
                Hero->Reality->bThirdPerson = bSavedThirdPerson;
            Hero->bManualCutEnabled = bSavedManualCut;
        }
        if (Hero->GetHolder() == this)
            Hero->SetHolder(nullptr);
    }
    if (AMorvekBoss* Target = Boss.Get(); Target && bSetupDone)
    {
        Target->bAutoAttack = bSavedAutoAttack;
        Target->bChasePlayer = bSavedChasePlayer;
        Target->bHopAround = bSavedHopAround;
        Target->bForceReality = bSavedForceReality;
    }
    if (AMorvekUIDirector* UI = AMorvekUIDirector::Get(this))
        UI->bHudSuppressed = false;
    SetBossMusicLevel(1.0f, 0.3f);
    UE_LOG(LogMorvekBreakoutEntry, Log, "Breakout entry finished: %s, %s", EnumToString(Was).c_str(),
           EnumToString(Outcome).c_str());
    // The actor stays alive to go on ticking the colour and fog. With 2 s for the colour and 3 s
    // for the fog that is 6.5 s; without fog it is 2 s.
    if (!bEndingPlay)
        SetLifeSpan(bFogActive ? std::max(ColorReturnSeconds + FogClearSeconds + 1.5f, 2.0f) : 2.0f);
}

void AMorvekBreakoutEntry::SetBossMusicLevel(float Level, float FadeSeconds)
{
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->SetLoopLevel(BossMusicLoop, Level, FadeSeconds);
}

// Returns -1 both without a boss and without a hit to come. Callers must test the sign before
// comparing with a lead time.
float AMorvekBreakoutEntry::GetSecondsToImpact() const
{
    const AMorvekBoss* Target = Boss.Get();
    if (!Target)
        return -1.0f;
    const int32 Next = Target->GetNextHitIndex();
    return Next >= 0 ? Target->GetSecondsToHit(Next) : -1.0f;
}

// Share of game time covered between the cut and the blow: 0 before the cut and 1 once the blow is
// resolved. With a lead of 0.5 and 0.2 s left it is 0.6.
float AMorvekBreakoutEntry::GetApproachProgress() const
{
    if (SecondsSinceCut < 0.0f)
        return 0.0f;
    if (AftermathClock >= 0.0f || Phase == EMorvekBreakoutEntryPhase::Done)
        return 1.0f;
    const float S = GetSecondsToImpact();
    if (S < 0.0f)
        return 1.0f;
    const float Lead = std::max(std::min(LeadSeconds, CutLeadSeconds), 0.01f);
    return std::clamp(1.0f - S / Lead, 0.0f, 1.0f);
}

// Turns the game-time share into a share of real time, taking the stretch before the prompt point
// at FarTimeDilation and the rest at the check dilation. With L = 0.5, P = 0.1 and dilations of
// 0.4 and 0.1, both stretches last 1 s, so a game share of 0.8 is 0.5 in real time and 0.9 is
// 0.75.
float AMorvekBreakoutEntry::GetRealTimeProgress() const
{
    const float A = GetApproachProgress();
    const float L = std::max(std::min(LeadSeconds, CutLeadSeconds), 0.01f);
    const float P = std::max(std::min(PromptLeadSeconds, L), 0.0f);
    const float F = 1.0f - P / L;
    const float G = P / std::max(CheckTimeDilation * CheckDilationScale, 0.001f);
    const float E = (L - P) / std::max(FarTimeDilation, 0.001f);
    const float T = std::max(G + E, 0.001f);
    if (A > F)
        return (E + (A - F) / std::max(P / L, 0.0001f) * G) / T;
    // Here F above 0 guards the division. F is 0 when the prompt lead fills the whole approach,
    // and a share of 0 then falls through to the return below.
    if (F > 0.0f)
        return (A / F * E) / T;
    return 0.0f;
}

float AMorvekBreakoutEntry::GetBossDistance2D() const
{
    const AMorvekBoss* Target = Boss.Get();
    // Before a moment has set the lead time, BossStartLocation means nothing yet, so the distance
    // is reported as 0.
    if (!Target || LeadSeconds <= 0.0f)
        return 0.0f;
    return float(FVector::Dist2D(Target->GetActorLocation(), BossStartLocation));
}

float AMorvekBreakoutEntry::GetPerfectParryWindow() const
{
    const AMorvekPlayerCharacter* Hero = Player.Get();
    return Hero && Hero->Combat ? Hero->Combat->PerfectParryWindowSeconds : 0.13f;
}

FVector2D AMorvekBreakoutEntry::ViewportSize() const
{
    const FIntPoint Size = FMorvekGameViewport::GetSize();
    // The fallback size keeps callers from dividing by zero when there is no usable viewport.
    return Size.X > 0 && Size.Y > 0 ? FVector2D(Size.X, Size.Y) : FVector2D(1920.0, 1080.0);
}

MORVEK_IMPLEMENT_CLASS(AMorvekBreakoutEntry, CLASS_None)
{
    // Some of these values are limited where they are used: the time dilations are held to at most
    // 1 when set, and a PromptLeadSeconds above CutLeadSeconds acts as CutLeadSeconds.
    MORVEK_PROPERTY(EntryAttackID);
    MORVEK_PROPERTY(FallbackAttackIDs);
    MORVEK_PROPERTY(StandDistance);
    MORVEK_PROPERTY(DashLength);
    MORVEK_PROPERTY(CutLeadSeconds);
    MORVEK_PROPERTY(FarTimeDilation);
    MORVEK_PROPERTY(PromptLeadSeconds);
    MORVEK_PROPERTY(FogWallStartCm);
    MORVEK_PROPERTY(FogWallEndCm);
    MORVEK_PROPERTY(FogWallSoftCm);
    MORVEK_PROPERTY(CrackStartCm);
    MORVEK_PROPERTY(CrackEndCm);
    MORVEK_PROPERTY(FogGlow);
    MORVEK_PROPERTY(FogAloneSeconds);
    MORVEK_PROPERTY(FogClearSeconds);
    MORVEK_PROPERTY(ApproachSeconds);
    MORVEK_PROPERTY(ApproachTimeDilation);
    MORVEK_PROPERTY(CheckTimeDilation);
    MORVEK_PROPERTY(CutTimeDilation);
    MORVEK_PROPERTY(CutFreezeSeconds);
    MORVEK_PROPERTY(SlashSeconds);
    MORVEK_PROPERTY(DissolveSeconds);
    MORVEK_PROPERTY(RevealSaturation);
    MORVEK_PROPERTY(ColorReturnSeconds);
    MORVEK_PROPERTY(ColourReachAtBlowCm);
    MORVEK_PROPERTY(CueLeadSeconds);
    MORVEK_PROPERTY(CueMagnify);
    MORVEK_PROPERTY(AxeShowScale);
    MORVEK_PROPERTY(AxeShowAheadCm);
    MORVEK_PROPERTY(SlashOrigin);
    MORVEK_PROPERTY(SlashDirection);
    MORVEK_PROPERTY(AftermathSeconds);
    MORVEK_PROPERTY(HoldIn3DSeconds);
    MORVEK_PROPERTY(AfterLineId);
    MORVEK_PROPERTY(TimeoutSeconds);
    MORVEK_PROPERTY(ShotBack);
    MORVEK_PROPERTY(ShotSide);
    MORVEK_PROPERTY(ShotHeight);
    MORVEK_PROPERTY(ShotLookUp);
    MORVEK_PROPERTY(ShotFOV);
    MORVEK_PROPERTY(FogMaterial);
    MORVEK_PROPERTY(CueGlint);
}
