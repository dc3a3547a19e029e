// The claw slam and the stairs: three far claws rise, hang over the deck for the warning time and
// come down one after another in a row through or beside the player; their backs then stand as
// steps until they lift. A claw aimed at the boss while her shell shield is up bounces off it.

#include "Arena/MorvekArenaHazards.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/DynamicMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"
#include "Framework/CharacterMovementComponent.h"

#include "Boss/MorvekBoss.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Core/Math/MathUtility.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double Rad(double Degrees) { return Degrees * UE_PI / 180.0; }

FVector2D Flat(const FVector& V) { return FVector2D(V.X, V.Y); }

// The boss's shell shield as the claws meet it.
struct FBossShield
{
    float Radius = 0.0f;
    float StandOff = 0.0f;
    float Height = 0.0f;
};

// Boss must not be null. Out is left as it was when the shield is down, so callers have to check
// the result before reading it.
bool ReadBossShield(const AMorvekBoss* Boss, FBossShield& Out)
{
    if (!Boss->bShieldUp)
        return false;
    Out = {Boss->ShieldRadius, Boss->ShieldStandOff, Boss->ShieldHeight};
    return true;
}
}

// Either places new claws or turns the shelter claws already rising into a strike. From then on
// UpdateClawLift carries the slam through fall, landing, hold and lift, and ResetSlamClaws reports
// its end. It returns false when no arm is free or the existing claws are too far along.
bool AMorvekArenaHazards::StartClawSlam()
{
    const FMorvekArenaSlamTuning& S = Tuning.ClawSlam;
    const float T = Now();
    if (SlamClaws.empty())
    {
        PlaceSlamClaws(true, S.WarnSeconds, S.StaggerSeconds, S.FallSeconds);
        if (SlamClaws.empty())
            return false;
        PlayHazardCue("arena_claw_rise", FVector(SlamClaws[0].PlacePoint.X, SlamClaws[0].PlacePoint.Y, 100.0));
    }
    else
    {
        // The wave's shelter claws, still on their way up, become a slam.
        if (bLifting)
            return false;
        // One claw that already strikes, falls, stands or is finished rules out the change for the
        // whole set. All claws are checked before any is altered, so a refusal leaves them
        // untouched.
        for (const FMorvekSlamClaw& C : SlamClaws)
            if (C.bStrikes || C.bFalling || C.bLanded || C.bDone)
                return false;
        for (FMorvekSlamClaw& C : SlamClaws)
        {
            // The planned impact times are kept, so only the length of the drop changes and the
            // warning already on show remains true.
            C.bStrikes = true;
            C.FallSeconds = S.FallSeconds;
        }
    }
    bHoldThenLift = true;
    bLiftNow = false;
    LiftSeconds = S.LiftSeconds;
    bClawSlamRunning = true;
    ClawSlamStartSeconds = T;
    return true;
}

