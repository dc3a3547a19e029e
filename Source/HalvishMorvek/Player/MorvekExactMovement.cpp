/*
 * Turns presses, stick input and outside shoves into a velocity for the character movement by
 * advancing its own state in fixed 1/120 s steps. A simulated frame takes the ground state from
 * the character, runs the steps that are due and hands over their summed displacement divided by
 * the frame time. Inside a step the order matters: timers tick first, then a dash or jump may
 * start, then speeds follow, and wall contact is settled last. Launches, bounces and recoil write
 * the same state between frames, so the next step picks them up.
 */
#include "Player/MorvekExactMovement.h"

#include "Player/MorvekExactMovementHost.h"

namespace
{
constexpr float Step = float(FMorvekExactMovement::StepSeconds);

// V moves toward T by at most D.
void Approach(FVector2D& V, const FVector2D& T, double D)
{
    // The last stretch snaps to T, so V neither overshoots nor divides by a zero distance. At
    // 10500 cm/s² a step may change 87.5 cm/s: from rest to 512 takes five full changes (437.5)
    // and a sixth that snaps.
    const double Dist = (T - V).Size();
    if (Dist > D && Dist >= 1e-6)
        V += (T - V) * (D / Dist);
    else
        V = T;
}

bool HasComponent(const FVector2D& V)
{
    return FMath::Abs(V.X) > 1e-4 || FMath::Abs(V.Y) > 1e-4;
}

float SignOf(double X)
{
    return X >= 0.0 ? 1.0f : -1.0f;
}

FVector2D UnitOrZero(const FVector2D& V)
{
    const double S = V.SizeSquared();
    return S <= 1e-8 ? FVector2D(0.0, 0.0) : V / std::sqrt(S);
}
}

float FMorvekExactMovement::Value(const char* Key, float Default) const
{
    return Host->GetValue(Key, Default);
}

FVector2D FMorvekExactMovement::GetInputDirection(bool bBusy)
{
    // Reset before the busy check, so a scale left by an earlier analog input can't outlive it.
    SpeedScale = 1.0f;
    FVector2D Dir(0.0, 0.0);
    if (bBusy)
        return Dir;
    const FVector2D Input = Host->GetMoveInput();
    const bool b3D = Host->Is3D();
    if (b3D)
    {
        // The dead zone tests the stick's length in 3D but X alone in the side view, where holding
        // up or down gives no direction.
        if (Input.Size() > 0.35)
        {
            double Yaw = 0.0;
            if (!Host->GetControlYaw(Yaw))
                Yaw = 0.0;
            // At yaw 0 forward is +X and right is +Y; at yaw 90 forward is +Y and right is -X. The
            // result is normalised, so a half-pushed stick slows the player only through
            // SpeedScale.
            const double R = FMath::DegreesToRadians(Yaw);
            const FVector2D Forward(std::cos(R), std::sin(R));
            const FVector2D Right(-std::sin(R), std::cos(R));
            Dir = UnitOrZero(Forward * Input.Y + Right * Input.X);
        }
    }
    else if (FMath::Abs(Input.X) > 0.35)
    {
        Dir = FVector2D(SignOf(Input.X), 0.0);
    }
    // A stick at 0.5 gives a scale of 0.5, so a run speed of 512 becomes a target of 256. The
    // upper clamp keeps a diagonal input longer than 1 from running faster.
    if (b3D && Value("analog3D", 0.0f) > 0.5f && !Dir.IsZero())
        SpeedScale = float(FMath::Clamp(Input.Size(), 0.35, 1.0));
    return Dir;
}

void FMorvekExactMovement::PressButtons(bool bJump, bool bDash)
{
    if (bJump)
    {
        LastJumpPressTime = Clock;
        bJumpHeld = true;
        bJumpPressUsed = false;
    }
    if (bDash)
    {
        LastDashPressTime = Clock;
        bDashHeld = true;
        bDashPressUsed = false;
        const bool bCanAct = !Host->IsBusy() && !Host->IsGuarding() && !Host->IsSuperRunning();
        // Judges the press as the coming step would: that step's clock is one count ahead, and its
        // cooldown will have ticked once more. With 0.005 s of cooldown left the dash is accepted,
        // because the step's tick takes it below zero. Marking the press used stops it from
        // starting a second dash.
        if (bExact && !bDashNotedAtPress && DashStartsAt(double(StepCount + 1) * StepSeconds, DashCooldownTime - Step, bCanAct))
        {
            Host->NoteDashStarted();
            bDashNotedAtPress = bDashPressUsed = true;
        }
    }
}

