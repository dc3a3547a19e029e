#pragma once
// APawn: an actor a controller can possess. It gathers movement input for its movement
// component (AddMovementInput, consumed once per move) and follows the control rotation on the
// axes it is told to.
//
// Input: when a player controller possesses the pawn, the controller makes the pawn a fresh input
// component and calls SetupPlayerInputComponent with it, so the pawn binds its actions there;
// the controller then runs those bindings every frame during its input processing, before any
// actor ticks. Unpossessing drops the component.

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Framework/Actor.h"
#include "Input/EnhancedInputComponent.h"

class AController;
class APlayerController;

// The pawn's input component is always an enhanced one.
using UInputComponent = UEnhancedInputComponent;

class APawn : public AActor
{
    MORVEK_CLASS(APawn, AActor)
public:
    APawn();

    // Which axes of the control rotation the pawn's own rotation follows (set each frame by the
    // player controller through FaceRotation).
    bool bUseControllerRotationPitch = false;
    bool bUseControllerRotationYaw = true;
    bool bUseControllerRotationRoll = false;
    // Eyes above the actor location, cm (the view point without a camera).
    float BaseEyeHeight = 64.0f;

    // ---- Controller ----
    [[nodiscard]] AController* GetController() const;
    template <class T>
    [[nodiscard]] T* GetController() const { return Cast<T>(GetController()); }
    [[nodiscard]] APlayerController* GetPlayerController() const;
    [[nodiscard]] bool IsLocallyControlled() const;
    [[nodiscard]] bool IsPlayerControlled() const;
    // The control rotation when controlled, else the actor's rotation.
    [[nodiscard]] FRotator GetControlRotation() const;
    [[nodiscard]] virtual FRotator GetViewRotation() const;
    [[nodiscard]] virtual FVector GetPawnViewLocation() const;
    virtual void GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const;
    // Turns the pawn to the axes of NewControlRotation it uses.
    virtual void FaceRotation(FRotator NewControlRotation, float DeltaTime = 0.0f);

    // Called by AController::Possess / UnPossess.
    virtual void PossessedBy(AController* NewController);
    virtual void UnPossessed();

    // ---- Movement input: world direction times scale, summed until consumed ----
    // Ignored while movement input is ignored, unless bForce.
    void AddMovementInput(FVector WorldDirection, float ScaleValue = 1.0f, bool bForce = false);
    [[nodiscard]] FVector GetPendingMovementInputVector() const { return ControlInputVector; }
    [[nodiscard]] FVector GetLastMovementInputVector() const { return LastControlInputVector; }
    // The summed input since the last call, which it clears.
    FVector ConsumeMovementInputVector();
    void SetIgnoreMoveInput(bool bIgnore) { bIgnoreMoveInput = bIgnore; }
    [[nodiscard]] bool IsMoveInputIgnored() const { return bIgnoreMoveInput; }

    // Look input through the player controller (nothing without one), in its scaled units.
    void AddControllerYawInput(float Value);
    void AddControllerPitchInput(float Value);
    void AddControllerRollInput(float Value);

    // cm/s; a pawn without a movement component stands still.
    [[nodiscard]] virtual FVector GetVelocity() const { return FVector::ZeroVector; }

    // ---- Input ----
    // Bind actions on PlayerInputComponent; called at each possession by a player controller.
    virtual void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent);
    // While disabled, the controller skips this pawn's bindings (real devices stop driving it;
    // handlers called directly still work).
    void EnableInput(APlayerController* PlayerController);
    void DisableInput(APlayerController* PlayerController);
    [[nodiscard]] bool IsInputEnabled() const { return bInputEnabled; }
    [[nodiscard]] UInputComponent* GetInputComponent() const { return InputComponent; }

    // Engine routing (the player controller at possession and release).
    void CreatePlayerInputComponent();
    void DestroyPlayerInputComponent();

    void Destroyed() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

protected:
    TObjectPtr<UInputComponent> InputComponent;

private:
    TObjectPtr<AController> Controller;
    FVector ControlInputVector = FVector::ZeroVector;
    FVector LastControlInputVector = FVector::ZeroVector;
    bool bIgnoreMoveInput = false;
    bool bInputEnabled = true;
};
