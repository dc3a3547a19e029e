#pragma once
// AController: what drives a pawn. It holds the control rotation (where the pawn looks) and the
// pawn it possesses; a pawn has at most one controller and a controller at most one pawn.
//
// Possess(P) releases the controller's previous pawn and P's previous controller, then sets P's
// controller (APawn::PossessedBy) and turns the control rotation to P's rotation. A destroyed
// pawn is released by its controller; a destroyed controller releases its pawn.

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Framework/Actor.h"

class APawn;

class AController : public AActor
{
    MORVEK_CLASS(AController, AActor)
public:
    AController();

    // Null or a pawn being destroyed: nothing changes. Possessing the pawn already held restarts
    // nothing.
    void Possess(APawn* InPawn);
    // Releases the pawn (if any); the controller keeps its control rotation.
    void UnPossess();

    [[nodiscard]] APawn* GetPawn() const;
    template <class T>
    [[nodiscard]] T* GetPawn() const { return Cast<T>(GetPawn()); }

    // Degrees; the pawn follows the axes it is told to use (APawn::bUseControllerRotation*).
    [[nodiscard]] virtual FRotator GetControlRotation() const { return ControlRotation; }
    virtual void SetControlRotation(const FRotator& NewRotation);

    // True for the player controllers of this machine (all of them: there is no network).
    [[nodiscard]] virtual bool IsLocalController() const { return false; }
    [[nodiscard]] bool IsLocalPlayerController() const;
    [[nodiscard]] virtual bool IsPlayerController() const { return false; }

    // Where the controller looks from: the pawn's eyes with the control rotation, else its own.
    virtual void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const;

    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void Destroyed() override;

    // Engine routing: a pawn tells its controller it is going away.
    void PawnPendingDestroy(APawn* InPawn);

protected:
    // After the pawn is set (OnPossess) and before it is cleared (OnUnPossess).
    virtual void OnPossess(APawn* InPawn);
    virtual void OnUnPossess();

    FRotator ControlRotation = FRotator(0.0, 0.0, 0.0);

private:
    TObjectPtr<APawn> Pawn;
};
