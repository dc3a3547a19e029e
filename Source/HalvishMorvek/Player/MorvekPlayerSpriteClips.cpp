// The player sprite's clip choice and playback.
#include "Player/MorvekPlayerSprite.h"

#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekSuperMove.h"

#include "Framework/CharacterMovementComponent.h"
#include "Framework/World.h"

#include <cmath>

namespace
{
// Builds clip keys. Output beyond 95 characters is cut, so a name placed before a counter has to
// be short enough to leave room for it.
FString Printf(const char* Format, auto... Args)
{
    char Buffer[96];
    std::snprintf(Buffer, sizeof(Buffer), Format, Args...);
    return FString(Buffer);
}
}

// The key, not the clip, decides whether playback restarts. UpdateClip asks for a clip every tick:
// an unchanged key lets it run on, while going from "atk:3" to "atk:4" starts the same attack clip
// again from frame 0.
void UMorvekPlayerSprite::PlayClip(FName Clip, const FString& Key, float Seconds)
{
    if (Str::EqualsIgnoreCase(CurrentKey, Key) && CurrentAnim)
        return;
    const FMorvekSpriteAnim* Anim = FindAnim(Clip);
    if (!Anim)
    {
        Anim = FindAnim(FName("idle"));
        Seconds = 0.0f;
    }
    if (!Anim)
        return;
    CurrentKey = Key;
    CurrentAnim = Anim;
    CurrentAnimName = FName(Anim->Name);
    FrameIndex = 0;
    FramePhase = 0.0f;
    bClipFinished = false;
    // A clip with a natural length of 0.6 s asked to last 0.3 s plays at rate 2.
    PlayRate = Seconds > 0.0f ? Anim->NaturalSeconds() / Seconds : 1.0f;
}

// Only records the request. UpdateClip decides on each tick whether the named clip may show and
// then starts it through PlayClip.
void UMorvekPlayerSprite::PlayNamedClip(FName Clip, float Seconds, FName Follow, float InFollowSeconds)
{
    if (!FindAnim(Clip))
        return;
    NamedClip = Clip;
    ++NamedCount;
    // The running count makes each request's key unique, so asking for the same clip twice
    // restarts it.
    NamedKey = Printf("%s:%d", Clip.ToString().c_str(), NamedCount);
    NamedSeconds = Seconds;
    NamedElapsed = 0.0f;
    // A follow-up the sheet lacks is dropped here, and the named clip then simply ends.
    FollowClip = !Follow.IsNone() && FindAnim(Follow) ? Follow : FName();
    FollowSeconds = InFollowSeconds;
}

// FramePhase is the fraction of the current frame already shown, not seconds, so frames of
// different lengths can share one loop. Frame 0 raises its event only when a loop wraps back to
// it, not when PlayClip starts the clip.
std::vector<FName> UMorvekPlayerSprite::AdvanceClip(float DeltaTime)
{
    std::vector<FName> Events;
    if (!CurrentAnim || bClipFinished)
        return Events;
    const FMorvekSpriteAnim& A = *CurrentAnim;
    const int32 Frames = std::max(A.Frames, 1);
    // A tick walks at most one lap of the clip, whatever the rate.
    const float Step = std::max(DeltaTime * PlayRate, 0.0f) / A.FrameSeconds(FrameIndex);
    FramePhase += std::min(Step, float(Frames) + 1.0f);
    for (int32 Guard = 0; FramePhase >= 1.0f && Guard <= Frames; ++Guard)
    {
        int32 Next = FrameIndex + 1;
        // The remainder is rescaled from the old frame's length to the next one's: phase 1.5 on a
        // 0.1 s frame followed by a 0.2 s frame leaves 0.5 x 0.1 / 0.2 = 0.25. This must come
        // before FrameIndex changes. The modulo picks frame 0 after the last.
        FramePhase = (FramePhase - 1.0f) * A.FrameSeconds(FrameIndex) / A.FrameSeconds(Next % Frames);
        if (Next < Frames)
            FrameIndex = Next;
        else if (A.Loop)
        {
            Next = 0;
            FrameIndex = 0;
        }
        else
        {
            // A clip that does not loop rests on its last frame, and later calls return at once
            // until PlayClip or SetPhaseFrame clears the flag.
            bClipFinished = true;
            FramePhase = 0.0f;
            break;
        }
        if (Next < int32(A.Events.size()) && !A.Events[size_t(Next)].empty())
            Events.emplace_back(A.Events[size_t(Next)]);
    }
    // Drops whatever the lap limit left over, so the phase stays below 1.
    if (FramePhase >= 1.0f)
        FramePhase = 0.0f;
    return Events;
}

