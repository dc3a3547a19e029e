/*
 * Plays a scripted boss fight without a human player and saves its sound, its length and optional
 * pictures. Tick drives everything: it repeats SetUp until the player and the boss exist, waits
 * for the start delay, calls Begin once, then advances the cue runner every frame until
 * FinishReel. Cues do little themselves; RunAction mostly sets flags and distances, which Defend
 * and Steer turn into button presses and movement on later frames. Cue timing, parries and
 * pictures use world time, while the white flash, the reel's length and the wait before the exit
 * use real time.
 */
#include "SelfTests/MorvekDemoReelActor.h"

#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekArenaHazardSubsystem.h"
#include "Boss/MorvekBoss.h"
#include "Player/AttackTiming.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "SelfTests/MorvekReelLists.h"
#include "SelfTests/MorvekReelSteering.h"
#include "SelfTests/MorvekSelfTestRun.h"
#include "SelfTests/MorvekTestReport.h"

#include "Audio/AudioDevice.h"
#include "Core/CommandLine.h"
#include "Core/Math/MathUtility.h"
#include "Core/Parse.h"
#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/EngineGlobals.h"
#include "Framework/GameEngine.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekDemoReel);

namespace
{
const char* const Folder = "DemoReel/";
// ShowTitle and the TitleMessage action share this key, so both write to the same on-screen
// message.
constexpr int32 TitleKey = 7001;
// Shot numbers run from 0 to 99, which keeps the two-digit picture names the same length.
constexpr int32 MaxShots = 100;

// Any state but Windup and Active counts, so this is looser than the Ready wait, which accepts
// just Idle and Recovery.
bool IsSettled(const AMorvekBoss& Boss)
{
    return Boss.State != EBossState::Windup && Boss.State != EBossState::Active;
}

bool IsShifting(const AMorvekPlayerCharacter& Player)
{
    return Player.Reality && Player.Reality->bShifting;
}

APlayerController* ControllerOf(const AMorvekPlayerCharacter* Player)
{
    return Player ? Cast<APlayerController>(Player->GetController()) : nullptr;
}
}

MORVEK_IMPLEMENT_CLASS(AMorvekDemoReelActor, CLASS_None)
{
    MORVEK_PROPERTY(Player);
    MORVEK_PROPERTY(Boss);
}

// The whole reel runs from Tick, so without ticking it would never set up, play or exit.
AMorvekDemoReelActor::AMorvekDemoReelActor()
{
    PrimaryActorTick.bCanEverTick = true;
}

// Returns the seconds between pictures, or 0 for none. The whole text must be a number: "1.5"
// gives 1.5, while "1.5s" leaves a rest after the number and is refused with a warning. The test
// is written as !(Seconds > 0) so that NaN fails it too; infinity needs the separate check.
float AMorvekDemoReelActor::ReadShotSeconds(const FString& CommandLine)
{
    FString Given;
    if (!FParse::Value(CommandLine, "ReelShotSeconds=", Given))
        return 0.0f;
    char* End = nullptr;
    const float Seconds = std::strtof(Given.c_str(), &End);
    if (Given.empty() || End != Given.c_str() + Given.size() || !(Seconds > 0.0f) || !std::isfinite(Seconds))
    {
        UE_LOG(LogMorvekDemoReel, Warning, "ReelShotSeconds=%s is not a positive number: no pictures", Given.c_str());
        return 0.0f;
    }
    return Seconds;
}

// Returns how many steps of the list to play, or 0 for all of them. Accepts 1 to 100000 with
// nothing after the digits. The upper bound also catches strtol's result for a number too large
// for long, before the cast to int32.
int32 AMorvekDemoReelActor::ReadStepLimit(const FString& CommandLine)
{
    FString Given;
    if (!FParse::Value(CommandLine, "ReelSteps=", Given))
        return 0;
    char* End = nullptr;
    const long Steps = std::strtol(Given.c_str(), &End, 10);
    if (Given.empty() || End != Given.c_str() + Given.size() || Steps <= 0 || Steps > 100000)
    {
        UE_LOG(LogMorvekDemoReel, Warning, "ReelSteps=%s is not a positive whole number: the whole list plays", Given.c_str());
        return 0;
    }
    return int32(Steps);
}

// Carries its own line end because FinishReel writes it with an empty separator; 12.3456 becomes
// "seconds=12.346".
FString AMorvekDemoReelActor::DoneText(double Seconds)
{
    return Printf("seconds=%.3f\n", Seconds);
}

