/*
 * Runs the arena's hazards: it takes requests by name, starts them or queues them until the claws
 * are out, and advances the running ones each tick. Requests from the hazard subsystem's handlers
 * and from the command-line schedule both go through StartHazardByName, which refuses them until
 * Setup has loaded the tuning and built the arms. The claw phase decides between starting and
 * queueing, and the boss's health can move that phase. Times are world seconds from Now(), which
 * Tick reads once so that the steps it passes the time to agree on the moment.
 */
#include "Arena/MorvekArenaHazards.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/DynamicMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include "Arena/MorvekArenaDirector.h"
#include "Arena/MorvekArenaStriker.h"
#include "Audio/MorvekAudio.h"
#include "Boss/MorvekArenaHazardSubsystem.h"
#include "Boss/MorvekAttackShapes.h"
#include "Boss/MorvekBoss.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Framework/ActorIterator.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekArena);

MORVEK_IMPLEMENT_CLASS(AMorvekArenaHazards, CLASS_None)
{
    MORVEK_PROPERTY(WaveMeshes);
    MORVEK_PROPERTY(WaveMaterials);
    MORVEK_PROPERTY(Director);
    MORVEK_PROPERTY(Striker);
    MORVEK_PROPERTY(Shapes);
    MORVEK_PROPERTY(ClawMeshes);
    MORVEK_PROPERTY(ClawMaterials);
    MORVEK_PROPERTY(ClawSolids);
}

namespace
{
// Slightly under 1, so that a rounding error in the health fraction still counts as full.
constexpr float FullHealthFraction = 0.999f;
constexpr float DefaultDeckRadius = 3200.0f;

bool IsBossHidden(const AMorvekBoss* Boss) { return Boss->IsHidden(); }

// The hazard a request name stands for; stairs are slams with flags.
struct FHazardName
{
    EMorvekArenaHazard Hazard = EMorvekArenaHazard::None;
    bool bStair = false;
    bool bCollapsing = false;
    bool bEmerge = false;
};

// Matches without regard to case. An unknown name leaves Hazard at None, and so does
// "ClawsEmerge", so the caller must test bEmerge before it treats None as a refusal.
FHazardName ParseHazardName(FName Name)
{
    const FString& S = Name.ToString();
    auto Is = [&](const char* Text) { return Str::EqualsIgnoreCase(S, Text); };
    FHazardName Out;
    if (Is("ClawSlam"))
        Out.Hazard = EMorvekArenaHazard::ClawSlam;
    else if (Is("Wave"))
        Out.Hazard = EMorvekArenaHazard::Wave;
    else if (Is("ClawBarrage") || Is("ShellWalks"))
        Out.Hazard = EMorvekArenaHazard::ClawBarrage;
    else if (Is("TidalDivide"))
        Out.Hazard = EMorvekArenaHazard::TidalDivide;
    else if (Is("HighTideStair"))
        Out = {EMorvekArenaHazard::ClawSlam, true, false, false};
    else if (Is("CollapsingStair"))
        Out = {EMorvekArenaHazard::ClawSlam, true, true, false};
    else if (Is("ClawsEmerge"))
        Out.bEmerge = true;
    return Out;
}

bool Contains(const std::vector<EMorvekArenaHazard>& List, EMorvekArenaHazard Hazard)
{
    return std::find(List.begin(), List.end(), Hazard) != List.end();
}
}

AMorvekArenaHazards::AMorvekArenaHazards()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = true;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    Root->SetMobility(EComponentMobility::Movable);
    SetRootComponent(Root);
    Shapes = CreateDefaultSubobject<UMorvekAttackShapes>("Shapes");
    Shapes->SetupAttachment(Root);
}

// ---- Life cycle ----------------------------------------------------------------------------------

