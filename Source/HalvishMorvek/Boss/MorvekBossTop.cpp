// The umbrella top (thrown, roaming, bouncing off the arena's edge, caught), the current umbrella
// pose, and the thrown weapons' meshes.

#include "Boss/MorvekBoss.h"

#include "Meshes/MorvekVisualSlot.h"
#include "Meshes/MorvekVisuals.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Assets/StaticMesh.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <cmath>

namespace
{
// Eases in and out between 0 and 1: 0.25 gives about 0.16 and 0.5 gives 0.5.
float Smooth(float X)
{
    return FMath::SmoothStep(0.0f, 1.0f, X);
}

FVector Horizontal(const FVector& V)
{
    return FVector(V.X, V.Y, 0.0);
}

// Goes at most MaxStep towards To and never past it: with a step of 30, 0 moves to 30 on the way
// to 100, while 80 arrives at 100. The zero length test keeps the division from dividing by zero.
FVector StepToward(const FVector& From, const FVector& To, double MaxStep)
{
    const FVector Delta = To - From;
    const double Length = Delta.Size();
    return Length <= MaxStep || Length <= 0.0 ? To : From + Delta / Length * MaxStep;
}
}

FString AMorvekBoss::GetUmbrellaPoseName() const
{
    if (!IsAttacking())
        return FString();
    // A float pose overrides the attack's own keys.
    if (!FloatPoseName.empty())
        return FloatPoseName;
    FString Pose;
    // The last listed key whose time has come wins, so keys need to be listed in rising time. With
    // keys at 0, 0.5 and 1.2, a clock of 0.8 gives the second.
    for (const FAttackPoseKey& Key : CurrentAttack.Umbrella)
        if (Key.TimeSeconds <= AttackClock)
            Pose = Key.Pose;
    return Pose;
}

// Returns false and leaves the outputs untouched when no top is out. The lean grows with ground
// speed up to its full value: 450 of 900 cm/s with a lean of 20 gives 10 degrees.
bool AMorvekBoss::GetTopState(FVector& Location, FVector& Velocity, float& Open, float& SpinDegreesPerSec, float& LeanDegrees) const
{
    const FBossTopState& Top = TopState;
    if (Top.State == 0)
        return false;
    Location = Top.Location;
    Velocity = Top.Velocity;
    Open = Top.Open;
    SpinDegreesPerSec = Top.SpinShare * Top.Top.SpinDegreesPerSec;
    const double Speed = Horizontal(Top.Velocity).Size();
    LeanDegrees = float(FMath::Clamp(Speed / FMath::Max(double(Top.Top.SpeedCmPerSec), 1.0), 0.0, 1.0)) * Top.Top.LeanDegrees;
    return true;
}

// Winding up counts as 0. Roaming starts at 1, and each bounce and the turn for home add one, so
// after two bounces it is 3, then 4 on the way back. With no top, or a caught one, it is -1.
int32 AMorvekBoss::GetTopCrossing() const
{
    switch (TopState.State)
    {
    case 1: return 0;
    case 2:
    case 3: return TopState.Crossings;
    default: return -1;
    }
}

void AMorvekBoss::LaunchTop(AMorvekPlayerCharacter* Player)
{
    (void)Player;
    TopState = FBossTopState();
    // The top works from its own copy of the settings, so it does not depend on CurrentAttack
    // staying the same while it is out.
    TopState.Top = CurrentAttack.Top;
    TopState.State = 1;
    FVector Forward = Horizontal(GetActorForwardVector());
    // A forward vector that is almost vertical leaves no usable direction on the ground, so world
    // X stands in.
    Forward = Forward.Size() < 0.01 ? FVector(1, 0, 0) : Forward.GetSafeNormal();
    const FVector Ground = GetGroundLocation();
    TopState.Direction = Forward;
    TopState.Location = FVector(Ground.X + Forward.X * TopState.Top.LaunchCm, Ground.Y + Forward.Y * TopState.Top.LaunchCm, GetFeetZ());
    TopState.Brood = CurrentAttack.Brood;
    TopState.BroodThrown = 0;
    BroodCrabsThrown = 0;
}

