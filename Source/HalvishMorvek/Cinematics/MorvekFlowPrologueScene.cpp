/*
 * Runs the prologue as a chain of phases: the boss speaks, the hero answers, one boss attack is
 * started, and time slows around the blow. BuildScene strips the boss of its own behaviour and
 * picks the first phase; Tick then binds the player and lets UpdatePhases hold back the exchange
 * until the talk is over. HoldTime is the point of no return: from then on Tick runs only the
 * wound check and TickHeld, which counts real seconds and starts the closing transition. The
 * transition's callback loads the next scene. A death on the way sets bRescued, which Tick turns
 * into the same hold.
 */
#include "Cinematics/MorvekFlowPrologueScene.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekBoss.h"
#include "Cinematics/MorvekAssemble.h"
#include "Cinematics/MorvekFlowPrologueOverlay.h"
#include "Dialogue/MorvekDialogueLine.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"

#include "Core/Math/MathUtility.h"
#include "Core/Strings.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/GameplayStatics.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Input/Keys.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekPrologue);

namespace
{
constexpr const char* DefaultMapPath = "/Game/MorvekDemo/Maps/M_Graybox";
// LoopFades is matched to this list by index, and Tick starts exactly three, so all three places
// must change together.
const FName Loops[] = {FName("world_storm_sea_loop"), FName("world_wind_loop"), FName("music_boss_p1_loop")};
const float LoopFades[] = {0.6f, 0.6f, 0.8f};

bool AnyPressed(const APlayerController& Controller, std::initializer_list<FKey> Keys)
{
    for (const FKey& Key : Keys)
        if (Controller.WasInputKeyJustPressed(Key))
            return true;
    return false;
}
}

AMorvekFlowPrologueScene::AMorvekFlowPrologueScene()
{
    PrimaryActorTick.bCanEverTick = true;
    SpeechLineIds = {FName("Prologue.Speech1"), FName("Prologue.Speech2"), FName("Prologue.Speech3"),
                     FName("Prologue.Speech4"), FName("Prologue.Speech5")};
    // Same order as AnswerTexts, since ChooseAnswer uses one index for both. The last entry is
    // also the one taken when time runs out.
    AnswerLineIds = {FName("Prologue.AnswerEnd"), FName("Prologue.AnswerGo"), FName("Prologue.AnswerQuiet")};
}

FTransform AMorvekFlowPrologueScene::BuildScene()
{
    const FTransform ArenaStart = Super::BuildScene();
    if (UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this))
    {
        // A death here becomes a rescue, so the death screen must not step in.
        Flow->SetDeathScreenEnabled(false);
        Flow->CarriedHealth = -1.0f;
    }
    // Only the height comes from the arena's own start; X is the prologue's and Y is the middle
    // line.
    const FVector Start(PlayerStartX, 0.0, ArenaStart.GetLocation().Z);
    const bool bHasSpeech = bSpeech && !SpeechLineIds.empty();
    if (AMorvekBoss* BossActor = Boss)
    {
        // With chasing, hopping, phases and automatic attacks off, the boss waits for Tick to
        // start DashAttackID.
        BossActor->AttackIDs = BossAttackIDs;
        BossActor->bUsePhaseDirector = false;
        BossActor->bFalseVictoryEnding = false;
        BossActor->bChasePlayer = false;
        BossActor->bAutoAttack = false;
        BossActor->bHopAround = false;
        FVector At = BossActor->GetActorLocation();
        At.X = PlayerStartX + StartDistanceFromBoss;
        BossActor->SetActorLocation(At);
        bSpeechTurn = bHasSpeech && TurnAtLine > 0;
        // The boss stands at higher X than the hero, so yaw 180 faces him and yaw 0 turns its
        // back. It begins turned away only when there is a speech and TurnAtLine is above 0.
        BossActor->SetActorRotation(FRotator(0.0, bSpeechTurn ? 0.0 : 180.0, 0.0));
    }
    // Without a speech the choice is skipped as well, and the exchange starts its clock from the
    // beginning.
    Phase = bHasSpeech ? EMorvekProloguePhase::Speech : EMorvekProloguePhase::Exchange;
    return FTransform(FQuat::Identity, Start);
}

