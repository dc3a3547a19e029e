/*
 * Measures wall-clock frame times phase by phase: 0 warms up, 1 records the requested views, 2 a
 * fight split by view, 3 the listed boss attacks, and 4 writes the results. Tick builds one sample
 * per frame and stores it in Samples while bRecording is set, or in FightSamples during phase 2.
 * Times within a step count from PhaseStart, so each timed step begins by resetting it. The report
 * gathers in Lines from BeginPlay on, and WriteResults saves it and concludes the run.
 */
#include "SelfTests/MorvekPerfProbe.h"

#include "Boss/MorvekBoss.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "SelfTests/FindFightBoss.h"
#include "SelfTests/IsPlainName.h"
#include "SelfTests/MorvekSelfTestRun.h"

#include "Core/CommandLine.h"
#include "Core/DateTime.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Core/TravelOptions.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/EngineGlobals.h"
#include "Framework/GameEngine.h"
#include "Framework/GameModeBase.h"
#include "Framework/World.h"
#include "Render/Renderer.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekPerfProbe);

MORVEK_IMPLEMENT_CLASS(AMorvekPerfProbe, CLASS_None) {}

namespace
{
const TCHAR* ModeName(ERealityMode Mode)
{
    return Mode == ERealityMode::Side2D ? "Side2D" : "FirstPerson3D";
}

// A name from the command line that becomes part of a file name: one plain name, else the default.
FString PlainOr(const FString& Value, const char* What, const FString& Default)
{
    // An empty value takes the default silently; only a name that was given and refused is logged.
    if (Value.empty() || IsPlainName(Value))
        return Value.empty() ? Default : Value;
    UE_LOG(LogMorvekPerfProbe, Warning, "%s '%s' is not one plain name (letters, digits, '_', '.', '-'): using '%s'", What, Value.c_str(),
           Default.c_str());
    return Default;
}
}

AMorvekPerfProbe::AMorvekPerfProbe()
{
    PrimaryActorTick.bCanEverTick = true;
    // A late tick group, so the actors of the earlier groups have already moved on in this frame
    // when the probe reads them.
    PrimaryActorTick.TickGroup = TG_PostUpdateWork;
}

// "2d, 3D,4D" gives "2d" and "3D". Unknown parts are dropped without a message, and the spelling
// is kept because the labels and picture names use it; TickModes compares without regard to case.
std::vector<FString> AMorvekPerfProbe::ParseModes(const FString& Value)
{
    std::vector<FString> Out;
    for (const FString& Part : Str::Split(Value, ",", true))
    {
        const FString Mode = Str::Trim(Part);
        if (Str::EqualsIgnoreCase(Mode, "2D") || Str::EqualsIgnoreCase(Mode, "3D"))
            Out.push_back(Mode);
    }
    return Out;
}

// The samples come by value, so sorting them here leaves the caller's list in recorded order.
FString AMorvekPerfProbe::FormatStats(const FString& Label, std::vector<FMorvekPerfSample> In)
{
    if (In.empty())
        return Label + ": no frames";
    std::sort(In.begin(), In.end(), [](const FMorvekPerfSample& A, const FMorvekPerfSample& B) { return A.FrameMs < B.FrameMs; });
    const int32 N = int32(In.size());
    // The index is cut down to a whole number: with 100 frames, 0.95 * 99 = 94.05 gives index 94
    // and 0.99 * 99 = 98.01 gives 98. The median below is index 49, the lower of the two middle
    // frames.
    const auto At = [&](double Share) { return In[size_t(std::clamp(int32(Share * (N - 1)), 0, N - 1))].FrameMs; };
    FMorvekPerfSample Sum;
    int32 Over20 = 0, Over33 = 0;
    for (const FMorvekPerfSample& S : In)
    {
        Sum.FrameMs += S.FrameMs;
        Sum.GameMs += S.GameMs;
        Sum.RenderMs += S.RenderMs;
        Sum.GpuMs += S.GpuMs;
        Sum.DrawCalls += S.DrawCalls;
        Sum.Triangles += S.Triangles;
        // The counts overlap: a 40 ms frame is in both.
        Over20 += S.FrameMs > 20.0 ? 1 : 0;
        Over33 += S.FrameMs > 33.0 ? 1 : 0;
    }
    return Printf("%s: %d | %.1f / %.1f / %.1f / %.1f / %.1f | %d / %d | %.1f / %.1f / %.1f | %.0f / %.0fk", Label.c_str(), N, Sum.FrameMs / N,
                  In[size_t((N - 1) / 2)].FrameMs, At(0.95), At(0.99), In.back().FrameMs, Over20, Over33, Sum.GameMs / N, Sum.RenderMs / N,
                  Sum.GpuMs / N, Sum.DrawCalls / N, Sum.Triangles / N / 1000.0);
}