// Steps the top through its states: 1 winds up at the launch point, 2 roams and bounces, 3 heads
// home, 4 is caught and closes, and then the whole state is reset to 0. Timer restarts at each
// change, so the times below count from the start of the current state.
void AMorvekBoss::UpdateTop(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    FBossTopState& Top = TopState;
    if (Top.State == 0)
        return;
    const FUmbrellaTop& Params = Top.Top;
    const bool b2D = IsSideView(Player);
    Top.Timer += DeltaSeconds;
    const double Feet = GetFeetZ();
    FVector Forward = Horizontal(GetActorForwardVector()).GetSafeNormal();
    const FVector Ground = GetGroundLocation();
    // Worked out afresh on each call from where the boss is now, so the top follows her during the
    // wind-up and returns to her current place.
    const FVector Launch(Ground.X + Forward.X * Params.LaunchCm, Ground.Y + Forward.Y * Params.LaunchCm, Feet);
    // Radius the top may roam. A MoveRadius of 1500 with a margin of 100 gives 1400; it never
    // falls below 200, and without a MoveRadius it is 1400.
    const double G = MoveRadius > 0.0f ? FMath::Max(double(MoveRadius) - Params.WallMarginCm, 200.0) : 1400.0;

    if (Top.State == 1)
    {
        const float U = FMath::Clamp(Top.Timer / FMath::Max(Params.WindUpSeconds, 0.0001f), 0.0f, 1.0f);
        Top.Location = Launch;
        // Opening is complete at 70% of the wind-up, while spinning starts at 25% and reaches full
        // speed at the end.
        Top.Open = U >= 0.7f ? 1.0f : Smooth(U / 0.7f);
        Top.SpinShare = U < 0.25f ? 0.0f : Smooth((U - 0.25f) / 0.75f);
        if (U >= 1.0f)
        {
            Top.State = 2;
            Top.Timer = 0.0f;
            Top.Crossings = 1;
            Top.Velocity = FVector::ZeroVector;
            Top.Open = Top.SpinShare = 1.0f;
            if (Player)
            {
                const FVector To = Player->GetActorLocation() - Launch;
                // In side view the top goes left or right only. When the player is within 1 cm in
                // X, the boss's facing decides.
                if (b2D)
                    Top.Direction = FVector(std::abs(To.X) > 1.0 ? (To.X > 0 ? 1.0 : -1.0) : (Forward.X >= 0 ? 1.0 : -1.0), 0.0, 0.0);
                else
                    Top.Direction = Horizontal(To).Size() > 0.0001 ? Horizontal(To).GetSafeNormal() : Forward;
            }
            else
                Top.Direction = Forward;
            FireCueAt(Params.GoCue, Top.Location);
        }
        return;
    }

    if (Top.State == 2 || Top.State == 3)
    {
        Top.Open = Top.SpinShare = 1.0f;
        if (b2D && Player)
        {
            // Draws the top into the player's depth at 8 per second, capped so that a long frame
            // does not overshoot.
            Top.Location.Y += (Player->GetActorLocation().Y - Top.Location.Y) * FMath::Min(8.0 * DeltaSeconds, 1.0);
            Top.Velocity.Y = 0.0;
            Top.Direction = FVector(Top.Direction.X >= 0.0 ? 1.0 : -1.0, 0.0, 0.0);
        }
        FVector Wanted;
        if (Top.State == 2)
        {
            const FVector Offset = Horizontal(Top.Location - MoveCenter);
            FVector N = b2D ? FVector(Offset.X >= 0 ? 1.0 : -1.0, 0.0, 0.0) : (Offset.Size() > 1.0 ? Offset.GetSafeNormal() : Top.Direction);
            // A bounce needs a heading that points outwards. Just after one, the velocity still
            // carries the top towards the edge, but Direction already points inwards, so it is not
            // counted twice.
            if (FVector::DotProduct(N, Top.Direction) > 0.0)
            {
                const double S = FVector::DotProduct(N, Top.Velocity);
                // Stopping distance, v squared over 2a. At 900 cm/s and 1800 cm/s2 it is 225, so
                // with a radius of 1400 the top turns at 1175 and has room to slow down before the
                // edge.
                const double Brake = S > 0.0 ? S * S / (2.0 * FMath::Max(Params.AccelCmPerSec2, 1.0f)) : 0.0;
                // In side view the edge is where the player's depth line cuts the circle: radius
                // 1400 at depth 840 leaves 1120 to either side. The floor of 40000 keeps that at
                // 200 or more.
                const bool bBounce = b2D ? std::sqrt(FMath::Max(G * G - Offset.Y * Offset.Y, 40000.0)) <= Brake + std::abs(Offset.X)
                                         : G <= Brake + Offset.Size();
                if (bBounce)
                {
                    // Mirrors the heading at the edge: (0.6, 0.8) against a normal of (1, 0)
                    // becomes (-0.6, 0.8).
                    FVector Reflected = Top.Direction - N * (2.0 * FVector::DotProduct(N, Top.Direction));
                    if (!b2D && Params.AimBias > 0.0f && Player)
                    {
                        const FVector ToPlayer = Horizontal(Player->GetActorLocation() - Top.Location).GetSafeNormal();
                        const FVector Blend = FMath::Lerp(Reflected, ToPlayer, double(FMath::Clamp(Params.AimBias, 0.0f, 1.0f))).GetSafeNormal();
                        // The bend towards the player is taken only if it still leads clearly
                        // inwards; otherwise the top could skim along the edge.
                        if (FVector::DotProduct(Blend, N) < -0.15)
                            Reflected = Blend;
                    }
                    Top.Direction = Reflected.Size() > 0.0001 ? Reflected.GetSafeNormal() : -N;
                    ++Top.Crossings;
                    ++Top.Bounces;
                    FireCueAt(Params.BounceCue, Top.Location);
                }
            }
            Wanted = Top.Direction * Params.SpeedCmPerSec;
            // A loop rather than a single test, so a long frame catches up. With the first crab
            // due at 0.5 and one every 0.4 s, a frame that ends at 1.0 with none thrown owes two.
            while (Top.BroodThrown < Top.Brood.Count && Top.Timer >= Top.Brood.FirstSeconds + Top.BroodThrown * Top.Brood.EverySeconds)
                SpawnBroodCrab(false);
            if (Top.Timer >= Params.TravelSeconds)
            {
                ++Top.Crossings;
                Top.State = 3;
                Top.Timer = 0.0f;
            }
        }
        else
        {
            FVector To = Launch - Top.Location;
            To.Z = 0.0;
            if (b2D)
                To.Y = 0.0;
            const double B = To.Size();
            const FVector Heading = B > 1.0 ? To / B : Top.Direction;
            // Slows down on the way in, so that the top can stop in half the distance left. At 200
            // cm and 1800 cm/s2 it wants 600 cm/s, which takes 100 cm to stop.
            Wanted = Heading * FMath::Min(std::sqrt(B * Params.AccelCmPerSec2), double(Params.SpeedCmPerSec));
            // The 5 s limit ends the return even if the top never gets within 60 cm.
            if (B < 60.0 || Top.Timer > 5.0f)
            {
                Top.State = 4;
                Top.Timer = 0.0f;
                Top.CatchOpen = Top.CatchSpin = 1.0f;
                FireCueAt(Params.CatchCue, Top.Location);
            }
        }
        // Tested again because the return may just have ended in a catch, in which case this step
        // does not move the top.
        if (Top.State == 2 || Top.State == 3)
        {
            // Velocity changes by no more than the acceleration allows, which is why bounces and
            // the return have to plan their braking ahead.
            Top.Velocity = StepToward(Top.Velocity, Wanted, double(Params.AccelCmPerSec2) * DeltaSeconds);
            Top.Location += Top.Velocity * DeltaSeconds;
            const FVector Offset = Horizontal(Top.Location - MoveCenter);
            // Hard stop 40 cm beyond the roaming radius, for whatever the braking does not hold.
            if (Offset.Size() > G + 40.0)
            {
                const FVector Back = Offset.GetSafeNormal() * (G + 40.0);
                Top.Location = FVector(MoveCenter.X + Back.X, MoveCenter.Y + Back.Y, Feet);
            }
            Top.Location.Z = Feet;
            const float Now = GetWorldTime();
            if (!Params.RollCue.empty() && Now - Top.LastRollCueTime >= Params.RollCueSeconds)
            {
                Top.LastRollCueTime = Now;
                FireCueAt(Params.RollCue, Top.Location);
            }
        }
        return;
    }

    // Caught.
    const float D = Top.bFastCatch ? FMath::Min(Params.ReturnSeconds, 0.5f) : Params.ReturnSeconds;
    const float U = FMath::Clamp(Top.Timer / FMath::Max(D, 0.0001f), 0.0f, 1.0f);
    // The spin dies away over the first 60% of the catch, and the closing runs from 30% to the
    // end, so the two overlap.
    Top.SpinShare = U < 0.6f ? (1.0f - Smooth(U / 0.6f)) * Top.CatchSpin : 0.0f;
    const float C = U < 0.3f ? 0.0f : U < 1.0f ? Smooth((U - 0.3f) / 0.7f) : 1.0f;
    Top.Open = (1.0f - C) * Top.CatchOpen;
    Top.Velocity = FMath::VInterpTo(Top.Velocity, FVector::ZeroVector, DeltaSeconds, 8.0f);
    Top.Location += Top.Velocity * DeltaSeconds;
    if (U >= 1.0f)
        Top = FBossTopState();
}