// Returns false until a world, the player pawn and a boss are there, and Tick tries again next
// frame. Nothing on the boss or the player is changed before both are found, so a failed try can
// be repeated freely.
bool AMorvekDemoReelActor::SetUp()
{
    UWorld* World = GetWorld();
    if (!World)
        return false;
    APlayerController* Controller = World->GetFirstPlayerController<APlayerController>();
    Player = Controller ? Cast<AMorvekPlayerCharacter>(Controller->GetPawn()) : nullptr;
    Boss = nullptr;
    for (TActorIterator<AMorvekBoss> It(World); It; ++It)
    {
        Boss = *It;
        break;
    }
    if (!Player || !Boss)
    {
        FMorvekSelfTestRun::Get().SetWaiting(!Player ? "the player pawn" : "the boss");
        return false;
    }
    // The boss must neither attack nor chase by itself, or it would disturb the attacks and
    // distances that the cues ask for.
    Boss->bAutoAttack = false;
    Boss->bChasePlayer = false;
    const FString& CommandLine = FCommandLine::Get();
    bBossAttacks3D = FParse::Param(CommandLine, "MorvekAttacks3D");
    // Attacks3D implies the 3D run and wins when both switches are given: Begin then plays the
    // attack list, and with OwnAttacks alone the hazard list.
    b3D = bBossAttacks3D || FParse::Param(CommandLine, "MorvekOwnAttacks");
    if (b3D)
        Boss->bHopAround = false;
    Player->DisableInput(Controller);
    ShotEverySeconds = ReadShotSeconds(CommandLine);
    return true;
}

void AMorvekDemoReelActor::AddStep(float DelaySeconds, std::function<void()> Action, std::function<bool()> WaitUntil, float TimeoutSeconds)
{
    Runner.AddStep(DelaySeconds, std::move(Action), std::move(WaitUntil), TimeoutSeconds);
}

// Turns one cue into a runner step. A cue without a wait or an action passes an empty function for
// it. The lambdas copy what they need from the cue, because they run long after the loop variable
// it came from is gone; they also hold this actor's pointer, so the steps must not outlive the
// actor.
void AMorvekDemoReelActor::AddCue(const FMorvekReelCue& Cue)
{
    std::function<bool()> Wait;
    if (Cue.Wait != EMorvekReelWait::None)
        Wait = [this, W = Cue.Wait, Cm = Cue.WaitCm] { return Holds(W, Cm); };
    std::function<void()> Action;
    if (Cue.Do != EMorvekReelDo::Nothing)
        Action = [this, Cue] { RunAction(Cue); };
    AddStep(Cue.DelaySeconds, std::move(Action), std::move(Wait), Cue.LimitSeconds);
}

void AMorvekDemoReelActor::BuildShotList()
{
    for (const FMorvekReelCue& Cue : FMorvekReelLists::ShotList())
        AddCue(Cue);
}

// Defending is on from the first step here and in the hazard list; the shot list leaves it to a
// DefendOn cue.
void AMorvekDemoReelActor::BuildAttackList()
{
    bDefend = true;
    for (const FMorvekReelCue& Cue : FMorvekReelLists::AttackList())
        AddCue(Cue);
}

void AMorvekDemoReelActor::BuildHazardList()
{
    bDefend = true;
    for (const FMorvekReelCue& Cue : FMorvekReelLists::HazardList())
        AddCue(Cue);
}