void AMorvekPerfProbe::BeginPlay()
{
    Super::BeginPlay();
    // Frame times mean something only when every frame is drawn.
    if (FRenderer* Renderer = FEngineDevices::GetRenderer())
        Renderer->SetSkipUnreadFrames(false);
    const FString& Cmd = FCommandLine::Get();
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (!Run.ReadSwitch("PerfWarm=", 0, 3600, WarmSeconds) || !Run.ReadSwitch("PerfSeconds=", 0.1, 3600, PartSeconds) ||
        !Run.ReadSwitch("PerfFight=", 0, 3600, FightSeconds) || !Run.ReadSwitch("PerfHitch=", 0.1, 10000, HitchMs) ||
        !Run.ReadSwitch("PerfAttackShots=", 0, 3600, AttackShotSeconds))
        return;
    FString Value;
    if (FParse::Value(Cmd, "PerfTag=", Value))
        Tag = PlainOr(Value, "PerfTag=", FString());
    bWalk = FParse::Param(Cmd, "PerfWalk");
    bGpu = FParse::Param(Cmd, "PerfGpu");
    bParry = FParse::Param(Cmd, "PerfParry");
    bShots = FParse::Param(Cmd, "PerfShots");
    bAttackOnce = FParse::Param(Cmd, "PerfAttackOnce");
    if (FParse::Value(Cmd, "PerfModes=", Value))
        Modes = ParseModes(Value);
    if (FParse::Value(Cmd, "PerfAttack=", Value))
        AttackIds = Str::Split(Value, "+", true);
    if (const AGameModeBase* Mode = GetWorld() ? GetWorld()->GetAuthGameMode() : nullptr)
        SceneName = PlainOr(FTravelOptions::ParseOption(Mode->OptionsString, "Scene"), "Scene=", "Default");
    // Both clocks start together, so the first frame time is measured from here and not from zero.
    PhaseStart = LastTick = FPlatformTime::WallSeconds();
    // The temporary string behind c_str() lives until the end of the full expression, long enough
    // for Printf to read it.
    Lines.push_back(Printf("Frame times in scene %s%s, %s", SceneName.c_str(), Tag.empty() ? "" : (" (" + Tag + ")").c_str(),
                           FDateTime::Now().ToString("%Y.%m.%d-%H.%M.%S").c_str()));
    Lines.push_back("part: frames | mean / median / p95 / p99 / longest ms | over 20 ms / over 33 ms | game / render / GPU ms | draw calls / triangles");
    // Set only when the running family is this probe's own, so a timeout of another test does not
    // write this report. On a timeout the lines gathered so far are still saved.
    if (Run.IsRunning() && Run.GetFamily().Switch == "MorvekPerfProbe")
        Run.SetTimeoutHandler([this](const FString& Detail) {
            Lines.push_back(Printf("FAIL %s (%s)", FMorvekSelfTestRun::TimeoutSentence, Detail.c_str()));
            WriteResults();
        });
}

