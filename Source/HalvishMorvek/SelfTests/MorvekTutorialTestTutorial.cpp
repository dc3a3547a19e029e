// The tutorial self-test's steps in the tutorial scene: the opening picture from the lens, the Cut
// button before the strike, the two strikes on the reflection, the turn into 3D, the mirror after
// it, the walk in depth to the island, the ladder, the landing, the water and the jump course, and
// the exit door that leads on to the void.

#include "SelfTests/MorvekTutorialTest.h"
#include "SelfTests/MorvekTutorialTestQueries.h"

#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropDoor.h"
#include "Props/MorvekPropLadder.h"
#include "Props/MorvekPropMirror.h"
#include "Props/MorvekPropWater.h"
#include "Scenes/MorvekGameViewport.h"
#include "Tutorial/MorvekTutorialScene.h"

#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Controller.h"

#include <algorithm>
#include <cmath>

namespace
{
using MorvekTutorialTest::CountOf;
using MorvekTutorialTest::OnGround;

// Wraps an angle into the range from -180 up to, but not including, 180, so two headings can be
// compared by the size of their difference. 270 becomes 450, then 90, then -90; 180 itself comes
// out as -180.
float WrapDegrees(double D)
{
    // fmod keeps the sign of its input, so a negative remainder needs one more full turn: -270
    // gives -90 here, then 270, and the result is 90.
    D = std::fmod(D + 180.0, 360.0);
    return float((D < 0.0 ? D + 360.0 : D) - 180.0);
}

// Works out, apart from the scene's own camera code, the field of view the rolled picture should
// have; step 3 compares the live camera with it. After a quarter roll the lens's old half width
// has to span the picture's height, so the tangent of the half angle grows by the aspect ratio.
// With a tangent of 0.5 at 16:9 that is about 0.889, or roughly 83 degrees.
float ExpectedTurnedFov(const AMorvekTutorialScene& Scene)
{
    const FIntPoint Size = FMorvekGameViewport::GetSize();
    // A viewport without a usable size counts as 16:9, which also avoids a division by zero.
    const double Aspect = Size.X > 0 && Size.Y >= 1 ? double(Size.X) / double(Size.Y) : 16.0 / 9.0;
    // The cap of 1.9 on the tangent keeps a very wide window from asking for more than about 124.5
    // degrees.
    return float(2.0 * std::atan(std::min(Aspect * Scene.LensTanHalfFOV, 1.9)) * 180.0 / UE_PI);
}

// The lens's place while the tripod still stands, built from the scene's settings. GetLensLocation
// is used once the camera has fallen, because the two places differ from then on.
FVector LensPoint(const AMorvekTutorialScene& Scene) { return FVector(0.0, Scene.LensDistance, Scene.LensHeight); }
}

