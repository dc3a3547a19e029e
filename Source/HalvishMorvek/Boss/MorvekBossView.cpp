// The boss's pose (body colour, weapon swings, fork), the per-frame part update that draws her
// warnings, rings, shell, time hold and glint, and the row's first-person camera effects.

#include "Boss/MorvekBoss.h"

#include "Boss/MorvekAttackShapes.h"
#include "Boss/MorvekAttackTarget.h"
#include "Boss/MorvekBossGiant.h"
#include "Boss/MorvekBossSprite.h"
#include "Effects/MorvekVfxField.h"
#include "Overlays/MorvekDreamShift.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Components/MinimalViewInfo.h"
#include "Framework/Controller.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
float Smooth(float X)
{
    return FMath::SmoothStep(0.0f, 1.0f, X);
}

// Blends alpha along with the colour. K is not clamped here, so the caller has to keep it within 0
// to 1.
FLinearColor LerpColour(const FLinearColor& A, const FLinearColor& B, float K)
{
    return FLinearColor(A.R + (B.R - A.R) * K, A.G + (B.G - A.G) * K, A.B + (B.B - A.B) * K, A.A + (B.A - A.A) * K);
}

// Only amounts above zero, or the shoulder flag, count as an effect. A row without one leaves the
// camera window shut even if it has camera times.
bool HasCameraEffect(const FAttackTiming& Row)
{
    return Row.CameraWiden > 0.0f || Row.CameraLowCm > 0.0f || Row.CameraTiltDegrees > 0.0f || Row.CameraShoulder;
}
}

// Rebuilds the swing from the clock alone, with no stored state. The last listed hit for this
// weapon whose telegraph has begun is the one shown, so a later hit's wind-up takes over from an
// earlier hit's strike or return. Hits with motion "None" never move the weapon, and with no hit
// chosen the pose is the rest pose.
FRotator AMorvekBoss::GetAxeSwingPose(const FString& Weapon, float Clock) const
{
    const FAttackHit* Chosen = nullptr;
    for (const FAttackHit& Hit : CurrentAttack.Hits)
        if (Str::EqualsIgnoreCase(Hit.Weapon, Weapon) && !Str::EqualsIgnoreCase(Hit.Motion, "None") && Clock >= Hit.TimeSeconds - Hit.TelegraphSeconds)
            Chosen = &Hit;
    if (!Chosen)
        return FRotator::ZeroRotator;
    // The left axe sweeps in yaw from -80 to 80, while the other weapons go from 80 to -80. A
    // sweep keeps its pitch at -75 throughout; the other motions lift to 50 and come down to -95
    // with no yaw.
    const float Side = Str::EqualsIgnoreCase(Weapon, "AxeLeft") ? 80.0f : -80.0f;
    const bool bSweep = Str::EqualsIgnoreCase(Chosen->Motion, "Sweep");
    const float WindPitch = bSweep ? -75.0f : 50.0f, WindYaw = bSweep ? -Side : 0.0f;
    const float StrikePitch = bSweep ? -75.0f : -95.0f, StrikeYaw = bSweep ? Side : 0.0f;
    const float T = Chosen->TimeSeconds;
    if (Clock < T)
    {
        // The wind-up is complete after 70% of the telegraph and is then held until the blow. With
        // a 1 second telegraph, K is 0.5 at 0.35 s and stays at 1 from 0.7 s on.
        const float K = FMath::Min(FMath::Clamp((Clock - (T - Chosen->TelegraphSeconds)) / FMath::Max(Chosen->TelegraphSeconds, 0.0001f), 0.0f, 1.0f) / 0.7f, 1.0f);
        return FRotator(K * WindPitch, K * WindYaw, 0.0);
    }
    // The floor of 0.05 s keeps the division below valid and gives a hit with no active time a
    // short visible strike.
    const float A = FMath::Max(Chosen->ActiveSeconds, 0.05f);
    if (Clock <= T + A)
    {
        const float K = (Clock - T) / A;
        // Pitch arrives in the first half of the strike while yaw takes all of it. A quarter of
        // the way through an overhead blow, pitch is 50 - 145 * 0.5 = -22.5; a sweep passes yaw 0
        // at the halfway point.
        return FRotator(WindPitch + (StrikePitch - WindPitch) * FMath::Min(2.0f * K, 1.0f), WindYaw + (StrikeYaw - WindYaw) * K, 0.0);
    }
    // Returns from the strike pose to rest in 0.35 s. The clamp keeps the weapon at rest after
    // that.
    const float K = FMath::Clamp((Clock - T - A) / 0.35f, 0.0f, 1.0f);
    return FRotator((1.0f - K) * StrikePitch, (1.0f - K) * StrikeYaw, 0.0);
}