void AMorvekPerfProbe::EndPlay(const EEndPlayReason::Type Reason)
{
    // The handler holds a raw pointer to this actor, so it has to go before the actor does.
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

// Scene "Arena" with tag "a" gives "Arena_a", and without a tag "Arena". The result file and the
// mode pictures share it, so runs with the same scene and tag use the same paths.
FString AMorvekPerfProbe::FilePart() const
{
    return SceneName + (Tag.empty() ? "" : "_" + Tag);
}

void AMorvekPerfProbe::Shot(const FString& Name) const
{
    FMorvekSelfTestRun::RequestShot(FMorvekSelfTestRun::SavedPath("PerfProbe/" + Name), false);
}

// Tells where a hitch fell: the view, then the attack and its clock if the boss is in the middle
// of one, as in "Side2D, Slam at 0.85 s".
FString AMorvekPerfProbe::DescribeMoment() const
{
    const AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    FString Out;
    if (Player && Player->Reality)
        Out = Player->Reality->bShifting ? "changing view" : ModeName(Player->Reality->Mode);
    if (const AMorvekBoss* Boss = FindFightBoss(this))
    {
        const EBossState State = Boss->GetState();
        if (State == EBossState::Windup || State == EBossState::Active || State == EBossState::Recovery)
            Out += Printf(", %s at %.2f s%s", Boss->CurrentAttack.AttackID.c_str(), Boss->AttackClock, Boss->IsGiantPhase() ? ", the giant" : "");
    }
    return Out;
}

void AMorvekPerfProbe::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (bFinished)
        return;
    const double Now = FPlatformTime::WallSeconds();
    // The wall clock between two ticks of this actor, not DeltaSeconds, so it spans everything
    // done in between, the probe's own work included.
    const double FrameMs = (Now - LastTick) * 1000.0;
    LastTick = Now;
    const double T = Now - PhaseStart;
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    FMorvekSelfTestRun::Get().SetWaiting(Printf("phase %d, mode %d, attack %d", Phase, ModeIndex, AttackIndex));
    if (!Player)
    {
        // The minute counts from PhaseStart: from BeginPlay if no player has come yet, otherwise
        // from the start of the current step.
        if (T > 60.0)
        {
            Lines.push_back("no player in this scene after a minute");
            WriteResults();
        }
        return;
    }
    // Set again every tick, so a player character that replaces this one is covered too.
    if (Player->Health)
        Player->Health->bCannotDie = true;
    AMorvekBoss* Boss = FindFightBoss(this);

    FMorvekPerfSample Sample;
    Sample.FrameMs = FrameMs;
    // Without an engine or a renderer the matching fields keep their initial values, and the frame
    // still counts with its wall time.
    if (const UGameEngine* Engine = GEngine)
    {
        Sample.GameMs = Engine->GetUnitTimes().GameMs;
        Sample.RenderMs = Engine->GetUnitTimes().DrawMs;
    }
    if (const FRenderer* Renderer = FEngineDevices::GetRenderer())
    {
        const FRenderStats& Stats = Renderer->GetLastFrame().Stats;
        Sample.GpuMs = Stats.GpuMilliseconds;
        Sample.DrawCalls = Stats.DrawCalls;
        Sample.Triangles = double(Stats.Triangles);
    }
    // Stored before the phase code runs. The tick that switches recording on therefore leaves out
    // its own frame, which passed before the part began, and the tick that ends a part has already
    // stored its last one.
    if (bRecording)
    {
        Samples.push_back(Sample);
        if (FrameMs > HitchMs)
            Lines.push_back(Printf("  hitch %.0f ms in %s at %.2f s (%s)", FrameMs, PartLabel.c_str(), T, DescribeMoment().c_str()));
    }

    switch (Phase)
    {
    case 0:
        if (T >= WarmSeconds)
        {
            // Kept before phase 1 switches the boss's own attacks off; phase 3 puts the value back
            // when the attack list is done.
            if (Boss)
                bSavedAutoAttack = Boss->bAutoAttack;
            Phase = 1;
            PhaseStart = Now;
        }
        break;
    case 1: TickModes(*Player, Boss, T, Now); break;
    case 2:
        // Without a boss or a fight time the phase is skipped, and phase 3 takes over on the next
        // tick.
        if (!Boss || FightSeconds <= 0.0f)
        {
            Phase = 3;
            PhaseStart = Now;
            break;
        }
        if (!bPartStarted)
        {
            // On the phase's first tick, not in a wall-clock window: at large sizes one frame outlasts any window.
            bPartStarted = true;
            Boss->bAutoAttack = true;
        }
        {
            const URealityComponent* Reality = Player->Reality.Get();
            // Index 0 is the side view, 1 is 3D and 2 a change of view, which wins over the mode.
            // The three stats lines below rely on this order.
            const int32 View = Reality && Reality->bShifting ? 2 : (Reality && Reality->Mode == ERealityMode::FirstPerson3D ? 1 : 0);
            FightSamples[size_t(View)].push_back(Sample);
        }
        // bRecording is off during the fight, so the hitch check above does not cover it.
        if (FrameMs > HitchMs)
            Lines.push_back(Printf("  hitch %.0f ms in the fight at %.2f s (%s)", FrameMs, T, DescribeMoment().c_str()));
        if (T >= FightSeconds)
        {
            AddStatsLine("fight, side view", FightSamples[0]);
            AddStatsLine("fight, 3D", FightSamples[1]);
            AddStatsLine("fight, changing view", FightSamples[2]);
            Phase = 3;
            PhaseStart = Now;
        }
        break;
    case 3:
        // Tested first because TickAttacks takes the boss by reference. Phase 4 then reaches the
        // default case on the next tick.
        if (!Boss)
        {
            Phase = 4;
            break;
        }
        if (AttackIndex >= int32(AttackIds.size()))
        {
            Boss->bAutoAttack = bSavedAutoAttack;
            Phase = 4;
            break;
        }
        TickAttacks(*Player, *Boss, T, Now);
        break;
    default: WriteResults(); break;
    }
}