void AMorvekFlowPrologueScene::BeginPlay()
{
    Super::BeginPlay();
    // Without a viewport the scene still runs, just with no overlay.
    if (FMorvekGameViewport::Exists())
    {
        Overlay = std::make_shared<SMorvekFlowPrologueOverlay>(this);
        FMorvekGameViewport::AddOverlay(Overlay, OverlayZOrder);
    }
}

void AMorvekFlowPrologueScene::EndPlay(const EEndPlayReason::Type Reason)
{
    if (Overlay && FMorvekGameViewport::Exists())
        FMorvekGameViewport::RemoveOverlay(Overlay);
    Overlay.reset();
    // Puts game speed back to normal if this scene was holding time when it ended.
    if (bTimeHeld && GetWorld())
        UGameplayStatics::SetGlobalTimeDilation(this, 1.0f);
    Super::EndPlay(Reason);
}

FName AMorvekFlowPrologueScene::GetPhaseName() const
{
    return FName(EnumToString(Phase));
}

float AMorvekFlowPrologueScene::GetChoiceTimeLeft() const
{
    if (Phase != EMorvekProloguePhase::Choice)
        return 0.0f;
    // The share of answer time left: with 8 s to answer, 2 s in gives 0.75.
    return 1.0f - FMath::Clamp(PhaseClock / std::max(AnswerSeconds, 0.1f), 0.0f, 1.0f);
}

float AMorvekFlowPrologueScene::GetChoicePanelAlpha() const
{
    if (Phase == EMorvekProloguePhase::Choice)
        return FMath::SmoothStep(0.0f, 1.0f, PhaseClock / 0.35f);
    if (Phase == EMorvekProloguePhase::Answer)
        return 1.0f - FMath::SmoothStep(0.0f, 1.0f, (PhaseClock - 0.5f) / 0.35f);
    return 0.0f;
}

// Runs once for each player actor, because Tick compares BoundPlayer first; a new actor would
// restart the exchange clock and get the starting damage.
void AMorvekFlowPrologueScene::BindPlayer(AMorvekPlayerCharacter* Player)
{
    BoundPlayer = Player;
    ExchangeClock = 0.0f;
    // Lets Tick ignore a hit that was recorded before this player was bound.
    BindTime = float(UGameplayStatics::GetTimeSeconds(this));
    Player->bManualCutEnabled = bAllowManualCut;
    Player->RespawnDelaySeconds = 1e9f;   // it never respawns: death is turned into a rescue
    Player->SetMoveInput(FVector2D(0.0, 0.0));
    Player->SetHolder(this);
    Player->SetFacing(1.0f);
    if (UGhostHealthComponent* Health = Player->Health)
    {
        // Bound before the starting damage, so even a deadly starting value leads to the rescue.
        Health->OnDied.AddUObject(this, &AMorvekFlowPrologueScene::OnPlayerDied);
        if (PlayerStartLastingDamage > 0.0f)
            Health->ApplyDamage(PlayerStartLastingDamage, 0.0f, true);
        if (PlayerStartGhostDamage > 0.0f)
            Health->ApplyDamage(PlayerStartGhostDamage, 1.0f, true);
    }
    if (AMorvekBoss* BossActor = Boss)
    {
        // The fraction is kept at 0.05 or above, so the boss loses at most 95% of its HP here. A
        // fraction of 0.6 with 200 HP gives 80 damage.
        const float Damage = (1.0f - FMath::Clamp(BossStartHealthFraction, 0.05f, 1.0f)) * BossActor->HP;
        if (Damage > 0.0f)
            BossActor->OnSwordHit(Player, Damage);
    }
}

