/*
 * Turns jump and launch requests into calls on the movement component and passes that component's
 * events on to delegates. A jump request is only a flag: CheckJumpInput acts on it before the
 * capsule moves, and ClearJumpInput ages it afterwards. The jump count and bWasJumping carry the
 * state from one update to the next.
 */
#include "Framework/Character.h"

#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"

MORVEK_IMPLEMENT_CLASS(ACharacter, CLASS_None)
{
    MORVEK_PROPERTY(JumpMaxCount);
    MORVEK_PROPERTY(JumpMaxHoldTime);
}

ACharacter::ACharacter()
{
    PrimaryActorTick.bCanEverTick = true;
    CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>(FName("CollisionCylinder"));
    CapsuleComponent->InitCapsuleSize(34.0f, 88.0f);
    CapsuleComponent->SetCollisionProfileName(FName("Pawn"));
    // The capsule never counts as a step for other characters.
    CapsuleComponent->CanCharacterStepUpOn = ECB_No;
    SetRootComponent(CapsuleComponent);
    // The figure's skinned mesh; draws nothing until a mesh is set.
    Mesh = CreateDefaultSubobject<USkeletalMeshComponent>(FName("CharacterMesh0"));
    Mesh->SetupAttachment(CapsuleComponent);
    CharacterMovement = CreateDefaultSubobject<UCharacterMovementComponent>(FName("CharMoveComp"));
    CharacterMovement->SetUpdatedComponent(CapsuleComponent);
    bUseControllerRotationPitch = false;
    bUseControllerRotationYaw = true;
    bUseControllerRotationRoll = false;
}

FVector ACharacter::GetVelocity() const { return CharacterMovement ? CharacterMovement->Velocity : FVector::ZeroVector; }

// ---- Jumping ------------------------------------------------------------------------------------

void ACharacter::Jump()
{
    bPressedJump = true;
    JumpKeyHoldTime = 0.0f;
}

void ACharacter::StopJumping()
{
    bPressedJump = false;
    ResetJumpState();
}

bool ACharacter::CanJump() const { return CanJumpInternal(); }

bool ACharacter::CanJumpInternal() const
{
    if (!CharacterMovement || !CharacterMovement->CanAttemptJump())
        return false;
    // A new jump is judged by the count, a held one by its time. In the air with no jump counted,
    // JumpMaxCount 1 gives 0 + 1 < 1 and refuses, while 2 allows it.
    if (!bWasJumping || JumpMaxHoldTime <= 0.0f)
    {
        // Walking off a ledge uses up the first jump.
        if (JumpCurrentCount == 0 && CharacterMovement->IsFalling())
            return JumpCurrentCount + 1 < JumpMaxCount;
        return JumpCurrentCount < JumpMaxCount;
    }
    // Holding the jump keeps it going while the hold lasts.
    return bPressedJump && JumpKeyHoldTime < JumpMaxHoldTime;
}

void ACharacter::ResetJumpState()
{
    bPressedJump = false;
    bWasJumping = false;
    JumpKeyHoldTime = 0.0f;
    // The count survives while falling, so releasing the key in the air gives no jumps back.
    if (CharacterMovement && !CharacterMovement->IsFalling())
        JumpCurrentCount = 0;
}

void ACharacter::CheckJumpInput(float DeltaTime)
{
    (void)DeltaTime;
    if (!CharacterMovement || !bPressedJump)
        return;
    // Must come before CanJump, which reads the count. With JumpMaxCount 2, a character that
    // walked off a ledge goes from 0 to 1 here and to 2 on jumping, so it gets one air jump.
    if (JumpCurrentCount == 0 && CharacterMovement->IsFalling())
        ++JumpCurrentCount;
    const bool bDidJump = CanJump() && CharacterMovement->DoJump();
    // During a hold DoJump succeeds on each update and renews the upward speed, but only the first
    // success counts as a jump.
    if (bDidJump && !bWasJumping)
    {
        ++JumpCurrentCount;
        OnJumped();
    }
    bWasJumping = bDidJump;
}

void ACharacter::ClearJumpInput(float DeltaTime)
{
    if (bPressedJump)
    {
        JumpKeyHoldTime += DeltaTime;
        // With a hold time of 0 the request ends after one update. With 0.1 and updates of 0.016 s
        // it ends on the seventh, at 0.112.
        if (JumpKeyHoldTime >= JumpMaxHoldTime)
            bPressedJump = false;
    }
    else
        bWasJumping = false;
}

// ---- Launch -------------------------------------------------------------------------------------

void ACharacter::LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride)
{
    if (CharacterMovement)
    {
        FVector FinalVelocity = LaunchVelocity;
        const FVector Current = GetVelocity();
        // Moving at (300, 0, 0), a launch of (0, 0, 500) without the XY override becomes (300, 0,
        // 500).
        if (!bXYOverride)
        {
            FinalVelocity.X += Current.X;
            FinalVelocity.Y += Current.Y;
        }
        if (!bZOverride)
            FinalVelocity.Z += Current.Z;
        CharacterMovement->Launch(FinalVelocity);
    }
    OnLaunched(LaunchVelocity, bXYOverride, bZOverride);
}

void ACharacter::OnLaunched(FVector LaunchVelocity, bool bXYOverride, bool bZOverride)
{
    LaunchedDelegate.Broadcast(LaunchVelocity, bXYOverride, bZOverride);
}

// ---- Movement events ----------------------------------------------------------------------------

void ACharacter::Landed(const FHitResult& Hit)
{
    OnLanded(Hit);
    LandedDelegate.Broadcast(Hit);
}

void ACharacter::OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode)
{
    // DoJump switches to falling from inside CheckJumpInput. Resetting on that change would wipe
    // the request in the middle of the jump, so a pressed jump that enters falling keeps its
    // state.
    if (!bPressedJump || !CharacterMovement || !CharacterMovement->IsFalling())
        ResetJumpState();
    MovementModeChangedDelegate.Broadcast(this, PrevMovementMode, PreviousCustomMode);
}