void AMorvekArenaHazards::Setup(AMorvekArenaDirector* InDirector)
{
    // A second call would build the arms and the water again and spawn another striker.
    if (bSetUp)
        return;
    bSetUp = true;
    Director = InDirector;
    LoadTuning();
    LoadClawProfile();
    // All far arms are built first, then the near ones in the same order, so with the four default
    // angles the first and the fifth arm built form a pair.
    for (float Angle : Tuning.Claws.FarAnglesDegrees)
        BuildClawArm(Angle, false);
    for (float Angle : Tuning.Claws.FarAnglesDegrees)
        BuildClawArm(360.0f - Angle, true);
    BuildWater();

    if (UWorld* World = GetWorld())
    {
        FActorSpawnParameters Params;
        Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        Striker = World->SpawnActor<AMorvekArenaStriker>(AMorvekArenaStriker::StaticClass(), FTransform::Identity, Params);
        if (Striker)
            Striker->Hazards = this;
    }
    // Has to come last: it may call SetClawsOut, which walks the arms built above.
    ReadCommandLine();
}

void AMorvekArenaHazards::ReadCommandLine()
{
    const FString& Line = FCommandLine::Get();
    FString List;
    if (FParse::Value(Line, "ArenaHazard=", List))
    {
        for (const FString& Item : Str::Split(List, ","))
        {
            const FString Name = Str::Trim(Item);
            if (!Name.empty())
                TimerHazards.push_back(FName(Name));
        }
        // These apply only together with a hazard list; an option that is absent leaves its member
        // at the value it had.
        FParse::Value(Line, "ArenaHazardEvery=", TimerEverySeconds);
        FParse::Value(Line, "ArenaHazardFirst=", TimerBurstStart);
        FParse::Value(Line, "ArenaHazardGap=", TimerGapSeconds);
    }
    FParse::Value(Line, "ArenaEmerge=", EmergeAtSeconds);
    // A schedule without its own emerge time wants the claws out from the start, otherwise its
    // first claw hazard would sit in the queue while they rise. A negative EmergeAtSeconds means
    // no time was given.
    if ((!TimerHazards.empty() && EmergeAtSeconds < 0.0f) || FParse::Param(Line, "ArenaClawsOut"))
        SetClawsOut(true);
}

void AMorvekArenaHazards::BeginPlay()
{
    Super::BeginPlay();
    BindService();
}

void AMorvekArenaHazards::BindService()
{
    UMorvekArenaHazardSubsystem* Service = UMorvekArenaHazardSubsystem::Get(this);
    if (!Service)
        return;
    // The subsystem may keep the handlers longer than this actor lives, so they hold it weakly and
    // answer false once it is gone.
    TWeakObjectPtr<AMorvekArenaHazards> Weak(this);
    Service->RequestHazardHandler = [Weak](FName Hazard, AActor* Who) {
        AMorvekArenaHazards* Self = Weak.Get();
        return Self ? Self->StartHazardByName(Hazard, Who) : false;
    };
    Service->AnyHazardRunningHandler = [Weak]() {
        const AMorvekArenaHazards* Self = Weak.Get();
        return Self ? Self->IsAnyHazardActive() : false;
    };
}

void AMorvekArenaHazards::EndPlay(const EEndPlayReason::Type Reason)
{
    if (UMorvekArenaHazardSubsystem* Service = UMorvekArenaHazardSubsystem::Get(this))
    {
        Service->RequestHazardHandler = nullptr;
        Service->AnyHazardRunningHandler = nullptr;
    }
    Super::EndPlay(Reason);
}

// ---- Requests ------------------------------------------------------------------------------------

