/*
 * Runs a dome through a small state machine that Tick advances: Raise starts it from any state,
 * Break ends it, and HideNow switches it off. Raise, Pulse and Break write plain fields; Tick
 * moves those fields with time, decides whether the shell is visible, holds a solid dome's player
 * inside and adds the ground ring. UpdateMaterial then copies the fields into the shell's
 * material, so nothing else has to touch the material during play. While the state is 0, Tick
 * returns early and the dome costs next to nothing.
 */
#include "Props/MorvekForceDome.h"

#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxParticle.h"
#include "Effects/MorvekVfxService.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(AMorvekForceDome, CLASS_None)
{
    MORVEK_PROPERTY(BreakSeconds);
    MORVEK_PROPERTY(PulseSeconds);
    MORVEK_PROPERTY(HoldInsetCm);
    MORVEK_PROPERTY(Intensity);
    MORVEK_PROPERTY(Shell);
    MORVEK_PROPERTY(Material);
}

AMorvekForceDome::AMorvekForceDome()
{
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    Shell = CreateDefaultSubobject<UStaticMeshComponent>("Shell");
    Shell->SetupAttachment(Root);
    Shell->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Shell->SetGenerateOverlapEvents(false);
    Shell->SetCastShadow(false);
    Shell->SetTranslucentSortPriority(-20);
    Shell->SetHiddenInGame(true, true);
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.TickGroup = TG_PostPhysics;
}

void AMorvekForceDome::Raise(const FVector& InCenter, float InRadiusCm, float InRiseSeconds, bool bInSolid)
{
    Center = InCenter;
    RadiusCm = InRadiusCm > 100.0f ? InRadiusCm : 100.0f;
    // RiseSeconds is a divisor in Tick, so the floor here keeps a zero or negative time from
    // reaching it.
    RiseSeconds = InRiseSeconds > 0.01f ? InRiseSeconds : 0.01f;
    bSolid = bInSolid;
    State = 1;
    Rise = 0.0f;
    BreakAlpha = 0.0f;
    // Far past the default PulseSeconds of 0.6, so the pulse fades to zero strength until Pulse or
    // the hold resets the time.
    PulseTime = 100.0f;
    PulseStrength = 0.0f;
    PulseCount = 0;
    PushCount = 0;

    if (!Shell->GetStaticMesh())
        Shell->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Sphere.Sphere")));
    // The instance is kept across raises. While it is null, each Raise tries the load again,
    // quietly.
    if (!Material)
    {
        if (UMaterialInterface* Parent = LoadObject<UMaterialInterface>(
                nullptr, TEXT("/Game/MorvekDemo/Art/VFX/M_Morvek_ForceDome.M_Morvek_ForceDome"), nullptr, LOAD_Quiet))
        {
            Material = UMaterialInstanceDynamic::Create(Parent, this);
            Shell->SetMaterial(0, Material);
        }
    }
    SetActorLocation(Center);
    // The sphere mesh is 100 cm across, so its radius is 50 and the scale is RadiusCm / 50: a 650
    // cm dome gets 13.
    Shell->SetWorldScale3D(FVector(RadiusCm * 0.02));
    // Without its material the shell stays hidden, but the state still runs and a solid dome still
    // holds the player.
    Shell->SetHiddenInGame(!Material, true);
    UpdateMaterial();
}

void AMorvekForceDome::Pulse(float Strength)
{
    if (State == 0)
        return;
    ++PulseCount;
    PulseStrength = Strength;
    PulseTime = 0.0f;
}

// Rise keeps its value, so a dome broken at Rise 0.4 breaks from that height instead of jumping to
// full.
void AMorvekForceDome::Break()
{
    if (State != 1 && State != 2)
        return;
    State = 3;
    BreakAlpha = 0.0f;
}

void AMorvekForceDome::HideNow()
{
    State = 0;
    Shell->SetHiddenInGame(true, true);
}

void AMorvekForceDome::UpdateMaterial()
{
    if (!Material)
        return;
    Material->SetVectorParameterValue("Center", FLinearColor(float(Center.X), float(Center.Y), float(Center.Z), 0.0f));
    Material->SetScalarParameterValue("Rise", Rise);
    Material->SetScalarParameterValue("Break", BreakAlpha);
    // P runs from 0 to 1 over the pulse while its strength fades: 0.15 s into a 0.6 s pulse, P is
    // 0.25 and the strength is 0.75 of PulseStrength.
    const float P = PulseTime / FMath::Max(PulseSeconds, 0.01f);
    Material->SetScalarParameterValue("Pulse", FMath::Clamp(P, 0.0f, 1.0f));
    Material->SetScalarParameterValue("PulseStrength", FMath::Clamp(1.0f - P, 0.0f, 1.0f) * PulseStrength);
    Material->SetScalarParameterValue("Intensity", Intensity);
}

