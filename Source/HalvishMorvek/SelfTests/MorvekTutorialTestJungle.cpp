// The tutorial self-test's steps in the dream, 7..12: the jungle's layout and the first tree that
// cannot be climbed, the stepping tangles over the water, the ladder tree at the film camera's
// place, the row from the film camera, the platforms in depth and the walkway they form in the side
// view, and the exit door with the shatter that ends the dream.

#include "SelfTests/MorvekTutorialTest.h"
#include "SelfTests/MorvekTutorialTestQueries.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Dream/MorvekDreamHealPickup.h"
#include "Dream/MorvekDreamJungle.h"
#include "Dream/MorvekDreamMirror.h"
#include "Dream/MorvekDreamScene.h"
#include "Overlays/MorvekDissolve.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropDoor.h"
#include "Props/MorvekPropLadder.h"
#include "Props/MorvekPropWater.h"

#include "Core/Paths.h"
#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using MorvekTutorialTest::CountOf;
using MorvekTutorialTest::OnGround;

// Ladders other than the ladder tree and the mirror's two bars: the ones standing on the path.
int32 CountPathLadders(UWorld* World, const AMorvekDreamJungle& Jungle, const AMorvekDreamMirror& Mirror)
{
    int32 N = 0;
    // The far ladder and the mirror's two bars are told apart by pointer, so a ladder added
    // anywhere else counts as one on the path and fails the check in step 7.
    for (AMorvekPropLadder* Ladder : TActorRange<AMorvekPropLadder>(World))
        if (Ladder && Ladder != Jungle.FarLadder.Get() && Ladder != Mirror.GetBarLadder(0) && Ladder != Mirror.GetBarLadder(1))
            ++N;
    return N;
}
}

// Turns seconds into a button state: one long hold from 0.8 to 1.1, then, from 1.15 to 2.8, taps
// that repeat every 0.3 s and are held for the first half. At 1.5 s the remainder is 0.05, so the
// button is down; at 1.35 s it is 0.2, so it is up. The repeated taps give a wall kick its chance
// while he is airborne against the stem.
bool AMorvekTutorialTest::IsFirstTreeJumpHeld(float SubSeconds)
{
    const float T = SubSeconds;
    return (T >= 0.8f && T < 1.1f) || (T >= 1.15f && T < 2.8f && std::fmod(T - 1.15f, 0.3f) < 0.15f);
}

// Compares neighbours and clears a flag at the first pair that breaks its rule. With fewer than
// two pads the row comes back with its default values, so callers check the count first.
AMorvekTutorialTest::FRowLayout AMorvekTutorialTest::JudgeRowLayout(const std::vector<FVector>& Pads)
{
    FRowLayout Row;
    if (Pads.size() < 2)
        return Row;
    // The first gap is the yardstick for all the later ones, so small differences can't add up
    // along the row. With a first step of 200 cm, a later one of 200.8 passes and one of 201.2
    // does not.
    Row.Step = Pads[1].X - Pads[0].X;
    for (size_t K = 1; K < Pads.size(); ++K)
    {
        const FVector D = Pads[K] - Pads[K - 1];
        Row.bFlat = Row.bFlat && std::abs(D.Z) < 0.5;
        Row.bEven = Row.bEven && std::abs(D.X - Row.Step) < 1.0;
        // Depth is compared by its size alone, so platforms may alternate between the two sides or
        // move steadily to one.
        Row.bSeparate = Row.bSeparate && std::abs(D.Y) > 150.0;
    }
    return Row;
}

// The lower bound of 60 cm proves that he really jumped, so a hero who just stood there doesn't
// pass. For a rise of 300 cm, a highest point between 60 and 240 is accepted, provided there were
// no kicks and his feet ended less than 30 cm above the path.
bool AMorvekTutorialTest::IsNoWayUpAtFirstTree(float HighestCm, double RiseCm, int32 Kicks, double FeetAbovePathCm)
{
    return HighestCm > 60.0f && double(HighestCm) < RiseCm - 60.0 && Kicks == 0 && FeetAbovePathCm < 30.0;
}

