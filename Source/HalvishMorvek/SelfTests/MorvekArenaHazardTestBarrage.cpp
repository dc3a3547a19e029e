// The arena test's claw-barrage cases, the arms coming out at two thirds of her health, the
// barrage with the wave, and the slamming claw thrown back by her shield.

#include "SelfTests/MorvekArenaHazardTest.h"

#include "Boss/MorvekArenaHazardSubsystem.h"
#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekBoss.h"
#include "Core/Strings.h"
#include "Framework/Components/CameraActor.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Player/MorvekPlayerCharacter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Index must be a valid place in Stabs, because it is not checked here. The arm index stored in
// the stab is checked, and one outside Arms reads as not near.
bool StabUsesNearArm(const AMorvekArenaHazards& Hazards, size_t Index)
{
    const int32 Arm = Hazards.Stabs[Index].ArmIndex;
    return Arm >= 0 && Arm < int32(Hazards.Arms.size()) && Hazards.Arms[size_t(Arm)].bNear;
}

// From is the index of the first stab counted, so a case can leave out stabs made before some
// change. A From at or past the end of the list gives 0.
int32 NearStabs(const AMorvekArenaHazards& Hazards, size_t From = 0)
{
    int32 Count = 0;
    for (size_t I = From; I < Hazards.Stabs.size(); ++I)
        Count += StabUsesNearArm(Hazards, I) ? 1 : 0;
    return Count;
}

// False while no stab has been made, so callers treat the time before the first stab like a stab
// that is still pending.
bool NewestStabStruck(const AMorvekArenaHazards& Hazards)
{
    return !Hazards.Stabs.empty() && Hazards.Stabs.back().bStruck;
}

// Seconds on the barrage's clock; 0 while none runs.
float BarrageClock(const AMorvekArenaHazards& Hazards, float Now)
{
    // The 0 matters to the parry case: once the barrage stops, a comparison with a positive time
    // on this clock can no longer come true.
    return Hazards.bBarrageRunning ? Now - Hazards.BarrageStartSeconds : 0.0f;
}

// Start point of the side-view cases below; Z comes from RestZ when the player is placed.
const FVector2D Lane2D(-400.0, 0.0);
}

// The player is left without input, so every stab should give exactly one Hit. The counts are
// taken once the hazards are quiet, so Stabs must still hold its entries after the barrage has
// ended.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeBarrageStandStill()
{
    FMorvekArenaTestCase Case;
    Case.Name = "ClawBarrage 2D stand still";
    Case.LimitSeconds = 40.0f;
    Case.Setup = [this] {
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        ReportCheck(RequestHazard("ClawBarrage", nullptr), "the subsystem starts ClawBarrage");
        // Used here as a flag: it becomes 1 once a stab has been seen waiting to land.
        ScratchValue = 0.0f;
        StepCount = 0;
    };
    Case.Run = [this](float) {
        const FMorvekArenaBarrageTuning& B = Hazards->Tuning.ClawBarrage;
        const int32 Count = int32(Hazards->Stabs.size());
        // True while the newest stab is still pending and each earlier one has already given its
        // outcome. With 2 stabs made and 1 outcome recorded, 2 == 1 + 1, so the second stab is in
        // its mark time.
        if (Count > 0 && !NewestStabStruck(*Hazards) && Count == int32(Outcomes.size()) + 1)
        {
            ScratchValue = std::max(ScratchValue, 1.0f);
            // Taken at the second stab's mark; StageFlag keeps it to one picture although the
            // condition holds for many frames.
            if (StageFlag == 0 && Count == 2)
            {
                StageFlag = 1;
                TakeShot("barrage_2d_mark");
            }
        }
        // StepCount is a separate latch from StageFlag, so the strike picture is taken even if the
        // mark picture was missed.
        if (StepCount == 0 && Outcomes.size() >= 2)
        {
            StepCount = 1;
            TakeShot("barrage_2d_strike");
        }
        if (!IsQuiet())
            return false;
        ReportCheck(Count == B.Strikes, "the file's number of stabs was made", Printf("%d", Count));
        // Both counts are compared: the total rules out extra outcomes, and the Hit count rules
        // out a stab that was parried or avoided.
        ReportCheck(int32(Outcomes.size()) == B.Strikes && CountOutcomes(EDefenseOutcome::Hit) == B.Strikes, "every stab hits a player who stands still",
                    Printf("%d outcomes", int32(Outcomes.size())));
        // The damage is compared as a sum over all stabs, with 0.01 allowed for float rounding.
        ReportCheck(std::abs(DamageTaken - B.Strikes * B.Strike.DamageHP) <= 0.01f, "each does the file's damage", Printf("%.2f", DamageTaken));
        ReportCheck(ScratchValue > 0.0f, "each stab was marked before it landed");
        ReportCheck(NearStabs(*Hazards) == 0, "in the side view only arms from behind the lane stab");
        return true;
    };
    return Case;
}

