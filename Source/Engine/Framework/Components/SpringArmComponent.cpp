/*
 * Places a socket at the end of an arm that trails behind a pivot, typically for a camera. Each
 * tick works out the rotation, eases the pivot if lag is on, extends the arm backwards, shortens
 * it if a sweep is blocked, and stores the end relative to the component. GetSocketTransform reads
 * that stored result, so it changes with the next update, not when a setting changes.
 */
#include "Framework/Components/SpringArmComponent.h"

#include "Core/Math/MathUtility.h"
#include "Framework/Actor.h"
#include "Framework/Pawn.h"
#include "Framework/World.h"
#include "Physics/CollisionShape.h"
#include "Physics/HitResult.h"

MORVEK_IMPLEMENT_CLASS(USpringArmComponent, CLASS_None)
{
    MORVEK_PROPERTY(TargetArmLength);
    MORVEK_PROPERTY(ProbeSize);
    MORVEK_PROPERTY(bDoCollisionTest);
    MORVEK_PROPERTY(bEnableCameraLag);
    MORVEK_PROPERTY(CameraLagSpeed);
}

const FName USpringArmComponent::SocketName("SpringEndpoint");

USpringArmComponent::USpringArmComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bTickEvenWhenPaused = true;
    // Runs after physics, so the arm starts from where the simulation has left its owner this
    // frame.
    PrimaryComponentTick.TickGroup = TG_PostPhysics;
}

FRotator USpringArmComponent::GetTargetRotation() const
{
    FRotator Desired = GetComponentRotation();
    // An owner that is not a pawn leaves the component's own rotation in use.
    if (const APawn* Pawn = bUsePawnControlRotation ? Cast<APawn>(GetOwner()) : nullptr)
        Desired = Pawn->GetViewRotation();
    // Parts not inherited keep the arm's own relative value.
    const FRotator Relative = GetRelativeRotation();
    // With pitch not inherited, a view of pitch 10 and yaw 90 on an arm of relative pitch -20
    // gives pitch -20 and yaw 90.
    if (!bInheritPitch)
        Desired.Pitch = Relative.Pitch;
    if (!bInheritYaw)
        Desired.Yaw = Relative.Yaw;
    if (!bInheritRoll)
        Desired.Roll = Relative.Roll;
    return Desired;
}

void USpringArmComponent::UpdateDesiredArmLocation(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime)
{
    FRotator DesiredRot = GetTargetRotation();
    // A zero DeltaTime skips the easing and takes the target rotation directly.
    if (bDoRotationLag && DeltaTime > 0.0f)
        DesiredRot = FMath::RInterpTo(PreviousDesiredRot, DesiredRot, DeltaTime, CameraRotationLagSpeed);
    PreviousDesiredRot = DesiredRot;

    const FVector ArmOrigin = GetComponentLocation() + TargetOffset;
    FVector DesiredLoc = ArmOrigin;
    if (bDoLocationLag && DeltaTime > 0.0f)
    {
        DesiredLoc = FMath::VInterpTo(PreviousDesiredLoc, ArmOrigin, DeltaTime, CameraLagSpeed);
        const FVector FromOrigin = DesiredLoc - ArmOrigin;
        // Limits how far the pivot may trail: with a maximum of 100, a lag of 250 is cut to 100 in
        // the same direction. Zero or less means no limit.
        if (CameraLagMaxDistance > 0.0f && FromOrigin.SizeSquared() > double(CameraLagMaxDistance) * CameraLagMaxDistance)
            DesiredLoc = ArmOrigin + FromOrigin.GetClampedToMaxSize(CameraLagMaxDistance);
    }
    PreviousArmOrigin = ArmOrigin;
    // Saved before the arm and socket offset are added, so the next update eases the pivot and not
    // the camera end.
    PreviousDesiredLoc = DesiredLoc;

    const FQuat DesiredQuat = DesiredRot.Quaternion();
    // Backwards along the view: length 300 facing +X puts the end at X -300 from the pivot.
    DesiredLoc -= DesiredQuat.GetForwardVector() * double(TargetArmLength);
    DesiredLoc += DesiredQuat.RotateVector(SocketOffset);
    UnfixedCameraPosition = DesiredLoc;

    FVector ResultLoc = DesiredLoc;
    bIsCameraFixed = false;
    const UWorld* World = GetWorld();
    if (bDoTrace && World && TargetArmLength != 0.0f)
    {
        // The owner is passed as the actor to ignore, or the arm would collide with the body it is
        // attached to.
        FCollisionQueryParams Params(FName("SpringArm"), false, GetOwner());
        FHitResult Hit;
        if (World->SweepSingleByChannel(Hit, ArmOrigin, DesiredLoc, FQuat::Identity, ProbeChannel,
                                        FCollisionShape::MakeSphere(ProbeSize), Params) &&
            Hit.bBlockingHit)
        {
            // UnfixedCameraPosition keeps the unblocked end, so the two can be compared.
            ResultLoc = Hit.Location;
            bIsCameraFixed = true;
        }
    }

    const FTransform& ToWorld = GetComponentTransform();
    // Kept relative to the component, so the socket moves along with it between updates.
    RelativeSocketLocation = ToWorld.InverseTransformPosition(ResultLoc);
    RelativeSocketRotation = ToWorld.InverseTransformRotation(DesiredQuat);
    // The children at the socket follow the new end.
    UpdateSocketChildTransforms();
}

bool USpringArmComponent::DoesSocketExist(FName InSocketName) const
{
    return InSocketName == SocketName;
}

FTransform USpringArmComponent::GetSocketTransform(FName InSocketName, ERelativeTransformSpace Space) const
{
    if (InSocketName != SocketName)
        return USceneComponent::GetSocketTransform(InSocketName, Space);
    const FTransform Relative(RelativeSocketRotation, RelativeSocketLocation);
    switch (Space)
    {
    case ERelativeTransformSpace::World: return Relative * GetComponentTransform();
    case ERelativeTransformSpace::Component: return Relative;
    default: return USceneComponent::GetSocketTransform(InSocketName, Space);
    }
}

void USpringArmComponent::OnRegister()
{
    USceneComponent::OnRegister();
    // Starts the lag at the current pivot; otherwise the first tick would ease in from an old
    // position.
    PreviousDesiredLoc = GetComponentLocation() + TargetOffset;
    PreviousArmOrigin = PreviousDesiredLoc;
    PreviousDesiredRot = GetComponentRotation();
    // Gives the socket a valid place before the first tick, without a sweep or lag.
    UpdateDesiredArmLocation(false, false, false, 0.0f);
}

void USpringArmComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    USceneComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
    UpdateDesiredArmLocation(bDoCollisionTest, bEnableCameraLag, bEnableCameraRotationLag, DeltaTime);
}