// The condition a step waits for. It counts as met when the boss or the player is gone, so a step
// does not wait for something that can no longer happen.
bool AMorvekDemoReelActor::Holds(EMorvekReelWait Wait, float WaitCm) const
{
    if (!Boss || !Player)
        return true;
    const ERealityMode Mode = Player->GetRealityMode();
    switch (Wait)
    {
    case EMorvekReelWait::None: return true;
    case EMorvekReelWait::Ready: return Boss->State == EBossState::Idle || Boss->State == EBossState::Recovery;
    case EMorvekReelWait::Settled: return IsSettled(*Boss);
    case EMorvekReelWait::NotWindingUp: return Boss->State != EBossState::Windup;
    case EMorvekReelWait::Within: return GetBossDistance() <= WaitCm;
    // The mode alone is not enough: the shift into it must also have ended, since Steer gives no
    // movement while shifting.
    case EMorvekReelWait::In3D: return Mode == ERealityMode::FirstPerson3D && !IsShifting(*Player);
    case EMorvekReelWait::InSideView: return Mode == ERealityMode::Side2D && !IsShifting(*Player);
    // Steer walks on until 30 cm from the target, so this 45 cm circle is entered before the
    // player stops.
    case EMorvekReelWait::AtWalkTarget:
    {
        const FVector At = Player->GetActorLocation();
        return std::hypot(At.X - WalkTarget.X, At.Y - WalkTarget.Y) < 45.0;
    }
    // Also ends once the boss has settled, so an attack that is over without the claws being seen
    // out does not hold the reel.
    case EMorvekReelWait::ClawsOutOrSettled:
    {
        const AMorvekArenaHazards* Hazards = AMorvekArenaHazards::Find(this);
        return !Hazards || Hazards->ClawPhase == EMorvekClawPhase::Out || IsSettled(*Boss);
    }
    case EMorvekReelWait::HazardsQuiet:
    {
        const UMorvekArenaHazardSubsystem* Service = UMorvekArenaHazardSubsystem::Get(this);
        return !Service || !Service->IsAnyHazardRunning();
    }
    }
    return true;
}

// Carries out a cue at the moment its step fires. Settings such as KeepDistanceCm and the aim
// flags stay in force until another action changes them.
void AMorvekDemoReelActor::RunAction(const FMorvekReelCue& Cue)
{
    if (!Boss || !Player)
        return;
    const float Now = GetWorld() ? float(GetWorld()->GetTimeSeconds()) : 0.0f;
    switch (Cue.Do)
    {
    case EMorvekReelDo::Nothing: return;
    case EMorvekReelDo::KeepDistance: KeepDistanceCm = Cue.Value; return;
    case EMorvekReelDo::DefendOn: bDefend = true; return;
    case EMorvekReelDo::StartAttack:
        if (!Boss->StartAttackByID(Cue.Text))
            UE_LOG(LogMorvekDemoReel, Log, "%s did not start (state or id); the reel goes on", Cue.Text.c_str());
        return;
    // Lets go of the kept distance, turns the camera to the boss and makes Defend parry the
    // barrage strike by strike.
    case EMorvekReelDo::BarrageView:
        KeepDistanceCm = 0.0f;
        bAimCamera = true;
        bParryBarrage = true;
        return;
    case EMorvekReelDo::AimAtClawsOn: bAimAtClaws = true; return;
    // The noted time makes Steer turn at the slower speed for the next 1.5 s while the view goes
    // back from the claws to the boss.
    case EMorvekReelDo::AimAtClawsOff:
        bAimAtClaws = false;
        AimChangeSeconds = Now;
        return;
    // Decided once, from the distance at this moment: at 600 cm the player is to keep 400 cm, at
    // 430 cm the kept distance becomes 0.
    case EMorvekReelDo::CloseIn: KeepDistanceCm = GetBossDistance() > 440.0f ? 400.0f : 0.0f; return;
    case EMorvekReelDo::SetWalkTarget: SetWalkTarget(); return;
    case EMorvekReelDo::WalkTargetOff: bWalkToTarget = false; return;
    case EMorvekReelDo::AimCameraOff: bAimCamera = false; return;
    case EMorvekReelDo::Strike:
        // Never strikes her down: the reel is about her attacks.
        if (Boss->HP > 4.0f)
            Player->PressAttack();
        return;
    case EMorvekReelDo::Finish: FinishReel(); return;
    case EMorvekReelDo::ShowTitle: ShowTitle(Cue.Text); return;
    case EMorvekReelDo::TitleMessage:
        if (GEngine)
            GEngine->AddOnScreenDebugMessage(TitleKey, 9.0f, FColor(255, 226, 150, 255), Cue.Text);
        return;
    case EMorvekReelDo::RequestHazard:
        if (UMorvekArenaHazardSubsystem* Service = UMorvekArenaHazardSubsystem::Get(this))
            Service->RequestHazard(FName(Cue.Text), Boss.Get());
        return;
    }
}

// Moves the boss along the stage's centre line at its present height and turns it to face -X, the
// side on which the reel places the player. Boss must not be null; both callers run after that
// check.
void AMorvekDemoReelActor::PlaceBoss(double X)
{
    const FVector At = Boss->GetActorLocation();
    Boss->SetActorLocation(FVector(X, 0.0, At.Z));
    Boss->SetActorRotation(FRotator(0.0, 180.0, 0.0));
}