// Walks the player to and fro along the lane for the whole barrage. ScratchValue holds the walking
// direction, -1 towards negative X and 1 towards positive X, and is changed only at the turning
// points.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeBarrageKeepMoving()
{
    FMorvekArenaTestCase Case;
    Case.Name = "ClawBarrage 2D keep moving";
    Case.LimitSeconds = 40.0f;
    Case.Setup = [this] {
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        ReportCheck(RequestHazard("ClawBarrage", nullptr), "ClawBarrage starts");
        ScratchValue = -1.0f;
    };
    Case.Run = [this](float) {
        const double X = PlayerLocation().X;
        const bool bLanded = NewestStabStruck(*Hazards);
        // A turn waits until the newest stab has struck, so the player does not walk back over a
        // place that is still threatened. The outer limits force the turn anyway. For example, at
        // X = -1800 with a stab pending he keeps going, then turns when it strikes or when he
        // passes -2400, whichever comes first.
        if ((X < -1700.0 && ScratchValue < 0.0f && bLanded) || X < -2400.0)
            ScratchValue = 1.0f;
        else if ((X > 300.0 && ScratchValue > 0.0f && bLanded) || X > 1500.0)
            ScratchValue = -1.0f;
        SetMove(ScratchValue, 0.0);
        if (!IsQuiet())
            return false;
        // The stick is let go before the case ends, so the last direction is not left held.
        SetMove(0.0, 0.0);
        ReportCheck(Outcomes.empty() && DamageTaken == 0.0f, "no stab lands on a player who keeps moving",
                    Printf("%d outcomes, %.2f damage", int32(Outcomes.size()), DamageTaken));
        // Without this count, a barrage that made no stabs would pass the check above.
        ReportCheck(int32(Hazards->Stabs.size()) == Hazards->Tuning.ClawBarrage.Strikes, "all the stabs were made", Printf("%d", int32(Hazards->Stabs.size())));
        return true;
    };
    return Case;
}

// Presses parry once per stab, timed from the frame the stab appears in Stabs. ScratchValue is the
// number of stabs already seen and ScratchSeconds the planned press time on the barrage's clock.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeBarrageParry()
{
    FMorvekArenaTestCase Case;
    Case.Name = "ClawBarrage 2D parry every stab";
    Case.LimitSeconds = 40.0f;
    Case.Setup = [this] {
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        ReportCheck(RequestHazard("ClawBarrage", nullptr), "ClawBarrage starts");
        ScratchValue = 0.0f;
        // A negative time means that no press is planned. The test for ScratchSeconds > 0 below
        // then blocks a parry before the first stab, when the clock of 0 would already be past
        // -10.
        ScratchSeconds = -10.0f;
    };
    Case.Run = [this](float) {
        const FMorvekArenaBarrageTuning& B = Hazards->Tuning.ClawBarrage;
        const float Clock = BarrageClock(*Hazards, Now());
        if (float(Hazards->Stabs.size()) > ScratchValue)
        {
            ScratchValue = float(Hazards->Stabs.size());
            // The press is planned 0.07 s before the mark time runs out. If MarkSeconds were 0.80
            // and the stab were seen at 2.00 on the clock, parry would go down at 2.73 and be
            // released from 2.98 on.
            ScratchSeconds = Clock + B.MarkSeconds - 0.07f;
            StageFlag = 0;
        }
        if (StageFlag == 0 && ScratchSeconds > 0.0f && Clock >= ScratchSeconds)
        {
            Player->PressParry();
            StageFlag = 1;
        }
        // The release repeats each frame until a new stab clears StageFlag. It therefore has to
        // come due before the next stab appears, or the next press would find the button still
        // held.
        if (StageFlag != 0 && Clock >= ScratchSeconds + 0.25f)
            Player->ReleaseParry();
        if (!IsQuiet())
            return false;
        // Needed when the barrage ends within 0.25 s of the last press: the clock then reads 0 and
        // the timed release above cannot fire.
        Player->ReleaseParry();
        const int32 Perfect = CountOutcomes(EDefenseOutcome::Perfect);
        ReportCheck(int32(Outcomes.size()) == B.Strikes && Perfect == B.Strikes, "a parry timed to each landing is a perfect parry every time",
                    Printf("%d perfect of %d outcomes", Perfect, int32(Outcomes.size())));
        ReportCheck(DamageTaken == 0.0f, "no damage is taken", Printf("%.2f", DamageTaken));
        return true;
    };
    return Case;
}

