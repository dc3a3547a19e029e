/*
 * Turns changes in game state into cues and loop levels, polled once a frame from Tick. The
 * functions held by FMorvekAudioDirectorSources fill plain view structs for player, bosses and
 * breakout, and the update methods compare these with values remembered in members; an unset
 * source just skips its part. Order matters: the player step queues a sword-hit cue, the boss step
 * may swap it for a better match, and Tick plays it last. Scene flags set by StartSceneMusic
 * decide which music updates do anything. Reality cuts arrive separately, through delegates bound
 * to the watched player.
 */
#include "AudioDirector/MorvekAudioDirector.h"

#include "Audio/MorvekAudio.h"
#include "Player/RealityComponent.h"

#include "Core/Math/MathUtility.h"
#include "Framework/Actor.h"
#include "Framework/Pawn.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(UMorvekAudioDirector, CLASS_None)
{
    MORVEK_PROPERTY(bSceneMusicStarted);
    MORVEK_PROPERTY(bBossScene);
    MORVEK_PROPERTY(bPhaseTwo);
    MORVEK_PROPERTY(bBreakoutScene);
    MORVEK_PROPERTY(bSpaceRaised);
    MORVEK_PROPERTY(bSpaceLowered);
    MORVEK_PROPERTY(bVoidScene);
    MORVEK_PROPERTY(LastDiningWeight);
    MORVEK_PROPERTY(DiningTimer);
    MORVEK_PROPERTY(bPendingCue);
    MORVEK_PROPERTY(PendingCueLocation);
    MORVEK_PROPERTY(PendingCue);
    MORVEK_PROPERTY(LastHitCount);
    MORVEK_PROPERTY(LastSwingCount);
    MORVEK_PROPERTY(LastDefenseSeconds);
    MORVEK_PROPERTY(bWasDashing);
    MORVEK_PROPERTY(bWasOnGround);
    MORVEK_PROPERTY(bWasDead);
    MORVEK_PROPERTY(AirSeconds);
    MORVEK_PROPERTY(StepDistance);
}

namespace
{
// The loops each scene starts, in order; a silent loop is started and set to level 0 at once.
struct FSceneLoop
{
    const char* CueID;
    float FadeInSeconds;
    bool bSilent;
};
struct FSceneLoops
{
    const char* Scene;
    std::vector<FSceneLoop> Loops;
};
// Silent loops run from the scene's start so that a later SetLoopLevel is enough to bring them in:
// the second boss track on phase two, the dining tune near the table, the space bed at the tear. A
// loop renamed here must be renamed in those updates as well.
const std::vector<FSceneLoops>& SceneLoopTable()
{
    static const std::vector<FSceneLoops> Table = {
        {"Boss", {{"world_storm_sea_loop", 1.0f, false}, {"world_wind_loop", 1.0f, false},
                  {"music_boss_p1_loop", 2.0f, false}, {"music_boss_p2_loop", 0.0f, true}}},
        {"Void", {{"world_void_hum_loop", 1.0f, false}, {"music_void_loop", 3.0f, false}, {"music_dining_loop", 0.0f, true}}},
        {"Breakout", {{"music_breakout", 0.0f, false}, {"breakout_space_loop", 0.0f, true}}},
        {"Tutorial", {{"world_wind_loop", 1.0f, false}, {"music_tutorial_loop", 2.0f, false}}},
        {"Dream", {{"world_wind_loop", 1.0f, false}, {"music_tutorial_loop", 2.0f, false}}},
        {"Title", {{"music_title_loop", 2.0f, false}}},
    };
    return Table;
}

constexpr float FootstepStride = 115.0f;   // cm between footsteps
constexpr float FirstStepDistance = 90.0f; // so the first step sounds after 25 cm
}

bool UMorvekAudioDirector::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return Super::DoesSupportWorldType(WorldType);
}

UMorvekAudio* UMorvekAudioDirector::GetAudio() const
{
    return UMorvekAudio::Get(this);
}

