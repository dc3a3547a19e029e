#pragma once
// FMorvekExactMovement: the exact movement model, a fixed-step simulation of run, acceleration,
// jump (buffer, coyote time, cut), gravity up and down with a fall cap, dash (buffer, cooldown, air
// dash, sprint after it), wall slide and wall jump, launch, pogo and recoil.
//
// Steps are 1/120 s, at most 24 a frame; a frame runs the steps up to its end, and the share of
// the last step beyond it is carried (negative) into the next frame. At the end of a frame the
// displacement is handed to the character movement as a velocity (which moves the capsule with its
// collision); a promised part that was not carried out is dropped.
// Every number comes from the host's profile at every use; the defaults below apply to keys the
// profile lacks. Presses are stamped with the simulated Clock, so the buffers measure simulated
// time. Lengths in cm, speeds in cm/s, times in seconds. Game thread only.
//
// The movement profile component derives from it and is its host; the host pointer must outlive it.

#include "CoreMinimal.h"

#include <functional>

class IMorvekExactMovementHost;

class FMorvekExactMovement
{
public:
    static constexpr double StepSeconds = 1.0 / 120.0;
    static constexpr int32 MaxStepsPerFrame = 24;

    explicit FMorvekExactMovement(IMorvekExactMovementHost* InHost) : Host(InHost) {}
    virtual ~FMorvekExactMovement() = default;

    // Called with the 1-based index of each step before it runs (scripted input in self-tests).
    std::function<void(int64 StepIndex)> StepHook;
    // The exact simulation is on; Launch, PogoLaunch and StartRecoil do nothing while it is off.
    bool bExact = false;

    // ---- State ----
    FVector2D Velocity2D = FVector2D(0.0, 0.0);
    float VerticalSpeed = 0.0f;
    bool bOnGround = true;
    bool bOnWall = false;
    FVector2D WallContactNormal = FVector2D(0.0, 0.0);
    FVector2D LastWallContactNormal = FVector2D(0.0, 0.0);
    float CoyoteTime = 0.0f;
    float WallCoyoteTime = 0.0f;
    float DashCooldownTime = 0.0f;
    float WallJumpLockTime = 0.0f;
    float RecoilTime = 0.0f;
    FVector2D RecoilVelocity = FVector2D(0.0, 0.0);
    float KnockTime = 0.0f;
    bool bNeedsSync = false;
    float StepVerticalSpeed = 0.0f;
    float SpeedScale = 1.0f;
    double Clock = 0.0;
    double LastJumpPressTime = -100.0;
    double LastDashPressTime = -100.0;
    bool bJumpPressUsed = true;
    bool bDashPressUsed = true;
    bool bJumpHeld = false;
    bool bDashHeld = false;
    bool bJumpCutPending = false;
    float JumpCutFactor = 0.35f;
    bool bAirDashAvailable = true;
    bool bDashActive = false;
    // The dash started at its press (the host was told then): the next step carries out its start
    // whatever the player became in between, as a running dash goes on; what ends a running dash
    // (a launch, stopped movement, a reset) drops it.
    bool bDashNotedAtPress = false;
    float DashTimer = 0.0f;
    FVector2D DashHeading = FVector2D(1.0, 0.0);
    bool bSprinting = false;
    float TimeCarry = 0.0f;
    // The simulated Clock standing for the world's time in the frame being simulated (the steps
    // run ahead of it by the carried share); a step's instant in world time is the world's time
    // plus its start's distance from it.
    double FrameClock = 0.0;
    int64 StepCount = 0;
    FVector PendingMove = FVector::ZeroVector;
    FVector LastLocation = FVector::ZeroVector;
    FVector LastMove = FVector::ZeroVector;

    // One frame of DeltaTime seconds.
    void SimulateExact(float DeltaTime);
    // A dash press that the next step can start starts the dash there and then: the host is told at
    // once, so its evade counts from the press for whatever judges the player later in the frame,
    // and the step that follows carries it out without judging the player again. The dash and its
    // evade are decided once, at the press, whatever the frame's length or number of steps.
    void PressButtons(bool bJump, bool bDash);
    void ReleaseButtons(bool bJump, bool bDash);
    // Replaces the model's velocity; KnockSeconds of launch drag follow. A positive Z leaves the ground.
    void Launch(const FVector& Velocity, float KnockSeconds);
    void PogoLaunch(float UpSpeed, const FVector2D& KeptVelocity);
    // Pushes the player back against its facing at Speed for Seconds (> 0).
    void StartRecoil(float Speed, float Seconds);
    // Velocities, timers, the dash and the carried time cleared; ground, clock, presses, held buttons and steps stay.
    void ResetState();

    // The unit move direction from the input ((0, 0) when busy or under the dead zone); sets SpeedScale.
    [[nodiscard]] FVector2D GetInputDirection(bool bBusy);

protected:
    IMorvekExactMovementHost* Host = nullptr;

private:
    // One step of StepSeconds; true when it jumped.
    bool RunStep(const FVector2D& Input, bool bBusy, bool bWallContact, const FVector2D& WallNormal);
    // The dash-start rule as a step at StepClock judges it, with CooldownLeft after its tick.
    [[nodiscard]] bool DashStartsAt(double StepClock, float CooldownLeft, bool bCanAct) const;
    [[nodiscard]] float Value(const char* Key, float Default) const;
};