// Runs in stages: wait for the near arms, start the barrage, take two hits, then switch to the
// side view while the barrage goes on. The last stage looks only at stabs made well after the
// switch.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeBarrage3D()
{
    FMorvekArenaTestCase Case;
    Case.Name = "ClawBarrage 3D near arms stab, and stop when the view flattens";
    Case.LimitSeconds = 40.0f;
    Case.Setup = [this] { ResetPlayer(FVector(-200.0, 900.0, RestZ), ERealityMode::FirstPerson3D); };
    Case.Run = [this](float) {
        switch (Stage)
        {
        case 0:
            // The near arms need their rise time after the change to 3D; the extra 0.6 s is
            // margin, so that they are up and able to stab when the barrage starts.
            if (StageSeconds() <= Hazards->Tuning.Claws.NearRiseSeconds + 0.6f)
                return false;
            ReportCheck(RequestHazard("ClawBarrage", nullptr), "ClawBarrage starts");
            NextStage();
            return false;
        case 1:
            if (Outcomes.size() < 2)
                return false;
            // The stage is entered at two or more outcomes, so the test for exactly two fails if
            // several arrive in one frame.
            ReportCheck(Outcomes.size() == 2 && CountOutcomes(EDefenseOutcome::Hit) == 2, "standing still in 3D is struck",
                        Printf("%d outcomes", int32(Outcomes.size())));
            ReportCheck(NearStabs(*Hazards) >= 1, "a near arm stabbed", Printf("%d of %d", NearStabs(*Hazards), int32(Hazards->Stabs.size())));
            TakeShot("barrage_3d_strike");
            NextStage();
            return false;
        case 2:
            if (StageSeconds() > 0.3f)
            {
                SetView(ERealityMode::Side2D);
                NextStage();
            }
            return false;
        default:
            if (!IsQuiet())
                return false;
            // Counting starts at index 4, the fifth stab. Two had struck before the view changed,
            // and the ones right after them may already have had their arm chosen, so stabs 0 to 3
            // are left out.
            ReportCheck(NearStabs(*Hazards, 4) == 0, "no near arm stabs once the view is the side view");
            return true;
        }
    };
    return Case;
}

// Both hazards are started in the same frame, and the second requests follow at once, while both
// are certain to be running if the check before them passed.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeWaveAndBarrage()
{
    FMorvekArenaTestCase Case;
    Case.Name = "Wave and ClawBarrage together 2D";
    Case.Setup = [this] {
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        ReportCheck(RequestHazard("Wave", nullptr), "Wave starts");
        ReportCheck(RequestHazard("ClawBarrage", nullptr), "ClawBarrage is accepted while the tide runs");
        ReportCheck(Hazards->bWaveRunning && Hazards->bBarrageRunning, "both are running");
        // Both repeat requests are made before the check. Written inside its condition, the second
        // would be skipped whenever the first was wrongly accepted.
        const bool bWaveAgain = RequestHazard("Wave", nullptr);
        const bool bBarrageAgain = RequestHazard("ClawBarrage", nullptr);
        ReportCheck(!bWaveAgain && !bBarrageAgain, "neither can be started twice");
        ScratchValue = 0.0f;
    };
    Case.Run = [this](float) {
        const int32 Count = int32(Hazards->Stabs.size());
        // Keeps the highest number of stabs seen while both hazards ran, so stabs made after the
        // tide has ended do not count towards the two required below.
        if (Hazards->bWaveRunning && Hazards->bBarrageRunning)
            ScratchValue = std::max(ScratchValue, float(Count));
        if (StageFlag == 0 && Count > 1 && SolidClaws() == 3)
        {
            StageFlag = 1;
            TakeShot("wave_and_barrage");
        }
        if (!IsQuiet())
            return false;
        ReportCheck(ScratchValue >= 2.0f, "stabs were made while the tide ran", Printf("%.0f", ScratchValue));
        ReportCheck(Count == Hazards->Tuning.ClawBarrage.Strikes, "the barrage made all its stabs", Printf("%d", Count));
        ReportCheck(Outcomes.size() >= 2 && DamageTaken > 0.0f, "a player who stands still is reached by both",
                    Printf("%d outcomes, %.2f damage", int32(Outcomes.size()), DamageTaken));
        ReportCheck(SolidClaws() == 0 && !IsInsideClaw(), "nothing is left solid");
        return true;
    };
    return Case;
}

