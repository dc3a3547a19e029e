// AMorvekPlayerCharacter's sword look: the first-person sword's pose (rest, guard, deflect kick,
// super raise, four swing arcs) eased toward each frame's target, its walk bob and landing dip,
// and the placeholder figure's sword tilt and colour. Nothing here changes play.

#include "Player/MorvekPlayerCharacter.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/SceneComponent.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekSuperMove.h"
#include "Player/RealityComponent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Works out where the first-person sword should be each frame and eases it there, then tilts and
// colours the placeholder figure's sword. UpdateSwordVisuals gets a target pose and an easing rate
// from GetFirstPersonSwordPose, moves its stored pose toward that target, refreshes the bob and
// writes the sum to the pivot. Combat, super and movement state are only read here. What persists
// between frames is the eased pose, the arc picked for the current swing, and the stride and
// landing state of the bob.
float SmoothStep01(float X)
{
    if (X < 0.0f)
        return 0.0f;
    if (X >= 1.0f)
        return 1.0f;
    return X * X * (3.0f - 2.0f * X);
}

// A quaternion of almost no length has no direction to normalise, so the identity stands in for
// it.
FQuat SafeNormal(const FQuat& Q)
{
    return Q.SizeSquared() > 1e-12 ? Q.GetNormalized() : FQuat::Identity;
}

// Takes the location as X, Y, Z, then pitch, yaw and roll in degrees.
FMorvekSwordPose Pose(double X, double Y, double Z, double P, double Yw, double R)
{
    return FMorvekSwordPose{FVector(X, Y, Z), FRotator(P, Yw, R)};
}
}

MORVEK_IMPLEMENT_STRUCT(FMorvekSwordPose)
{
    MORVEK_PROPERTY(Location);
    MORVEK_PROPERTY(Rotation);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekSwordArc)
{
    MORVEK_PROPERTY(Wind);
    MORVEK_PROPERTY(Hit);
    MORVEK_PROPERTY(End);
}

// Alpha is held to 0..1, so callers cannot overshoot either pose. Rotation is blended as
// quaternions, not angle by angle.
FMorvekSwordPose FMorvekSwordPose::Lerp(const FMorvekSwordPose& A, const FMorvekSwordPose& B, float Alpha)
{
    const double T = std::clamp(Alpha, 0.0f, 1.0f);
    FMorvekSwordPose Out;
    Out.Location = A.Location + (B.Location - A.Location) * T;
    Out.Rotation = SafeNormal(FQuat::Slerp(FQuat(A.Rotation), FQuat(B.Rotation), T)).Rotator();
    return Out;
}

// Each row is wind, hit and end. The last row serves airborne swings and the super; the rows
// before it are picked by combo index.
std::vector<FMorvekSwordArc> AMorvekPlayerCharacter::DefaultFirstPersonArcs()
{
    return {
        {Pose(48, 30, -16, 62, 0, 28), Pose(62, 12, -22, -38, 0, -8), Pose(58, 0, -36, -108, 0, -30)},
        {Pose(52, -2, -38, -118, 0, -38), Pose(62, 12, -24, -48, 0, -4), Pose(52, 30, -12, 38, 0, 34)},
        {Pose(52, 20, -40, -122, 0, 12), Pose(64, 14, -24, -34, 0, 2), Pose(46, 14, -6, 78, 0, -4)},
        {Pose(48, 18, -10, 78, 0, 6), Pose(62, 12, -24, -42, 0, 0), Pose(56, 10, -42, -128, 0, -6)},
    };
}

