/*
 * Pairs a controller with a pawn and keeps both sides in step. Possess first breaks the existing
 * links on either side through UnPossess, then sets the new one. Destruction and end of play also
 * go through UnPossess, which does nothing further without a pawn, so repeated calls are harmless.
 */
#include "Framework/Controller.h"

#include "Framework/Pawn.h"

MORVEK_IMPLEMENT_CLASS(AController, CLASS_None)
{
}

AController::AController() = default;

// ---- Possession ---------------------------------------------------------------------------------

void AController::Possess(APawn* InPawn)
{
    if (!IsValid(InPawn) || InPawn->IsActorBeingDestroyed() || IsActorBeingDestroyed())
        return;
    if (Pawn.Get() == InPawn)
        return;
    if (Pawn.Get())
        UnPossess();
    // The previous controller lets go first, so the pawn gets UnPossessed before PossessedBy.
    if (AController* Previous = InPawn->GetController(); Previous && Previous != this)
        Previous->UnPossess();
    Pawn = InPawn;
    InPawn->PossessedBy(this);
    SetControlRotation(InPawn->GetActorRotation());
    OnPossess(InPawn);
}

void AController::UnPossess()
{
    APawn* Old = Pawn.Get();
    if (!Old)
    {
        Pawn = nullptr;
        return;
    }
    // The hook runs while GetPawn still returns the pawn. The field is cleared before the pawn is
    // told, so a nested UnPossess finds nothing to release.
    OnUnPossess();
    Pawn = nullptr;
    Old->UnPossessed();
}

void AController::OnPossess(APawn* InPawn) { (void)InPawn; }

void AController::OnUnPossess() {}

void AController::PawnPendingDestroy(APawn* InPawn)
{
    if (InPawn && Pawn.Get() == InPawn)
        UnPossess();
}

APawn* AController::GetPawn() const { return Pawn.Get(); }

// ---- View ---------------------------------------------------------------------------------------

void AController::SetControlRotation(const FRotator& NewRotation)
{
    // A rotation with NaN is dropped and the last good one stays.
    if (!NewRotation.ContainsNaN())
        ControlRotation = NewRotation;
}

bool AController::IsLocalPlayerController() const { return IsPlayerController() && IsLocalController(); }

void AController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    if (const APawn* P = Pawn.Get())
    {
        P->GetActorEyesViewPoint(OutLocation, OutRotation);
        // Only the eye location is kept from the pawn; its rotation is overwritten.
        OutRotation = GetControlRotation();
        return;
    }
    OutLocation = GetActorLocation();
    OutRotation = GetControlRotation();
}

// ---- Lifetime -----------------------------------------------------------------------------------

void AController::Destroyed()
{
    UnPossess();
    Super::Destroyed();
}

void AController::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    UnPossess();
    Super::EndPlay(EndPlayReason);
}
