// The arena test's view cases: the ledges up to the rim wall, the flat side-view picture, the
// turn to 3D over the shoulder and back, and her claw slam seen over the shoulder and in first
// person (it must never fill the view for more than a moment).

#include "SelfTests/MorvekArenaHazardTest.h"

#include "Arena/MorvekArenaDirector.h"
#include "Arena/MorvekArenaFlat.h"
#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekBoss.h"
#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Core/Strings.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// 2D shares at which the turn to 3D is photographed, indexed by StepCount. They must stay in
// falling order, and the "StepCount < 7" guards in the cases below must match the size.
constexpr std::array<float, 7> TurnShares = {0.97f, 0.85f, 0.70f, 0.55f, 0.40f, 0.25f, 0.10f};

// A missing picture counts as not shown, so the checks that it is gone in 3D also hold when there
// is no Flat at all.
bool FlatShown(const AMorvekArenaFlat* Flat)
{
    return Flat && Flat->bFlatActive;
}

// The file's step height snapped to the picture's 4 cm art pixels, halves up.
float DrawnTop(float Height)
{
    // For example 90 cm is 22.5 pixels, which rounds up to 23 and gives 92 cm, while 89 cm gives
    // 22.25, so 22 pixels and 88 cm.
    return std::floor(Height / 4.0f + 0.5f) * 4.0f;
}

APlayerController* FirstController(const AActor* Actor)
{
    UWorld* World = Actor->GetWorld();
    return World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
}
}

// Stages 0 and 1 jump leftwards from the floor to the low step and on to the high ledge, stage 2
// walks on left into the rim wall, and stage 3 jumps rightwards onto the third step. Each jump is
// placed afresh, but stage 2 starts wherever the second jump ended.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeLedges()
{
    FMorvekArenaTestCase Case;
    Case.Name = "Ledges 2D steps up to the rim wall";
    Case.LimitSeconds = 30.0f;
    Case.Setup = [this] {
        ResetPlayer(FVector(-2300.0, 0.0, RestZ), ERealityMode::Side2D);
        ReportCheck(Arena && Arena->LedgeTops.size() >= 3 && Arena->LedgeSizes.size() >= 3, "the arena has its three ledges");
    };
    Case.Run = [this](float) {
        // Setup has already reported missing ledges. Ending here keeps the fixed indices 0 to 2
        // below within both arrays.
        if (!Arena || Arena->LedgeTops.size() < 3 || Arena->LedgeSizes.size() < 3)
            return true;
        const std::vector<FVector>& Tops = Arena->LedgeTops;
        const std::vector<FVector>& Sizes = Arena->LedgeSizes;
        const FVector L = PlayerLocation();
        if (Stage == 2)
        {
            SetMove(-1.0, 0.0);
            if (StageSeconds() <= 1.2f)
                return false;
            SetMove(0.0, 0.0);
            // After 1.2 s of walking left the player must be more than 40 cm inside the deck
            // radius, left of the ledge's centre and still standing at its height. With a radius
            // of 3000 cm, X has to be above -2960.
            const bool bStopped = L.X > 40.0 - Arena->DeckRadius && L.X < Tops[1].X && IsOnGround() && std::abs(L.Z - (RestZ + Tops[1].Z)) < 8.0;
            ReportCheck(bStopped, "the rim wall stops the player at the back of the high ledge", AtText());
            TakeShot("ledges_2d");
            NextStage();
            return false;
        }
        // Stage 2 has returned above, so stages 0, 1 and 3 map to ledges 0, 1 and 2. Target, not
        // Stage, must index Tops and Sentences, as stage 3 would run past the three sentences.
        const int32 Target = Stage == 0 ? 0 : (Stage == 1 ? 1 : 2);
        const float Direction = Stage == 3 ? 1.0f : -1.0f;
        if (FirstFrameOfStage())
        {
            StageFlag = 0;
            FVector From;
            // The floor jumps start 74 cm outside the step's near edge. The jump from the low step
            // starts 48 cm inside its left edge and 2 cm above its top, so the player drops onto
            // it rather than starting in it.
            if (Stage == 0)
                From = FVector(Tops[0].X + Sizes[0].X / 2.0 + 74.0, 0.0, RestZ);
            else if (Stage == 1)
                From = FVector(Tops[0].X - Sizes[0].X / 2.0 + 48.0, 0.0, RestZ + Tops[0].Z + 2.0);
            else
                From = FVector(Tops[2].X - Sizes[2].X / 2.0 - 74.0, 0.0, RestZ);
            PlaceAt(From, Direction);
            // Remembers the starting height for the landing test. The frame ends here because L
            // was read before the player was moved and still holds the old place.
            ScratchValue = float(From.Z);
            return false;
        }
        const float T = StageSeconds();
        if (StageFlag == 0 && T > 0.3f)
        {
            StageFlag = 1;
            Player->PressJump();
            SetMove(Direction, 0.0);
        }
        // Standing only counts from 0.2 s after the jump is due and at least 50 cm above the
        // start, so the ground the player jumped from can't pass for the ledge. If that hasn't
        // happened after 2.5 s, bUp is false and the check below fails.
        const bool bUp = T > 0.5f && IsOnGround() && L.Z > ScratchValue + 50.0f;
        if (!bUp && T <= 2.5f)
            return false;
        SetMove(0.0, 0.0);
        Player->ReleaseJump();
        static const char* Sentences[3] = {"one jump from the floor reaches the low step", "one jump from the low step reaches the high ledge",
                                           "one jump reaches the right-hand step"};
        ReportCheck(bUp && std::abs(L.Z - (RestZ + Tops[size_t(Target)].Z)) < 8.0, Sentences[Target], AtText());
        NextStage();
        return Stage > 3;
    };
    return Case;
}