// Takes one entry of Modes through three steps spread over many ticks: switch the view, settle for
// 2 s, record for PartSeconds. bPartStarted and bRecording tell the steps apart, and the end of a
// part clears both for the next entry.
void AMorvekPerfProbe::TickModes(AMorvekPlayerCharacter& Player, AMorvekBoss* Boss, double T, double Now)
{
    if (ModeIndex >= int32(Modes.size()))
    {
        Player.SetMoveInput(FVector2D(0.0, 0.0));
        Phase = 2;
        PhaseStart = Now;
        // Phase 2 uses the same flag to know its own first tick.
        bPartStarted = false;
        return;
    }
    const FString& M = Modes[size_t(ModeIndex)];
    const bool b3D = Str::EqualsIgnoreCase(M, "3D");
    if (!bRecording)
    {
        // The part's first tick switches the view, however long that frame takes, and the settle time
        // counts from it; a shift something else starts while settling is undone the same way.
        const ERealityMode Want = b3D ? ERealityMode::FirstPerson3D : ERealityMode::Side2D;
        if (!bPartStarted && Boss)
            Boss->bAutoAttack = false;
        if (URealityComponent* Reality = Player.Reality.Get(); Reality && (Reality->Mode != Want || Reality->bShifting))
            Reality->SetModeImmediate(Want);
        if (!bPartStarted)
        {
            bPartStarted = true;
            PhaseStart = Now;
            return;
        }
        if (T < 2.0)
            return;
        PartLabel = M + " standing" + (bWalk ? " then walking" : "");
        Samples.clear();
        bRecording = true;
        PhaseStart = Now;
        return;
    }
    // The events of a part are shares of its length. With PartSeconds at 10 and the switches on,
    // the GPU note comes at 3 s, the standing picture at 4.5 s, the walk starts at 5 s, its
    // pictures follow at 6, 7 and 8 s, and the part ends at 10 s.
    if (bGpu && !bGpuAsked && T >= 0.3 * PartSeconds && GEngine)
    {
        bGpuAsked = true;   // the renderer keeps no GPU profile of its own: the frames' GPU times stand for it
        UE_LOG(LogMorvekPerfProbe, Log, "ProfileGPU: no GPU profile in this engine; the GPU column holds the frames' GPU times");
    }
    if (bShots && !bModeShotTaken && T >= 0.45 * PartSeconds)
    {
        bModeShotTaken = true;
        Shot(Printf("%s_%s.png", FilePart().c_str(), M.c_str()));
    }
    // Given again every tick until the part ends. The axis depends on the view: the second
    // component in 3D, the first in the side view.
    if (bWalk && T >= 0.5 * PartSeconds)
        Player.SetMoveInput(b3D ? FVector2D(0.0, 1.0) : FVector2D(1.0, 0.0));
    if (bShots && bWalk && WalkShots < 3 && T >= (0.6 + 0.1 * WalkShots) * PartSeconds)
    {
        Shot(Printf("%s_%s_walk%d.png", FilePart().c_str(), M.c_str(), WalkShots));
        ++WalkShots;
    }
    if (T >= PartSeconds)
    {
        Player.SetMoveInput(FVector2D(0.0, 0.0));
        bRecording = false;
        AddStatsLine(PartLabel, Samples);
        ++ModeIndex;
        // These flags belong to one part; left set, they would suppress the next mode's note,
        // picture and view switch.
        bGpuAsked = bModeShotTaken = bPartStarted = false;
        WalkShots = 0;
        PhaseStart = Now;
    }
}

// Starts the next ID at its first run and restarts the clock, so the 1.5 s pause and the 40 s
// limit count anew.
void AMorvekPerfProbe::NextAttack()
{
    ++AttackIndex;
    AttackRun = 0;
    PhaseStart = FPlatformTime::WallSeconds();
}