// Slots are created on demand and kept for reuse. ThrownMeshes, ThrownWeaponNames and
// ThrownRotations grow together and share one index. The result is null when the weapon has no
// mesh to show.
UStaticMeshComponent* AMorvekBoss::GetThrownMesh(int32 Slot, const FString& Weapon)
{
    if (Slot < 0)
        return nullptr;
    while (int32(ThrownMeshes.size()) <= Slot)
    {
        UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(this);
        Mesh->SetupAttachment(GetRootComponent());
        Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Mesh->SetGenerateOverlapEvents(false);
        Mesh->RegisterComponent();
        Mesh->SetVisibility(false, true);
        ThrownMeshes.push_back(Mesh);
        ThrownWeaponNames.emplace_back();
        ThrownRotations.push_back(FQuat::Identity);
    }
    UStaticMeshComponent* Mesh = ThrownMeshes[Slot];
    if (!Mesh)
        return nullptr;
    // The name is stored before the lookup, so a weapon without an asset is looked up once, not
    // again on each frame while the slot keeps that weapon.
    if (!Str::EqualsIgnoreCase(ThrownWeaponNames[Slot], Weapon))
    {
        ThrownWeaponNames[Slot] = Weapon;
        ThrownRotations[Slot] = FQuat::Identity;
        Mesh->SetStaticMesh(nullptr);
        const bool bAxe = Str::EqualsIgnoreCase(Weapon, "AxeRight") || Str::EqualsIgnoreCase(Weapon, "AxeLeft");
        const FString SlotName = bAxe ? "Boss." + Weapon : "Boss.Thrown." + Weapon;
        UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
        FMorvekVisualSlot Row;
        if (Visuals && Visuals->FindSlot(FName(SlotName), Row))
            if (UStaticMesh* Asset = Cast<UStaticMesh>(Visuals->ResolveSlot(FName(SlotName))))
            {
                Mesh->SetStaticMesh(Asset);
                Mesh->SetRelativeScale3D(FVector(Row.Scale));
                // Lay the mesh's longest axis along the throw.
                FVector Min, Max;
                Mesh->GetLocalBounds(Min, Max);
                const FVector Size = Max - Min;
                // On a tie X goes before Y and Y before Z. A size of (10, 80, 15) picks Y.
                const FVector Longest = Size.X >= Size.Y && Size.X >= Size.Z ? FVector(1, 0, 0) : Size.Y >= Size.Z ? FVector(0, 1, 0) : FVector(0, 0, 1);
                FQuat Offset = FQuat::FindBetweenNormals(Longest, FVector(1, 0, 0));
                // The right-hand rotation applies first, so the slot's own turn comes before the
                // alignment. Axes go without it.
                if (!bAxe)
                    Offset = Offset * Row.Rotation.Quaternion();
                ThrownRotations[Slot] = Offset;
            }
    }
    return Mesh->GetStaticMesh() ? Mesh : nullptr;
}