void AMorvekFlowPrologueScene::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (!World || !Player)
        return;
    if (BoundPlayer.Get() != Player)
        BindPlayer(Player);

    // Checked before the held branch, because the slowdown can begin while the dash is still on
    // its way and the blow then lands during the hold.
    if (!bWounded && bDashStarted && Player->Combat && Player->Combat->LastOutcome == EDefenseOutcome::Hit &&
        Player->Combat->LastOutcomeTime > BindTime)
        Wound(Player, HoldClock);

    if (bTimeHeld)
    {
        // The frame delta would shrink with the slowdown this clock drives, so real time is used.
        // The 0.1 s cap keeps a long frame from jumping over several beats.
        TickHeld(std::min(World->GetDeltaRealSeconds(), 0.1f), Player);
        return;
    }

    // Forced back every frame until the hold, which also cuts short a shift already under way.
    if (URealityComponent* Reality = Player->Reality; Reality && (Reality->Mode != ERealityMode::Side2D || Reality->bShifting))
        Reality->SetModeImmediate(ERealityMode::Side2D);

    LoopClock += DeltaSeconds;
    if (!bLoopsStarted && LoopClock >= 0.25f)
    {
        bLoopsStarted = true;
        if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
            for (int32 I = 0; I < 3; ++I)
                Audio->StartLoop(this, Loops[I], LoopFades[I]);
    }

    // A death during the talk drops straight into the exchange, where the rescue branch below
    // holds time in this same tick.
    if (bRescued && Phase != EMorvekProloguePhase::Exchange)
        SkipToExchange();
    // While the talk goes on, the exchange clock stands still, so neither the attack nor the time
    // limit can come early.
    if (UpdatePhases(DeltaSeconds, Player))
        return;

    ExchangeClock += DeltaSeconds;
    // A negative FightLineSeconds switches off the line at this point; TickHeld may still say it
    // after the wound.
    if (FightLineSeconds >= 0.0f && !bFightLineSaid && ExchangeClock >= FightLineSeconds)
        SayFightLine(false);

    AMorvekBoss* BossActor = Boss;
    // The result is stored, so a start the boss refuses is tried again next frame.
    if (!bDashStarted && BossActor && ExchangeClock >= DashAtSeconds)
        bDashStarted = BossActor->StartAttackByID(DashAttackID);
    // Both the ID and the state are checked so that AttackClock is read only while this very
    // attack is running.
    const bool bDashRuns = bDashStarted && BossActor && Str::EqualsIgnoreCase(BossActor->CurrentAttack.AttackID, DashAttackID) &&
                           BossActor->GetState() != EBossState::Idle;
    if (bRescued)
    {
        // HoldTime comes first because it resets the hold clock. Wound is bypassed, as
        // OnPlayerDied has already set the health; its fields are filled by hand so the slowdown
        // starts at once from full speed.
        HoldTime(Player, FName("rescue"));
        bWounded = true;
        WoundTime = 0.0f;
        SavedTimeDilation = 1.0f;
    }
    else if (bDashRuns && BossActor->AttackClock >= SlowAtDashSeconds)
        HoldTime(Player, FName("dash"));
    else if (ExchangeClock >= MaxExchangeSeconds)
    {
        // The time limit wounds the hero even if no blow landed, so the scene can still reach its
        // end.
        if (!bWounded)
            Wound(Player, HoldClock);
        HoldTime(Player, FName("time"));
    }
}