bool AMorvekArenaHazards::StartHazardByName(FName Name, AActor* InInstigator)
{
    if (!bSetUp)
        return false;
    const FHazardName Parsed = ParseHazardName(Name);
    if (Parsed.bEmerge)
    {
        // Asking again while the claws are rising or out still counts as success but does not
        // restart the rise.
        if (ClawPhase == EMorvekClawPhase::UnderSea)
            BringClawsOut();
        return true;
    }
    const EMorvekArenaHazard Hazard = Parsed.Hazard;
    // IsHazardActive knows only running hazards, so the queue is searched separately to keep a
    // hazard from being queued twice.
    if (Hazard == EMorvekArenaHazard::None || IsHazardActive(Hazard) || Contains(QueuedHazards, Hazard))
        return false;
    // A stair schedules a wave of its own, so it is refused while a wave is running or queued,
    // another stair is pending, or a delayed start is still waiting.
    if (Parsed.bStair && (bWaveRunning || bStairPending || Contains(QueuedHazards, EMorvekArenaHazard::Wave) || !DelayedStarts.empty()))
        return false;

    HazardInstigator = InInstigator;
    // The divide does not wait for the claws and starts in whatever phase they are in.
    if (Hazard == EMorvekArenaHazard::TidalDivide)
        return StartHazard(Hazard);
    if (Hazard == EMorvekArenaHazard::ClawSlam)
    {
        // Written for plain slams too, so that the flags of an earlier stair do not carry over.
        // They are kept as members because a queued slam is started later, by its hazard kind
        // alone.
        bStairPending = Parsed.bStair;
        bCollapsingStair = Parsed.bCollapsing;
    }
    if (ClawPhase == EMorvekClawPhase::Out)
        return StartHazard(Hazard);
    if (ClawPhase == EMorvekClawPhase::UnderSea)
        BringClawsOut();
    // True means accepted, not started: the hazard waits for StartQueuedHazards.
    QueuedHazards.push_back(Hazard);
    return true;
}

bool AMorvekArenaHazards::StartHazard(EMorvekArenaHazard Hazard)
{
    const bool bAnyRunning = bClawSlamRunning || bWaveRunning || bBarrageRunning || bDivideRunning;
    // The tally is cleared only when nothing is running, so overlapping hazards share one count. A
    // stair's wave that starts while its slam still holds adds to the slam's count.
    if (!bAnyRunning)
    {
        Outcomes.clear();
        StrikesLanded = 0;
    }
    const float T = Now();
    bool bStarted = false;
    switch (Hazard)
    {
    case EMorvekArenaHazard::ClawSlam:
    {
        bStarted = StartClawSlam();
        if (bStairPending)
        {
            if (bStarted)
            {
                const FMorvekArenaSlamTuning& S = Tuning.ClawSlam;
                // The wave starts 0.1 s after the third claw lands. With the default tuning the
                // impacts come 1.3, 1.7 and 2.1 s after the start, and the wave at 2.2 s.
                DelayedStarts.push_back({T + S.WarnSeconds + 2.0f * S.StaggerSeconds + 0.1f, EMorvekArenaHazard::Wave});
            }
            else
                bCollapsingStair = false;
            // Cleared whether or not the slam started, since a flag left standing would block
            // later stairs.
            bStairPending = false;
        }
        break;
    }
    case EMorvekArenaHazard::Wave:
        bStarted = StartWave();
        break;
    case EMorvekArenaHazard::ClawBarrage:
        if (Tuning.ClawBarrage.Strikes >= 1)
        {
            // Starting only resets the state; the stabs themselves are left to UpdateClawBarrage,
            // which Tick calls while the flag is set.
            Stabs.clear();
            bBarrageRunning = true;
            BarrageStartSeconds = T;
            bStarted = true;
        }
        break;
    case EMorvekArenaHazard::TidalDivide:
        bStarted = StartTidalDivide();
        break;
    default:
        break;
    }
    if (bStarted)
    {
        LastHazardStartSeconds = T;
        UE_LOG(LogMorvekArena, Log, "Hazard started: %s", EnumToString(Hazard).c_str());
    }
    return bStarted;
}

