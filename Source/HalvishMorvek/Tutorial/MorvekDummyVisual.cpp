/*
 * Builds the dummy's parts once in BeginPlay and poses them on each tick from the boss's state and
 * attack timing. The tick derives a target angle, lean and lift for the current state, applies
 * them to a body pivot and an axe pivot, then hands the same timing to UpdateWarning for the floor
 * disc. bBuilt is set last, so a build that stopped early leaves the tick idle. StateSeconds,
 * restarted at each state change, is the clock shared by the pose and the disc.
 */
#include "Tutorial/MorvekDummyVisual.h"

#include "Boss/MorvekBoss.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Meshes/MorvekVisuals.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/LoadObject.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
// Smoothstep: the slope is zero at both ends, so moves start and stop softly. 0.25 gives 2.5 *
// 0.0625 = 0.156, and input outside 0..1 is held at the ends.
float Smooth(float X)
{
    X = std::clamp(X, 0.0f, 1.0f);
    return (3.0f - 2.0f * X) * X * X;
}

float Clamp01(float X)
{
    return std::clamp(X, 0.0f, 1.0f);
}
}

MORVEK_IMPLEMENT_CLASS(UMorvekDummyVisual, CLASS_None)
{
    MORVEK_PROPERTY(AxeGrip);
    MORVEK_PROPERTY(RestDegrees);
    MORVEK_PROPERTY(RaisedDegrees);
    MORVEK_PROPERTY(RaiseLift);
    MORVEK_PROPERTY(StruckDegrees);
    MORVEK_PROPERTY(RaiseShare);
    MORVEK_PROPERTY(StrikeShare);
    MORVEK_PROPERTY(LeanDegrees);
    MORVEK_PROPERTY(WarningColor);
    MORVEK_PROPERTY(WarningCueColor);
    MORVEK_PROPERTY(WarningCueSeconds);
    MORVEK_PROPERTY(WarningDiameter);
    MORVEK_PROPERTY(WarningForward);
    MORVEK_PROPERTY(WarningIntensity);
    MORVEK_PROPERTY(BodyPivot);
    MORVEK_PROPERTY(AxePivot);
    MORVEK_PROPERTY(Body);
    MORVEK_PROPERTY(Axe);
    MORVEK_PROPERTY(Warning);
    MORVEK_PROPERTY(WarningGlow);
}

UMorvekDummyVisual::UMorvekDummyVisual()
{
    PrimaryComponentTick.bCanEverTick = true;
}

UStaticMeshComponent* UMorvekDummyVisual::AddMeshPart(FName Name, USceneComponent* Parent)
{
    AActor* Owner = GetOwner();
    if (!Owner)
        return nullptr;
    UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Owner, Name);
    Mesh->SetMobility(EComponentMobility::Movable);
    Mesh->SetupAttachment(Parent ? Parent : Owner->GetRootComponent());
    Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Mesh->SetGenerateOverlapEvents(false);
    Mesh->RegisterComponent();
    return Mesh;
}