void AMorvekForceDome::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (State == 0)
        return;
    PulseTime += DeltaSeconds;
    if (State == 1)
    {
        Rise = FMath::Min(Rise + DeltaSeconds / RiseSeconds, 1.0f);
        if (Rise >= 1.0f)
            State = 2;
    }
    else if (State == 3)
    {
        BreakAlpha = FMath::Min(BreakAlpha + DeltaSeconds / FMath::Max(BreakSeconds, 0.01f), 1.0f);
        if (BreakAlpha >= 1.0f)
        {
            State = 0;
            Shell->SetHiddenInGame(true, true);
            return;
        }
    }

    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    const URealityComponent* Reality = Player ? Player->Reality.Get() : nullptr;
    const bool bSideView = Reality && Reality->Mode == ERealityMode::Side2D && !Reality->bShifting;
    // With no player the dome is shown. During a shift between views it is shown too, because
    // bSideView needs the shift to be over.
    const bool bShown = Material && !(Player && bSideView);
    if (Shell->bHiddenInGame == bShown)
        Shell->SetHiddenInGame(!bShown, true);

    if ((State == 1 || State == 2) && bSolid && Player && !Player->IsDead())
    {
        const FVector Location = Player->GetActorLocation();
        const FVector Flat(Location.X - Center.X, Location.Y - Center.Y, 0.0);
        const double Distance = Flat.Size();
        // Measured in the ground plane: radius 650 and inset 55 give 595, so a player 620 cm out
        // is set back to 595 at the same height. The floor of 10 also means Distance is above zero
        // in the division below.
        const double Limit = FMath::Max(double(RadiusCm - HoldInsetCm), 10.0);
        if (Distance > Limit)
        {
            const FVector Out = Flat / Distance;
            Player->SetActorLocation(FVector(Center.X + Out.X * Limit, Center.Y + Out.Y * Limit, Location.Z));
            if (UCharacterMovementComponent* Movement = Player->GetCharacterMovement())
            {
                // Takes away just the outward part of the velocity, so the player slides along the
                // wall: with Out (1, 0), a velocity of (300, 200) becomes (0, 200).
                const double Outward = Out.X * Movement->Velocity.X + Out.Y * Movement->Velocity.Y;
                if (Outward > 0.0)
                {
                    Movement->Velocity.X -= Out.X * Outward;
                    Movement->Velocity.Y -= Out.Y * Outward;
                }
            }
            const float Now = float(GetWorld()->GetTimeSeconds());
            // A player pressing on the wall is corrected on every tick, but counts as a new push
            // after more than 0.4 s.
            if (Now - LastPushTime > 0.4f)
            {
                ++PushCount;
                LastPushTime = Now;
                // A running pulse is left to finish. PulseCount stays as it is, since it counts
                // calls to Pulse.
                if (PulseTime > PulseSeconds)
                {
                    PulseTime = 0.0f;
                    PulseStrength = 0.45f;
                }
            }
        }
    }

    if (bShown)
    {
        UMorvekVfxService* Director = UMorvekVfxService::Get(this);
        AMorvekVfxField* Field = Director ? Director->GetField() : nullptr;
        if (Field && Field->HasMaterials())
        {
            FMorvekVfxParticle Ring;
            Ring.Location = FVector(Center.X, Center.Y, Center.Z + 4.0);
            Ring.Axis = FVector(1.0, 0.0, 0.0);
            Ring.StartSize = FVector2D(2.0 * RadiusCm, 2.0 * RadiusCm);
            // The ring fades in with the rise and out with the break: at Rise 0.5, unbroken, its
            // alpha is 0.275.
            Ring.StartColor = FLinearColor(1.5f, 1.0f, 0.4f, (1.0f - BreakAlpha) * Rise * 0.55f);
            Ring.Softness = 0.02f;
            Ring.HaloShare = 0.3f;
            Ring.Shape = EMorvekVfxShape::Ring;
            Ring.Facing = EMorvekVfxFacing::Ground;
            Field->AddFrameQuad(Ring);
        }
    }
    // Last, so that a pulse started by the hold above shows in this same tick.
    UpdateMaterial();
}