// Opens a scene: shows the title, then puts the view and both fighters into a known position, so
// that each scene starts alike wherever the last one ended.
void AMorvekDemoReelActor::ShowTitle(const FString& Title)
{
    if (GEngine)
        GEngine->AddOnScreenDebugMessage(TitleKey, 9.0f, FColor(255, 226, 150, 255), Title);
    if (!Boss || !Player)
        return;
    const double PlayerZ = Player->GetActorLocation().Z;
    if (bBossAttacks3D)
    {
        if (Player->GetRealityMode() != ERealityMode::FirstPerson3D && Player->Reality)
            Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
        // The call is a toggle, so without this check a second title would switch third person off
        // again.
        if (Player->Reality && !Player->Reality->bThirdPerson)
            Player->ToggleThirdPerson();
        bAimCamera = true;
        // The fighters start 600 cm apart (450 to -150), slightly more than the distance to be
        // kept.
        KeepDistanceCm = 560.0f;
        PlaceBoss(450.0);
        Player->PlaceAt(FVector(-150.0, 0.0, PlayerZ), 1.0f);
        return;
    }
    if (Player->GetRealityMode() != ERealityMode::Side2D && Player->Reality)
        Player->Reality->SetModeImmediate(ERealityMode::Side2D);
    PlaceBoss(450.0);
    Player->PlaceAt(FVector(-450.0, 0.0, PlayerZ), 1.0f);
}

// Fixes a point 420 cm on the -X side of the boss, so a boss at X 450 gives X 30. The point is
// taken once and does not follow the boss. While bWalkToTarget is set, 3D steering heads there and
// ignores KeepDistanceCm.
void AMorvekDemoReelActor::SetWalkTarget()
{
    KeepDistanceCm = 0.0f;
    bWalkToTarget = true;
    const double BossX = Boss ? Boss->GetActorLocation().X : 0.0;
    const double PlayerZ = Player ? Player->GetActorLocation().Z : 0.0;
    WalkTarget = FVector(BossX - 420.0, 0.0, PlayerZ);
}

// Distance on the ground; height is left out, so a jump does not change it.
float AMorvekDemoReelActor::GetBossDistance() const
{
    const FVector B = Boss ? Boss->GetActorLocation() : FVector::ZeroVector;
    const FVector P = Player ? Player->GetActorLocation() : FVector::ZeroVector;
    return float(std::hypot(B.X - P.X, B.Y - P.Y));
}

// Starts the reel; Tick calls it once, with world, player and boss present. The fight is reset
// before the fighters are placed, and the steps are added and cut before the runner begins.
void AMorvekDemoReelActor::Begin(float Now)
{
    UWorld* World = GetWorld();
    bBegun = true;
    BeginWorldSeconds = Now;
    // The title cards are on-screen messages, which the game mode keeps off outside debug runs;
    // the reel is made to be watched, so it shows them.
    if (GEngine)
        GEngine->bEnableOnScreenDebugMessages = true;
    BeginRealSeconds = World->GetRealTimeSeconds();
    FlashEndRealSeconds = float(BeginRealSeconds) + FlashSeconds;
    Boss->ResetFight();
    PlaceBoss(900.0);
    const double PlayerZ = Player->GetActorLocation().Z;
    Player->PlaceAt(FVector(-350.0, 0.0, PlayerZ), 1.0f);
    if (Player->Health)
        Player->Health->HealFull();
    if (b3D)
    {
        // The 3D lists start 900 cm apart, replacing the 1250 cm set above for the shot list.
        PlaceBoss(450.0);
        Player->PlaceAt(FVector(-450.0, 0.0, PlayerZ), 1.0f);
        if (bBossAttacks3D)
            BuildAttackList();
        else
            BuildHazardList();
    }
    else
        BuildShotList();
    // A limit of 5 keeps steps 0 to 4. If that cuts off the Finish cue, Tick still ends the reel
    // when the runner is through.
    if (const int32 Limit = ReadStepLimit(FCommandLine::Get()); Limit > 0 && Limit < int32(Runner.Steps.size()))
        Runner.Steps.erase(Runner.Steps.begin() + Limit, Runner.Steps.end());
    Runner.Begin(Now);
    // The recording follows game time, one frame's sound per update: its length needs no bound.
    if (!FEngineDevices::GetAudioDevice().StartRecording(FMorvekSelfTestRun::SavedPath(FString(Folder) + "reel_audio.wav")))
        UE_LOG(LogMorvekDemoReel, Warning, "the sound could not be recorded");
}