// Looks at the current step, does what is due now and returns; progress between calls lives in
// StepIndex, SubStep, their clocks and the Saved values. A condition that isn't met yet just
// returns, so the same step is tried again on the next call.
void AMorvekTutorialTest::RunTutorialSteps(AMorvekPlayerCharacter& Player, AMorvekTutorialScene& Scene)
{
    AMorvekPropLadder* Ladder = Scene.Ladders.empty() ? nullptr : Scene.Ladders[0].Get();
    // The steps below use these props without further null checks, and read WalkRoute[4] and
    // JumpTo[3] directly, so both routes need at least five points before any step may run.
    if (!Scene.Mirror || !Ladder || !Scene.Door || !Scene.Water || Scene.WalkRoute.size() <= 4 || Scene.JumpTo.size() <= 4)
    {
        ReportCheck(false, "tutorial scene is complete", "mirror, ladder, door, water or routes missing");
        WriteResults();
        return;
    }
    // Step 10, the exit door, is handled by the default label. Without this guard a higher index
    // would run the door step again.
    if (StepIndex > 10)
    {
        WriteResults();
        return;
    }
    const UCameraComponent* Camera = Player.Camera.Get();
    URealityComponent* Reality = Player.Reality.Get();
    const UGhostHealthComponent* Health = Player.Health.Get();
    // A missing component reports nothing: the call is skipped and the step's clock goes on
    // running.
    if (!Camera || !Reality || !Health)
        return;
    // These are snapshots from the start of the call. Input sent further down doesn't change them
    // until a later call.
    const FVector Here = Player.GetActorLocation();
    const FVector CamAt = Camera->GetComponentLocation();
    const float CamRoll = float(Camera->GetComponentRotation().Roll);
    AMorvekPropWater& Water = *Scene.Water;
    AMorvekPropDoor& Door = *Scene.Door;

    switch (StepIndex)
    {
    case 0:
        // The scene gets 2.5 seconds to settle, so the checks don't judge the pawn or the camera
        // in the middle of the start.
        if (StepClock() < 2.5f)
            return;
        ReportCheck(Player.GetRealityMode() == ERealityMode::Side2D, "tutorial starts in the 2D side view");
        ReportCheck(OnGround(Player), "pawn stands on the set");
        // The camera has to be within 1 cm of the standing lens; a view that merely looks similar
        // from nearby fails.
        ReportCheck(FVector::Dist(CamAt, LensPoint(Scene)) < 1.0, "2D view is taken from the tripod camera's lens", CamAt.ToString());
        ReportCheck(std::abs(Camera->FieldOfView - Scene.GetLensFOV()) <= 0.1f && std::abs(CamRoll) < 0.1f,
                    "2D view is level, with the lens's field of view");
        ReportCheck(Scene.Mirror->RenderTarget != nullptr, "mirror has a live reflection picture");
        TakeShot("tut_01_bars_and_mirror");
        NextStep();
        return;
    case 1:
        // The press and its check are separate sub-steps, because a shift set off by the button
        // would need time to show. The 0.4 seconds give it that time.
        if (SubStep == 0 && StepClock() >= 0.6f)
        {
            Player.PressCut();
            SetSubStep(1);
        }
        else if (SubStep == 1 && SubClock() >= 0.4f)
        {
            // Both halves matter: the mode could still read as 2D while a shift is already
            // running.
            ReportCheck(Player.GetRealityMode() == ERealityMode::Side2D && !Reality->bShifting,
                        "the Cut button does nothing before the reflection is struck");
            NextStep();
        }
        return;
    case 2:
    {
        // The target lies in the lane at Y = 0 and borrows the pawn's current height, so steering
        // stays flat.
        const FVector Target(-170.0, 0.0, Here.Z);
        switch (SubStep)
        {
        case 0:
            SteerToward(Player, Target, 600.0f);
            if (IsSettledNear(Player, Target, 14.0f))
            {
                Player.SetMoveInput(FVector2D(0.0, 0.0));
                // The target's own Y is 0, so a pawn that strayed from the lane on the way and
                // stayed off it would show up here.
                ReportCheck(std::abs(Here.Y) < 1.0, "2D movement stays in the lane", Printf("Y=%.2f", Here.Y));
                TakeShot("tut_02_beside_the_reflection");
                SetSubStep(1);
            }
            return;
        case 1:
            if (SubClock() >= 0.5f)
            {
                // Remembered before the first strike; step 3 measures from here how far the pawn
                // was moved across the turn.
                SavedLocation = Here;
                // Facing is set just before the press, so the direction left over from the
                // approach doesn't decide where the strike goes.
                Player.SetFacing(1.0f);
                Player.PressAttack();
                SetSubStep(2);
            }
            return;
        case 2:
            if (SubClock() >= 0.9f)
            {
                // After 0.9 seconds the count must be exactly 1. A swing that hit twice would show
                // as 2, and a turn that started too early fails the same check.
                const int32 Count = Scene.Mirror->GetHitCount();
                ReportCheck(Count == 1 && !Scene.bTurnStarted, "the first hit only cracks the glass", Printf("count=%d", Count));
                TakeShot("tut_02b_glass_cracked");
                SetSubStep(3);
            }
            return;
        case 3:
            if (SubClock() >= 0.5f)
            {
                Player.PressAttack();
                SetSubStep(4);
            }
            return;
        default:
            // Sub-step 4 polls for the start of the turn and gives up 1.6 seconds after the second
            // press. Step 3 runs on the turn's clock, so on failure the results are written
            // instead of going on.
            if (Scene.bTurnStarted)
            {
                ReportCheck(true, "the second hit on the camera's reflection starts the turn");
                // The count was 1 after the first swing, so 2 here means the second swing added
                // exactly one hit.
                ReportCheck(Scene.Mirror->GetHitCount() == 2, "each swing strikes the mirror once", Printf("count=%d", Scene.Mirror->GetHitCount()));
                NextStep();
            }
            else if (SubClock() >= 1.6f)
            {
                ReportCheck(false, "the second hit on the camera's reflection starts the turn");
                WriteResults();
            }
            return;
        }
    }
    case 3:
        // The roll is judged halfway through the hold, when the camera is at rest between the roll
        // and the crane move. With a roll of 1.0 and a hold of 0.6 seconds that is 1.3 on the
        // turn's clock.
        if (SubStep == 0 && Scene.TurnClock >= Scene.TurnRollSeconds + Scene.TurnHoldSeconds / 2.0f)
        {
            const float Expected = ExpectedTurnedFov(Scene);
            // The inner abs accepts a roll to either side; only its size is compared.
            ReportCheck(std::abs(std::abs(CamRoll) - Scene.TurnRollDegrees) <= 0.5f,
                        "the camera rolls a quarter turn: the bars are at the top and bottom", Printf("roll=%.1f", CamRoll));
            ReportCheck(std::abs(Camera->FieldOfView - Expected) <= 0.5f, "the lens widens so the bars sit on the top and bottom edges",
                        Printf("fov=%.1f expected=%.1f", Camera->FieldOfView, Expected));
            // The crane move hasn't begun at this point, so the camera must still be at the lens
            // where the 2D view was taken.
            ReportCheck(FVector::Dist(CamAt, LensPoint(Scene)) < 1.0, "the roll happens in place, at the lens");
            ReportCheck(Reality->IsInCutGrace(), "hits are suppressed during the turn");
            TakeShot("tut_03_bars_top_and_bottom");
            SetSubStep(1);
        }
        else if (SubStep == 1 && Scene.TurnClock >= Scene.TurnRollSeconds + Scene.TurnHoldSeconds + Scene.TurnCraneSeconds - 0.04f)
        {
            ReportCheck(CamAt.Y > Scene.LensDistance + 200.0, "the camera lifts back out of the tripod camera", CamAt.ToString());
            TakeShot("tut_04_rig_and_ladders_revealed");
            SetSubStep(2);
        }
        else if (SubStep == 2 && Scene.bTurnDone && !Reality->bShifting)
        {
            const UCharacterMovementComponent* Move = Player.GetCharacterMovement();
            // Measured from the place of the first strike, so any drift during the two swings
            // counts towards the 80 cm as well.
            const double Moved = FVector::Dist(Here, SavedLocation);
            ReportCheck(Player.GetRealityMode() == ERealityMode::FirstPerson3D, "the turn ends in 3D");
            ReportCheck(Moved < 80.0, "pawn is carried across the turn, not teleported", Printf("moved %.1f cm", Moved));
            ReportCheck(std::abs(CamRoll) < 0.5f, "the picture is level again after the turn");
            ReportCheck(Move && !Move->bConstrainToPlane, "movement is no longer held to the lane");
            ReportCheck(Scene.TripodFall >= 0.99f, "the film camera has fallen over and lies where it fell");
            SetSubStep(3);
        }
        else if (SubStep == 3 && SubClock() >= 0.7f)
        {
            // Without a controller the yaw reads 0, which is 90 degrees off the expected heading,
            // so the check fails.
            const float Yaw = Player.GetController() ? float(Player.GetController()->GetControlRotation().Yaw) : 0.0f;
            // The wrap makes equal headings compare as equal: a yaw of -270 gives -360, which
            // wraps to 0 and passes as 90.
            ReportCheck(std::abs(WrapDegrees(double(Yaw) - 90.0)) < 1.0f, "the turn ends looking back across the water at the rig",
                        Printf("yaw=%.1f", Yaw));
            TakeShot("tut_05_first_person_facing_the_rig");
            NextStep();
        }
        return;
    case 4:
        // The turn call stands last in the condition, so the view isn't moved during the first
        // half second.
        if (SubStep == 0 && StepClock() >= 0.5f && TurnViewTowardPoint(Player, Scene.Mirror->GetGlassCenter(), 2.0f))
            SetSubStep(1);
        else if (SubStep == 1 && SubClock() >= 0.5f)
        {
            TakeShot("tut_06_mirror_after_the_turn");
            NextStep();
        }
        return;
    case 5:
        if (SubStep == 0)
        {
            if (StepClock() < 0.5f)
                return;
            TurnViewToward(Player, 90.0f, 0.0f, 2.0f);
            // This sub-step walks points 0 to 3 of the route; point 4 is kept until the picture of
            // the rig has been taken.
            SteerToward(Player, Scene.WalkRoute[size_t(RouteIndex)], 600.0f);
            if (IsNear(Player, Scene.WalkRoute[size_t(RouteIndex)], 45.0f))
            {
                // Checked before the index moves on, so it applies to the arrival at point 2, the
                // third one of the walk.
                if (RouteIndex == 2)
                    ReportCheck(Here.Y > 1500.0, "3D movement in depth reaches the island", Printf("Y=%.0f", Here.Y));
                if (++RouteIndex >= 4)
                {
                    Player.SetMoveInput(FVector2D(0.0, 0.0));
                    SetSubStep(1);
                }
            }
        }
        else if (SubStep == 1)
        {
            // Steering has stopped by now, so the player stands still while the view turns to the
            // fallen camera.
            if (TurnViewTowardPoint(Player, Scene.GetLensLocation(), 2.0f) && SubClock() >= 0.6f)
            {
                TakeShot("tut_07_tripod_and_ladders");
                SetSubStep(2);
            }
        }
        else if (SubClock() >= 0.4f)
        {
            SteerToward(Player, Scene.WalkRoute[4], 600.0f);
            if (IsSettledNear(Player, Scene.WalkRoute[4], 30.0f))
            {
                Player.SetMoveInput(FVector2D(0.0, 0.0));
                // Nothing before this step enters the water on purpose, so one return already
                // means that the walk got wet.
                ReportCheck(Water.ReturnCount == 0, "the pier is a dry way to the island");
                NextStep();
            }
        }
        return;
    case 6:
        switch (SubStep)
        {
        case 0:
            // The player has to look against the ladder's forward direction, because the next
            // sub-step only pushes forward. A ladder facing yaw 0 needs a view of 180.
            if (TurnViewToward(Player, float((-Ladder->GetActorForwardVector()).Rotation().Yaw), 0.0f, 2.0f))
                SetSubStep(1);
            return;
        case 1:
            Player.SetMoveInput(FVector2D(0.0, 1.0));
            if (Ladder->bClimbing)
            {
                ReportCheck(Player.GetHolder() == Ladder, "walking into the ladder starts the climb");
                SetSubStep(2);
            }
            else if (SubClock() >= 3.0f)
            {
                ReportCheck(false, "walking into the ladder starts the climb", Here.ToString());
                WriteResults();
            }
            return;
        case 2:
            Player.SetMoveInput(FVector2D(0.0, 1.0));
            // The flag limits this to one picture, since the height condition stays true for the
            // rest of the climb.
            if (!bOnceFlag && Here.Z >= 240.0)
            {
                bOnceFlag = true;
                TakeShot("tut_08_on_the_ladder");
            }
            // The end of the climb is read from the ladder, not from a height. Forward input is
            // dropped at once so the player doesn't walk on across the landing.
            if (!Ladder->bClimbing)
            {
                Player.SetMoveInput(FVector2D(0.0, 0.0));
                SetSubStep(3);
            }
            return;
        case 3:
            if (SubClock() >= 0.5f && OnGround(Player))
            {
                ReportCheck(std::abs(Here.Z - Scene.LandingPoint.Z) <= 25.0, "the ladder ends on the landing above the film camera",
                            Printf("Z=%.0f", Here.Z));
                // An exit count of 1 shows a single climb: letting go and catching the ladder
                // again on the way would raise it.
                ReportCheck(Ladder->ExitCount == 1 && !Player.GetHolder(), "control returns at the top of the ladder");
                SetSubStep(4);
            }
            return;
        default:
        {
            // The spot is 60 cm to the side and 110 cm short of the standing lens's distance, on
            // the landing from which the fallen camera is looked at.
            const FVector Spot(60.0, Scene.LensDistance - 110.0, Here.Z);
            SteerToward(Player, Spot, 300.0f);
            // Kept as a statement of its own so the view turns while the player is still walking.
            // Inside the condition below it would wait for the arrival.
            const bool bAimed = TurnViewTowardPoint(Player, Scene.GetLensLocation(), 2.0f);
            if (IsSettledNear(Player, Spot, 30.0f) && bAimed && SubClock() >= 0.6f)
            {
                Player.SetMoveInput(FVector2D(0.0, 0.0));
                const FVector Lens = Scene.GetLensLocation();
                // The tripod lens stood at X = 0, so a low Z together with an X more than 100 cm
                // away shows that it fell to the side.
                ReportCheck(Lens.Z < 80.0 && std::abs(Lens.X) > 100.0, "the film camera lies on the grass beside its stump", Lens.ToString());
                TakeShot("tut_08b_fallen_camera_from_the_landing");
                NextStep();
            }
            return;
        }
        }
    case 7:
    {
        // Looking 150 cm below the fourth platform tilts the view down enough to take in the row
        // from above.
        const FVector Aim = Scene.JumpTo[3] - FVector(0.0, 0.0, 150.0);
        if (SubStep == 0)
        {
            // With no points to walk, the dry-landing check is left out as well and the picture is
            // taken from where the player stands.
            if (Scene.JumpFrom.empty())
            {
                SetSubStep(1);
                return;
            }
            const int32 Last = int32(Scene.JumpFrom.size()) - 1;
            // The index is held at the last point. Earlier points only need to be passed within 35
            // cm, while at the last one the player must also settle.
            const FVector Point = Scene.JumpFrom[size_t(std::min(RouteIndex, Last))];
            SteerToward(Player, Point, 420.0f);
            TurnViewTowardPoint(Player, Aim, 2.0f);
            if (RouteIndex < Last)
            {
                if (IsNear(Player, Point, 35.0f))
                    ++RouteIndex;
            }
            else if (IsSettledNear(Player, Point, 35.0f))
            {
                Player.SetMoveInput(FVector2D(0.0, 0.0));
                ReportCheck(Water.ReturnCount == 0, "the landing on top of the ladders is dry");
                SetSubStep(1);
            }
        }
        else if (TurnViewTowardPoint(Player, Aim, 2.0f) && SubClock() >= 0.7f)
        {
            TakeShot("tut_09_row_from_the_ladder_top");
            NextStep();
        }
        return;
    }
    case 8:
        if (SubStep == 0 && StepClock() >= 0.6f)
        {
            // Place, health and return count are noted before the deliberate walk into the water;
            // the checks below compare against them.
            SavedLocation = Here;
            SavedValue = Health->SecureHP;
            SavedCount = Water.ReturnCount;
            SetSubStep(1);
        }
        else if (SubStep == 1)
        {
            // The goal is 460 cm back along Y from the noted spot, beyond the landing's edge. It
            // stays fixed, so steering keeps one direction until the fall.
            SteerToward(Player, SavedLocation - FVector(0.0, 460.0, 0.0), 600.0f);
            // The count going up is the sign that the water took the player. Input stops at once
            // so he doesn't walk straight in again.
            if (Water.ReturnCount > SavedCount)
            {
                Player.SetMoveInput(FVector2D(0.0, 0.0));
                SetSubStep(2);
            }
        }
        else if (SubStep == 2 && SubClock() >= 0.6f && OnGround(Player))
        {
            const double Away = FVector::Dist2D(Here, SavedLocation);
            // The distance is flat and the height is tested apart: being put back beneath the
            // landing would pass the first test and fail the second.
            ReportCheck(Away < 220.0 && Here.Z > Scene.LandingPoint.Z - 40.0, "the water returns the player to the last safe spot",
                        Printf("%.0f cm from where they stood, Z=%.0f", Away, Here.Z));
            ReportCheck(std::abs(Health->SecureHP - SavedValue) <= 1e-8f && Health->GhostHP <= 0.0f, "the water does no damage");
            ReportCheck(!Player.GetHolder() && !Player.IsInputBlocked(), "control returns after the water");
            NextStep();
        }
        return;
    case 9:
    {
        // Jump K goes from point K - 1 to point K, so K starts at 1. Five points make four jumps,
        // the first from JumpTo[0] to JumpTo[1].
        const int32 K = std::max(RouteIndex, 1);
        const FVector& Start = Scene.JumpTo[size_t(K - 1)];
        const FVector& Goal = Scene.JumpTo[size_t(std::min<size_t>(size_t(K), Scene.JumpTo.size() - 1))];
        const float Yaw = float((Goal - Start).Rotation().Yaw);
        if (SubStep == 0)
        {
            SteerToward(Player, Start, 420.0f);
            TurnViewToward(Player, Yaw, -12.0f, 2.0f);
            // Each jump starts from a settled stand near the platform's middle, which gives the
            // attempts a like run-up.
            if (IsSettledNear(Player, Start, 26.0f) && SubClock() >= 0.3f)
            {
                bHeldFlag = false;
                // Taken anew for each attempt, so an earlier fall isn't counted against this one.
                SavedCount = Water.ReturnCount;
                SetSubStep(1);
            }
        }
        else if (SubStep == 1)
        {
            SteerToward(Player, Goal, 600.0f);
            TurnViewToward(Player, Yaw, -12.0f, 2.0f);
            // The player runs off the edge and presses jump on the first call that finds him in
            // the air. That uses the platform's full length, and relies on a jump still being
            // accepted just after the edge is left. The flag keeps it to one press.
            if (!bHeldFlag && !OnGround(Player))
            {
                Player.PressJump();
                SavedSeconds = Now();
                bHeldFlag = true;
            }
            if (Water.ReturnCount > SavedCount)
            {
                // Two falls send the player back to sub-step 0 for another try; the third makes
                // Attempts 3 and ends the course.
                ++Attempts;
                Player.ReleaseJump();
                Player.SetMoveInput(FVector2D(0.0, 0.0));
                if (Attempts > 2)
                {
                    ReportCheck(false, Printf("jump %d of the course", K), "fell in the water three times");
                    WriteResults();
                }
                else
                    SetSubStep(0);
                return;
            }
            // Landing isn't judged for the first 0.25 seconds after the press, as the ground test
            // may still be changing. If no jump was needed because the ground never ended, 0.6
            // seconds of walking must pass instead.
            const bool bWaited = bHeldFlag ? Now() - SavedSeconds > 0.25f : SubClock() > 0.6f;
            // Standing somewhere isn't enough: the player must be within 95 cm of the goal and
            // within 25 cm of its height, or the wait goes on.
            if (!bWaited || !OnGround(Player) || FVector::Dist2D(Here, Goal) > 95.0 || std::abs(Here.Z - Goal.Z) > 25.0)
                return;
            Player.ReleaseJump();
            // A landing after a fall is reported as a failed check, with the number of tries, but
            // the course still continues.
            ReportCheck(Attempts == 0, Printf("jump %d of the course lands", K), Printf("attempts=%d, at %s", Attempts + 1, Here.ToString().c_str()));
            RouteIndex = K + 1;
            Attempts = 0;
            if (RouteIndex < int32(Scene.JumpTo.size()))
            {
                if (K == 2)
                    Player.SetMoveInput(FVector2D(0.0, 0.0));
                // After the second jump the course pauses for a picture through sub-steps 2 and 3;
                // other jumps go straight to lining up the next one.
                SetSubStep(K == 2 ? 2 : 0);
            }
            else
            {
                Player.SetMoveInput(FVector2D(0.0, 0.0));
                // Health is compared with its maximum here, so this covers the whole scene up to
                // this point and not just the jumps.
                ReportCheck(Health->MaxHP <= Health->SecureHP, "the course costs no health");
                NextStep();
            }
        }
        else if (SubStep == 2)
        {
            // RouteIndex already names the next jump, so one less is the platform just reached.
            // Steering to it holds the player there while he looks at the last one.
            SteerToward(Player, Scene.JumpTo[size_t(RouteIndex - 1)], 300.0f);
            if (TurnViewTowardPoint(Player, Scene.JumpTo.back() + FVector(0.0, 0.0, 20.0), 2.0f) && SubClock() >= 0.7f)
            {
                TakeShot("tut_10_on_the_platforms");
                SetSubStep(3);
            }
        }
        else if (SubClock() >= 0.4f)
            SetSubStep(0);
        return;
    }
    default:
    {
        const FVector Point = Door.GetActorLocation() + Door.GetActorForwardVector() * 150.0;
        if (SubStep == 0)
        {
            SteerToward(Player, Point, 400.0f);
            // The view goes against the door's forward direction, so plain forward input in the
            // next sub-step walks into it.
            const bool bAimed = TurnViewToward(Player, float((-Door.GetActorForwardVector()).Rotation().Yaw), 14.0f, 2.0f);
            if (IsSettledNear(Player, Point, 30.0f) && bAimed)
            {
                Player.SetMoveInput(FVector2D(0.0, 0.0));
                TakeShot("tut_11_at_the_exit_door");
                SetSubStep(1);
            }
        }
        else if (SubStep == 1)
        {
            if (SubClock() < 0.5f)
                return;
            Player.SetMoveInput(FVector2D(0.0, 1.0));
            if (Door.IsOpening())
            {
                Player.SetMoveInput(FVector2D(0.0, 0.0));
                ReportCheck(true, "walking into the door opens it");
                // Noted before the scene changes: the void's first step reads this 1 and reports
                // that the way there worked.
                GetRunRecord().HandOver = 1;
                SetSubStep(2);
            }
            else if (SubClock() >= 4.0f)
            {
                ReportCheck(false, "walking into the door opens it", Here.ToString());
                WriteResults();
            }
        }
        else if (SubClock() >= 4.0f)
        {
            ReportCheck(false, "the open door travels to the next scene");
            WriteResults();
        }
        return;
    }
    }
}
