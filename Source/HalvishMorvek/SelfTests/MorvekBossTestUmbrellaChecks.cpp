// The boss test's topic checks about her umbrella and her wheel of blades: the vanish under the
// umbrella, the spinning umbrella top and the bell with her forcefield.

#include "SelfTests/MorvekBossTest.h"

#include "Boss/MorvekBoss.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekForceDome.h"

#include "Framework/Components/PrimitiveComponent.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <cmath>

namespace
{
// Distance over the floor with height left out, so two actors whose origins sit at different
// heights still compare fairly: (0, 0, 90) and (300, 400, 0) are 500 apart.
float Flat(const FVector& A, const FVector& B)
{
    return float(std::hypot(A.X - B.X, A.Y - B.Y));
}

FVector FlatDirection(const FVector& From, const FVector& To)
{
    return FVector(To.X - From.X, To.Y - From.Y, 0.0).GetSafeNormal();
}

FString HitResultName(EBossHitResult Result)
{
    // Leans on the enum's order: a value that sorts after Cancelled is printed as "Pending"
    // without asking EnumToString, so a result added behind Cancelled would read as Pending too.
    return Result <= EBossHitResult::Cancelled ? FString(EnumToString(Result)) : FString("Pending");
}

// The actor's component of that name and class; null when it has none.
template <typename T>
T* FindComponentNamed(const AActor* Owner, const char* Name)
{
    if (!Owner)
        return nullptr;
    // The search ends at the first component with the name. If that one is of another class the
    // cast gives null, and later components are not tried.
    for (UActorComponent* Component : Owner->GetComponents())
        if (Component && Component->GetFName() == FName(Name))
            return Cast<T>(Component);
    return nullptr;
}

bool IsDecided(EBossHitResult Result)
{
    // Hit and Guarded both count as decided; the checks below use this to ask whether a blow was
    // judged at all, not how it went.
    return Result != EBossHitResult::Pending && Result != EBossHitResult::Cancelled;
}
}

// Called again and again while the attack plays: each call looks at the current SubStep, returns
// false while there is more to watch, and returns true after the last verdict or a timeout.
// Elapsed counts from StageStartSeconds, while Clock is the boss's own attack clock, which the
// pose checks are timed by.
bool AMorvekBossTest::CheckVanish()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const float Elapsed = Now() - StageStartSeconds;
    const float Clock = Boss->AttackClock;
    const FString Pose = Boss->GetUmbrellaPoseName();
    auto Shot = [&S, this](const char* Suffix) {
        if (!S.ShotName.empty())
            TakeShot(S.ShotName + Suffix);
    };
    // The player's defence runs on each call once the attack has been started, ahead of the step
    // logic, so it also acts in calls where no step is ready.
    if (SubStep >= 1)
        RunDefence();
    // Steps 1 to 4 wait for a pose that may never come; this turns such a wait into a recorded
    // failure that names the step and the pose.
    if (SubStep >= 1 && SubStep <= 4 && Elapsed > 5.0f)
    {
        Record(false, Printf("%s: the vanish runs its course", Name), Printf("stuck at step %d, pose '%s'", SubStep, Pose.c_str()));
        return true;
    }
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            // Taken before the attack starts, because step 3 needs the side she stood on before
            // she vanished.
            VanishStartDirection = FlatDirection(Player->GetActorLocation(), Boss->GetActorLocation());
            Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name));
            NextSubStep();
        }
        return false;
    case 1:
        if (Str::EqualsIgnoreCase(Pose, "Spin") && Clock >= 0.25f)
        {
            Record(!Boss->IsUntouchablePose(), Printf("%s: while the umbrella only spins she can be struck", Name));
            Shot("_spin");
            NextSubStep();
        }
        return false;
    case 2:
        if (Str::EqualsIgnoreCase(Pose, "Gone") && Clock >= 1.1f)
        {
            // HP is read right before the blow, so the comparison covers this one strike and no
            // earlier damage.
            CounterHPBefore = Boss->HP;
            Boss->OnSwordHit(Player, 1.0f);
            Record(Boss->IsUntouchablePose() && std::abs(Boss->HP - CounterHPBefore) <= 1e-8f, Printf("%s: gone under the umbrella, a sword blow does nothing", Name),
                   Printf("HP %.1f -> %.1f", CounterHPBefore, Boss->HP));
            Record(std::find(Boss->LineLog.begin(), Boss->LineLog.end(), FName("Boss.Vanish")) != Boss->LineLog.end(), Printf("%s: she says her line", Name));
            Shot("_gone");
            NextSubStep();
        }
        return false;
    case 3:
        if (Str::EqualsIgnoreCase(Pose, "Cover") && Clock >= 1.6f)
        {
            // This local hides the Now() function until the end of the block, so the time cannot
            // be asked for in here.
            const FVector Now = FlatDirection(Player->GetActorLocation(), Boss->GetActorLocation());
            const float Away = Flat(Player->GetActorLocation(), Boss->GetActorLocation());
            // A dot product below -0.5 means she turned more than 120 degrees about the player.
            // From (1, 0) to (-0.8, 0.6) gives -0.8 and passes; coming back at (0, 1) gives 0 and
            // fails. The distance must also lie between 180 and 450 cm.
            Record(Now.Dot(VanishStartDirection) < -0.5 && Away > 180.0f && Away < 450.0f, Printf("%s: the umbrella comes back on the far side of the player", Name), Printf("%.0f cm away", Away));
            Record(Boss->IsUntouchablePose() && HasCue("Morvek.B21.Appear"), Printf("%s: she is not out from under it yet", Name));
            Shot("_back");
            NextSubStep();
        }
        return false;
    case 4:
        if (Pose.empty() && Clock >= 2.2f)
        {
            // The attack must still be running here: being open to blows after it has ended would
            // not show that she came out from under the umbrella during it.
            Record(!Boss->IsUntouchablePose() && Boss->IsAttacking(), Printf("%s: the umbrella rises and she is under it", Name));
            Shot("_risen");
            NextSubStep();
        }
        return false;
    case 5:
        if (!Boss->IsAttacking() && Elapsed > 0.2f)
            NextSubStep();
        return false;
    default:
        if (Elapsed < 0.12f)
            return false;
        JudgeAttack();
        return true;
    }
}