// Returns true while the talk still owns the frame and false once the exchange may run, including
// the frame in which the answer ends.
bool AMorvekFlowPrologueScene::UpdatePhases(float DeltaSeconds, AMorvekPlayerCharacter* Player)
{
    if (Phase == EMorvekProloguePhase::Exchange)
        return false;
    PhaseClock += DeltaSeconds;
    Player->SetMoveInput(FVector2D(0.0, 0.0));
    // Comes before the switch, so a confirmed choice is already in the Answer phase when the
    // switch reads Phase.
    HandleInput();

    switch (Phase)
    {
    case EMorvekProloguePhase::Speech:
    {
        // PhaseClock runs on through the whole speech, so LineEnd stays comparable from line to
        // line. The first line waits for the lead instead.
        const bool bDue = LineIndex < 0 ? PhaseClock >= SpeechLeadSeconds : PhaseClock >= LineEnd + SpeechGapSeconds;
        if (!bDue)
            return true;
        ++LineIndex;
        if (LineIndex < int32(SpeechLineIds.size()))
        {
            if (bSpeechTurn && LineIndex >= TurnAtLine)
                TurnBossToHero();
            SayPrologueLine(SpeechLineIds[size_t(LineIndex)]);
        }
        else
        {
            if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
                Dialogue->ClearLine();
            Highlighted = 0;
            Phase = EMorvekProloguePhase::Choice;
            PhaseClock = 0.0f;
        }
        return true;
    }
    case EMorvekProloguePhase::Choice:
        if (PhaseClock >= AnswerSeconds)
            ChooseAnswer(int32(AnswerTexts.size()) - 1);
        return true;
    case EMorvekProloguePhase::Answer:
        // A positive cue means the cry is part of the answer's own line. The attack follows the
        // cry, not the line's end: with cue 1.8 and a delay of 0.3 it comes at 2.1 s. bCrySaid
        // then keeps HoldTime from playing the separate cry.
        if (LineCue > 0.0f)
        {
            if (PhaseClock < LineStart + LineCue + DashAfterCrySeconds)
                return true;
            bCrySaid = true;
        }
        else
        {
            if (PhaseClock < LineEnd + CryGapSeconds)
                return true;
            // No cry in the answer: HoldTime plays CryLineId when time stops.
            bCryPending = true;
        }
        BeginExchange();
        return false;
    default:
        return false;
    }
}

void AMorvekFlowPrologueScene::BeginExchange()
{
    if (bSpeechTurn && Boss)
        TurnBossToHero();
    bSpeechTurn = false;
    Phase = EMorvekProloguePhase::Exchange;
    PhaseClock = 0.0f;
    // MaxExchangeSeconds is measured on this same clock, so raising it also shortens the wait
    // before the time limit.
    ExchangeClock = std::max(DashAtSeconds, ExchangeClock);   // the attack starts at once
}

void AMorvekFlowPrologueScene::TurnBossToHero()
{
    bSpeechTurn = false;
    if (AMorvekBoss* BossActor = Boss)
        BossActor->SetActorRotation(FRotator(0.0, 180.0, 0.0));
}

void AMorvekFlowPrologueScene::HandleInput()
{
    UWorld* World = GetWorld();
    const APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    if (!Controller)
        return;
    const bool bConfirm = AnyPressed(*Controller, {EKeys::Enter, EKeys::SpaceBar, EKeys::J, EKeys::Gamepad_FaceButton_Bottom,
                                                   EKeys::LeftMouseButton});
    if (Phase != EMorvekProloguePhase::Choice)
    {
        // Outside the choice, confirm only hurries the current line; SkipLine decides whether that
        // is allowed.
        if (bConfirm)
            SkipLine();
        return;
    }
    if (AnyPressed(*Controller, {EKeys::W, EKeys::Up, EKeys::Gamepad_DPad_Up, EKeys::Gamepad_LeftStick_Up}))
        MoveChoice(-1);
    if (AnyPressed(*Controller, {EKeys::S, EKeys::Down, EKeys::Gamepad_DPad_Down, EKeys::Gamepad_LeftStick_Down}))
        MoveChoice(1);
    // The short lock keeps a press meant to skip the last line from choosing an answer. -1 stands
    // for the highlighted one.
    if (bConfirm && PhaseClock >= SkipLockSeconds)
        ChooseAnswer(-1);
}

void AMorvekFlowPrologueScene::SayPrologueLine(FName Line)
{
    LineStart = PhaseClock;
    LineCue = 0.0f;
    // Used when there is no dialogue system or the line does not play, so the phases move on
    // without a voice.
    float Length = 2.5f;
    if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        if (Dialogue->PlayLine(this, Line, true))
            if (const FMorvekDialogueLine* Active = Dialogue->GetActiveLine(this))
            {
                Length = Active->Seconds;
                LineCue = Active->Cue;
            }
    LineEnd = PhaseClock + Length;
}

void AMorvekFlowPrologueScene::MoveChoice(int32 Direction)
{
    const int32 Count = int32(AnswerTexts.size());
    if (Phase != EMorvekProloguePhase::Choice || ChosenAnswer != -1 || Count == 0 || Direction == 0)
        return;
    // Adding Count - 1 steps back without a negative remainder: with three answers, up from 0
    // gives 2, and down from 2 gives 0.
    Highlighted = (Highlighted + (Direction < 0 ? Count - 1 : 1)) % Count;
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCue(this, FName("ui_menu_move"));
}

