// The claw barrage: every interval the spot where the player stands is marked, the nearest free
// claw rises over it and stabs down after the mark time; a player still in the circle is struck.
// In the side view only the far arms (behind the lane) stab.

#include "Arena/MorvekArenaHazards.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/DynamicMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include "Player/MorvekPlayerCharacter.h"

#include <algorithm>
#include <cmath>

// Picks the free arm whose base is closest to Point, or -1 when none qualifies. Free means up, at
// least 0.9 risen and in the Idle state, so an arm that is stabbing or still blending home cannot
// be given a second mark. On equal distances the lower index wins.
int32 AMorvekArenaHazards::FindNearestClawArm(const FVector2D& Point) const
{
    const bool bNearToo = GetPlayerShiftBlend() > 0.5f;
    int32 Best = -1;
    double BestDistance = 1e300;
    for (int32 I = 0; I < int32(Arms.size()); ++I)
    {
        const FMorvekClawArm& A = Arms[size_t(I)];
        if (!A.bUp || A.State != EMorvekClawState::Idle || A.Risen < 0.9f || (A.bNear && !bNearToo))
            continue;
        const double D = std::hypot(A.BaseX - Point.X, A.BaseY - Point.Y);
        if (D < BestDistance)
        {
            BestDistance = D;
            Best = I;
        }
    }
    return Best;
}