// Runs the frame's visuals in a fixed order: body colour, weapon poses, fork, thrown meshes, then
// the warnings. The warning, ring, shell, hold and glint calls stand between the pool's BeginFrame
// and EndFrame, so a new draw call that uses the pool belongs there too.
void AMorvekBoss::UpdatePartVisuals()
{
    WarningShapesShown = 0;
    AMorvekPlayerCharacter* Player = FindPlayer();
    // 0.13 s stands in when there is no player or combat component, so the colour cue below still
    // has a window to work with.
    const float ParryWindow = Player && Player->Combat ? Player->Combat->PerfectParryWindowSeconds : 0.13f;

    if (UMaterialInstanceDynamic* Body = BodyMaterial)
    {
        const FLinearColor Base = bHarmless ? FLinearColor(0.15f, 0.45f, 0.2f, 1.0f) : FLinearColor(0.3f, 0.08f, 0.55f, 1.0f);
        FLinearColor Colour = Base;
        // The first matching case wins, so the order sets the priority: the shell shield hides the
        // hold colour, and the hold hides recovery, stagger and death. The hit colours come last.
        if (IsAttacking() && Str::EqualsIgnoreCase(CurrentAttack.Kind, "ShellShield"))
            Colour = FLinearColor(0.45f, 0.42f, 0.5f, 1.0f);
        else if (bHoldActive)
            Colour = FLinearColor(0.75f, 0.9f, 1.0f, 1.0f);
        else if (State == EBossState::Recovery)
            Colour = FLinearColor(Base.R * 0.6f, Base.G * 0.6f, Base.B * 0.6f, 0.6f);
        else if (State == EBossState::Staggered)
            Colour = FLinearColor(0.1f, 0.9f, 1.0f, 1.0f);
        else if (State == EBossState::Dead)
            Colour = FLinearColor(0.1f, 0.1f, 0.1f, 1.0f);
        else if (IsAttacking() && !CurrentAttack.Hits.empty())
        {
            // All hits are searched for a running strike before any telegraph is considered.
            // Otherwise an earlier entry still winding up could hide the red of a blow that is
            // landing now. Ring hits do not count, as they are not blows of the body.
            bool bStriking = false;
            for (size_t I = 0; I < CurrentAttack.Hits.size() && I < HitStates.size(); ++I)
            {
                const FAttackHit& Hit = CurrentAttack.Hits[I];
                if (!Str::EqualsIgnoreCase(Hit.Shape, "Ring") && HitStates[I].bStarted && AttackClock <= Hit.TimeSeconds + Hit.ActiveSeconds)
                    bStriking = true;
            }
            if (bStriking)
                Colour = FLinearColor(1.0f, 0.05f, 0.05f, 1.0f);
            else
                for (size_t I = 0; I < CurrentAttack.Hits.size() && I < HitStates.size(); ++I)
                {
                    const FAttackHit& Hit = CurrentAttack.Hits[I];
                    // The first listed hit that has begun its telegraph but not its strike decides
                    // the colour, and the break below keeps later ones from overwriting it.
                    if (Str::EqualsIgnoreCase(Hit.Shape, "Ring") || HitStates[I].bStarted || AttackClock < Hit.TimeSeconds - Hit.TelegraphSeconds)
                        continue;
                    // Share of the telegraph that has passed: for a hit at 2.0 s with a 0.8 s
                    // telegraph, a clock of 1.6 gives 0.5, halfway from the base colour to amber
                    // or red.
                    const float K = FMath::Clamp((AttackClock - (Hit.TimeSeconds - Hit.TelegraphSeconds)) / FMath::Max(Hit.TelegraphSeconds, 0.0001f), 0.0f, 1.0f);
                    Colour = LerpColour(Base, Hit.Parryable ? FLinearColor(1.0f, 0.7f, 0.05f, 1.0f) : FLinearColor(0.85f, 0.0f, 0.1f, 1.0f), K);
                    // White replaces the blend for the last moments of a parryable hit, using the
                    // player's own perfect parry window so that the cue matches the timing.
                    if (Hit.Parryable && Hit.TimeSeconds - AttackClock <= ParryWindow)
                        Colour = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
                    break;
                }
        }
        // Comes after the whole chain so the short hurt flash shows over every state colour.
        if (GetWorldTime() - LastHurtTime < 0.08f)
            Colour = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
        Body->SetVectorParameterValue("Color", Colour);
    }

    // In recovery the clock runs on from the end of the attack, so the return to rest in
    // GetAxeSwingPose can play out instead of being cut when the state changes.
    float PoseClock = 0.0f;
    bool bPose = false;
    if (IsAttacking())
        PoseClock = AttackClock, bPose = true;
    else if (State == EBossState::Recovery)
        PoseClock = GetAttackEndSeconds(CurrentAttack) + StateSeconds, bPose = true;
    struct FPivot
    {
        USceneComponent* Pivot;
        const char* Weapon;
    };
    // The names must match the Weapon text of the hits, because GetAxeSwingPose finds the swing by
    // them. A pivot that is not set is skipped.
    for (const FPivot& Pivot : {FPivot{AxeRightPivot, "AxeRight"}, FPivot{AxeLeftPivot, "AxeLeft"}, FPivot{ForkPivot, "Fork"}})
    {
        if (!Pivot.Pivot)
            continue;
        FRotator Pose = FRotator::ZeroRotator;
        if (bPose)
            Pose = GetAxeSwingPose(Pivot.Weapon, PoseClock);
        else if (State == EBossState::Staggered)
            Pose = FRotator(-60.0, 0.0, 0.0);
        else if (State == EBossState::Dead)
            Pose = FRotator(-95.0, 0.0, 0.0);
        Pivot.Pivot->SetRelativeRotation(Pose);
    }

    if (UStaticMeshComponent* Fork = ForkMesh)
    {
        bool bFork = false;
        if (IsAttacking() || State == EBossState::Recovery)
            for (const FAttackHit& Hit : CurrentAttack.Hits)
                bFork = bFork || Str::EqualsIgnoreCase(Hit.Weapon, "Fork");
        // The fork needs a fork hit in the current row and no giant on show. While the body is
        // hidden it also needs bForkSlotApplied. Visibility is then touched only when it changes,
        // and passed on to attached parts.
        bFork = bFork && !IsGiantShown() && (!bBodyHidden || bForkSlotApplied);
        if (Fork->GetVisibleFlag() != bFork)
            Fork->SetVisibility(bFork, true);
    }

    const UWorld* World = GetWorld();
    // Without a world the step is zero, so the thrown meshes get no time to advance.
    UpdateThrownMeshes(World ? World->GetDeltaSeconds() : 0.0f);

    for (AMorvekAttackTarget* Target : {GlintTarget.Get(), FractureTarget.Get(), SeamTarget.Get()})
        if (Target)
            Target->Brightness = TelegraphBrightness;
    UMorvekAttackShapes* Pool = Shapes;
    if (Pool)
    {
        Pool->Brightness = TelegraphBrightness;
        Pool->BeginFrame();
    }
    // Hit warnings and cue rings need a player. The time hold and ending rings below are called
    // even when Player is null, so they must go on accepting that.
    if (IsAttacking() && Player)
    {
        DrawHitWarnings();
        DrawCueRings(Player);
    }
    UpdateShellVisuals();
    DrawTimeHold(Player);
    DrawEndingRings(Player);
    DrawGlint();
    if (Pool)
        Pool->EndFrame();
}

