/*
 * Runs the crab as a state machine driven from Tick. Launch stores the ends of the hop and
 * restarts the clocks; from then on Tick works out each timed state's progress E from
 * StateSeconds, moves the actor and hands over to the next state through SetState. The actor
 * itself carries position and heading, while roll, wobble, lift and size are computed afresh each
 * frame and put on Visual alone at the end of Tick. Sword hits and defence outcomes arrive from
 * outside and cut in through Die. The Dying state plays out the exit and destroys the actor.
 */
#include "Boss/MorvekBroodCrab.h"

#include "Audio/MorvekAudio.h"
#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxParticle.h"
#include "Effects/MorvekVfxService.h"
#include "Meshes/MorvekVisuals.h"
#include "Player/AttackTiming.h"
#include "Player/BlowContact.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Assets/LoadObject.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekBroodCrab, CLASS_None)
{
    MORVEK_PROPERTY(WidthCm);
    MORVEK_PROPERTY(Speed);
    MORVEK_PROPERTY(HopSeconds);
    MORVEK_PROPERTY(HopHeightCm);
    MORVEK_PROPERTY(SnapRangeCm);
    MORVEK_PROPERTY(SnapReachCm);
    MORVEK_PROPERTY(SnapWindupSeconds);
    MORVEK_PROPERTY(SnapDamageHP);
    MORVEK_PROPERTY(LifeSeconds);
    MORVEK_PROPERTY(GoneSeconds);
    MORVEK_PROPERTY(SkitterCue);
    MORVEK_PROPERTY(SnapCue);
    MORVEK_PROPERTY(DieCue);
}

AMorvekBroodCrab::AMorvekBroodCrab()
{
    PrimaryActorTick.bCanEverTick = true;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    Box = CreateDefaultSubobject<UStaticMeshComponent>("Box");
    Box->SetupAttachment(Root);
    // The engine cube is 100 cm across, so the scale below makes a box of 90 x 90 x 120 cm, and
    // raising it by 60 stands it on the root.
    Box->SetRelativeLocation(FVector(0, 0, 60));
    Box->SetRelativeScale3D(FVector(0.9, 0.9, 1.2));
    Box->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    Box->SetCollisionObjectType(ECC_WorldDynamic);
    Box->SetCollisionResponseToAllChannels(ECR_Overlap);
    Box->SetGenerateOverlapEvents(false);
    Box->SetVisibility(false);
    Visual = CreateDefaultSubobject<UStaticMeshComponent>("Visual");
    Visual->SetupAttachment(Root);
    Visual->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Visual->SetGenerateOverlapEvents(false);
}

// StateSeconds must restart together with State: the timed branches of Tick divide it by their own
// duration, so a stale value would start the new state part-way through or already finished.
void AMorvekBroodCrab::SetState(EBroodCrabState NewState)
{
    State = NewState;
    StateSeconds = 0.0f;
}

void AMorvekBroodCrab::PlayCue(FName Cue)
{
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCueAtLocation(this, Cue, GetActorLocation());
}

