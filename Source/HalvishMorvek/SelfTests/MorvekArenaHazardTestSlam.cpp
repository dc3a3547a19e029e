// The arena test's claw-slam cases: standing under the slam and climbing its steps, walking out,
// the perfect parry, the 3D stair, the smash cases and the footing on the shells.

#include "SelfTests/MorvekArenaHazardTest.h"

#include "Boss/MorvekArenaHazardSubsystem.h"
#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekBoss.h"
#include "Core/Strings.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Player/MorvekPlayerCharacter.h"

#include <algorithm>
#include <cmath>

namespace
{
const FVector2D Lane2D(-400.0, 0.0);
const FVector2D Point3D(-300.0, -500.0);
const char* ClawNames[3] = {"low", "middle", "high"};
}

// Stage 0 takes the blow and measures the claws, stages 1 to 3 drop the player onto each top,
// stages 4 to 6 jump from the floor to the low claw and on up, stage 7 lets the claws lift, and
// the last stage checks the player back on the floor. Run is polled with the case's time and
// returns false until that last check is done.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeSlamStandStill()
{
    FMorvekArenaTestCase Case;
    Case.Name = "ClawSlam 2D stand still, then climb the claws";
    Case.LimitSeconds = 60.0f;
    Case.Setup = [this] {
        StepCount = 0;
        // The hold has to outlast stages 1 to 6. Three drops of 0.6 s and three climbs capped at 4
        // s make about 14 s, well inside 40. Stage 7 sets it to zero so that nobody waits for the
        // rest.
        Hazards->Tuning.ClawSlam.HoldSeconds = 40.0f;
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        KeptLocation = PlayerLocation();
        ReportCheck(RequestHazard("ClawSlam", nullptr), "the subsystem starts ClawSlam");
        UMorvekArenaHazardSubsystem* Service = UMorvekArenaHazardSubsystem::Get(this);
        ReportCheck(Service && Service->IsAnyHazardRunning(), "the hazard reports itself active");
        ReportCheck(!RequestHazard("ClawSlam", nullptr), "the same hazard asked for again is refused while it runs");
    };
    Case.Run = [this](float CaseSeconds) {
        const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
        const FVector L = PlayerLocation();
        if (Stage == 0)
        {
            FirstFrameOfStage();
            if (StageFlag == 0 && CaseSeconds > 0.75f * S.WarnSeconds)
            {
                StageFlag = 1;
                TakeShot("slam_2d_warning");
            }
            // A row of up to 16 pictures, the first due at 0.15 s and the last at 2.40 s.
            // StepCount gives both the picture's number and its due time; the row stops early if
            // the stage ends first.
            if (StepCount < 16 && CaseSeconds >= (StepCount + 1) * 0.15f)
            {
                ++StepCount;
                TakeShot(Printf("slam_2d_t%02d", StepCount));
            }
            // The claws land one stagger apart, so the third is due at the warning plus two
            // staggers. The extra 0.3 s gives the push-out time to finish and a second hit time to
            // show up. With a warning of 1 s and a stagger of 0.25 s the checks open after 1.8 s.
            if (!AreSlamClawsDown() || CaseSeconds <= S.WarnSeconds + 0.3f + 2.0f * S.StaggerSeconds)
                return false;
            ReportCheck(IsOnlyOutcome(EDefenseOutcome::Hit), "standing under the middle claw is hit once", Printf("%d outcomes", int32(Outcomes.size())));
            ReportCheck(std::abs(DamageTaken - S.Strike.DamageHP) <= 0.01f, "the blow does the file's damage", Printf("%.2f", DamageTaken));
            ReportCheck(!IsInsideClaw(), "the player is not left inside a claw", AtText());
            ReportCheck(std::abs(L.Y - KeptLocation.Y) < 1.0, "the player is still on the lane", AtText());
            // RestZ is the height of the player's location when standing on the floor, so on a
            // claw it is the top plus RestZ. A height more than 8 cm from both would mean the
            // player hangs in the claw's side.
            const bool bBeside = std::abs(L.Z - RestZ) < 8.0 || std::abs(L.Z - (TopUnderPlayer() + RestZ)) < 8.0;
            ReportCheck(bBeside, "pushed out of the claw: beside it on the floor, or up on its top", AtText());
            ReportCheck(SolidClaws() == 3, "three claws are down and solid", Printf("%d", SolidClaws()));
            for (int32 K = 0; K < 3; ++K)
            {
                const float Want = K < int32(S.TopHeightsCm.size()) ? S.TopHeightsCm[size_t(K)] : 0.0f;
                const float Top = TopAt(LanePoint(K));
                ReportCheck(std::abs(Top - Want) < 12.0f, Printf("claw %d is %.0f cm high where the lane crosses it", K, Want), Printf("%.0f", Top));
            }
            TakeShot("slam_2d_landed");
            StageFlag = 0;
            NextStage();
            return false;
        }
        if (Stage >= 1 && Stage <= 3)
        {
            // Stages 1, 2 and 3 test claws 0, 1 and 2. The player is let go 30 cm above the top,
            // so the check shows that collision stops the fall where TopAt puts the shell.
            const int32 K = Stage - 1;
            const FVector2D P = LanePoint(K);
            const float Top = TopAt(P);
            if (FirstFrameOfStage())
                PlaceAt(FVector(P.X, P.Y, Top + RestZ + 30.0f));
            if (StageSeconds() > 0.6f)
            {
                ReportCheck(IsOnGround() && std::abs(L.Z - (Top + RestZ)) < 6.0, Printf("claw %d holds the player up", K), AtText());
                NextStage();
            }
            return false;
        }
        if (Stage >= 4 && Stage <= 6)
        {
            const int32 K = Stage - 4;
            const FVector2D Target = LanePoint(K);
            const float TargetTop = TopAt(Target);
            if (FirstFrameOfStage())
            {
                StageFlag = 0;
                StepCount = 0;
                ScratchSeconds = 0.0f;
                if (K == 0)
                {
                    double EdgeX = Target.X;
                    // Feels for the claw's edge by stepping back along the lane 4 cm at a time
                    // until TopAt finds bare floor, for 400 steps or 16 m at most. The climb then
                    // starts 74 cm before that edge, on the floor.
                    for (int32 I = 0; I < 400 && TopAt(FVector2D(EdgeX, Target.Y)) > 1.0f; ++I)
                        EdgeX -= 4.0;
                    PlaceAt(FVector(EdgeX - 74.0, Target.Y, RestZ));
                    ScratchValue = RestZ;
                }
                else
                {
                    const FVector2D Prev = LanePoint(K - 1);
                    const FVector2D From(Prev.X + 30.0, Prev.Y);
                    const float PrevTop = TopAt(From);
                    PlaceAt(FVector(From.X, From.Y, PrevTop + RestZ + 2.0f));
                    ScratchValue = PrevTop + RestZ;
                }
                return false;
            }
            const float T = StageSeconds();
            if (StageFlag == 0 && T >= 0.3f)
            {
                StageFlag = 1;
                ++StepCount;
                ScratchSeconds = T;
                Player->PressJump();
                SetMove(1.0, 0.0);
            }
            // Full push from 70 cm away or more, easing off nearer the target and turning back
            // beyond it: 35 cm short gives 0.5, 35 cm past gives -0.5.
            const double Steer = std::clamp((Target.X - L.X) / 70.0, -1.0, 1.0);
            if (StageFlag != 0)
            {
                // In the air the player is steered towards the target. Back on the ground without
                // having arrived, the button is let go 0.3 to 0.42 s after the last press and
                // pressed again past 0.5 s, so that the next press is a new one. StepCount caps
                // this at three jumps.
                if (!IsOnGround())
                    SetMove(Steer, 0.0);
                else if (StepCount < 3)
                {
                    SetMove(Steer, 0.0);
                    const float Since = T - ScratchSeconds;
                    if (Since >= 0.3f && Since <= 0.42f)
                        Player->ReleaseJump();
                    else if (Since > 0.5f)
                    {
                        ++StepCount;
                        ScratchSeconds = T;
                        Player->PressJump();
                    }
                }
            }
            const float Under = TopUnderPlayer();
            // Arrival needs more than standing: over 30 cm gained since the start, a shell
            // underfoot no more than 75 cm below the target's top, and an X near the target. For a
            // top of 300 cm the shell underfoot must exceed 225, which rules out a landing low on
            // the flank.
            const bool bClimbed = StageFlag != 0 && T > 0.5f && IsOnGround() && L.Z > ScratchValue + 30.0f && Under > TargetTop - 75.0f &&
                L.X > Target.X - 160.0;
            if (!bClimbed && T <= 4.0f)
                return false;
            SetMove(0.0, 0.0);
            Player->ReleaseJump();
            // On a slope the round capsule touches with its side, so its middle stands higher over
            // the shell than it would on a flat top. That is why 45 cm above is accepted but only
            // 10 below.
            const double Above = L.Z - (Under + RestZ);
            static const char* Sentences[3] = {"from the floor a jump or two reach the low claw", "from the low claw a jump or two reach the middle one",
                                               "from the middle claw a jump or two reach the high one"};
            ReportCheck(bClimbed && Above > -10.0 && Above < 45.0, Sentences[K],
                        Printf("%s, the shell under them at %.0f cm, %d jumps", AtText().c_str(), Under, StepCount));
            if (K == 2)
                TakeShot("slam_2d_on_high");
            NextStage();
            return false;
        }
        if (Stage == 7)
        {
            if (FirstFrameOfStage())
                Hazards->Tuning.ClawSlam.HoldSeconds = 0.0f;
            if (IsQuiet())
            {
                ReportCheck(SolidClaws() == 0, "nothing stays solid after the claws lift");
                NextStage();
            }
            return false;
        }
        const float T = StageSeconds();
        // Waits for a landing, with at least 0.8 s for the fall, and gives up after 3 s so that a
        // player stuck in the air is reported with movement mode and speed.
        if (!((T > 0.8f && IsOnGround()) || T > 3.0f))
            return false;
        const UCharacterMovementComponent* Move = Player->GetCharacterMovement();
        ReportCheck(IsOnGround() && std::abs(L.Z - RestZ) < 6.0, "the player is back on the floor",
                    AtText() + Printf(", floor %.0f, %s, mode %d, vz %.0f", RestZ, IsOnGround() ? "grounded" : "not grounded",
                                      Move ? int32(Move->MovementMode) : -1, Move ? Move->Velocity.Z : 0.0));
        ReportCheck(std::abs(DamageTaken - S.Strike.DamageHP) <= 0.01f, "no more damage after the one blow", Printf("%.2f", DamageTaken));
        return true;
    };
    return Case;
}