// Draws one flash, two crossed streaks and a floor ring as quads for this frame, all pulsing on
// the same sine so they swell together. Without a ready effects field the target's own mesh parts
// are shown instead.
void AMorvekBoss::DrawGlint()
{
    AMorvekAttackTarget* Target = GlintTarget;
    if (!Target)
        return;
    AMorvekVfxField* Field = GetReadyVfxField();
    // The field draws the glint brighter than the target's own mesh could: the mesh stays hidden.
    if (Target->bShowParts != (Field == nullptr))
        Target->SetPartsShown(Field == nullptr);
    // Checked after the mesh parts have been switched, so their visibility follows the field even
    // while the target is inactive.
    if (!Field || !Target->bActive)
        return;
    const FVector At = Target->GetActorLocation();
    // Swings between -1 and 1 about 1.4 times a second. From it the streak scale H runs from 0.82
    // to 1.10 and the streak alpha from 0.17 to 0.85.
    const float A = std::sin(9.0f * GetWorldTime());
    const float H = 0.96f + 0.14f * A;
    const FLinearColor Streak(0.66f, 1.584f, 1.826f, 0.51f + 0.34f * A);

    FMorvekVfxParticle Flash;
    Flash.Location = At;
    Flash.Shape = EMorvekVfxShape::Dot;
    Flash.StartSize = Flash.EndSize = FVector2D(70.0 * (0.98 + 0.12 * A), 70.0 * (0.98 + 0.12 * A));
    Flash.StartColor = Flash.EndColor = FLinearColor(2.4f, 2.4f, 2.4f, 0.9f);
    Flash.HaloShare = 0.5f;
    Field->AddFrameQuad(Flash);

    // One streak stands upright and the shorter one lies level at 45 degrees between X and Y;
    // 0.7071 on both axes keeps that direction at unit length.
    for (const auto& [Axis, Length] : {std::pair{FVector(0.0, 0.0, 1.0), 230.0}, std::pair{FVector(0.7071, 0.7071, 0.0), 170.0}})
    {
        FMorvekVfxParticle Q;
        Q.Location = At;
        Q.Shape = EMorvekVfxShape::Spark;
        Q.Facing = EMorvekVfxFacing::Axis;
        Q.Axis = Axis;
        Q.StartSize = Q.EndSize = FVector2D(Length * H, 16.0 * H);
        Q.StartColor = Q.EndColor = Streak;
        Q.HaloShare = 0.4f;
        Field->AddFrameQuad(Q);
    }

    FMorvekVfxParticle Ring;
    // Placed by the boss's feet rather than the target's height, and raised by 3 so it does not
    // lie in the same plane as the floor.
    Ring.Location = FVector(At.X, At.Y, GetFeetZ() + 3.0);
    Ring.Shape = EMorvekVfxShape::Ring;
    Ring.Facing = EMorvekVfxFacing::Ground;
    Ring.StartSize = Ring.EndSize = FVector2D(150.0 * (1.02 + 0.08 * A), 150.0 * (1.02 + 0.08 * A));
    Ring.StartColor = Ring.EndColor = FLinearColor(0.66f, 1.584f, 1.826f, 0.7f);
    Ring.Softness = 0.1f;
    Ring.HaloShare = 0.6f;
    Field->AddFrameQuad(Ring);
}