// Lays three slots in a row, matches free arms to them and gives each claw its target, height and
// impact time. It drops the old list without reporting a slam's end, and leaves the list empty
// when no arm is free.
void AMorvekArenaHazards::PlaceSlamClaws(bool bStrikes, float WarnSeconds, float StaggerSeconds, float FallSeconds)
{
    const FMorvekArenaClawTuning& C = Tuning.Claws;
    const FMorvekArenaSlamTuning& S = Tuning.ClawSlam;
    SlamClaws.clear();
    bLifting = false;
    const float T = Now();

    const AMorvekPlayerCharacter* Player = GetPlayer();
    const FVector2D P = Player ? Flat(Player->GetActorLocation()) : FVector2D(-400.0, 0.0);
    const float Shift = GetPlayerShiftBlend();
    const AActor* Boss = HazardInstigator.Get();
    const bool b3D = Shift > 0.5f;

    FVector2D Dir(1.0, 0.0);
    // With spacing 400 and lead 50, the 3D row stands 50, 450 and 850 ahead of the player, running
    // on towards the boss. In flat play the middle claw takes the lead distance instead, so the
    // row stands at -350, 50 and 450 around him.
    double Spacing = b3D ? S.SpacingCm : 0.0;
    if (Boss)
    {
        const double O = Boss->GetActorLocation().X - P.X;
        const double M = Boss->GetActorLocation().Y - P.Y;
        // Within 100 of the boss the direction would be unsteady or undefined, so the row falls
        // back to +X. Flat play uses only the sign of X, with the same fallback inside 50.
        if (b3D)
            Dir = O * O + M * M > 10000.0 ? FVector2D(O, M).GetSafeNormal() : FVector2D(1.0, 0.0);
        else
            Dir = (std::abs(O) > 50.0 && O <= 0.0) ? FVector2D(-1.0, 0.0) : FVector2D(1.0, 0.0);
    }
    SlamDirection = Dir;

    FVector2D Mid = P + Dir * (Spacing + S.LeadCm);
    const double MidLength = Mid.Size();
    // Holds the middle of the row within 2200 of the deck's centre. A middle at 2750 is scaled by
    // 0.8; flat play scales X alone so that the row keeps the player's Y.
    if (MidLength > 2200.0)
    {
        if (b3D)
            Mid *= 2200.0 / MidLength;
        else
            Mid.X *= 2200.0 / MidLength;
    }
    std::array<FVector2D, 3> Slots = {Mid - Dir * S.SpacingCm, Mid, Mid + Dir * S.SpacingCm};
    // Lists the slots by rising X to match the arms, which are sorted by BaseX, so left arms serve
    // left slots. A row running towards -X has its lowest X in slot 2, hence the reversed order.
    std::array<int32, 3> SlotOrder = {0, 1, 2};
    if (Slots[0].X > Slots[2].X)
        SlotOrder = {2, 1, 0};

    std::vector<int32> Candidates;
    for (int32 I = 0; I < int32(Arms.size()); ++I)
    {
        const FMorvekClawArm& A = Arms[size_t(I)];
        // Only far arms that are up and idle can be taken, which keeps the slam from pulling an
        // arm out of another move.
        if (A.bUp && !A.bNear && A.State == EMorvekClawState::Idle)
            Candidates.push_back(I);
    }
    std::stable_sort(Candidates.begin(), Candidates.end(), [&](int32 L, int32 R) { return Arms[size_t(L)].BaseX < Arms[size_t(R)].BaseX; });

    // Candidate k of the chosen set takes the k-th slot of the slot order.
    std::array<int32, 3> ArmForSlot = {-1, -1, -1};
    // Total distance from the arms' bases to the slots they would serve; the lowest sum wins.
    auto Cost = [&](const std::vector<int32>& Set) {
        double Sum = 0.0;
        for (size_t K = 0; K < Set.size() && K < 3; ++K)
        {
            const FMorvekClawArm& A = Arms[size_t(Set[K])];
            Sum += (Slots[size_t(SlotOrder[K])] - FVector2D(A.BaseX, A.BaseY)).Size();
        }
        return Sum;
    };
    std::vector<int32> Chosen;
    if (Candidates.size() <= 3)
        Chosen = Candidates;
    else
    {
        double Best = 1e300;
        for (size_t Left = 0; Left < Candidates.size(); ++Left)
        {
            std::vector<int32> Set;
            // Each try leaves out one candidate and takes the first three of the rest, in BaseX
            // order. With four candidates that covers the four possible sets, and a tie keeps the
            // earlier one.
            for (size_t J = 0; J < Candidates.size() && Set.size() < 3; ++J)
                if (J != Left)
                    Set.push_back(Candidates[J]);
            const double Sum = Cost(Set);
            if (Sum < Best)
            {
                Best = Sum;
                Chosen = Set;
            }
        }
    }
    for (size_t K = 0; K < Chosen.size() && K < 3; ++K)
        ArmForSlot[size_t(SlotOrder[K])] = Chosen[K];

    // Stand depth: the shell's thickness where the step is stood on.
    const double Stand = std::max(std::min(double(C.StandFromTipCm), double(C.ClawLengthCm)), 300.0);
    double Shell = 0.0;
    // Without a usable profile the shell counts as having no thickness, and the claw is held at
    // its full top height.
    if (ProfileRows >= 2 && ProfileColumns > 0 && ProfileAlongStep > 0.0f)
    {
        // The upper limit keeps row K + 1 inside the table: with 10 rows J stops at 8.999, so K is
        // 8 and the row after it is the last.
        const double J = std::clamp(95.07001 / C.ArmLengthCm * Stand / ProfileAlongStep, 0.0, double(ProfileRows) - 1.001);
        const int32 K = int32(std::floor(J));
        const int32 Column = ProfileColumns / 2;
        const double A = ProfileHeights[size_t(K * ProfileColumns + Column)];
        const double B = ProfileHeights[size_t((K + 1) * ProfileColumns + Column)];
        const double Floor = ProfileNoSurface + 1.0;
        // Blends between the two rows along the middle column: heights of 20 and 30 at J 4.25 give
        // 22.5. If either row has no surface a blend would be meaningless, so the higher value is
        // used, but never less than zero.
        Shell = (A > Floor && B > Floor) ? A + (J - K) * (B - A) : std::max({A, B, 0.0});
        Shell *= C.CrossScale;
    }

    for (int32 I = 0; I < 3; ++I)
    {
        const int32 ArmIndex = ArmForSlot[size_t(I)];
        if (ArmIndex < 0)
            continue;
        const FMorvekClawArm& A = Arms[size_t(ArmIndex)];
        FMorvekSlamClaw Claw;
        Claw.ArmIndex = ArmIndex;
        Claw.TopHeight = size_t(I) < S.TopHeightsCm.size() ? S.TopHeightsCm[size_t(I)] : float(I) * 105.0f + 100.0f;
        // The pose is lowered by the shell's thickness so that the surface the player stands on,
        // not the pose height, comes to TopHeight. A top of 205 with a shell of 60 is held at 145.
        Claw.HoldHeight = std::max(Claw.TopHeight - float(Shell), 10.0f);
        Claw.Target = Slots[size_t(I)];
        const FVector2D U = (Claw.Target - FVector2D(A.BaseX, A.BaseY)).GetSafeNormal();
        // The claw is aimed past the target along the line from its base, so the target falls on
        // its back at the depth where the shell was measured. A base at X 3000, a target at 0 and
        // a Stand of 300 put PlacePoint at -300.
        Claw.PlacePoint = Claw.Target + U * Stand;
        Claw.StartSeconds = T;
        // The order of impact follows the slots, not the arms. With a warning of 1.5 and a stagger
        // of 0.4 they land 1.5, 1.9 and 2.3 s from now, and an unfilled slot leaves its gap in the
        // rhythm.
        Claw.ImpactSeconds = T + WarnSeconds + float(I) * StaggerSeconds;
        Claw.FallSeconds = FallSeconds;
        Claw.bStrikes = bStrikes;
        Claw.TargetPose = SlamPose(ArmIndex, Claw.PlacePoint, Claw.HoldHeight, float(Rad(C.StandCurlDegrees)), float(Stand - C.StandCurlAfterCm));
        // The arm is raised over 55% of its time to impact, between 0.2 and 1.2 s, so that it
        // hangs in place before the drop: 1.5 s of warning gives 0.825 s of rising.
        BlendClawPose(ArmIndex, RaisedPose(ArmIndex, Claw.TargetPose.Yaw), std::clamp((Claw.ImpactSeconds - T) * 0.55f, 0.2f, 1.2f), 0.0f,
                      EMorvekClawState::Held);
        SlamClaws.push_back(Claw);
    }
}