void AMorvekArenaHazards::SetClawsOut(bool bInstant)
{
    // Keeps UpdateBossHealthRule from withdrawing the claws when the boss is at full health.
    bClawsForcedOut = true;
    if (!bInstant)
    {
        if (ClawPhase == EMorvekClawPhase::UnderSea)
            BringClawsOut();
        return;
    }
    for (int32 I = 0; I < int32(Arms.size()); ++I)
    {
        FMorvekClawArm& Arm = Arms[size_t(I)];
        Arm.bUp = true;
        Arm.EmergeStage = 2;
        // An arm whose surface is built keeps its present pose. Of the others, one that is not
        // idle is blended to its idle pose, and an idle far arm is set fully risen at once.
        if (Arm.State != EMorvekClawState::Idle && !Arm.bSurfaceBuilt)
            BlendClawPose(I, IdlePose(I, 0.0f), 0.3f, 0.0f, EMorvekClawState::Idle);
        else if (!Arm.bNear)
            Arm.Risen = 1.0f;
    }
    ClawPhase = EMorvekClawPhase::Out;
    StartQueuedHazards();
}

// Callers check for UnderSea first, because a second call would restart the rise from stage 0 for
// every arm.
void AMorvekArenaHazards::BringClawsOut()
{
    ClawPhase = EMorvekClawPhase::Emerging;
    EmergeStartSeconds = Now();
    for (FMorvekClawArm& Arm : Arms)
        Arm.EmergeStage = 0;
    if (Director)
    {
        Director->StrikeLightning(-88.0f);
        // The larger value wins, so a stronger pulse already under way is not cut down.
        Director->WetPulse = std::max(Director->WetPulse, 0.35f);
    }
}

void AMorvekArenaHazards::WithdrawClaws()
{
    // Touches only the phase and the arms' flags and stops no hazard, so the health rule waits
    // until none is active before it calls this.
    ClawPhase = EMorvekClawPhase::UnderSea;
    bClawsForcedOut = false;
    for (FMorvekClawArm& Arm : Arms)
        Arm.bUp = false;
}

void AMorvekArenaHazards::StartQueuedHazards()
{
    // The list is taken out before anything starts, so a request that arrives during a start goes
    // into a fresh queue and does not disturb this loop.
    const std::vector<EMorvekArenaHazard> Queue = std::move(QueuedHazards);
    QueuedHazards.clear();
    for (EMorvekArenaHazard Hazard : Queue)
        StartHazard(Hazard);
}

void AMorvekArenaHazards::PlayHazardCue(FName Cue, const FVector& Location) const
{
    if (bDirectorHidden)
        return;
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCueAtLocation(this, Cue, Location);
}

void AMorvekArenaHazards::NoteHazardEnded(EMorvekArenaHazard Hazard) const
{
    // StrikesLanded is the shared tally, so after an overlap the number includes the other
    // hazards' strikes.
    UE_LOG(LogMorvekArena, Log, "Hazard ended: %s, %d strikes landed", EnumToString(Hazard).c_str(), StrikesLanded);
}

// ---- Tuning files --------------------------------------------------------------------------------

void AMorvekArenaHazards::LoadTuning()
{
    Tuning = FMorvekArenaHazardTuning::MakeCodeDefaults();
    const FString Path = FPaths::Combine(FPaths::ProjectContentDir(), "Data/arena_hazards.json");
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, Path))
    {
        UE_LOG(LogMorvekArena, Warning, "Arena hazards: %s could not be read; code defaults", Path.c_str());
        return;
    }
    // Tuning is both Base and Out: the code defaults set above are the base, and they remain if
    // the text is rejected.
    FMorvekArenaHazardTuning::ParseOver(Text, Tuning, Tuning, Path);
}

// ---- Tick ----------------------------------------------------------------------------------------