// Moves the boss across the health threshold by changing MaxHP and leaving HP alone, so no blow is
// needed. It then follows the arms out, back under with a new fight, and out again because a
// hazard was asked for.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeArmsComeOut()
{
    FMorvekArenaTestCase Case;
    Case.Name = "Arms come out at two thirds of her health";
    Case.LimitSeconds = 40.0f;
    Case.Setup = [this] {
        ResetPlayer(FVector(Lane2D.X, Lane2D.Y, RestZ), ERealityMode::Side2D);
        PutArmsUnderSea();
        ReportCheck(TestBoss != nullptr, "the test has its own boss");
    };
    Case.Run = [this](float) {
        if (!TestBoss)
            return true;
        const FMorvekArenaClawTuning& C = Hazards->Tuning.Claws;
        const EMorvekClawPhase Phase = Hazards->ClawPhase;
        switch (Stage)
        {
        case 0:
            // Waits longer than an arm's rise, so an arm that had wrongly started up would be seen
            // by now.
            if (StageSeconds() <= C.NearRiseSeconds + 0.8f)
                return false;
            ReportCheck(Phase == EMorvekClawPhase::UnderSea && CountClawsAboveDeck(false) == 0, "the arms stay under the sea while she is whole",
                        Printf("%d above the deck", CountClawsAboveDeck(false)));
            // HP / MaxHP becomes the threshold plus 0.03. With HP 12 and a threshold of 0.67,
            // MaxHP is 12 / 0.70 = 17.14, which puts her at 70 percent, just too healthy.
            TestBoss->MaxHP = TestBoss->HP / (C.EmergeAtBossHealthFraction + 0.03f);
            NextStage();
            return false;
        case 1:
            if (StageSeconds() <= 0.4f)
                return false;
            ReportCheck(Phase == EMorvekClawPhase::UnderSea, "just above two thirds they are still under");
            // The same step to the other side: 12 / 0.64 = 18.75 puts her at 64 percent. Stage 2
            // starts its clock here, so its time measures the whole coming out.
            TestBoss->MaxHP = TestBoss->HP / (C.EmergeAtBossHealthFraction - 0.03f);
            NextStage();
            return false;
        case 2:
        {
            const float T = StageSeconds();
            // Looked at once, at 80 percent of one arm's rise time, when even the first arm should
            // not have finished.
            if (StageFlag == 0 && T > 0.8f * C.EmergeRiseSeconds)
            {
                StageFlag = 1;
                ReportCheck(Phase == EMorvekClawPhase::Emerging, "just below two thirds they start to come out, one after another");
                TakeShot("claws_emerge_1");
            }
            if (Phase != EMorvekClawPhase::Out)
                return false;
            ReportCheck(CountClawsAboveDeck(false) == 4, "the four arms behind the lane are up", Printf("%d", CountClawsAboveDeck(false)));
            ReportCheck(CountClawsAboveDeck(true) == 0, "in the side view the camera-side arms stay down", Printf("%d", CountClawsAboveDeck(true)));
            // Four arms start one after another, so the last begins three staggers after the
            // first, then rises and holds; 0.9 s is added for the rest. With a stagger of 0.5, a
            // rise of 2.0 and a hold of 1.0 this gives 5.4 s, and times between 5.1 and 5.7 pass.
            const float Want = 3.0f * C.EmergeStaggerSeconds + C.EmergeRiseSeconds + C.EmergeHoldSeconds + 0.9f;
            ReportCheck(std::abs(T - Want) < 0.3f, "the coming out takes the file's time", Printf("%.2f s, expected %.2f", T, Want));
            ReportCheck(Outcomes.empty() && DamageTaken == 0.0f, "their coming out hurts nobody");
            TakeShot("claws_emerge_2");
            NextStage();
            return false;
        }
        case 3:
            if (FirstFrameOfStage())
            {
                // The real maximum goes back before ResetFight, so the new fight does not begin
                // with the enlarged one. Both must happen once, on the stage's first frame, or the
                // fight would restart each frame.
                TestBoss->MaxHP = BossMaxHP;
                TestBoss->ResetFight();
            }
            if (StageSeconds() <= C.NearRiseSeconds + 0.8f)
                return false;
            {
                ReportCheck(Phase == EMorvekClawPhase::UnderSea && CountClawsAboveDeck(false) == 0,
                            "when the fight begins again they go back under the sea", Printf("%d above the deck", CountClawsAboveDeck(false)));
                ReportCheck(RequestHazard("ClawBarrage", nullptr), "a hazard asked for while they are under is accepted");
                UMorvekArenaHazardSubsystem* Service = UMorvekArenaHazardSubsystem::Get(this);
                // A request that waits for the arms already counts as a running hazard for the
                // service, while bBarrageRunning stays false until the stabs can begin. These
                // checks must share a frame with the request.
                ReportCheck(Service && Service->IsAnyHazardRunning() && !Hazards->bBarrageRunning, "it waits while they come out");
                ReportCheck(!RequestHazard("ClawBarrage", nullptr), "asking for it again meanwhile is refused");
            }
            NextStage();
            return false;
        case 4:
            if (!Hazards->bBarrageRunning)
                return false;
            ReportCheck(Phase == EMorvekClawPhase::Out && CountClawsAboveDeck(false) > 2, "it starts once they are out",
                        Printf("%d up", CountClawsAboveDeck(false)));
            // Outcomes have not been cleared since Setup, so this covers the whole case up to the
            // start of the barrage.
            ReportCheck(Outcomes.empty(), "nothing struck before they were out");
            NextStage();
            return false;
        default:
            // No more checks: the player walks away to X = -1900 and stops there while the barrage
            // runs out, so the next case starts with quiet hazards.
            SetMove(PlayerLocation().X > -1900.0 ? -1.0 : 0.0, 0.0);
            return IsQuiet();
        }
    };
    return Case;
}