// One run through seven stages: the empty picture, two more places on the deck, the claws, the
// wave, the tide, and last the Cut to 3D. The order matters, since the first stage expects no
// hazard to be running and the last one leaves the side view.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeFlatView()
{
    FMorvekArenaTestCase Case;
    Case.Name = "Flat view the side view is 2D art";
    Case.LimitSeconds = 80.0f;
    Case.Setup = [this] {
        // A long hold keeps the claws standing while they are measured and photographed.
        Hazards->Tuning.ClawSlam.HoldSeconds = 40.0f;
        PutArmsUnderSea();
        ResetPlayer(FVector(-2300.0, 0.0, RestZ), ERealityMode::Side2D);
    };
    Case.Run = [this](float) {
        if (!Flat)
        {
            ReportCheck(false, "the scene has its flat picture");
            return true;
        }
        const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
        const float Share = AMorvekPlayerCharacter::GetSideViewWeight(this);
        switch (Stage)
        {
        case 0:
            if (StageSeconds() <= 1.2f)
                return false;
            ReportCheck(FlatShown(Flat) && Hazards->bFlatMode, "in the side view the arena is its flat picture");
            ReportCheck(Flat->LayerCards.size() > 5, "with its layers", Printf("%d", int32(Flat->LayerCards.size())));
            ReportCheck(Flat->ClawSpritesShown == 0 && !Flat->bWaveShown && !Flat->bTideShown, "and no claw, wave or tide while nothing runs");
            ReportCheck(Flat->ArmSpritesShown == 0, "no arm stands behind the far rim while the arms are under the sea", Printf("%d", Flat->ArmSpritesShown));
            TakeShot("flat_1_left");
            NextStage();
            return false;
        case 1:
        case 2:
            if (FirstFrameOfStage())
                PlaceAt(FVector(Stage == 1 ? 0.0 : 2300.0, 0.0, RestZ));
            if (StageSeconds() > 1.2f)
            {
                TakeShot(Stage == 1 ? "flat_2_middle" : "flat_3_right");
                NextStage();
            }
            return false;
        case 3:
            if (FirstFrameOfStage())
            {
                PlaceAt(FVector(-400.0, 0.0, RestZ));
                ReportCheck(RequestHazard("ClawSlam", TestBoss.Get()), "ClawSlam starts");
            }
            // The three claws start one stagger apart, so the last lands two staggers after the
            // first. With a stagger of 0.4 s and a warning of 1 s, the wait is 0.8 + 1 + 0.6 = 2.4
            // s.
            if (!AreSlamClawsDown() || StageSeconds() <= 2.0f * S.StaggerSeconds + S.WarnSeconds + 0.6f)
                return false;
            ReportCheck(Flat->ClawSpritesShown == 3, "the three claws of the stair are sprites", Printf("%d", Flat->ClawSpritesShown));
            ReportCheck(Flat->ArmSpritesShown == 1, "the arm that is not at work stands behind the far rim", Printf("%d", Flat->ArmSpritesShown));
            for (int32 K = 0; K < 3; ++K)
            {
                const float Solid = TopAt(LanePoint(K));
                // The tuned height is snapped just as the sprite is, so what is solid must agree
                // with what is drawn and not with the raw number. A tuned 90 cm is drawn at 92,
                // and a solid top at 90 would fail. A lane with no tuned height is taken as 0.
                const float Drawn = DrawnTop(K < int32(S.TopHeightsCm.size()) ? S.TopHeightsCm[size_t(K)] : 0.0f);
                ReportCheck(std::abs(Solid - Drawn) < 0.5f, "a claw is solid where its sprite's top is drawn",
                            Printf("claw %d: solid at %.0f cm, drawn at %.0f", K, Solid, Drawn));
            }
            TakeShot("flat_4_claws_up");
            NextStage();
            return false;
        case 4:
        {
            if (FirstFrameOfStage())
            {
                const FVector2D P0 = LanePoint(0);
                // Puts the player 480 cm beyond the first lane, on the side away from the third.
                // With lanes at -400 and 400 that is X = -880.
                PlaceAt(FVector(P0.X + (P0.X < LanePoint(2).X ? -480.0 : 480.0), P0.Y, RestZ));
                ReportCheck(RequestHazard("Wave", TestBoss.Get()), "Wave starts");
            }
            float Front = 0.0f, Direction = 1.0f, Alpha = 0.0f;
            // Multiplying by Direction gives the distance still ahead of the front whichever way
            // it runs: a player at -880 and a front at -600 moving left give 280, close enough for
            // the picture. The front's values are only read once GetWaveFront has returned true.
            if (!Hazards->GetWaveFront(Front, Direction, Alpha) || (PlayerLocation().X - Front) * Direction >= 300.0)
                return false;
            ReportCheck(Flat->bWaveShown, "the wave is its sprite");
            TakeShot("flat_5_wave");
            NextStage();
            return false;
        }
        case 5:
            // Asked again each frame until the tide is running, and not before the wave has ended.
            // The result is ignored because a refusal just means another try.
            if (!Hazards->bWaveRunning && !Hazards->bDivideRunning)
                RequestHazard("TidalDivide", TestBoss.Get());
            // Waits for more than 97% of the tuned level, so the picture shows the tide nearly
            // full: above 97 cm for a level of 100.
            if (!Hazards->bDivideRunning || Hazards->GetTideLevel() <= 0.97f * Hazards->Tuning.TidalDivide.LevelCm)
                return false;
            ReportCheck(Flat->bTideShown, "the tide is its sprite");
            TakeShot("flat_6_tide");
            NextStage();
            return false;
        default:
        {
            if (FirstFrameOfStage())
            {
                // StepCount now counts the turn pictures and StageFlag tells whether the Cut has
                // been asked for. Both are shared between stages and cases, so they are cleared
                // before use.
                StepCount = 0;
                StageFlag = 0;
            }
            const float T = StageSeconds();
            if (StageFlag == 0 && T > 0.4f)
            {
                StageFlag = 1;
                const bool bStarted = Player->Reality && Player->Reality->RequestShift(ERealityMode::FirstPerson3D);
                ReportCheck(bStarted, "the Cut to 3D starts");
                if (!bStarted)
                {
                    // If the Cut is refused, that is already reported as a failure. The view is
                    // then set directly so that the 3D checks below can still run.
                    SetView(ERealityMode::FirstPerson3D);
                    PlaceAt(FVector(-300.0, -500.0, RestZ));
                }
            }
            if (StageFlag == 0)
                return false;
            static constexpr std::array<float, 3> Falls = {0.75f, 0.5f, 0.25f};
            if (StepCount < 3 && Share <= Falls[size_t(StepCount)])
            {
                ++StepCount;
                TakeShot(Printf("flat_7_turn_%d", StepCount));
            }
            // Share must have run out and 2 s must have passed. After 8 s the stage goes on
            // regardless, and a share still at, say, 0.40 then fails the next check.
            if (!((Share <= 0.001f && T > 2.0f) || T > 8.0f))
                return false;
            ReportCheck(Share <= 0.001f, "the Cut ends in 3D", Printf("2D share %.2f", Share));
            ReportCheck(!FlatShown(Flat) && !Hazards->bFlatMode, "in 3D the flat picture is not shown");
            TakeShot("flat_8_3d");
            return true;
        }
        }
    };
    return Case;
}