void AMorvekArenaHazards::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!bSetUp)
        return;
    const float T = Now();
    BeginShapesFrame();
    UpdateDirectorVisibility(T);
    // For a limited time the player is pushed out of claws with a built surface.
    if (T < ReseatUntilSeconds)
        for (int32 I = 0; I < int32(Arms.size()); ++I)
            if (Arms[size_t(I)].bSurfaceBuilt)
                PushPlayerOutOfClaw(I);
    if (!bWarmUpDone)
        UpdateWaterWarmUp();
    UpdateBossHealthRule();
    if (EmergeAtSeconds >= 0.0f && T >= EmergeAtSeconds)
    {
        // A negative time disarms the option, so it acts once.
        EmergeAtSeconds = -1.0f;
        bClawsForcedOut = true;
        if (ClawPhase == EMorvekClawPhase::UnderSea)
            BringClawsOut();
    }
    if (ClawPhase == EMorvekClawPhase::Emerging)
        UpdateClawsEmerge(T);
    // Anything that can start a hazard runs before the hazard updates, so a hazard started in this
    // tick also gets its first update in it. The arms come last and see what the hazards did this
    // frame.
    UpdateTimerSchedule(T);
    UpdateDelayedStarts(T);
    UpdateClawLift(T);
    if (bWaveRunning)
        UpdateWave(T, DeltaSeconds);
    if (bBarrageRunning)
        UpdateClawBarrage(T);
    if (bDivideRunning)
        UpdateTidalDivide(T);
    if (!bWaterWarmUp)
        UpdateWaterMaterial(T, DeltaSeconds);
    FadeSprays(T);
    for (int32 I = 0; I < int32(Arms.size()); ++I)
    {
        UpdateClawArm(I, T, DeltaSeconds);
        UpdateClawShadow(I);
    }
    EndShapesFrame();
}

void AMorvekArenaHazards::UpdateWaterWarmUp()
{
    // The warm-up look lasts for the actor's first 0.8 s at most and ends early if a hazard
    // becomes active, so the wave meshes are back to normal before Tick updates a wave.
    const bool bQuiet = GetGameTimeSinceCreation() < 0.8f && !IsAnyHazardActive();
    if (bQuiet != bWaterWarmUp)
    {
        bWaterWarmUp = bQuiet;
        for (UStaticMeshComponent* Mesh : WaveMeshes)
            SetWarmUpLook(Mesh, bQuiet);
    }
    bWarmUpDone = !bQuiet;
}

void AMorvekArenaHazards::UpdateBossHealthRule()
{
    AMorvekBoss* Boss = FindBoss();
    // Must be compared before BossRef is overwritten on the next line.
    const bool bChanged = Boss != BossRef.Get();
    BossRef = Boss;
    if (!Boss || Boss->MaxHP <= 0.0f)
    {
        LastBossHealthFraction = -1.0f;
        return;
    }
    const float Fraction = Boss->GetHealthFraction();
    const bool bFull = Fraction >= FullHealthFraction;
    // Reacts to the change, not to the state: health going from 0.4 to 1.0 asks for a withdrawal,
    // while staying at 1.0 does not. A different boss found at full health counts as a change too.
    if (bFull && ClawPhase != EMorvekClawPhase::UnderSea
        && (bChanged || (LastBossHealthFraction >= 0.0f && LastBossHealthFraction < FullHealthFraction)))
        bWithdrawPending = true;
    if (bWithdrawPending && !IsAnyHazardActive())
    {
        bWithdrawPending = false;
        // Full health is tested again because the request may have waited for hazards to end. If
        // the boss was hurt meanwhile, or the claws were forced out, the request is dropped.
        if (bFull && ClawPhase != EMorvekClawPhase::UnderSea && !bClawsForcedOut)
            WithdrawClaws();
    }
    // With the default of 0.667 a living boss at 0.66 brings the claws out, and one at 0.67 does
    // not yet.
    if (ClawPhase == EMorvekClawPhase::UnderSea && Boss->HP > 0.0f && Fraction <= Tuning.Claws.EmergeAtBossHealthFraction)
        BringClawsOut();
    LastBossHealthFraction = Fraction;
}