// Works in steps like CheckVanish, but also gathers extremes in Top on each call after the start:
// how far the umbrella travelled, its greatest speed and how far the wheel got. The last step
// judges them once the attack is over. The puck attack is expected in 3D and gets its own
// verdicts; other attacks are expected in the side view.
bool AMorvekBossTest::CheckUmbrellaTop()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const float Elapsed = Now() - StageStartSeconds;
    const float Clock = Boss->AttackClock;
    const bool bPuck = Str::EqualsIgnoreCase(S.AttackID, "B31_umbrella_puck");
    // The last step reads this row after the attack has ended, so CurrentAttack must keep the
    // finished attack's hits and top settings until then.
    const FAttackTiming& Row = Boss->CurrentAttack;
    FVector TopAt, TopVelocity;
    float Open = 0.0f, Spin = 0.0f, Lean = 0.0f;
    const bool bTopOut = Boss->GetTopState(TopAt, TopVelocity, Open, Spin, Lean);
    const int32 Crossing = Boss->GetTopCrossing();
    auto Shot = [&S, this](const char* Suffix) {
        if (!S.ShotName.empty())
            TakeShot(S.ShotName + Suffix);
    };
    if (SubStep >= 1)
    {
        RunDefence();
        // Samples count only from the first crossing on, so the wind-up in front of her does not
        // enter the travel extremes.
        if (Crossing > 0 && bTopOut)
        {
            Top.LowestX = FMath::Min(Top.LowestX, float(TopAt.X));
            Top.HighestX = FMath::Max(Top.HighestX, float(TopAt.X));
            Top.Farthest = FMath::Max(Top.Farthest, Flat(TopAt, Boss->MoveCenter));
        }
        // WheelStage is 0 until the wheel is seen, 1 when she moves in the bare whirl pose, and 2
        // when the picture is taken. At 2 this block is skipped, which keeps the picture to one.
        if (Top.WheelStage < 2 && Boss->IsAttacking())
        {
            if (Str::EqualsIgnoreCase(Boss->GetUmbrellaPoseName(), "WhirlBare") && Boss->IsMoving())
                Top.WheelStage = FMath::Max(Top.WheelStage, 1);
            // Only the first move whose name begins with "whirl_" matters, hence the break even
            // when its time has not come. A move at 2.0 s is pictured from 2.3 s on the attack
            // clock.
            for (const FAttackMove& Move : Row.Moves)
                if (Str::StartsWith(Move.Name, "whirl_", true))
                {
                    if (Clock >= Move.TimeSeconds + 0.3f)
                    {
                        Top.WheelStage = 2;
                        Shot("_wheel");
                    }
                    break;
                }
        }
        // Speed is worked out from the shown component's own position, so a visual jump is caught
        // even if the reported top state is smooth. Near-zero frame times are skipped, as the
        // division would blow up.
        const float Dt = float(GetWorld()->GetDeltaSeconds());
        if (const USceneComponent* Mesh = FindComponentNamed<USceneComponent>(Boss, "BossUmbrella"); Mesh && Dt > 0.0001f)
        {
            const FVector At = Mesh->GetComponentLocation();
            // The first sample has nothing to be measured against and is only stored. Later, 30 cm
            // in a 1/60 s frame gives 1800 cm/s, under the limit of 2600, while 60 cm gives 3600
            // and fails.
            if (Top.bMeshStored)
            {
                const float V = float((At - Top.MeshAt).Size() / Dt);
                Top.Fastest = FMath::Max(Top.Fastest, V);
            }
            Top.MeshAt = At;
            Top.bMeshStored = true;
        }
        if (Elapsed > 30.0f)
        {
            Record(false, Printf("%s: the attack runs its course", Name), Printf("stuck at step %d, clock %.2f, crossing %d", SubStep, Clock, Crossing));
            return true;
        }
    }
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            // Clears the watch before sampling begins at step 1; otherwise extremes from an
            // earlier scenario would carry into this one.
            Top = FTopWatch();
            Boss->bForceReality = true;
            // The camera is picked by the scenario's name, so renaming a scenario that holds "over
            // the shoulder" changes the view it is tested in.
            if (Player->Reality)
                Player->Reality->bThirdPerson = Str::Contains(S.Name, "over the shoulder", true);
            Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name));
            NextSubStep();
        }
        return false;
    case 1:
        // Looks in at 85 percent of the wind-up, while the top must still be at crossing 0. With a
        // start at 0.5 s and a wind-up of 1.0 s that is 1.35 s.
        if (Boss->IsAttacking() && Clock >= Row.Top.StartSeconds + 0.85f * Row.Top.WindUpSeconds)
        {
            const ERealityMode Want = bPuck ? ERealityMode::FirstPerson3D : ERealityMode::Side2D;
            Record(Player->Reality && Player->Reality->Mode == Want && !Player->Reality->bShifting, Printf("%s: it is fought in the %s", Name, bPuck ? "3D view" : "side view"));
            Record(bTopOut && Crossing == 0, Printf("%s: she sets the umbrella down on its point and it winds up", Name), Printf("crossing %d", Crossing));
            Record(bTopOut && Flat(TopAt, Boss->GetGroundLocation()) < Row.Top.LaunchCm + 20.0f, Printf("%s: it stands in front of her until it is up to speed", Name));
            Shot("_flip");
            // Step 2 measures travel from here; her own ground position stands in when the top is
            // not out.
            Top.LaunchPoint = bTopOut ? TopAt : Boss->GetGroundLocation();
            NextSubStep();
        }
        return false;
    case 2:
        // The umbrella must be over 450 cm from its launch point during a crossing. If the attack
        // ends before that, the check fails here instead of waiting for the 30 s limit.
        if (Crossing > 0 && bTopOut && Flat(TopAt, Top.LaunchPoint) > 450.0f)
        {
            Shot("_pass");
            NextSubStep();
        }
        else if (!Boss->IsAttacking())
        {
            Record(false, Printf("%s: the umbrella sets off", Name));
            return true;
        }
        return false;
    case 3:
    {
        // The farthest the top should get from the middle. With a radius of 1500 and a margin of
        // 100 the edge is 1400, and on its second crossing the top must come back within 900 to
        // count as off the wall.
        const float Edge = Boss->MoveRadius - Row.Top.WallMarginCm;
        if (Crossing >= 2 && bTopOut && Flat(TopAt, Boss->MoveCenter) < Edge - 500.0f)
        {
            Shot("_back");
            NextSubStep();
        }
        else if (!Boss->IsAttacking())
        {
            Record(false, Printf("%s: the umbrella comes off the wall", Name));
            return true;
        }
        return false;
    }
    default:
    {
        if (Boss->IsAttacking() || Elapsed <= 0.3f)
            return false;
        const float Edge = Boss->MoveRadius - Row.Top.WallMarginCm;
        const float Cx = float(Boss->MoveCenter.X);
        if (!bPuck)
        {
            // Both ends are allowed 120 cm of slack: with the middle at 0 and the edge at 1400,
            // the extremes must reach -1280 and 1280.
            Record(Top.LowestX <= Cx - Edge + 120.0f && Top.HighestX >= Cx + Edge - 120.0f, Printf("%s: it crosses the floor from end to end", Name),
                   Printf("x %.0f .. %.0f, ends at %.0f and %.0f", Top.LowestX, Top.HighestX, Cx - Edge, Cx + Edge));
            // The wheel's own blows are taken out of DamageTaken before JudgeAttack runs, so that
            // it judges the umbrella's damage alone. A full hit of 1.0 HP and a guarded one of 1.0
            // with multiplier 0.25 make 1.25; at a DamageScale of 2, 2.5 is removed, never going
            // below zero.
            float Share = 0.0f;
            for (size_t I = 0; I < Row.Hits.size(); ++I)
            {
                const FAttackHit& Hit = Row.Hits[I];
                if (!Str::StartsWith(Hit.Name, "whirl_", true))
                    continue;
                const EBossHitResult Got = Boss->GetHitResult(int32(I));
                const float Part = Got == EBossHitResult::Hit ? 1.0f : Got == EBossHitResult::Guarded ? Hit.GuardMultiplier : 0.0f;
                Share += Part * Hit.DamageHP;
            }
            DamageTaken = FMath::Max(0.0f, DamageTaken - FMath::Max(Boss->DamageScale, 0.0f) * Share);
            JudgeAttack();
        }
        else
        {
            const int32 Bounces = int32(std::count(Boss->CueLog.begin(), Boss->CueLog.end(), FName("Morvek.B25.Bounce")));
            Record(Bounces >= 2, Printf("%s: it comes off the rim wall at least twice", Name));
            // Reads the row's first hit, so this verdict depends on the first crossing staying at
            // index 0 in the attack data.
            const EBossHitResult First = Boss->GetHitResult(0);
            Record(First == EBossHitResult::Hit && DamageTaken >= 1.45f, Printf("%s: its first crossing goes through the player", Name),
                   Printf("%s, took %.2f", HitResultName(First).c_str(), DamageTaken));
        }
        Record(Top.Farthest <= Edge + 45.0f, Printf("%s: it never leaves the floor", Name), Printf("%.0f cm from the middle, edge at %.0f", Top.Farthest, Edge));
        Record(Top.Fastest < 2600.0f, Printf("%s: no frame shows the umbrella jump", Name), Printf("fastest %.0f cm/s", Top.Fastest));
        Record(!bTopOut && Boss->GetUmbrellaPoseName().empty(), Printf("%s: she has taken the umbrella up again", Name));
        // bAny keeps a row without any "whirl_" hits from passing, since bAll would stay true with
        // nothing to test.
        bool bAny = false, bAll = true;
        FString Detail;
        for (size_t I = 0; I < Row.Hits.size(); ++I)
            if (Str::StartsWith(Row.Hits[I].Name, "whirl_", true))
            {
                bAny = true;
                const EBossHitResult Got = Boss->GetHitResult(int32(I));
                bAll = bAll && IsDecided(Got);
                Detail += Printf("%s %s  ", Row.Hits[I].Name.c_str(), HitResultName(Got).c_str());
            }
        Record(bAny && bAll && Top.WheelStage > 0, Printf("%s: while the umbrella is away she comes through as the wheel of blades", Name), Detail);
        return true;
    }
    }
}