// Takes each claw through raised, falling and then landed or bounced. Bounced claws go back to
// idle from here, while landed ones are left for UpdateClawLift to raise together.
void AMorvekArenaHazards::UpdateSlamClaws(float T)
{
    const FMorvekArenaSlamTuning& S = Tuning.ClawSlam;
    for (FMorvekSlamClaw& Claw : SlamClaws)
    {
        if (Claw.bDone)
            continue;
        const int32 ArmIndex = Claw.ArmIndex;
        FMorvekClawArm& Arm = Arms[size_t(ArmIndex)];
        if (Claw.bBounced)
        {
            if (!Claw.bRecoiled && T >= Claw.BounceSeconds + 0.1f)
            {
                Claw.bRecoiled = true;
                BlendClawPose(ArmIndex, RaisedPose(ArmIndex, Claw.TargetPose.Yaw), 0.26f, 0.0f, EMorvekClawState::Held);
            }
            if (T >= Claw.BounceSeconds + 0.1f + S.BounceSeconds)
            {
                Claw.bDone = true;
                BlendClawPose(ArmIndex, IdlePose(ArmIndex, 0.0f), 1.0f, 0.0f, EMorvekClawState::Idle);
            }
            continue;
        }
        if (Claw.bLanded)
            continue;
        const float Progress = std::clamp((T - Claw.StartSeconds) / std::max(Claw.ImpactSeconds - Claw.StartSeconds, 0.01f), 0.0f, 1.0f);
        if (Claw.bStrikes)
            Arm.Warn = Progress;
        // Amber marks a claw that can be parried or does not strike at all; red marks one that
        // cannot be parried.
        DrawClawWarning(Claw, Progress * 0.55f + 0.25f, !Claw.bStrikes || S.Strike.Parryable);
        // The drop begins early enough to finish on the planned impact: an impact at 12 with a
        // fall of 0.3 starts at 11.7.
        if (!Claw.bFalling && T >= Claw.ImpactSeconds - Claw.FallSeconds)
        {
            Claw.bFalling = true;
            float ShieldTop = 0.0f;
            // The shield is tested once, as the drop begins, and the answer holds until impact. A
            // shield raised or lowered during the fall changes nothing for this claw.
            Claw.bShielded = ClawHitsBossShield(Claw, Claw.ShieldContact, ShieldTop);
            // A shielded claw stops on the shield's top and ends in Held rather than Landed, so it
            // never becomes a step.
            if (Claw.bShielded)
                BlendClawPose(ArmIndex, SlamPose(ArmIndex, Claw.PlacePoint, Tuning.Claws.CrossScale * 4.65f + ShieldTop, 0.0f, 0.0f),
                              Claw.FallSeconds, 1.0f, EMorvekClawState::Held);
            else
                BlendClawPose(ArmIndex, Claw.TargetPose, Claw.FallSeconds, Claw.bStrikes ? 1.0f : 0.0f, EMorvekClawState::Landed);
        }
        // Tested separately from the start of the fall, so a long frame can start the drop and
        // land the claw in the same update.
        if (T >= Claw.ImpactSeconds)
        {
            if (Claw.bShielded)
            {
                Claw.BounceSeconds = T;
                Claw.bBounced = true;
                Arm.Warn = 0.0f;
                PlayHazardCue("boss_shield_block", Claw.ShieldContact);
                SpawnSpray(Claw.ShieldContact, 1.3f, int32(EMorvekSprayKind::Sparks));
                // If the drop is still blending, the claw is put at its end pose so that the
                // recoil starts from the shield and not from mid-air.
                if (Arm.State == EMorvekClawState::Blending)
                {
                    Arm.Pose = Arm.ToPose;
                    Arm.State = EMorvekClawState::Held;
                }
            }
            else
                ClawSlamImpact(Claw);
        }
    }
}