// The early returns form the stages: set up, finished, waiting for the start, playing. Each stage
// tells the self-test run what it is waiting for.
void AMorvekDemoReelActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    if (!World)
        return;
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (!bSetUp)
    {
        bSetUp = SetUp();
        return;
    }
    // Tested before the player and boss check, so the exit is still requested if either disappears
    // after the end. The 3 s of real time outlast the 0.6 s fade that FinishReel starts, and the
    // flag lets the request go out once.
    if (bFinished)
    {
        Run.SetWaiting("the exit");
        if (!bExitRequested && World->GetRealTimeSeconds() - EndRealSeconds > 3.0)
        {
            bExitRequested = true;
            Run.RequestExit();
        }
        return;
    }
    if (!Player || !Boss)
    {
        Run.SetWaiting(!Player ? "the player pawn" : "the boss");
        return;
    }
    const float Now = float(World->GetTimeSeconds());
    if (!bBegun)
    {
        Run.SetWaiting("the reel's start");
        Boss->bAutoAttack = false;
        Boss->bChasePlayer = false;
        if (!b3D)
            Boss->bHopAround = false;
        if (Now < StartDelaySeconds)
            return;
        Begin(Now);
    }
    const double Real = World->GetRealTimeSeconds();
    APlayerController* Controller = ControllerOf(Player.Get());
    // Holds the screen white until the flash ends, then clears the fade once; 0 marks it as done.
    // Without a camera manager the flash stays pending and is cleared when one appears.
    if (FlashEndRealSeconds > 0.0f && Controller && Controller->GetPlayerCameraManager())
    {
        APlayerCameraManager* Camera = Controller->GetPlayerCameraManager();
        if (Real < FlashEndRealSeconds)
            Camera->SetManualCameraFade(1.0f, FLinearColor::White, false);
        else
        {
            Camera->SetManualCameraFade(0.0f, FLinearColor::White, false);
            FlashEndRealSeconds = 0.0f;
        }
    }
    // Pictures at fixed world times from the start (the list's own clock restarts with each step).
    if (ShotEverySeconds > 0.0f && ShotsTaken < MaxShots && Now - BeginWorldSeconds >= float(ShotsTaken) * ShotEverySeconds)
    {
        Shots.Take(Printf("%sreel_%02d.png", Folder, ShotsTaken), true);
        ++ShotsTaken;
    }
    Run.SetWaiting(Printf("step %d of %d", Runner.StepIndex + 1, int32(Runner.Steps.size())));
    // A Finish cue may already have ended the reel inside Advance, hence the second test.
    if (Runner.Advance(Now) && !bFinished)
        FinishReel();
    // Steering after the end would overwrite the zero movement that FinishReel has just set.
    if (bFinished)
        return;
    Defend(Now);
    Steer(DeltaSeconds);
    // Keeps the player alive through the list: with 100 MaxHP the refill comes below 60 in the 3D
    // lists and below 35 in the shot list.
    if (Player->Health && Player->Health->SecureHP < (b3D ? 0.6f : 0.35f) * Player->Health->MaxHP)
        Player->Health->HealFull();
    // When the boss holds this player, attack is pressed again at intervals of more than 0.4 s
    // rather than every frame.
    if (bBossAttacks3D && Boss->bHoldActive && Boss->HeldPlayer.Get() == Player.Get() && Now - LastHoldPressSeconds > 0.4f)
    {
        Player->PressAttack();
        LastHoldPressSeconds = Now;
    }
}