// Starts the same attack twice. Steps 0 and 1 try it with bForceReality off and expect it to break
// off harmlessly; from step 2 it runs with the flag on and is followed to its end. The player is
// steered from here by SetMoveInput, with no call to RunDefence or JudgeAttack.
bool AMorvekBossTest::CheckBell()
{
    const FMorvekBossTestScenario& S = *GetScenario();
    const char* Name = S.Name.c_str();
    const float Elapsed = Now() - StageStartSeconds;
    const float Clock = Boss->AttackClock;
    const bool bIn = Boss->IsAttacking();
    const URealityComponent* Reality = Player->Reality.Get();
    AMorvekForceDome* Dome = Boss->Dome.Get();
    const FVector PlayerAt = Player->GetActorLocation();
    if (SubStep >= 3)
    {
        // Keeps the farthest the player got past the shell while the dome is solid. Negative
        // values are inside: 610 cm from the centre of a 600 cm dome gives 10.
        if (Dome && (Dome->State == 1 || Dome->State == 2) && Dome->bSolid)
            BellBeyondEdge = FMath::Max(BellBeyondEdge, Flat(PlayerAt, Dome->Center) - Dome->RadiusCm);
        if (Elapsed > 20.0f)
        {
            Record(false, Printf("%s: the attack runs its course", Name), Printf("stuck at step %d, clock %.2f", SubStep, Clock));
            // Step 4 leaves the player walking, so the input has to be zeroed on this way out as
            // well as in the last step.
            Player->SetMoveInput(FVector2D(0.0, 0.0));
            return true;
        }
    }
    switch (SubStep)
    {
    case 0:
        if (Elapsed >= 0.4f)
        {
            Boss->bForceReality = false;
            Record(Reality && Reality->Mode == ERealityMode::Side2D, Printf("%s: the script begins in the side view", Name));
            Record(Boss->StartAttackByID(S.AttackID), Printf("%s: attack starts from the data file", Name));
            NextSubStep();
        }
        return false;
    case 1:
        if (Elapsed >= 0.5f)
        {
            // A dome that was never made and one in state 0 both count as no dome.
            const bool bNoDome = !Dome || Dome->State == 0;
            Record(!bIn && bNoDome && Reality && Reality->Mode == ERealityMode::Side2D && std::abs(DamageTaken) <= 1e-8f,
                   Printf("%s: in the side view she breaks it off at once: it is never played flat", Name), Printf("clock %.2f, took %.2f", Clock, DamageTaken));
            NextSubStep();
        }
        return false;
    case 2:
        if (Boss->GetState() == EBossState::Idle && Elapsed >= 0.3f)
        {
            // The logs are emptied before the second start, so cues and lines from the broken-off
            // try cannot satisfy the later checks.
            Boss->ClearCueLog();
            Boss->ClearLineLog();
            Boss->bForceReality = true;
            if (Player->Reality)
                Player->Reality->bThirdPerson = true;
            // Far below any real distance, so the first sample replaces it.
            BellBeyondEdge = -1e9f;
            BellTolls = 0;
            // Kept only for the message in step 3, to show how much of the gap the dash closed.
            BellRestartGap = Flat(PlayerAt, Boss->GetActorLocation());
            Record(Boss->StartAttackByID(S.AttackID), Printf("%s: it starts again with the view hers to change", Name));
            NextSubStep();
        }
        else if (Elapsed > 6.0f)
        {
            Record(false, Printf("%s: it starts again with the view hers to change", Name), "she never came back to standing");
            return true;
        }
        return false;
    case 3:
        if (bIn && Clock >= 0.93f)
        {
            Record(Reality && Reality->Mode == ERealityMode::FirstPerson3D && !Reality->bShifting, Printf("%s: she pulls the world into 3D for it", Name));
            const float Gap = Flat(PlayerAt, Boss->GetActorLocation());
            Record(Gap < 420.0f && HasCue("Morvek.Dash"), Printf("%s: she dashes to the player", Name), Printf("%.0f cm apart, from %.0f", Gap, BellRestartGap));
            NextSubStep();
        }
        else if (!bIn && Elapsed > 5.0f)
        {
            Record(false, Printf("%s: she pulls the world into 3D for it", Name), "the attack did not run");
            return true;
        }
        return false;
    case 4:
        // An attack that ends early also enters here, so the dome verdicts are still recorded and
        // the steps move on.
        if (Clock >= 1.5f || !bIn)
        {
            Record(Dome && Dome->State != 0 && Dome->Rise >= 0.99f && HasCue("Morvek.B43.DomeUp"), Printf("%s: her forcefield stands over the place", Name));
            if (Dome)
            {
                // Distances inward from the shell; both must exceed 30 cm, so someone standing on
                // the edge does not count as inside.
                const float PlayerIn = Dome->RadiusCm - Flat(PlayerAt, Dome->Center);
                const float HerIn = Dome->RadiusCm - Flat(Boss->GetActorLocation(), Dome->Center);
                Record(PlayerIn > 30.0f && HerIn > 30.0f, Printf("%s: it is round her and the player both", Name), Printf("player %.0f cm inside, she %.0f", PlayerIn, HerIn));
            }
            const FString Pose = Boss->GetUmbrellaPoseName();
            Record(Str::EqualsIgnoreCase(Pose, "Whirl"), Printf("%s: she turns as a wheel of blades", Name), Pose);
            TakeShot(S.ShotName + "_dome");
            // From now on the player keeps walking one way, which gives the dome something to turn
            // back; the push count is judged at the end.
            Player->SetMoveInput(FVector2D(0.0, -1.0));
            NextSubStep();
        }
        return false;
    case 5:
        // Pictures fall at 1.64, 2.24 and 2.84 s on the attack clock, as BellTolls goes from 0 to
        // 2; at 3 the condition closes.
        if (BellTolls < 3 && bIn && Clock >= 1.64f + 0.6f * float(BellTolls))
        {
            ++BellTolls;
            TakeShot(Printf("%s_toll%d", S.ShotName.c_str(), BellTolls));
        }
        if (Clock >= 3.22f || !bIn)
        {
            const auto* Crack = FindComponentNamed<UPrimitiveComponent>(Boss, "BossStrikeCrack");
            // bIn is part of the verdict because this step is also entered when the attack has
            // already ended, and then a visible crack must not pass.
            Record(bIn && Crack && Crack->IsVisible(), Printf("%s: in 3D the blue crack flashes above her before the blow", Name));
            TakeShot(S.ShotName + "_crack");
            NextSubStep();
        }
        return false;
    default:
    {
        if (bIn || Elapsed <= 0.3f)
            return false;
        Player->SetMoveInput(FVector2D(0.0, 0.0));
        const FAttackTiming& Row = Boss->CurrentAttack;
        // Starts from the count of hits, so a row with a blow missing or added fails even if each
        // one it has was decided.
        bool bAll = Row.Hits.size() == 4;
        FString Detail;
        for (size_t I = 0; I < Row.Hits.size(); ++I)
        {
            const EBossHitResult Got = Boss->GetHitResult(int32(I));
            bAll = bAll && IsDecided(Got);
            Detail += Printf("%s %s  ", Row.Hits[I].Name.c_str(), HitResultName(Got).c_str());
        }
        Record(bAll, Printf("%s: three cuts of the wheel and the axe on the fourth beat", Name), Detail);
        // -1 stands for a missing dome, which fails the comparison and can be told apart from zero
        // pulses in the message.
        const int32 Pulses = Dome ? Dome->PulseCount : -1;
        Record(Pulses == 3, Printf("%s: the dome rings with each of the three tolls", Name), Printf("%d", Pulses));
        const int32 PushBacks = Dome ? Dome->PushCount : -1;
        // Both halves are needed: a player who never reached the shell would keep within the 1 cm
        // allowance without testing it, so at least one push must have happened.
        Record(PushBacks >= 1 && BellBeyondEdge <= 1.0f, Printf("%s: nobody walks out of the dome", Name),
               Printf("turned back %d times, at most %.0f cm past the shell", PushBacks, BellBeyondEdge));
        // The dome object has to exist still, but must no longer be solid in state 1 or 2; the
        // break cue shows that it went out through its own ending.
        Record(Dome && !(Dome->bSolid && (Dome->State == 1 || Dome->State == 2)) && HasCue("Morvek.B43.DomeBreak"), Printf("%s: the dome goes out with the attack", Name));
        Record(std::find(Boss->LineLog.begin(), Boss->LineLog.end(), FName("Boss.StayHere")) != Boss->LineLog.end(), Printf("%s: she says Boss.StayHere", Name));
        Record(Reality && Reality->Mode == ERealityMode::FirstPerson3D, Printf("%s: the world stays 3D to its end", Name));
        Record(Player->Health && Player->Health->IsConsistent(), Printf("%s: secure + ghost + lost = max", Name));
        return true;
    }
    }
}