void UMorvekDummyVisual::BeginPlay()
{
    Super::BeginPlay();
    AMorvekBoss* Boss = Cast<AMorvekBoss>(GetOwner());
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    FMorvekVisualSlot Entry;
    if (!Boss || !Boss->GetRootComponent() || !Visuals || !Visuals->FindSlot(FName("Dummy.Body"), Entry))
        return;

    // The pivot drops by the capsule's half height, so the lean turns about the feet and not the
    // middle. Without a capsule it stays at the root.
    const float HalfHeight = Boss->Capsule ? Boss->Capsule->GetScaledCapsuleHalfHeight() : 0.0f;
    USceneComponent* Pivot = NewObject<USceneComponent>(Boss, FName("DummyBodyPivot"));
    Pivot->SetMobility(EComponentMobility::Movable);
    Pivot->SetupAttachment(Boss->GetRootComponent());
    Pivot->SetRelativeLocation(FVector(0.0, 0.0, -HalfHeight));
    // Absolute scale keeps the boss's own scale off the dummy's meshes.
    Pivot->SetUsingAbsoluteScale(true);
    Pivot->SetRelativeScale3D(FVector(1.0));
    Pivot->RegisterComponent();
    BodyPivot = Pivot;

    Body = AddMeshPart(FName("DummyBody"), Pivot);
    // Nothing of the boss has been changed yet, so a failed load only has to remove the two new
    // components; bBuilt stays false.
    if (!Body || !Visuals->LoadSlotMesh(Body, FName("Dummy.Body")))
    {
        if (Body)
            Body->DestroyComponent();
        Pivot->DestroyComponent();
        Body = nullptr;
        BodyPivot = nullptr;
        return;
    }

    // The axe pivot hangs on the body pivot, so a lean carries the axe along. It is kept even when
    // the axe mesh fails to load, because the tick needs both pivots.
    USceneComponent* Grip = NewObject<USceneComponent>(Boss, FName("DummyAxePivot"));
    Grip->SetMobility(EComponentMobility::Movable);
    Grip->SetupAttachment(Pivot);
    Grip->SetRelativeLocation(AxeGrip);
    Grip->RegisterComponent();
    AxePivot = Grip;
    Axe = AddMeshPart(FName("DummyAxe"), Grip);
    if (Axe && !Visuals->LoadSlotMesh(Axe, FName("Dummy.Axe")))
    {
        Axe->DestroyComponent();
        Axe = nullptr;
    }

    Boss->SetBodyHidden(true);

    WarningGlow = MakeVfxMaterial(this, WarningColor, 0.0f, 0.0f, true);
    // The boss's own warnings are switched off only once there is a material for the disc to
    // replace them with.
    if (UMaterialInstanceDynamic* Glow = WarningGlow)
    {
        Boss->bDrawHitWarnings = false;
        if (UStaticMeshComponent* Disc = AddMeshPart(FName("DummyWarning"), Pivot))
        {
            Disc->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane")));
            Disc->SetMaterial(0, Glow);
            Disc->SetCastShadow(false);
            // The disc hangs on the leaning body pivot; absolute rotation keeps it flat on the
            // floor.
            Disc->SetUsingAbsoluteRotation(true);
            Disc->SetVisibility(false, true);
            Warning = Disc;
        }
    }
    AxeAngle = StateStartAngle = RestDegrees;
    bBuilt = true;
}

void UMorvekDummyVisual::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    AMorvekBoss* Boss = Cast<AMorvekBoss>(GetOwner());
    USceneComponent* Pivot = BodyPivot;
    USceneComponent* Grip = AxePivot;
    if (!bBuilt || !Boss || !Pivot || !Grip)
        return;

    const EBossState State = Boss->GetState();
    // On a change the axe's present angle is stored, so a windup that interrupts a recovery raises
    // the axe from where it is, without a jump.
    if (uint8(State) == LastState)
        StateSeconds += DeltaTime;
    else
    {
        StateStartAngle = AxeAngle;
        LastState = uint8(State);
        StateSeconds = 0.0f;
    }

    const FAttackTiming& Row = Boss->CurrentAttack;
    const float Windup = Row.Hits.empty() ? Row.WindupSeconds : Row.Hits[0].TimeSeconds;
    const float FirstHitIn = Boss->GetSecondsToFirstHit();
    const float T = GetWorld() ? float(GetWorld()->GetTimeSeconds()) : 0.0f;

    float Angle = RestDegrees, Lean = 0.0f, Lift = 0.0f, Wobble = 0.0f;
    switch (State)
    {
    case EBossState::Windup:
    {
        // Progress runs on the boss's countdown to the first hit: with a windup of 1.0 and 0.3
        // left, U is 0.7. A negative countdown falls back to the state clock. At the default
        // RaiseShare the axe is fully up at 0.7 and trembles by up to 2.5 degrees after that.
        const float U = FirstHitIn >= 0.0f ? Clamp01(1.0f - FirstHitIn / std::max(Windup, 0.0001f))
                                           : Clamp01(StateSeconds / std::max(Windup, 0.0001f));
        const float K = Smooth(U / std::max(RaiseShare, 0.05f));
        Angle = StateStartAngle + (RaisedDegrees - StateStartAngle) * K;
        Lean = K * LeanDegrees;
        Lift = K * RaiseLift;
        Wobble = U > RaiseShare ? 2.5f * std::sin(46.0f * T) : 0.0f;
        break;
    }
    case EBossState::Active:
    {
        // M * M makes the swing gather speed: with the default angles, M = 0.5 gives 30 - 138 *
        // 0.25 = -4.5 degrees. The lean passes from +LeanDegrees to -LeanDegrees, which is where
        // the recovery picks it up.
        const float M = Clamp01(StateSeconds / std::max(Row.ActiveSeconds * StrikeShare, 0.02f));
        Angle = RaisedDegrees + (StruckDegrees - RaisedDegrees) * M * M;
        Lean = LeanDegrees * (1.0f - 2.0f * M);
        Lift = (1.0f - M) * RaiseLift;
        break;
    }
    case EBossState::Recovery:
    {
        const float K = Smooth(StateSeconds / std::max(Row.RecoverySeconds, 0.0001f));
        Angle = StruckDegrees + (RestDegrees - StruckDegrees) * K;
        Lean = (K - 1.0f) * LeanDegrees;
        break;
    }
    case EBossState::Staggered:
        Angle = 0.55f * StruckDegrees;
        // A damped rocking that starts at 16 + 4 = 20 degrees and settles at 4.
        Lean = 16.0f * std::exp(-2.2f * StateSeconds) * std::cos(11.0f * StateSeconds) + 4.0f;
        break;
    case EBossState::Dead:
    {
        // The fall takes half a second. The formula is a smoothstep scaled to 78 degrees: H = 0.5
        // gives 156 * 0.25 = 39, H = 1 gives 78.
        const float H = Clamp01(2.0f * StateSeconds);
        Angle = StruckDegrees;
        Lean = (234.0f - 156.0f * H) * H * H;
        break;
    }
    default:
        Wobble = 2.0f * std::sin(1.7f * T);
        break;
    }

    // Windup and strike set the pose directly so that it keeps time with the hits. The other
    // states ease towards their target, by about 23 percent per tick at 60 frames a second; the
    // clamp stops a long frame from overshooting.
    if (State == EBossState::Windup || State == EBossState::Active)
    {
        AxeAngle = Angle;
        BodyLean = Lean;
        AxeLift = Lift;
    }
    else
    {
        const float Share = std::clamp(14.0f * DeltaTime, 0.0f, 1.0f);
        AxeAngle += (Angle - AxeAngle) * Share;
        BodyLean += (Lean - BodyLean) * Share;
        AxeLift += (Lift - AxeLift) * Share;
    }
    // The wobble is added only here and not stored in AxeAngle, so it never leaks into the start
    // angle of the next state.
    Grip->SetRelativeLocationAndRotation(FVector(AxeGrip.X, AxeGrip.Y, AxeGrip.Z + AxeLift), FRotator(AxeAngle + Wobble, 0.0, 0.0));
    Pivot->SetRelativeRotation(FRotator(BodyLean, 0.0, 0.0));
    UpdateWarning(Boss, FirstHitIn, Windup);
}