// Walks the player away during the warning and checks that both sides agree on a miss: no outcome
// or damage on the player, no strike counted by the hazard. The case ends when IsQuiet says so,
// not at the checks, so the claws have time to lift first.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeSlamWalkOut()
{
    FMorvekArenaTestCase Case;
    Case.Name = "ClawSlam 2D walk out from under it";
    Case.Setup = [this] {
        Hazards->Tuning.ClawSlam.HoldSeconds = 0.4f;
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        ReportCheck(RequestHazard("ClawSlam", nullptr), "ClawSlam starts");
    };
    Case.Run = [this](float) {
        if (Stage == 0)
        {
            SetMove(-1.0, 0.0);
            if (!AreSlamClawsDown())
                return false;
            SetMove(0.0, 0.0);
            ReportCheck(Outcomes.empty() && DamageTaken == 0.0f, "no blow reaches a player who walked clear",
                        Printf("%d outcomes, %.2f damage", int32(Outcomes.size()), DamageTaken));
            ReportCheck(Hazards->StrikesLanded == 0, "the hazard counts no strike");
            ReportCheck(!IsInsideClaw(), "the player is clear of every claw", AtText());
            NextStage();
            return false;
        }
        return IsQuiet();
    };
    return Case;
}

// The player stands still under the middle claw and parries its landing. The parry is held until
// all the claws are down, so the third landing falls inside it too.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeSlamParry()
{
    FMorvekArenaTestCase Case;
    Case.Name = "ClawSlam 2D perfect parry";
    Case.Setup = [this] {
        Hazards->Tuning.ClawSlam.HoldSeconds = 0.4f;
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        ReportCheck(RequestHazard("ClawSlam", nullptr), "ClawSlam starts");
    };
    Case.Run = [this](float CaseSeconds) {
        const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
        if (Stage == 0)
        {
            // The middle claw is the second, so it lands one stagger after the warning. The press
            // comes 0.06 s ahead of that: with a warning of 1 s and a stagger of 0.25 s, at 1.19 s
            // for a landing at 1.25 s. StageFlag keeps it to a single press.
            if (StageFlag == 0 && CaseSeconds >= S.StaggerSeconds + S.WarnSeconds - 0.06f)
            {
                StageFlag = 1;
                Player->PressParry();
            }
            if (!AreSlamClawsDown() || CaseSeconds <= 2.0f * S.StaggerSeconds + S.WarnSeconds + 0.3f)
                return false;
            Player->ReleaseParry();
            ReportCheck(IsOnlyOutcome(EDefenseOutcome::Perfect), "a parry timed to the landing is a perfect parry", Printf("%d outcomes", int32(Outcomes.size())));
            ReportCheck(DamageTaken == 0.0f, "a perfect parry takes no damage", Printf("%.2f", DamageTaken));
            ReportCheck(!IsInsideClaw(), "the player is not left inside the claw", AtText());
            NextStage();
            return false;
        }
        return IsQuiet();
    };
    return Case;
}