void AMorvekBoss::UpdateThrownMeshes(float DeltaSeconds)
{
    ThrownSpinAngle = std::fmod(ThrownSpinAngle + ThrownSpinDegreesPerSec * DeltaSeconds, 360.0f);
    // fmod keeps the sign, so a backward spin is brought into range here: -30 becomes 330.
    if (ThrownSpinAngle < 0.0f)
        ThrownSpinAngle += 360.0f;
    // Counts the meshes shown in this frame. Visible weapons fill the slots from 0 whatever their
    // hit index, and a hit without a mesh uses up no slot.
    int32 Used = 0;
    if (!IsGiantShown())
        for (size_t I = 0; I < CurrentAttack.Hits.size() && I < HitStates.size(); ++I)
        {
            const FAttackHit& Hit = CurrentAttack.Hits[I];
            FBossHitState& Run = HitStates[I];
            if (Hit.TravelCm <= 0.0f || Hit.Projectile.empty())
                continue;
            const float Elapsed = AttackClock - Hit.TimeSeconds;
            // Keeps the weapon in view after its flight. A blow at 2.0 s with 0.5 s of travel and
            // 1 s of sticking stays until 3.5 on the attack clock.
            const bool bStuck = Hit.StickSeconds > 0.0f && IsAttacking() && Run.bStarted && Hit.TravelSeconds < Elapsed &&
                                Elapsed <= Hit.TravelSeconds + Hit.StickSeconds;
            if (!IsHitTravelling(int32(I)) && !bStuck)
                continue;
            UStaticMeshComponent* Mesh = GetThrownMesh(Used, Hit.Projectile);
            if (!Mesh)
                continue;
            FQuat Rotation;
            const bool bAxe = Str::EqualsIgnoreCase(Hit.Projectile, "AxeRight") || Str::EqualsIgnoreCase(Hit.Projectile, "AxeLeft");
            // Axes turn flat about the vertical, with 90 degrees between neighbouring hits. Other
            // weapons point along their travel and roll about it, or tilt 18 degrees when stuck.
            if (bAxe)
                Rotation = FRotator(0.0, I * 90.0 + ThrownSpinAngle, 0.0).Quaternion() * ThrownRotations[Used];
            else
            {
                const FQuat Along = Run.TravelDirection.Rotation().Quaternion();
                Rotation = (bStuck ? Along * FRotator(-18.0, 0.0, 0.0).Quaternion() : Along * FRotator(0.0, 0.0, ThrownSpinAngle).Quaternion()) *
                           ThrownRotations[Used];
            }
            const FVector Place(Run.Center.X, Run.Center.Y, GetFeetZ() + Hit.HeightCm);
            Mesh->SetWorldRotation(Rotation);
            Mesh->SetWorldLocation(Place);
            // Puts the middle of the mesh, not its pivot, on Place. The bounds depend on rotation
            // and position, so both have to be set before they are read.
            const FVector Off = Mesh->GetBounds().Origin - Mesh->GetComponentLocation();
            Mesh->SetWorldLocation(Place - Off);
            if (!Mesh->GetVisibleFlag())
                Mesh->SetVisibility(true, true);
            const float Now = GetWorldTime();
            if (!Hit.FlyCue.empty() && Now - Run.LastFlyCueTime >= FlyCueSeconds)
            {
                Run.LastFlyCueTime = Now;
                FireCueAt(Hit.FlyCue, Place);
            }
            ++Used;
        }
    // Hides the slots this frame did not use, which is all of them while the giant is shown.
    for (size_t I = size_t(Used); I < ThrownMeshes.size(); ++I)
        if (UStaticMeshComponent* Mesh = ThrownMeshes[I]; Mesh && Mesh->GetVisibleFlag())
            Mesh->SetVisibility(false, true);
}