void AMorvekFlowPrologueScene::ChooseAnswer(int32 Index)
{
    const int32 Count = int32(AnswerTexts.size());
    if (Phase != EMorvekProloguePhase::Choice || ChosenAnswer != -1 || Count == 0)
        return;
    if (Index < 0)
        Index = Highlighted;
    Index = FMath::Clamp(Index, 0, Count - 1);
    // The highlight follows the choice, so the overlay marks the right row when the timeout picked
    // it.
    ChosenAnswer = Highlighted = Index;
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCue(this, FName("ui_menu_select"));
    Phase = EMorvekProloguePhase::Answer;
    // Must be reset before the line is said, because SayPrologueLine stamps LineStart and LineEnd
    // from it.
    PhaseClock = 0.0f;
    SayPrologueLine(Index < int32(AnswerLineIds.size()) ? AnswerLineIds[size_t(Index)] : NAME_None);
}

EMorvekProloguePhase AMorvekFlowPrologueScene::SkipLine()
{
    const bool bLinePhase = Phase == EMorvekProloguePhase::Speech || Phase == EMorvekProloguePhase::Answer;
    // An answer that holds the cry cannot be skipped, since the attack is timed to its cue.
    const bool bCryLine = Phase == EMorvekProloguePhase::Answer && LineCue > 0.0f;
    if (!bLinePhase || bCryLine || PhaseClock - LineStart < SkipLockSeconds || PhaseClock >= LineEnd)
        return Phase;
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->StopVoice(0.12f);
    if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        Dialogue->ClearLine();
    // Moves the line's end into the past so that its gap runs out 0.12 s from now, as long as the
    // voice fade. At clock 5.0 with a gap of 0.4, LineEnd becomes 4.72 and the next step is due at
    // 5.12.
    LineEnd = PhaseClock - (Phase == EMorvekProloguePhase::Speech ? SpeechGapSeconds : CryGapSeconds) + 0.12f;
    return Phase;
}

// Unlike BeginExchange, this leaves ExchangeClock alone and marks no cry as pending.
void AMorvekFlowPrologueScene::SkipToExchange()
{
    if (Phase == EMorvekProloguePhase::Exchange)
        return;
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->StopVoice(0.12f);
    if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        Dialogue->ClearLine();
    TurnBossToHero();
    Phase = EMorvekProloguePhase::Exchange;
    PhaseClock = 0.0f;
}

void AMorvekFlowPrologueScene::Wound(AMorvekPlayerCharacter* Player, float AtHoldTime)
{
    if (bWounded)
        return;
    bWounded = true;
    WoundTime = AtHoldTime;
    // The speed at the moment of the blow; TickHeld slows on from here, so there is no jump.
    SavedTimeDilation = UGameplayStatics::GetGlobalTimeDilation(this);
    if (UGhostHealthComponent* Health = Player->Health)
    {
        Health->SetHealthShare(HealthAfterDash);
        Health->bDamageLocked = true;
    }
}

void AMorvekFlowPrologueScene::SayFightLine(bool bForce)
{
    // Set even when no dialogue system exists, or Tick would call this every frame.
    bFightLineSaid = true;
    UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this);
    if (!Dialogue)
        return;
    // Applies to the next voice line, so it has to come before PlayLine.
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->CarryNextVoiceLine(3.5f, 0.5f);
    Dialogue->PlayLine(this, LineId, bForce);
}