void UMorvekDummyVisual::UpdateWarning(AMorvekBoss* Boss, float FirstHitIn, float Windup)
{
    UStaticMeshComponent* Disc = Warning;
    UMaterialInstanceDynamic* Glow = WarningGlow;
    if (!Disc || !Glow)
        return;
    FLinearColor Color = WarningColor;
    float Diameter = WarningDiameter, Strength = 0.0f;
    if (Boss->GetState() == EBossState::Windup)
    {
        const float V = std::max(FirstHitIn, 0.0f);
        // The disc shrinks onto its final size as the hit nears, from 351 to 260 cm by default,
        // while its strength climbs from 0.25 towards 0.8 and jumps to 1 at the cue. A negative
        // countdown is held at zero and so shows the cue.
        const float Q = Clamp01(1.0f - V / std::max(Windup, 0.0001f));
        Diameter = (1.35f - 0.35f * Q) * WarningDiameter;
        if (V > WarningCueSeconds)
            Strength = 0.25f + 0.55f * Q;
        else
        {
            Strength = 1.0f;
            Color = WarningCueColor;
        }
    }
    else if (Boss->GetState() == EBossState::Active)
    {
        // Fades over the active time: with 0.3 active seconds, the strength is 0.6 after 0.15.
        Strength = 1.2f * (1.0f - Clamp01(StateSeconds / std::max(Boss->CurrentAttack.ActiveSeconds, 0.05f)));
        Color = WarningCueColor;
    }
    WarningStrength = Strength > 0.01f ? Strength : 0.0f;
    Disc->SetVisibility(Strength > 0.01f, true);
    if (Strength <= 0.01f)
        return;

    // The facing is flattened so that a pitched root cannot push the disc into the floor; 3 cm of
    // height keeps it clear of the ground surface.
    FVector Forward = Boss->GetRootComponent()->GetForwardVector();
    Forward.Z = 0.0;
    Forward = Forward.GetSafeNormal();
    Disc->SetWorldLocation(BodyPivot->GetComponentLocation() + Forward * WarningForward + FVector(0.0, 0.0, 3.0));
    Disc->SetWorldRotation(FRotator(0.0, 0.0, 0.0));
    // The engine plane is 100 cm wide, so a diameter of 260 becomes a scale of 2.6.
    Disc->SetWorldScale3D(FVector(Diameter / 100.0, Diameter / 100.0, 1.0));
    Glow->SetVectorParameterValue(FName("Color"), Color);
    Glow->SetScalarParameterValue(FName("Intensity"), Strength * WarningIntensity);
    Glow->SetScalarParameterValue(FName("Opacity"), std::min(Strength, 1.0f));
}