bool FMorvekExactMovement::DashStartsAt(double StepClock, float CooldownLeft, bool bCanAct) const
{
    // The small tolerance absorbs rounding at the buffer's edge. A buffer of 0.08 s is 9.6 steps,
    // so a press still counts nine steps later (0.075 s) and has lapsed at the tenth. In the air,
    // away from a wall, the single air dash must still be unspent.
    return !bDashPressUsed && StepClock - LastDashPressTime <= Value("dashBuffer", 0.08f) + 1e-6 && bCanAct && !bDashActive &&
           CooldownLeft <= 0.0f && (bOnGround || bAirDashAvailable || bOnWall);
}

void FMorvekExactMovement::ReleaseButtons(bool bJump, bool bDash)
{
    if (bJump)
        bJumpHeld = false;
    if (bDash)
        bDashHeld = false;
}

void FMorvekExactMovement::Launch(const FVector& Velocity, float KnockSeconds)
{
    if (!bExact)
        return;
    // The side view has no depth movement, so the Y part of the launch is dropped there.
    Velocity2D = FVector2D(Velocity.X, Host->Is3D() ? Velocity.Y : 0.0);
    VerticalSpeed = float(Velocity.Z);
    KnockTime = KnockSeconds;
    WallJumpLockTime = RecoilTime = 0.0f;
    // A running dash, or one started at its press before its first step, ends here and stops
    // evading at once.
    if (bDashActive)
        Host->NoteDashCut(0.0);
    bDashActive = bOnWall = bSprinting = bJumpCutPending = false;
    if (bDashNotedAtPress)
    {
        bDashNotedAtPress = false;
        Host->ClearDashFacts(false);
    }
    // Clearing coyote time along with the ground flag keeps a launched player from taking a ground
    // jump in mid-air. A level or downward launch leaves the ground state alone.
    if (Velocity.Z > 0.0)
    {
        bOnGround = false;
        CoyoteTime = 0.0f;
        Host->SetFalling();
    }
}

void FMorvekExactMovement::PogoLaunch(float UpSpeed, const FVector2D& KeptVelocity)
{
    if (!bExact)
        return;
    Velocity2D = FVector2D(KeptVelocity.X, Host->Is3D() ? KeptVelocity.Y : 0.0);
    VerticalSpeed = UpSpeed;
    KnockTime = 0.0f;
    // Without a pending cut, having the jump button up doesn't shorten the bounce.
    bJumpCutPending = false;
    bAirDashAvailable = true;
    bOnGround = bOnWall = false;
    CoyoteTime = 0.0f;
    Host->SetFalling();
}

void FMorvekExactMovement::StartRecoil(float Speed, float Seconds)
{
    if (!bExact || Seconds <= 0.0f)
        return;
    FVector2D Dir;
    if (Host->Is3D())
    {
        const FVector F = Host->GetForwardVector();
        Dir = -UnitOrZero(FVector2D(F.X, F.Y));
    }
    else
    {
        Dir = FVector2D(-Host->GetFacing(), 0.0);
    }
    // RunStep writes this velocity on every step while the timer is positive, ahead of knock-back
    // and input; only a running dash outranks it.
    RecoilTime = Seconds;
    RecoilVelocity = Dir * double(Speed);
}

void FMorvekExactMovement::ResetState()
{
    VerticalSpeed = 0.0f;
    Velocity2D = FVector2D(0.0, 0.0);
    bOnWall = false;
    CoyoteTime = WallCoyoteTime = DashCooldownTime = WallJumpLockTime = RecoilTime = KnockTime = 0.0f;
    // Marking both presses used drops a jump or dash still waiting in its buffer, which would
    // otherwise fire on the first step after the reset.
    bJumpPressUsed = bDashPressUsed = true;
    bDashNotedAtPress = false;
    bJumpCutPending = false;
    bAirDashAvailable = true;
    bDashActive = false;
    bSprinting = false;
    TimeCarry = 0.0f;
    PendingMove = FVector::ZeroVector;
    Host->ClearDashFacts(true);
}