void UMorvekAudioDirector::Tick(float DeltaSeconds)
{
    UWorld* World = GetWorld();
    if (!World || !World->HasBegunPlay())
        return;
    UMorvekAudio* Audio = GetAudio();
    if (!bSceneMusicStarted)
    {
        // Set before the attempt, so Tick tries once per world even if audio or the scene name is
        // not available then.
        bSceneMusicStarted = true;
        if (Audio)
        {
            // A pitch left by the last scene never carries into this one.
            Audio->MusicPitchTarget = 1.0f;
            Audio->MusicPitchRate = 1000.0f;
            Audio->TickMusicPitch(1.0f);
        }
        StartSceneMusic();
    }
    if (Audio)
    {
        Audio->TickMusicPitch(DeltaSeconds);
        Audio->TickVoices();
    }

    const FMorvekAudioDirectorSources& Sources = FMorvekAudioDirectorSources::Get();
    FMorvekAudioPlayerView Player;
    if (Sources.Player && Sources.Player(*World, Player) && Player.Pawn)
    {
        // Done before the comparisons below, so a new pawn's counters are not measured against the
        // old pawn's.
        if (Player.Pawn != WatchedPlayer.Get())
            WatchPlayer(Player);
        if (Player.Controller && Player.Camera)
        {
            // In front of the camera at the player's depth.
            const double Distance = (Player.Camera->GetComponentLocation() - Player.Location).Size();
            // The offset runs along the camera's forward axis. With the camera 400 cm from the
            // player, the listener sits 400 cm ahead of it, so loudness follows distance from the
            // player while left and right follow the view.
            Player.Controller->SetAudioListenerOverride(Player.Camera, FVector(Distance, 0.0, 0.0), FRotator(0.0, 0.0, 0.0));
        }
        UpdatePlayerSounds(Player, DeltaSeconds);
        UpdateDiningMusic(Player, DeltaSeconds);
    }
    // Has to stay between the player step, which queues the hit cue, and the block below that
    // plays it.
    UpdateBossSounds();
    UpdateBreakoutMusic();
    if (bPendingCue)
    {
        bPendingCue = false;
        if (Audio)
            Audio->PlayCueAtLocation(this, PendingCue, PendingCueLocation);
    }
}

// Moves the delegate bindings from the old reality component to the new one. The old one is held
// weakly and may be gone already; without the removal, a component still alive would go on
// triggering cut sounds here.
void UMorvekAudioDirector::WatchPlayer(const FMorvekAudioPlayerView& Player)
{
    if (URealityComponent* Old = WatchedReality.Get())
    {
        Old->OnShiftStarted.RemoveAll(this);
        Old->OnShiftFinished.RemoveAll(this);
    }
    WatchedPlayer = Player.Pawn;
    WatchedReality = Player.Reality;
    if (Player.Reality)
    {
        Player.Reality->OnShiftStarted.AddUObject(this, &UMorvekAudioDirector::OnCutStarted);
        Player.Reality->OnShiftFinished.AddUObject(this, &UMorvekAudioDirector::OnCutCommitted);
    }
    // Nothing from before this pawn was watched sounds.
    LastHitCount = Player.SwordHitCount;
    LastSwingCount = Player.SwingCount;
    LastDefenseSeconds = Player.LastOutcomeTime;
}

void UMorvekAudioDirector::StartSceneMusic()
{
    UMorvekAudio* Audio = GetAudio();
    UWorld* World = GetWorld();
    const FMorvekAudioDirectorSources& Sources = FMorvekAudioDirectorSources::Get();
    FString Scene;
    // Leaves before anything is stopped, so loops already running go on when the scene cannot be
    // named.
    if (!Audio || !World || !Sources.SceneName || !Sources.SceneName(*World, Scene))
        return;
    Audio->StopAllLoops(0.0f);
    // Cleared first, so a scene not in the table ends up with no loops and with its music updates
    // switched off.
    bBossScene = bPhaseTwo = bBreakoutScene = bSpaceRaised = bSpaceLowered = bVoidScene = false;
    DinnerTable = nullptr;
    // A negative weight makes UpdateDiningMusic skip its timer and apply a level on its first
    // pass.
    LastDiningWeight = -1.0f;
    for (const FSceneLoops& Entry : SceneLoopTable())
    {
        if (!Str::EqualsIgnoreCase(Scene, Entry.Scene))
            continue;
        bBossScene = Str::EqualsIgnoreCase(Entry.Scene, "Boss");
        bVoidScene = Str::EqualsIgnoreCase(Entry.Scene, "Void");
        bBreakoutScene = Str::EqualsIgnoreCase(Entry.Scene, "Breakout");
        for (const FSceneLoop& Loop : Entry.Loops)
        {
            Audio->StartLoop(this, FName(Loop.CueID), Loop.FadeInSeconds);
            if (Loop.bSilent)
                Audio->SetLoopLevel(FName(Loop.CueID), 0.0f, 0.0f);
        }
        break;
    }
}