void AMorvekFlowPrologueScene::HoldTime(AMorvekPlayerCharacter* Player, FName Reason)
{
    // Nothing clears this flag, so Tick takes the held branch from the next frame on and this runs
    // once.
    bTimeHeld = true;
    HoldClock = 0.0f;
    HoldReason = Reason;
    Player->SetMoveInput(FVector2D(0.0, 0.0));
    Player->ReleaseParry();
    Player->SetHolder(this);
    if (AMorvekBoss* BossActor = Boss)
        BossActor->bAutoAttack = false;
    if (bCryPending && !bCrySaid)
    {
        bCrySaid = true;
        if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        {
            if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
                Audio->CarryNextVoiceLine(3.5f, 0.5f);
            Dialogue->PlayLine(this, CryLineId, true);
        }
    }
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
    {
        Audio->PlayCue(this, FName("reality_time_hold"));
        for (const FName& Loop : Loops)
            Audio->SetLoopLevel(Loop, HeldSoundLevel, SlowdownSeconds);
    }
}

void AMorvekFlowPrologueScene::TickHeld(float RealDelta, AMorvekPlayerCharacter* Player)
{
    HoldClock += RealDelta;
    // If the blow has not landed by WoundBySeconds, it is applied anyway; the hold line and the
    // transition both wait for the wound.
    if (!bWounded && HoldClock >= WoundBySeconds)
        Wound(Player, HoldClock);

    // Slowed toward ImpactTimeDilation as the blow lands, then from there to HeldTimeDilation.
    float Dilation;
    if (!bWounded)
    {
        const float S = FMath::SmoothStep(0.0f, std::max(ImpactSlowSeconds, 0.01f), HoldClock);
        // With ImpactTimeDilation 0.2, halfway through the curve time runs at 1 + 0.5 * (0.2 - 1)
        // = 0.6. The lower clamp keeps time from stopping altogether.
        Dilation = 1.0f + S * (FMath::Clamp(ImpactTimeDilation, 0.001f, 1.0f) - 1.0f);
    }
    else
    {
        const float From = std::min(SavedTimeDilation, 1.0f);
        const float S = FMath::SmoothStep(0.0f, std::max(SlowdownSeconds, 0.01f), HoldClock - WoundTime);
        Dilation = From + S * (FMath::Clamp(HeldTimeDilation, 0.001f, 1.0f) - From);
    }
    UGameplayStatics::SetGlobalTimeDilation(this, Dilation);

    if (UCameraComponent* View = Player->Camera)
    {
        const float S = FMath::SmoothStep(0.0f, std::max(DrainSeconds, 0.01f), HoldClock);
        // Colour drains from the start of the hold, independent of when the blow lands.
        const float E = 1.0f + S * (FMath::Clamp(DrainedSaturation, 0.0f, 1.0f) - 1.0f);
        View->PostProcessSettings.bOverride_ColorSaturation = true;
        View->PostProcessSettings.ColorSaturation = FLinearColor(E, E, E, 1.0f);
    }

    if (bWounded && !bHoldLineSaid && HoldClock - WoundTime >= HoldLineSeconds)
    {
        // Both flags are set only when the cry was played at the hold, and then the fight line
        // would talk over it. Otherwise it is forced, even if it was already said in the exchange.
        if (!(bCrySaid && bCryPending))
            SayFightLine(true);
        if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
            Audio->PlayCue(this, FName("motif_three_note"));
        bHoldLineSaid = true;
    }
    if (bWounded && !bAssembleStarted && HoldClock - WoundTime >= FogAtSeconds)
    {
        bAssembleStarted = true;
        // The fog's closed moment hands over; the transition itself outlives this world.
        const TWeakObjectPtr<AMorvekFlowPrologueScene> WeakThis(this);
        UMorvekAssemble::StartAssemble(this, nullptr, AssembleSeconds, [WeakThis] {
            if (AMorvekFlowPrologueScene* Scene = WeakThis.Get())
                Scene->OnAssembleClosed();
        }, nullptr);
    }
}

void AMorvekFlowPrologueScene::OnPlayerDied()
{
    if (AMorvekPlayerCharacter* Player = BoundPlayer.Get())
        if (UGhostHealthComponent* Health = Player->Health)
        {
            Health->HealFull();
            // From full health, takes away all but RescueSecureHP: with 5 max and 1 secure, 4
            // damage. The floor of 0.5 keeps the hero alive, and the lock is set only after this
            // damage.
            Health->ApplyDamage(Health->MaxHP - std::max(std::min(RescueSecureHP, Health->MaxHP), 0.5f), 1.0f, true);
            Health->bDamageLocked = true;
        }
    // Only a flag: the hold itself is left to the next Tick that reaches it.
    bRescued = true;
}

