#pragma once
// ACharacter: a pawn that walks: an upright capsule (the root, 34 x 88 cm unless changed) moved by
// a UCharacterMovementComponent, with jumping, and a skeletal mesh on the capsule (Mesh, empty
// until a figure is given to it).
//
// Jumping: Jump() asks for a jump, which the movement component makes at its next update when
// CanJump (on the ground or falling, and fewer than JumpMaxCount jumps since the last landing);
// StopJumping() ends the request. LaunchCharacter sets a velocity (adding the current one on the
// axes not overridden) that the movement applies at its next update, in the air.

#include "Core/Delegate.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Pawn.h"

class UCapsuleComponent;
class USkeletalMeshComponent;

class ACharacter : public APawn
{
    MORVEK_CLASS(ACharacter, APawn)
public:
    ACharacter();

    [[nodiscard]] UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }
    [[nodiscard]] UCharacterMovementComponent* GetCharacterMovement() const { return CharacterMovement; }
    [[nodiscard]] USkeletalMeshComponent* GetMesh() const { return Mesh; }
    [[nodiscard]] FVector GetVelocity() const override;

    // ---- Jumping ----
    bool bPressedJump = false;
    int32 JumpMaxCount = 1;
    int32 JumpCurrentCount = 0;
    // Seconds the jump request is held for (0: one frame).
    float JumpMaxHoldTime = 0.0f;
    float JumpKeyHoldTime = 0.0f;

    virtual void Jump();
    virtual void StopJumping();
    [[nodiscard]] bool CanJump() const;
    [[nodiscard]] virtual bool CanJumpInternal() const;
    void ResetJumpState();
    // Called by the movement component around its update.
    void CheckJumpInput(float DeltaTime);
    void ClearJumpInput(float DeltaTime);
    virtual void OnJumped() {}

    // ---- Launch ----
    virtual void LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride);
    // The launch notification, with the arguments LaunchCharacter was given.
    virtual void OnLaunched(FVector LaunchVelocity, bool bXYOverride, bool bZOverride);
    DECLARE_MULTICAST_DELEGATE_ThreeParams(FLaunchedSignature, FVector, bool, bool);
    FLaunchedSignature LaunchedDelegate;

    // ---- Movement events (from the movement component) ----
    // Touching down from a fall; Hit is the floor. Calls OnLanded and LandedDelegate.
    virtual void Landed(const FHitResult& Hit);
    virtual void OnLanded(const FHitResult& Hit) { (void)Hit; }
    DECLARE_MULTICAST_DELEGATE_OneParam(FLandedSignature, const FHitResult&);
    FLandedSignature LandedDelegate;
    virtual void OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode);
    DECLARE_MULTICAST_DELEGATE_ThreeParams(FMovementModeChangedSignature, ACharacter*, EMovementMode, uint8);
    FMovementModeChangedSignature MovementModeChangedDelegate;

protected:
    UCapsuleComponent* CapsuleComponent = nullptr;
    UCharacterMovementComponent* CharacterMovement = nullptr;
    USkeletalMeshComponent* Mesh = nullptr;

private:
    bool bWasJumping = false;
};