// Advances the blend first, then hands back an old player's view, binds or unbinds the override,
// and last settles third or first person. ApplyViewOverride later reads the blend set here. It has
// to run every frame, outside attacks too, because the fade-out and the restoring of the player's
// settings happen here.
void AMorvekBoss::UpdateAttackCamera(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    URealityComponent* Reality = Player ? Player->Reality.Get() : nullptr;
    // The window includes its start time and excludes its end time, and closes at once when the
    // attack ends.
    const bool bOpen = Reality && IsAttacking() && HasCameraEffect(CurrentAttack) && CurrentAttack.CameraFromSeconds <= AttackClock &&
                       AttackClock < CurrentAttack.CameraToSeconds;
    // Moves 2.2 per second either way, so a full fade takes about 0.45 s, and a window that closes
    // early fades back from wherever the blend had got to.
    CameraBlend = FMath::Clamp(CameraBlend + (bOpen ? 1.0f : -1.0f) * 2.2f * DeltaSeconds, 0.0f, 1.0f);
    if (!bOpen)
        ShoulderWeight = 0.0f;

    // A new player (or none) gets back what the old one lent us.
    if (ViewPlayer.Get() != Player && ViewPlayer.IsValid())
        ReleaseView();
    // Without a reality component there is no view to drive; the blend above has still been moved
    // on.
    if (!Reality)
        return;
    ViewPlayer = Player;

    // Takes the override slot only when it is free, so another owner's binding is not replaced.
    // The test repeats each frame while the blend is above zero. Unbinding waits for zero, so the
    // effect fades out rather than snapping off.
    if (CameraBlend > 0.0f && !bViewOverrideBound && !Reality->ViewOverride.IsBound())
    {
        Reality->ViewOverride.BindUObject(this, &AMorvekBoss::ApplyViewOverride);
        bViewOverrideBound = true;
    }
    else if (CameraBlend <= 0.0f && bViewOverrideBound)
    {
        // Someone else may have bound the slot since, so it is cleared only if it still points at
        // this boss.
        if (Reality->ViewOverride.IsBoundToObject(this))
            Reality->ViewOverride.Unbind();
        bViewOverrideBound = false;
    }

    const bool bSteady3D = Reality->Mode == ERealityMode::FirstPerson3D && !Reality->bShifting;
    if (bOpen && bSteady3D && !bThirdPersonForced)
    {
        // If first person is already forced, the saved value holds the player's own choice.
        // Reading bThirdPerson now would save the forced value and lose that choice.
        if (!bFirstPersonForced)
            bSavedThirdPerson = Reality->bThirdPerson;
        bFirstPersonForced = false;
        bThirdPersonForced = true;
        Reality->bThirdPerson = true;
    }
    else if (!bOpen && bThirdPersonForced)
    {
        bThirdPersonForced = false;
        Reality->bThirdPerson = bSavedThirdPerson;
    }

    // Third person has priority: while it is forced this is false. Once its window closes, the
    // block above has already restored the player's choice, so first person can save it again in
    // the same frame.
    const bool bWantsFirst = IsAttacking() && Str::EqualsIgnoreCase(CurrentAttack.Camera, "FirstPerson") &&
                             Reality->Mode == ERealityMode::FirstPerson3D && !bThirdPersonForced;
    if (bWantsFirst && !bFirstPersonForced)
    {
        bSavedThirdPerson = Reality->bThirdPerson;
        bFirstPersonForced = true;
        Reality->bThirdPerson = false;
    }
    else if (!bWantsFirst && bFirstPersonForced)
    {
        bFirstPersonForced = false;
        Reality->bThirdPerson = bSavedThirdPerson;
    }

    if (bOpen && bThirdPersonForced && CurrentAttack.CameraShoulder)
        if (AController* Controller = Player->GetController())
        {
            const FVector Flat = GetActorLocation() - Player->GetActorLocation();
            // Directly above or below the boss there is no flat direction, and atan2 of two zeros
            // would turn the view to yaw 0 for no reason.
            if (Flat.Size2D() > 0.0001)
            {
                // Yaw points from the player to the boss: a boss straight along +Y gives 90. The
                // controller itself is turned, gradually, so the player's aim follows the camera.
                const FRotator Goal(8.0, FMath::RadiansToDegrees(std::atan2(Flat.Y, Flat.X)), 0.0);
                Controller->SetControlRotation(FMath::RInterpTo(Controller->GetControlRotation(), Goal, DeltaSeconds, 9.0f));
            }
        }
}

