#pragma once
// UMorvekMovementProfile: puts the selected movement profile ("morvek.Movement.Profile": 0
// Classic2D, 1 ThreeD, 2 Balanced) to work on the player character, either as the classic layer
// (the numbers written into the character movement and the player's properties, gravity adjusted
// for rising and falling and the fall capped every tick) or, with the profile's "exact" flag, as
// the exact model (FMorvekExactMovement), which the character movement then only carries out.
//
// The profile is applied at the player's BeginPlay and again when the console variable changes
// (after a running dash). Applying reads the profile file again only when its time stamp changed.
// Values missing from a classic profile keep what the character movement has, after an exact
// profile too. Ticks after physics; in exact mode the character movement ticks after it.
// The owner must be an AMorvekPlayerCharacter; with any other owner nothing happens.

#include "CoreMinimal.h"
#include "Framework/ActorComponent.h"
#include "Player/MorvekExactMovement.h"
#include "Player/MorvekExactMovementHost.h"
#include "Player/MorvekMovementProfileTable.h"

class AMorvekPlayerCharacter;

class UMorvekMovementProfile : public UActorComponent, public FMorvekExactMovement, private IMorvekExactMovementHost
{
    MORVEK_CLASS(UMorvekMovementProfile, UActorComponent)
public:
    UMorvekMovementProfile();

    FMorvekProfileValues ProfileValues;
    FName SelectedProfileName;
    int32 AppliedIndex = -1;

    static constexpr const char* ProfileNames[3] = {"Classic2D", "ThreeD", "Balanced"};

    // Finds or makes the owner's component (named "MovementProfile") and applies the profile.
    static void EnsureForActor(AActor* Owner);
    [[nodiscard]] static UMorvekMovementProfile* FindMovementProfile(const AActor* Actor);
    // The process-wide table, read from Content/Data/movement_profiles.json when needed.
    static const FMorvekMovementProfileTable& LoadProfiles();
    // "Classic2D", "ThreeD" or "Balanced" selects that index; any other name changes nothing.
    static void SelectProfileByName(FName Name);
    // The console variable clamped to 0..2.
    [[nodiscard]] static int32 GetSelectedIndex();

    void ApplyProfile();
    [[nodiscard]] float GetValue(const FString& Key, float Default) const override;

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    // Classic layer: the gravity scale for rising ("gravityUp") or not ("gravityDown") from the
    // character movement's velocity now. The player's Tick calls it after setting the frame's
    // velocity, so the movement update integrates under the right gravity. Nothing (false) with the
    // exact model, no profile, while dashing, while the super move holds the player or with movement
    // mode None.
    bool UpdateClassicGravity();

    // The once-per-process auto-test rule runs again (tests).
    static void ResetAutoTestRuleForTests();

private:
    [[nodiscard]] AMorvekPlayerCharacter* GetPlayer() const;

    // ---- IMorvekExactMovementHost ----
    [[nodiscard]] bool Is3D() const override;
    [[nodiscard]] FVector2D GetMoveInput() const override;
    [[nodiscard]] bool GetControlYaw(double& OutYaw) const override;
    [[nodiscard]] FVector GetForwardVector() const override;
    [[nodiscard]] float GetFacing() const override;
    void SetFacing(float NewFacing) override;
    [[nodiscard]] bool IsBusy() const override;
    [[nodiscard]] ESwordState GetSwordState() const override;
    [[nodiscard]] bool IsGuarding() const override;
    [[nodiscard]] bool IsSuperRunning() const override;
    void CancelAttack() override;
    [[nodiscard]] float GetTimeDilation() const override;
    [[nodiscard]] bool IsMovementEnabled() const override;
    [[nodiscard]] bool IsMovingOnGround() const override;
    [[nodiscard]] bool IsFalling() const override;
    void SetFalling() override;
    void SetWalking() override;
    [[nodiscard]] FVector GetMovementVelocity() const override;
    void SetMovementVelocity(const FVector& Velocity) override;
    void ClearMovementForces() override;
    [[nodiscard]] FVector GetLocation() const override;
    [[nodiscard]] FMorvekWallProbe ProbeWall(const FVector2D& Direction, float Distance) const override;
    [[nodiscard]] bool ProbeCeiling() const override;
    [[nodiscard]] bool ProbeFloor(const FVector& From, const FVector& To, float& OutTime) const override;
    void NoteDashStarted() override;
    void NoteWallJump(const FVector2D& Normal) override;
    void MirrorFacts(const FFacts& Facts) override;
    void ClearDashFacts(bool bWallSliding) override;
    void NoteDashCut(double SecondsAfterNow) override;
};