// The first match wins: super, swing, fresh perfect deflect, guard, then rest. With no arcs set,
// the super and swing branches are skipped. It also remembers which arc the current swing uses, so
// it is not a pure query.
FMorvekSwordPose AMorvekPlayerCharacter::GetFirstPersonSwordPose(float& OutRate)
{
    OutRate = 16.0f;
    const bool bArcs = !FirstPersonArcs.empty();
    const UMorvekSuperMove* Super = SuperMove.Get();
    if (Super && Super->SuperPhase != ESuperPhase::None && bArcs)
    {
        const FMorvekSwordArc& Last = FirstPersonArcs.back();
        const float D = Super->GetPhaseProgress();
        OutRate = 40.0f;
        switch (Super->SuperPhase)
        {
        case ESuperPhase::Raise:
        {
            // The raise is complete at 40% of the phase and slows as it arrives: D = 0.2 gives T =
            // 0.5 and a blend of 0.75.
            const float T = std::clamp(2.5f * D, 0.0f, 1.0f);
            return FMorvekSwordPose::Lerp(FirstPersonRest, FirstPersonSuperRaise, 1.0f - (1.0f - T) * (1.0f - T));
        }
        case ESuperPhase::Strike:
            OutRate = 70.0f;
            // The first half goes from the raise to the hit, the second from the hit to the end.
            // Both halves meet at Last.Hit when D is 0.5.
            return D < 0.5f ? FMorvekSwordPose::Lerp(FirstPersonSuperRaise, Last.Hit, 2.0f * D)
                            : FMorvekSwordPose::Lerp(Last.Hit, Last.End, 2.0f * D - 1.0f);
        default:
            // Holds the end pose for the first 35% of the phase, then eases back to rest; D =
            // 0.675 is halfway.
            return D >= 0.35f ? FMorvekSwordPose::Lerp(Last.End, FirstPersonRest, SmoothStep01((D - 0.35f) / 0.65f)) : Last.End;
        }
    }
    const UCombatComponent* C = Combat.Get();
    if (C && C->SwordState != ESwordState::Idle && bArcs)
    {
        const int32 Count = int32(FirstPersonArcs.size());
        // The arc is chosen once per swing, so landing or leaving the ground partway through does
        // not switch it.
        if (C->SwingCount != LastSwingSerial)
        {
            LastSwingSerial = C->SwingCount;
            const UCharacterMovementComponent* Move = GetCharacterMovement();
            // With four arcs, a grounded combo index of 5 is capped to 2 and an airborne swing
            // takes 3. With a single arc, Count - 2 is -1, which the next line raises to 0.
            const int32 Arc = Move && Move->IsMovingOnGround() ? std::min(C->ComboIndex, Count - 2) : Count - 1;
            CurrentArcIndex = std::max(std::min(Arc, Count - 1), 0);
        }
        // Clamped again because the arc list may have changed size since the index was stored.
        const FMorvekSwordArc& A = FirstPersonArcs[size_t(std::clamp(CurrentArcIndex, 0, Count - 1))];
        const float G = C->GetPhaseProgress();
        OutRate = 60.0f;
        switch (C->SwordState)
        {
        case ESwordState::Startup: return FMorvekSwordPose::Lerp(FirstPersonRest, A.Wind, 1.0f - (1.0f - G) * (1.0f - G));
        case ESwordState::Active: return G < 0.5f ? FMorvekSwordPose::Lerp(A.Wind, A.Hit, 2.0f * G) : FMorvekSwordPose::Lerp(A.Hit, A.End, 2.0f * G - 1.0f);
        default:
            OutRate = 30.0f;
            return G >= 0.3f ? FMorvekSwordPose::Lerp(A.End, FirstPersonRest, SmoothStep01((G - 0.3f) / 0.7f)) : A.End;
        }
    }
    if (C)
    {
        const float Now = float(GetWorldTime());
        const float Since = Now - C->LastOutcomeTime;
        if (C->LastOutcome == EDefenseOutcome::Perfect && Since >= 0.0f && Since < 0.25f)
        {
            OutRate = 70.0f;
            // The kick fades from full to nothing over 0.25 s, fastest at first: after 0.125 s, K
            // is 0.25.
            const double K = (1.0 - 4.0 * Since) * (1.0 - 4.0 * Since);
            FMorvekSwordPose Out = FirstPersonGuard;
            Out.Location += FirstPersonDeflectKick.Location * K;
            Out.Rotation = FRotator(Out.Rotation.Pitch + FirstPersonDeflectKick.Rotation.Pitch * K,
                                    Out.Rotation.Yaw + FirstPersonDeflectKick.Rotation.Yaw * K,
                                    Out.Rotation.Roll + FirstPersonDeflectKick.Rotation.Roll * K);
            return Out;
        }
        const float SincePress = C->GetTimeSinceParryPress();
        // A quick tap still shows the guard for a quarter second after the press, even if already
        // released.
        if (C->bParryHeld || (SincePress >= 0.0f && SincePress < 0.25f))
        {
            OutRate = 45.0f;
            return FirstPersonGuard;
        }
    }
    return FirstPersonRest;
}

void AMorvekPlayerCharacter::UpdateSwordVisuals(float DeltaSeconds)
{
    float Rate = 16.0f;
    const FMorvekSwordPose Target = GetFirstPersonSwordPose(Rate);
    const FQuat TargetRotation(Target.Rotation);
    if (bFirstPersonSwordPlaced)
    {
        // Exponential easing makes the result independent of frame rate: for a fixed target, two
        // half frames land where one full frame does. At rate 16, a 1/60 s frame covers about 23%
        // of the gap.
        const double A = 1.0 - std::exp(-double(std::max(DeltaSeconds, 0.0f)) * Rate);
        FirstPersonSwordLocation += (Target.Location - FirstPersonSwordLocation) * A;
        FirstPersonSwordRotation = SafeNormal(FQuat::Slerp(FirstPersonSwordRotation, TargetRotation, A));
    }
    else
    {
        // There is no earlier pose to ease from on the first call, so the sword snaps to its
        // target.
        FirstPersonSwordLocation = Target.Location;
        FirstPersonSwordRotation = TargetRotation;
        bFirstPersonSwordPlaced = true;
    }
    UpdateFirstPersonBob(DeltaSeconds);
    if (FirstPersonSwordPivot)
    {
        // The bob is added only on output. Stored in the eased pose, it would feed into the next
        // frame's easing.
        FirstPersonSwordPivot->SetRelativeLocation(FirstPersonSwordLocation + BobOffset);
        FirstPersonSwordPivot->SetRelativeRotation((BobRotation * FirstPersonSwordRotation).Rotator());
    }

    // The placeholder figure's sword.
    float Tilt = 20.0f;
    FLinearColor Colour(0.9f, 0.88f, 0.8f, 1.0f);
    if (const UCombatComponent* C = Combat.Get())
    {
        const float P = C->GetPhaseProgress();
        switch (C->SwordState)
        {
        // The tilts join up across phases: 20 to 60 in startup, 60 to -100 while active, -100 back
        // to 20 in recovery.
        case ESwordState::Startup: Tilt = 20.0f + 40.0f * P; break;
        case ESwordState::Active:
            Tilt = 60.0f - 160.0f * P;
            Colour = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
            break;
        case ESwordState::Recovery: Tilt = 120.0f * P - 100.0f; break;
        case ESwordState::Idle:
        {
            const float SincePress = C->GetTimeSinceParryPress();
            if (C->bParryHeld || SincePress < 0.25f)
            {
                Tilt = -10.0f;
                // Bright cyan lasts as long as the perfect parry window; a guard held past it
                // turns darker blue.
                Colour = SincePress <= C->PerfectParryWindowSeconds ? FLinearColor(0.2f, 1.0f, 1.0f, 1.0f) : FLinearColor(0.1f, 0.35f, 0.9f, 1.0f);
            }
            break;
        }
        }
    }
    if (SwordPivot)
        SwordPivot->SetRelativeRotation(FRotator(Tilt, 0.0, 0.0));
    for (UMaterialInstanceDynamic* Material : {SwordMaterial.Get(), FirstPersonSwordMaterial.Get()})
        if (Material)
            Material->SetVectorParameterValue("Color", Colour);
}