void UMorvekAudioDirector::UpdatePlayerSounds(const FMorvekAudioPlayerView& Player, float DeltaSeconds)
{
    UMorvekAudio* Audio = GetAudio();
    if (!Audio)
        return;
    // Counted, not seen: the swing's first phase is shorter than a frame below 23 fps.
    if (Player.SwingCount != LastSwingCount)
        Audio->PlayCue(this, FName("player_sword_swing"));
    LastSwingCount = Player.SwingCount;

    if (Player.SwordHitCount != LastHitCount)
    {
        LastHitCount = Player.SwordHitCount;
        // Played at the end of the frame: the boss step may tell what was struck.
        bPendingCue = true;
        // The cue is placed 150 cm ahead of the player, roughly where the blade lands. The shell
        // sound is the default, kept when no boss lost health this frame.
        PendingCueLocation = Player.Location + Player.Facing * 150.0;
        PendingCue = FName("player_sword_hit_shell");
    }

    // The outcome's time, not its kind, marks a new event, so two perfect parries in a row both
    // sound.
    if (Player.LastOutcomeTime != LastDefenseSeconds)
    {
        LastDefenseSeconds = Player.LastOutcomeTime;
        switch (Player.LastOutcome)
        {
        case EDefenseOutcome::Perfect: Audio->PlayCue(this, FName("player_parry_perfect")); break;
        case EDefenseOutcome::Guarded: Audio->PlayCue(this, FName("player_guard_block")); break;
        case EDefenseOutcome::Hit:
            if (Player.LastOutcomeDamage > 0.0f)
                Audio->PlayCue(this, FName("player_hurt"));
            break;
        default: break;
        }
    }

    if (Player.bDashing && !bWasDashing)
        Audio->PlayCue(this, FName("player_dash"));
    bWasDashing = Player.bDashing;

    if (Player.bOnGround)
    {
        // Short gaps in ground contact stay silent: at 60 fps, 6 frames in the air make 0.1 s and
        // no cue, while 12 make 0.2 s and a landing.
        if (!bWasOnGround && AirSeconds > 0.15f)
            Audio->PlayCue(this, FName("player_land"));
        AirSeconds = 0.0f;
    }
    else
    {
        // Leaving the ground counts as a jump at more than 100 cm/s upwards, so walking off a
        // ledge makes no sound.
        if (bWasOnGround && Player.Velocity.Z > 100.0 && !Player.bDashing)
            Audio->PlayCue(this, FName("player_jump"));
        AirSeconds += DeltaSeconds;
    }
    bWasOnGround = Player.bOnGround;

    // Vertical speed is left out, so footsteps follow ground distance. At 460 cm/s a stride of 115
    // cm gives a step about every 0.25 s.
    const float Speed = float(std::sqrt(Player.Velocity.X * Player.Velocity.X + Player.Velocity.Y * Player.Velocity.Y));
    if (Player.bOnGround && !Player.bDashing && Speed > 150.0f)
    {
        StepDistance += Speed * DeltaSeconds;
        if (StepDistance >= FootstepStride)
        {
            StepDistance = 0.0f;
            Audio->PlayCue(this, FName("player_footstep"));
        }
    }
    else
        StepDistance = FirstStepDistance;

    if (Player.bDead && !bWasDead)
        Audio->PlayCue(this, FName("player_death"));
    bWasDead = Player.bDead;
}