// Sets the claw to its exact final pose, then strikes, builds the surface and pushes the player
// out, in that order. Pushing first could move him from under the claw before the hit was tested.
void AMorvekArenaHazards::ClawSlamImpact(FMorvekSlamClaw& Claw)
{
    FMorvekClawArm& Arm = Arms[size_t(Claw.ArmIndex)];
    Arm.Pose = Claw.TargetPose;
    Arm.State = EMorvekClawState::Landed;
    Arm.Warn = 0.0f;
    Claw.bLanded = true;
    if (Claw.bStrikes)
    {
        const AMorvekPlayerCharacter* Player = GetPlayer();
        if (Player && !Player->IsDead())
        {
            std::vector<FMorvekClawFootprintBox> Boxes;
            GetClawFootprint(Claw.ArmIndex, Claw.TargetPose, Boxes);
            int32 Box;
            // Where he stood when the claw came down, which a coarse step may have left behind.
            const UCharacterMovementComponent* Move = Player->GetCharacterMovement();
            const FVector At = Move ? Move->GetLocationAt(Claw.ImpactSeconds) : Player->GetActorLocation();
            if (FindFootprintBox(Boxes, At, 20.4f, Box))
                StrikePlayer(Tuning.ClawSlam.Strike, Claw.ImpactSeconds - Claw.StartSeconds, Claw.ImpactSeconds);
        }
    }
    // The new surface turns the claw into a step; from here the divide measures its height on that
    // surface rather than by the planned value.
    RebuildClawSurface(Claw.ArmIndex);
    PushPlayerOutOfClaw(Claw.ArmIndex);
    const FMorvekArenaClawTuning& C = Tuning.Claws;
    PlayHazardCue("arena_claw_slam", GetClawArmPoint(Claw.ArmIndex, Arm.Pose, C.ArmLengthCm - C.ClawLengthCm / 2.0f));
}