// Splits one eased weight between two looks by the shift blend D: W drives the widen, lower and
// tilt amounts, and O the shoulder camera. With B = 0.8 and D = 0.25, W is 0.6 and O is 0.2, so a
// shift in progress crossfades them.
void AMorvekBoss::ApplyViewOverride(FVector& Location, FRotator& Rotation, float& FOV)
{
    const AMorvekPlayerCharacter* Player = ViewPlayer.Get();
    const URealityComponent* Reality = Player ? Player->Reality.Get() : nullptr;
    const float B = Smooth(FMath::Max(CameraBlend, ShoulderWeight));
    const float D = Reality ? Reality->GetShiftBlend() : 0.0f;
    const float W = (1.0f - D) * B;
    // CameraWiden is a share of the current angle: 0.2 at W = 0.5 multiplies the field of view by
    // 1.1.
    FOV *= 1.0f + W * CurrentAttack.CameraWiden;
    Location.Z -= W * CurrentAttack.CameraLowCm;
    Rotation.Pitch += W * CurrentAttack.CameraTiltDegrees;

    const float O = B * D;
    if (!CurrentAttack.CameraShoulder || !Player || O <= 0.0f)
        return;
    FVector Dir = GetActorLocation() - Player->GetActorLocation();
    Dir.Z = 0.0;
    // When the boss has no flat distance from the player, the player's facing replaces a direction
    // that could not be normalised.
    Dir = Dir.Size() > 0.0001 ? Dir.GetSafeNormal() : Player->GetActorForwardVector();
    const UCapsuleComponent* PlayerCapsule = Player->GetCapsuleComponent();
    const double Half = PlayerCapsule ? PlayerCapsule->GetScaledCapsuleHalfHeight() : 90.0;
    const double Feet = Player->GetActorLocation().Z - Half;
    // Behind the player as seen from the boss, then to the side: (-Y, X) is Dir turned a quarter
    // turn about up, so (1, 0) gives (0, 1). Height is set afterwards from the feet, so it does
    // not depend on the capsule's size.
    FVector Camera = Player->GetActorLocation() - Dir * ShoulderBackCm + FVector(-Dir.Y, Dir.X, 0.0) * ShoulderSideCm;
    Camera.Z = Feet + ShoulderHeightCm;
    // The giant towers far over the boss's spot: aiming between the player's head and her chest
    // keeps both in the view while the blow falls, where a point high over the boss looks at the ceiling.
    FVector Look(GetActorLocation().X, GetActorLocation().Y, Feet + ShoulderLookHeightCm);
    if (Giant && Giant->IsShown())
    {
        const FVector Head(Player->GetActorLocation().X, Player->GetActorLocation().Y, Feet + 2.0 * Half);
        Look = FMath::Lerp(Head, Giant->GetSpineLocation(), double(ShoulderGiantShare));
    }
    Location = FMath::Lerp(Location, Camera, double(O));
    // Blending as quaternions takes the short way round; blending the angles could spin the view
    // when yaw crosses 180.
    const FQuat Goal = (Look - Camera).Rotation().Quaternion();
    Rotation = FQuat::Slerp(Rotation.Quaternion(), Goal, O).Rotator();
    FOV = FOV + (ShoulderFOV - FOV) * O;
}