void UMorvekAudioDirector::UpdateDiningMusic(const FMorvekAudioPlayerView& Player, float DeltaSeconds)
{
    UMorvekAudio* Audio = GetAudio();
    UWorld* World = GetWorld();
    if (!bVoidScene || !Audio || !World)
        return;
    DiningTimer += DeltaSeconds;
    // Limits the work to about ten times a second. Until a first level has been applied the wait
    // is skipped, so a table that appears late is looked for each frame.
    if (DiningTimer < 0.1f && LastDiningWeight >= 0.0f)
        return;
    DiningTimer = 0.0f;
    if (!DinnerTable.IsValid())
    {
        const FMorvekAudioDirectorSources& Sources = FMorvekAudioDirectorSources::Get();
        DinnerTable = Sources.DinnerTable ? Sources.DinnerTable(*World) : nullptr;
        if (!DinnerTable.IsValid())
            return;
    }
    // Height is ignored; the distance is measured on the floor plane.
    const FVector Table = DinnerTable->GetActorLocation();
    const double Dx = Table.X - Player.Location.X;
    const double Dy = Table.Y - Player.Location.Y;
    const float Distance = float(std::sqrt(Dx * Dx + Dy * Dy));
    const FMorvekAudioDirectorSettings& Settings = Audio->GetDirectorSettings();
    // With full volume at 300 cm and silence at 1100 cm, a player at 700 cm gets F = 0.5 and a
    // weight of 0.25, as squaring makes the tune drop quickly at first. The minimum span of 1
    // prevents a division by zero when both distances are equal.
    const float F = FMath::Clamp((Distance - Settings.DiningFullDistance) /
                                     FMath::Max(Settings.DiningSilentDistance - Settings.DiningFullDistance, 1.0f),
                                 0.0f, 1.0f);
    const float Weight = (1.0f - F) * (1.0f - F);
    // Tiny changes are not sent on, which spares restarting the 0.3 s fade for nothing. The
    // starting value of -1 differs enough from any weight to pass.
    if (std::fabs(Weight - LastDiningWeight) <= 0.005f)
        return;
    LastDiningWeight = Weight;
    Audio->SetLoopLevel(FName("music_dining_loop"), Weight, 0.3f);
    // The void music gives way as the tune rises: with a DiningVoidMusicLevel of 0.2 and a weight
    // of 0.25 it plays at 0.8.
    Audio->SetLoopLevel(FName("music_void_loop"), 1.0f + (Settings.DiningVoidMusicLevel - 1.0f) * Weight, 0.3f);
}

// Finds or creates the memory for one boss, dropping entries whose actor is gone. The reference
// points into a vector, so it must not be kept across another call, which may erase or add
// entries.
FMorvekBossSoundState& UMorvekAudioDirector::BossStateFor(AActor* Boss)
{
    std::erase_if(BossStates, [](const FMorvekBossSoundState& S) { return !S.Boss.IsValid(); });
    for (FMorvekBossSoundState& State : BossStates)
        if (State.Boss.Get() == Boss)
            return State;
    FMorvekBossSoundState& Fresh = BossStates.emplace_back();
    Fresh.Boss = Boss;
    return Fresh;
}

void UMorvekAudioDirector::UpdateBossSounds()
{
    UMorvekAudio* Audio = GetAudio();
    UWorld* World = GetWorld();
    const FMorvekAudioDirectorSources& Sources = FMorvekAudioDirectorSources::Get();
    if (!Audio || !World || !Sources.Bosses)
        return;
    std::vector<FMorvekAudioBossView> Bosses;
    Sources.Bosses(*World, Bosses);
    for (const FMorvekAudioBossView& Boss : Bosses)
    {
        if (!Boss.Boss)
            continue;
        FMorvekBossSoundState& State = BossStateFor(Boss.Boss);
        // Acts on the change of phase, so a phase lasting many frames sounds once. A boss first
        // seen outside Idle plays that phase's cue straight away.
        if (Boss.State != State.LastState)
        {
            switch (Boss.State)
            {
            case EMorvekBossSoundPhase::Windup:
                Audio->PlayCueAtLocation(this, FName(Boss.WindupSeconds >= 0.75f ? "boss_axe_windup" : "boss_axe_windup_short"),
                                         Boss.Location);
                break;
            case EMorvekBossSoundPhase::Active:
                Audio->PlayCueAtLocation(this, FName("boss_axe_swing"), Boss.Location);
                Audio->PlayCueAtLocation(this, FName("boss_axe_slam"), Boss.Location);
                break;
            case EMorvekBossSoundPhase::Staggered: Audio->PlayCueAtLocation(this, FName("boss_stagger"), Boss.Location); break;
            case EMorvekBossSoundPhase::Dead: Audio->PlayCueAtLocation(this, FName("boss_defeated"), Boss.Location); break;
            default: break;
            }
            State.LastState = Boss.State;
        }

        // A new entry starts at 0 health, so first sight of a boss is not taken for a wound.
        // Healing is stored below without a sound.
        if (State.LastHealth > Boss.Health)
        {
            if (!Boss.bHarmless)
                Audio->PlayCueAtLocation(this, FName("boss_hurt"), Boss.Location);
            // The player's hit and a boss's loss of health in the same frame are taken as one
            // blow, so the queued cue becomes the dummy or flesh sound. If that cue does not
            // exist, the shell sound stays.
            if (bPendingCue)
            {
                const FName Hit(Boss.bHarmless ? "player_sword_hit_dummy" : "player_sword_hit_flesh");
                if (Audio->HasCue(Hit))
                    PendingCue = Hit;
            }
        }
        State.LastHealth = Boss.Health;

        if (bBossScene && !Boss.bHarmless)
        {
            // Phase two holds at half health or less while the boss lives: with 400 maximum it
            // begins at 200. Death or healing above half fades back to the first track.
            const bool bP2 = Boss.Health <= Boss.MaxHP * 0.5f && Boss.State != EMorvekBossSoundPhase::Dead;
            if (bP2 != bPhaseTwo)
            {
                bPhaseTwo = bP2;
                Audio->SetLoopLevel(FName("music_boss_p1_loop"), bP2 ? 0.0f : 1.0f, 2.5f);
                Audio->SetLoopLevel(FName("music_boss_p2_loop"), bP2 ? 1.0f : 0.0f, 2.5f);
                if (bP2)
                    Audio->PlayCue(this, FName("boss_phase_two"));
            }
        }
    }
}