// Checks in 3D that the stair is built from the arms behind the lane although the near arms are up
// as well, which is why stage 0 waits for those to rise. It then flattens the view and checks that
// the claws stay solid.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeSlam3DStair()
{
    FMorvekArenaTestCase Case;
    Case.Name = "ClawSlam 3D the far arms make the stair, and it stays when the view flattens";
    Case.Setup = [this] {
        Hazards->Tuning.ClawSlam.HoldSeconds = 2.5f;
        ResetPlayer(FVector(-300.0, 500.0, RestZ), ERealityMode::FirstPerson3D);
    };
    Case.Run = [this](float) {
        const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
        switch (Stage)
        {
        case 0:
            if (StageSeconds() <= Hazards->Tuning.Claws.NearRiseSeconds + 0.6f)
                return false;
            ReportCheck(CountClawsAboveDeck(true) == 4, "the four near arms have risen in 3D", Printf("%d", CountClawsAboveDeck(true)));
            TakeShot("claws_3d_idle");
            ReportCheck(RequestHazard("ClawSlam", nullptr), "ClawSlam starts");
            NextStage();
            return false;
        case 1:
            if (!AreSlamClawsDown() || StageSeconds() <= S.WarnSeconds + 0.3f + 2.0f * S.StaggerSeconds)
                return false;
            ReportCheck(CountOutcomes(EDefenseOutcome::Hit) == 1, "standing still in 3D is hit", Printf("%d outcomes", int32(Outcomes.size())));
            ReportCheck(!IsInsideClaw(), "the player is not left inside a claw", AtText());
            ReportCheck(NearSlamStrikes() == 0 && SolidClaws() == 3, "all three claws of the stair come from behind the lane",
                        Printf("%d near, %d solid", NearSlamStrikes(), SolidClaws()));
            TakeShot("slam_3d_landed");
            NextStage();
            return false;
        case 2:
            if (StageSeconds() > 0.3f)
            {
                SetView(ERealityMode::Side2D);
                NextStage();
            }
            return false;
        case 3:
            // About 0.3 s after the landing, 0.3 s before the view change and 0.5 s after it add
            // up to 1.1 s. That is inside the 2.5 s hold, so a claw missing here was not lifted by
            // the hold running out.
            if (StageSeconds() > 0.5f)
            {
                ReportCheck(SolidClaws() == 3, "the stair still stands once the view is the side view", Printf("%d solid", SolidClaws()));
                NextStage();
            }
            return false;
        default:
            return IsQuiet();
        }
    };
    return Case;
}