// Alternates between waiting for the boss to stand and recording one attack, told apart by
// bRecording. An ID is run twice, or once with bAttackOnce, before NextAttack moves on. Her own
// attacks are switched off on every tick, so only the listed ones are measured.
void AMorvekPerfProbe::TickAttacks(AMorvekPlayerCharacter& Player, AMorvekBoss& Boss, double T, double Now)
{
    const FString& A = AttackIds[size_t(AttackIndex)];
    Boss.bAutoAttack = false;
    UCombatComponent* Combat = Player.Combat.Get();
    if (bParry && bRecording)
    {
        const int32 Hit = Boss.GetNextHitIndex();
        const float ToHit = Hit >= 0 ? Boss.GetSecondsToHit(Hit) : -1.0f;
        // At 60 frames a second about four ticks fall inside the last 0.07 s before a hit, so
        // LastParriedHit keeps the parry to one press per hit.
        if (Hit >= 0 && Hit != LastParriedHit && ToHit >= 0.0f && ToHit <= 0.07f)
        {
            Player.SetFacing(Boss.GetActorLocation().X >= Player.GetActorLocation().X ? 1.0f : -1.0f);
            Player.PressParry();
            LastParriedHit = Hit;
            LastParryTime = Now;
        }
        else if (LastParryTime > 0.0 && Now - LastParryTime > 0.45)
        {
            if (Combat)
                Combat->OnParryReleased();
            // Zero means that no parry is held. The end of a recording tests the same value to
            // release one that is still down.
            LastParryTime = 0.0;
        }
    }
    if (bRecording)
    {
        // Picture n is due at n * AttackShotSeconds, so a late one does not push back the rest: at
        // 0.5 s they fall at 0, 0.5 and 1.0 s. The return below leaves the test for the attack's
        // end to a later tick.
        if (AttackShotSeconds > 0.0f && AttackShots < 60 && T >= AttackShots * AttackShotSeconds)
        {
            Shot(Printf("atk_%s%s_%d_%02d.png", Tag.empty() ? "" : (Tag + "_").c_str(), A.c_str(), AttackRun, AttackShots));
            ++AttackShots;
            return;
        }
        // The first second is exempt, so that an Idle state read just after the start does not end
        // the part. The 40 s limit closes an attack that does not return to Idle.
        if ((T > 1.0 && Boss.GetState() == EBossState::Idle) || T > 40.0)
        {
            if (Combat && LastParryTime > 0.0)
                Combat->OnParryReleased();
            LastParryTime = 0.0;
            bRecording = false;
            AddStatsLine(PartLabel, Samples);
            ++AttackRun;
            PhaseStart = Now;
            if (AttackRun >= (bAttackOnce ? 1 : 2))
                NextAttack();
        }
        return;
    }
    const URealityComponent* Reality = Player.Reality.Get();
    // Starts only when she is idle and still and the view is at rest, so that the numbers do not
    // take in the end of something else.
    if (T > 1.5 && Boss.GetState() == EBossState::Idle && !Boss.IsMoving() && !(Reality && Reality->bShifting))
    {
        if (!Boss.StartAttackByID(A))
        {
            // An ID that cannot be started is reported once and dropped, its second run included.
            Lines.push_back(A + ": could not be started");
            NextAttack();
            return;
        }
        LastParriedHit = -1;
        AttackShots = 0;
        PartLabel = A + ", " + (AttackRun == 0 ? "first time" : "second time");
        Samples.clear();
        bRecording = true;
        PhaseStart = Now;
    }
    else if (T > 40.0)
    {
        // The wait is bounded too, so an ID whose conditions never come together costs 40 s and
        // not the whole run.
        Lines.push_back(A + ": she never came to stand");
        NextAttack();
    }
}

void AMorvekPerfProbe::WriteResults()
{
    if (bFinished)
        return;
    // Set before anything is written: both the timeout handler and Tick can arrive here, and only
    // the first call may save and conclude.
    bFinished = true;
    Phase = 4;
    const FString Path = FMorvekSelfTestRun::SavedPath("PerfProbe/" + FilePart() + ".txt");
    IFileManager::Get().MakeDirectory(FPaths::GetPath(Path), true);
    FString Text;
    for (const FString& Line : Lines)
        Text += Line + "\n";
    const bool bWritten = FFileHelper::SaveStringToFile(Text, Path);
    if (!bWritten)
        UE_LOG(LogMorvekPerfProbe, Error, "Could not write %s", Path.c_str());
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // The value passed on is whether the file was written; the measured times play no part in it.
    Run.Conclude(bWritten, 0);
    // With PerfStay no exit is requested, and bFinished keeps the later ticks idle.
    if (!FParse::Param(FCommandLine::Get(), "PerfStay"))
        Run.RequestExit();
}