void FMorvekExactMovement::SimulateExact(float DeltaTime)
{
    // The DeltaTime test also protects the division that ends the frame. bNeedsSync makes the next
    // simulated frame look at the character's real velocity, since it may have been moved by other
    // means meanwhile.
    if (DeltaTime <= 0.0f || !Host->IsMovementEnabled())
    {
        Velocity2D = FVector2D(0.0, 0.0);
        VerticalSpeed = 0.0f;
        bDashActive = bDashNotedAtPress = false;
        Host->ClearDashFacts(false);
        bNeedsSync = true;
        PendingMove = FVector::ZeroVector;
        return;
    }
    // Hit-stop holds the model where it is; no time accumulates.
    if (Host->GetTimeDilation() < 0.5f)
    {
        // Only the character is stopped. Model speeds, timers and PendingMove survive, so the
        // first frame after the hold continues the same motion and still settles the carried
        // share.
        Host->SetMovementVelocity(FVector::ZeroVector);
        return;
    }
    const bool b3D = Host->Is3D();
    // With Clock at 1.0 and a carry of -0.002, the world stands at 0.998 in simulated time.
    FrameClock = Clock + double(TimeCarry);
    if (bNeedsSync)
    {
        bNeedsSync = false;
        const FVector V = Host->GetMovementVelocity();
        // Speeds up to 1 cm/s on every axis count as standing still and leave the model's own
        // state in place. Anything faster is taken over as an outside push and ends the dash,
        // slide, sprint and timed pushes.
        if (FMath::Abs(V.X) > 1.0 || FMath::Abs(V.Y) > 1.0 || FMath::Abs(V.Z) > 1.0)
        {
            if (bDashActive)
                Host->NoteDashCut(Clock - FrameClock);
            Velocity2D = FVector2D(V.X, b3D ? V.Y : 0.0);
            VerticalSpeed = float(V.Z);
            KnockTime = WallJumpLockTime = RecoilTime = 0.0f;
            bDashActive = bOnWall = bSprinting = bJumpCutPending = false;
            if (VerticalSpeed > 0.0f)
            {
                bOnGround = false;
                CoyoteTime = 0.0f;
                Host->SetFalling();
            }
        }
    }

    // The model applies its own gravity and braking; the character movement's would act on top of
    // the velocity handed to it.
    Host->ClearMovementForces();

    const bool bWasOnGround = bOnGround;
    bOnGround = Host->IsMovingOnGround();
    if (bOnGround && VerticalSpeed < 0.0f)
        VerticalSpeed = 0.0f;

    const bool bBusy = Host->IsBusy();
    FVector2D Input = GetInputDirection(bBusy);

    // Wall clamp: no speed into a wall we already touch.
    if (FMath::Abs(Velocity2D.X) > 1.0 || FMath::Abs(Velocity2D.Y) > 1.0)
    {
        const FMorvekWallProbe Wall = Host->ProbeWall(Velocity2D.GetSafeNormal(), 1.5f);
        if (Wall.bHit)
        {
            // Only the part of the velocity pointing into the wall is removed. With normal (-1, 0)
            // and velocity (300, 400), D is -300 and (0, 400) remains, so the player keeps sliding
            // along the wall.
            const double D = Wall.Normal | Velocity2D;
            if (D < 0.0)
                Velocity2D -= Wall.Normal * D;
        }
    }

    if (VerticalSpeed > 0.0f && !bOnGround && Host->ProbeCeiling())
        VerticalSpeed = 0.0f;

    // The steps run up to the first step boundary at or past the frame's end (within a hundredth of
    // a step), and the part of the last step beyond the frame is handed back below, so every frame
    // moves with the velocities of steps that have run and none jumps ahead on a guess. TimeCarry
    // is zero or negative (time already stepped), positive only after a frame hit the step limit.
    const double Available = double(DeltaTime) + double(TimeCarry);
    // At 100 frames a second the first frame is worth 1.2 steps and runs 2, leaving a carry of
    // -0.00667 s; the next has 0.00333 s to cover and runs 1. A very short frame can find its time
    // already stepped and run none, hence the lower clamp.
    const int32 Steps = FMath::Clamp(int32(std::ceil(Available / StepSeconds - 0.01)), 0, MaxStepsPerFrame);
    TimeCarry = float(Available - Steps * StepSeconds);
    // The hundredth-of-a-step slack can leave up to 1/12000 s unstepped. Dropping such remainders
    // keeps rounding from building up in the carry.
    if (FMath::Abs(TimeCarry) < 1.0f / 6000.0f)
        TimeCarry = 0.0f;

    const bool bWasSliding = bOnWall;
    const bool bWasDashing = bDashActive;
    bool bJumped = false;
    FVector Offset = FVector::ZeroVector;
    const FVector Location = Host->GetLocation();

    for (int32 I = 0; I < Steps; ++I)
    {
        if (StepHook)
        {
            // The hook may change the input, so it is read again for this step.
            StepHook(StepCount + 1);
            Input = GetInputDirection(bBusy);
        }

        bool bContact = false;
        FVector2D ContactNormal(0.0, 0.0);
        if (HasComponent(Input) && !bOnGround)
        {
            double S = Input | Velocity2D;
            // Predicts the speed along the input that RunStep is about to produce, unless a dash
            // or timed push will set it. The timers are compared with Step, not zero, because
            // RunStep ticks them before use.
            if (!(bDashActive || WallJumpLockTime > Step || RecoilTime > Step || KnockTime > Step))
            {
                const double Target = Value("runSpeed", 512.0f) * (bSprinting ? Value("sprintMult", 1.5f) : 1.0f) * SpeedScale;
                const double A = Value("airAccel", 7800.0f) / 120.0;
                S = S >= Target ? FMath::Max(S - A, Target) : FMath::Min(S + A, Target);
            }
            // The probe starts at the actor, which doesn't move during the loop, so the reach adds
            // the distance already simulated this frame. On a first step at 512 cm/s it is 4.27 +
            // 4.45 = 8.72 cm.
            const double Reach = FMath::Max(FVector2D(Offset.X, Offset.Y) | Input, 0.0) + FMath::Max(S, 0.0) / 120.0 + 4.45;
            const FMorvekWallProbe Wall = Host->ProbeWall(Input, float(Reach));
            bContact = Wall.bHit && !Wall.bNoWallKick;
            ContactNormal = Wall.Normal;
        }

        if (RunStep(Input, bBusy, bContact, ContactNormal))
            bJumped = true;

        const double Vz = bOnGround ? 0.0 : double(StepVerticalSpeed);
        const FVector Previous = Offset;
        Offset += FVector(Velocity2D.X, Velocity2D.Y, Vz) / 120.0;

        // Steps before the last need to know about a landing so that the following ones run as
        // grounded; the last step's fall is left to the character movement. A step falling 10 cm
        // that meets the floor at 0.25 keeps 2.5 cm.
        if (I != Steps - 1 && !bOnGround && StepVerticalSpeed < 0.0f)
        {
            float HitTime = 1.0f;
            if (Host->ProbeFloor(Location + Previous, Location + Offset, HitTime))
            {
                bOnGround = true;
                VerticalSpeed = 0.0f;
                Offset.Z = Previous.Z + HitTime * Vz / 120.0;
            }
        }
    }

    // Hand-over: last frame's promise counts only where its move happened; a move blocked sideways
    // (a wall) still fell, so its vertical part stays counted.
    const FVector L = Host->GetLocation();
    // The promise is normally negative: distance stepped but held back. At 512 cm/s and 100 frames
    // a second, the first frame moves 8.53 - 3.41 = 5.12 cm, and the next 4.27 - 2.56 + 3.41 =
    // 5.12 cm. If the character ended more than 0.6 cm from where it was sent, that held-back
    // share is forgotten rather than paid out as a jump.
    FVector Promised = PendingMove;
    if (!Promised.IsZero())
    {
        const FVector Miss = LastLocation + LastMove - L;
        if (Miss.SizeSquared2D() > 0.36)
            Promised.X = Promised.Y = 0.0;
        if (!bWasOnGround && !bOnGround && FMath::Abs(Miss.Z) > 0.6)
            Promised.Z = 0.0;
    }
    const double Vz = bOnGround ? 0.0 : double(StepVerticalSpeed);
    LastLocation = L;
    const FVector NewPromise = FVector(Velocity2D.X, Velocity2D.Y, Vz) * double(TimeCarry);
    const FVector Move = Offset + NewPromise - Promised;
    LastMove = Move;
    PendingMove = NewPromise;
    Host->SetMovementVelocity(Move / double(DeltaTime));

    // A jump comes first because the character may still be in walking mode. On a simulated
    // landing, walking is set only when less than 0.5 cm of descent remains; otherwise the
    // character keeps falling to cover that distance itself.
    if (Steps > 0)
    {
        if (bJumped)
            Host->SetFalling();
        else if (!bOnGround && Host->IsMovingOnGround())
            Host->SetFalling();
        else if (bOnGround && Host->IsFalling() && Offset.Z > -0.5)
            Host->SetWalking();
    }

    IMorvekExactMovementHost::FFacts Facts;
    Facts.bDashing = bDashActive;
    Facts.bDashStarting = bDashNotedAtPress;
    Facts.DashElapsed = DashTimer;
    // Also set on the frame in which a running dash ends, so its heading still reaches the player.
    Facts.bSetDashDirection = bDashActive || bWasDashing;
    Facts.DashDirection = FVector(DashHeading.X, DashHeading.Y, 0.0);
    Facts.bWallSliding = bOnWall;
    Facts.WallNormal = FVector(WallContactNormal.X, WallContactNormal.Y, 0.0);
    Facts.bSlideBegan = bOnWall && !bWasSliding;
    Facts.bOnGround = bOnGround;
    Host->MirrorFacts(Facts);
}

