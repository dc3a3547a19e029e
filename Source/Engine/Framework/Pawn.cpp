/*
 * Carries a pawn through possession, input and removal. PossessedBy stores the controller and, for
 * a player controller, builds the input component; UnPossessed undoes both. Movement input is
 * summed in ControlInputVector until something consumes it, while look input passes straight on to
 * the player controller, which later hands the resulting rotation back through FaceRotation.
 */
#include "Framework/Pawn.h"

#include "Framework/Controller.h"
#include "Framework/PlayerController.h"

MORVEK_IMPLEMENT_CLASS(APawn, CLASS_None)
{
    MORVEK_PROPERTY(bUseControllerRotationPitch);
    MORVEK_PROPERTY(bUseControllerRotationYaw);
    MORVEK_PROPERTY(bUseControllerRotationRoll);
    MORVEK_PROPERTY(BaseEyeHeight);
}

APawn::APawn() = default;

// ---- Controller ---------------------------------------------------------------------------------

AController* APawn::GetController() const { return Controller.Get(); }

// The cast yields null for a controller of another kind, so the look input methods below do
// nothing under one.
APlayerController* APawn::GetPlayerController() const { return Cast<APlayerController>(Controller.Get()); }

bool APawn::IsLocallyControlled() const
{
    const AController* C = Controller.Get();
    return C && C->IsLocalController();
}

bool APawn::IsPlayerControlled() const
{
    const AController* C = Controller.Get();
    return C && C->IsPlayerController();
}

FRotator APawn::GetControlRotation() const
{
    const AController* C = Controller.Get();
    return C ? C->GetControlRotation() : GetActorRotation();
}

FRotator APawn::GetViewRotation() const { return GetControlRotation(); }

// The offset runs along world Z, not the actor's own up axis: an actor at Z 100 with the default
// 64 sees from Z 164 even when it is tilted.
FVector APawn::GetPawnViewLocation() const { return GetActorLocation() + FVector(0.0, 0.0, BaseEyeHeight); }

// Both parts go through virtual calls, so overriding either one also changes the view the camera
// manager takes from a pawn without an active camera.
void APawn::GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    OutLocation = GetPawnViewLocation();
    OutRotation = GetViewRotation();
}

void APawn::FaceRotation(FRotator NewControlRotation, float DeltaTime)
{
    (void)DeltaTime;
    if (!bUseControllerRotationPitch && !bUseControllerRotationYaw && !bUseControllerRotationRoll)
        return;
    const FRotator Current = GetActorRotation();
    // Axes whose flag is off keep the actor's value. With only yaw on, an actor at pitch 0, yaw 10
    // given pitch -30, yaw 90 ends at pitch 0, yaw 90.
    const FRotator Target(bUseControllerRotationPitch ? NewControlRotation.Pitch : Current.Pitch,
                          bUseControllerRotationYaw ? NewControlRotation.Yaw : Current.Yaw,
                          bUseControllerRotationRoll ? NewControlRotation.Roll : Current.Roll);
    if (!Target.Equals(Current, 1e-6))
        SetActorRotation(Target);
}

void APawn::PossessedBy(AController* NewController)
{
    // Set before the input component is built, so a SetupPlayerInputComponent override can already
    // call GetController.
    Controller = NewController;
    if (APlayerController* PC = Cast<APlayerController>(NewController))
    {
        CreatePlayerInputComponent();
        (void)PC;
    }
}

void APawn::UnPossessed()
{
    DestroyPlayerInputComponent();
    Controller = nullptr;
    // Unconsumed input must not carry over and move the pawn under its next controller.
    ControlInputVector = FVector::ZeroVector;
}

// ---- Movement input -----------------------------------------------------------------------------

void APawn::AddMovementInput(FVector WorldDirection, float ScaleValue, bool bForce)
{
    // A single NaN direction would spoil the whole sum until it is consumed, so it is dropped
    // here.
    if (ScaleValue == 0.0f || WorldDirection.IsZero() || WorldDirection.ContainsNaN())
        return;
    if (bForce || !IsMoveInputIgnored())
        ControlInputVector += WorldDirection * double(ScaleValue);
}

FVector APawn::ConsumeMovementInputVector()
{
    // A second call with no input in between returns zero and also overwrites the last vector with
    // zero.
    LastControlInputVector = ControlInputVector;
    ControlInputVector = FVector::ZeroVector;
    return LastControlInputVector;
}

void APawn::AddControllerYawInput(float Value)
{
    if (APlayerController* PC = GetPlayerController())
        PC->AddYawInput(Value);
}

void APawn::AddControllerPitchInput(float Value)
{
    if (APlayerController* PC = GetPlayerController())
        PC->AddPitchInput(Value);
}

void APawn::AddControllerRollInput(float Value)
{
    if (APlayerController* PC = GetPlayerController())
        PC->AddRollInput(Value);
}

// ---- Input --------------------------------------------------------------------------------------

void APawn::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) { (void)PlayerInputComponent; }

void APawn::CreatePlayerInputComponent()
{
    // Starts from an empty component each time, so bindings from an earlier possession don't pile
    // up.
    DestroyPlayerInputComponent();
    InputComponent = NewObject<UInputComponent>(this);
    if (UInputComponent* Component = InputComponent.Get())
        SetupPlayerInputComponent(Component);
}

void APawn::DestroyPlayerInputComponent()
{
    if (UInputComponent* Component = InputComponent.Get())
        Component->MarkAsGarbage();
    InputComponent = nullptr;
}

void APawn::EnableInput(APlayerController* PlayerController)
{
    (void)PlayerController;
    bInputEnabled = true;
}

void APawn::DisableInput(APlayerController* PlayerController)
{
    (void)PlayerController;
    bInputEnabled = false;
}

// ---- Lifetime -----------------------------------------------------------------------------------

void APawn::Destroyed()
{
    // The controller is told before the base class does its part; without a controller this step
    // is skipped.
    if (AController* C = Controller.Get())
        C->PawnPendingDestroy(this);
    Super::Destroyed();
}

void APawn::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (AController* C = Controller.Get())
        C->PawnPendingDestroy(this);
    Super::EndPlay(EndPlayReason);
}