// The boss raises her shield, then a slam is started with her as instigator. The third claw should
// meet the shield and be thrown back while the first lands normally. Without a test boss, Setup
// stops early and Run ends the case at once.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeShieldThrowsBack()
{
    FMorvekArenaTestCase Case;
    Case.Name = "ClawSlam 3D a claw is thrown back by her shield";
    Case.Setup = [this] {
        // The hold has to outlast the checks of stage 1, which need the low claw still lying down.
        // Both values are written into the tuning that the barrage cases compare against, so they
        // must not outlast this case.
        Hazards->Tuning.ClawSlam.HoldSeconds = 1.5f;
        Hazards->Tuning.ClawBarrage.Strikes = 0;
        StepCount = 0;
        if (!TestBoss)
            return;
        const FVector B = TestBoss->GetActorLocation();
        // Stands the player 760 cm from her on the negative Y side. ResetPlayer faces him along
        // +X, so the control rotation is set after it: yaw 90 looks along +Y at her, pitch 30
        // looks up.
        ResetPlayer(FVector(B.X, B.Y - 760.0, RestZ), ERealityMode::FirstPerson3D);
        UWorld* World = GetWorld();
        if (auto* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr)
            Controller->SetControlRotation(FRotator(30.0, 90.0, 0.0));
        // An actor that does not tick cannot carry its attack forward, so ticking is on for this
        // case and is switched off again in stage 2.
        TestBoss->SetActorTickEnabled(true);
        ReportCheck(TestBoss->StartAttackByID("B03_missing_plate"), "she raises her umbrella shield");
    };
    Case.Run = [this](float) {
        if (!TestBoss)
            return true;
        const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
        const FVector B = TestBoss->GetActorLocation();
        switch (Stage)
        {
        case 0:
            // The slam must not start before the shield is up. After 6 s without it the case
            // records a failure and ends, since nothing later would mean anything.
            if (!TestBoss->bShieldUp)
            {
                if (StageSeconds() <= 6.0f)
                    return false;
                ReportCheck(false, "her shield came up");
                return true;
            }
            ReportCheck(RequestHazard("ClawSlam", TestBoss.Get()), "ClawSlam starts while her shield is up");
            // A side camera for the pictures, made once and only when pictures are wanted.
            if (bShots && !TestCamera)
            {
                UWorld* World = GetWorld();
                FActorSpawnParameters Params;
                Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
                const FVector At(B.X - 2100.0, B.Y - 700.0, B.Z + 520.0);
                TestCamera = World->SpawnActor<ACameraActor>(At, FRotator::ZeroRotator, Params);
                if (TestCamera && TestCamera->GetCameraComponent())
                {
                    UCameraComponent* Camera = TestCamera->GetCameraComponent();
                    Camera->bConstrainAspectRatio = false;
                    Camera->SetFieldOfView(62.0f);
                    // The aim is the target minus the camera position, (2100, 200, -90): along +X,
                    // slightly to the side and slightly down, with her and the claws in profile.
                    TestCamera->SetActorRotation((FVector(B.X, B.Y - 500.0, B.Z + 430.0) - At).Rotation());
                    if (auto* Controller = World->GetFirstPlayerController<APlayerController>())
                        Controller->SetViewTargetWithBlend(TestCamera.Get(), 0.0f);
                }
            }
            NextStage();
            return false;
        case 1:
        {
            const float T = StageSeconds();
            // Six pictures around the third claw's landing time, WarnSeconds + 2 * StaggerSeconds.
            // The first is due 0.10 s before it and each next one 0.06 s later, so the sixth is
            // due 0.20 s after it. At most one is taken per frame.
            if (StepCount < 6 && T > StepCount * 0.06f + S.WarnSeconds + 2.0f * S.StaggerSeconds - 0.1f)
            {
                ++StepCount;
                TakeShot(Printf("claw_on_shield_%d", StepCount));
            }
            // 0.45 s past the third landing time, which leaves room for the last picture and for
            // the bounce to show.
            if (T <= 2.0f * S.StaggerSeconds + S.WarnSeconds + 0.45f)
                return false;
            ReportCheck(SlamStrikeCount() == 3, "three claws came down", Printf("%d", SlamStrikeCount()));
            // Guards the reads of SlamClaws[0] and SlamClaws[2] below; a wrong count has already
            // been reported as a failure.
            if (SlamStrikeCount() == 3)
            {
                const FMorvekSlamClaw& High = Hazards->SlamClaws[2];
                const FMorvekSlamClaw& Low = Hazards->SlamClaws[0];
                ReportCheck(High.bBounced, "the high claw, aimed at her, is thrown back by her shield");
                ReportCheck(Low.bLanded && !Hazards->bLifting && !Low.bBounced, "the low claw, clear of her, lands");
                // An arm index outside Arms counts as not solid, so the lookup cannot read past
                // the list.
                const bool bSolid = High.ArmIndex >= 0 && High.ArmIndex < int32(Hazards->Arms.size()) && Hazards->Arms[size_t(High.ArmIndex)].bSurfaceBuilt;
                ReportCheck(!bSolid, "the claw that was thrown back is nothing to stand on");
                FVector Point;
                // Measures the arm 300 cm short of its tip; a height above 300 cm there shows that
                // the claw was stopped in the air.
                Hazards->GetClawPoint(Point, High.ArmIndex, Hazards->Tuning.Claws.ArmLengthCm - 300.0f);
                ReportCheck(Point.Z > 300.0, "it never reached the floor", Printf("at (%.0f, %.0f, %.0f)", Point.X, Point.Y, Point.Z));
            }
            ReportCheck(TestBoss->bShieldUp, "her shield is still up");
            NextStage();
            return false;
        }
        case 2:
        {
            if (StageSeconds() <= S.BounceSeconds + 1.6f)
                return false;
            // Without three strikes, arm 0 stands in, so SlamClaws[2] is not read from a shorter
            // list.
            const int32 Arm = SlamStrikeCount() == 3 ? Hazards->SlamClaws[2].ArmIndex : 0;
            // Blending is taken as still on the way back; after the bounce time and 1.6 s more the
            // arm should have left that state.
            const bool bReturning = Arm >= 0 && Arm < int32(Hazards->Arms.size()) && Hazards->Arms[size_t(Arm)].State == EMorvekClawState::Blending;
            ReportCheck(!bReturning, "the claw that was thrown back is home at the rim");
            ReportCheck(Hazards->StrikesLanded <= 1 && !IsInsideClaw(), "the player is not left inside a claw", AtText());
            // The fight is reset first, which also ends her shield attack for the cases that
            // follow, and then she is put back to not ticking.
            TestBoss->ResetFight();
            TestBoss->SetActorTickEnabled(false);
            NextStage();
            return false;
        }
        default:
            return IsQuiet();
        }
    };
    return Case;
}
