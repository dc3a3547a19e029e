// The tutorial self-test's steps in the void: the arrival, the harmless parry dummy, the item
// machine, the tour past the cradle, the dinner table, the clocks, the cage and the exit mirror,
// the fall into the void, the crab's appearance and the ride on its back, and the exit door.

#include "SelfTests/MorvekTutorialTest.h"
#include "SelfTests/MorvekTutorialTestQueries.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Boss/MorvekBoss.h"
#include "Overlays/MorvekRealityCrack.h"
#include "Player/CombatComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropBrokenGlass.h"
#include "Props/MorvekPropCrab.h"
#include "Props/MorvekPropDispenser.h"
#include "Props/MorvekPropDoor.h"
#include "Props/MorvekPropMirror.h"
#include "Props/MorvekPropWater.h"
#include "Void/MorvekVoidDressing.h"
#include "Void/MorvekVoidScene.h"

#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/DirectionalLight.h"
#include "Framework/Components/SkyAtmosphere.h"
#include "Framework/Components/SkyLight.h"
#include "Core/Paths.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
using MorvekTutorialTest::CountOf;
using MorvekTutorialTest::OnGround;

// The outcome's display text (the shared label comes with the UI self-test).
const char* OutcomeText(EDefenseOutcome Outcome)
{
    // Cases with a name return at once; None, and a value outside the list, end at the shared
    // "None" below.
    switch (Outcome)
    {
    case EDefenseOutcome::Perfect: return "Perfect";
    case EDefenseOutcome::Guarded: return "Guarded";
    case EDefenseOutcome::Evaded: return "Evaded";
    case EDefenseOutcome::Hit: return "Hit";
    case EDefenseOutcome::None: break;
    }
    return "None";
}

// Gives the place a set distance from a spot in the direction of (0, -1900), so exhibits are
// looked at from the room's side. A spot at (1200, -1900) with 400 gives (800, -1900). The spot's
// height is kept, and a spot exactly on that point gives itself back.
FVector TowardRoom(const FVector& Spot, double Distance)
{
    const FVector D = FVector(0.0 - Spot.X, -1900.0 - Spot.Y, 0.0).GetSafeNormal2D();
    return Spot + D * Distance;
}
}

// Tests whether a sphere around a place touches the view, treated as a cone around the view
// direction. The limit is half the field of view, plus the angle the sphere covers, plus the
// margin. A radius of 500 at a distance of 1000 adds 30 degrees, so a 90 degree view sees it up to
// 75 degrees off its axis before the margin.
bool AMorvekTutorialTest::IsPlaceInView(const FVector& CameraLocation, const FVector& ViewDirection, float FieldOfViewDegrees,
                                        const FVector& Place, float Radius, float MarginDegrees)
{
    const FVector To = Place - CameraLocation;
    const double D = To.Size();
    // A camera inside the sphere sees it whichever way it looks. This also keeps a zero distance
    // out of the division below.
    if (D <= Radius)
        return true;
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would give
    // no number.
    const double Cos = std::clamp(To.GetSafeNormal() | ViewDirection.GetSafeNormal(), -1.0, 1.0);
    const double Angle = std::acos(Cos) * 180.0 / UE_PI;
    const double Widen = std::asin(std::min(double(Radius) / D, 1.0)) * 180.0 / UE_PI;
    return Angle < double(FieldOfViewDegrees) / 2.0 + Widen + double(MarginDegrees);
}

// Returns a point beside the crab's grab zone, or the zero vector for "no detour"; callers test
// for that value. The zone's near end lies the trigger radius plus 200 cm before the crab's side.
// With a side at Y = 1000 and a radius of 300 it is 500, so a player at Y = 900 is first sent
// straight back to 500, and one at 550 goes on directly.
FVector AMorvekTutorialTest::ComputeCrabDetour(const FVector& Here, bool bCrabAppeared, const FVector& CrabSide, float TriggerRadius)
{
    const double ZoneEnd = CrabSide.Y - double(TriggerRadius) - 200.0;
    // The 80 cm of slack match the distance at which callers take the detour as reached, so nobody
    // already there is sent back to it.
    return bCrabAppeared && Here.Y > ZoneEnd + 80.0 ? FVector(Here.X, ZoneEnd, Here.Z) : FVector::ZeroVector;
}