// Turns from the side view to 3D and back with no hazard requested. Stage 0 photographs the start,
// stage 1 follows the turn out, and the last stage follows the turn back while measuring how far
// the picture's eye jumps between frames.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeTurnAlone()
{
    FMorvekArenaTestCase Case;
    Case.Name = "Turn to 3D over the shoulder, the picture dissolves into the 3D arena";
    Case.LimitSeconds = 15.0f;
    Case.Setup = [this] {
        StepCount = 0;
        ResetPlayer(FVector(-700.0, 0.0, RestZ), ERealityMode::Side2D);
        if (Player->Reality)
            Player->Reality->bThirdPerson = true;
    };
    // The switch changes only the names of the pictures, so two runs can be kept side by side. The
    // text is copied into Run because this function has returned by the time Run is called.
    const FString Prefix = FParse::Param(FCommandLine::Get(), "Arena2DLiveEye") ? "turn_alone_live" : "turn_alone";
    Case.Run = [this, Prefix](float) {
        URealityComponent* Reality = Player->Reality.Get();
        if (!Reality)
            return true;
        const float Share = AMorvekPlayerCharacter::GetSideViewWeight(this);
        switch (Stage)
        {
        case 0:
            if (StageSeconds() <= 1.0f)
                return false;
            TakeShot(Prefix + "_0");
            NextStage();
            return false;
        case 1:
            if (FirstFrameOfStage())
                ReportCheck(Reality->RequestShift(ERealityMode::FirstPerson3D), "the turn to 3D starts");
            // At most one picture a frame. If Share falls from 0.90 to 0.60 in one step, the 0.85
            // picture is taken now and the 0.70 one on the next frame.
            if (Reality->bShifting && StepCount < 7 && Share <= TurnShares[size_t(StepCount)])
            {
                ++StepCount;
                TakeShot(Printf("%s_%d", Prefix.c_str(), StepCount));
            }
            if (Reality->Mode != ERealityMode::FirstPerson3D || Reality->bShifting || StageSeconds() <= 0.2f)
                return false;
            ReportCheck(Share <= 0.001f && !FlatShown(Flat), "the turn ends in 3D with the flat picture gone", Printf("2D share %.2f", Share));
            TakeShot(Prefix + "_8");
            NextStage();
            return false;
        default:
        {
            if (FirstFrameOfStage())
            {
                // The scratch fields change meaning here: StepCount counts settled frames,
                // ScratchValue holds the largest step of the eye, and StageFlag tells whether the
                // turn back was asked for.
                StepCount = 0;
                ScratchValue = 0.0f;
                ScratchSeconds = 0.0f;   // back shots taken
                StageFlag = 0;
            }
            if (StageFlag == 0)
            {
                if (StageSeconds() <= 1.2f)
                    return false;
                StageFlag = 1;
                const bool bStarted = Reality->RequestShift(ERealityMode::Side2D);
                ReportCheck(bStarted, "the turn back to 2D starts");
                if (!bStarted)
                    return true;
                // Zero stands for "no earlier frame". Without it, the first frame on which the
                // picture shows would be compared with an old place and count as a huge step.
                KeptLocation = FVector::ZeroVector;
            }
            if (FlatShown(Flat))
            {
                // Takes the larger of the two axes, not the diagonal: 8 cm in X and 12 cm in Z
                // count as 12. The limit of 14 cm below is three and a half art pixels.
                if (!KeptLocation.IsZero())
                    ScratchValue = std::max(ScratchValue, float(std::max(std::abs(Flat->Eye.X - KeptLocation.X), std::abs(Flat->Eye.Z - KeptLocation.Z))));
                KeptLocation = Flat->Eye;
            }
            static constexpr std::array<float, 3> Rises = {0.3f, 0.7f, 0.97f};
            const int32 Back = int32(ScratchSeconds);
            if (Reality->bShifting && Back < 3 && Share >= Rises[size_t(Back)])
            {
                ScratchSeconds = float(Back + 1);
                TakeShot(Printf("%s_back_%d", Prefix.c_str(), Back + 1));
            }
            // Counts frames on which mode, shift and blend have all come to rest. The final checks
            // wait for the sixth, so the picture is judged after the turn has settled.
            if (Reality->Mode == ERealityMode::Side2D && !Reality->bShifting && Reality->GetShiftBlend() <= 0.0001f)
                ++StepCount;
            if (StepCount <= 5)
                return false;
            ReportCheck(Share >= 0.999f && FlatShown(Flat), "back in 2D the flat picture is whole", Printf("2D share %.2f", Share));
            ReportCheck(ScratchValue < 14.0f, "the picture moves no more than a few art pixels a frame while it comes back",
                        Printf("largest step of its eye %.1f cm", ScratchValue));
            TakeShot(Prefix + "_back_4");
            return true;
        }
        }
    };
    return Case;
}

