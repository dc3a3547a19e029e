#pragma once
// FMorvekReelCue: one step of a demo-reel list written as data: its delay, what it waits for (with
// its limit) and what it does. The reel actor turns each into an FMorvekReelStep. Seconds of
// world time, distances in cm.

#include "CoreMinimal.h"

enum class EMorvekReelWait : uint8
{
    None,
    Ready,               // the boss is Idle or in Recovery
    Settled,             // the boss is neither winding up nor active
    NotWindingUp,
    Within,              // the boss within Cm in the ground plane
    In3D,                // first person, no shift under way
    InSideView,          // side view, no shift under way
    AtWalkTarget,        // within 45 cm of the walk target in the ground plane
    ClawsOutOrSettled,   // no arena hazards, their claws out, or the boss settled
    HazardsQuiet,        // no hazard service, or no hazard running
};

enum class EMorvekReelDo : uint8
{
    Nothing,
    KeepDistance,        // keep Value cm from the boss
    DefendOn,
    StartAttack,         // the attack with id Text
    BarrageView,         // keep no distance, aim the view, parry the barrage
    AimAtClawsOn,
    AimAtClawsOff,       // and the aim's change time is now
    CloseIn,             // keep 400 cm when the boss is farther than 440, else none
    SetWalkTarget,
    WalkTargetOff,
    AimCameraOff,
    Strike,              // press attack while the boss's health is above 4
    Finish,              // end the reel
    ShowTitle,           // the title card Text and its scene
    TitleMessage,        // the title message Text alone
    RequestHazard,       // the hazard named Text
};

struct FMorvekReelCue
{
    float DelaySeconds = 0.0f;
    EMorvekReelWait Wait = EMorvekReelWait::None;
    float WaitCm = 0.0f;           // with Within
    float LimitSeconds = 6.0f;
    EMorvekReelDo Do = EMorvekReelDo::Nothing;
    FString Text;
    float Value = 0.0f;            // with KeepDistance
};