void AMorvekFlowPrologueScene::OnAssembleClosed()
{
    LoadNextScene();
}

void AMorvekFlowPrologueScene::LoadNextScene()
{
    if (bLeaving)
        return;
    bLeaving = true;
    if (AMorvekPlayerCharacter* Player = BoundPlayer.Get())
        if (UGhostHealthComponent* Health = Player->Health)
            Health->SetHealthShare(HealthAfterDash);
    UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    if (Flow)
    {
        // Stored before CompleteScene, which may start the change at once.
        Flow->SetCarriedHealth(HealthAfterDash);
        // Asked twice: a change already running must not be doubled, and one started by
        // CompleteScene makes the direct load below unnecessary.
        if (Flow->IsTransitioning())
            return;
        Flow->CompleteScene();
        if (Flow->IsTransitioning())
            return;
    }
    UGameplayStatics::SetGlobalTimeDilation(this, 1.0f);
    const FString Map = Flow ? Flow->MapPath : FString(DefaultMapPath);
    UE_LOG(LogMorvekPrologue, Log, "Prologue opens %s directly", FallbackNextScene.ToString().c_str());
    UGameplayStatics::OpenLevel(this, FName(Map), true, Printf("Scene=%s", FallbackNextScene.ToString().c_str()));
}

// Only tuning values are listed here; running state such as the clocks, the phase and the one-time
// flags is left out.
MORVEK_IMPLEMENT_CLASS(AMorvekFlowPrologueScene, CLASS_None)
{
    MORVEK_PROPERTY(PlayerStartX);
    MORVEK_PROPERTY(StartDistanceFromBoss);
    MORVEK_PROPERTY(PlayerStartLastingDamage);
    MORVEK_PROPERTY(PlayerStartGhostDamage);
    MORVEK_PROPERTY(BossStartHealthFraction);
    MORVEK_PROPERTY(BossAttackIDs);
    MORVEK_PROPERTY(bAllowManualCut);
    MORVEK_PROPERTY(LineId);
    MORVEK_PROPERTY(FightLineSeconds);
    MORVEK_PROPERTY(bSpeech);
    MORVEK_PROPERTY(SpeechLineIds);
    MORVEK_PROPERTY(TurnAtLine);
    MORVEK_PROPERTY(SpeechLeadSeconds);
    MORVEK_PROPERTY(SpeechGapSeconds);
    MORVEK_PROPERTY(SkipLockSeconds);
    MORVEK_PROPERTY(AnswerTexts);
    MORVEK_PROPERTY(AnswerLineIds);
    MORVEK_PROPERTY(AnswerSeconds);
    MORVEK_PROPERTY(CryLineId);
    MORVEK_PROPERTY(CryGapSeconds);
    MORVEK_PROPERTY(DashAfterCrySeconds);
    MORVEK_PROPERTY(DashAttackID);
    MORVEK_PROPERTY(DashAtSeconds);
    MORVEK_PROPERTY(HealthAfterDash);
    MORVEK_PROPERTY(SlowAtDashSeconds);
    MORVEK_PROPERTY(MaxExchangeSeconds);
    MORVEK_PROPERTY(RescueSecureHP);
    MORVEK_PROPERTY(ImpactSlowSeconds);
    MORVEK_PROPERTY(ImpactTimeDilation);
    MORVEK_PROPERTY(SlowdownSeconds);
    MORVEK_PROPERTY(HeldTimeDilation);
    MORVEK_PROPERTY(WoundBySeconds);
    MORVEK_PROPERTY(DrainSeconds);
    MORVEK_PROPERTY(DrainedSaturation);
    MORVEK_PROPERTY(HoldLineSeconds);
    MORVEK_PROPERTY(FogAtSeconds);
    MORVEK_PROPERTY(AssembleSeconds);
    MORVEK_PROPERTY(HeldSoundLevel);
    MORVEK_PROPERTY(FallbackNextScene);
}