// Starts in 3D with the slam requested directly, without her attack. As the request is made in
// Setup, the case's own clock serves to time the warning and the landing.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeShoulderSlam()
{
    FMorvekArenaTestCase Case;
    Case.Name = "Shoulder view the claws come down ahead of the player";
    Case.LimitSeconds = 30.0f;
    Case.Setup = [this] {
        Hazards->Tuning.ClawSlam.HoldSeconds = 1.5f;
        ResetPlayer(FVector(-300.0, -500.0, RestZ), ERealityMode::FirstPerson3D);
        if (Player->Reality)
            Player->Reality->bThirdPerson = true;
        ReportCheck(RequestHazard("ClawSlam", TestBoss.Get()), "ClawSlam starts");
    };
    Case.Run = [this](float CaseSeconds) {
        const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
        if (Stage == 0)
        {
            if (StageFlag == 0 && CaseSeconds > 0.8f * S.WarnSeconds)
            {
                StageFlag = 1;
                TakeShot("shoulder_slam_warning");
            }
            // The claws must be down and the last one's time must have passed: two staggers, the
            // warning and 0.3 s more.
            if (!AreSlamClawsDown() || CaseSeconds <= 2.0f * S.StaggerSeconds + S.WarnSeconds + 0.3f)
                return false;
            ReportCheck(!Hazards->bFlatMode, "in 3D the claws are their 3D selves");
            ReportCheck(!IsInsideClaw(), "the player is not left inside a claw", AtText());
            const float Nearest = NearestSlamClawDistance();
            ReportCheck(Nearest > 180.0f, "the nearest claw lies some steps away from the player", Printf("%.0f cm", Nearest));
            TakeShot("shoulder_slam_landed");
            NextStage();
            return false;
        }
        // The case stays open until the arena is quiet again, so the slam isn't left running when
        // it ends.
        return IsQuiet();
    };
    return Case;
}