void AMorvekArenaHazards::UpdateTimerSchedule(float T)
{
    const int32 N = int32(TimerHazards.size());
    if (N == 0)
        return;
    if (TimerIndex < N)
    {
        if (T >= float(TimerIndex) * TimerGapSeconds + TimerBurstStart)
        {
            StartHazardByName(TimerHazards[size_t(TimerIndex)], nullptr);
            ++TimerIndex;
        }
        return;
    }
    // The repeat counts from the start of the burst, not its end, and also waits until nothing is
    // active. With start 5 and a period of 20 it comes at 25 s or later, and the new start is the
    // actual time, so the gaps keep their length.
    if (T >= TimerBurstStart + TimerEverySeconds && !IsAnyHazardActive())
    {
        TimerBurstStart = T;
        TimerIndex = 1;
        StartHazardByName(TimerHazards[0], nullptr);
    }
}

void AMorvekArenaHazards::UpdateDelayedStarts(float T)
{
    // Goes backwards so that erasing an entry does not shift those still to be visited. The size
    // is tested again because StartHazard can change the list.
    for (int32 I = int32(DelayedStarts.size()) - 1; I >= 0; --I)
    {
        if (size_t(I) >= DelayedStarts.size() || DelayedStarts[size_t(I)].AtSeconds > T)
            continue;
        const EMorvekArenaHazard Hazard = DelayedStarts[size_t(I)].Hazard;
        // Erased before the start, so the entry is used up even when its hazard is already running
        // and the start is skipped.
        DelayedStarts.erase(DelayedStarts.begin() + I);
        if (!IsHazardActive(Hazard))
            StartHazard(Hazard);
    }
}

// ---- Queries -------------------------------------------------------------------------------------

AMorvekArenaHazards* AMorvekArenaHazards::Find(const UObject* WorldContext)
{
    const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World)
        return nullptr;
    for (TActorIterator<AMorvekArenaHazards> It(World); It; ++It)
        return *It;
    return nullptr;
}

AMorvekBoss* AMorvekArenaHazards::FindBoss() const
{
    // The remembered boss is kept until it is gone or hidden; only then are the world's bosses
    // searched, passing over harmless and hidden ones.
    AMorvekBoss* Cached = BossRef.Get();
    if (Cached && !IsBossHidden(Cached))
        return Cached;
    const UWorld* World = GetWorld();
    if (!World)
        return nullptr;
    for (TActorIterator<AMorvekBoss> It(World); It; ++It)
        if (!It->bHarmless && !IsBossHidden(*It))
            return *It;
    return nullptr;
}

bool AMorvekArenaHazards::IsAnyHazardActive() const
{
    // Queued and delayed hazards count as active, so the pause between a stair's slam and its wave
    // does not let the schedule repeat or the claws withdraw.
    return bClawSlamRunning || bWaveRunning || bBarrageRunning || bDivideRunning || !QueuedHazards.empty() || !DelayedStarts.empty();
}

bool AMorvekArenaHazards::IsHazardActive(EMorvekArenaHazard Hazard) const
{
    switch (Hazard)
    {
    case EMorvekArenaHazard::ClawSlam: return bClawSlamRunning;
    case EMorvekArenaHazard::Wave: return bWaveRunning;
    case EMorvekArenaHazard::ClawBarrage: return bBarrageRunning;
    case EMorvekArenaHazard::TidalDivide: return bDivideRunning;
    default: return false;
    }
}

float AMorvekArenaHazards::GetDeckRadius() const
{
    return Director ? Director->DeckRadius : DefaultDeckRadius;
}

float AMorvekArenaHazards::Now() const
{
    const UWorld* World = GetWorld();
    // Without a world the time is 0.
    return World ? float(World->GetTimeSeconds()) : 0.0f;
}

AMorvekPlayerCharacter* AMorvekArenaHazards::GetPlayer() const
{
    return AMorvekPlayerCharacter::Get(this);
}