// Undoes what UpdateAttackCamera changed on the remembered player, then forgets that player. The
// flags and blend are reset even if the player no longer exists, so the next one starts from zero.
void AMorvekBoss::ReleaseView()
{
    AMorvekPlayerCharacter* Player = ViewPlayer.Get();
    URealityComponent* Reality = Player ? Player->Reality.Get() : nullptr;
    if (Reality)
    {
        if (bViewOverrideBound && Reality->ViewOverride.IsBoundToObject(this))
            Reality->ViewOverride.Unbind();
        // One saved value is enough for both flags, since third and first person are never forced
        // together.
        if (bThirdPersonForced || bFirstPersonForced)
            Reality->bThirdPerson = bSavedThirdPerson;
    }
    bViewOverrideBound = bThirdPersonForced = bFirstPersonForced = false;
    CameraBlend = 0.0f;
    ViewPlayer = nullptr;
}

void AMorvekBoss::PlayDreamShift()
{
    EmitFightEvent(TEXT("DreamShift"));
    UMorvekDreamShift::PlayShiftWithCrack(this, 1.0f);
}

// ---- Animation timeline ----

bool AMorvekBoss::GetAnimTimeline(FMorvekBossAnimTimeline& Out, bool bWholeAttack) const
{
    // Outside these three states nothing is written to Out, so the caller must check the result
    // before reading it.
    if (State != EBossState::Windup && State != EBossState::Active && State != EBossState::Recovery)
        return false;
    const FAttackTiming& Row = CurrentAttack;
    const bool bShieldRow = Str::EqualsIgnoreCase(Row.Kind, "ShellShield") || Str::EqualsIgnoreCase(Row.Kind, "Hazard");
    // Shield and hazard rows are timed by their wind-up alone; the other rows run to
    // AttackEndSeconds.
    const float End = bShieldRow ? Row.WindupSeconds : AttackEndSeconds;
    // This first value is the one for recovery. During the attack the clock is used, capped at
    // End, and a shield row's active phase holds at End however long it lasts. With a wind-up of
    // 1.5 s, T stays at 1.5 and reads 1.9 after 0.4 s of recovery.
    float T = End + StateSeconds;
    if (State == EBossState::Windup || (State == EBossState::Active && !bShieldRow))
        T = std::min(AttackClock, End);
    else if (State == EBossState::Active)
        T = End;

    Out.AttackId = Row.AttackID;
    float S = 0.0f;
    float E = End + Row.RecoverySeconds;
    size_t HitBegin = 0;
    size_t HitEnd = Row.Hits.size();
    // Narrows the timeline to the segment now playing, the last one whose start has been reached.
    // This relies on the segments being listed in time order. With starts 0, 1.2 and 2.5 and T =
    // 1.4, the second is chosen and runs from 1.2 to 2.5; the last segment keeps the end that
    // includes recovery.
    if (!bWholeAttack && !Row.Segments.empty())
    {
        size_t Index = 0;
        for (size_t I = 1; I < Row.Segments.size(); ++I)
            if (Row.Segments[I].StartSeconds <= T)
                Index = I;
        const FAttackSegment& Segment = Row.Segments[Index];
        Out.AttackId = Segment.AttackID;
        S = Segment.StartSeconds;
        if (Index + 1 < Row.Segments.size())
            E = Row.Segments[Index + 1].StartSeconds;
        // Both ends are clamped to the hit list, so a bad range cannot read outside it: first hit
        // 4 with count 3 in a row of 6 gives hits 4 and 5.
        HitBegin = size_t(std::clamp(Segment.FirstHit, 0, int32(Row.Hits.size())));
        HitEnd = size_t(std::clamp(Segment.FirstHit + std::max(Segment.HitCount, 0), int32(HitBegin), int32(Row.Hits.size())));
    }
    Out.TimeSeconds = T - S;
    // Kept above zero so that a reader can divide the time by the length.
    Out.LengthSeconds = std::max(E - S, 0.0001f);
    Out.HitTimes.clear();
    Out.TelegraphStartSeconds = 0.0f;
    Out.TelegraphProgress = 0.0f;
    Out.bOverhead = false;

    if (bShieldRow)
    {
        // The one mark of such a row is the end of its wind-up. Progress climbs to it and stays at
        // 1 while the row is active or the shield is still up.
        Out.HitTimes.push_back(Row.WindupSeconds);
        if (State == EBossState::Windup)
            Out.TelegraphProgress = std::clamp(AttackClock / std::max(Row.WindupSeconds, 0.0001f), 0.0f, 1.0f);
        else if (bShieldUp || State == EBossState::Active)
            Out.TelegraphProgress = 1.0f;
        Out.bOverhead = Str::EqualsIgnoreCase(Row.Kind, "Hazard");
        return true;
    }
    // Feints and hits without motion are left out, so no strike is timed to them. Times are
    // counted from the segment's start.
    for (size_t I = HitBegin; I < HitEnd; ++I)
        if (!Str::EqualsIgnoreCase(Row.Hits[I].Motion, "None") && !Row.Hits[I].Feint)
            Out.HitTimes.push_back(Row.Hits[I].TimeSeconds - S);
    if (Row.ReflectionLeadSeconds > 0.0f && !Row.Hits.empty() && S <= 0.0f)
        Out.TelegraphStartSeconds = Row.Hits[0].TimeSeconds - Row.Hits[0].TelegraphSeconds;
    // Goes through the whole row, not just the segment, so a telegraph that begins before its own
    // segment still shows. The first hit that is winding up supplies both the progress and the
    // overhead flag.
    if (State != EBossState::Recovery)
        for (size_t I = 0; I < Row.Hits.size(); ++I)
        {
            const FAttackHit& Hit = Row.Hits[I];
            if (I >= HitStates.size() || HitStates[I].bStarted || Hit.TimeSeconds - Hit.TelegraphSeconds > AttackClock ||
                Str::EqualsIgnoreCase(Hit.Follow, "Umbrella"))
                continue;
            Out.TelegraphProgress =
                std::clamp((AttackClock - (Hit.TimeSeconds - Hit.TelegraphSeconds)) / std::max(Hit.TelegraphSeconds, 0.0001f), 0.0f, 1.0f);
            Out.bOverhead = Str::EqualsIgnoreCase(Hit.Motion, "Overhead");
            break;
        }
    return true;
}