// Her own attack drives this case, unlike the direct requests above. The shoulder variant starts
// in 2D and first expects her to turn the view; the first-person variant starts in 3D and skips
// that stage. After that both time the claws' fall and track how much of the view they fill until
// all is quiet.
FMorvekArenaTestCase AMorvekArenaHazardTest::MakeForcedView(const FString& Name, bool bThirdPerson)
{
    FMorvekArenaTestCase Case;
    Case.Name = Name;
    Case.LimitSeconds = 30.0f;
    Case.Setup = [this, bThirdPerson] {
        Hazards->Tuning.ClawSlam.HoldSeconds = 1.5f;
        StepCount = 0;
        MaxViewFill = 0.0f;
        ScratchSeconds = 0.0f;
        ResetPlayer(FVector(-700.0, 0.0, RestZ), bThirdPerson ? ERealityMode::Side2D : ERealityMode::FirstPerson3D);
        if (Player->Reality)
            Player->Reality->bThirdPerson = bThirdPerson;
        if (APlayerController* Controller = FirstController(this))
            Controller->SetControlRotation(FRotator::ZeroRotator);
        if (TestBoss)
        {
            // She must be allowed to force the view and must tick for the attack to play out. The
            // last stage undoes both.
            TestBoss->bForceReality = true;
            TestBoss->SetActorTickEnabled(true);
            ReportCheck(TestBoss->StartAttackByID("B28_claw_slam"), "she starts her claw slam");
        }
    };
    const FString Prefix = bThirdPerson ? "forced_shoulder" : "forced_fp";
    Case.Run = [this, bThirdPerson, Prefix](float) {
        if (!TestBoss)
            return true;
        URealityComponent* Reality = Player->Reality.Get();
        const FMorvekArenaSlamTuning& S = Hazards->Tuning.ClawSlam;
        const float Share = AMorvekPlayerCharacter::GetSideViewWeight(this);
        if (Stage >= 1)
        {
            const float Fill = ClawViewFill();
            MaxViewFill = std::max(MaxViewFill, Fill);
            // Adds up the time for which claws cover more than 60% of the view. At 60 frames a
            // second, 17 such frames make about 0.28 s and pass the 0.3 s limit, while 19 make
            // about 0.32 s and fail.
            if (Fill > 0.6f && GetWorld())
                ScratchSeconds += GetWorld()->GetDeltaSeconds();
        }
        switch (Stage)
        {
        case 0:
            if (!bThirdPerson)
            {
                NextStage();
                return false;
            }
            if (Reality && Reality->bShifting && StepCount < 7 && Share <= TurnShares[size_t(StepCount)])
            {
                ++StepCount;
                TakeShot(Printf("forced_turn_%d", StepCount));
            }
            if (Reality && Reality->Mode == ERealityMode::FirstPerson3D && !Reality->bShifting)
            {
                ReportCheck(Share <= 0.001f && !FlatShown(Flat), "she turned the view to 3D, and the flat picture is gone", Printf("2D share %.2f", Share));
                TakeShot("forced_turn_8_3d");
                NextStage();
                return false;
            }
            if (StageSeconds() <= 4.0f)
                return false;
            ReportCheck(false, "she turned the view to 3D");
            return true;
        case 1:
            if (StageFlag == 0 && SlamStrikeCount() > 0)
            {
                StageFlag = 1;
                // Timing starts at the first strike seen, not at the start of the stage, because
                // the attack takes its own time to get there.
                ScratchValue = Now();
            }
            // Aims 0.05 s before the second claw's warning ends: with a stagger of 0.4 s and a
            // warning of 1 s, 1.35 s after the first strike. Setting StepCount to 20 marks the
            // picture as taken, clear of the at most 7 used by the turn.
            if (StageFlag != 0 && StepCount < 20 && Now() - ScratchValue > S.StaggerSeconds + S.WarnSeconds - 0.05f)
            {
                TakeShot(Prefix + "_falling");
                StepCount = 20;
            }
            if (StageFlag != 0 && AreSlamClawsDown() && Now() - ScratchValue > 2.0f * S.StaggerSeconds + S.WarnSeconds + 0.3f)
            {
                const float Nearest = NearestSlamClawDistance();
                ReportCheck(Nearest > 180.0f, "the nearest claw lies some steps away from the player", Printf("%.0f cm", Nearest));
                ReportCheck(!IsInsideClaw(), "the player is not left inside a claw", AtText());
                TakeShot(Prefix + "_landed");
                StageFlag = 0;
                NextStage();
                return false;
            }
            if (StageSeconds() <= 12.0f)
                return false;
            ReportCheck(false, "her claws came down", Printf("%d", SlamStrikeCount()));
            // After 12 s without a landing the failure is reported, but the case still moves on,
            // because the last stage is where she is reset.
            NextStage();
            return false;
        default:
            // If the falling picture was never taken, StepCount is still below 20 and would give
            // negative picture numbers.
            if (FirstFrameOfStage())
                StepCount = std::max(StepCount, 20);
            // One picture every half second, numbered from 0: StepCount 20 is due at once, 21 at
            // 0.5 s and 39, the last, at 9.5 s. The name also carries the share of the view
            // filled, in percent.
            if (StepCount < 40 && StageSeconds() >= (StepCount - 20) * 0.5f)
            {
                TakeShot(Printf("%s_down_%02d_view%02.0f", Prefix.c_str(), StepCount - 20, ClawViewFill() * 100.0f));
                ++StepCount;
            }
            if (!IsQuiet())
                return false;
            ReportCheck(ScratchSeconds < 0.3f, "the claws never fill the view for more than a moment",
                        Printf("%.2f s over 60 %% of it; at most %.0f %%", ScratchSeconds, MaxViewFill * 100.0f));
            // Puts her back to rest for whatever runs next: no forced view, fight reset, ticking
            // off.
            TestBoss->bForceReality = false;
            TestBoss->ResetFight();
            TestBoss->SetActorTickEnabled(false);
            return true;
        }
    };
    return Case;
}