// Returns the first footprint box within reach of the shield, not the closest one. OutContact is
// set only on a hit, but OutHeight is written as soon as the shield is up.
bool AMorvekArenaHazards::ClawHitsBossShield(const FMorvekSlamClaw& Claw, FVector& OutContact, float& OutHeight) const
{
    const AMorvekBoss* Boss = FindBoss();
    FBossShield Shield;
    if (!Boss || !ReadBossShield(Boss, Shield))
        return false;
    OutHeight = Shield.Height - 45.0f;
    const FVector2D Centre = Flat(Boss->GetActorLocation());
    std::vector<FMorvekClawFootprintBox> Boxes;
    GetClawFootprint(Claw.ArmIndex, Claw.TargetPose, Boxes);
    for (const FMorvekClawFootprintBox& Box : Boxes)
    {
        // The box point nearest the boss's centre.
        const double Yaw = Rad(Box.YawDegrees);
        const FVector2D Along(std::cos(Yaw), std::sin(Yaw));
        const FVector2D Across(-std::sin(Yaw), std::cos(Yaw));
        const FVector2D D = Centre - FVector2D(Box.CentreX, Box.CentreY);
        // Measures the boss's offset along the box's own axes and limits it to the box. For an
        // unturned box at the origin with half sizes 300 and 60, a boss at (330, 100) has its
        // nearest point at (300, 60), a distance of 50.
        const double A = std::clamp(D.X * Along.X + D.Y * Along.Y, -Box.HalfLength, Box.HalfLength);
        const double B = std::clamp(D.X * Across.X + D.Y * Across.Y, -Box.HalfWidth, Box.HalfWidth);
        const FVector2D Nearest = FVector2D(Box.CentreX, Box.CentreY) + Along * A + Across * B;
        const double Distance = (Nearest - Centre).Size();
        // The shield reaches half its stand-off beyond its radius: 150 with a stand-off of 40
        // stops claws up to 170 from the boss.
        if (Distance > 0.5 * Shield.StandOff + Shield.Radius)
            continue;
        // With the boss under the box the distance is about zero, so a fixed direction avoids
        // dividing by it.
        const FVector2D Toward = Distance <= 1.0 ? FVector2D(0.0, -1.0) : (Nearest - Centre) / Distance;
        const FVector2D Contact = Centre + Toward * std::min(0.8 * Shield.Radius, Distance);
        OutContact = FVector(Contact.X, Contact.Y, OutHeight);
        return true;
    }
    return false;
}