// ---- The snap cut's line ----

void AMorvekBoss::MeasureCutLine(AMorvekPlayerCharacter* Player)
{
    const APlayerController* Controller = Player ? Cast<APlayerController>(Player->GetController()) : nullptr;
    const APlayerCameraManager* Manager = Controller ? Controller->GetPlayerCameraManager() : nullptr;
    if (!Manager || !FMorvekGameViewport::Exists())
        return;
    const FMinimalViewInfo& View = Manager->GetCameraCachePOV();
    FVector Axe, Hand;
    FVector2D AxeShares, HandShares;
    const UMorvekBossSprite* Sprite = Cast<UMorvekBossSprite>(FindComponentByClass(UMorvekBossSprite::StaticClass()));
    // All three steps must succeed before the members are written, so the line never mixes a new
    // start with an old end.
    if (Sprite && Sprite->GetWeaponSegment(Axe, Hand) && FMorvekGameViewport::ProjectToShares(View, Axe, AxeShares) &&
        FMorvekGameViewport::ProjectToShares(View, Hand, HandShares))
    {
        CutLineStart = AxeShares;
        CutLineEnd = HandShares;
        bCutLineStart = bCutLineEnd = true;
        return;
    }
    // The fallback runs only while no start is known, and it finds a start point only; the end is
    // left as it was.
    if (bCutLineStart || !PhantomAxeMesh)
        return;
    std::vector<UStaticMeshComponent*> Meshes;
    GetComponents(Meshes);
    double Highest = -1e30;
    for (const UStaticMeshComponent* Mesh : Meshes)
    {
        if (!Mesh || Mesh->GetStaticMesh() != PhantomAxeMesh.Get() || !Mesh->IsVisible())
            continue;
        FVector Min, Max;
        Mesh->GetLocalBounds(Min, Max);
        // Uses the middle of the mesh's bounds, because its origin need not lie at its centre.
        const FVector Centre = Mesh->GetComponentTransform().TransformPosition((Min + Max) * 0.5);
        FVector2D Shares;
        // Height is recorded only when the projection works, so an axe that cannot be projected
        // does not block a lower one that can.
        if (Centre.Z > Highest && FMorvekGameViewport::ProjectToShares(View, Centre, Shares))
        {
            Highest = Centre.Z;
            CutLineStart = Shares;
            bCutLineStart = true;
        }
    }
}