// Measures the gap between the player's feet and the first surface below them. A positive result
// means floating, a negative one means sunk in, and 1000 means that nothing was found or there is
// no world.
float AMorvekTutorialTest::MeasureDropBelowFeet(const AMorvekPlayerCharacter& Player) const
{
    const UCapsuleComponent* Capsule = Player.GetCapsuleComponent();
    // The actor's location is the capsule's middle, so half its height comes off to reach the
    // feet.
    const double Feet = Player.GetActorLocation().Z - (Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0f);
    // Starting 40 cm above the feet lets the trace find a surface the feet have sunk into. From
    // there 340 cm down reaches 300 cm below them.
    const FVector Start(Player.GetActorLocation().X, Player.GetActorLocation().Y, Feet + 40.0);
    FHitResult Hit;
    // The trace runs against the detailed shape and not the simple collision, since the question
    // is where the visible shell is. The player himself is left out.
    const FCollisionQueryParams Params(FName("TutTestGap"), true, &Player);
    if (!GetWorld() || !GetWorld()->LineTraceSingleByChannel(Hit, Start, Start - FVector(0.0, 0.0, 340.0), ECC_Visibility, Params))
        return 1000.0f;
    return float(Feet - Hit.ImpactPoint.Z);
}

// Applies the view test with the crab's own radius and margin, around a point 330 cm above its
// location.
bool AMorvekTutorialTest::IsCrabPlaceInView(const AMorvekPropCrab& Crab) const
{
    const APlayerController* Controller = GetWorld() ? GetWorld()->GetFirstPlayerController<APlayerController>() : nullptr;
    const APlayerCameraManager* Camera = Controller ? Controller->GetPlayerCameraManager() : nullptr;
    // With no camera the place counts as watched, so a missing view is not taken for the player
    // looking away.
    if (!Camera)
        return true;
    return IsPlaceInView(Camera->GetCameraLocation(), Camera->GetCameraRotation().Vector(), Camera->GetFOVAngle(),
                         Crab.GetActorLocation() + FVector(0.0, 0.0, 330.0), Crab.AppearRadius, Crab.AppearMarginDegrees);
}