void AMorvekArenaHazards::DrawClawWarning(const FMorvekSlamClaw& Claw, float Strength, bool bAmber)
{
    const float Pulse = std::sin(14.0f * Now());
    const float Alpha = std::clamp((0.25f * Pulse + 0.75f) * Strength * 0.6f, 0.0f, 0.6f);
    std::vector<FMorvekClawFootprintBox> Boxes;
    // The footprint comes from the target pose, so the mark shows where the claw will lie while
    // the arm is still raised. The pulse swings its opacity between half and full, peaking at 0.48
    // for a Strength of 0.8.
    GetClawFootprint(Claw.ArmIndex, Claw.TargetPose, Boxes);
    const FLinearColor Colour = bAmber ? FLinearColor(1.0f, 0.74f, 0.2f, Alpha) : FLinearColor(1.0f, 0.16f, 0.1f, Alpha);
    for (const FMorvekClawFootprintBox& Box : Boxes)
        ShowShapeBox(FVector(Box.CentreX, Box.CentreY, 5.0), FRotator(0.0, Box.YawDegrees, 0.0),
                     FVector(2.0 * Box.HalfLength, 2.0 * Box.HalfWidth, 8.0), Colour);
}

// Moves the claws on first, then decides from their new state whether the set should lift. The
// lift is shared: standing claws leave together once none is still in the air.
void AMorvekArenaHazards::UpdateClawLift(float T)
{
    if (SlamClaws.empty())
        return;
    UpdateSlamClaws(T);
    bool bActive = false;
    bool bAllLanded = true;
    float LastImpact = 0.0f;
    for (const FMorvekSlamClaw& Claw : SlamClaws)
    {
        LastImpact = std::max(LastImpact, Claw.ImpactSeconds);
        // Finished claws are those that bounced away. They no longer hold up the lift, but one
        // still recoiling does, since it is neither done nor landed.
        if (Claw.bDone)
            continue;
        bActive = true;
        bAllLanded &= Claw.bLanded;
    }
    // When every claw has bounced there is nothing to lift, so the slam ends at once.
    if (!bActive && !bLifting)
    {
        ResetSlamClaws();
        return;
    }
    // A wave that needs the claws overrides every reason to lift. Otherwise they go on request, at
    // once if no hold was asked for, or after the hold: a last impact at 12.3 with a hold of 4
    // lifts at 16.3.
    if (!bLifting && bAllLanded && !bHoldForWave && (bLiftNow || !bHoldThenLift || T >= LastImpact + Tuning.ClawSlam.HoldSeconds))
    {
        bLifting = true;
        for (const FMorvekSlamClaw& Claw : SlamClaws)
        {
            if (Claw.bDone)
                continue;
            // The surface is removed before the arm starts to move, so nobody is left standing on
            // a step that has gone.
            ClearClawSurface(Claw.ArmIndex);
            BlendClawPose(Claw.ArmIndex, IdlePose(Claw.ArmIndex, 0.0f), LiftSeconds, 0.0f, EMorvekClawState::Idle);
        }
        PlayHazardCue("arena_claw_lift", FVector::ZeroVector);
        LiftStartSeconds = T;
    }
    // The claws stay in the list until the lift is over, which keeps StartClawSlam from placing
    // new ones over moving arms.
    if (bLifting && T >= LiftStartSeconds + LiftSeconds)
        ResetSlamClaws();
}

// Clears the claws and their lift flags in one place. The end is reported only if a slam was
// running, so shelter claws that never struck lift without ending a slam.
void AMorvekArenaHazards::ResetSlamClaws()
{
    SlamClaws.clear();
    bLifting = bHoldThenLift = bLiftNow = false;
    if (bClawSlamRunning)
    {
        bClawSlamRunning = false;
        NoteHazardEnded(EMorvekArenaHazard::ClawSlam);
    }
}