// Each call does one slice of the current step and returns; what must last until the next call is
// kept in members such as SubStep, RouteIndex, SavedValue and bHeldFlag. Steps 7 to 11 return from
// inside the switch, and step 12 is the code after it.
void AMorvekTutorialTest::RunDreamJungleSteps(AMorvekPlayerCharacter& Player, AMorvekDreamScene& Scene, AMorvekDreamMirror& Mirror,
                                              AMorvekDreamJungle& Jungle)
{
    UWorld* World = GetWorld();
    URealityComponent* Reality = Player.Reality.Get();
    if (!Reality)
        return;
    const double Half = Player.GetScaledCapsuleHalfHeight();
    // Position and feet height are read once, before a step may move the hero. After a PlaceAt
    // they still describe the old place for the rest of that call.
    const FVector Here = Player.GetActorLocation();
    const double Feet = Here.Z - Half;
    const double PathTop = Jungle.BaseZ;
    const auto Stop = [&Player] { Player.SetMoveInput(FVector2D(0.0, 0.0)); };
    // Lifts a point on a surface to where the capsule's centre is when the hero stands there.
    // Targets built with it can be compared directly with his actor location.
    const FVector Up(0.0, 0.0, Half);

    switch (StepIndex)
    {
    case 7:
    {
        // The checks below index the first two entries of Pads and StemTops, so a jungle that was
        // not fully built ends the run here with the counts in the report.
        if (Jungle.Pads.size() < 2 || !Jungle.FarLadder.IsValid() || Jungle.FarPadPositions.size() < 2 || Jungle.Stones.size() < 2 ||
            Jungle.StemTops.size() < 2)
        {
            ReportCheck(false, "dream jungle: the two trees, the row of vine platforms and the way round by the film camera are there",
                        Printf("%d platforms between the trees, %d from the film camera, %d stepping tangles", int32(Jungle.Pads.size()),
                               int32(Jungle.FarPadPositions.size()), int32(Jungle.Stones.size())));
            WriteResults();
            return;
        }
        const std::vector<FVector>& Pads = Jungle.Pads;
        const FVector Tree = Jungle.StemTops[0];
        if (SubStep == 0)
        {
            if (StepClock() < 0.3f)
                return;
            const FRowLayout Row = JudgeRowLayout(Pads);
            const double Z0 = Pads[0].Z;
            // JudgeRowLayout compares the pads only with one another. This ties the row to its
            // surroundings, with half a centimetre of slack against the first pad's height.
            const bool bLevel = std::abs(Jungle.StemTops[0].Z - Z0) < 0.5 && std::abs(Jungle.StemTops[1].Z - Z0) < 0.5 &&
                                std::abs(Jungle.WalkwayCentre.Z - Z0) < 0.5;
            ReportCheck(Row.bFlat && Row.bEven && bLevel,
                        "dream jungle: the vine tangles hang in one flat row at even steps, level with the two stems and the landing (from "
                        "the side, a walkway)",
                        Printf("%d of them, %.0f cm apart", int32(Pads.size()), Row.Step));
            ReportCheck(Row.bSeparate, "dream jungle: in depth each hangs more than 1.5 m from the next (separate platforms)");
            const int32 Flasks = CountOf<AMorvekDreamHealPickup>(World);
            ReportCheck(Flasks == 0, "dream: no heal flasks (scrapped), not on the path and not on the platforms", Printf("%d flasks", Flasks));
            ReportCheck(Jungle.RevealValue > 0.98f && Jungle.bPathCollision, "dream jungle: in 3D the two trees are lit and all of it is solid",
                        Printf("shade %.2f", Jungle.RevealValue));
            const int32 Ladders = CountPathLadders(World, Jungle, Mirror);
            ReportCheck(Ladders == 0, "dream jungle: no ladder stands on the path (the only ladder is at the film camera's place)",
                        Printf("%d ladders on the path", Ladders));
            SetSubStep(1);
        }
        else if (SubStep == 1)
        {
            if (SubClock() < 0.2f)
                return;
            // Starts him 160 cm before the stem at the stem's own depth, so the run goes straight
            // along X. The 2 cm of clearance keep the capsule from starting inside the ground.
            Player.PlaceAt(FVector(Tree.X - 160.0, Tree.Y, PathTop + Half + 2.0), 1.0f);
            SavedValue = 0.0f;
            // The wall jump counter is not reset for this step, so its present value is kept and
            // the verdict uses the difference.
            SavedCount = Player.GetWallJumpCount();
            bHeldFlag = false;
            SetSubStep(2);
        }
        else
        {
            const float T = SubClock();
            // The target takes the hero's own height, which leaves a purely horizontal push. It
            // goes on during the jumps, so he stays pressed against the stem, where a kick would
            // happen.
            SteerToward(Player, FVector(Tree.X, Tree.Y, Here.Z), 600.0f);
            TurnViewTowardPoint(Player, Tree - FVector(0.0, 0.0, 120.0), 4.0f);
            const bool bWish = IsFirstTreeJumpHeld(T);
            // The schedule gives a state, but the player takes press and release events. Sending
            // them on a change alone keeps a long hold from becoming a new press in each call.
            if (bWish != bHeldFlag)
            {
                if (bWish)
                    Player.PressJump();
                else
                    Player.ReleaseJump();
                bHeldFlag = bWish;
            }
            // Keeps the peak over the whole attempt, because by the time of the verdict he is back
            // on the ground.
            SavedValue = std::max(SavedValue, float(Feet - PathTop));
            if (!bOnceFlag && T >= 1.05f)
            {
                bOnceFlag = true;
                TakeShot("dream_08_no_way_up_at_the_first_tree_3d");
            }
            // The last tap ends at 2.8 s, so by 3.3 s no new jump is coming. Standing on the
            // stem's top would also count as ground, which is why the verdict looks at the final
            // feet height too.
            if (T >= 3.3f && OnGround(Player))
            {
                Stop();
                if (bHeldFlag)
                    Player.ReleaseJump();
                const double Rise = Pads[0].Z - PathTop;
                const int32 Kicks = Player.GetWallJumpCount() - SavedCount;
                ReportCheck(IsNoWayUpAtFirstTree(SavedValue, Rise, Kicks, Feet - PathTop),
                            "dream jungle: no way up at the first tree (no ladder on it, no kick off its stem): the hero jumps against it and "
                            "comes down on the path",
                            Printf("highest %.0f cm of %.0f, %d kicks", SavedValue, Rise, Kicks));
                NextStep();
            }
        }
        return;
    }
    // Both routes are a chain of jumps between standing places. RouteIndex is the place being
    // jumped to and the one before it is the start; sub-step 0 settles him on the start, sub-step
    // 1 runs, jumps and judges the landing.
    case 8:
    case 10:
    {
        const bool bTangles = StepIndex == 8;
        const char* Label = bTangles ? "over the stepping tangles" : "along the row from the film camera";
        std::vector<FVector> Places;
        if (bTangles)
        {
            if (!Jungle.Stones.empty())
            {
                // The first place is on the path, level with the first tangle in X, so the first
                // jump goes across in depth.
                Places.push_back(FVector(Jungle.Stones[0].X, 130.0, PathTop + Half));
                for (const FVector& Stone : Jungle.Stones)
                    Places.push_back(Stone + Up);
                Places.push_back(Jungle.StoneEnd + Up);
            }
        }
        else if (!Jungle.StemTops.empty())
        {
            // This route begins on the stem where the ladder climb of step 9 left the hero, so
            // unlike the tangles it needs no PlaceAt. The steps depend on running in this order.
            Places.push_back(Jungle.FarStemTop + Up);
            for (const FVector& Pad : Jungle.FarPadPositions)
                Places.push_back(Pad + Up);
            Places.push_back(Jungle.StemTops[0] + Up);
        }
        AMorvekPropWater* Water = Jungle.WaterFloor.Get();
        // Three places mean at least two jumps, which makes the index reads below valid and lets
        // the picture after the second jump be taken.
        if (!Water || Places.size() < 3)
        {
            ReportCheck(false, "dream jungle: the way round by the film camera is there, with water under it",
                        Printf("%d standing places", int32(Places.size())));
            WriteResults();
            return;
        }
        // Zero marks the first call of the route. Moving on to 1 makes Places[RouteIndex - 1] a
        // valid start and keeps the placing from happening again.
        if (RouteIndex == 0)
        {
            if (bTangles)
                Player.PlaceAt(Places[0] + FVector(0.0, 0.0, 2.0), 1.0f);
            RouteIndex = 1;
        }
        const FVector From = Places[size_t(RouteIndex - 1)];
        const FVector To = Places[size_t(RouteIndex)];
        TurnViewToward(Player, float((To - From).Rotation().Yaw), -12.0f, 2.0f);
        if (SubStep == 0)
        {
            // Also serves as the way back after a fall: he walks to the start place again and must
            // settle there before the next try.
            SteerToward(Player, From, 420.0f);
            if (IsSettledNear(Player, From, 26.0f) && SubClock() >= 0.3f)
            {
                bHeldFlag = false;
                // The water's counter is read anew for each try, so an earlier fall is not taken
                // for a new one.
                SavedCount = Water->ReturnCount;
                SetSubStep(1);
            }
            return;
        }
        SteerToward(Player, To, 600.0f);
        // The flag allows one press per run. It also tells the landing test below that
        // SavedSeconds holds the time of this jump.
        if (!bHeldFlag && !OnGround(Player))
        {
            // He has run off the edge: jump.
            Player.PressJump();
            SavedSeconds = Now();
            bHeldFlag = true;
        }
        // A rise in the water's return count is the sign of a fall, so his position need not be
        // examined. The limit of three applies to one jump, since Attempts goes back to zero after
        // each landing.
        if (Water->ReturnCount > SavedCount)
        {
            ++Attempts;
            Player.ReleaseJump();
            Stop();
            if (Attempts >= 3)
            {
                ReportCheck(false, Printf("dream jungle: jump %d %s", RouteIndex, Label), "fell in the water three times");
                WriteResults();
                return;
            }
            SetSubStep(0);
            return;
        }
        // After a jump, ground contact counts once 0.25 s have passed since the press: pressed at
        // 10.0 s, a landing is accepted after 10.25. If he crossed without leaving the ground
        // there is no press time, so 0.6 s from the start of the run is used instead.
        const bool bSettledAfterJump = bHeldFlag ? Now() - SavedSeconds > 0.25f : SubClock() > 0.6f;
        if (bSettledAfterJump && OnGround(Player) && IsNear(Player, To, 95.0f) && std::abs(Here.Z - To.Z) < 25.0)
        {
            Player.ReleaseJump();
            // Landing on a second or third try still goes on to the next jump, but is reported as
            // failed, because the check asks for no falls at all.
            ReportCheck(Attempts == 0, Printf("dream jungle: jump %d %s lands", RouteIndex, Label),
                        Printf("attempts=%d, at %s", Attempts + 1, Here.ToString().c_str()));
            const int32 Done = RouteIndex;
            ++RouteIndex;
            Attempts = 0;
            if (Done == 2)
                TakeShot(bTangles ? "dream_08a_stepping_tangles_over_the_water_3d" : "dream_09a_the_row_from_the_film_camera_3d");
            if (size_t(RouteIndex) < Places.size())
            {
                // The place just reached becomes the start of the next jump, so he settles in its
                // middle before running again.
                SetSubStep(0);
                return;
            }
            Stop();
            // Each route has its own end test: the tangles must finish within 12 cm of the path's
            // height, the row within 6 cm of the first stem's top and less than 60 cm from its
            // middle.
            if (bTangles)
                ReportCheck(std::abs(Feet - PathTop) <= 12.0,
                            "dream jungle: the stepping tangles lead from the path over the water to firm leaves at the film camera's place",
                            Printf("at %s", Here.ToString().c_str()));
            else
            {
                const FVector Top = Jungle.StemTops[0];
                const double Off = FVector::Dist2D(Here, Top);
                ReportCheck(std::abs(Feet - Top.Z) <= 6.0 && Off < 60.0,
                            "dream jungle: the row from the film camera leads onto the first tree's top (the way round is the way up)",
                            Printf("feet %.1f cm from its top, %.0f cm from its middle", Feet - Top.Z, Off));
            }
            NextStep();
        }
        return;
    }
    // Sub-step 0 brings him to the mount point and turns him, 1 pushes forward until the climb
    // starts, 2 keeps pushing until it ends, and 3 judges where he stands.
    case 9:
    {
        AMorvekPropLadder* Ladder = Jungle.FarLadder.Get();
        if (!Ladder)
        {
            ReportCheck(false, "dream jungle: a ladder tree stands at the film camera's place");
            WriteResults();
            return;
        }
        const char* Climbs = "dream jungle: walking into the ladder at the film camera's place starts the climb";
        const FVector Mount = Ladder->GetMountPoint();
        if (SubStep == 0)
        {
            SteerToward(Player, Mount, 300.0f);
            // The ladder's forward vector points away from its climbing face towards him, so the
            // view takes the opposite direction.
            const bool bTurned = TurnViewToward(Player, float((-Ladder->GetActorForwardVector()).Rotation().Yaw), 0.0f, 2.0f);
            // Steering to the mount point may already start the climb. Sub-step 1 is then skipped,
            // since it would wait for something that has happened.
            if (Ladder->bClimbing)
            {
                ReportCheck(true, Climbs);
                SetSubStep(2);
            }
            else if (bTurned && IsSettledNear(Player, Mount, 30.0f) && SubClock() >= 0.4f)
            {
                ReportCheck(!Ladder->IsHidden() && Jungle.RevealValue > 0.98f,
                            "dream jungle: the ladder tree at the film camera's place is seen, in the forest's light");
                TakeShot("dream_08b_the_ladder_at_the_film_camera_3d");
                SetSubStep(1);
            }
        }
        else if (SubStep == 1)
        {
            Player.SetMoveInput(FVector2D(0.0, 1.0));
            if (Ladder->bClimbing)
            {
                ReportCheck(true, Climbs);
                SetSubStep(2);
            }
            else if (SubClock() >= 3.0f)
            {
                Stop();
                ReportCheck(false, Climbs, Here.ToString());
                WriteResults();
            }
        }
        else if (SubStep == 2)
        {
            Player.SetMoveInput(FVector2D(0.0, 1.0));
            if (!bOnceFlag && Feet >= PathTop + 190.0)
            {
                bOnceFlag = true;
                TakeShot("dream_09_on_the_ladder_3d");
            }
            // The end of the climb alone doesn't say where he got off, so sub-step 3 checks the
            // height, the distance from the stem and the ladder's exit count.
            if (!Ladder->bClimbing)
            {
                Stop();
                SetSubStep(3);
            }
        }
        else if (SubClock() >= 0.6f && OnGround(Player))
        {
            const double Off = FVector::Dist2D(Here, Jungle.FarStemTop);
            ReportCheck(std::abs(Feet - Jungle.FarStemTop.Z) <= 20.0 && Ladder->ExitCount == 1 && Off < 60.0,
                        "dream jungle: the ladder ends on top of its stem, level with the far end of the row of vine platforms",
                        Printf("feet %.0f cm over the leaves, %.0f cm from the stem's middle", Feet - PathTop, Off));
            NextStep();
        }
        return;
    }
    // Goes there and back between the views: stand on the first platform in 3D, shift to the side,
    // walk to the second, shift back. FromTop is measured from the first platform throughout,
    // which works because step 7 checked that the row is flat.
    case 11:
    {
        if (Jungle.Pads.size() < 2)
        {
            ReportCheck(false, "dream jungle: the two trees, the row of vine platforms and the way round by the film camera are there",
                        Printf("%d platforms between the trees", int32(Jungle.Pads.size())));
            WriteResults();
            return;
        }
        const FVector P0 = Jungle.Pads[0], P1 = Jungle.Pads[1];
        const double FromTop = Feet - P0.Z;
        if (SubStep == 0)
        {
            if (StepClock() >= 0.3f)
            {
                Player.PlaceAt(P0 + Up + FVector(0.0, 0.0, 4.0), 1.0f);
                SetSubStep(1);
            }
        }
        else if (SubStep == 1)
        {
            if (SubClock() >= 0.8f && OnGround(Player))
            {
                ReportCheck(std::abs(FromTop) <= 6.0, "dream jungle: a vine platform carries the hero in 3D", Printf("feet %.1f cm from its top", FromTop));
                TakeShot("dream_10_platforms_in_depth_3d");
                Reality->RequestShift(ERealityMode::Side2D);
                SetSubStep(2);
            }
        }
        else if (SubStep == 2)
        {
            // Both conditions are needed: the flag says the shift is over, and the minimum time
            // gives the jungle's state and the hero's position time to follow.
            if (SubClock() >= 1.7f && !Reality->bShifting)
            {
                // The play plane lies at depth zero, so the turn must have brought him there from
                // the platform's own depth without changing his height.
                ReportCheck(Jungle.bUpThereInSideView && std::abs(Here.Y) <= 1.0 && std::abs(FromTop) <= 6.0,
                            "dream jungle: turned to the side while up there, the hero stands on the play plane on the walkway",
                            Printf("depth %.0f, feet %.1f cm from the top", Here.Y, FromTop));
                ReportCheck(Jungle.RevealValue < 0.02f, "dream jungle: from the side the two trees are dark shapes", Printf("shade %.2f", Jungle.RevealValue));
                TakeShot("dream_11_on_the_walkway_2d");
                SetSubStep(3);
            }
        }
        else if (SubStep == 3)
        {
            // He stops pushing 12 cm before the second platform's middle and the check accepts 14.
            // With the middle at X 500, input ends at 488 and anything from 486 on passes.
            const double Target = P1.X - 12.0;
            Player.SetMoveInput(FVector2D(Here.X < Target ? 1.0 : 0.0, 0.0));
            // Waits until he has arrived, has slowed below 20 cm/s and is on the ground. After 6 s
            // the verdict is taken as things stand, so a blocked hero gives a failed check and not
            // an endless wait.
            if ((Here.X < Target || Player.GetVelocity().Size2D() >= 20.0 || !OnGround(Player)) && SubClock() < 6.0f)
                return;
            Stop();
            ReportCheck(Here.X >= P1.X - 14.0 && std::abs(FromTop) <= 6.0 && OnGround(Player),
                        "dream jungle: from the side the row is one walkway: the hero walks from one tangle onto the next",
                        Printf("%.0f cm short, feet %.1f cm from the top", P1.X - Here.X, FromTop));
            Reality->RequestShift(ERealityMode::FirstPerson3D);
            SetSubStep(4);
        }
        else if (SubClock() >= 1.9f && !Reality->bShifting && OnGround(Player))
        {
            // The counterpart of the side view check: his depth must now be that of the second
            // platform, which shows that the platform he walked to, not the one he left, decides
            // where he returns.
            ReportCheck(std::abs(Here.Y - P1.Y) <= 2.0 && std::abs(FromTop) <= 6.0 && !Jungle.bUpThereInSideView,
                        "dream jungle: turned to 3D again the hero is on that platform, at its own depth",
                        Printf("depth %.0f (the platform hangs at %.0f), feet %.1f cm from its top", Here.Y, P1.Y, FromTop));
            NextStep();
        }
        return;
    }
    default:
        break;
    }

    // Step 12: the exit door and the shatter.
    AMorvekPropDoor* Door = Jungle.ExitDoor.Get();
    if (!Door)
    {
        ReportCheck(false, "dream jungle: the exit door stands on the landing at the end of the row");
        WriteResults();
        return;
    }
    const char* Opens = "dream jungle: walking into the exit door opens it";
    const FVector Landing = Jungle.WalkwayCentre;
    if (SubStep == 0)
    {
        if (StepClock() >= 0.3f)
        {
            Player.PlaceAt(FVector(Landing.X - 50.0, Landing.Y, Landing.Z + Half + 4.0), 1.0f);
            SetSubStep(1);
        }
    }
    else if (SubStep == 1)
    {
        const bool bAimed = TurnViewTowardPoint(Player, Door->GetActorLocation() + FVector(0.0, 0.0, 120.0), 4.0f);
        // Aiming serves the picture, so after 2 s the step goes on without it. The check itself
        // needs just the settling time of 0.8 s.
        if (SubClock() >= 0.8f && (bAimed || SubClock() >= 2.0f))
        {
            ReportCheck(OnGround(Player) && !Door->IsOpening() && Mirror.MirrorBeat == EMorvekMirrorBeat::Free3D,
                        "dream jungle: the landing carries the hero; the exit door on it is shut");
            TakeShot("dream_12_the_exit_door_3d");
            SetSubStep(2);
        }
    }
    else if (SubStep == 2)
    {
        // The door is opened by walking at its own location, with no button pressed. If it has not
        // begun to open within 5 s, the run ends with his position in the report.
        SteerToward(Player, Door->GetActorLocation(), 300.0f);
        if (Door->IsOpening())
        {
            Stop();
            ReportCheck(true, Opens);
            // Cleared for reuse: in the last sub-step the same flag marks that the shatter's
            // picture has been requested.
            bOnceFlag = false;
            SetSubStep(3);
        }
        else if (SubClock() >= 5.0f)
        {
            ReportCheck(false, Opens, Here.ToString());
            WriteResults();
        }
    }
    else
    {
        const UMorvekDissolve* Dissolve = UMorvekDissolve::Get(this);
        // The picture waits until the shatter is 0.45 s old and the dissolve has the frame it was
        // waiting for, so that the glass is there to be seen.
        if (!bOnceFlag && Mirror.MirrorBeat == EMorvekMirrorBeat::Shattering && Mirror.BeatClock >= 0.45f && Dissolve &&
            !Dissolve->bWaitingForFrame)
        {
            bOnceFlag = true;
            ReportCheck(Dissolve->bCover || Dissolve->bRunning, "dream: through the door the dream shatters behind the shared cracked glass");
            FMorvekSelfTestRun::RequestShot(FPaths::Combine(GetResultsFolder(), "dream_13_the_dream_shatters.png"), true);
        }
        // The scene may report that it is leaving over several calls. HandOver lets the verdict
        // through once and records that this part is done.
        if (Scene.bLeaving && GetRunRecord().HandOver == 0)
        {
            // Sub-step 3 began when the door started to open, so its clock covers the whole
            // ending. It must take more than 0.9 s and less than 1.6 s.
            const float Since = SubClock();
            ReportCheck(Mirror.MirrorBeat == EMorvekMirrorBeat::Finished && Since > 0.9f && Since < 1.6f,
                        "dream: shatter and white on the web's times; the dream ends with mirror_shattered",
                        Printf("%.2f s after the door opened", Since));
            GetRunRecord().HandOver = 1;
            StepIndex = 13;
        }
    }
}