// Phases holds a frame count per phase, and S is the first frame of the requested one. With counts
// 2, 1, 3 and frames of 0.1 s, phase 2 at progress 0.5 starts at frame 3 with R = 0.15 s, steps to
// frame 4 and leaves a phase of 0.5.
void UMorvekPlayerSprite::SetPhaseFrame(int32 Phase, float Progress)
{
    if (!CurrentAnim || CurrentAnim->Phases.empty())
        return;
    const FMorvekSpriteAnim& A = *CurrentAnim;
    const int32 NumPhases = int32(A.Phases.size());
    const int32 Frames = std::max(A.Frames, 1);
    int32 S = 0;
    for (int32 I = 0; I < std::min(std::max(Phase, 0), NumPhases); ++I)
        S += A.Phases[size_t(I)];
    if (Phase >= 0 && Phase < NumPhases && A.Phases[size_t(Phase)] > 0)
    {
        const int32 C = A.Phases[size_t(Phase)];
        float T = 0.0f;
        for (int32 F = S; F < S + C; ++F)
            T += A.FrameSeconds(F);
        // Progress stops just short of 1, so the end of a phase still shows that phase's own last
        // frame.
        float R = std::clamp(Progress, 0.0f, 0.9999f) * T;
        int32 F = S;
        while (F < S + C - 1 && R >= A.FrameSeconds(F))
        {
            R -= A.FrameSeconds(F);
            ++F;
        }
        // Guards against phase counts that add up to more than the clip's frames.
        FrameIndex = std::min(F, Frames - 1);
        // AdvanceClip runs earlier in the same tick and may have just marked the clip as finished.
        bClipFinished = false;
        FramePhase = R / A.FrameSeconds(FrameIndex);
        return;
    }
    // Reached for an empty phase or one out of range: a negative phase shows frame 0, one past the
    // end shows the last frame.
    FrameIndex = std::clamp(S, 0, Frames - 1);
    FramePhase = 0.0f;
}