void AMorvekBroodCrab::Launch(const FVector& From, const FVector& To)
{
    FromLocation = From;
    ToLocation = To;
    SetState(EBroodCrabState::Hop);
    AgeSeconds = 0.0f;
    SkitterCueTimer = 0.0f;
    SetActorLocation(From);
    if (Box && !Box->GetStaticMesh())
        if (UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")))
            Box->SetStaticMesh(Cube);
    if (bVisualReady)
        return;
    // Set before loading, so a failed load is not tried again on a later launch and the box stays
    // as the visible shape.
    bVisualReady = true;
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    if (Visuals && Visual && Visuals->LoadSlotMesh(Visual, FName("Boss.Brood")) && Visual->GetStaticMesh())
    {
        FVector Min, Max;
        Visual->GetLocalBounds(Min, Max);
        const FVector O = (Min + Max) * 0.5;
        const FVector E = (Max - Min) * 0.5;
        const FVector R = Visual->GetRelativeScale3D();
        // Fits the wider horizontal side to WidthCm: a mesh 40 cm wide gives S = 80 / 40 = 2. The
        // lower bound of 1.0 keeps an empty mesh from dividing by zero.
        const double S = WidthCm / FMath::Max(2.0 * FMath::Max(E.X, E.Y), 1.0);
        VisualScale = R * S;
        VisualBaseRotation = Visual->GetRelativeRotation();
        const FVector P = VisualBaseRotation.RotateVector(FVector(O.X * VisualScale.X, O.Y * VisualScale.Y, O.Z * VisualScale.Z));
        // Cancels the rotated, scaled centre in X and Y and, for a base rotation that keeps the
        // mesh upright, puts its underside at the root's height.
        VisualOffset = FVector(-P.X, -P.Y, E.Z * VisualScale.Z - P.Z);
    }
    else if (Box)
        Box->SetVisibility(true);
}

void AMorvekBroodCrab::Die(bool bSpin)
{
    if (State == EBroodCrabState::Dying)
        return;
    bSpinDeath = bSpin;
    SetState(EBroodCrabState::Dying);
    if (Box)
        Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    if (bSpin)
        PlayCue(DieCue);
}

// Ends the crab without cue or spin. The early return also protects a spin death that has already
// begun: if Die(true) ran earlier in the same frame, bSpinDeath stays set and the exit clock is
// not restarted.
void AMorvekBroodCrab::DieQuietly()
{
    if (State == EBroodCrabState::Dying)
        return;
    SetState(EBroodCrabState::Dying);
    bSpinDeath = false;
    if (Box)
        Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void AMorvekBroodCrab::OnSwordHit(AActor* Striker, float Damage)
{
    (void)Striker;
    (void)Damage;
    Die(true);
}

void AMorvekBroodCrab::OnDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack)
{
    (void)Attack;
    if (Outcome == EDefenseOutcome::Perfect)
        Die(true);
}

void AMorvekBroodCrab::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    const UWorld* World = GetWorld();
    const APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    AMorvekPlayerCharacter* Player = Controller ? Controller->GetPawn<AMorvekPlayerCharacter>() : nullptr;
    StateSeconds += DeltaSeconds;
    AgeSeconds += DeltaSeconds;
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    double Pitch = 0.0, Yaw = 0.0, Roll = 0.0, LiftZ = 0.0, Size = 1.0;

    if (State == EBroodCrabState::Hop)
    {
        const double E = FMath::Clamp(StateSeconds / FMath::Max(HopSeconds, 0.0001f), 0.0f, 1.0f);
        // The factor 4E(1 - E) is 0 at both ends and 1 at E = 0.5, so the arc peaks HopHeightCm
        // above the straight line and lands exactly on ToLocation.
        SetActorLocation(FromLocation + (ToLocation - FromLocation) * E + FVector(0, 0, 4.0 * HopHeightCm * E * (1.0 - E)));
        Roll = 360.0 * E;
        // Grows smoothly from 0.3 to full size: at E = 0.6 the curve gives (5.833 - 3.889) * 0.36
        // + 0.3 = 1.0 with no slope left, so it meets the constant without a jump.
        Size = E < 0.6 ? (5.833333 - 6.4814806 * E) * E * E + 0.3 : 1.0;
        if (E >= 1.0)
            SetState(EBroodCrabState::Skitter);
    }
    else if (State == EBroodCrabState::Skitter)
    {
        // AgeSeconds runs from Launch, so the hop counts against LifeSeconds too.
        if (Player && !Player->IsDead() && AgeSeconds <= LifeSeconds)
        {
            const bool b3D = Player->Reality && Player->Reality->Mode == ERealityMode::FirstPerson3D;
            FVector At = GetActorLocation();
            const FVector PlayerAt = Player->GetActorLocation();
            // Outside FirstPerson3D the chase runs along X only and Y just eases onto the
            // player's. At 60 frames a second one step closes 8 / 60, about 13 percent, of the
            // gap; the clamp stops a long frame from overshooting.
            if (!b3D && std::abs(PlayerAt.Y - At.Y) >= 0.0001)
                At.Y += FMath::Clamp(8.0 * DeltaSeconds, 0.0, 1.0) * (PlayerAt.Y - At.Y);
            const FVector Flat = b3D ? FVector(PlayerAt.X - At.X, PlayerAt.Y - At.Y, 0.0) : FVector(PlayerAt.X - At.X, 0.0, 0.0);
            const double L = Flat.Size();
            if (L > SnapRangeCm)
            {
                const FVector Direction = Flat / L;
                // The cap at L keeps a long frame from carrying the crab past the player. Z is
                // left alone, so the crab stays at the height where the hop landed.
                SetActorLocation(At + Direction * FMath::Min(double(Speed) * DeltaSeconds, L));
                SetActorRotation(FRotator(0.0, Direction.Rotation().Yaw, 0.0));
                // A phase taken from the object's ID keeps several crabs from wobbling in step.
                const double K = double(GetUniqueID() % 97);
                Yaw = 16.0 * std::sin(31.0 * Now + K);
                LiftZ = 7.0 * std::abs(std::sin(23.0 * Now + K));
                SkitterCueTimer -= DeltaSeconds;
                if (SkitterCueTimer <= 0.0f)
                {
                    SkitterCueTimer = 0.5f;
                    PlayCue(SkitterCue);
                }
            }
            else
            {
                SetActorLocation(At);
                SetState(EBroodCrabState::Snap);
            }
        }
        else
            DieQuietly();
    }
    else if (State == EBroodCrabState::Snap)
    {
        const double E = FMath::Clamp(StateSeconds / FMath::Max(SnapWindupSeconds, 0.0001f), 0.0f, 1.0f);
        // Rears up to 30 degrees by E = 0.6, where (250 - 166.67) * 0.36 = 30, then holds the pose
        // until the snap.
        Pitch = E < 0.6 ? (250.0 - 277.7777 * E) * E * E : 30.0;
        LiftZ = 16.0 * E;
        if (UMorvekVfxService* Vfx = UMorvekVfxService::Get(this))
            if (AMorvekVfxField* Field = Vfx->GetField(); Field && Field->HasMaterials())
            {
                FMorvekVfxParticle Ring;
                Ring.Location = GetActorLocation() + FVector(0, 0, 70);
                const float RingSize = float(264.0 - 144.0 * E);
                Ring.StartSize = FVector2D(RingSize, RingSize);
                Ring.EndSize = Ring.StartSize;
                Ring.StartColor = FLinearColor(1.6f, 1.1f, 0.3f, 0.9f);
                Ring.Lifetime = 0.3f;
                Ring.FadePower = 1.0f;
                Ring.Softness = 0.1f;
                Ring.HaloShare = 0.5f;
                Ring.Shape = EMorvekVfxShape::Ring;
                Ring.Facing = EMorvekVfxFacing::Ground;
                Field->AddFrameQuad(Ring);
            }
        if (E >= 1.0 && !bSnapped)
        {
            bSnapped = true;
            PlayCue(SnapCue);
            if (Player && !Player->IsDead() && Player->Combat)
            {
                const FVector At = GetActorLocation();
                const FVector P = Player->GetActorLocation();
                const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
                const double Feet = P.Z - (Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0);
                // The crab stands still while it winds up, so the player can escape: by default
                // the snap starts within 95 cm but reaches 135. Feet 70 cm or more above the
                // crab's origin also clear it.
                if (FVector::Dist2D(At, P) <= SnapReachCm && Feet - At.Z < 70.0)
                {
                    FAttackTiming Strike;
                    Strike.AttackID = TEXT("Brood.Snap");
                    Strike.BaseDamageHP = SnapDamageHP;
                    Strike.Parryable = true;
                    Strike.GhostFraction = 0.5f;
                    Strike.GuardMultiplier = 0.4f;
                    // The snap struck when its wind-up ran out, inside the frame just stepped.
                    const UWorld* World = GetWorld();
                    // Has to be worked out before DieQuietly below, which sets StateSeconds back
                    // to zero.
                    const float Ago = FBlowContact::SecondsAgo(StateSeconds, DeltaSeconds, FMath::Max(SnapWindupSeconds, 0.0001f),
                                                               World ? World->GetDeltaSeconds() : 0.0f);
                    Player->Combat->ResolveIncomingBlow(&Strike, this, SnapDamageHP, Ago);
                }
            }
            DieQuietly();
            Size = 1.0;
        }
    }
    else
    {
        const double E = FMath::Clamp(StateSeconds / FMath::Max(GoneSeconds, 0.0001f), 0.0f, 1.0f);
        if (E >= 1.0)
        {
            Destroy();
            return;
        }
        if (bSpinDeath)
        {
            Roll = 420.0 * E;
            LiftZ = 90.0 * E;
            // Swells a little before vanishing: at E = 0.3 the size is 0.91 * 1.18, about 1.07,
            // and at E = 1 it is 0.
            Size = (1.0 - E * E) * (1.0 + 0.6 * E);
        }
        else
            Size = 1.0 - E;
    }

    if (Visual)
    {
        // The offset shrinks with Size so the mesh stays centred on the root as it scales; LiftZ
        // is added unscaled.
        Visual->SetRelativeLocation(FVector(VisualOffset.X * Size, VisualOffset.Y * Size, VisualOffset.Z * Size + LiftZ));
        // The base rotation applies first and the frame's pose second, so pitch and roll turn
        // about the actor's axes, not the mesh's own.
        Visual->SetRelativeRotation((FRotator(Pitch, Yaw, Roll).Quaternion() * VisualBaseRotation.Quaternion()).Rotator());
        Visual->SetRelativeScale3D(VisualScale * FMath::Max(Size, 0.01));
    }
}