void AMorvekPlayerCharacter::UpdateFirstPersonBob(float DeltaSeconds)
{
    const float Dt = std::max(DeltaSeconds, 0.0f);
    const float Now = float(GetWorldTime());
    const UCharacterMovementComponent* Move = GetCharacterMovement();
    const FVector V = Move ? Move->Velocity : FVector::ZeroVector;
    const bool bOnGround = Move && Move->IsMovingOnGround();
    const float Speed = float(FVector(V.X, V.Y, 0.0).Size());
    const bool bFirstPerson = Reality && Reality->Mode == ERealityMode::FirstPerson3D && !Reality->bShifting;
    const bool bWalking = bOnGround && !bDashing && Speed > BobMinSpeed;

    // Slow walking still bobs visibly: 120 of a 600 maximum is 0.2, raised to 0.4. The inner
    // maximum avoids dividing by zero.
    const float Target = bFirstPerson && bWalking ? std::clamp(Speed / std::max(Move ? Move->MaxWalkSpeed : 1.0f, 1.0f), 0.4f, 1.0f) : 0.0f;
    BobWeight += (Target - BobWeight) * (1.0f - std::exp(-Dt * BobBlendRate));
    const float Stride = std::max(BobStrideCm, 1.0f);
    if (bWalking)
    {
        // The stride advances with ground covered, not time, so the bob keeps pace with speed.
        BobDistance += Speed * Dt;
        if (BobDistance >= Stride)
        {
            BobDistance = 0.0f;
            BobStep = (BobStep + 1) % 2;
        }
    }
    else if (BobWeight < 0.01f)
        BobDistance = 0.78f * Stride;
    // BobStep alternates 0 and 1, so the phase runs over two strides: C1 sways once across both,
    // C2 dips once in each. Standing still resets the distance only once the weight is below 0.01,
    // when the jump cannot be seen.
    const double Phase = BobDistance / Stride + BobStep;
    const double C2 = std::cos(2.0 * std::numbers::pi * Phase), C1 = std::cos(std::numbers::pi * Phase);

    if (bOnGround)
    {
        // Reads the air time and last fall speed before they are overwritten. Drops of 0.15 s or
        // less, such as small steps, cause no dip.
        if (!bWasOnGround && BobAirSeconds > 0.15f && bFirstPerson)
        {
            LandDipStart = Now;
            LandDipDepth = std::min(LastFallSpeed * LandDipPerFallSpeed, LandDipMaxCm);
        }
        BobAirSeconds = 0.0f;
    }
    else
    {
        BobAirSeconds += Dt;
        // Kept from the last airborne frame for use on landing; rising counts as 0.
        LastFallSpeed = std::max(float(-V.Z), 0.0f);
    }
    bWasOnGround = bOnGround;

    const float U = (Now - LandDipStart) / std::max(LandDipSeconds, 0.01f);
    // The curve peaks at full depth when U is 1, falls to about 74% at 2, and is negligible by the
    // cutoff at 10.
    const float Dip = U >= 0.0f && U < 10.0f ? -(U * std::exp(1.0f - U) * LandDipDepth) : 0.0f;
    // At phase 0 the sword is fully to one side and at its lowest; at 0.5 it is centred and at its
    // highest.
    BobOffset = FVector(0.0, C1 * BobWeight * BobSwayCm, (-0.5 - 0.5 * C2) * BobDipCm * BobWeight + Dip);
    BobRotation = FQuat(FRotator(0.8 * Dip, 0.0, -(C1 * BobWeight * BobRollDegrees)));
}