// Puts the player under claw K as soon as its place is marked and checks the blow from that claw.
// K and b3D are captured by value because Setup and Run are called after this function has
// returned.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeSmash(const FString& Name, bool b3D, int32 K)
{
    FMorvekArenaTestCase Case;
    Case.Name = Name;
    Case.LimitSeconds = 30.0f;
    Case.Setup = [this, b3D] {
        Hazards->Tuning.ClawSlam.HoldSeconds = 0.6f;
        const FVector2D P = b3D ? Point3D : Lane2D;
        ResetPlayer(FVector(P.X, P.Y, RestZ), b3D ? ERealityMode::FirstPerson3D : ERealityMode::Side2D);
        ReportCheck(RequestHazard("ClawSlam", TestBoss.Get()), "ClawSlam starts");
    };
    Case.Run = [this, K](float CaseSeconds) {
        const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
        switch (Stage)
        {
        case 0:
        {
            if (SlamStrikeCount() != 3)
                return false;
            const FVector2D P = LanePoint(K);
            PlaceAt(FVector(P.X, P.Y, RestZ));
            ReportCheck(CaseSeconds < 0.3f && !IsStrikeDown(K), "its place is marked before it lands", Printf("%.2f s", CaseSeconds));
            NextStage();
            return false;
        }
        case 1:
            if (StageFlag == 0 && IsStrikeDown(K))
            {
                StageFlag = 1;
                // Claw K lands K staggers after the first. With K = 2, a stagger of 0.25 s and a
                // warning of 1 s that is 1.5 s, and anything after 1.44 s passes; the 0.06 s
                // allows for frame timing.
                ReportCheck(CaseSeconds > K * S.StaggerSeconds + S.WarnSeconds - 0.06f, "it lands after its warning", Printf("%.2f s", CaseSeconds));
            }
            if (CaseSeconds <= K * S.StaggerSeconds + S.WarnSeconds + 0.3f)
                return false;
            ReportCheck(IsOnlyOutcome(EDefenseOutcome::Hit), "a player under it is hurt, once", Printf("%d outcomes", int32(Outcomes.size())));
            ReportCheck(std::abs(DamageTaken - S.Strike.DamageHP) <= 0.01f, "the blow does the file's damage", Printf("%.2f", DamageTaken));
            ReportCheck(!IsInsideClaw(), "and is pushed out of it, not left inside or under it", AtText());
            NextStage();
            return false;
        case 2:
            // When stage 1 checks the low or middle claw, later ones may still be falling. The
            // outcomes are therefore counted again with all of them down, and must still be the
            // one blow.
            if (!AreSlamClawsDown())
                return false;
            ReportCheck(Outcomes.size() == 1, "the claws that land after it do not strike the same player again", Printf("%d outcomes", int32(Outcomes.size())));
            ReportCheck(!IsInsideClaw(), "the player is clear of every claw", AtText());
            NextStage();
            return false;
        default:
            return IsQuiet();
        }
    };
    return Case;
}

