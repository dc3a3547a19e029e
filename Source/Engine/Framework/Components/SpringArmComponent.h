#pragma once
// USpringArmComponent: holds its children (attached at SocketName) TargetArmLength cm behind
// its origin along its rotation, offset by SocketOffset in the arm's end frame, and pulls them in
// when the world blocks the way (a sphere of ProbeSize cm swept from the origin on ProbeChannel,
// ignoring the owner). With lag the end follows the origin (and rotation) at CameraLagSpeed /
// CameraRotationLagSpeed per second, never more than CameraLagMaxDistance behind (0: no limit).
// Updated after the owner moved (post-physics tick, also while paused) and when registered.

#include "Core/Math/Quat.h"
#include "Framework/SceneComponent.h"
#include "Physics/CollisionChannel.h"

class USpringArmComponent : public USceneComponent
{
    MORVEK_CLASS(USpringArmComponent, USceneComponent)
public:
    static const FName SocketName;   // "SpringEndpoint"

    USpringArmComponent();

    float TargetArmLength = 300.0f;
    FVector SocketOffset = FVector::ZeroVector;   // in the arm's end frame
    FVector TargetOffset = FVector::ZeroVector;   // world space, at the origin
    float ProbeSize = 12.0f;
    ECollisionChannel ProbeChannel = ECC_Camera;
    bool bDoCollisionTest = true;
    // The arm turns with the owning pawn's view rotation instead of its own.
    bool bUsePawnControlRotation = false;
    bool bInheritPitch = true;
    bool bInheritYaw = true;
    bool bInheritRoll = true;
    bool bEnableCameraLag = false;
    bool bEnableCameraRotationLag = false;
    float CameraLagSpeed = 10.0f;
    float CameraRotationLagSpeed = 10.0f;
    float CameraLagMaxDistance = 0.0f;

    // Where the end is this frame, world space.
    [[nodiscard]] FVector GetUnfixedCameraPosition() const { return UnfixedCameraPosition; }
    [[nodiscard]] bool IsCollisionFixApplied() const { return bIsCameraFixed; }

    bool DoesSocketExist(FName InSocketName) const override;
    FTransform GetSocketTransform(FName InSocketName, ERelativeTransformSpace Space = ERelativeTransformSpace::World) const override;

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
    void OnRegister() override;

private:
    void UpdateDesiredArmLocation(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime);
    [[nodiscard]] FRotator GetTargetRotation() const;

    FVector RelativeSocketLocation = FVector::ZeroVector;
    FQuat RelativeSocketRotation = FQuat::Identity;
    FVector PreviousDesiredLoc = FVector::ZeroVector;
    FVector PreviousArmOrigin = FVector::ZeroVector;
    FRotator PreviousDesiredRot = FRotator(0.0, 0.0, 0.0);
    FVector UnfixedCameraPosition = FVector::ZeroVector;
    bool bIsCameraFixed = false;
};