// Presses parry or jump for the player. It first lets go of a parry whose time is up, then handles
// barrage strikes, then the hits of the boss's current attack.
void AMorvekDemoReelActor::Defend(float Now)
{
    // A negative time means that no release is due.
    if (ParryReleaseSeconds >= 0.0f && Now >= ParryReleaseSeconds)
    {
        Player->ReleaseParry();
        ParryReleaseSeconds = -1.0f;
    }
    if (bParryBarrage)
    {
        if (const AMorvekArenaHazards* Hazards = AMorvekArenaHazards::Find(this))
        {
            // Goes on from the last strike dealt with and stops at the first one more than 0.06 s
            // away, which relies on strikes being numbered in time order. For a stab at 10.00 s
            // nothing happens at 9.90; at 9.95 parry is pressed, to be released at 10.25.
            // Remembering the index keeps the same strike from being parried again next frame.
            for (int32 Index = LastBarrageStrike + 1;; ++Index)
            {
                FVector2D Point;
                float StabAt = 0.0f;
                bool bStruck = false, bWithdrawn = false;
                if (!Hazards->GetBarrageStrike(Index, Point, StabAt, bStruck, bWithdrawn))
                    break;
                if (bStruck)
                {
                    LastBarrageStrike = Index;
                    continue;
                }
                if (StabAt - Now > 0.06f)
                    break;
                Player->PressParry();
                LastBarrageStrike = Index;
                ParryReleaseSeconds = Now + 0.3f;
                break;
            }
        }
    }
    if (!bDefend || (Boss->State != EBossState::Windup && Boss->State != EBossState::Active))
        return;
    const std::vector<FAttackHit>& Rows = Boss->CurrentAttack.Hits;
    // One entry per row in the same order, so an index means the same hit here and in the boss's
    // own functions.
    std::vector<FMorvekReelSteering::FHit> Hits(Rows.size());
    const FVector At = Player->GetActorLocation();
    for (size_t I = 0; I < Rows.size(); ++I)
    {
        Hits[I].bParryable = Rows[I].Parryable;
        Hits[I].SecondsToImpact = Boss->GetSecondsToHit(int32(I));
        // A ring that cannot be parried reaches the player later the further out they stand, so
        // its travel time is worked out from the player's present distance to the centre.
        if (!Rows[I].Parryable && Str::EqualsIgnoreCase(Rows[I].Shape, "Ring"))
        {
            const FVector Center = Boss->GetHitCenter(int32(I));
            Hits[I].TravelSeconds = FMorvekReelSteering::RingTravelSeconds(float(std::hypot(At.X - Center.X, At.Y - Center.Y)), Rows[I].RadiusCm,
                                                                           Rows[I].RingThicknessCm, Rows[I].RingSpeedCmPerSec);
        }
    }
    const FMorvekReelSteering::FDecision Decision = FMorvekReelSteering::Decide(Hits, Boss->AttackSerial, LastHandledHitKey, Player->IsDashing());
    if (Decision.Answer == FMorvekReelSteering::EAnswer::Parry)
    {
        Player->PressParry();
        ParryReleaseSeconds = Now + 0.3f;
    }
    else if (Decision.Answer == FMorvekReelSteering::EAnswer::Jump)
        Player->PressJump();
    // Stored even when the answer was neither parry nor jump; the next call to Decide gets it as
    // the last hit handled.
    if (Decision.Key >= 0)
        LastHandledHitKey = Decision.Key;
}