// Stage 0 waits for the stair, then each claw gets three stages: drop onto it, check the feet at
// rest, walk over it. The collision that carries the player and the height from TopAt must agree
// within a few centimetres. An empty ShotPrefix skips the pictures.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeFooting(const FString& Name, bool b3D, const FString& ShotPrefix)
{
    FMorvekArenaTestCase Case;
    Case.Name = Name;
    Case.LimitSeconds = 60.0f;
    Case.Setup = [this, b3D] {
        Hazards->Tuning.ClawSlam.HoldSeconds = 40.0f;
        const FVector2D P = b3D ? Point3D : Lane2D;
        ResetPlayer(FVector(P.X, P.Y, RestZ), b3D ? ERealityMode::FirstPerson3D : ERealityMode::Side2D);
        ReportCheck(RequestHazard("ClawSlam", TestBoss.Get()), "ClawSlam starts");
    };
    Case.Run = [this, b3D, ShotPrefix](float CaseSeconds) {
        const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
        if (Stage == 0)
        {
            if (!AreSlamClawsDown() || CaseSeconds <= 2.0f * S.StaggerSeconds + S.WarnSeconds + 0.5f)
                return false;
            // This holds a height here and not a time: that of the feet after the slam, kept for
            // the report text of the resting check.
            ScratchSeconds = FeetHeight();
            NextStage();
            return false;
        }
        // Has to come before K is worked out: stage 10 would give K = 3, past the end of
        // ClawNames.
        if (Stage > 9)
            return true;
        // The steps were held for the walk only; they lift when it is done, so the next case
        // does not wait out the long hold.
        auto Done = [this] {
            Hazards->Tuning.ClawSlam.HoldSeconds = 0.0f;
            return true;
        };
        // Stages 1 to 9 split into claw and step: stage 5 gives K = 1 and Step = 1, the resting
        // check on the middle claw.
        const int32 K = (Stage - 1) / 3;
        const int32 Step = (Stage - 1) % 3;
        const char* Claw = ClawNames[K];
        const FVector2D P = LanePoint(K);
        const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
        const float HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 88.0f;
        const float Radius = Player->GetScaledCapsuleRadius();
        if (Step == 0)
        {
            const float Top = TopAt(P);
            const float Want = K < int32(S.TopHeightsCm.size()) ? S.TopHeightsCm[size_t(K)] : 0.0f;
            ReportCheck(std::abs(Top - Want) < 3.0f, Printf("the top of the %s claw's shell is at the step's height", Claw),
                        Printf("%.0f cm, the step is %.0f", Top, Want));
            PlaceAt(FVector(P.X, P.Y, Top + HalfHeight + 25.0f));
            NextStage();
            return false;
        }
        if (Step == 1)
        {
            if (StageSeconds() <= 0.8f)
                return false;
            const float Under = TopUnderPlayer();
            ReportCheck(IsOnGround(), Printf("the player stands on the %s claw", Claw));
            ReportCheck(std::abs(FeetHeight() - Under) < 3.0f, Printf("at rest the feet are on the shell of the %s claw", Claw),
                        Printf("capsule base %.1f cm above the visible top (%.1f above plain floor), top %.0f cm", FeetHeight() - Under, ScratchSeconds, Under));
            if (!ShotPrefix.empty())
                TakeShot(Printf("%s_%s", ShotPrefix.c_str(), Claw));
            ScratchValue = 0.0f;
            NextStage();
            return false;
        }
        const float T = StageSeconds();
        if (T >= 0.15f)
            SetMove(b3D ? 0.0 : 1.0, b3D ? 1.0 : 0.0);
        if (T <= 0.15f)
            KeptLocation.X = 0.0;
        const FVector L = PlayerLocation();
        const float Feet = FeetHeight();
        if (IsOnGround() && TopUnderPlayer() > 1.0f)
        {
            double Smallest = 1e9;
            // Finds how close the capsule's round bottom comes to the shell. The 9 by 9 grid of
            // quarter-radius steps is cut to a circle, since beyond it the square root would be of
            // a negative number. The underside rises away from the middle: with a radius of 40 cm,
            // a point 20 cm out is 40 - 34.6 = 5.4 cm above the feet. On a slope the smallest gap
            // lies off the middle.
            for (int32 I = -4; I <= 4; ++I)
                for (int32 J = -4; J <= 4; ++J)
                {
                    const double DX = I * Radius * 0.25;
                    const double DY = J * Radius * 0.25;
                    const double D = std::sqrt(DX * DX + DY * DY);
                    if (D > Radius)
                        continue;
                    const float Top = TopAt(FVector2D(L.X + DX, L.Y + DY));
                    if (Top <= 1.0f)
                        continue;
                    Smallest = std::min(Smallest, Feet + Radius - std::sqrt(double(Radius) * Radius - D * D) - Top);
                }
            // Smallest keeps its 1e9 when no point lay over a shell, and such a frame is skipped.
            // The absolute value makes sinking into the shell count like floating above it, and
            // the worst frame is kept.
            if (Smallest < 1e8)
                ScratchValue = std::max(ScratchValue, float(std::abs(Smallest)));
            KeptLocation.X = std::max(KeptLocation.X, double(std::abs(Feet - TopUnderPlayer())));
        }
        if (T <= 0.4f)
            return false;
        SetMove(0.0, 0.0);
        ReportCheck(ScratchValue < 5.0f, Printf("walking over the %s claw the feet stay on its shell", Claw),
                    Printf("%.1f cm at most between the foot and the shell; the capsule's middle up to %.1f above it on the slopes", ScratchValue,
                           KeptLocation.X));
        NextStage();
        // NextStage has already moved Stage on, so after stage 9 it is 10, Done runs and the case
        // ends. For the earlier claws the && stops before Done, which leaves the long hold in
        // place.
        return Stage > 9 && Done();
    };
    return Case;
}