// Works in a fixed order: read the player's state, turn changes since the last tick into counters,
// timers and named clips, choose one clip by priority, play it, then store the state for the next
// comparison. The named clips have to be settled before the choice, because the choice may pick
// one of them.
bool UMorvekPlayerSprite::UpdateClip(AMorvekPlayerCharacter& Player, float DeltaTime)
{
    const UCharacterMovementComponent* Move = Player.GetCharacterMovement();
    const UCombatComponent* Combat = Player.Combat;
    const UMorvekSuperMove* Super = Player.SuperMove;
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    const float U = Data.CmPerPixel;

    // 1. Gather.
    const bool bOnGround = Move && Move->IsMovingOnGround();
    const FVector Velocity = Move ? Move->Velocity : FVector::ZeroVector;
    const double Speed = FVector(Velocity.X, Velocity.Y, 0.0).Size();
    bool bHasInput = false;
    // Both views use the same dead zone: 0.1225 is 0.35 squared, compared with the squared length.
    // The side view looks at X only.
    if (Player.bExactMovement)
        bHasInput = Player.GetRealityMode() == ERealityMode::Side2D ? std::abs(Player.MoveInput.X) > 0.35 : Player.MoveInput.SizeSquared() > 0.1225;
    else if (Move)
    {
        const FVector Acc = Move->GetCurrentAcceleration();
        bHasInput = std::abs(Acc.X) > 1e-4 || std::abs(Acc.Y) > 1e-4 || std::abs(Acc.Z) > 1e-4;
    }
    // Input is required as well as speed, so a player sliding to a halt does not show the run
    // clip.
    const bool bRunning = bOnGround && Speed > U * Data.RunMinSpeed && bHasInput && !Player.IsInputBlocked();
    float Facing = Player.Facing < 0.0f ? -1.0f : 1.0f;
    const ESwordState Sword = Combat ? Combat->SwordState : ESwordState::Idle;
    const ESuperPhase SuperPhase = Super ? Super->SuperPhase : ESuperPhase::None;

    // 2. Parry presses; no press yet counts as a negative age.
    const bool bPressed = Combat && Combat->LastParryPressTime > -999.0f;
    const float ParryAge = bPressed ? Combat->GetTimeSinceParryPress() : -1.0f;
    // A new press shows up as an age that went down, for example from 0.40 to 0.02, or as the
    // first age that is not negative.
    if (ParryAge >= 0.0f && (LastParryAge < 0.0f || ParryAge < LastParryAge))
        ++ParryCount;
    LastParryAge = ParryAge;
    const bool bInWindow = Combat && ParryAge >= 0.0f && ParryAge < Combat->PerfectParryWindowSeconds;

    // 3. Dash.
    if (Player.bDashing && !bPrevDashing)
        ++DashCount;
    // A dash that ends in the air gets no end clip.
    if (!Player.bDashing && bPrevDashing && bOnGround)
        PlayNamedClip(FName("dash_end"), Data.DashEndSeconds);

    // 4. Wall jumps.
    if (Player.WallJumpCount != LastWallJumpCount)
    {
        ++KickCount;
        LastWallJumpCount = Player.WallJumpCount;
        KickTime = Data.WallKickSeconds;
        bWallKickDust = true;
    }
    KickTime = std::max(KickTime - DeltaTime, 0.0f);

    // 5. Landing.
    if (bOnGround && !bPrevOnGround && PrevFallSpeed > Data.LandAnimSpeed * U && Sword == ESwordState::Idle && !Player.bDashing &&
        SuperPhase == ESuperPhase::None)
        LandTime = Data.LandSeconds;
    LandTime = std::max(LandTime - DeltaTime, 0.0f);

    // 6. A new perfect parry.
    const float OutcomeTime = Combat ? Combat->LastOutcomeTime : -1000.0f;
    const EDefenseOutcome Outcome = Combat ? Combat->LastOutcome : EDefenseOutcome::None;
    // Compared for inequality, so each new outcome time is handled once, however many ticks it
    // stays current.
    if (OutcomeTime != LastOutcomeTime)
    {
        LastOutcomeTime = OutcomeTime;
        if (Outcome == EDefenseOutcome::Perfect)
            PlayNamedClip(FName("parry_perfect"), Data.PerfectSeconds, FName("parry_recover"), Data.RecoverSeconds);
    }

    // 7. Guard release.
    const bool bGuarding = Combat && Combat->bParryHeld;
    const FName Perfect("parry_perfect");
    const FName Recover("parry_recover");
    // Releasing the guard plays the recovery, except inside the parry window or when a perfect
    // parry or recovery clip is already in place and would be cut off.
    if (bPrevGuarding && !bGuarding && !bInWindow && NamedClip != Perfect && NamedClip != Recover)
        PlayNamedClip(Recover, Data.RecoverSeconds);

    // 8. Named clip time.
    if (!NamedClip.IsNone())
    {
        NamedElapsed += DeltaTime;
        if (NamedElapsed >= NamedSeconds)
        {
            NamedClip = FName();
            if (!FollowClip.IsNone())
            {
                // The name is copied out first because PlayNamedClip rewrites both FollowClip and
                // FollowSeconds.
                const FName Follow = FollowClip;
                FollowClip = FName();
                PlayNamedClip(Follow, FollowSeconds);
                FollowClip = FName();
            }
        }
    }

    // 9. Hurt.
    const double SinceOutcome = Now - double(OutcomeTime);
    // The hit counts from its own time up to HurtSeconds later. A hit that dealt no damage does
    // not show as hurt.
    const bool bHurt = Combat && Outcome == EDefenseOutcome::Hit && Combat->LastOutcomeDamage > 0.0f && SinceOutcome >= 0.0 &&
                       SinceOutcome < Data.HurtSeconds;
    const bool bDead = Player.Health && Player.Health->bDead;

    // 10. The clip.
    FName Clip;
    FString Key;
    float Seconds = 0.0f;
    // Stays -1 for clips that run on time. A value of 0 or more makes SetPhaseFrame choose the
    // frame from PhaseProgress.
    int32 Phase = -1;
    float PhaseProgress = 0.0f;
    bool bHoldSwapFrame = false;
    bool bDashFrame = false;
    float DashProgress = 0.0f;
    // Uses the plain name as key, so the clip keeps running while its state lasts. Branches whose
    // clip must restart on each new use replace the key with one that carries a counter or a time.
    auto Simple = [&](const char* Name) {
        Clip = FName(Name);
        Key = Name;
    };
    // The first matching branch wins, so the order is the priority: a hit taken in mid-swing shows
    // "hurt", not the attack.
    if (bSwapPose)
    {
        Simple(bOnGround ? "idle" : (Velocity.Z > 0.0 ? "jump" : "fall"));
        // The prefix keeps the held pose apart from the normal clip, which therefore starts afresh
        // when the pose ends.
        Key = "swap:" + Clip.ToString();
        bHoldSwapFrame = true;
    }
    else if (bDead)
    {
        Simple("death");
        Seconds = Data.DeathSeconds;
    }
    else if (bHurt)
    {
        Simple("hurt");
        Key = Printf("hurt:%.3f", double(OutcomeTime));
        Seconds = Data.HurtSeconds;
    }
    else if (SuperPhase == ESuperPhase::Raise)
    {
        Simple("ranged_charge");
        Key = Printf("rc:%d", Super->UseCount);
        Seconds = std::max(Super->RaiseSeconds, 0.05f);
    }
    else if (SuperPhase != ESuperPhase::None)
    {
        Simple("ranged_release");
        Key = Printf("rr:%d", Super->UseCount);
        Phase = SuperPhase == ESuperPhase::Strike ? 0 : 1;
        PhaseProgress = Super->GetPhaseProgress();
    }
    else if (bInWindow && Sword == ESwordState::Idle && !Player.bDashing)
    {
        Simple("parry");
        Key = Printf("parry:%d", ParryCount);
        Seconds = std::max(Combat->PerfectParryWindowSeconds, 0.08f);
    }
    else if (Sword != ESwordState::Idle)
    {
        Simple(Combat->bDownAttack ? "attack_down" : (Combat->ComboIndex == 1 ? "attack_side2" : "attack_side"));
        // One key covers startup, active and recovery, so moving between them changes the frame
        // without restarting the clip.
        Key = Printf("atk:%d", Combat->SwingCount);
        Phase = Sword == ESwordState::Startup ? 0 : (Sword == ESwordState::Active ? 1 : 2);
        PhaseProgress = Combat->GetPhaseProgress();
    }
    else if (bGuarding && !Player.bDashing)
    {
        // While the guard is held, only the perfect parry clip may show over it; other named clips
        // wait behind "guard".
        if (NamedClip == Perfect)
        {
            Clip = NamedClip;
            Key = NamedKey;
            Seconds = NamedSeconds;
        }
        else
            Simple("guard");
    }
    else if (Player.bDashing)
    {
        Simple("dash");
        Key = Printf("dash:%d", DashCount);
        bDashFrame = true;
        DashProgress = Player.GetDashProgress();
    }
    else if (Player.bWallSliding)
    {
        Simple("wall_slide");
        // Faces away from the wall. Only the local value changes, so the player's own Facing is
        // untouched.
        Facing = Player.WallNormal.X >= 0.0 ? 1.0f : -1.0f;
    }
    else if (bOnGround && !NamedClip.IsNone() && !bRunning)
    {
        Clip = NamedClip;
        Key = NamedKey;
        Seconds = NamedSeconds;
    }
    else if (bOnGround && LandTime > 0.0f)
    {
        Simple("land");
        Seconds = Data.LandSeconds;
    }
    else if (bRunning)
        Simple("run");
    else if (bOnGround)
        Simple("idle");
    else if (KickTime > 0.0f)
    {
        Simple("wall_kick");
        Key = Printf("kick:%d", KickCount);
        Seconds = Data.WallKickSeconds;
    }
    else
        Simple(Velocity.Z > 0.0 ? "jump" : "fall");

    // 11. Named clip cancel.
    if (!NamedClip.IsNone() && !Str::EqualsIgnoreCase(Key, NamedKey))
    {
        const bool bCalm = bOnGround && !bRunning && !Player.bDashing && !bHurt && !bInWindow && Sword == ESwordState::Idle &&
                           SuperPhase == ESuperPhase::None;
        // A named clip that lost the choice is dropped unless the guard covers it or the player is
        // standing calmly. Starting to run during "dash_end", for example, clears it, so it does
        // not resume when the player stops.
        if (Clip != FName("guard") && !bCalm)
            NamedClip = FName();
    }

    // 12, 13.
    PlayClip(Clip, Key, Seconds);
    std::vector<FName> Events;
    if (bHoldSwapFrame)
    {
        // The held pose neither advances nor calls UpdateEffects, so no frame events are raised
        // during it. SwapFrame applies to "idle"; the air clips hold frame 0.
        const int32 Frames = CurrentAnim ? std::max(CurrentAnim->Frames, 1) : 1;
        FrameIndex = CurrentAnimName == FName("idle") ? std::clamp(Data.SwapFrame, 0, Frames - 1) : 0;
        FramePhase = 0.0f;
    }
    else
    {
        // Set on every tick, because PlayClip fixes the rate only when a clip starts. Half of
        // RunSpeed gives 0.5, unless RunRateMin is higher.
        if (CurrentAnimName == FName("run"))
            PlayRate = bRunning ? std::clamp(float(Speed / std::max(Data.RunSpeed * U, 1.0f)), Data.RunRateMin, Data.RunRateMax) : 1.0f;
        // Runs before the frame is overridden below, so the events come from the timed advance
        // while progress decides the frame shown.
        Events = AdvanceClip(DeltaTime);
        if (Phase >= 0)
            SetPhaseFrame(Phase, PhaseProgress);
        else if (bDashFrame && CurrentAnim)
        {
            const FMorvekSpriteAnim& A = *CurrentAnim;
            const int32 Last = std::max(A.Frames, 1) - 1;
            // Progress picks the point in the clip's natural length: four frames of 0.05 s at
            // progress 0.6 give 0.12 s, which is frame 2 with a phase of 0.4.
            float R = A.NaturalSeconds() * std::clamp(DashProgress, 0.0f, 0.9999f);
            int32 F = 0;
            while (F < Last && R >= A.FrameSeconds(F))
            {
                R -= A.FrameSeconds(F);
                ++F;
            }
            FrameIndex = F;
            FramePhase = R / A.FrameSeconds(F);
        }
    }

    if (!bHoldSwapFrame)
        UpdateEffects(Player, Events);

    // Updated only in the air, so the landing test can still read the speed of the last airborne
    // tick after the ground has stopped the fall.
    if (!bOnGround)
        PrevFallSpeed = float(std::max(-Velocity.Z, 0.0));
    // Stored last, so that the comparisons above and UpdateEffects still see the previous tick's
    // values.
    bPrevOnGround = bOnGround;
    bPrevDashing = Player.bDashing;
    bPrevWallSliding = Player.bWallSliding;
    bPrevGuarding = bGuarding;

    const bool bFlip = Facing < 0.0f;
    return bFlip;
}