void UMorvekAudioDirector::UpdateBreakoutMusic()
{
    UMorvekAudio* Audio = GetAudio();
    UWorld* World = GetWorld();
    const FMorvekAudioDirectorSources& Sources = FMorvekAudioDirectorSources::Get();
    FMorvekAudioBreakoutView Breakout;
    if (!bBreakoutScene || !Audio || !World || !Sources.Breakout || !Sources.Breakout(*World, Breakout))
        return;
    // Each of the two steps runs once per scene. If the clock jumps past both in one frame they
    // run in order, so the lowering has the last word.
    if (!bSpaceRaised && Breakout.Clock >= Breakout.TearSeconds)
    {
        bSpaceRaised = true;
        Audio->SetLoopLevel(FName("breakout_space_loop"), 1.0f, 1.8f);
    }
    if (!bSpaceLowered && Breakout.Clock >= Breakout.DissolveSeconds)
    {
        bSpaceLowered = true;
        // The fade ends 0.2 s before black: dissolving at 20 s with black at 22 s gives 1.8 s. It
        // never gets shorter than 0.3 s.
        Audio->SetLoopLevel(FName("breakout_space_loop"), 0.0f,
                            FMath::Max(Breakout.BlackSeconds - Breakout.DissolveSeconds - 0.2f, 0.3f));
    }
    if (Breakout.bSkipped)
    {
        Audio->StopLoop(FName("music_breakout"), 0.3f);
        Audio->StopLoop(FName("breakout_space_loop"), 0.3f);
        // Switches this update off, so a later clock value cannot touch the stopped loops.
        bBreakoutScene = false;
    }
}

void UMorvekAudioDirector::OnCutStarted(ERealityMode From, ERealityMode To, int32 ShiftCount)
{
    (void)From;
    (void)To;
    (void)ShiftCount;
    UMorvekAudio* Audio = GetAudio();
    if (!Audio)
        return;
    // The single dream-shift cue replaces the start and whoosh pair when the setting asks for it
    // and the cue exists; otherwise the pair plays, so a missing cue does not leave the cut
    // silent.
    if (Audio->GetDirectorSettings().CutUsesDreamShift && Audio->HasCue(FName("reality_dream_shift")))
        Audio->PlayCue(this, FName("reality_dream_shift"));
    else
    {
        Audio->PlayCue(this, FName("reality_cut_start"));
        Audio->PlayCue(this, FName("reality_cut_whoosh"));
    }
}

void UMorvekAudioDirector::OnCutCommitted(ERealityMode Mode, int32 ShiftCount)
{
    (void)Mode;
    (void)ShiftCount;
    if (UMorvekAudio* Audio = GetAudio())
        Audio->PlayCue(this, FName("reality_cut_commit"));
}