void AMorvekArenaHazards::UpdateClawBarrage(float T)
{
    const FMorvekArenaBarrageTuning& B = Tuning.ClawBarrage;
    const float E = T - BarrageStartSeconds;
    const float R = GetDeckRadius();
    const AMorvekPlayerCharacter* Player = GetPlayer();
    const bool bAlive = Player && !Player->IsDead();

    // The due time comes from the number of stabs so far: with a 1 s interval the third mark is
    // due at 2.35 s. When no arm is free nothing is added, so the same mark is tried again next
    // frame, at the player's new position.
    if (int32(Stabs.size()) < B.Strikes && E >= float(Stabs.size()) * B.IntervalSeconds + 0.35f && bAlive)
    {
        FVector2D Target(Player->GetActorLocation().X, Player->GetActorLocation().Y);
        const double Length = Target.Size();
        // Pulls the mark in to 160 cm inside the deck edge along the same direction. On a 1000 cm
        // deck a player 950 cm out is marked at 840 cm.
        if (Length > R - 160.0)
            Target *= (R - 160.0) / Length;
        const int32 ArmIndex = FindNearestClawArm(Target);
        if (ArmIndex >= 0)
        {
            FMorvekBarrageStab Stab;
            Stab.ArmIndex = ArmIndex;
            Stab.Target = Target;
            Stab.TopZ = GetClawSurfaceHeightAt(FVector(Target.X, Target.Y, 0.0));
            Stab.MarkSeconds = E;
            Stabs.push_back(Stab);
            // The rise ends 0.05 s before the fall begins: a 1 s mark with a 0.2 s fall gives a
            // 0.75 s rise. Ending in Held keeps the arm over the mark instead of returning it to
            // its idle sway.
            BlendClawPose(ArmIndex, BarragePose(ArmIndex, Target, Stab.TopZ + 700.0f), std::max(B.MarkSeconds - B.FallSeconds - 0.05f, 0.1f),
                          0.0f, EMorvekClawState::Held);
            PlayHazardCue("arena_claw_mark", FVector(Target.X, Target.Y, Stab.TopZ + 50.0f));
        }
    }
    // A dead player ends the marking, but stabs already marked still play out below.
    const bool bFinishedMarking = int32(Stabs.size()) >= B.Strikes || !bAlive;

    const float Shift = GetPlayerShiftBlend();
    const bool bAmber = B.Strike.Parryable;
    bool bActive = false;
    for (FMorvekBarrageStab& Stab : Stabs)
    {
        if (Stab.bWithdrawn)
            continue;
        FMorvekClawArm& Arm = Arms[size_t(Stab.ArmIndex)];
        if (Arm.bNear && Shift < 0.5f)
        {
            // The view turned to the side: a near claw's stab is called off.
            Stab.bStruck = Stab.bWithdrawn = true;
            // World time at which the 0.5 s blend home ends; the barrage cannot finish before it.
            Stab.WithdrawnAt = T + 0.5f;
            BlendClawPose(Stab.ArmIndex, IdlePose(Stab.ArmIndex, 0.0f), 0.5f, 0.0f, EMorvekClawState::Idle);
            continue;
        }
        bActive = true;
        if (!Stab.bStruck)
        {
            // Stab.MarkSeconds is when this mark was set, B.MarkSeconds how long a mark lasts. U
            // runs 0 to 1 between them and closes the ring from 2.4 radii to exactly the strike
            // radius; halfway it stands at 1.7.
            const float U = std::clamp((E - Stab.MarkSeconds) / std::max(B.MarkSeconds, 0.01f), 0.0f, 1.0f);
            Arm.Warn = U;
            const FLinearColor Disc = bAmber ? FLinearColor(1.0f, 0.74f, 0.2f, 0.3f * U + 0.14f) : FLinearColor(1.0f, 0.16f, 0.1f, 0.3f * U + 0.14f);
            const FLinearColor Ring = bAmber ? FLinearColor(1.0f, 0.74f, 0.2f, 0.75f) : FLinearColor(1.0f, 0.16f, 0.1f, 0.75f);
            ShowShapeDisc(FVector(Stab.Target.X, Stab.Target.Y, Stab.TopZ + 4.0f), B.RadiusCm, 7.0f, Disc);
            ShowShapeRing(FVector(Stab.Target.X, Stab.Target.Y, Stab.TopZ + 8.0f), (2.4f - 1.4f * U) * B.RadiusCm, 16.0f, 8.0f, Ring, 28);
            if (!Stab.bFalling && E - Stab.MarkSeconds >= B.MarkSeconds - B.FallSeconds)
            {
                Stab.bFalling = true;
                BlendClawPose(Stab.ArmIndex, BarragePose(Stab.ArmIndex, Stab.Target, Stab.TopZ), B.FallSeconds, 1.0f, EMorvekClawState::Held);
            }
            if (E - Stab.MarkSeconds >= B.MarkSeconds)
            {
                Stab.StrikeSeconds = E;
                Stab.bStruck = true;
                // Snaps the arm to the landed pose, so a long frame cannot leave it short of the
                // ground when the blow is dealt.
                Arm.Pose = BarragePose(Stab.ArmIndex, Stab.Target, Stab.TopZ);
                Arm.State = EMorvekClawState::Held;
                Arm.Warn = 0.0f;
                PlayHazardCue("arena_claw_strike", FVector(Stab.Target.X, Stab.Target.Y, Stab.TopZ + 60.0f));
                const AMorvekPlayerCharacter* Target = GetPlayer();
                // The blow is dealt only within the radius plus 17 cm, and it carries the planned
                // contact time rather than this frame's time.
                if (Target && !Target->IsDead()
                    && std::hypot(Target->GetActorLocation().X - Stab.Target.X, Target->GetActorLocation().Y - Stab.Target.Y) <= B.RadiusCm + 17.0f
                    && StrikePlayer(B.Strike, B.MarkSeconds, BarrageStartSeconds + Stab.MarkSeconds + B.MarkSeconds) == EDefenseOutcome::Perfect)
                    Stab.StrikeSeconds = E - B.StuckSeconds;   // a parried claw pulls out at once
            }
        }
        else if (E >= Stab.StrikeSeconds + B.StuckSeconds)
        {
            // From here the loop skips this stab; only WithdrawnAt still counts, holding the
            // barrage open until the arm is home.
            Stab.bWithdrawn = true;
            Stab.WithdrawnAt = T + B.WithdrawSeconds;
            BlendClawPose(Stab.ArmIndex, IdlePose(Stab.ArmIndex, 0.0f), B.WithdrawSeconds, 0.0f, EMorvekClawState::Idle);
        }
    }
    if (!bFinishedMarking || bActive)
        return;
    for (const FMorvekBarrageStab& Stab : Stabs)
        if (T < Stab.WithdrawnAt)
            return;
    bBarrageRunning = false;
    NoteHazardEnded(EMorvekArenaHazard::ClawBarrage);
}

bool AMorvekArenaHazards::GetBarrageStrike(int32 Index, FVector2D& OutPoint, float& OutStabAt, bool& bOutStruck, bool& bOutWithdrawn) const
{
    if (!bBarrageRunning || Index < 0 || Index >= int32(Stabs.size()))
        return false;
    const FMorvekBarrageStab& S = Stabs[size_t(Index)];
    OutPoint = S.Target;
    // The planned contact in world time. An early pull-out after a parry does not change it.
    OutStabAt = BarrageStartSeconds + S.MarkSeconds + Tuning.ClawBarrage.MarkSeconds;
    bOutStruck = S.bStruck;
    bOutWithdrawn = S.bWithdrawn;
    return true;
}