bool FMorvekExactMovement::RunStep(const FVector2D& Input, bool bBusy, bool bWallContact, const FVector2D& WallNormal)
{
    const bool b3D = Host->Is3D();
    const float Run = Value("runSpeed", 512.0f);
    const bool bHasInput = HasComponent(Input);
    const ESwordState Sword = Host->GetSwordState();
    const bool bGuarding = Host->IsGuarding();
    const bool bSuper = Host->IsSuperRunning();
    const bool bCanAct = !bBusy && !bGuarding && !bSuper;
    bool bJumped = false;

    // 1. Clocks.
    ++StepCount;
    // The timers run on below zero without a floor; they are only tested for being above zero or
    // not.
    CoyoteTime -= Step;
    WallCoyoteTime -= Step;
    DashCooldownTime -= Step;
    WallJumpLockTime -= Step;
    RecoilTime -= Step;
    KnockTime -= Step;
    // Derived from the step count instead of summed, so rounding errors don't accumulate.
    Clock = double(StepCount) * StepSeconds;

    // 2. Dash start: one started at its press, or a buffered press this step can take.
    if (bDashNotedAtPress || DashStartsAt(Clock, DashCooldownTime, bCanAct))
    {
        bDashPressUsed = true;
        Host->CancelAttack();
        FVector2D Dir;
        // A dash from a wall goes away from it even though the input is pushing into it; otherwise
        // input decides, then facing.
        if (bOnWall)
            Dir = WallContactNormal;
        else if (bHasInput)
            Dir = Input;
        else if (!b3D)
            Dir = FVector2D(Host->GetFacing(), 0.0);
        else
        {
            const FVector F = Host->GetForwardVector();
            Dir = UnitOrZero(FVector2D(F.X, F.Y));
        }
        if (!HasComponent(Dir))
            Dir = FVector2D(1.0, 0.0);
        DashHeading = Dir;
        bDashActive = true;
        DashTimer = 0.0f;
        DashCooldownTime = Value("dashCooldown", 0.42f);
        // Dashing off a wall or the ground doesn't spend the air dash.
        if (!bOnGround && !bOnWall)
            bAirDashAvailable = false;
        bOnWall = false;
        VerticalSpeed = 0.0f;
        WallJumpLockTime = 0.0f;
        // A dash noted at its press was already reported, and reporting it again would move its
        // start time.
        if (!bDashNotedAtPress)
            Host->NoteDashStarted();
        bDashNotedAtPress = false;
        if (!b3D && FMath::Abs(Dir.X) > 0.3)
            Host->SetFacing(SignOf(Dir.X));
    }

    // 3. Jump.
    if (!bJumpPressUsed && Clock - LastJumpPressTime <= Value("jumpBuffer", 0.12f) + 1e-6 && bCanAct)
    {
        enum class EJump { None, Ground, Wall } Kind = EJump::None;
        // The order settles overlaps: a grounded dash can be jumped out of, a wall beats leftover
        // coyote time, and a dash that ran off a ledge can still jump while coyote time lasts.
        if (bDashActive && bOnGround)
            Kind = EJump::Ground;
        else if (bDashActive && CoyoteTime <= 0.0f)
            Kind = EJump::None;   // an air dash keeps the press buffered
        else if (bOnGround)
            Kind = EJump::Ground;
        else if (Value("wallJump", 1.0f) > 0.5f && (bOnWall || WallCoyoteTime > 0.0f))
            Kind = EJump::Wall;
        else if (CoyoteTime > 0.0f)
            Kind = EJump::Ground;

        if (Kind == EJump::Wall)
        {
            bJumpPressUsed = true;
            // Within wall coyote time the player has already left the wall, so the last normal
            // touched gives the direction.
            const FVector2D N = bOnWall ? WallContactNormal : LastWallContactNormal;
            Velocity2D = N * double(Value("wallJumpVx", 632.0f));
            VerticalSpeed = Value("wallJumpVy", 1352.0f);
            WallJumpLockTime = Value("wallJumpLock", 0.14f);
            bJumpCutPending = true;
            JumpCutFactor = 1.0f;   // a wall jump's rise is never cut
            bOnWall = false;
            CoyoteTime = WallCoyoteTime = 0.0f;
            bJumped = true;
            Host->NoteWallJump(N);
            if (!b3D && FMath::Abs(N.X) > 0.3)
                Host->SetFacing(SignOf(N.X));
        }
        else if (Kind == EJump::Ground)
        {
            bJumpPressUsed = true;
            if (Sword == ESwordState::Recovery)
                Host->CancelAttack();
            if (bDashActive)
            {
                // The dash ends where this step begins.
                Host->NoteDashCut(Clock - StepSeconds - FrameClock);
                bDashActive = false;
                bSprinting = true;
                // The jump leaves at 768 cm/s with the defaults. If the dash button is already up,
                // section 4 ends the sprint in this same step, and steering straight ahead brings
                // the speed back to 512 in four steps of 65.
                Velocity2D = DashHeading * double(Run * Value("sprintMult", 1.5f));
            }
            VerticalSpeed = Value("jumpVel", 1396.0f);
            bJumpCutPending = true;
            JumpCutFactor = Value("jumpCut", 0.35f);
            CoyoteTime = 0.0f;
            // Must be cleared here, or section 7 would treat the player as grounded and zero the
            // jump speed just set.
            bOnGround = false;
            bJumped = true;
        }
    }

    // 4. Sprint lasts while the dash button is held and the player keeps moving.
    if (!bDashHeld || (bOnGround && !bHasInput))
        bSprinting = false;

    // 5. Horizontal velocity.
    if (bDashActive)
    {
        Velocity2D = DashHeading * double(Value("dashSpeed", 1620.0f));
        VerticalSpeed = 0.0f;
        DashTimer += Step;
        // With 0.16 s the timer passes the limit on the 20th step, so 19 steps move at 1620 cm/s
        // (13.5 cm each) and the 20th already uses run or sprint speed.
        if (DashTimer >= Value("dashTime", 0.16f))
        {
            bDashActive = false;
            bSprinting = bDashHeld;
            Velocity2D = DashHeading * double(Run * (bDashHeld ? Value("sprintMult", 1.5f) : 1.0f));
        }
    }
    else if (RecoilTime > 0.0f)
        Velocity2D = RecoilVelocity;
    else if (KnockTime > 0.0f)
        Approach(Velocity2D, FVector2D(0.0, 0.0), Value("knockDrag", 1200.0f) * StepSeconds);
    else if (bSuper || bBusy)
        Approach(Velocity2D, FVector2D(0.0, 0.0), Value("groundDecel", 13500.0f) * StepSeconds);
    else if (WallJumpLockTime > 0.0f)
    {
    }
    else
    {
        const float Guard = bGuarding ? (bOnGround ? 0.3f : 0.5f) : 1.0f;
        const float Sprint = bSprinting ? Value("sprintMult", 1.5f) : 1.0f;
        const FVector2D Target = Input * double(Run * SpeedScale * Guard * Sprint);
        const float Rate = bOnGround ? (bHasInput ? Value("groundAccel", 10500.0f) : Value("groundDecel", 13500.0f))
                                     : (bHasInput ? Value("airAccel", 7800.0f) : Value("airDecel", 4800.0f));
        Approach(Velocity2D, Target, Rate * StepSeconds);
    }

    // 6. Facing follows the input in the side view when nothing else owns it.
    if (!b3D && bHasInput && Sword == ESwordState::Idle && !bSuper && !bDashActive && WallJumpLockTime <= 0.0f && !bGuarding &&
        FMath::Abs(Input.X) > 0.3)
        Host->SetFacing(SignOf(Input.X));

    // 7. Vertical speed.
    if (bDashActive)
    {
    }
    else if (bSuper || bOnGround)
        VerticalSpeed = 0.0f;
    else
    {
        // Applied once per jump. A buffered press whose button is already up is cut in its very
        // first step, from 1396 to about 489 cm/s, giving a short hop.
        if (bJumpCutPending && VerticalSpeed > 0.0f && !bJumpHeld)
        {
            VerticalSpeed *= JumpCutFactor;
            bJumpCutPending = false;
        }
        float Gravity;
        if (VerticalSpeed > 0.0f)
            Gravity = Value("gravityUp", 4352.0f);
        else
        {
            Gravity = Value("gravityDown", 6600.0f);
            bJumpCutPending = false;
        }
        VerticalSpeed -= Gravity * Step;
        if (bOnWall)
            VerticalSpeed = FMath::Max(VerticalSpeed, -Value("wallSlide", 208.0f));
        VerticalSpeed = FMath::Max(VerticalSpeed, -Value("maxFall", 1724.0f));
    }
    // Noted before the wall check, so a slide cap from a wall first touched in this step affects
    // the movement from the next step on.
    StepVerticalSpeed = VerticalSpeed;

    // 8. Ground refreshes coyote time and the air dash.
    if (bOnGround)
    {
        // Refilled on every grounded step, so the countdown begins when the player leaves the
        // ground. A jump has cleared the ground flag by now and gets no refill.
        CoyoteTime = Value("coyote", 0.1f);
        bAirDashAvailable = true;
    }

    // 9, 10. Wall contact: pushing into a wall while airborne slides on it.
    bOnWall = false;
    // The dot product limit of -0.5 accepts input within 60 degrees of straight into the wall. The
    // flag is earned anew each step, so the slide ends as soon as the player stops pushing,
    // attacks or guards.
    if (Value("wallJump", 1.0f) > 0.5f && !bOnGround && !bDashActive && Sword == ESwordState::Idle && bCanAct && bWallContact &&
        bHasInput && (Input | WallNormal) < -0.5)
    {
        bOnWall = true;
        WallContactNormal = LastWallContactNormal = WallNormal;
        bAirDashAvailable = true;
        WallCoyoteTime = Value("wallCoyote", 0.08f);
        // Limits falling only; a player still rising keeps the upward speed.
        VerticalSpeed = FMath::Max(VerticalSpeed, -Value("wallSlide", 208.0f));
        // Comes after section 6, which may have just turned the player toward the wall; this later
        // write wins and faces them away from it.
        if (!b3D && FMath::Abs(WallNormal.X) > 0.3)
            Host->SetFacing(SignOf(WallNormal.X));
    }
    return bJumped;
}