// Sets the movement input, and in 3D also the view. The view is turned first, because the movement
// is then expressed relative to the new yaw.
void AMorvekDemoReelActor::Steer(float DeltaSeconds)
{
    const ERealityMode Mode = Player->GetRealityMode();
    const bool bShifting = IsShifting(*Player);
    const FVector At = Player->GetActorLocation();
    const FVector BossAt = Boss->GetActorLocation();
    // In the side view only X matters. During a shift the input is set to zero, so that the last
    // direction does not carry on through the change of view.
    if (Mode == ERealityMode::Side2D || bShifting)
    {
        const float X = (Mode == ERealityMode::Side2D && !bShifting) ? FMorvekReelSteering::SideMoveX(float(BossAt.X - At.X), KeepDistanceCm) : 0.0f;
        Player->SetMoveInput(FVector2D(X, 0.0));
        return;
    }
    if (Mode != ERealityMode::FirstPerson3D)
        return;
    APlayerController* Controller = ControllerOf(Player.Get());
    const float Now = float(GetWorld()->GetTimeSeconds());
    if (bAimCamera && Controller)
    {
        FVector AimAt = BossAt + FVector(0.0, 0.0, 150.0);
        double Speed = Now - AimChangeSeconds < 1.5f ? 3.0 : 6.0;
        if (bAimAtClaws)
        {
            if (const AMorvekArenaHazards* Hazards = AMorvekArenaHazards::Find(this))
            {
                // Every arm of this arena is an original (none is a mirrored copy).
                double SumX = 0.0, SumY = 0.0;
                int32 Count = 0;
                for (const FMorvekClawArm& Arm : Hazards->Arms)
                {
                    // Arms 200 cm or more behind the player on the X axis are left out, as they
                    // would pull the average away from the view ahead. With none left, the camera
                    // keeps aiming at the boss.
                    if (Arm.BaseX <= At.X - 200.0)
                        continue;
                    SumX += Arm.BaseX;
                    SumY += Arm.BaseY;
                    ++Count;
                }
                if (Count > 0)
                {
                    AimAt = FVector(SumX / Count, SumY / Count, ClawAimHeightCm);
                    Speed = 3.0;
                }
            }
        }
        const FVector Eye = At + FVector(0.0, 0.0, Player->Reality ? Player->Reality->EyeHeight : 0.0f);
        FRotator Aim = (AimAt - Eye).Rotation();
        // Normalized before clamping: a pitch of 350 means -10 and becomes -8, whereas clamping
        // 350 directly would give 24.
        Aim.Pitch = std::clamp(FRotator::NormalizeAxis(Aim.Pitch), -8.0, 24.0);
        Aim.Roll = 0.0;
        Controller->SetControlRotation(FMath::RInterpConstantTo(Controller->GetControlRotation(), Aim, DeltaSeconds, Speed));
    }
    FVector2D Move = FVector2D::ZeroVector;
    if (bWalkToTarget)
    {
        const FVector2D To(WalkTarget.X - At.X, WalkTarget.Y - At.Y);
        const double Length = std::hypot(To.X, To.Y);
        // Stops close to the target, which avoids dividing by a length near zero and stepping back
        // and forth over the point.
        if (Length > 30.0)
            Move = FVector2D(To.X / Length, To.Y / Length);
    }
    else
        Move = FMorvekReelSteering::GroundMove(FVector2D(BossAt.X - At.X, BossAt.Y - At.Y), KeepDistanceCm);
    // Move is a direction in the world, while the input wants right and forward shares, so it is
    // projected on both axes. At yaw 90 Forward is (0, 1) and Right is (-1, 0); a Move of (1, 0)
    // then becomes the input (-1, 0), a step to the left.
    const double Yaw = (Controller ? Controller->GetControlRotation().Yaw : Player->GetActorRotation().Yaw) * UE_PI / 180.0;
    const FVector2D Forward(std::cos(Yaw), std::sin(Yaw));
    const FVector2D Right(-std::sin(Yaw), std::cos(Yaw));
    Player->SetMoveInput(FVector2D(std::clamp(Move.X * Right.X + Move.Y * Right.Y, -1.0, 1.0), std::clamp(Move.X * Forward.X + Move.Y * Forward.Y, -1.0, 1.0)));
}

// Ends the reel once, whether a Finish cue or the end of the list calls it. It stops the movement
// and the recording, writes the length and the picture list and fades to black; Tick asks for the
// exit later.
void AMorvekDemoReelActor::FinishReel()
{
    if (bFinished)
        return;
    bFinished = true;
    UWorld* World = GetWorld();
    // Without a world the start time stands in, which gives a length of 0.
    EndRealSeconds = World ? World->GetRealTimeSeconds() : BeginRealSeconds;
    KeepDistanceCm = 0.0f;
    if (Player)
        Player->SetMoveInput(FVector2D::ZeroVector);
    const bool bSound = FEngineDevices::GetAudioDevice().StopRecording();
    if (!bSound)
        UE_LOG(LogMorvekDemoReel, Warning, "the sound recording was not written");
    const bool bDone = FMorvekTestReport::WriteLines({DoneText(EndRealSeconds - BeginRealSeconds)}, "",
                                                     FMorvekSelfTestRun::SavedPath(FString(Folder) + "reel_done.txt"));
    if (APlayerController* Controller = ControllerOf(Player.Get()))
        if (APlayerCameraManager* Camera = Controller->GetPlayerCameraManager())
            Camera->StartCameraFade(0.0f, 1.0f, 0.6f, FLinearColor::Black, false, true);
    const bool bList = FMorvekTestReport::WriteLines(Shots.Lines, "\n", FMorvekSelfTestRun::SavedPath(FString(Folder) + "shots.txt"));
    // The run is concluded as good only if the sound, the length file and the picture list were
    // all written; refused pictures are passed on separately.
    FMorvekSelfTestRun::Get().Conclude(bSound && bDone && bList, Shots.Refused);
}