// Runs like the tutorial's steps: one look at the current step per call, with progress kept in the
// members. The case labels are not in running order, because StepIndex is looked up in the Order
// table first.
void AMorvekTutorialTest::RunVoidSteps(AMorvekPlayerCharacter& Player, AMorvekVoidScene& Scene)
{
    // Two mirrors are required because the tour reads Mirrors[1]. The other props are used below
    // without further null checks.
    if (!Scene.Dummy || !Scene.Crab || !Scene.ExitDoor || !Scene.Dispenser || !Scene.Pit || Scene.Mirrors.size() < 2)
    {
        ReportCheck(false, "void scene is complete", "dummy, crab, exit, dispenser, mirror or pit missing");
        WriteResults();
        return;
    }
    // The crab's place is watched right after the arrival (step 5, then the walk back, step 8): it
    // shows itself once its place has been out of view for its time, and every later step looks
    // elsewhere for longer than that.
    static constexpr int32 Order[] = {0, 5, 8, 1, 2, 3, 4, 6, 7};
    // StepIndex counts places in the table, not labels: index 1 runs case 5, index 2 runs case 8
    // and index 8 runs case 7, the exit door under the default label.
    if (StepIndex >= int32(std::size(Order)))
    {
        WriteResults();
        return;
    }
    UGhostHealthComponent* Health = Player.Health.Get();
    UCombatComponent* Combat = Player.Combat.Get();
    if (!Health || !Combat || !Player.Reality)
        return;
    AMorvekBoss& Dummy = *Scene.Dummy;
    AMorvekPropWater& Pit = *Scene.Pit;
    const FVector Here = Player.GetActorLocation();
    const auto Stop = [&Player] { Player.SetMoveInput(FVector2D(0.0, 0.0)); };
    // Compares with SavedValue, so a step has to store the health there before its first use of
    // this check.
    const auto SameHealth = [&] { return std::abs(Health->SecureHP - SavedValue) <= 1e-8f; };

    switch (Order[StepIndex])
    {
    case 0:
    {
        if (StepClock() < 2.5f)
            return;
        UWorld* World = GetWorld();
        // A run that began in the void has no hand-over from the tutorial, so the check is skipped
        // instead of failing.
        if (GetRunRecord().HandOver == 1)
            ReportCheck(true, "the end of the tutorial (its door, or the dream's mirror) leads to the Void scene");
        ReportCheck(Player.GetRealityMode() == ERealityMode::FirstPerson3D, "the void starts in 3D");
        ReportCheck(OnGround(Player), "pawn stands on the void floor");
        // Light actors are counted in the whole world, so even one that is dimmed or out of sight
        // fails this.
        ReportCheck(CountOf<ADirectionalLight>(World) == 0 && CountOf<ASkyLight>(World) == 0 && CountOf<ASkyAtmosphere>(World) == 0,
                    "the void has no sun, sky light or sky");
        ReportCheck(Dummy.bHarmless, "the parry dummy is harmless");
        ReportCheck(Scene.KeySign != nullptr, "a sign near the start shows the view key (V: first person)");
        ReportCheck(!Scene.Crab->bAppeared, "the crab is not there at first");
        TakeShot("void_01_arrival");
        SavedLocation = Here;   // the watch for the crab comes back here
        NextStep();
        return;
    }
    case 1:
    {
        const FVector Target = Dummy.GetActorLocation();
        if (SubStep == 0)
        {
            // The stand is 250 cm from the dummy on the side the player comes from, so he needn't
            // walk around it. It is worked out once; done on each call it would shift with the
            // player.
            const FVector Toward = FVector(Here.X - Target.X, Here.Y - Target.Y, 0.0).GetSafeNormal2D();
            SavedLocation = FVector(Target.X + Toward.X * 250.0, Target.Y + Toward.Y * 250.0, Here.Z);
            SetSubStep(1);
        }
        else if (SubStep == 1)
        {
            SteerToward(Player, SavedLocation, 600.0f);
            const bool bAimed = TurnViewTowardPoint(Player, Target, 3.0f);
            if (IsSettledNear(Player, SavedLocation, 30.0f) && bAimed)
            {
                Stop();
                // Stored before any swing is waited for, so a hit taken while the right moment is
                // awaited also shows up as lost health.
                SavedValue = Health->SecureHP;
                SetSubStep(2);
            }
        }
        else if (SubStep == 2)
        {
            TurnViewTowardPoint(Player, Target, 3.0f);
            if (SubClock() <= 0.4f)
                return;
            const float S = Dummy.GetSecondsToFirstHit();
            const bool bWindup = Dummy.State == EBossState::Windup;
            // The picture comes before the parry: it is taken with up to 0.3 seconds left, and
            // only later calls may press. With 0.28 seconds left the picture is taken, and with
            // 0.06 left the parry follows in the same swing.
            if (!bOnceFlag)
            {
                if (bWindup && S >= 0.0f && S <= 0.3f)
                {
                    TakeShot("void_02_dummy_winds_up");
                    bOnceFlag = true;
                }
                return;
            }
            // If no call falls into the last 0.07 seconds, or the attack can't be parried, nothing
            // is pressed and the next swing is awaited.
            if (bWindup && Dummy.CurrentAttack.Parryable && S >= 0.0f && S <= 0.07f)
            {
                Player.PressParry();
                SavedSeconds = Now();
                SetSubStep(3);
            }
        }
        else if (SubStep == 3)
        {
            // The time and the attacker are both matched, so an outcome from before the press, or
            // from something else, isn't taken for this parry.
            if (Combat->LastOutcomeTime >= SavedSeconds && Combat->LastOutcomeAttacker.Get() == &Dummy)
            {
                ReportCheck(Combat->LastOutcome == EDefenseOutcome::Perfect, "a parry just before impact is a perfect parry on the void dummy",
                            Printf("%s, attack %s", OutcomeText(Combat->LastOutcome), Dummy.CurrentAttack.AttackID.c_str()));
                ReportCheck(Dummy.State == EBossState::Staggered, "the dummy staggers after a perfect parry");
                ReportCheck(SameHealth(), "practising on the dummy costs no health");
                // The button is held from the press until the outcome is known, and let go here so
                // no guard carries over into the next steps.
                Player.ReleaseParry();
                SetSubStep(4);
            }
        }
        else if (SubClock() >= 0.35f)
        {
            TakeShot("void_02_parry_on_the_dummy");
            NextStep();
        }
        return;
    }
    case 2:
    {
        AMorvekPropDispenser& Machine = *Scene.Dispenser;
        // The stand is 150 cm in front of the machine, along its forward direction.
        const FVector Point = Machine.GetActorLocation() + Machine.GetActorForwardVector() * 150.0;
        if (SubStep == 0)
        {
            if (StepClock() < 0.6f)
                return;
            SteerToward(Player, Point, 600.0f);
            const bool bAimed = TurnViewTowardPoint(Player, Machine.GetActorLocation() + FVector(0.0, 0.0, 100.0), 3.0f);
            // Walking up within its touch radius already made it throw; a strike inside its
            // cooldown after that throw would rightly give nothing.
            const bool bCooled = Now() - Machine.LastDispenseTime >= Machine.CooldownSeconds;
            if (IsSettledNear(Player, Point, 28.0f) && bAimed && bCooled)
            {
                Stop();
                // Taken after the cooldown and right before the strike, so the throw caused by
                // walking up isn't counted.
                SavedCount = Machine.TapCount;
                SavedValue = Health->SecureHP;
                Player.PressAttack();
                SetSubStep(1);
            }
        }
        else if (SubStep == 1)
        {
            // Any rise ends the wait, but the check wants exactly one more: a strike that gave two
            // items would fail it.
            if (Machine.TapCount > SavedCount)
            {
                ReportCheck(Machine.TapCount == SavedCount + 1, "striking the machine gives one item", Printf("%d -> %d", SavedCount, Machine.TapCount));
                SetSubStep(2);
            }
            else if (SubClock() >= 2.0f)
            {
                ReportCheck(false, "striking the machine gives one item");
                NextStep();
            }
        }
        else if (SubClock() >= 1.0f)
        {
            // The view turns to where the item was sent after a full second. By then the item has
            // had time to reach the player, so the health check means something.
            const bool bAimed = TurnViewTowardPoint(Player, Machine.LastTarget + FVector(0.0, 0.0, 30.0), 2.0f);
            if (bAimed && SubClock() >= 1.5f)
            {
                ReportCheck(SameHealth(), "the machine's items are harmless");
                TakeShot("void_03_machine_gave_an_item");
                NextStep();
            }
        }
        return;
    }
    case 3:
    {
        struct FSpot
        {
            FVector Walk, Look;
            const char* Shot;
        };
        // The list is long enough, but its entry may still be empty. The stop then falls back to
        // the zero vector, so building the table doesn't crash.
        AMorvekPropMirror* Exit = Scene.Mirrors[1].Get();
        const FVector ExitWalk = Exit ? Exit->GetActorLocation() + Exit->GetActorForwardVector() * 290.0 + Exit->GetActorRightVector() * 25.0
                                      : FVector::ZeroVector;
        // RouteIndex picks a row: where to stand, where to look and the picture's name. A new row
        // also needs the count of 6 below raised, and the checks tied to row numbers looked over.
        const FSpot Spots[] = {
            {Scene.NurserySpot + FVector(150.0, 95.0, 0.0), Scene.NurserySpot + FVector(-24.0, 0.0, 76.0), "void_03b_child_in_the_cradle"},
            {Scene.DiningSpot + FVector(250.0, 150.0, 0.0), Scene.DiningSpot + FVector(0.0, 0.0, 112.0), "void_04_mother_at_the_dinner_table"},
            {Scene.DiningSpot + FVector(0.0, 300.0, 0.0), Scene.DiningSpot + FVector(0.0, 0.0, 80.0), "void_04b_mother_seated_from_the_side"},
            {TowardRoom(Scene.ClockSpot, 400.0), Scene.ClockSpot + FVector(0.0, 0.0, 170.0), "void_05_clocks_with_no_hands"},
            {TowardRoom(Scene.CageSpot, 300.0), Scene.CageSpot + FVector(0.0, 0.0, 170.0), "void_06_flower_in_a_cage"},
            {ExitWalk, Exit ? Exit->GetGlassCenter() : FVector::ZeroVector, "void_07_mirror_dressed_as_an_exit"},
        };
        if (RouteIndex >= 6)
        {
            // Judged after the last stop, so it covers the whole tour: no fall, no carry, and the
            // crab still idle.
            ReportCheck(Scene.Crab->FallCount == 0 && Scene.Crab->CarryCount == 0 && Scene.Crab->State == EMorvekCrabState::Idle,
                        "the crab leaves the player alone until approached");
            const int32 Pictures = Scene.Dressing ? int32(Scene.Dressing->FramePictures.size()) : 0;
            ReportCheck(Pictures > 0, "the hanging frames have pictures loaded from Content/UI/VoidFrames", Printf("%d pictures", Pictures));
            NextStep();
            return;
        }
        const FSpot& Spot = Spots[RouteIndex];
        // The rows give only the place in plan; the height comes from the player, so he isn't
        // steered towards a point above or below the floor.
        const FVector Walk(Spot.Walk.X, Spot.Walk.Y, Here.Z);
        if (SubStep == 0)
        {
            SteerToward(Player, Walk, 600.0f);
            TurnViewTowardPoint(Player, Spot.Look, 3.0f);
            if (IsSettledNear(Player, Walk, 35.0f))
            {
                Stop();
                SetSubStep(1);
            }
        }
        else if (SubStep == 1)
        {
            if (!TurnViewTowardPoint(Player, Spot.Look, 2.0f))
                return;
            // At the cradle the picture waits for a wide open mouth, for 5 seconds at most. After
            // that it is taken anyway and the checks below decide.
            if (RouteIndex == 0 && Scene.MouthOpen < 0.75f && SubClock() < 5.0f)
                return;
            // The cradle's pause is shorter because the mouth would close again during 0.8
            // seconds.
            if (SubClock() < (RouteIndex == 0 ? 0.25f : 0.8f))
                return;
            if (RouteIndex == 0)
            {
                // Stops 0 to 3 have checks of their own; the last two are only photographed.
                ReportCheck(Scene.ChildLines >= 1, "the child in the cradle speaks as the player comes near");
                ReportCheck(Scene.MouthPeak > 0.0f, "the child's mouth moves while her line is up", Printf("widest %.2f", Scene.MouthPeak));
            }
            else if (RouteIndex == 1)
                ReportCheck(Scene.MotherLines >= 1, "the mother speaks as the player walks by");
            else if (RouteIndex == 2)
                ReportCheck(Scene.bMotherSeated, "the mother sits on her chair (her hips on its seat)");
            else if (RouteIndex == 3)
                ReportCheck(Scene.TickPendulum != nullptr && Scene.ClockTicks > 0 && std::abs(Scene.LastSwing) > 0.97f,
                            "one hanging clock swings in time with the ticks (each tick at the end of a swing)",
                            Printf("%d ticks, swing at the last tick %.3f", Scene.ClockTicks, Scene.LastSwing));
            TakeShot(Spot.Shot);
            SetSubStep(2);
        }
        else if (SubClock() >= 0.4f)
        {
            // The next stop is a repeat of the same step, so NextStep would leave the tour too
            // early. The sub-step and both clocks are set back by hand and RouteIndex carries on.
            ++RouteIndex;
            SubStep = 0;
            StepStartSeconds = SubStepStartSeconds = Now();
        }
        return;
    }
    case 4:
    {
        // The three points share X = -650, so from P1 the player walks a straight line along Y
        // into the gap. The sub-steps run in the order 0, 3, 1, 2.
        const FVector P1(-650.0, -400.0, Here.Z), P2(-650.0, 380.0, Here.Z), P3(-650.0, 1100.0, Here.Z), Look(-650.0, 2400.0, 120.0);
        UMorvekRealityCrack* Crack = UMorvekRealityCrack::Get(this);
        if (SubStep == 0)
        {
            // The counts before the fall are kept, so the checks look for a rise and falls from
            // earlier don't matter.
            SavedCount3 = Pit.ReturnCount;
            SavedCount2 = Crack ? Crack->CrackCount : 0;
            SavedValue = Health->SecureHP;
            // A crab that has already shown itself grabs whoever walks through its zone, and the
            // straight way from the exit mirror to point 1 crosses it: go round its near end.
            const AMorvekPropCrab* Crab = Scene.Crab;
            // The detour is decided on the first call only. Decided anew each time, it would move
            // sideways with the player.
            if (!bHeldFlag)
                SavedLocation = Crab ? ComputeCrabDetour(Here, Crab->bAppeared, Crab->SideA, Crab->TriggerRadius) : FVector::ZeroVector;
            bHeldFlag = true;
            // Once the detour point is reached it is cleared to the zero vector, so the player
            // doesn't turn back to it when he moves away towards P1.
            if (SavedLocation != FVector::ZeroVector && !IsNear(Player, SavedLocation, 80.0f))
                SteerToward(Player, SavedLocation, 600.0f);
            else
            {
                SavedLocation = FVector::ZeroVector;
                SteerToward(Player, P1, 600.0f);
            }
            TurnViewTowardPoint(Player, Look, 3.0f);
            if (IsNear(Player, P1, 80.0f))
                SetSubStep(3);
        }
        else if (SubStep == 3)
        {
            // P2 comes before the gap and straightens the line, so the player meets the edge head
            // on instead of slanting across from the detour.
            SteerToward(Player, P2, 600.0f);
            TurnViewTowardPoint(Player, Look, 3.0f);
            if (IsNear(Player, P2, 60.0f))
                SetSubStep(1);
        }
        else if (SubStep == 1)
        {
            SteerToward(Player, P3, 600.0f);
            TurnViewTowardPoint(Player, Look, 3.0f);
            // The pit's own flag shows that it has caught the player. The walk stops here, so he
            // doesn't go over the edge again as soon as he is put back.
            if (Pit.bReturning)
            {
                Stop();
                bOnceFlag = false;
                SetSubStep(2);
            }
            else if (SubClock() >= 8.0f)
            {
                Stop();
                ReportCheck(false, "falling into the void cracks the picture", Here.ToString());
                NextStep();
            }
        }
        else
        {
            if (!bOnceFlag && SubClock() >= 0.25f)
            {
                bOnceFlag = true;
                const int32 Now = Crack ? Crack->CrackCount : -1;
                // Three things must hold together: a new crack was counted, it has lines to draw,
                // and its clock is still inside the time it grows, holds and fades. One that has
                // already faded away fails.
                ReportCheck(Crack && Crack->CrackCount > SavedCount2 && !Crack->Lines.empty() &&
                                Crack->Clock < Crack->GrowSeconds + Crack->HoldSeconds + Crack->FadeSeconds,
                            "falling into the void cracks the picture", Printf("%d -> %d cracks", SavedCount2, Now));
                FMorvekSelfTestRun::RequestShot(FPaths::Combine(GetResultsFolder(), "void_07c_crack_after_falling_into_the_void.png"), true);
            }
            // The pit's count rises when the return is over. Ground contact and 0.8 seconds are
            // awaited too, so the place is read after the landing.
            if (Pit.ReturnCount > SavedCount3 && OnGround(Player) && SubClock() >= 0.8f)
            {
                // The near side is told by Y below 600, short of the P3 target at 1100; a Z above
                // 0 shows that he isn't still down in the pit.
                ReportCheck(Here.Y < 600.0 && Here.Z > 0.0 && !Player.GetHolder(), "after the fall into the void the player stands on the near side again",
                            Here.ToString());
                ReportCheck(SameHealth(), "falling into the void costs no health");
                SavedCount3 = Pit.ReturnCount;
                NextStep();
            }
            else if (SubClock() >= 5.0f)
            {
                ReportCheck(false, "after the fall into the void the player stands on the near side again", Here.ToString());
                SavedCount3 = Pit.ReturnCount;
                NextStep();
            }
        }
        return;
    }
    // Runs straight after the arrival, and step 8 after it walks back to the arrival's
    // SavedLocation. Writing to that member in here would send the player to the wrong place.
    case 5:
    {
        AMorvekPropCrab& Crab = *Scene.Crab;
        const FVector Top = Crab.GetActorLocation() + FVector(0.0, 0.0, 300.0);
        // The crab showing up leads here from both sub-steps. The timer is checked against the
        // crab's own setting, so a crab that came too soon fails either way.
        const auto Appeared = [&] {
            ReportCheck(Crab.AppearTimer >= Crab.AppearAfterSeconds, "the crab appears only after its minute, once its place is out of view",
                        Printf("appeared after %.1f s", Crab.AppearTimer));
            SetSubStep(2);
        };
        if (SubStep == 0)
        {
            // The watching place is 1000 cm before the crab and 300 cm to the side, and the view
            // is held on a point above its location from there.
            const FVector Watch(Crab.GetActorLocation().X + 300.0, Crab.GetActorLocation().Y - 1000.0, Here.Z);
            SteerToward(Player, Watch, 600.0f);
            const bool bAimed = TurnViewTowardPoint(Player, Top, 3.0f);
            if (Crab.bAppeared)
            {
                // Watched from the arrival on, well inside its time: it must not be there yet.
                ReportCheck(false, "while its place is watched the crab does not appear, even after its minute",
                            Printf("it appeared after %.1f s, its place %s", Crab.AppearTimer, IsCrabPlaceInView(Crab) ? "in view" : "out of view"));
                Appeared();
            }
            else if (IsSettledNear(Player, Watch, 40.0f) && bAimed && Crab.AppearTimer >= Crab.AppearAfterSeconds + 1.0f)
            {
                Stop();
                ReportCheck(!Crab.bAppeared && IsCrabPlaceInView(Crab), "while its place is watched the crab does not appear, even after its minute");
                TakeShot("void_07d_no_crab_while_its_place_is_watched");
                SetSubStep(1);
            }
        }
        else if (SubStep == 1)
        {
            // The player stays where he is and turns to face back along Y, which takes the crab's
            // place out of view behind him.
            TurnViewTowardPoint(Player, Here - FVector(0.0, 1000.0, 0.0), 3.0f);
            if (Crab.bAppeared)
                Appeared();
            else if (SubClock() >= 5.0f)
            {
                ReportCheck(false, "the crab appears only after its minute, once its place is out of view", "looked away, and it never came");
                NextStep();
            }
        }
        else if (TurnViewTowardPoint(Player, Top, 3.0f) && SubClock() >= 0.6f)
        {
            // Being marked as appeared isn't enough; the actor must also be shown and have its
            // collision switched on.
            ReportCheck(!Crab.IsHidden() && Crab.GetActorEnableCollision(), "once there, the crab is seen and solid");
            TakeShot("void_07e_the_crab_is_suddenly_there");
            NextStep();
        }
        return;
    }
    case 8:
    {
        // Back where the void began, so the rest of the walk starts as it always has.
        const FVector Back(SavedLocation.X, SavedLocation.Y, Here.Z);
        SteerToward(Player, Back, 600.0f);
        TurnViewTowardPoint(Player, Dummy.GetActorLocation(), 3.0f);
        if (IsSettledNear(Player, Back, 30.0f))
        {
            Stop();
            NextStep();
        }
        return;
    }
    case 6:
    {
        // The crab's states: "holding the player" is Lifting (or Carrying while it holds him),
        // "the player on its back" is Carrying with no holder; a finished crossing counts a carry.
        AMorvekPropCrab& Crab = *Scene.Crab;
        const FVector Top = Crab.GetActorLocation() + FVector(0.0, 0.0, 300.0);
        const bool bHeld = Player.GetHolder() == &Crab;
        // The sub-steps run 0 (walk up), 6 (watch it wake), 7 (walk in), then 1 to 5. The first
        // three share this block because the grab can come in any of them.
        if (SubStep == 0 || SubStep == 6 || SubStep == 7)
        {
            // Refreshed on each call up to the grab, so the last check compares with the health at
            // the moment the crab took hold.
            SavedValue = Health->SecureHP;
            if (bHeld)
            {
                Stop();
                // Grabbed before the wake's picture (sub-step 7 comes after it) means the walk ran
                // into its grab box on the way.
                ReportCheck((Crab.State == EMorvekCrabState::Lifting || Crab.State == EMorvekCrabState::Carrying) && SubStep == 7,
                            "walking up to the crab, seen waking first: it grabs the player", Printf("grabbed in sub-step %d", SubStep));
                // The ride is watched in third person; the last sub-step switches this back off.
                Player.Reality->bThirdPerson = true;
                bOnceFlag = false;
                SavedCount3 = Pit.ReturnCount;
                SetSubStep(1);
                return;
            }
            // The waiting place is 680 cm before the crab along Y.
            const FVector Approach = Crab.GetActorLocation() - FVector(0.0, 680.0, 0.0);
            if (SubStep == 0)
            {
                // Where the fall left him the straight way to the approach crosses the grab box,
                // and he would be grabbed before the crab is seen waking: go round its near end.
                if (!bOnceFlag)
                    SavedLocation = ComputeCrabDetour(Here, Crab.bAppeared, Crab.SideA, Crab.TriggerRadius);
                bOnceFlag = true;
                if (SavedLocation != FVector::ZeroVector && IsNear(Player, SavedLocation, 80.0f))
                    SavedLocation = FVector::ZeroVector;
                // While a detour is set it comes first; once it is reached and cleared, the same
                // line heads for the approach.
                const FVector Goal = SavedLocation != FVector::ZeroVector ? SavedLocation : Approach;
                SteerToward(Player, FVector(Goal.X, Goal.Y, Here.Z), 600.0f);
                TurnViewTowardPoint(Player, Top, 3.0f);
                if (IsNear(Player, Approach, 60.0f))
                {
                    Stop();
                    SetSubStep(6);
                }
            }
            else if (SubStep == 6)
            {
                // The player stands still for 1.6 seconds so the waking can be seen before he goes
                // nearer.
                if (TurnViewTowardPoint(Player, Top, 3.0f) && SubClock() >= 1.6f)
                {
                    TakeShot("void_07b_the_crab_wakes");
                    SetSubStep(7);
                }
            }
            else
            {
                TurnViewTowardPoint(Player, Top, 3.0f);
                // Steers at the crab's own place and not at a point before it, so the player
                // surely enters the grab zone.
                if (SubClock() >= 0.2f)
                    SteerToward(Player, FVector(Crab.GetActorLocation().X, Crab.GetActorLocation().Y, Here.Z), 600.0f);
            }
            return;
        }
        if (SubStep == 1)
        {
            // The picture is due a little earlier when the carry is already in phase 2, and is
            // taken only while the crab still holds the player.
            if (!bOnceFlag && bHeld && SubClock() >= (Crab.GetCarryPhase() == 2 ? 0.95f : 1.15f))
            {
                TakeShot("void_08a_grabbed_by_the_crab");
                bOnceFlag = true;
            }
            // Caught at the moment the claws are raised 75 degrees or more with the player in
            // them. The flag records that this was seen, and the put-down below relies on it.
            if (!bHeldFlag && bHeld && Crab.GetCarryPhase() == 2 && Crab.ClawLift >= 75.0f)
            {
                ReportCheck(Here.Z > 200.0 && Player.GetHolder() == &Crab, "the crab's own claws carry the player up over its shell",
                            Printf("arms at %.0f degrees, player Z=%.0f", Crab.ClawLift, Here.Z));
                TakeShot("void_08a2_carried_over_the_shell");
                bHeldFlag = true;
            }
            // Carrying without a holder, with ground underfoot, means that the claws have let go
            // and the player stands on the shell.
            if (Crab.State == EMorvekCrabState::Carrying && !bHeld && OnGround(Player))
            {
                // If the lift was never seen, its check has not been reported at all, so the
                // failure is added here.
                if (!bHeldFlag)
                    ReportCheck(false, "the crab's own claws carry the player up over its shell",
                                Printf("the claws never lifted him: arms at %.0f degrees", Crab.ClawLift));
                ReportCheck(Here.Z > 400.0, "the crab puts the player on its back", Printf("Z=%.0f", Here.Z));
                ReportCheck(!Player.IsInputBlocked() && !Player.GetHolder(), "the player stands free on the crab's back");
                ReportCheck(Crab.FallCount == 0, "the claws leave the player standing on its back (no fall)", Printf("%d falls", Crab.FallCount));
                const float Gap = MeasureDropBelowFeet(Player);
                // A few centimetres either way are allowed, from 3 sunk in to 8 above, since the
                // shell moves under the player while it is measured.
                ReportCheck(Crab.IsSlotApplied() && Gap > -3.0f && Gap < 8.0f, "the player's feet are on the crab's visible shell (it is moving)",
                            Printf("gap %.1f cm", Gap));
                TakeShot("void_08_on_the_crabs_back");
                // Falls and finished crossings are counted from here, so the next sub-steps can
                // tell which of the two happened first.
                SavedCount = Crab.FallCount;
                SavedCount2 = Crab.CarryCount;
                SetSubStep(2);
            }
            return;
        }
        if (SubStep == 2)
        {
            if (SubClock() >= 0.4f)
                SteerToward(Player, Crab.GetActorLocation() + FVector(700.0, 0.0, 0.0), 600.0f);
            if (Crab.FallCount > SavedCount)
            {
                Stop();
                bOnceFlag = bHeldFlag = false;
                SetSubStep(3);
            }
            else if (Crab.CarryCount > SavedCount2)
            {
                Stop();
                ReportCheck(false, "falling off the crab cracks the picture and puts the player back", "never fell before the crossing ended");
                SetSubStep(4);
            }
            return;
        }
        if (SubStep == 3)
        {
            // The fall is followed at three moments: the cracked screen at 0.2 seconds, a second
            // picture at 0.55 and the player's place at 0.7. Each flag lets its moment happen
            // once.
            if (!bOnceFlag && SubClock() >= 0.2f)
            {
                bOnceFlag = true;
                ReportCheck(CountOf<AMorvekPropBrokenGlass>(GetWorld()) == 1, "falling off the crab cracks the screen like glass");
                TakeShot("void_08b_crack_after_falling_off");
            }
            if (!bHeldFlag && SubClock() >= 0.55f)
            {
                bHeldFlag = true;
                TakeShot("void_08c_crack_from_the_crabs_back");
            }
            if (SubClock() >= 0.7f)
            {
                const double Off = FVector::Dist2D(Here, Crab.GetActorLocation());
                // Back on the shell means high enough and within 200 cm of the crab's middle in
                // plan, measured against where the crab is now.
                ReportCheck(Here.Z > 400.0 && Off < 200.0, "falling off the crab cracks the picture and puts the player back",
                            Printf("Z=%.0f, %.0f cm from its middle", Here.Z, Off));
                SetSubStep(4);
            }
            return;
        }
        if (SubStep == 4)
        {
            // SavedCount2 dates from the start of the ride, so one more carry means this crossing
            // is over, fall included.
            if (Crab.CarryCount == SavedCount2 + 1)
                SetSubStep(5);
            return;
        }
        if (SubClock() >= 0.6f && OnGround(Player))
        {
            // Without the dressing both counts stay at 0, and the lantern check fails instead of
            // being skipped.
            int32 Lit = 0, All = 0;
            if (Scene.Dressing)
            {
                Lit = Scene.Dressing->CountLitLanterns();
                All = int32(Scene.Dressing->Lanterns.size());
            }
            ReportCheck(Here.Y > 1700.0, "the crab sets the player down across the gap", Here.ToString());
            ReportCheck(Lit >= 4, "lanterns of the trail light as the player reaches them", Printf("%d of %d lit", Lit, All));
            ReportCheck(SameHealth() && Health->GhostHP <= 0.0f, "the crab never damages");
            ReportCheck(!Player.GetHolder() && !Player.IsInputBlocked(), "control returns after the ride");
            // Compared with the count at the grab, so the deliberate fall of step 4 isn't held
            // against the ride.
            ReportCheck(Pit.ReturnCount == SavedCount3, "the ride never drops the player in the gap");
            TakeShot("void_09_set_down_on_the_far_side");
            Player.Reality->bThirdPerson = false;
            NextStep();
        }
        return;
    }
    default:
    {
        AMorvekPropDoor& Door = *Scene.ExitDoor;
        // The stand is 140 cm in front of the door, and the look goes to 175 cm above its base.
        const FVector Point = Door.GetActorLocation() + Door.GetActorForwardVector() * 140.0;
        const FVector Head = Door.GetActorLocation() + FVector(0.0, 0.0, 175.0);
        if (SubStep == 0)
        {
            if (StepClock() < 0.8f)
                return;
            SteerToward(Player, Point, 600.0f);
            const bool bAimed = TurnViewTowardPoint(Player, Head, 3.0f);
            if (IsSettledNear(Player, Point, 22.0f) && bAimed)
            {
                Stop();
                // Checked before the strike while standing close, so a door that opens merely
                // because someone is near fails.
                ReportCheck(!Door.IsOpening(), "the exit stays shut until walked into or struck");
                TakeShot("void_10_at_the_exit");
                SetSubStep(1);
            }
        }
        else if (SubStep == 1)
        {
            if (SubClock() >= 0.5f)
            {
                // This door is opened with a strike, whereas the tutorial's was opened by walking,
                // so the two ways are covered between the scenes.
                Player.PressAttack();
                SetSubStep(2);
            }
        }
        else if (SubStep == 2)
        {
            if (Door.IsOpening())
            {
                ReportCheck(true, "striking the exit door opens it");
                // The number tells which door was passed: 1 for the tutorial's, 2 for this one. It
                // has to be noted before the travel begins.
                GetRunRecord().HandOver = 2;
                SetSubStep(3);
            }
            else if (SubClock() >= 2.0f)
            {
                ReportCheck(false, "striking the exit door opens it", Here.ToString());
                WriteResults();
            }
        }
        else if (SubClock() >= 4.0f)
        {
            ReportCheck(false, "the open exit travels to the next scene");
            WriteResults();
        }
        return;
    }
    }
}
